/*
 * Declares the debugger's command-line options, turns their values into typed results and checks
 * which may be combined. The constructor registers options only; apply() then runs the parse
 * steps, which store their results in members or in the base parser, and validate() looks at the
 * combinations. Failures travel through setError(): a parse step records one and returns, and
 * validate() sees it through hasError() and stops at once. In validate() a result of true means
 * that a problem was found. Accessors that return members need apply() to have run, while those
 * built on isSet() or valueList() read the option values directly.
 */
#include "app/kyrargparser.h"

#include <QCoreApplication>

#include "common/argumentsplit.h"
#include "common/optionnames.h"
#include "common/productinfo.h"
#include "common/productversion.h"

namespace {

// Largest int. It stands for "all frames" and is the upper limit in the number checks below, where
// values are first read as 64-bit.
const int MaxInt = 2147483647;

using namespace OptionNames;

} // namespace

// No value is interpreted here. Option names that are also methods of this class, such as
// attachFile or snapshotInterval, need the OptionNames:: prefix: inside a member function the
// plain name finds the method first and would not compile as an option name.
KyrArgParser::KyrArgParser(const QStringList &arguments, int mode, QObject *parent)
    : InteractiveToolArgParser(arguments, mode, parent)
{
    setUsageHeader(helpHeaderText());

    const QString program = QStringLiteral("[PROGRAM]");
    const QString memDebugDashed = QStringLiteral("--mem-debug");

    addOption(1, attach, QStringLiteral("[host1:]pid1,[host2:]pid2... %1").arg(program),
              tr("attach to PROGRAM being run by list of host:pid pairs"), 2, 0);
    addOption(1, OptionNames::attachFile, QStringLiteral("FILE %1").arg(program),
              tr("attach to PROGRAM being run by list of host:pid pairs specified in FILE"), 2, 0);
    addOption(1, attachMpi,
              QStringLiteral("(MPI_PID|WLM_ID) [%1=rank1,rank2,rank3,...] %2").arg(dashedName(subset), program),
              tr("attach to all processes in an MPI program or WLM job. MPI_PID is the pid of the MPI starter "
                 "process (typically mpirun, mpiexec or srun). WLM_ID is the WLM-specific ID of the job (e.g. apid "
                 "for Cray PALS).\nIf %1 is specified, Kyr only attaches to the processes described in the "
                 "comma-separated list of MPI ranks or ranges. This must be without spaces: e.g. "
                 "0-17,24,25,100-200")
                  .arg(dashedName(subset)),
              2, 0);
    addOption(1, subset, QString(), tr("see %1").arg(dashedName(attachMpi)), 2, 0);
    addOption(1, breakAt, QStringLiteral("LOCATION[,START:EVERY:STOP] [if CONDITION]"),
              tr("set a breakpoint at LOCATION (either file:line or function), optionally STARTing after the n-th "
                 "pass, triggering EVERY n passes and STOP after the breakpoint has been triggered n times. Also "
                 "optionally triggering if the boolean expression CONDITION is true. When using the if clause the "
                 "value of this argument should be quoted. START/STOP count from 0.\nFor example:\n"
                 "    main                  set a breakpoint for function main\n"
                 "    main.c:22             set a breakpoint in file main.c at line 22\n"
                 "    main.c:22,5:2:10      ... which is first triggered after 5th pass,\n"
                 "                              then every 2nd pass and stopping after it\n"
                 "                              was triggered 10 times\n"
                 "    main.c:22,-:2:-       ... which is triggered every 2nd pass\n"),
              2, 0);
    addOption(1, traceAt, QStringLiteral("LOCATION[,START:EVERY:STOP],VAR1,VAR2,..."),
              tr("set a tracepoint at LOCATION (either file:line or function), logging values of VARiables, "
                 "optionally STARTing after the n-th pass, triggering EVERY n passes and STOP after the tracepoint "
                 "has been triggered n times.  Also optionally triggering if the boolean expression CONDITION is "
                 "true. START/STOP count from 0.\nFor example:\n"
                 "    main.c:22,x       logs x in file main.c at line 22\n"
                 "    main.c:22,-:2:-,x ... every 2nd pass\n"),
              2, 0);
    addOption(1, evaluate, QStringLiteral("EXPRESSION1[; EXPRESSION2; ...]"),
              tr("set one or more expressions that will be evaluated on every program stop\n"
                 "Multiple expressions should be separated by a semicolon and enclosed into quotes.\n"
                 "If terminal/shell special characters are present, the expression(s) should also be enclosed in "
                 "quotes.\nFor example:\n"
                 "    --evaluate=i\n"
                 "    --evaluate=i --evaluate=\"(*addr) / x\"\n"
                 "    --evaluate=\"i; i * x\"\n"),
              2, 0);
    // Still works next to mem-debug: isMemoryDebugging() counts it when no level was given, and
    // reportWarnings() points the user to --mem-debug.
    addFlag(0, memory, tr("enable memory debugging"), 1, 0);
    addOption(1, memDebug, QStringLiteral("(fast|balanced|thorough|off)"),
              tr("configure memory debugging (defaults to fast)"), 4, 0);
    // The implied memory debugging is not stored as a level. isMemoryDebugging() derives it from
    // the guard pages, and likewise from the subset, threshold and leak report options below, so a
    // new option that implies it has to be added there too.
    addOption(1, checkBounds, QStringLiteral("(after|before|off)"),
              tr("configure memory debugging guard pages (implies %1)").arg(memDebugDashed), 2, 0);
    addOption(1, memSubset, QStringLiteral("RANGE1[,RANGE2,...]"),
              tr("enable memory debugging options only for the given subset of processes.\nIt must be in the form "
                 "of a comma-separated list of MPI ranks or ranges without spaces: e.g. 0-17,24,25,100-200 "
                 "(implies %1)")
                  .arg(memDebugDashed),
              2, 0);
    addFlag(0, metaSession, tr("debug Kyr using Kyr"), 1, 0);
    addFlag(1, norun, tr("don't execute mpirun or equivalent"), 1, 0);
    addOption(1, offline, QString(),
              tr("run through program without user interaction and log tracepoint values, memory errors etc. to "
                 "output file. If the output file is not specified, a filename will be automatically generated."),
              3, 0);
    addOptionWithAliases(1, output, {outputAlias}, QStringLiteral("FILE"),
                         tr("write output to FILE rather than autogenerate the filename , the format depends on "
                            "given FILE extension:\n    HTML format - use 'html' or 'htm' as extension\n"
                            "    TEXT format - default, every other extension"),
                         2, 0);
    addOption(1, OptionNames::offlineFrames, QStringLiteral("(none|all|1...)"),
              tr("Specify how many frames to collect variables for (default 1)"), 2, 0);
    addOption(1, memDebugThreshold, QStringLiteral("(1...99)"),
              tr("Specify memory threshold as percentage of physical memory (implies %1)").arg(memDebugDashed), 2, 0);
    // The tie to --offline is enforced in validate(), which rejects a nonzero interval in an
    // interactive run.
    addOption(1, OptionNames::snapshotInterval, QStringLiteral("MINUTES"),
              tr("Write a snapshot of the program's stack and variables to the off-line log file every MINUTES "
                 "minutes.  This may only be used with --offline."),
              2, 1);
    addOptionWithAliases(1, kyrSession, {kyrSessionAlias}, QStringLiteral("FILE"), tr("load session from FILE"), 2,
                         0);
    addFlag(0, kyrSelfAttach, tr("launch Kyr twice and attach to the first with the second"), 1, 0);
    addFlag(0, kyrSelfDebug, tr("automatically start debugging Kyr with Kyr"), 1, 0);
    addFlag(1, traceChanges,
            tr("set a tracepoint before and after each variable reference on lines last modified by the current "
               "revision of the source for the target"),
            1, 0);
    addFlag(0, dryrun,
            tr("causes the launch process to print the launch configuration and exit without starting the job"), 1,
            0);
    addFlag(1, cuda, tr("enable CUDA"), 1, 0);
    addFlag(1, noCuda, tr("disable CUDA"), 1, 0);
    addFlag(1, rocm, tr("enable ROCM"), 1, 0);
    addFlag(1, noRocm, tr("disable ROCM"), 1, 0);
    addOption(1, OptionNames::leakReportTopRanks, QStringLiteral("X"),
              tr("Limit the memory leak report to the top X ranks (default 8, implies --mem-debug)"), 2, 1);
    addOption(1, OptionNames::leakReportTopLocations, QStringLiteral("Y"),
              tr("Limit the memory leak report to the top Y locations in each rank (default 8, implies --mem-debug)"),
              2, 1);
    addOption(1, OptionNames::leakReportTopCallPaths, QStringLiteral("Z"),
              tr("Limit the memory leak report to the top Z call paths to each allocating function (default 8, "
                 "implies --mem-debug)"),
              2, 1);
}

KyrArgParser::~KyrArgParser() = default;

QString KyrArgParser::helpHeaderText()
{
    const QString buildDate = QString::fromLatin1(ProductInfo::buildTimestamp);
    // Two launcher names a and b would give a|b|... in the usage line.
    const QString launchers = mpiLauncherNames.join(QLatin1Char('|')) + QStringLiteral("|...");
    // The three texts are passed in one arg() call, which replaces all markers in a single pass;
    // chained calls could take a percent sign and digit inside an inserted text for a marker.
    return tr("\nVersion Information: %1\nThe build date is %2\nKyr provides an elegant graphical user interface for "
              "starting and debugging MPI programs, allowing the user to define and control groups of processes.\n\n"
              "Usage: kyr [OPTION...] [PROGRAM [PROGRAM_ARGS]]\n"
              "       kyr [OPTION...] (%3) [MPI_ARGS] PROGRAM [PROGRAM_ARGS]\n"
              "Start Kyr and use it to select and start an MPI program for debugging.\n\n")
        .arg(productVersion(), buildDate, launchers);
}

// An explicit cuda or no-cuda settles the question, so detection is left to offline express
// launches that give neither.
bool KyrArgParser::isGpuAutoDetect() const
{
    return !isSet(cuda) && !isSet(noCuda) && isExpressLaunch() && !isInteractive();
}

bool KyrArgParser::isTraceChanges() const
{
    return isSet(traceChanges);
}

// Covers the three options that name processes to attach to. Self-attach has its own query and
// does not count here.
bool KyrArgParser::isAttach() const
{
    return isSet(attach) || isSet(OptionNames::attachFile) || isSet(attachMpi);
}

// The first value wins if the option is repeated; an empty list gives a null string.
QString KyrArgParser::sessionFile() const
{
    return valueList(kyrSession).value(0);
}

// Asks the option itself and not m_offline, so the answer does not depend on parseOffline() having
// run.
bool KyrArgParser::isInteractive() const
{
    return !isSet(offline);
}

// The base class goes first, then the steps for this class. A failing step does not stop the later
// ones, so each has to cope with an error that is already recorded.
void KyrArgParser::apply()
{
    InteractiveToolArgParser::apply();

    parseMemoryDebugging();
    parseGuardPages();
    parseMemorySubset();
    parseOfflineFrames();
    parseMemoryThreshold();

    // One branch runs at most, in this order of priority: with both attach and attachFile set,
    // only the attach list is parsed and m_attachFile stays empty. Self-debugging replaces the
    // target program, so it gives way to any attach option.
    if (isSet(attach))
        parseAttach();
    else if (isSet(OptionNames::attachFile))
        parseAttachFile();
    else if (isSet(attachMpi))
        parseAttachMpi();
    else if (isSet(kyrSelfDebug))
        applySelfDebug();

    parseOffline();
}

// Fetches the value of an option that may be given once. Two occurrences report "received 2" and
// return false; *value is written only on success, so callers must return on false. They test
// isSet() first, because an absent option is no error for them.
bool KyrArgParser::singleValue(const QString &name, QString *value)
{
    const QStringList list = valueList(name);
    if (list.size() != 1) {
        setError(tr("%1 expects 1 argument, received %2").arg(dashedName(name)).arg(list.size()));
        return false;
    }
    *value = list.first();
    return true;
}

void KyrArgParser::parseMemoryDebugging()
{
    QString value;
    if (!isSet(memDebug) || !singleValue(memDebug, &value))
        return;
    // The value "true" selects "none", the same level as "fast" below. Despite its name that level
    // means memory debugging is on; only "off" disables it.
    if (value == QLatin1String("true")) {
        setMemoryDebugging(QStringLiteral("none"));
        return;
    }
    // The two lists are parallel: the position of the user's word picks the internal level.
    // "balanced" is at index 1 and becomes "low". Add or reorder entries in both lists together,
    // or words will map to the wrong level.
    static const QStringList accepted = {QStringLiteral("fast"), QStringLiteral("balanced"),
                                         QStringLiteral("thorough"), QStringLiteral("off")};
    static const QStringList levels = {QStringLiteral("none"), QStringLiteral("low"), QStringLiteral("high"),
                                       QStringLiteral("off")};
    const int index = accepted.indexOf(value);
    if (index < 0) {
        setError(tr("value '%1' for %2 not recognised, expects one of: %3")
                     .arg(value, QStringLiteral("--mem-debug"), accepted.join(QStringLiteral(", "))));
        return;
    }
    setMemoryDebugging(levels.at(index));
}

void KyrArgParser::parseGuardPages()
{
    QString value;
    if (!isSet(checkBounds) || !singleValue(checkBounds, &value))
        return;
    // Parallel lists again: "before" gives the bottom guard, "after" the top one. Their order
    // differs from that in the help text, which has no effect on the mapping.
    static const QStringList accepted = {QStringLiteral("before"), QStringLiteral("after"), QStringLiteral("off")};
    static const QStringList modes = {QStringLiteral("check-guard-bottom"), QStringLiteral("check-guard-top"),
                                      QStringLiteral("off")};
    const int index = accepted.indexOf(value);
    if (index < 0) {
        setError(tr("value '%1' for %2 not recognised, expects one of: %3")
                     .arg(value, dashedName(checkBounds), accepted.join(QStringLiteral(", "))));
        return;
    }
    setGuardPages(modes.at(index));
}

// Merges the elements into *set one at a time, so overlapping ranges such as 2-8,5 are harmless.
// On failure *set still holds the elements read before the bad one; callers therefore have to drop
// it when the result is false.
bool KyrArgParser::parseRankList(const QString &text, ProcessSet *set, QString *badItem)
{
    const QStringList items = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &item : items) {
        ProcessSet one;
        if (!one.parse(item)) {
            *badItem = item;
            return false;
        }
        set->unite(one);
    }
    return true;
}

void KyrArgParser::parseMemorySubset()
{
    // Reset first, so that an absent option or an error leaves the empty set, which
    // hasMemorySubset() reads as no restriction given.
    m_memorySubset = ProcessSet();
    if (!isSet(memSubset))
        return;
    const QString value = valueList(memSubset).value(0);
    ProcessSet parsed;
    if (value.isEmpty()) {
        setError(tr("there's a missing rank list after -mem-subset"));
    } else {
        QString bad;
        if (!parseRankList(value, &parsed, &bad))
            setError(tr("\"%1\" is not an integer MPI rank or range of ranks. Use a list of ranks or ranges with "
                        "-mem-subset, e.g. 2-8,14,99-1024")
                         .arg(bad));
    }
    // hasError() covers the whole parse and not just this list: an error from an earlier step also
    // keeps the subset empty.
    if (!hasError())
        m_memorySubset = parsed;
}

void KyrArgParser::parseOfflineFrames()
{
    QString value;
    if (!isSet(OptionNames::offlineFrames) || !singleValue(OptionNames::offlineFrames, &value))
        return;
    if (value == QLatin1String("all")) {
        // Same value as the member's initial one, so "all" and an absent option give the same
        // result.
        m_offlineFrames = MaxInt;
        return;
    }
    if (value == QLatin1String("none")) {
        m_offlineFrames = 0;
        return;
    }
    bool ok = false;
    // Read as 64-bit so that a number just beyond int gets the more helpful message: 3000000000
    // parses and is then reported as too large, whereas text or a number beyond 64 bits fails here
    // as invalid.
    const qlonglong n = value.toLongLong(&ok, 10);
    if (!ok || n < 0) {
        setError(tr("invalid %1 argument '%2'; the valid values are 'none', 'all' or a positive integer")
                     .arg(dashedName(OptionNames::offlineFrames), value));
        return;
    }
    if (n > MaxInt) {
        setError(tr("value '%1' for %2 is too large, the maximum allowed value is %3")
                     .arg(value, dashedName(OptionNames::offlineFrames), QString::number(MaxInt)));
        return;
    }
    m_offlineFrames = int(n);
}

// The member keeps its initial 0 unless a value from 1 to 99 is given, and hasMemoryThreshold()
// relies on that to tell whether there is a threshold.
void KyrArgParser::parseMemoryThreshold()
{
    QString value;
    if (!isSet(memDebugThreshold) || !singleValue(memDebugThreshold, &value))
        return;
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok, 10);
    if (!ok || n < 1) {
        setError(tr("invalid %1 argument '%2'; the valid values are integers between 1 and 99 (inclusive)")
                     .arg(dashedName(memDebugThreshold), value));
        return;
    }
    // Split from the check above to give a fitting message: 0 or abc is invalid, 100 is too large.
    if (n > 99) {
        setError(tr("value '%1' is too large, the maximum allowed value is 99").arg(value));
        return;
    }
    m_memoryThreshold = int(n);
}

void KyrArgParser::parseAttach()
{
    const QStringList values = valueList(attach);
    if (values.size() >= 2) {
        setError(tr("'%1' specified more than once").arg(dashedName(attach)));
        return;
    }
    // Empty elements are kept on purpose: in 12,,14 the middle one fails to parse and is reported
    // instead of being skipped. The loop goes on after a bad element, so good ones on either side
    // are still added to m_attachProcesses; the recorded error is what makes validate() refuse the
    // run.
    const QStringList parts = values.value(0).split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (const QString &part : parts) {
        if (!parseHostPid(part))
            setError(tr("'%1' isn't in the format hostname:pid ").arg(part));
    }
}

// Accepts pid or host:pid and appends one entry. For node1:120,345 the caller passes two parts,
// giving pid 120 on node1 and pid 345 on localhost. More than one colon, or a pid that is not a
// decimal int, returns false and appends nothing.
bool KyrArgParser::parseHostPid(const QString &part)
{
    const QStringList pieces = part.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    QString host;
    QString pidText;
    if (pieces.size() == 1) {
        host = QStringLiteral("localhost");
        pidText = pieces.at(0);
    } else if (pieces.size() == 2) {
        host = pieces.at(0);
        pidText = pieces.at(1);
    } else {
        return false;
    }
    bool ok = false;
    const int pid = pidText.toInt(&ok, 10);
    if (!ok)
        return false;
    m_attachProcesses.append(
        ProcTableEntry(pid, 0, QStringLiteral("?"), QString(), host, QString(), -6));
    return true;
}

// Only stores the file name; the file is not opened here.
void KyrArgParser::parseAttachFile()
{
    const QStringList values = valueList(OptionNames::attachFile);
    if (values.size() >= 2) {
        setError(tr("attach file specified more than once"));
        return;
    }
    m_attachFile = values.value(0);
}

// Reads the job to attach to and, if a subset is given, its ranks. Nothing is stored until the
// checks have passed, so after an error the members keep their initial values: pid -1, no job id,
// all-ranks false.
void KyrArgParser::parseAttachMpi()
{
    const QString target = valueList(attachMpi).value(0);
    ProcessSet ranks;
    bool allRanks = true;
    if (target.isEmpty()) {
        setError(tr("there's a missing id after -attach-mpi"));
    } else if (isSet(subset)) {
        const QString list = valueList(subset).value(0);
        if (list.isEmpty()) {
            setError(tr("there's a missing rank list after -subset"));
        } else {
            QString bad;
            if (!parseRankList(list, &ranks, &bad))
                setError(tr("\"%1\" is not an integer MPI rank or range of ranks. Use a list of ranks or ranges "
                            "with -subset, e.g. 2-8,14,99-1024")
                             .arg(bad));
            // Reached for a bad list too, but then the error check below returns before the flag
            // is used.
            allRanks = false;
        }
    }
    // Also stops for errors recorded by earlier steps, not only for those found above.
    if (hasError())
        return;
    bool ok = false;
    // The form of the id decides its kind: 4711 is taken as the pid of the MPI starter, while
    // something like job.7 does not convert and is kept as a job id. Exactly one of the two
    // members is set.
    const int pid = target.toInt(&ok, 10);
    if (ok)
        m_mpiStarterPid = pid;
    else
        m_wlmJobId = target;
    m_attachAllRanks = allRanks;
    m_attachRanks = ranks;
}

void KyrArgParser::applySelfDebug()
{
    // Both flags have to be set before the trailing words are handled below, since they affect how
    // those words are read.
    for (const QString &name : {start, noMpi})
        setValueList(name, valueList(name) << QStringLiteral("true"));
    // The program's own path becomes the target; the program arguments
    // given stay. With no-mpi set the trailing handler takes the words as
    // a program and its arguments, never as a launcher command line.
    QString ignored;
    // The class-qualified call runs the ArgParser version itself and bypasses any override. The
    // program arguments come as one string and are split back into words behind the program path.
    ArgParser::handleTrailingArguments(QStringList{arguments().value(0)} + splitArguments(programArguments()),
                                       ignored);
}

// Sets m_offline, on which the first half of validate() depends.
void KyrArgParser::parseOffline()
{
    m_offline = isSet(offline);
    if (!m_offline)
        return;
    // The this-> is needed: the local variable is already in scope in its own initialiser and
    // hides the method of the same name.
    const QString value = this->value(offline);
    // Catches the former syntax, in which the report file was the value of the option: run.html is
    // answered with a hint to use --output=run.html. A value that starts with a dash is left
    // alone.
    if (!value.startsWith(QLatin1Char('-'))
        && (value.endsWith(QLatin1String(".html")) || value.endsWith(QLatin1String(".htm"))
            || value.endsWith(QLatin1String(".txt")))) {
        setError(QObject::tr("Syntax of --offline has changed, use --output=%1 instead to specify output file")
                     .arg(value),
                 true);
    }
}

void KyrArgParser::requireOffline(const QString &name)
{
    setError(tr("%1 can only be used with %2").arg(optionText(name), optionText(offline)));
}

// Returns true as soon as one problem is found, so the order of the checks decides which message
// the user sees. Parse errors come first, then the base class, then the combinations of this
// class. A new check has to report its error before returning true.
bool KyrArgParser::validate()
{
    if (hasError())
        return true;
    if (InteractiveToolArgParser::validate())
        return true;

    // Uses m_offline, so apply() must have run before this.
    if (isConnectRequested() && m_offline) {
        checkReverseConnectConflict(offline, true);
        return true;
    }

    if (m_offline) {
        // Nobody can pick a program in an offline run, so it has to come from an express launch or
        // the command line.
        if (!isExpressLaunch() && programName().isEmpty()) {
            checkTargetGiven(offline);
            return true;
        }
        if (isSet(autoconfig)) {
            checkExclusive(offline, autoconfig);
            return true;
        }
        if (isSet(cleanConfig)) {
            checkExclusive(offline, cleanConfig);
            return true;
        }
    } else {
        // Tests for null and not for empty, so an output name that is empty but not null is still
        // rejected without --offline.
        if (!outputFile().isNull()) {
            setError(tr("%1 cannot be specified without %2")
                         .arg(QStringLiteral("--output"), QStringLiteral("--offline")));
            return true;
        }
        if (intValue(OptionNames::snapshotInterval) != 0) {
            requireOffline(OptionNames::snapshotInterval);
            return true;
        }
    }

    // A subset is read only by parseAttachMpi(); without this check it would be dropped silently.
    if (isSet(subset) && !isSet(attachMpi)) {
        setError(tr("%1 cannot be specified without %2").arg(dashedName(subset), dashedName(attachMpi)));
        return true;
    }

    if (isExpressLaunch()) {
        // The first option set, in the order listed, is the one named in the message.
        for (const QString &name : {attach, OptionNames::attachFile, attachMpi, metaSession}) {
            if (isSet(name)) {
                reportExpressLaunchConflict(name);
                return true;
            }
        }
    }

    if (isSet(cuda) && isSet(noCuda)) {
        checkExclusive(cuda, noCuda);
        return true;
    }
    if (isSet(rocm) && isSet(noRocm)) {
        checkExclusive(rocm, noRocm);
        return true;
    }
    // Comes after the two on/off checks, so a contradiction within one GPU family is reported
    // before a mix of both.
    if (isSet(rocm) && isSet(cuda)) {
        setError(tr("cannot use %1 with %2 as hybrid GPU debugging not supported")
                     .arg(dashedName(cuda), dashedName(rocm)));
        return true;
    }

    // The lower limit is 1 because 0 is what isMemoryDebugging() takes to mean that no limit was
    // given.
    for (const QString &name :
         {OptionNames::leakReportTopRanks, OptionNames::leakReportTopLocations, OptionNames::leakReportTopCallPaths}) {
        if (checkIntRange(name, 1, MaxInt))
            return true;
    }
    // Here 0 is allowed, as the check for interactive runs above treats it as no interval. This
    // last check supplies the result of the whole method.
    return checkIntRange(OptionNames::snapshotInterval, 0, 35791);
}

void KyrArgParser::finish()
{
    reportWarnings();
}

// Calls the base class finish() by its qualified name. A plain finish() would dispatch to the
// override above, which calls this method again, and never end.
void KyrArgParser::reportWarnings()
{
    InteractiveToolArgParser::finish();
    if (isSet(memory))
        printWarning(tr("argument '%1' is deprecated, use %2 instead")
                         .arg(optionText(memory), QStringLiteral("--mem-debug")));
}

QStringList KyrArgParser::breakpointLocations() const { return valueList(breakAt); }
QStringList KyrArgParser::tracepointLocations() const { return valueList(traceAt); }
QStringList KyrArgParser::evaluateExpressions() const { return valueList(evaluate); }
int KyrArgParser::leakReportTopRanks() const { return intValue(OptionNames::leakReportTopRanks); }
int KyrArgParser::leakReportTopLocations() const { return intValue(OptionNames::leakReportTopLocations); }
int KyrArgParser::leakReportTopCallPaths() const { return intValue(OptionNames::leakReportTopCallPaths); }
int KyrArgParser::snapshotInterval() const { return intValue(OptionNames::snapshotInterval); }

bool KyrArgParser::isCuda() const { return isSet(cuda); }
bool KyrArgParser::isNoCuda() const { return isSet(noCuda); }
bool KyrArgParser::isRocm() const { return isSet(rocm); }
bool KyrArgParser::isNoRocm() const { return isSet(noRocm); }
bool KyrArgParser::isDryRun() const { return isSet(dryrun); }
bool KyrArgParser::isMetaSession() const { return isSet(metaSession); }
bool KyrArgParser::isNoRun() const { return isSet(norun); }
bool KyrArgParser::isSelfDebug() const { return isSet(kyrSelfDebug); }
bool KyrArgParser::isSelfAttach() const { return isSet(kyrSelfAttach); }

// An empty text means the option was not given and "off" that it was declined; neither counts as
// guard pages.
bool KyrArgParser::hasGuardPages() const
{
    const QString pages = guardPages();
    return !pages.isEmpty() && pages != QLatin1String("off");
}

// Not the opposite of hasGuardPages(): without the option both are false.
bool KyrArgParser::isGuardPagesOff() const { return guardPages() == QLatin1String("off"); }
// True only for an explicit "off". With no level given this is false, even if isMemoryDebugging()
// is false as well.
bool KyrArgParser::isMemoryDebuggingOff() const { return memoryDebuggingLevel() == QLatin1String("off"); }
bool KyrArgParser::hasMemorySubset() const { return !m_memorySubset.isEmpty(); }
bool KyrArgParser::hasMemoryThreshold() const { return m_memoryThreshold >= 1 && m_memoryThreshold <= 99; }

// Decides in three steps: "off" beats everything, any other level means on, and only without a
// level do the implying options count. So mem-debug off together with a leak report limit gives
// false, while the limit alone gives true.
bool KyrArgParser::isMemoryDebugging() const
{
    const QString level = memoryDebuggingLevel();
    if (level == QLatin1String("off"))
        return false;
    // The level "none", stored for "fast", is not empty and therefore counts as on.
    if (!level.isEmpty())
        return true;
    return hasGuardPages() || hasMemorySubset() || leakReportTopRanks() != 0 || leakReportTopLocations() != 0
        || leakReportTopCallPaths() != 0 || hasMemoryThreshold() || isSet(memory);
}

#include "moc_kyrargparser.cpp"
