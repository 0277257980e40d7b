/*
 * Keeps the process-wide table that binds a reply name to a function making an empty reply, next
 * to two fixed name lists. Static registrations fill the table, and both creation functions look
 * names up in it later. createForSax() serves just the element-by-element names and warns when it
 * finds no creator, while createByName() returns null silently so that its caller can try
 * elsewhere. The table has no lock, so registration has to be over before several threads use it.
 */
#include "protocol/replies/responsecreators.h"

#include "protocol/replies/response.h"

#include <QHash>
#include <QtDebug>

namespace {

// Name -> creator of every registered reply class. Built on first use, so
// that registrations from static objects of other files find it ready.
QHash<QString, ResponseCreator> &creators()
{
    static QHash<QString, ResponseCreator> table;
    return table;
}

// Keeps every built-in reply class linked wherever the table is.
[[maybe_unused]] const int builtinResponses = builtinResponseCount();

// Names read element by element that are not in the name table.
bool isSaxOnlyName(const QString &name)
{
    // createByName() refuses these four even when a class is registered for them, which leaves
    // createForSax() as their one way in.
    return name == QLatin1String("success") || name == QLatin1String("connection established")
        || name == QLatin1String("connection closed") || name == QLatin1String("init started");
}

} // namespace

const QStringList &ResponseCreators::saxResponseNames()
{
    static const QStringList names = {
        QStringLiteral("position"),
        QStringLiteral("stack"),
        QStringLiteral("thread"),
        QStringLiteral("threads"),
        QStringLiteral("stop"),
        QStringLiteral("signal"),
        QStringLiteral("status"),
        QStringLiteral("success"),
        QStringLiteral("connection established"),
        QStringLiteral("connection closed"),
        QStringLiteral("init started"),
    };
    return names;
}

const QStringList &ResponseCreators::nameTableNames()
{
    // Six names, such as "stop" and "status", stand in the element-by-element list as well, so
    // either creation function can make them.
    static const QStringList names = {
        QStringLiteral("init succeeded"),
        QStringLiteral("exception"),
        QStringLiteral("retrieve source file"),
        QStringLiteral("progress"),
        QStringLiteral("status"),
        QStringLiteral("position"),
        QStringLiteral("stop"),
        QStringLiteral("variables"),
        QStringLiteral("statistics"),
        QStringLiteral("stack"),
        QStringLiteral("thread"),
        QStringLiteral("threads"),
        QStringLiteral("output"),
        QStringLiteral("files"),
        QStringLiteral("modules"),
        QStringLiteral("module info"),
        QStringLiteral("breakpoint added"),
        QStringLiteral("condition added"),
        QStringLiteral("watch added"),
        QStringLiteral("whatis"),
        QStringLiteral("array definition"),
        QStringLiteral("debugger version"),
        QStringLiteral("location list"),
        QStringLiteral("memory devices"),
        QStringLiteral("memory statistics"),
        QStringLiteral("memory usage"),
        QStringLiteral("pointer list"),
        QStringLiteral("pointer details"),
        QStringLiteral("block"),
        QStringLiteral("messages"),
        QStringLiteral("ack"),
        QStringLiteral("gpu devices"),
        QStringLiteral("array"),
        QStringLiteral("tracepoint added"),
        QStringLiteral("line map"),
        QStringLiteral("max_kernel_dimensions"),
        QStringLiteral("kernel progress"),
        QStringLiteral("tracepoint"),
        QStringLiteral("tracepoints"),
        QStringLiteral("set cuda thread"),
        QStringLiteral("signals"),
        QStringLiteral("parallel stack model"),
        QStringLiteral("offline parallel stack model"),
        QStringLiteral("disassembly"),
        QStringLiteral("interleaved disassembly"),
        QStringLiteral("debug output"),
        QStringLiteral("raw output"),
        QStringLiteral("udaserver remote"),
    };
    return names;
}

bool ResponseCreators::isSaxName(const QString &name)
{
    // The comparison is exact and case-sensitive: "stop" matches, "Stop" does not.
    return saxResponseNames().contains(name);
}

bool ResponseCreators::registerResponse(const QString &name, const ResponseCreator &creator)
{
    // An empty creator is stored unwrapped. Inside the lambda below it would look callable, pass
    // the checks of the creation functions and throw std::bad_function_call when run. Stored as it
    // is, it replaces an earlier class and makes the name create nothing.
    if (!creator) {
        creators().insert(name, creator);
        return true;
    }
    // Every reply made for a name carries that name, whatever its class's
    // constructor sets: replies built element by element never read their
    // name from the text.
    creators().insert(name, [name, creator]() -> Response * {
        // The lambda holds copies of name and creator, because the arguments of a registration are
        // temporaries that are gone by the time a reply is made.
        Response *reply = creator();
        if (reply)
            reply->setName(name);
        return reply;
    });
    return true;
}

bool ResponseCreators::isRegistered(const QString &name)
{
    // Also true for a name bound to an empty creator, so it does not promise that a reply can be
    // made.
    return creators().contains(name);
}

Response *ResponseCreators::createForSax(const QString &name)
{
    if (isSaxName(name)) {
        const auto found = creators().constFind(name);
        // The end test must come before the dereference. A creator that itself returns null has
        // that null passed on without the warning below.
        if (found != creators().constEnd() && *found)
            return (*found)();
    }
    qWarning("Warning: Could not SAX parse %s response", qPrintable(name));
    return nullptr;
}

Response *ResponseCreators::createByName(const QString &name)
{
    if (isSaxOnlyName(name))
        return nullptr;
    const auto found = creators().constFind(name);
    if (found == creators().constEnd() || !*found)
        return nullptr;
    // Each call makes a new object that the table does not keep, so it is the caller's to manage.
    return (*found)();
}
