#include "protocol/replies/kyrsaxhandler.h"

#include "protocol/replies/response.h"
#include "protocol/replies/replyreader.h"
#include "protocol/replies/responsecreators.h"

#include <QXmlStreamReader>

KyrSaxHandler::KyrSaxHandler()
{
    // Room that emptying the buffer keeps (see startElement).
    m_characterData.reserve(64);
}

KyrSaxHandler::~KyrSaxHandler() = default;

bool KyrSaxHandler::parse(const QString &text)
{
    m_response = nullptr;
    ReplyReader lent(text);
    return readWith(lent.reader());
}

bool KyrSaxHandler::readWith(QXmlStreamReader &reader)
{
    // Element names are taken as written (qualified names).
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            startElement(reader.qualifiedName(), SaxAttributes(reader.attributes()));
            break;
        case QXmlStreamReader::EndElement:
            endElement(reader.qualifiedName());
            break;
        case QXmlStreamReader::Characters:
            characters(reader.text());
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
        discardAll();
        return false;
    }
    // Replies whose elements never ended were taken over by nobody: they go
    // with their handlers. The finished one passes to the caller.
    Response *finished = m_finishedResponse.release();
    discardAll();
    m_response = finished;
    return true;
}

// Frees every reply made here, the finished one included, and forgets
// every handler.
void KyrSaxHandler::discardAll()
{
    m_handlerStack.clear();
    m_current = OpenHandler();
    m_finishedResponse.reset();
    m_response = nullptr;
    m_openResponses.clear();
    m_nestedDamage.clear();
}

bool KyrSaxHandler::startElement(const QStringRef &qName, const SaxAttributes &attributes)
{
    if (qName == QLatin1String("response")) {
        startResponse(attributes);
    } else if (qName == QLatin1String("parameter")) {
        // Most parameters are named as the one before was, in another reply.
        const QStringRef name = attributes.valueRef(QLatin1String("name"));
        if (name.isNull())
            m_parameterName = QLatin1String("");
        else if (name != m_parameterName)
            m_parameterName = name.toString();
    } else if (qName == QLatin1String("item")) {
        // nothing besides emptying the buffer
    } else if (m_current.handler) {
        const QString name = qName.toString();
        if (SaxHandler *child = m_current.handler->getNestedStruct(name)) {
            pushHandler(name, child);
            child->readAttributes(name, attributes);
        } else {
            qWarning("Unrecognised entity \"%s\" under \"%s\"", qPrintable(name), qPrintable(m_current.name));
        }
    }
    // Emptied in place: the buffer keeps its room for the next text.
    m_characterData.truncate(0);
    return true;
}

void KyrSaxHandler::startResponse(const SaxAttributes &attributes)
{
    // Once the outermost reply has finished, later elements touch nothing.
    if (m_finishedResponse) {
        m_openResponses.append(nullptr);
        return;
    }
    const QString name = attributes.value(QLatin1String("name"));
    std::unique_ptr<Response> created(ResponseCreators::createForSax(name));
    Response *response = created.get();
    m_openResponses.append(response);
    if (!response) {
        qWarning("Could not create response for \"%s\"", qPrintable(name));
        return;
    }
    OpenHandler opened;
    opened.name = name;
    opened.handler = response;
    opened.reply = std::move(created);
    push(std::move(opened));

    response->readHeaderAttributes(attributes, Response::HeaderRoad::Sax);
    response->readAttributes(QStringLiteral("response"), attributes);
    response->setFilled(true);
}

bool KyrSaxHandler::endElement(const QStringRef &qName)
{
    if (qName == QLatin1String("response")) {
        endResponse();
    } else if (qName == QLatin1String("parameter")) {
        if (m_current.handler)
            m_current.handler->readParam(m_parameterName, characterData());
    } else if (qName == QLatin1String("item")) {
        if (m_current.handler)
            m_current.handler->readListItem(m_parameterName, characterData());
    } else if (m_current.handler && qName == m_current.name) {
        // Also ends a reply that an inner element of its name closes early.
        popHandler();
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
    if (!opened || m_current.handler != opened)
        return;
    popHandler();
}

// The text since the last start tag; null when there was none, as a
// handler has always been given it.
QString KyrSaxHandler::characterData() const
{
    return m_characterData.isEmpty() ? QString() : m_characterData;
}

bool KyrSaxHandler::characters(const QStringRef &text)
{
    m_characterData.append(text);
    return true;
}

void KyrSaxHandler::pushHandler(const QString &name, SaxHandler *handler)
{
    OpenHandler opened;
    opened.name = name;
    opened.handler = handler;
    push(std::move(opened));
}

void KyrSaxHandler::push(OpenHandler opened)
{
    if (m_current.handler)
        m_handlerStack.push_back(std::move(m_current));
    m_current = std::move(opened);
}

void KyrSaxHandler::popHandler()
{
    OpenHandler ended = std::move(m_current);
    m_current = OpenHandler();
    if (!m_handlerStack.empty()) {
        m_current = std::move(m_handlerStack.back());
        m_handlerStack.pop_back();
    }
    if (m_current.handler) {
        // The damage of a nested reply is the whole reply's: its parent may
        // keep it or not.
        if (ended.reply && !ended.reply->damage().isEmpty())
            m_nestedDamage << ended.name + QLatin1String(": ") + ended.reply->damage();
        if (ended.reply)
            m_current.handler->nestedResponse(ended.name, std::move(ended.reply));
        else
            m_current.handler->nestedStructEnded(ended.name, ended.handler);
        return;
    }
    // The outermost reply has ended.
    m_finishedResponse = std::move(ended.reply);
    if (m_finishedResponse) {
        for (const QString &damage : qAsConst(m_nestedDamage))
            m_finishedResponse->noteDamage(damage);
    }
    m_nestedDamage.clear();
}
