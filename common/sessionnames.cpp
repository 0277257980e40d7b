#include "common/sessionnames.h"

#include "common/processconstants.h"

#include <QObject>

namespace LogbookNames {

CORVETH_CONSTANT_TEXT(leaksEvent, "leaks-event");
CORVETH_CONSTANT_TEXT(dataEvent, "data-event");
CORVETH_CONSTANT_TEXT(addTracepointEvent, "add-tracepoint-event");
CORVETH_CONSTANT_TEXT(editTracepointEvent, "edit-tracepoint-event");
CORVETH_CONSTANT_TEXT(tracepointsEvent, "tracepoints-event");
CORVETH_CONSTANT_TEXT(outputEvent, "output-event");
CORVETH_CONSTANT_TEXT(outputEvent2, "output-event-2");

CORVETH_CONSTANT_TEXT(text, "text");
CORVETH_CONSTANT_TEXT(details, "details");
CORVETH_CONSTANT_TEXT(stopReason, "stop-reason");
CORVETH_CONSTANT_TEXT(threadName, "thread-name");
CORVETH_CONSTANT_TEXT(threadUniqueId, "thread-unique-id");
CORVETH_CONSTANT_TEXT(rankLimit, "rank-limit");
CORVETH_CONSTANT_TEXT(locationLimit, "location-limit");
CORVETH_CONSTANT_TEXT(traceLimit, "trace-limit");
CORVETH_CONSTANT_TEXT(csvText, "csv-text");
CORVETH_CONSTANT_TEXT(rankAllocations, "rank-allocations");
CORVETH_CONSTANT_TEXT(rank, "rank");
CORVETH_CONSTANT_TEXT(totals, "totals");
CORVETH_CONSTANT_TEXT(others, "others");
CORVETH_CONSTANT_TEXT(size, "size");
CORVETH_CONSTANT_TEXT(count, "count");
CORVETH_CONSTANT_TEXT(functionAllocations, "function-allocations");
CORVETH_CONSTANT_TEXT(function, "function");
CORVETH_CONSTANT_TEXT(backtraceAllocations, "backtrace-allocations");
CORVETH_CONSTANT_TEXT(backtrace, "backtrace");
CORVETH_CONSTANT_TEXT(line, "line");
CORVETH_CONSTANT_TEXT(type, "type");
CORVETH_CONSTANT_TEXT(string, "string");
CORVETH_CONSTANT_TEXT(pixmap, "pixmap");
CORVETH_CONSTANT_TEXT(list, "list");
CORVETH_CONSTANT_TEXT(map, "map");
CORVETH_CONSTANT_TEXT(value, "value");
CORVETH_CONSTANT_TEXT(key, "key");
CORVETH_CONSTANT_TEXT(tracepointId, "tracepoint-id");
CORVETH_CONSTANT_TEXT(file, "file");
CORVETH_CONSTANT_TEXT(source, "source");
CORVETH_CONSTANT_TEXT(channel, "channel");
CORVETH_CONSTANT_TEXT(raw, "raw");
CORVETH_CONSTANT_TEXT(decoded, "decoded");
CORVETH_CONSTANT_TEXT(prefix, "prefix");
CORVETH_CONSTANT_TEXT(tracepoints, "tracepoints");
CORVETH_CONSTANT_TEXT(tracepointNames, "tracepoint-names");
CORVETH_CONSTANT_TEXT(tracepoint, "tracepoint");

QVector<QString> messageKindNames(30);
QVector<QString> stopReasonNames(16);
QVector<QString> sourceViewNames(6);

const QStringList sourceViewDisplayNames = [] {
    QStringList names;
    names.append(QObject::tr("Unknown"));
    names.append(QObject::tr("Stacks"));
    names.append(QObject::tr("Current Stack"));
    names.append(QObject::tr("Locals"));
    names.append(QObject::tr("Evaluate"));
    names.append(QObject::tr("Variables for Stacks"));
    return names;
}();

CORVETH_CONSTANT_TEXT(changedMarker, "CHANGED");
CORVETH_CONSTANT_TEXT(equalMarker, "EQUAL");
CORVETH_CONSTANT_TEXT(rankAndThreadKey, "_internal_rank_and_thread_");

CORVETH_CONSTANT_TEXT(leaksSection, "leaks");
CORVETH_CONSTANT_TEXT(messagesSection, "messages");
CORVETH_CONSTANT_TEXT(outputSection, "output");
CORVETH_CONSTANT_TEXT(tracepointsSection, "tracepoints");
CORVETH_CONSTANT_TEXT(sectionFileTemplate, "%1-%2.%3");
CORVETH_CONSTANT_TEXT(insertMarker, "INC");

CORVETH_CONSTANT_TEXT(textLineTemplate, "%1: %2");
CORVETH_CONSTANT_TEXT(messageCategory, "message");
CORVETH_CONSTANT_TEXT(lineFeed, "\n");

CORVETH_CONSTANT_TEXT(ioSummary, "io_summary");
CORVETH_CONSTANT_TEXT(linesDiscarded, "linesDiscarded");
CORVETH_CONSTANT_TEXT(prologueMaxLines, "prologueMaxLines");
CORVETH_CONSTANT_TEXT(epilogueMaxLines, "epilogueMaxLines");
CORVETH_CONSTANT_TEXT(stdinChannel, "stdin");
CORVETH_CONSTANT_TEXT(stdoutChannel, "stdout");
CORVETH_CONSTANT_TEXT(stderrChannel, "stderr");
CORVETH_CONSTANT_TEXT(toolChannel, "morvane");

} // namespace LogbookNames

namespace PluginNames {

CORVETH_CONSTANT_TEXT(plugin, "plugin");
CORVETH_CONSTANT_TEXT(name, "name");
CORVETH_CONSTANT_TEXT(description, "description");
CORVETH_CONSTANT_TEXT(environment, "environment");
CORVETH_CONSTANT_TEXT(value, "value");
CORVETH_CONSTANT_TEXT(preload, "preload");
CORVETH_CONSTANT_TEXT(setVariable, "set_variable");
CORVETH_CONSTANT_TEXT(extraControlProcess, "extra_control_process");
CORVETH_CONSTANT_TEXT(hide, "hide");
CORVETH_CONSTANT_TEXT(hideFirst, "first");
CORVETH_CONSTANT_TEXT(hideLast, "last");
CORVETH_CONSTANT_TEXT(breakpoint, "breakpoint");
CORVETH_CONSTANT_TEXT(location, "location");
CORVETH_CONSTANT_TEXT(condition, "condition");
CORVETH_CONSTANT_TEXT(language, "language");
CORVETH_CONSTANT_TEXT(action, "action");
CORVETH_CONSTANT_TEXT(message, "message");
CORVETH_CONSTANT_TEXT(messageVariable, "message_variable");
CORVETH_CONSTANT_TEXT(optErrors, "opt_errors");
CORVETH_CONSTANT_TEXT(tracepoint, "tracepoint");
CORVETH_CONSTANT_TEXT(variables, "variables");
CORVETH_CONSTANT_TEXT(messageBoxAction, "message_box");
CORVETH_CONSTANT_TEXT(commandAction, "command");
CORVETH_CONSTANT_TEXT(printErrorAction, "print_error");
CORVETH_CONSTANT_TEXT(logAction, "log");

} // namespace PluginNames

namespace PositionNames {

const QString fieldSeparator = QString(QChar(0));
CORVETH_CONSTANT_TEXT(escapedBackslash, "\\\\");
CORVETH_CONSTANT_TEXT(escapedColon, "\\:");
const QRegExp unescapedColon(QStringLiteral("((^|[^\\\\])(\\\\{2})*):"), Qt::CaseSensitive, QRegExp::RegExp2);
CORVETH_CONSTANT_TEXT(unescapedColonReplacement, "\\1\0");
const QRegExp escapedCharacter(QStringLiteral("\\\\(.)"), Qt::CaseSensitive, QRegExp::RegExp2);
CORVETH_CONSTANT_TEXT(escapedCharacterReplacement, "\\1");

} // namespace PositionNames

namespace SessionNames {

CORVETH_CONSTANT_TEXT(configurationSaveName, "configuration");
CORVETH_CONSTANT_TEXT(defaultMemoryDebugLibrary, "dmallocthcxx");
CORVETH_CONSTANT_TEXT(remoteHostsSection, "remote hosts");

CORVETH_CONSTANT_TEXT(useLocalSessionMarker, "use_local_kyr_session");
CORVETH_CONSTANT_TEXT(localSessionPrefix, ".kyr_session");
CORVETH_CONSTANT_TEXT(sessionElement, "session");
CORVETH_CONSTANT_TEXT(hostAttribute, "host");
CORVETH_CONSTANT_TEXT(portAttribute, "port");
CORVETH_CONSTANT_TEXT(sessionAttribute, "session");
CORVETH_CONSTANT_TEXT(cookieAttribute, "cookie");

CORVETH_CONSTANT_TEXT(reverseConnectRequest, "reverse-connect-request");
CORVETH_CONSTANT_TEXT(reverseConnectRequestReady, "reverse-connect-request-ready");
CORVETH_CONSTANT_TEXT(pythonDebugPlaceholder, "%morvane_python_debug%");

CORVETH_CONSTANT_TEXT(elementalKeyword, "elemental");
CORVETH_CONSTANT_TEXT(functionKeyword, "function");
CORVETH_CONSTANT_TEXT(subroutineKeyword, "subroutine");
const QDateTime oldestTagIndexTime = QDateTime::fromString(QStringLiteral("2016-04-18"), Qt::ISODate);

} // namespace SessionNames

namespace VersionControlNames {

CORVETH_CONSTANT_TEXT(git, "git");
CORVETH_CONSTANT_TEXT(gitNoPager, "--no-pager");
CORVETH_CONSTANT_TEXT(gitLog, "log");
CORVETH_CONSTANT_TEXT(gitOneRevision, "-1");
CORVETH_CONSTANT_TEXT(gitRevision, "-r");
CORVETH_CONSTANT_TEXT(gitStatus, "status");
CORVETH_CONSTANT_TEXT(gitShortStatus, "-suno");
CORVETH_CONSTANT_TEXT(gitPull, "pull");

CORVETH_CONSTANT_TEXT(hg, "hg");
CORVETH_CONSTANT_TEXT(hgId, "id");
CORVETH_CONSTANT_TEXT(hgLog, "log");
CORVETH_CONSTANT_TEXT(hgRevision, "-r");
CORVETH_CONSTANT_TEXT(hgStatus, "st");
CORVETH_CONSTANT_TEXT(hgStatusFlags, "-mard");
CORVETH_CONSTANT_TEXT(hgUpdate, "update");

CORVETH_CONSTANT_TEXT(svn, "svn");
CORVETH_CONSTANT_TEXT(svnNonInteractive, "--non-interactive");
CORVETH_CONSTANT_TEXT(svnLog, "log");
CORVETH_CONSTANT_TEXT(svnVerbose, "-v");
CORVETH_CONSTANT_TEXT(svnXml, "--xml");
CORVETH_CONSTANT_TEXT(svnRevision, "-r");
CORVETH_CONSTANT_TEXT(svnStatus, "st");
CORVETH_CONSTANT_TEXT(svnQuiet, "-q");
CORVETH_CONSTANT_TEXT(svnUpdate, "update");

CORVETH_CONSTANT_TEXT(svnBlame, "blame");
CORVETH_CONSTANT_TEXT(svnTarget, "target");
CORVETH_CONSTANT_TEXT(svnEntry, "entry");
CORVETH_CONSTANT_TEXT(svnCommit, "commit");
CORVETH_CONSTANT_TEXT(svnAuthor, "author");
CORVETH_CONSTANT_TEXT(svnDate, "date");
CORVETH_CONSTANT_TEXT(svnPath, "path");

const QStringList monthAbbreviations = [] {
    QStringList months;
    for (const char *month : { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" })
        months.append(QLatin1String(month));
    return months;
}();

} // namespace VersionControlNames

namespace MpiNames {

CORVETH_CONSTANT_TEXT(openMpi, "OpenMPI");
CORVETH_CONSTANT_TEXT(openMpiCompat, "OpenMPI (Compatibility)");
CORVETH_CONSTANT_TEXT(bullxMpi, "bullx mpi");
CORVETH_CONSTANT_TEXT(ibmSpectrumMpi, "IBM Spectrum MPI");
CORVETH_CONSTANT_TEXT(ibmSpectrumMpiPmix, "IBM Spectrum MPI PMIx");
CORVETH_CONSTANT_TEXT(ibmPe, "ibm mpi(pe)");
CORVETH_CONSTANT_TEXT(crayMpt, "Cray XT/XE/XK (MPI/shmem)");
CORVETH_CONSTANT_TEXT(crayPals, "Cray PALS");
CORVETH_CONSTANT_TEXT(hpeMpt218, "hpe-mpt-218");
CORVETH_CONSTANT_TEXT(intelMpi, "intel-mpi");
CORVETH_CONSTANT_TEXT(intelMpiMpd, "intel-mpi mpd");
CORVETH_CONSTANT_TEXT(intelMpiMpmd, "intel-mpi mpmd");
CORVETH_CONSTANT_TEXT(mpich2, "mpich 2");
CORVETH_CONSTANT_TEXT(mpich2Mpmd, "mpich 2 mpmd");
CORVETH_CONSTANT_TEXT(mpich3, "mpich 3");
CORVETH_CONSTANT_TEXT(mpich3Mpmd, "mpich 3 mpmd");
CORVETH_CONSTANT_TEXT(mpich4Mpmd, "mpich 4 mpmd");
CORVETH_CONSTANT_TEXT(mvapich2, "mvapich 2");
CORVETH_CONSTANT_TEXT(mpc, "mpc");
CORVETH_CONSTANT_TEXT(berkeleyUpc, "berkeley-upc");
CORVETH_CONSTANT_TEXT(slurm, "slurm");
CORVETH_CONSTANT_TEXT(slurmMpmd, "slurm mpmd");
CORVETH_CONSTANT_TEXT(generic, "generic");
const QString genericDisplayName = QObject::tr("Generic");
CORVETH_CONSTANT_TEXT(none, "none");
const QString noneDisplayName = QObject::tr("None");
CORVETH_CONSTANT_TEXT(autoChoice, "auto");
CORVETH_CONSTANT_TEXT(otherChoice, "other");

} // namespace MpiNames
