/*
 * Builds the option names and other process-wide constants as namespace-scope objects, converts
 * between option names and command-line words, and keeps the built-in Qt resources registered
 * while the program runs. Initialisers in one source file run from top to bottom, so the order of
 * definitions matters: the flag that constantsBuilt() returns is set by the last one. The name
 * functions read texts built above them, so a call from another file's static initialiser could
 * come too early.
 */
#include "common/optionnames.h"

#include "common/processconstants.h"

#include <QtGlobal>

namespace OptionNames {

// A const object at namespace scope has internal linkage unless it was declared extern before, so
// the header must be included for other files to link to these texts. The macro passes sizeof
// minus one as the length, which leaves out the terminating null: 7 - 1 = 6 for "attach".
CORVETH_CONSTANT_TEXT(attach, "attach");
CORVETH_CONSTANT_TEXT(attachFile, "attach-file");
CORVETH_CONSTANT_TEXT(attachMpi, "attach-mpi");
CORVETH_CONSTANT_TEXT(subset, "subset");
CORVETH_CONSTANT_TEXT(breakAt, "break-at");
CORVETH_CONSTANT_TEXT(traceAt, "trace-at");
CORVETH_CONSTANT_TEXT(evaluate, "evaluate");
CORVETH_CONSTANT_TEXT(memory, "memory");
CORVETH_CONSTANT_TEXT(memDebug, "mem-debug");
CORVETH_CONSTANT_TEXT(checkBounds, "check-bounds");
CORVETH_CONSTANT_TEXT(memSubset, "mem-subset");
CORVETH_CONSTANT_TEXT(memDebugThreshold, "mem-debug-threshold");
CORVETH_CONSTANT_TEXT(leakReportTopRanks, "leak-report-top-ranks");
CORVETH_CONSTANT_TEXT(leakReportTopLocations, "leak-report-top-locations");
CORVETH_CONSTANT_TEXT(leakReportTopCallPaths, "leak-report-top-call-paths");
CORVETH_CONSTANT_TEXT(offline, "offline");
CORVETH_CONSTANT_TEXT(offlineFrames, "offline-frames");
CORVETH_CONSTANT_TEXT(snapshotInterval, "snapshot-interval");
CORVETH_CONSTANT_TEXT(output, "output");
// A new alias also needs a row in canonicalOptionName(), or it is passed through there as a name
// of its own.
CORVETH_CONSTANT_TEXT(outputAlias, "o");
CORVETH_CONSTANT_TEXT(kyrSession, "kyrsession");
CORVETH_CONSTANT_TEXT(kyrSessionAlias, "session");
CORVETH_CONSTANT_TEXT(norun, "norun");
CORVETH_CONSTANT_TEXT(dryrun, "dryrun");
CORVETH_CONSTANT_TEXT(traceChanges, "trace-changes");
CORVETH_CONSTANT_TEXT(cuda, "cuda");
CORVETH_CONSTANT_TEXT(noCuda, "no-cuda");
CORVETH_CONSTANT_TEXT(rocm, "rocm");
CORVETH_CONSTANT_TEXT(noRocm, "no-rocm");
CORVETH_CONSTANT_TEXT(metaSession, "meta-session");
CORVETH_CONSTANT_TEXT(kyrSelfAttach, "kyrselfattach");
CORVETH_CONSTANT_TEXT(kyrSelfDebug, "kyrselfdebug");

CORVETH_CONSTANT_TEXT(tool, "tool");
CORVETH_CONSTANT_TEXT(name, "name");
CORVETH_CONSTANT_TEXT(remote, "remote");
CORVETH_CONSTANT_TEXT(systemConfig, "system-config");
CORVETH_CONSTANT_TEXT(systemConfigAlias, "systemconfig");
CORVETH_CONSTANT_TEXT(userConfig, "user-config");
CORVETH_CONSTANT_TEXT(userConfigAlias, "userconfig");
CORVETH_CONSTANT_TEXT(cleanConfig, "clean-config");
CORVETH_CONSTANT_TEXT(cleanConfigAlias, "cleanconfig");
CORVETH_CONSTANT_TEXT(autoconfig, "autoconfig");
CORVETH_CONSTANT_TEXT(listMpis, "list-mpis");
CORVETH_CONSTANT_TEXT(noMpi, "no-mpi");
CORVETH_CONSTANT_TEXT(noMpiAlias, "nompi");
CORVETH_CONSTANT_TEXT(nodes, "nodes");
CORVETH_CONSTANT_TEXT(showTheGui, "show-the-gui");

CORVETH_CONSTANT_TEXT(config, "config");
CORVETH_CONSTANT_TEXT(connect, "connect");
CORVETH_CONSTANT_TEXT(once, "once");
CORVETH_CONSTANT_TEXT(plugins, "plugins");
CORVETH_CONSTANT_TEXT(queue, "queue");
CORVETH_CONSTANT_TEXT(noQueue, "no-queue");
CORVETH_CONSTANT_TEXT(noQueueAlias, "noqueue");
CORVETH_CONSTANT_TEXT(silent, "silent");
CORVETH_CONSTANT_TEXT(silentAlias, "s");
CORVETH_CONSTANT_TEXT(sourceDirs, "source-dirs");
CORVETH_CONSTANT_TEXT(start, "start");

CORVETH_CONSTANT_TEXT(listMetrics, "list-metrics");

CORVETH_CONSTANT_TEXT(debuggerTool, "debugger");
CORVETH_CONSTANT_TEXT(profilerTool, "profiler");

const QStringList mpiLauncherNames = [] {
    QStringList names;
    names.append(QStringLiteral("mpirun"));
    names.append(QStringLiteral("mpiexec"));
    names.append(QStringLiteral("aprun"));
    return names;
}();

QString optionArgument(const QString &optionName)
{
    return (optionName.size() == 1 ? QLatin1String("-") : QLatin1String("--")) + optionName;
}

QString optionNameOfArgument(const QString &argument)
{
    // The two-dash test has to come first, since "--output" also passes the one-dash test and
    // would come back as "-output". A lone "-" fails both length checks and gives null text.
    if (argument.startsWith(QLatin1String("--")) && argument.size() > 2)
        return argument.mid(2);
    if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1)
        return argument.mid(1);
    return QString();
}

QString canonicalOptionName(const QString &optionName)
{
    // The rows hold addresses, so the table copies no text and a lookup reads the constants
    // themselves. "o" gives "output"; a name that is no alias, such as "cuda" or "output" itself,
    // comes back unchanged.
    static const struct {
        const QString *alias;
        const QString *mainName;
    } aliases[] = {
        { &outputAlias, &output },
        { &kyrSessionAlias, &kyrSession },
        { &systemConfigAlias, &systemConfig },
        { &userConfigAlias, &userConfig },
        { &cleanConfigAlias, &cleanConfig },
        { &noMpiAlias, &noMpi },
        { &noQueueAlias, &noQueue },
        { &silentAlias, &silent },
    };
    for (const auto &entry : aliases) {
        if (optionName == *entry.alias)
            return *entry.mainName;
    }
    return optionName;
}

} // namespace OptionNames

namespace {

// The built-in resource sets: registered before main, unregistered at exit.
struct BuiltInResources {
    BuiltInResources();
    ~BuiltInResources();
};

// Constant-initialised, so it already reads false while dynamic initialisers are still running.
bool g_constantsBuilt = false;

} // namespace

// Q_INIT_RESOURCE declares an extern function that must belong to the global namespace. The calls
// therefore stand in a free function outside the unnamed namespace that holds BuiltInResources.
static void registerBuiltInResources()
{
    Q_INIT_RESOURCE(builtin_kyr);
    Q_INIT_RESOURCE(builtin_views);
    Q_INIT_RESOURCE(builtin_codedoc);
    Q_INIT_RESOURCE(builtin_pictures);
}

static void unregisterBuiltInResources()
{
    Q_CLEANUP_RESOURCE(builtin_pictures);
    Q_CLEANUP_RESOURCE(builtin_codedoc);
    Q_CLEANUP_RESOURCE(builtin_views);
    Q_CLEANUP_RESOURCE(builtin_kyr);
}

BuiltInResources::BuiltInResources()
{
    registerBuiltInResources();
}

BuiltInResources::~BuiltInResources()
{
    unregisterBuiltInResources();
}

static const BuiltInResources builtInResources;

namespace ProcessConstants {

const ProcessSet allRanks(0, 2147483647);

// Meant for looking up one character at a time in a single pass, which turns a,b into a\,b.
// Replacing key after key over a whole text would follow QMap's ascending order, reach the
// backslash last and double the ones just inserted.
const QMap<QChar, QString> configEscapeTable = [] {
    QMap<QChar, QString> table;
    table.insert(QLatin1Char('\\'), QStringLiteral("\\\\"));
    table.insert(QLatin1Char('"'), QStringLiteral("\\\""));
    table.insert(QLatin1Char(','), QStringLiteral("\\,"));
    table.insert(QLatin1Char('\n'), QStringLiteral("\\n"));
    table.insert(QLatin1Char('='), QStringLiteral("\\="));
    return table;
}();

bool constantsBuilt()
{
    return g_constantsBuilt;
}

} // namespace ProcessConstants

// Defined last, so it runs after every initialiser above.
static const bool constantsMarked = (g_constantsBuilt = true);
