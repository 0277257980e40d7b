#pragma once

#include "common/processset.h"

#include <QChar>
#include <QMap>
#include <QString>
#include <QStringList>

// Names of the command-line options. An option is written "--" and its name,
// or "-" and its name when the name is one character long; both prefixes are
// accepted when a name is read.
namespace OptionNames {

// Options of the debugger.
extern const QString attach;                  // "attach"
extern const QString attachFile;              // "attach-file"
extern const QString attachMpi;               // "attach-mpi"
extern const QString subset;                  // "subset"
extern const QString breakAt;                 // "break-at"
extern const QString traceAt;                 // "trace-at"
extern const QString evaluate;                // "evaluate"
extern const QString memory;                  // "memory"
extern const QString memDebug;                // "mem-debug"
extern const QString checkBounds;             // "check-bounds"
extern const QString memSubset;               // "mem-subset"
extern const QString memDebugThreshold;       // "mem-debug-threshold"
extern const QString leakReportTopRanks;      // "leak-report-top-ranks"
extern const QString leakReportTopLocations;  // "leak-report-top-locations"
extern const QString leakReportTopCallPaths;  // "leak-report-top-call-paths"
extern const QString offline;                 // "offline"
extern const QString offlineFrames;           // "offline-frames"
extern const QString snapshotInterval;        // "snapshot-interval"
extern const QString output;                  // "output"
extern const QString outputAlias;             // "o"
extern const QString kyrSession;              // "kyrsession"
extern const QString kyrSessionAlias;         // "session"
extern const QString norun;                   // "norun"
extern const QString dryrun;                  // "dryrun"
extern const QString traceChanges;            // "trace-changes"
extern const QString cuda;                    // "cuda"
extern const QString noCuda;                  // "no-cuda"
extern const QString rocm;                    // "rocm"
extern const QString noRocm;                  // "no-rocm"
extern const QString metaSession;             // "meta-session"
extern const QString kyrSelfAttach;           // "kyrselfattach"
extern const QString kyrSelfDebug;            // "kyrselfdebug"

// Options shared by both tools.
extern const QString tool;                    // "tool"
extern const QString name;                    // "name"
extern const QString remote;                  // "remote"
extern const QString systemConfig;            // "system-config"
extern const QString systemConfigAlias;       // "systemconfig"
extern const QString userConfig;              // "user-config"
extern const QString userConfigAlias;         // "userconfig"
extern const QString cleanConfig;             // "clean-config"
extern const QString cleanConfigAlias;        // "cleanconfig"
extern const QString autoconfig;              // "autoconfig"
extern const QString listMpis;                // "list-mpis"
extern const QString noMpi;                   // "no-mpi"
extern const QString noMpiAlias;              // "nompi"
extern const QString nodes;                   // "nodes"
extern const QString showTheGui;              // "show-the-gui"

// Options of the interactive tools.
extern const QString config;                  // "config"
extern const QString connect;                 // "connect"
extern const QString once;                    // "once"
extern const QString plugins;                 // "plugins"
extern const QString queue;                   // "queue"
extern const QString noQueue;                 // "no-queue"
extern const QString noQueueAlias;            // "noqueue"
extern const QString silent;                  // "silent"
extern const QString silentAlias;             // "s"
extern const QString sourceDirs;              // "source-dirs"
extern const QString start;                   // "start"

// Option of the profiler.
extern const QString listMetrics;             // "list-metrics"

// Values of "tool".
extern const QString debuggerTool;            // "debugger"
extern const QString profilerTool;            // "profiler"

// "mpirun", "mpiexec", "aprun": the launchers named in the usage lines.
extern const QStringList mpiLauncherNames;

// The option as written on a command line: "-o", "--output".
QString optionArgument(const QString &optionName);
// The name of a command-line word written as an option ("--x" or "-x"), or
// null text for a word that is not one.
QString optionNameOfArgument(const QString &argument);
// The main name of an option given by its name or one of its aliases.
QString canonicalOptionName(const QString &optionName);

} // namespace OptionNames

namespace ProcessConstants {

// Every rank from 0 to 2147483646: the range [0, 2147483647).
extern const ProcessSet allRanks;

// Characters of a configuration value and the two-character texts that are
// written in their place: backslash, double quote, comma, line feed, "=".
extern const QMap<QChar, QString> configEscapeTable;

// True once the process-wide constants have been built (before main).
bool constantsBuilt();

} // namespace ProcessConstants
