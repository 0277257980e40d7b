#pragma once

// Builds a reply element by element.
//
// KyrSaxHandler walks one reply text with a QXmlStreamReader and routes its
// start tags, end tags and character data to SaxHandler objects: the reply
// named by the outer <response>, the replies nested in it and the structures
// their getNestedStruct() hands out. Every reply it creates comes from
// ResponseCreators::createForSax(). The builder owns each reply it made
// until the reply's element ends; a nested one then passes to its parent
// through nestedResponse(), and the finished outermost one belongs to the
// caller of response() once parse() has succeeded.

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

#include "protocol/replies/saxhandler.h"

class QStringRef;
class QXmlStreamReader;
class Response;

class KyrSaxHandler
{
public:
    KyrSaxHandler();
    ~KyrSaxHandler();
    KyrSaxHandler(const KyrSaxHandler &) = delete;
    KyrSaxHandler &operator=(const KyrSaxHandler &) = delete;

    // Reads the whole text. False when the text is not well-formed XML: the
    // replies built so far are freed, response() is null and errorString()
    // says why. Never throws.
    bool parse(const QString &text);
    QString errorString() const { return m_errorString; }

    // The content-handler events; each answers true. Names and text are
    // read where the reader holds them: a name becomes a string of its own
    // only for an element that a handler is asked about.
    bool startElement(const QStringRef &qName, const SaxAttributes &attributes);
    bool endElement(const QStringRef &qName);
    bool characters(const QStringRef &text);

    // The outermost reply of the last successful parse(), which the caller
    // takes over; null before, and after a failed parse.
    Response *response() const { return m_response; }

    // Makes `handler` (which stays its owner's) current for the element
    // `name`.
    void pushHandler(const QString &name, SaxHandler *handler);
    // Ends the current handler's element: the handler below it is told
    // (and takes over a reply made here); with none below, a reply made
    // here is the finished outermost one.
    void popHandler();

private:
    // A handler whose element is open, and the reply it is when this
    // builder made it (owned here until its element ends).
    struct OpenHandler
    {
        QString name;
        SaxHandler *handler = nullptr;
        std::unique_ptr<Response> reply;
    };

    bool readWith(QXmlStreamReader &reader);
    void startResponse(const SaxAttributes &attributes);
    QString characterData() const;
    void endResponse();
    void push(OpenHandler opened);
    void discardAll();

    QString m_parameterName;
    QString m_characterData;
    // The current handler, and the outer ones (innermost last).
    OpenHandler m_current;
    std::vector<OpenHandler> m_handlerStack;
    std::unique_ptr<Response> m_finishedResponse;
    Response *m_response = nullptr;

    // One entry per open <response> element: the reply it made current, or
    // null for a name without a class (whose end tag must not pop).
    QVector<Response *> m_openResponses;
    // What was wrong with the nested replies that have ended ("status:
    // ..."), for the outermost one.
    QStringList m_nestedDamage;
    QString m_errorString;
};
