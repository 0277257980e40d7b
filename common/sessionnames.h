#pragma once

#include <QDateTime>
#include <QRegExp>
#include <QString>
#include <QStringList>
#include <QVector>

// Names shared by the program's files, the outside tools it runs and its
// launch services: the logbook and offline logs, plug-in definition files,
// position strings, configuration and sessions, version control, MPI.

namespace LogbookNames {

// Event types, used as the events' element names.
extern const QString leaksEvent;            // "leaks-event"
extern const QString dataEvent;             // "data-event"
extern const QString addTracepointEvent;    // "add-tracepoint-event"
extern const QString editTracepointEvent;   // "edit-tracepoint-event"
extern const QString tracepointsEvent;      // "tracepoints-event"
extern const QString outputEvent;           // "output-event"
extern const QString outputEvent2;          // "output-event-2"

// Names inside the events (element names unless marked attribute).
extern const QString text;                  // "text"
extern const QString details;               // "details"
extern const QString stopReason;            // attribute "stop-reason"
extern const QString threadName;            // "thread-name"
extern const QString threadUniqueId;        // "thread-unique-id"
extern const QString rankLimit;             // "rank-limit"
extern const QString locationLimit;         // "location-limit"
extern const QString traceLimit;            // "trace-limit"
extern const QString csvText;               // "csv-text"
extern const QString rankAllocations;       // "rank-allocations"
extern const QString rank;                  // "rank"
extern const QString totals;                // "totals"
extern const QString others;                // "others"
extern const QString size;                  // "size"
extern const QString count;                 // "count"
extern const QString functionAllocations;   // "function-allocations"
extern const QString function;              // "function"
extern const QString backtraceAllocations;  // "backtrace-allocations"
extern const QString backtrace;             // "backtrace"
extern const QString line;                  // "line"
extern const QString type;                  // attribute "type"
extern const QString string;                // "string"
extern const QString pixmap;                // "pixmap"
extern const QString list;                  // "list"
extern const QString map;                   // "map"
extern const QString value;                 // "value"
extern const QString key;                   // attribute "key"
extern const QString tracepointId;          // "tracepoint-id"
extern const QString file;                  // "file"
extern const QString source;                // attribute "source"
extern const QString channel;               // attribute "channel"
extern const QString raw;                   // "raw"
extern const QString decoded;               // "decoded"
extern const QString prefix;                // attribute "prefix"
extern const QString tracepoints;           // "tracepoints"
extern const QString tracepointNames;       // "tracepoint-names"
extern const QString tracepoint;            // "tracepoint"

// Name tables that the logbook fills on first use (30, 16 and 6 entries,
// all empty until then): message kinds, stop reasons, source views.
extern QVector<QString> messageKindNames;
extern QVector<QString> stopReasonNames;
extern QVector<QString> sourceViewNames;
// Translated display names of the six source views, in number order.
extern const QStringList sourceViewDisplayNames;

// Tracepoint value markers and the reserved rank-and-thread key.
extern const QString changedMarker;         // "CHANGED"
extern const QString equalMarker;           // "EQUAL"
extern const QString rankAndThreadKey;      // "_internal_rank_and_thread_"

// HTML logs.
extern const QString leaksSection;          // "leaks"
extern const QString messagesSection;       // "messages"
extern const QString outputSection;         // "output"
extern const QString tracepointsSection;    // "tracepoints"
extern const QString sectionFileTemplate;   // "%1-%2.%3"
extern const QString insertMarker;          // "INC"

// Text logs.
extern const QString textLineTemplate;      // "%1: %2"
extern const QString messageCategory;       // "message"
extern const QString lineFeed;              // "\n"

// Input and output summary.
extern const QString ioSummary;             // "io_summary"
extern const QString linesDiscarded;        // attribute "linesDiscarded"
extern const QString prologueMaxLines;      // attribute "prologueMaxLines"
extern const QString epilogueMaxLines;      // attribute "epilogueMaxLines"
extern const QString stdinChannel;          // "stdin" (0)
extern const QString stdoutChannel;         // "stdout" (1)
extern const QString stderrChannel;         // "stderr" (2)
extern const QString toolChannel;           // "morvane" (3)

} // namespace LogbookNames

namespace PluginNames {

extern const QString plugin;                // "plugin"
extern const QString name;                  // "name"
extern const QString description;           // "description"
extern const QString environment;           // "environment"
extern const QString value;                 // "value"
extern const QString preload;               // "preload"
extern const QString setVariable;           // "set_variable"
extern const QString extraControlProcess;   // "extra_control_process"
extern const QString hide;                  // "hide"
extern const QString hideFirst;             // "first"
extern const QString hideLast;              // "last"
extern const QString breakpoint;            // "breakpoint"
extern const QString location;              // "location"
extern const QString condition;             // "condition"
extern const QString language;              // "language"
extern const QString action;                // "action"
extern const QString message;               // "message"
extern const QString messageVariable;       // "message_variable"
extern const QString optErrors;             // "opt_errors"
extern const QString tracepoint;            // "tracepoint"
extern const QString variables;             // "variables"
// Values of "action" for the actions numbered 1, 2, 3 and any other.
extern const QString messageBoxAction;      // "message_box"
extern const QString commandAction;         // "command"
extern const QString printErrorAction;      // "print_error"
extern const QString logAction;             // "log"

} // namespace PluginNames

// The text form of a source position (FUNCTION or FILE:LINE[:COLUMN]).
namespace PositionNames {

extern const QString fieldSeparator;        // one NUL character
extern const QString escapedBackslash;      // two backslashes
extern const QString escapedColon;          // backslash, colon
extern const QRegExp unescapedColon;        // ((^|[^\\])(\\{2})*):
extern const QString unescapedColonReplacement;  // "\1" and NUL
extern const QRegExp escapedCharacter;      // \\(.)
extern const QString escapedCharacterReplacement;  // "\1"

} // namespace PositionNames

namespace SessionNames {

// Configuration.
extern const QString configurationSaveName;     // "configuration"
extern const QString defaultMemoryDebugLibrary; // "dmallocthcxx"
extern const QString remoteHostsSection;        // "remote hosts"

// Session directories and the session endpoint file.
extern const QString useLocalSessionMarker;     // "use_local_kyr_session"
extern const QString localSessionPrefix;        // ".kyr_session"
extern const QString sessionElement;            // "session"
extern const QString hostAttribute;             // "host"
extern const QString portAttribute;             // "port"
extern const QString sessionAttribute;          // "session"
extern const QString cookieAttribute;           // "cookie"

// Launch and connection markers.
extern const QString reverseConnectRequest;      // "reverse-connect-request"
extern const QString reverseConnectRequestReady; // "reverse-connect-request-ready"
extern const QString pythonDebugPlaceholder;     // "%morvane_python_debug%"

// Background tasks.
extern const QString elementalKeyword;          // "elemental"
extern const QString functionKeyword;           // "function"
extern const QString subroutineKeyword;         // "subroutine"
// Oldest accepted modification time of a project tag index (2016-04-18,
// midnight local time).
extern const QDateTime oldestTagIndexTime;

} // namespace SessionNames

namespace VersionControlNames {

extern const QString git;                   // "git"
extern const QString gitNoPager;            // "--no-pager"
extern const QString gitLog;                // "log"
extern const QString gitOneRevision;        // "-1"
extern const QString gitRevision;           // "-r"
extern const QString gitStatus;             // "status"
extern const QString gitShortStatus;        // "-suno"
extern const QString gitPull;               // "pull"

extern const QString hg;                    // "hg"
extern const QString hgId;                  // "id"
extern const QString hgLog;                 // "log"
extern const QString hgRevision;            // "-r"
extern const QString hgStatus;              // "st"
extern const QString hgStatusFlags;         // "-mard"
extern const QString hgUpdate;              // "update"

extern const QString svn;                   // "svn"
extern const QString svnNonInteractive;     // "--non-interactive"
extern const QString svnLog;                // "log"
extern const QString svnVerbose;            // "-v"
extern const QString svnXml;                // "--xml"
extern const QString svnRevision;           // "-r"
extern const QString svnStatus;             // "st"
extern const QString svnQuiet;              // "-q"
extern const QString svnUpdate;             // "update"

// Names read from Subversion's XML output.
extern const QString svnBlame;              // "blame"
extern const QString svnTarget;             // "target"
extern const QString svnEntry;              // "entry"
extern const QString svnCommit;             // "commit"
extern const QString svnAuthor;             // "author"
extern const QString svnDate;               // "date"
extern const QString svnPath;               // "path"

// "Jan" ... "Dec": index + 1 is the month number of a Mercurial date.
extern const QStringList monthAbbreviations;

} // namespace VersionControlNames

namespace MpiNames {

extern const QString openMpi;               // "OpenMPI"
extern const QString openMpiCompat;         // "OpenMPI (Compatibility)"
extern const QString bullxMpi;              // "bullx mpi"
extern const QString ibmSpectrumMpi;        // "IBM Spectrum MPI"
extern const QString ibmSpectrumMpiPmix;    // "IBM Spectrum MPI PMIx"
extern const QString ibmPe;                 // "ibm mpi(pe)"
extern const QString crayMpt;               // "Cray XT/XE/XK (MPI/shmem)"
extern const QString crayPals;              // "Cray PALS"
extern const QString hpeMpt218;             // "hpe-mpt-218"
extern const QString intelMpi;              // "intel-mpi"
extern const QString intelMpiMpd;           // "intel-mpi mpd"
extern const QString intelMpiMpmd;          // "intel-mpi mpmd"
extern const QString mpich2;                // "mpich 2"
extern const QString mpich2Mpmd;            // "mpich 2 mpmd"
extern const QString mpich3;                // "mpich 3"
extern const QString mpich3Mpmd;            // "mpich 3 mpmd"
extern const QString mpich4Mpmd;            // "mpich 4 mpmd"
extern const QString mvapich2;              // "mvapich 2"
extern const QString mpc;                   // "mpc"
extern const QString berkeleyUpc;           // "berkeley-upc"
extern const QString slurm;                 // "slurm"
extern const QString slurmMpmd;             // "slurm mpmd"
extern const QString generic;               // "generic"
extern const QString genericDisplayName;    // tr("Generic")
extern const QString none;                  // "none"
extern const QString noneDisplayName;       // tr("None")
extern const QString autoChoice;            // "auto"
extern const QString otherChoice;           // "other"

} // namespace MpiNames
