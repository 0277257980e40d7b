#pragma once

// The table of reply classes: the name each reply class reads, bound to a
// function that makes an empty reply of that class. The reply factory
// (responsefactory.h) and the element-by-element reply builder
// (kyrsaxhandler.h) both create their replies from it.
//
// Reply classes register their name with KYR_REGISTER_RESPONSE (see
// response.h). A name without a registered class creates nothing.

#include <QString>
#include <QStringList>

#include <functional>

class Response;

typedef std::function<Response *()> ResponseCreator;

class ResponseCreators
{
public:
    // A new empty reply of the debugger's name table, or null.
    static Response *createByName(const QString &name);
    // A new empty reply of one of the eleven element-by-element names, or
    // null with a warning.
    static Response *createForSax(const QString &name);

    // The eleven names read element by element.
    static const QStringList &saxResponseNames();
    // The reply names of the debugger's own namespace that the backend sends
    // and createByName() serves, in the backend protocol's order. The table
    // of classes is open: a name registered outside this list is served
    // too, and a listed name creates nothing until its class is registered.
    static const QStringList &nameTableNames();
    static bool isSaxName(const QString &name);

    // Binds a reply name to the class that reads it; every reply made for
    // the name carries it as its name. A second registration of a name
    // replaces the first. Returns true so that it can initialise a static.
    static bool registerResponse(const QString &name, const ResponseCreator &creator);
    static bool isRegistered(const QString &name);
};

// Registers a reply class from a static object in the class's .cpp file.
class ResponseRegistration
{
public:
    ResponseRegistration(const QString &name, const ResponseCreator &creator)
    {
        ResponseCreators::registerResponse(name, creator);
    }
};

#define KYR_RESPONSE_CONCAT2(a, b) a##b
#define KYR_RESPONSE_CONCAT(a, b) KYR_RESPONSE_CONCAT2(a, b)
// KYR_REGISTER_RESPONSE("stop", StopResponse): at namespace scope in the
// class's .cpp file; the class is default-constructed. Classes that need
// constructor arguments use KYR_REGISTER_RESPONSE_AS below.
//
// The macro also defines the anchor kyrResponseAnchor_<ClassName>. The
// library is static, so the linker keeps a class's file (and with it the
// registration) only when something refers to it: every registered class is
// named in builtinresponses.cpp, which the table itself refers to.
#define KYR_REGISTER_RESPONSE(replyName, ClassName)                                                \
    extern const int kyrResponseAnchor_##ClassName;                                               \
    const int kyrResponseAnchor_##ClassName = 1;                                                  \
    static const ResponseRegistration kyrResponseRegistration_##ClassName(                      \
        QStringLiteral(replyName), []() -> Response * { return new ClassName(); });

// KYR_REGISTER_RESPONSE_AS("success", SuccessResponse, new SuccessResponse(false, ...)):
// the same for a class made by an expression of its own.
#define KYR_REGISTER_RESPONSE_AS(replyName, ClassName, creation)                                   \
    extern const int kyrResponseAnchor_##ClassName;                                               \
    const int kyrResponseAnchor_##ClassName = 1;                                                  \
    static const ResponseRegistration kyrResponseRegistration_##ClassName(                      \
        QStringLiteral(replyName), []() -> Response * { return creation; });

// The number of reply classes built into the library; referring to it keeps
// all of them linked (builtinresponses.cpp).
int builtinResponseCount();

