#pragma once

// Builds a reply element by element.
//
// KyrSaxHandler walks one reply text with a QXmlStreamReader and routes its
// start tags, end tags and character data to SaxHandler objects: the reply
// named by the outer <response>, the replies nested in it and the structures
// their getNestedStruct() hands out. Every reply it creates comes from
// ResponseCreators::createForSax(). The finished outermost reply belongs to
// the caller of response(); nested ones pass to their parents through
// nestedResponse().

#include <QPair>
#include <QString>
#include <QVector>

#include "protocol/replies/saxhandler.h"

class Response;

class KyrSaxHandler
{
public:
    KyrSaxHandler();
    ~KyrSaxHandler();
    KyrSaxHandler(const KyrSaxHandler &) = delete;
    KyrSaxHandler &operator=(const KyrSaxHandler &) = delete;

    // Reads the whole text. False when the text is not well-formed XML: the
    // replies built so far that nobody took over are freed, response() is
    // null and errorString() says why. Never throws.
    bool parse(const QString &text);
    QString errorString() const { return m_errorString; }

    // The content-handler events; each answers true.
    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const SaxAttributes &attributes);
    bool endElement(const QString &namespaceURI, const QString &localName, const QString &qName);
    bool characters(const QString &text);

    // The finished outermost reply, null until its end tag was read.
    Response *response() const { return m_finishedResponse; }

    void pushHandler(const QString &name, SaxHandler *handler);
    void popHandler();

private:
    void startResponse(const SaxAttributes &attributes);
    void endResponse();
    void discardUnclaimed();

    QString m_currentName;
    QString m_parameterName;
    QString m_characterData;
    QVector<QPair<QString, SaxHandler *>> m_handlerStack;
    SaxHandler *m_currentHandler = nullptr;
    Response *m_finishedResponse = nullptr;

    // One entry per open <response> element: the reply it made current, or
    // null for a name without a class (whose end tag must not pop).
    QVector<Response *> m_openResponses;
    // Replies created here that no parent has taken over yet.
    QVector<Response *> m_unclaimed;
    QString m_errorString;
};
