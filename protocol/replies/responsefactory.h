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
// Reply classes register their name with KYR_REGISTER_RESPONSE (see
// response.h). A name without a registered class creates nothing.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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

typedef std::function<Response *()> ResponseCreator;

class ResponseFactory
{
public:
    // A new reply (reference count 0) read from `text`, or null. The caller
    // takes it into a shared pointer.
    static Response *createResponse(const QString &text);
    // A new empty reply of the debugger's name table, or null.
    static Response *createByName(const QString &name);
    // A new reply from the first plug-in serving `rns` that makes one.
    static Response *createFromPlugins(const QList<ResponseFactoryPlugin *> *plugins,
                                       const QString &rns, const QString &name);
    // A new empty reply of one of the eleven element-by-element names, or
    // null with a warning.
    static Response *createForSax(const QString &name);

    // The eleven names read element by element.
    static const QStringList &saxResponseNames();
    static bool isSaxName(const QString &name);

    // Binds a reply name to the class that reads it. A second registration
    // of a name replaces the first. Returns true so that it can initialise a
    // static.
    static bool registerResponse(const QString &name, const ResponseCreator &creator);
    static bool isRegistered(const QString &name);
};

// Registers a reply class from a static object in the class's .cpp file.
class ResponseRegistration
{
public:
    ResponseRegistration(const QString &name, const ResponseCreator &creator)
    {
        ResponseFactory::registerResponse(name, creator);
    }
};

#define KYR_RESPONSE_CONCAT2(a, b) a##b
#define KYR_RESPONSE_CONCAT(a, b) KYR_RESPONSE_CONCAT2(a, b)
// KYR_REGISTER_RESPONSE("stop", StopResponse): at namespace scope in the
// class's .cpp file; the class is default-constructed. Classes that need
// constructor arguments use a ResponseRegistration with their own creator.
//
// The macro also defines the anchor kyrResponseAnchor_<ClassName>. The
// library is static, so the linker keeps a class's file (and with it the
// registration) only when something refers to it: every registered class is
// named in builtinresponses.cpp, which the factory itself refers to.
#define KYR_REGISTER_RESPONSE(replyName, ClassName)                                                \
    extern const int kyrResponseAnchor_##ClassName;                                               \
    const int kyrResponseAnchor_##ClassName = 1;                                                  \
    static const ResponseRegistration kyrResponseRegistration_##ClassName(                      \
        QStringLiteral(replyName), []() -> Response * { return new ClassName(); });

// The number of reply classes built into the library; referring to it keeps
// all of them linked (builtinresponses.cpp).
int builtinResponseCount();

// The process-wide plug-in list (created empty on first use, never freed).
QList<ResponseFactoryPlugin *> *responseFactoryPlugins();
// Appends `plugin`, which the list owns from then on, then initialises it.
void registerResponseFactoryPlugin(QList<ResponseFactoryPlugin *> *plugins, ResponseFactoryPlugin *plugin);
