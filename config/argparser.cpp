/*
 * Registers the command line options shared by both tools, parses the stored command line and
 * checks that the values fit together. The constructor declares the options; postProcess() then
 * has apply() parse, validate() look for errors and finish() print a warning, the last two relying
 * on what apply() stored. Trailing words arrive in handleTrailingArguments(), which asks the
 * express-launch parser whether they are a launcher command and otherwise keeps a program plus its
 * arguments as one quoted text. Failed checks are recorded through setError(), so callers look at
 * the error state. The process-wide parser is held in a file-level pointer that owns it.
 */
#include "config/argparser.h"

#include <QDir>

#include <cstdio>

#include "common/argumentsplit.h"
#include "common/productinfo.h"
#include "common/textexpansion.h"
#include "config/expresslaunchargparser.h"
#include "config/morvanetool.h"

namespace {

// Owns the installed parser: setInstance() deletes the one it replaces, and the destructor clears
// the pointer when the installed parser dies some other way.
ArgParser *s_parser = nullptr;

// The largest 32-bit int. Range checks that use it as their maximum in effect enforce just the
// lower limit.
const int MaxCount = 2147483647;

QString expressLaunchName()
{
    return QString::fromLatin1(ProductInfo::expressLaunchName);
}

// Characters that make splitArguments() read a word differently from how
// it is written.
bool needsQuoting(const QString &word)
{
    // An empty word would disappear between the blanks of the joined text, so it has to be written
    // as a pair of quotes.
    if (word.isEmpty())
        return true;
    for (const QChar c : word) {
        switch (c.unicode()) {
        case ' ':
        case '\n':
        case '\'':
        case '"':
        case '\\':
            return true;
        default:
            break;
        }
    }
    return false;
}

// Picks the lightest form that reads back unchanged: a plain word is copied, "a b" becomes 'a b',
// and "it's" goes to shellQuote() because it holds a single quote.
QString quoteProgramArgument(const QString &word)
{
    if (!needsQuoting(word))
        return word;
    // Single quotes are enough as long as the word has none of its own, since an inner one would
    // end the quoted part early.
    if (!word.contains(QLatin1Char('\'')))
        return QLatin1Char('\'') + word + QLatin1Char('\'');
    return shellQuote(word, true);
}

} // namespace

// The words -n, "a b" and an empty one give -n 'a b' ''. An empty list gives an empty text.
QString joinProgramArguments(const QStringList &arguments)
{
    QStringList words;
    words.reserve(arguments.size());
    for (const QString &argument : arguments)
        words << quoteProgramArgument(argument);
    return words.join(QLatin1Char(' '));
}

ArgParser::ArgParser(const QStringList &arguments, int mode, QObject *parent)
    : BaseArgParser(mode, parent), m_arguments(arguments)
{
    // Created before any option is declared and kept for the parser's whole life; the destructor
    // deletes it.
    m_expressParser = new ExpressLaunchArgParser(this, mode);

    const MorvaneTool *tool = MorvaneTool::current();
    const QString shortProduct = MorvaneTool::currentShortProductName();
    // With no current tool the help text is left empty instead of dereferencing a null pointer.
    const QString offlineHelp = tool ? tool->offlineOptionHelp() : QString();

    // The checks below and the accessors in the header look options up by these literal names.
    // Renaming one here means changing each lookup too, as the compiler cannot notice a mismatch.
    addFlagWithAliases(1, QStringLiteral("help"), {QStringLiteral("h")}, tr("display this help and exit"), 1, 0);
    addFlag(1, QStringLiteral("debug"), tr("include extra debug information in log file"), 1, 0);
    addFlagWithAliases(1, QStringLiteral("version"), {QStringLiteral("v"), QStringLiteral("V")},
                       tr("display version information then exit"), 1, 0);
    addOption(1, QStringLiteral("log"), QStringLiteral("FILE"), tr("writes a log to FILE"), 2, 0);
    addOptionWithAliases(1, QStringLiteral("system-config"), {QStringLiteral("systemconfig")},
                         QStringLiteral("FILE"), tr("use system configuration from FILE"), 2, 0);
    addOptionWithAliases(1, QStringLiteral("user-config"), {QStringLiteral("userconfig")}, QStringLiteral("FILE"),
                         tr("use user configuration from FILE"), 2, 0);
    addOption(1, QStringLiteral("input"), QStringLiteral("FILE"),
              tr("pass the contents of FILE to the target's stdin"), 2, 0);
    addFlag(0, QStringLiteral("console"), QString(), 2, 1);
    addOption(0, QStringLiteral("script"), QStringLiteral("FILE"), tr("control the gui using the script FILE"), 2, 0);
    addFlag(0, QStringLiteral("commands"), QString(), 2, 0);
    addFlag(1, QStringLiteral("manual"), tr("listen for a connection from a manually launched job"), 1, 0);
    addOption(1, QStringLiteral("mpc-process-nb"), QStringLiteral("NUMPROCS"),
              tr("specify the number of MPC processes"), 2, 1);
    addOption(1, QStringLiteral("mpc-task-nb"), QStringLiteral("NUMTASKS"), tr("specify the number of MPC tasks"),
              2, 1);
    addOption(1, QStringLiteral("mpiargs"), QStringLiteral("ARGUMENTS"),
              tr("command line arguments to pass to mpirun"), 2, 0);
    addFlagWithAliases(1, QStringLiteral("clean-config"), {QStringLiteral("cleanconfig")},
                       tr("remove user-specific settings and make a shared system.config file. Primarily for "
                          "system administrators"),
                       1, 0);
    addFlag(0, QStringLiteral("autoconfig"), QString(), 1, 0);
    addFlag(0, QStringLiteral("single"), QString(), 1, 0);
    addFlag(0, QStringLiteral("gui"),
            tr("a flag used by the desktop launch icons to indicate that the user does not have an underlying "
               "terminal and that error messages should be shown in dialogs instead of on the command line"),
            1, 0);
    addFlag(0, QStringLiteral("show-the-gui"),
            tr("Don't use xvfb. Added for debugging purposes. This argument should not be used in corveth.bin but "
               "in the scripts in the bin directory only."),
            1, 0);
    addOption(0, QStringLiteral("tool"), QStringLiteral("NAME"),
              tr("select the tool to run. NAME can be one of {debugger, profiler}"), 2, 0);
    addOption(0, QStringLiteral("name"), QStringLiteral("NAME"), tr("provide the cannonical name of the tool"), 2, 0);
    addOption(0, QStringLiteral("screenshots"), QStringLiteral("NAME"), tr("generate screenshots"), 2, 0);
    addOption(0, QStringLiteral("remote"), QStringLiteral("HOST:PATH"),
              tr("connect to HOST with %1 installed at PATH").arg(QString::fromLatin1(ProductInfo::productName)), 2,
              0);
    addFlag(0, QStringLiteral("sleep"), tr("cause %1 to sleep in main()").arg(shortProduct), 1, 0);
    addOptionWithAliases(1, QStringLiteral("processes"), {QStringLiteral("n"), QStringLiteral("np")},
                         QStringLiteral("NUMPROCS"), tr("specify the number of MPI processes"), 2, 1);
    addOption(1, QStringLiteral("nodes"), QStringLiteral("NUMNODES"), tr("configure the number of nodes for MPI jobs"),
              2, 1);
    addOption(1, QStringLiteral("procs-per-node"), QStringLiteral("PROCS"),
              tr("configure the number of processes per node for MPI jobs"), 2, 1);
    addOption(1, QStringLiteral("cwd"), QStringLiteral("DIRECTORY"),
              tr("configure the current working directory for the target"), 2, 0);
    addOption(1, QStringLiteral("mpi"), QStringLiteral("NAME"),
              tr("run with MPI support. Use implementation NAME if specified. List of available MPI's available "
                 "with --list-mpis option."),
              4, 0);
    addFlag(1, QStringLiteral("list-mpis"), tr("display available MPIs."), 1, 0);
    addFlag(0, QStringLiteral("mpiexec"),
            tr("don't check mpiexec command against valid mpiexec commands for each MPI version when using %1 syntax")
                .arg(expressLaunchName()),
            4, 0);
    addFlagWithAliases(1, QStringLiteral("no-mpi"), {QStringLiteral("nompi")}, tr("run without MPI support"), 1, 0);
    addOption(1, QStringLiteral("openmp-threads"), QStringLiteral("NUMTHREADS"),
              tr("configure the number of OpenMP threads for the target"), 2, 1);
    addOption(0, QStringLiteral("jump-to"), QStringLiteral("FUNCTION|FILE:LINE[:COLUMN]"), QString(), 2, 0);
    // The help text comes from the current tool, as the option's meaning is described by the tool
    // and not here.
    addFlag(1, QStringLiteral("verbose"), offlineHelp, 1, 0);

    setUsageFooter(tr("\nPlease report bugs and suggestions to <%1>\n")
                       .arg(QString::fromLatin1(ProductInfo::supportContact)));
}

ArgParser::~ArgParser()
{
    // Keeps instance() from handing out a dangling pointer when the installed parser is destroyed
    // directly or by its QObject parent. When setInstance() does the deleting, s_parser already
    // holds the successor, so the test fails and the new pointer survives.
    if (s_parser == this)
        s_parser = nullptr;
    delete m_expressParser;
}

ArgParser *ArgParser::instance()
{
    return s_parser;
}

void ArgParser::setInstance(ArgParser *parser)
{
    // Installing the same parser again must do nothing, otherwise the code below would delete the
    // object it has just installed.
    if (parser == s_parser)
        return;
    ArgParser *previous = s_parser;
    // The pointer is switched before the old parser is deleted, so code running during that
    // destruction already sees the new one. Passing null removes the current parser, and on the
    // first installation the delete acts on null, which does nothing.
    s_parser = parser;
    delete previous;
}

QString ArgParser::toolNameFromArguments(const QStringList &arguments, QStringList *list)
{
    // Stands in for the caller's list when none is given, so the removals below need no null
    // checks.
    QStringList scratch;
    QStringList &target = list ? *list : scratch;
    // The arguments are appended after whatever the list held already, so
    // positions in the arguments are offset by that.
    const int offset = target.size();
    target += arguments;

    // The double-dash spelling is looked for first and wins even if the single-dash one stands
    // earlier. Just the first match is used; a repeated option stays in the list.
    int index = arguments.indexOf(dashedName(QStringLiteral("tool")));
    if (index < 0)
        index = arguments.indexOf(singleDashName(QStringLiteral("tool")));
    // An option that is the last word has no value. It is then left in the list and the search
    // goes on with the "=" spelling.
    if (index >= 0 && index + 1 < arguments.size()) {
        target.removeAt(offset + index);
        // The same position is removed twice because the value moves into the option's place after
        // the first removal. With x already in the list and the arguments prog --tool profiler a,
        // offset and index are both 1; removing position 2 twice leaves x prog a.
        target.removeAt(offset + index);
        return arguments.at(index + 1);
    }
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument.startsWith(QLatin1String("--tool=")) || argument.startsWith(QLatin1String("-tool="))) {
            target.removeAt(offset + i);
            // Everything after the first "=" is the value, so --tool=a=b gives a=b. A bare --tool=
            // is removed from the list but returns an empty name, which the caller cannot tell
            // from no option at all.
            return argument.mid(argument.indexOf(QLatin1Char('=')) + 1);
        }
    }
    return QString();
}

void ArgParser::postProcess()
{
    // Parsing has to come first, as the two later steps read the stored option values. The result
    // of validate() is not used here, so finish() runs even after an error was recorded.
    apply();
    validate();
    finish();
}

// This and the next four functions give the neutral answer for a parser without the feature; a
// derived parser overrides those it supports.
bool ArgParser::isInformationOnly() const
{
    return false;
}

bool ArgParser::isGpuAutoDetect() const
{
    return false;
}

bool ArgParser::isTraceChanges() const
{
    return false;
}

bool ArgParser::isAttach() const
{
    return false;
}

QString ArgParser::sessionFile() const
{
    return QString();
}

// Builds the text and records nothing; a caller that wants an error has to pass it to setError().
QString ArgParser::nodesOptionMessage(const QString &mpiName) const
{
    return tr("%1 is not supported with '%2'").arg(optionText(QStringLiteral("nodes")), mpiName);
}

bool ArgParser::isNonInteractive() const
{
    // Follows the pure virtual isInteractive(), so a derived parser that defines that one gets a
    // consistent opposite without further work.
    return !isInteractive();
}

void ArgParser::apply()
{
    parse(m_arguments.mid(1));

    const QString remote = QStringLiteral("remote");
    if (isSet(remote)) {
        const QStringList values = valueList(remote);
        // Exactly one value is accepted. On any other count the function returns before the three
        // remote fields are touched.
        if (values.size() != 1) {
            setError(tr("incorrect number of arguments to %1").arg(optionText(remote)));
            return;
        }
        // The value host:/opt/x:run.sh gives the host "host", the path "/opt/x" and the script
        // "run.sh". QStringList::value() returns an empty string for a missing part, so "host"
        // alone leaves path and script empty without an error; parts after the third are ignored.
        const QStringList parts = values.first().split(QLatin1Char(':'), Qt::SkipEmptyParts);
        m_remoteHost = parts.value(0);
        m_remoteInstallPath = parts.value(1);
        m_remoteScript = parts.value(2);
    }
}

int ArgParser::handleTrailingArguments(const QStringList &arguments, QString &errorText)
{
    // With the no-mpi option the express-launch parser is not consulted, so even a launcher's name
    // is taken as an ordinary program.
    if (!isNoMpi()) {
        const int status = m_expressParser->handleTrailingArguments(arguments, errorText);
        // A result of 1 reports failure and 0 success. On failure the launch state and the program
        // fields keep their earlier values.
        if (status == ExpressLaunchArgParser::Error)
            return 1;
        if (status == ExpressLaunchArgParser::ExpressLaunch) {
            // The program fields are left alone here. The launcher and its words are read from the
            // express-launch parser, through expressLauncher() and mpirunArguments().
            m_expressState = ExpressLaunchState;
            return 0;
        }
        // There is no return here: the profile file's name goes on to be stored as the program
        // below, and the flag tells the two cases apart.
        if (status == ExpressLaunchArgParser::ProfileFile)
            m_profileFileGiven = true;
    }
    m_expressState = NoExpressLaunch;
    // QStringList::value() and mid() accept an empty list, so a command line without a program
    // ends with empty fields and no error. The words ./a.out and "x y" give the program ./a.out
    // and the argument text 'x y'.
    m_program = arguments.value(0);
    m_programArguments = joinProgramArguments(arguments.mid(1));
    return 0;
}

bool ArgParser::validate()
{
    // An error left by parsing is kept as it is; checking half-parsed values could add misleading
    // ones. The checks below likewise stop at the first failure.
    if (hasError())
        return true;

    if (isExpressLaunch()) {
        // These options cannot be combined with a launcher command line. The first one set, in the
        // order of this table, is reported: with both processes and cwd given, the message names
        // processes.
        static const char *const notWithExpress[] = {"processes", "nodes", "procs-per-node", "input",
                                                     "cwd",       "mpiargs", "manual"};
        for (const char *name : notWithExpress) {
            if (isSet(QLatin1String(name))) {
                reportExpressLaunchConflict(QLatin1String(name));
                return true;
            }
        }
    }

    // Both counts must be at least 1 when given, which finish() relies on when it multiplies them.
    // An option that is not given passes.
    if (checkIntRange(QStringLiteral("nodes"), 1, MaxCount))
        return true;
    if (checkIntRange(QStringLiteral("procs-per-node"), 1, MaxCount))
        return true;

    if (isMpi() && isNoMpi()) {
        checkExclusive(QStringLiteral("mpi"), QStringLiteral("no-mpi"));
        return true;
    }
    if (isMpi() && isSingleProcess()) {
        checkExclusive(QStringLiteral("mpi"), QStringLiteral("single"));
        return true;
    }

    const int processes = numProcessesOption();
    if (checkIntRange(QStringLiteral("processes"), 1, MaxCount))
        return true;
    // One process does not conflict with running without MPI: no-mpi with processes 1 is accepted,
    // with processes 2 it is refused. The same limit applies to the single option below.
    if (isNoMpi() && processes > 1) {
        checkExclusive(QStringLiteral("no-mpi"), QStringLiteral("processes"));
        return true;
    }
    if (isSingleProcess() && processes > 1) {
        checkExclusive(QStringLiteral("single"), QStringLiteral("processes"));
        return true;
    }

    if (checkIntRange(QStringLiteral("openmp-threads"), 1, MaxCount))
        return true;

    // The MPC counts.
    const bool tasksGiven = isSet(QStringLiteral("mpc-task-nb"));
    const bool mpcProcessesGiven = isSet(QStringLiteral("mpc-process-nb"));
    // The general process count and the MPC counts exclude each other, so one MPC option beside
    // processes is enough to fail.
    if (isSet(QStringLiteral("processes")) && (tasksGiven || mpcProcessesGiven)) {
        setError(tr("The %1 argument should not be used in conjunction with %2 or %3")
                     .arg(QStringLiteral("processes"), QStringLiteral("mpc-task-nb"), QStringLiteral("mpc-process-nb")));
        return true;
    }
    const int tasks = mpcTaskCount();
    const int mpcProcesses = mpcProcessCount();
    // Zero is refused just when the option was given, so that a zero count for an absent option is
    // not reported as a mistake. The process count below follows the same rule.
    if (tasks < 0 || (tasks == 0 && tasksGiven)) {
        setError(tr("The number of MPC tasks must be greater than zero"));
        return true;
    }
    if (mpcProcesses < 0 || (mpcProcesses == 0 && mpcProcessesGiven)) {
        setError(tr("The number of MPC processes must be greater than zero"));
        return true;
    }
    // Equal counts are allowed: 4 tasks on 4 processes pass, 2 tasks on 4 processes fail.
    if (tasks < mpcProcesses) {
        setError(tr("The number of MPC tasks can not be less than the number of processes"));
        return true;
    }
    return false;
}

void ArgParser::finish()
{
    const QString nodes = QStringLiteral("nodes");
    const QString perNode = QStringLiteral("procs-per-node");
    const QString processes = QStringLiteral("processes");
    // The comparison needs all three numbers; if one is missing there is nothing to compare and no
    // warning.
    if (!contains(nodes) || !contains(perNode) || !contains(processes))
        return;
    // The product is taken in 64 bits: two large counts must not wrap round
    // into a small one and warn about too few slots.
    const qint64 available = qint64(nodeCount()) * qint64(procsPerNode());
    // Just a shortage is reported. 2 nodes with 4 processes each offer 8 slots: 10 processes cause
    // the warning, while 8 or 6 do not. The launch is not stopped, as no error is recorded.
    if (available < numProcessesOption()) {
        printWarning(tr("The number of processes (%1) doesn't match the number of processes per node (%2) and "
                        "nodes requested (%3).")
                         .arg(numProcessesOption())
                         .arg(procsPerNode())
                         .arg(nodeCount()));
    }
}

// Tests nothing itself: the error is recorded on each call, so the caller must already know that
// both options are given.
void ArgParser::checkExclusive(const QString &a, const QString &b)
{
    setError(tr("both %1 and %2 are specified").arg(optionText(a), optionText(b)));
}

// Both limits belong to the range: with a minimum of 1, the value 1 passes and 0 fails. An absent
// option counts as valid, so callers need not test isSet() first.
bool ArgParser::checkIntRange(const QString &name, int minimum, int maximum)
{
    if (!isSet(name))
        return false;
    bool ok = false;
    const int number = intValue(name, &ok);
    bool failed = false;
    const QString text = optionText(name);
    if (!ok) {
        setError(tr("%1 requires an integer argument").arg(text));
        failed = true;
    }
    if (number < minimum) {
        setError(tr("%1 given a number less than %2").arg(text).arg(minimum));
        failed = true;
    }
    if (number > maximum) {
        setError(tr("%1 given a number greater than %2").arg(text).arg(maximum));
        failed = true;
    }
    return failed;
}

// Records the error without looking for a target; the caller makes that test and calls this when
// it fails.
void ArgParser::checkTargetGiven(const QString &name)
{
    setError(tr("%1 requested but no target specified").arg(optionText(name)));
}

void ArgParser::reportExpressLaunchConflict(const QString &name)
{
    setError(tr("%1 cannot be specified when using %2 syntax").arg(optionText(name), expressLaunchName()));
}

void ArgParser::printWarning(const QString &text)
{
    const QByteArray line = QStringLiteral("warning: %1\n").arg(text).toLocal8Bit();
    // The bytes are written with their length and not as a format string, so a percent sign in the
    // text is printed as it stands. The flush makes the warning appear at once even if the stream
    // is buffered.
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

QStringList ArgParser::applicationArguments(const MorvaneTool *tool) const
{
    QStringList result = m_arguments;
    // Guards the access to the first element below, and a null tool has no command name to put in.
    // In both cases the list is returned unchanged.
    if (result.isEmpty() || !tool)
        return result;
    const QString separator = QDir::separator();
    // Works on a copy, so arguments() still returns the original path. A first word without the
    // staged part is left as it is, and the directories before that part are kept.
    result[0].replace(QStringLiteral("libexec") + separator + QString::fromLatin1(ProductInfo::frontEndProgram),
                      QStringLiteral("bin") + separator + tool->commandName(), Qt::CaseSensitive);
    return result;
}

QString ArgParser::positionalFileName() const
{
    // Extensions are registered without the dot, which is added here. For the extension "map",
    // run.map matches but run.MAP and runmap do not. After an express launch the program is empty,
    // so nothing matches.
    for (const QString &extension : m_openableExtensions) {
        if (m_program.endsWith(QLatin1Char('.') + extension, Qt::CaseSensitive))
            return m_program;
    }
    return QString();
}

QString ArgParser::expressLauncher() const
{
    return isExpressLaunch() ? m_expressParser->launcher() : QString();
}

QStringList ArgParser::mpirunArguments() const
{
    // The launcher's own words replace the mpiargs option. Nothing is lost by ignoring it, because
    // validate() refuses mpiargs together with an express launch.
    if (isExpressLaunch())
        return m_expressParser->launcherArguments();
    // The option holds all arguments in one text, so an argument with blanks must be quoted inside
    // it to stay in one piece.
    return splitArguments(value(QStringLiteral("mpiargs")));
}

QString ArgParser::mpiName() const
{
    const QString name = value(QStringLiteral("mpi"));
    // The value "true" is taken as the option given without an implementation name and becomes an
    // empty string. Use isMpi() to learn whether the option was given.
    return name == QLatin1String("true") ? QString() : name;
}

#include "moc_argparser.cpp"
