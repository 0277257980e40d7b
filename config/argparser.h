#pragma once
// The parser of the options common to both tools and the process-wide
// parser. The start-up installs the current tool's parser once; every other
// part of the program reads options through ArgParser::instance().
//
// The trailing arguments are the program to start and its arguments, or,
// when the express-launch parser recognises a launcher command line on the
// far side, the launcher and its arguments.
#include <QStringList>

#include "config/baseargparser.h"

class ExpressLaunchArgParser;
class MorvaneTool;

class ArgParser : public BaseArgParser
{
    Q_OBJECT
public:
    // What the trailing arguments are.
    enum ExpressState {
        ExpressLaunchState = 1, // a launcher command and its arguments
        NoExpressLaunch = 2     // the program and its arguments (also when there are none)
    };

    // arguments: the whole command line, program path first. The current
    // tool (MorvaneTool::current) supplies a few help texts, so it is chosen
    // before the parser is built.
    ArgParser(const QStringList &arguments, int mode, QObject *parent = nullptr);
    ~ArgParser() override;

    // The process-wide parser; null until one is installed. setInstance
    // deletes the previously installed parser.
    static ArgParser *instance();
    static void setInstance(ArgParser *parser);

    // Picks the tool from a command line before any parser exists: the value
    // of "--tool NAME" / "-tool NAME", else of "--tool=NAME" / "-tool=NAME";
    // empty when none. The arguments are appended to list (when given) and
    // the option with its value is removed from what was appended.
    static QString toolNameFromArguments(const QStringList &arguments, QStringList *list = nullptr);

    // Runs apply, validate and finish once each, in this order; errors are
    // read from the parser's error state afterwards.
    void postProcess();

    // True when the command line only asked for information already
    // printed while parsing, so that nothing is to be started.
    virtual bool isInformationOnly() const;
    virtual bool isGpuAutoDetect() const;
    virtual bool isTraceChanges() const;
    virtual bool isAttach() const;
    virtual QString sessionFile() const;
    // Why the nodes option cannot be used with that MPI implementation.
    virtual QString nodesOptionMessage(const QString &mpiName) const;
    virtual bool isInteractive() const = 0;
    virtual bool isNonInteractive() const;
    // Parses the stored argument list (without the program path) and splits
    // the remote option.
    virtual void apply();
    // Checks option values and combinations; true when an error is recorded.
    virtual bool validate();
    // Late checks that only warn.
    virtual void finish();

    // Checks for the derived parsers; each records through setError.
    void checkExclusive(const QString &a, const QString &b);
    // True when the option is given and is not an integer in the range.
    bool checkIntRange(const QString &name, int minimum, int maximum);
    void checkTargetGiven(const QString &name);
    void reportExpressLaunchConflict(const QString &name);
    // "warning: TEXT\n" on standard error; records nothing.
    static void printWarning(const QString &text);

    // The command line.
    QStringList arguments() const { return m_arguments; }
    // The arguments with the staged program path (libexec/corveth.bin) in
    // the first element replaced by the tool's launcher (bin/<command>).
    QStringList applicationArguments(const MorvaneTool *tool) const;
    QString programName() const { return m_program; }
    // The program's arguments as one text that splitArguments() reads back
    // into exactly the words given.
    QString programArguments() const { return m_programArguments; }
    // The program when it names a file of an openable extension.
    QString positionalFileName() const;
    void addOpenableExtension(const QString &extension) { m_openableExtensions << extension; }
    QStringList openableExtensions() const { return m_openableExtensions; }

    int expressState() const { return m_expressState; }
    bool isExpressLaunch() const { return m_expressState == ExpressLaunchState; }
    // The first trailing argument named a profile file.
    bool isProfileFileGiven() const { return m_profileFileGiven; }
    QString expressLauncher() const;
    QStringList mpirunArguments() const;
    ExpressLaunchArgParser *expressParser() const { return m_expressParser; }

    // Option values.
    QString mpiName() const;
    QString logFile() const { return value(QStringLiteral("log")); }
    QString inputFile() const { return value(QStringLiteral("input")); }
    QString scriptFile() const { return value(QStringLiteral("script")); }
    QString commandsValue() const { return value(QStringLiteral("commands")); }
    QString screenshotsValue() const { return value(QStringLiteral("screenshots")); }
    QString workingDirectory() const { return value(QStringLiteral("cwd")); }
    QString systemConfigFile() const { return value(QStringLiteral("system-config")); }
    QString userConfigFile() const { return value(QStringLiteral("user-config")); }
    QString outputFile() const { return value(QStringLiteral("output")); }

    int numProcessesOption() const { return intValue(QStringLiteral("processes")); }
    int nodeCount() const { return intValue(QStringLiteral("nodes")); }
    int procsPerNode() const { return intValue(QStringLiteral("procs-per-node")); }
    int openmpThreads() const { return intValue(QStringLiteral("openmp-threads")); }
    int mpcProcessCount() const { return intValue(QStringLiteral("mpc-process-nb")); }
    int mpcTaskCount() const { return intValue(QStringLiteral("mpc-task-nb")); }

    bool isHelp() const { return isSet(QStringLiteral("help")); }
    bool isVersion() const { return isSet(QStringLiteral("version")); }
    bool isDebug() const { return isSet(QStringLiteral("debug")); }
    bool isVerbose() const { return isSet(QStringLiteral("verbose")); }
    bool isManualLaunch() const { return isSet(QStringLiteral("manual")); }
    bool isSingleProcess() const { return isSet(QStringLiteral("single")); }
    bool isGui() const { return isSet(QStringLiteral("gui")); }
    bool isSleep() const { return isSet(QStringLiteral("sleep")); }
    bool isConsole() const { return isSet(QStringLiteral("console")); }
    bool isJumpTo() const { return isSet(QStringLiteral("jump-to")); }
    bool isMpi() const { return isSet(QStringLiteral("mpi")); }
    bool isNoMpi() const { return isSet(QStringLiteral("no-mpi")); }
    bool isForceMpiexec() const { return isSet(QStringLiteral("mpiexec")); }
    bool isAutoConfig() const { return isSet(QStringLiteral("autoconfig")); }
    bool isCleanConfig() const { return isSet(QStringLiteral("clean-config")); }
    bool isListMpis() const { return isSet(QStringLiteral("list-mpis")); }
    bool isListMetrics() const { return isSet(QStringLiteral("list-metrics")); }

    // The parts of the remote option HOST:PATH[:SCRIPT].
    QString remoteHost() const { return m_remoteHost; }
    QString remoteInstallPath() const { return m_remoteInstallPath; }
    QString remoteScript() const { return m_remoteScript; }

    // Filled by the debugger's parser from its memory-debugging options.
    QString memoryDebugging() const { return m_memoryDebugging; }
    QString guardPages() const { return m_guardPages; }

    // The metric lists are owned by the profiler's option set, which hands
    // them over here (not owned; they must outlive the parser's use).
    void setEnabledMetricsList(QStringList *list) { m_enabledMetrics = list; }
    void setDisabledMetricsList(QStringList *list) { m_disabledMetrics = list; }
    QStringList enabledMetrics() const { return m_enabledMetrics ? *m_enabledMetrics : QStringList(); }
    QStringList disabledMetrics() const { return m_disabledMetrics ? *m_disabledMetrics : QStringList(); }

protected:
    int handleTrailingArguments(const QStringList &arguments, QString &errorText) override;

    void setMemoryDebugging(const QString &text) { m_memoryDebugging = text; }
    void setGuardPages(const QString &text) { m_guardPages = text; }

private:
    ExpressLaunchArgParser *m_expressParser = nullptr;
    int m_expressState = NoExpressLaunch;
    bool m_profileFileGiven = false;
    QStringList m_arguments;
    QString m_program;
    QString m_programArguments;
    QStringList m_openableExtensions;
    QString m_remoteHost;
    QString m_remoteInstallPath;
    QString m_remoteScript;
    QString m_memoryDebugging;
    QString m_guardPages;
    QStringList *m_enabledMetrics = nullptr;
    QStringList *m_disabledMetrics = nullptr;
};

// Joins program arguments into one text for a command line: a word that
// splitArguments() would not read back as itself (blanks, quotes,
// backslashes, line feeds, the empty word) is enclosed in single quotes, or,
// when it holds a single quote, written in the double-quote form of
// shellQuote(). Other words are copied unchanged.
QString joinProgramArguments(const QStringList &arguments);
