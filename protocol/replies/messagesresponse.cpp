#include "protocol/replies/messagesresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QDomDocument>
#include <QDomElement>

KYR_REGISTER_RESPONSE("messages", MessagesResponse)

MessagesResponse::MessagesResponse() = default;

MessagesResponse::~MessagesResponse() = default;

void MessagesResponse::addCommunicator(const QString &name, int size, const ProcessSet &ranks)
{
    m_communicatorNames.append(name);
    m_communicatorSizes.insert(name, size);
    m_communicatorRanks.insert(name, ranks);
}

bool MessagesResponse::merge(const Command *, Response *other)
{
    auto *that = dynamic_cast<MessagesResponse *>(other);
    if (!that || m_libraryLoaded || that->m_libraryLoaded)
        return false;
    mergeFrom(*that);
    return true;
}

bool MessagesResponse::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != QLatin1String("messages")
        || !element.hasAttribute(QStringLiteral("dll")))
        return false;
    m_libraryLoaded = element.attribute(QStringLiteral("dll")) == QLatin1String("yes");
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() == QLatin1String("messages") && !readMessages(child))
            return false;
        if (child.tagName() == QLatin1String("communicators") && !readCommunicators(child))
            return false;
    }
    return true;
}

bool MessagesResponse::readMessages(const QDomElement &messages)
{
    for (QDomElement child = messages.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        QueuedMessage message;
        if (!message.fromDocument(child))
            return false;
        m_messages.append(message);
    }
    return true;
}

bool MessagesResponse::readCommunicators(const QDomElement &communicators)
{
    for (QDomElement child = communicators.firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        if (!child.hasAttribute(QStringLiteral("name")) || !child.hasAttribute(QStringLiteral("size")))
            return false;
        const QString name = child.attribute(QStringLiteral("name"));
        m_communicatorNames.append(name);
        m_communicatorSizes.insert(name, child.attribute(QStringLiteral("size")).toInt(nullptr, 10));
        if (child.hasAttribute(QStringLiteral("ranks")))
            m_communicatorRanks.insert(name, ProcessSet(child.attribute(QStringLiteral("ranks"))));
    }
    return true;
}

QDomDocument *MessagesResponse::toDocument() const
{
    auto *document = new QDomDocument;
    QDomElement root = document->createElement(QStringLiteral("response"));
    root.setAttribute(QStringLiteral("name"), QStringLiteral("messages"));
    root.setAttribute(QStringLiteral("dll"), yesNo(m_libraryLoaded));
    document->appendChild(root);

    QDomElement communicators = document->createElement(QStringLiteral("communicators"));
    for (const QString &name : m_communicatorNames) {
        QDomElement communicator = document->createElement(QStringLiteral("communicator"));
        communicator.setAttribute(QStringLiteral("name"), name);
        communicator.setAttribute(QStringLiteral("size"), QString::number(m_communicatorSizes.value(name)));
        communicator.setAttribute(QStringLiteral("ranks"), m_communicatorRanks.value(name).toString());
        communicators.appendChild(communicator);
    }
    root.appendChild(communicators);

    QDomElement messages = document->createElement(QStringLiteral("messages"));
    for (const QueuedMessage &message : m_messages)
        messages.appendChild(message.toElement(*document));
    root.appendChild(messages);
    return document;
}
