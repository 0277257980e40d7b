#pragma once

// Turns reply texts into reply objects.
//
// Three roads lead from a reply text to an object:
//  - the eleven names read element by element (saxResponseNames()) are built
//    through KyrSaxHandler, whatever the namespace;
//  - every other name of the debugger's namespace (empty or "kyr") is
//    created by name (createByName) and reads the whole text itself with
//    Response::parse();
//  - other namespaces go to the registered plug-ins.
//
// Reply classes register their name with KYR_REGISTER_RESPONSE
// (responsecreators.h). A name without a registered class creates nothing.

#include "protocol/replies/responsecreators.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Response;

// Serves the replies of one response namespace.
class ResponseFactoryPlugin
{
public:
    virtual ~ResponseFactoryPlugin();
    // A new reply of that name of the plug-in's namespace, or null.
    virtual Response *createResponse(const QString &name) = 0;
    virtual bool handlesNamespace(const QString &rns) = 0;
    // Called once, right after registration.
    virtual void initialise() = 0;
};

// The factory creates from the table of reply classes (its creation and
// registration functions are the table's).
class ResponseFactory : public ResponseCreators
{
public:
    // A new reply (reference count 0) read from `text`, or null. The caller
    // takes it into a shared pointer.
    static Response *createResponse(const QString &text);
    // The same; when no reply comes of the text, `whyNone` (if given) says
    // why: the text is not well-formed, its root element is no <response>,
    // or no class serves its name.
    static Response *createResponse(const QString &text, QString *whyNone);
    // The same from the text's UTF-8 bytes. A reply read with the stream
    // reader reads the bytes as they stand (no string of the whole text is
    // made first); the result is that of createResponse of the decoded text.
    static Response *createResponseFromUtf8(const QByteArray &utf8, QString *whyNone = nullptr);
    // A new reply from the first plug-in serving `rns` that makes one.
    static Response *createFromPlugins(const QList<ResponseFactoryPlugin *> *plugins,
                                       const QString &rns, const QString &name);
};

// The process-wide plug-in list (created empty on first use, never freed).
QList<ResponseFactoryPlugin *> *responseFactoryPlugins();
// Appends `plugin`, which the list owns from then on, then initialises it.
void registerResponseFactoryPlugin(QList<ResponseFactoryPlugin *> *plugins, ResponseFactoryPlugin *plugin);
