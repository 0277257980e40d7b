#include "protocol/replies/exception.h"

#include "protocol/replies/responsecreators.h"

#include <QDomDocument>
#include <QDomElement>
#include <QMap>

KYR_REGISTER_RESPONSE("exception", Exception)

namespace {

QDomElement parameterElement(QDomDocument &document, const QString &name, const QString &type)
{
    QDomElement parameter = document.createElement(QStringLiteral("parameter"));
    parameter.setAttribute(QStringLiteral("name"), name);
    parameter.setAttribute(QStringLiteral("type"), type);
    return parameter;
}

void appendText(QDomDocument &document, QDomElement &element, const QString &text)
{
    element.appendChild(document.createTextNode(text));
}

QDomElement listParameter(QDomDocument &document, const QString &name, const QStringList &items)
{
    QDomElement parameter = parameterElement(document, name, QStringLiteral("QStringList"));
    for (int i = 0; i < items.size(); ++i) {
        QDomElement item = document.createElement(QStringLiteral("item"));
        item.setAttribute(QStringLiteral("index"), QString::number(i));
        item.setAttribute(QStringLiteral("type"), QStringLiteral("QString"));
        appendText(document, item, items.at(i));
        parameter.appendChild(item);
    }
    return parameter;
}

// The items of a list parameter in ascending index order. With
// `strictIndex`, an index that is not a number fails the whole read.
bool readList(const QDomElement &parameter, bool strictIndex, QStringList *out)
{
    QMap<int, QString> byIndex;
    for (QDomNode node = parameter.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // The walk ends at the first node that is not an element.
        if (!node.isElement())
            break;
        const QDomElement item = node.toElement();
        if (item.tagName() != QLatin1String("item"))
            continue;
        bool ok = false;
        const int index = item.attribute(QStringLiteral("index")).toInt(&ok, 10);
        if (!ok && strictIndex) {
            out->clear();
            return false;
        }
        byIndex.insert(ok ? index : 0, item.text());
    }
    *out = byIndex.values();
    return true;
}

} // namespace

Exception::Exception() = default;

Exception::Exception(const ExceptionBase &error)
    : ExceptionBase(error)
{
}

Exception::Exception(const QString &codePath, const QStringList &messages)
    : ExceptionBase(codePath, messages)
{
}

Exception::Exception(int code, const QString &message, const ExceptionBase *cause, const char *file, int line)
    : ExceptionBase(code, message, cause, file, line)
{
}

Exception::~Exception() = default;

bool Exception::merge(const Command *, Response *other)
{
    const Exception *that = dynamic_cast<const Exception *>(other);
    if (!that)
        return false;
    if (codePath() != that->codePath() || source() != that->source()
        || hasProcesses() != that->hasProcesses())
        return false;
    mergeFrom(*that);
    return true;
}

QDomDocument *Exception::toDocument() const
{
    auto *document = new QDomDocument;
    QDomElement root = document->createElement(QStringLiteral("response"));
    root.setAttribute(QStringLiteral("name"), QStringLiteral("exception"));
    document->appendChild(root);

    root.appendChild(listParameter(*document, QStringLiteral("messages"), messages()));

    QDomElement trace = parameterElement(*document, QStringLiteral("trace"), QStringLiteral("QString"));
    appendText(*document, trace, codePath());
    root.appendChild(trace);

    if (!source().isNull()) {
        QDomElement element = parameterElement(*document, QStringLiteral("source"), QStringLiteral("QString"));
        appendText(*document, element, source());
        root.appendChild(element);
    }
    if (!runOutput().isEmpty()) {
        QDomElement element = parameterElement(*document, QStringLiteral("run_output"), QStringLiteral("QString"));
        appendText(*document, element, runOutput());
        root.appendChild(element);
    }
    if (manualLaunch()) {
        QDomElement element = parameterElement(*document, QStringLiteral("manualLaunch"), QStringLiteral("bool"));
        appendText(*document, element, QStringLiteral("yes"));
        root.appendChild(element);
    }
    if (!locations().isEmpty())
        root.appendChild(listParameter(*document, QStringLiteral("location list"), locations()));
    return document;
}

bool Exception::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response"))
        return false;
    bool messagesRead = false;
    bool traceSeen = false;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            break;
        const QDomElement parameter = node.toElement();
        if (parameter.tagName() != QLatin1String("parameter"))
            continue;
        const QString name = parameter.attribute(QStringLiteral("name"));
        const QString type = parameter.attribute(QStringLiteral("type"));
        if (name == QLatin1String("messages") && type == QLatin1String("QStringList")) {
            QStringList list;
            messagesRead = readList(parameter, true, &list);
            setMessages(list);
        } else if (name == QLatin1String("trace") && type == QLatin1String("QString")) {
            setCodePath(parameter.text());
            traceSeen = true;
        } else if (name == QLatin1String("run_output") && type == QLatin1String("QString")) {
            setRunOutput(parameter.text());
        } else if (name == QLatin1String("source") && type == QLatin1String("QString")) {
            // Present but empty is an empty source, not a missing one.
            QString text = parameter.text();
            if (text.isNull())
                text = QLatin1String("");
            setSource(text);
        } else if (name == QLatin1String("manualLaunch") && type == QLatin1String("bool")) {
            setManualLaunch(parameter.text() == QLatin1String("yes"));
        } else if (name == QLatin1String("location list") && type == QLatin1String("QStringList")) {
            QStringList list;
            readList(parameter, false, &list);
            setLocations(list);
        }
    }
    return messagesRead && traceSeen;
}
