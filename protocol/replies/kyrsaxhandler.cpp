#include "protocol/replies/kyrsaxhandler.h"

#include "protocol/replies/response.h"
#include "protocol/replies/responsecreators.h"

#include <QXmlStreamReader>

KyrSaxHandler::KyrSaxHandler() = default;

KyrSaxHandler::~KyrSaxHandler() = default;

bool KyrSaxHandler::parse(const QString &text)
{
    QXmlStreamReader reader(text);
    // Element names are taken as written (qualified names).
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            startElement(QString(), reader.name().toString(), reader.qualifiedName().toString(),
                         SaxAttributes(reader.attributes()));
            break;
        case QXmlStreamReader::EndElement:
            endElement(QString(), reader.name().toString(), reader.qualifiedName().toString());
            break;
        case QXmlStreamReader::Characters:
            characters(reader.text().toString());
            break;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        m_errorString = QStringLiteral("%1 (line %2, column %3)")
                            .arg(reader.errorString())
                            .arg(reader.lineNumber())
                            .arg(reader.columnNumber());
        discardUnclaimed();
        return false;
    }
    // Replies that nobody took over and that are not the result would be
    // lost; free them.
    for (Response *response : qAsConst(m_unclaimed)) {
        if (response != m_finishedResponse)
            delete response;
    }
    m_unclaimed.clear();
    return true;
}

// Frees the replies made here that no parent took over, the finished one
// included, and forgets every handler.
void KyrSaxHandler::discardUnclaimed()
{
    for (Response *response : qAsConst(m_unclaimed))
        delete response;
    m_unclaimed.clear();
    m_finishedResponse = nullptr;
    m_currentHandler = nullptr;
    m_currentName.clear();
    m_handlerStack.clear();
    m_openResponses.clear();
}

bool KyrSaxHandler::startElement(const QString &, const QString &, const QString &qName,
                                 const SaxAttributes &attributes)
{
    if (qName == QLatin1String("response")) {
        startResponse(attributes);
    } else if (qName == QLatin1String("parameter")) {
        m_parameterName = attributes.value(QStringLiteral("name"));
        if (m_parameterName.isNull())
            m_parameterName = QLatin1String("");
    } else if (qName == QLatin1String("item")) {
        // nothing besides emptying the buffer
    } else if (m_currentHandler) {
        if (SaxHandler *child = m_currentHandler->getNestedStruct(qName)) {
            pushHandler(qName, child);
            child->readAttributes(qName, attributes);
        } else {
            qWarning("Unrecognised entity \"%s\" under \"%s\"", qPrintable(qName), qPrintable(m_currentName));
        }
    }
    m_characterData.clear();
    return true;
}

void KyrSaxHandler::startResponse(const SaxAttributes &attributes)
{
    // Once the outermost reply has finished, later elements touch nothing.
    if (m_finishedResponse) {
        m_openResponses.append(nullptr);
        return;
    }
    const QString name = attributes.value(QStringLiteral("name"));
    Response *response = ResponseCreators::createForSax(name);
    m_openResponses.append(response);
    if (!response) {
        qWarning("Could not create response for \"%s\"", qPrintable(name));
        return;
    }
    m_unclaimed.append(response);
    pushHandler(name, response);

    response->readHeaderAttributes(attributes, Response::HeaderRoad::Sax);
    response->readAttributes(QStringLiteral("response"), attributes);
    response->setFilled(true);
}

bool KyrSaxHandler::endElement(const QString &, const QString &, const QString &qName)
{
    if (qName == QLatin1String("response")) {
        endResponse();
    } else if (qName == QLatin1String("parameter")) {
        if (m_currentHandler)
            m_currentHandler->readParam(m_parameterName, m_characterData);
    } else if (qName == QLatin1String("item")) {
        if (m_currentHandler)
            m_currentHandler->readListItem(m_parameterName, m_characterData);
    } else if (m_currentHandler && qName == m_currentName) {
        SaxHandler *child = m_currentHandler;
        popHandler();
        if (m_currentHandler) {
            m_unclaimed.removeOne(dynamic_cast<Response *>(child));
            m_currentHandler->nestedResponse(qName, child);
        }
    }
    return true;
}

void KyrSaxHandler::endResponse()
{
    // The end tag of a reply whose name had no class closes nothing.
    if (m_openResponses.isEmpty())
        return;
    Response *opened = m_openResponses.takeLast();
    // Nothing to close for a name without a class, nor for a reply that an
    // inner end tag of the same name has closed already.
    if (!opened || m_currentHandler != opened)
        return;
    SaxHandler *child = m_currentHandler;
    const QString childName = m_currentName;
    popHandler();
    if (m_currentHandler) {
        m_unclaimed.removeOne(opened);
        m_currentHandler->nestedResponse(childName, child);
    }
}

bool KyrSaxHandler::characters(const QString &text)
{
    m_characterData += text;
    return true;
}

void KyrSaxHandler::pushHandler(const QString &name, SaxHandler *handler)
{
    if (m_currentHandler)
        m_handlerStack.append(qMakePair(m_currentName, m_currentHandler));
    m_currentHandler = handler;
    m_currentName = name;
}

void KyrSaxHandler::popHandler()
{
    if (!m_handlerStack.isEmpty()) {
        const QPair<QString, SaxHandler *> outer = m_handlerStack.takeLast();
        m_currentName = outer.first;
        m_currentHandler = outer.second;
        return;
    }
    m_finishedResponse = dynamic_cast<Response *>(m_currentHandler);
    m_currentHandler = nullptr;
    m_currentName.clear();
}
