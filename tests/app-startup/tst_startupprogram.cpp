// The staged program started as a subprocess: one-shot modes, tool choice,
// command-line errors, the orderly end on SIGINT and SIGTERM, and the crash
// path with its switches. Each run has its own home and configuration
// directory and a time-out, which is only a safety net: on a loaded machine a
// start of the program may take many times as long as on an idle one.
#include "testmain.h"
#include "testsupport.h"

using namespace TestSupport;

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

struct Run
{
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool finished = false;
};

QString programPath()
{
    return QDir(stageDirectory()).filePath(QStringLiteral("bin/corveth"));
}

class Sandbox
{
public:
    Sandbox()
    {
        QDir().mkpath(configDir());
    }
    QString home() const { return m_dir.path(); }
    QString configDir() const { return m_dir.filePath(QStringLiteral("config")); }
    QString file(const QString &name) const { return QDir(configDir()).filePath(name); }

    QProcessEnvironment environment(const QStringList &extra = {}) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("MORVANE_CONFIG_DIR"), configDir());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        for (const char *name : {"KYR_TIME_SELF", "KYR_BACKTRACE_FILE", "KYR_NO_CRASH_RECOVERY",
                                 "KYR_RESTART_ON_CRASH", "KYR_NO_CRASH_BACKTRACE", "KYR_SELF_DEBUG"})
            env.remove(QString::fromLatin1(name));
        for (const QString &entry : extra)
            env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
        return env;
    }

private:
    QTemporaryDir m_dir;
};

Run runToEnd(const QStringList &arguments, const QProcessEnvironment &environment, int timeoutMs = 120000,
             const QString &program = programPath())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    Run run;
    if (!process.waitForStarted(60000))
        return run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished();
    }
    run.status = process.exitStatus();
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

Run runToEnd(const QStringList &arguments, const Sandbox &box, const QStringList &env = {}, int timeoutMs = 120000)
{
    return runToEnd(arguments, box.environment(env), timeoutMs);
}

// A GUI run, started and left running until the test ends it.
class GuiRun
{
public:
    GuiRun(const Sandbox &box, const QStringList &env = {})
    {
        m_process.setProcessEnvironment(box.environment(env));
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.start(programPath(), QStringList());
    }
    ~GuiRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    bool started() { return m_process.waitForStarted(60000); }
    qint64 pid() const { return m_process.processId(); }
    void send(int signalNumber) { ::kill(pid_t(m_process.processId()), signalNumber); }
    // A crash of the GUI thread. A signal sent to the process may be taken
    // by any thread that has none pending (on a busy machine, often not the
    // main one), and a crash of another thread takes the road of the
    // orderly shutdown instead; so it goes to the main thread itself.
    void crash(int signalNumber)
    {
        const pid_t pid = pid_t(m_process.processId());
        ::syscall(SYS_tgkill, pid, pid, signalNumber);
    }
    bool waitForEnd(int timeoutMs) { return m_process.waitForFinished(TestSupport::scaledTimeout(timeoutMs)); }
    QByteArray standardError()
    {
        m_err += m_process.readAllStandardError();
        return m_err;
    }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QByteArray m_err;
};

bool fileExists(const QString &path, int timeoutMs = 120000)
{
    return waitUntil([&] { return QFile::exists(path); }, timeoutMs);
}

// What a probe that has not ended is doing, thread by thread: its name,
// state, kernel wait and the signals it blocks and has pending, as the
// system shows them; then what the probe wrote to standard error.
QString stuckProbeReport(QProcess &probe)
{
    QString report = QStringLiteral("The probe has not ended. Its threads:\n");
    const QString tasks = QStringLiteral("/proc/%1/task").arg(probe.processId());
    for (const QString &task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const auto read = [&](const char *name) {
            QFile file(QStringLiteral("%1/%2/%3").arg(tasks, task, QLatin1String(name)));
            return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()).trimmed() : QString();
        };
        QStringList fields{task, read("comm"), QStringLiteral("wchan ") + read("wchan")};
        for (const QString &line : read("status").split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("State:")) || line.startsWith(QLatin1String("SigBlk:"))
                || line.startsWith(QLatin1String("SigPnd:")) || line.startsWith(QLatin1String("ShdPnd:")))
                fields << line.simplified();
        report += fields.join(QLatin1String(", ")) + QLatin1Char('\n');
    }
    return report + QStringLiteral("Its standard error:\n") + QString::fromLocal8Bit(probe.readAllStandardError());
}

// Whether the process has ended (a zombie waiting to be reaped has).
bool processEnded(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

// The processes a probe's session recorded in a folder, by file name; any
// still running when the object goes are killed, with their groups.
class RecordedProcesses
{
public:
    RecordedProcesses(const QString &folder, const QStringList &names) : m_folder(folder), m_names(names) {}
    ~RecordedProcesses()
    {
        for (const QString &name : m_names) {
            const qint64 pid = id(name);
            if (pid > 0 && !processEnded(pid)) {
                ::kill(-pid_t(pid), SIGKILL);
                ::kill(pid_t(pid), SIGKILL);
            }
        }
    }
    qint64 id(const QString &name) const
    {
        QFile file(QDir(m_folder).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
    }

private:
    QString m_folder;
    QStringList m_names;
};

} // namespace

class TestStartupProgram : public QObject
{
    Q_OBJECT

private slots:
    void version();
    void otherOneShotModes();
    void oneBuildDate();
    void timingLogOnStandardError_data();
    void timingLogOnStandardError();
    void timingLogOnStandardErrorInGuiRun();
    void userConfigDirectoryVariables_data();
    void userConfigDirectoryVariables();
    void help_data();
    void help();
    void unknownTool_data();
    void unknownTool();
    void toolCommands_data();
    void toolCommands();
    void commandLineErrors_data();
    void commandLineErrors();
    void commandLineErrorsWithoutDisplay_data();
    void commandLineErrorsWithoutDisplay();
    void unattendedProfilingThatCannotStartFails_data();
    void unattendedProfilingThatCannotStartFails();
    void unattendedDebuggingThatCannotStartNamesItsLog_data();
    void unattendedDebuggingThatCannotStartNamesItsLog();
    void interruptShutsDownInOrder_data();
    void interruptShutsDownInOrder();
    void crashWritesGdbBacktrace_data();
    void crashWritesGdbBacktrace();
    void crashWithoutBacktrace();
    void restartOnCrash();
    void fontFallbackRestartsOnce();
    void crashOnWorkerThread();
    void slowBacktraceIsWaitedFor_data();
    void slowBacktraceIsWaitedFor();
    void signalOnEachKindOfThread_data();
    void signalOnEachKindOfThread();
};

void TestStartupProgram::version()
{
    Sandbox box;
    const Run run = runToEnd({QStringLiteral("--version")}, box);
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith("Tavik Kyr\nPart of Tavik Corveth.\n\nVersion: "), run.out.constData());
    QVERIFY(run.out.contains("\nBuild Date: "));
    QVERIFY(run.out.endsWith("\n"));
}

void TestStartupProgram::otherOneShotModes()
{
    Sandbox box;
    Run run = runToEnd({QStringLiteral("--tool"), QStringLiteral("profiler"), QStringLiteral("--version")}, box);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith("Tavik Orq\nPart of Tavik Corveth.\n\nVersion: "), run.out.constData());

    run = runToEnd({QStringLiteral("--clean-config")}, box);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    const QString userConfig = box.file(QStringLiteral("user.config"));
    QVERIFY2(run.out.startsWith("The clean configuration has been saved as: " + QFile::encodeName(userConfig) + "\n"),
             run.out.constData());
    QVERIFY(QFile::exists(userConfig));
    // The configuration lies outside the installation: the hint names the
    // suite, whichever tool wrote it.
    const QByteArray installation = QFile::encodeName(QDir(stageDirectory()).absolutePath());
    QVERIFY2(run.out.endsWith("To use this configuration file as a template for all Tavik Corveth users copy it to: "
                              + installation + "/system.config\n"),
             run.out.constData());
}

// The version text and both tools' help give the same build date and time.
void TestStartupProgram::oneBuildDate()
{
    Sandbox box;
    auto dateIn = [&](const QStringList &arguments, const QByteArray &label) {
        const Run run = runToEnd(arguments, box);
        const int start = run.out.indexOf(label);
        if (run.exitCode != 0 || start < 0)
            return QByteArray("(none in: ") + run.out + ')';
        const int from = start + label.size();
        return run.out.mid(from, run.out.indexOf('\n', from) - from);
    };
    const QByteArray version = dateIn({QStringLiteral("--version")}, "\nBuild Date: ");
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z][a-z]{2} [ 0-9]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                 .match(QString::fromLatin1(version))
                 .hasMatch(),
             version.constData());
    QCOMPARE(dateIn({QStringLiteral("--help")}, "\nThe build date is "), version);
    QCOMPARE(dateIn({QStringLiteral("--tool"), QStringLiteral("orq"), QStringLiteral("--help")}, "\nThe build date is "),
             version);
}

void TestStartupProgram::timingLogOnStandardError_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");

    QTest::newRow("version") << QStringList{"--version"} << QStringList{"KYR_TIME_SELF=1"};
    QTest::newRow("version, errors to standard error")
        << QStringList{"--version"} << QStringList{"KYR_TIME_SELF=1", "KYR_ERRORS_TO_STDERR=1"};
    QTest::newRow("help") << QStringList{"--help"} << QStringList{"KYR_TIME_SELF=1"};
    QTest::newRow("profiler version") << QStringList{"--tool", "orq", "--version"} << QStringList{"KYR_TIME_SELF=1"};
    QTest::newRow("command-line error") << QStringList{"--bogus"} << QStringList{"KYR_TIME_SELF=1"};
}

// Each finished step of the start-up prints its record on standard error
// once, whether or not other messages are echoed there.
void TestStartupProgram::timingLogOnStandardError()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    Sandbox box;
    const Run run = runToEnd(arguments, box, environment);
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::NormalExit);
    for (const char *step : {"Registering tools", "Registering DebuggerTool", "Creating ArgParser", "Setting ArgParser"}) {
        const QByteArray record = QByteArray("]: Time for ") + step + ": ";
        QVERIFY2(run.err.count(record) == 1, qPrintable(QStringLiteral("%1 in:\n%2").arg(QLatin1String(step),
                                                                                       QString::fromLocal8Bit(run.err))));
    }
    QVERIFY2(QRegularExpression(QStringLiteral("(^|\n)\\[\\d+\\] \\[\\d\\d:\\d\\d:\\d\\d\\.\\d{3} - "
                                               "\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\\]: Time for Registering tools: \\d+ms\n"))
                 .match(QString::fromLocal8Bit(run.err))
                 .hasMatch(),
             run.err.constData());
}

// A window start, where messages go to the listeners only: the records
// still reach standard error.
void TestStartupProgram::timingLogOnStandardErrorInGuiRun()
{
    Sandbox box;
    GuiRun run(box, {"KYR_TIME_SELF=1"});
    QVERIFY(run.started());
    QVERIFY2(waitUntil([&] { return run.standardError().contains("]: Time for Registering icon resources: "); }, 30000),
             run.standardError().constData());
    QVERIFY(run.standardError().contains("]: Time for Setting ArgParser: "));
    // Reading the configuration comes later in the start.
    QVERIFY2(waitUntil([&] { return run.standardError().contains("]: Time for KyrConfig::read: "); }, 30000),
             run.standardError().constData());
    QVERIFY2(run.standardError().contains("]: Time for Creating KyrConfig from ArgParser: "),
             run.standardError().constData());
}

void TestStartupProgram::userConfigDirectoryVariables_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("directory");

    QTest::newRow("MORVANE_TOOLS_CONFIG_DIR when MORVANE_CONFIG_DIR is unset")
        << QStringList{"MORVANE_CONFIG_DIR", "MORVANE_TOOLS_CONFIG_DIR=tools", "KYRCONFIGDIR=kyr"}
        << QStringLiteral("tools");
    QTest::newRow("an empty MORVANE_CONFIG_DIR passes on to KYRCONFIGDIR")
        << QStringList{"MORVANE_CONFIG_DIR=", "MORVANE_TOOLS_CONFIG_DIR=tools", "KYRCONFIGDIR=kyr"}
        << QStringLiteral("kyr");
    QTest::newRow("none set: .morvane under the home directory")
        << QStringList{"MORVANE_CONFIG_DIR", "MORVANE_TOOLS_CONFIG_DIR", "KYRCONFIGDIR"} << QStringLiteral(".morvane");
}

// The per-user configuration directory, seen through the file the
// clean-configuration mode writes there.
void TestStartupProgram::userConfigDirectoryVariables()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, directory);
    Sandbox box;
    QProcessEnvironment env = box.environment();
    // NAME removes the variable, NAME= sets it empty, NAME=dir names a
    // directory under the home directory.
    for (const QString &entry : environment) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        if (!entry.contains(QLatin1Char('=')))
            env.remove(name);
        else if (entry.endsWith(QLatin1Char('=')))
            env.insert(name, QString());
        else
            env.insert(name, QDir(box.home()).filePath(entry.section(QLatin1Char('='), 1)));
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(programPath(), {QStringLiteral("--clean-config")});
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitCode(), 0);
    const QString userConfig = QDir(QDir(box.home()).filePath(directory)).filePath(QStringLiteral("user.config"));
    QVERIFY2(QFile::exists(userConfig), process.readAllStandardOutput().constData());
}

void TestStartupProgram::help_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<QByteArray>("option");

    QTest::newRow("debugger") << QStringList{"--help"} << QByteArray("Tavik Kyr") << QByteArray("--mem-debug");
    QTest::newRow("profiler by --tool NAME") << QStringList{"--tool", "orq", "--help"} << QByteArray("Tavik Orq")
                                             << QByteArray("--profile");
    QTest::newRow("profiler by -tool=NAME") << QStringList{"-tool=prof", "--help"} << QByteArray("Tavik Orq")
                                            << QByteArray("--start-after");
}

void TestStartupProgram::help()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, product);
    QFETCH(QByteArray, option);
    Sandbox box;
    const Run run = runToEnd(arguments, box);
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    const QByteArray firstLine = run.out.left(run.out.indexOf('\n'));
    QVERIFY2(firstLine.startsWith("Tavik Corveth ") && firstLine.endsWith(" - " + product), firstLine.constData());
    // The parser's help header begins with a line break.
    QVERIFY(run.out.mid(firstLine.size()).startsWith("\n\nVersion Information: "));
    QVERIFY2(run.out.contains(option), run.out.constData());
}

void TestStartupProgram::unknownTool_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("--tool NAME") << QStringList{"--tool", "nope", "--version"} << QByteArray("nope");
    QTest::newRow("--tool=NAME, letter case") << QStringList{"--tool=Kyr"} << QByteArray("Kyr");
    QTest::newRow("-tool NAME with a blank") << QStringList{"-tool", "orq "} << QByteArray("orq ");
}

void TestStartupProgram::unknownTool()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, name);
    Sandbox box;
    const Run run = runToEnd(arguments, box);
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("No known Tavik HPC tool matches name '" + name + "'"), run.err.constData());
    QVERIFY(run.out.isEmpty());
}

// The staged bin/kyr and bin/orq, which the help and error texts name, start
// the program with their tool.
void TestStartupProgram::toolCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");

    QTest::newRow("kyr --help") << "kyr" << QStringList{"--help"} << 0 << QByteArray(" - Tavik Kyr\n");
    QTest::newRow("orq --help") << "orq" << QStringList{"--help"} << 0 << QByteArray(" - Tavik Orq\n");
    QTest::newRow("orq, an option of the profiler") << "orq" << QStringList{"--start-after", "x"} << 1
                                                    << QByteArray("Type orq --help for more information.");
    QTest::newRow("kyr, a wrong option") << "kyr" << QStringList{"--bogus"} << 1
                                         << QByteArray("Type kyr --help for more information.");
}

void TestStartupProgram::toolCommands()
{
    QFETCH(QString, command);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    Sandbox box;
    const QString program = QDir(stageDirectory()).filePath(QStringLiteral("bin/") + command);
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(program));
    const Run run = runToEnd(arguments, box.environment(), 120000, program);
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2((run.out + run.err).contains(output), (run.out + run.err).constData());
}

void TestStartupProgram::commandLineErrors_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("unknown option") << QStringList{"--bogus"}
                                    << QByteArray("'--bogus' is not recognised\n\nType kyr --help for more information.");
    QTest::newRow("profiler's usage hint") << QStringList{"--tool", "orq", "--start-after", "x"}
                                           << QByteArray("\n\nType orq --help for more information.");
    // The tool option without a value falls back to the debugger, whose
    // parser then reports the missing value.
    QTest::newRow("tool option as the last argument")
        << QStringList{"--help", "--tool"} << QByteArray("\n\nType kyr --help for more information.");
    QTest::newRow("reverse connect")
        << QStringList{"--connect"}
        << QByteArray("Reverse Connect (--connect) is not supported on this platform.\n\nType kyr --help for more "
                      "information.");
}

void TestStartupProgram::commandLineErrors()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    Sandbox box;
    const Run run = runToEnd(arguments, box);
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), run.err.constData());
}

void TestStartupProgram::commandLineErrorsWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("unknown option") << QStringList{"--bogus"}
                                    << QByteArray("'--bogus' is not recognised\n\nType kyr --help for more information.");
    QTest::newRow("profiler's option") << QStringList{"--tool", "orq", "--start-after", "x"}
                                       << QByteArray("\n\nType orq --help for more information.");
    QTest::newRow("good options: the display error") << QStringList() << QByteArray("Unable to connect to display.");
}

// On a machine without a display (no display variables, no platform
// chosen) a wrong option is reported as such, not as the missing display;
// a run whose options are good reports the display.
void TestStartupProgram::commandLineErrorsWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, message);
    Sandbox box;
    QProcessEnvironment environment = box.environment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    const Run run = runToEnd(arguments, environment);
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), run.err.constData());
    if (!arguments.isEmpty())
        QVERIFY2(!run.err.contains("Unable to connect to display."), run.err.constData());
}

void TestStartupProgram::unattendedProfilingThatCannotStartFails_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("after"); // what must follow the message, if anything

    const QByteArray notInstalled("the Tavik Corveth remote programs are not installed.");
    const QStringList profile{"--tool", "orq", "--profile"};
    // The default shared directory, "~", is the home directory, whose
    // ".morvane" holds the MPI wrapper: the run gets as far as the wrapper's
    // build, which needs the suite's remote programs. That cause comes
    // before the line of the build's script.
    QTest::newRow("an MPI job") << profile + QStringList{"-n", "2", "/bin/true"} << QStringList() << notInstalled
                                << QByteArray("Unable to locate the build_wrapper script in '");
    QTest::newRow("no MPI") << profile + QStringList{"--nompi", "/bin/true"} << QStringList() << notInstalled
                            << QByteArray();
    QTest::newRow("a user's MPI wrapper that is not there")
        << profile + QStringList{"-n", "2", "/bin/true"} << QStringList{"ORQ_MPI_WRAPPER=/nonexistent/libwrapper.so"}
        << QByteArray("User-compiled MPI wrapper '/nonexistent/libwrapper.so' does not exist (set by the environment "
                      "variable ORQ_MPI_WRAPPER).")
        << QByteArray();
}

// A profiling run from the command line that writes no profile fails, and
// says why.
void TestStartupProgram::unattendedProfilingThatCannotStartFails()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, after);
    Sandbox box;
    const Run run = runToEnd(arguments, box, environment);
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::NormalExit);
    QVERIFY2(run.err.contains(message), run.err.constData());
    if (!after.isEmpty())
        QVERIFY2(run.err.indexOf(after) > run.err.indexOf(message), run.err.constData());
    QVERIFY2(!run.err.contains("Unable to create shared directory"), run.err.constData());
    QCOMPARE(run.exitCode, 1);
}

void TestStartupProgram::unattendedDebuggingThatCannotStartNamesItsLog_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("crayStored"); // a Cray MPI stored as ticked
    QTest::addColumn<QString>("stem");
    QTest::newRow("an express launch") << QStringList{"mpirun", "-n", "2", "/bin/true"} << false
                                       << QStringLiteral("true_2p_1n_");
    QTest::newRow("an express launch, the count written whole")
        << QStringList{"mpirun", "--np=3", "true"} << false << QStringLiteral("true_3p_1n_");
    QTest::newRow("no MPI on the command line, a Cray MPI stored")
        << QStringList{"/bin/true"} << true << QStringLiteral("true_1p_");
}

// `kyr --offline` whose session cannot start (the far programs are not
// staged) ends with its log written, named after the program and the job
// of its command line; an MPI launcher the command line does not name is
// asked only with a word on why.
void TestStartupProgram::unattendedDebuggingThatCannotStartNamesItsLog()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, crayStored);
    QFETCH(QString, stem);
    if (arguments.first() == QLatin1String("mpirun") && findProgram(QStringLiteral("mpirun")).isEmpty())
        SKIP_FOR_MISSING_PROGRAM("mpirun (Debian openmpi-bin) is not on PATH");
    Sandbox box;
    if (crayStored) {
        QVERIFY(runToEnd({QStringLiteral("--clean-config")}, box).exitCode == 0);
        QFile file(box.file(QStringLiteral("system.config")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        QString stored = QString::fromUtf8(text);
        const QRegularExpression mpi(QStringLiteral("\n\\[mpi\\]\nauto detect = yes\ntype = [^\n]*\n"));
        QVERIFY(stored.contains(mpi));
        stored.replace(mpi, QStringLiteral("\n[mpi]\nauto detect = no\ntype = cray\n"));
        QVERIFY(stored.contains(QLatin1String("\nmpi enabled = no\n")));
        stored.replace(QLatin1String("\nmpi enabled = no\n"), QLatin1String("\nmpi enabled = yes\n"));
        text = stored.toUtf8();
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(text), qint64(text.size()));
        file.close();
    }
    QDir work(box.home());
    QVERIFY(work.mkpath(QStringLiteral("work")));
    QVERIFY(work.cd(QStringLiteral("work")));
    QProcess process;
    process.setProcessEnvironment(box.environment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setWorkingDirectory(work.path());
    process.start(QDir(stageDirectory()).filePath(QStringLiteral("bin/kyr")),
                  QStringList{QStringLiteral("--offline")} + arguments);
    QVERIFY(process.waitForStarted(60000));
    QVERIFY(process.waitForFinished(120000));
    const QByteArray err = process.readAllStandardError();
    QCOMPARE(process.exitCode(), 1);
    // The stored Cray MPI's launcher, asked as the window names the
    // implementation, is not installed: the warning says why it was asked.
    QByteArray warnings = err;
    if (crayStored) {
        QVERIFY2(err.startsWith("Warning: aprun: "), err.constData());
        const QByteArray why("\nWarning: aprun was asked for its version, which tells whether libraries can be "
                             "preloaded with the configured MPI implementation Cray X-Series (MPI/shmem/CAF); library "
                             "preloading is disabled.\n");
        QVERIFY2(err.contains(why), err.constData());
        warnings = err.mid(err.indexOf(why) + why.size());
    }
    QVERIFY2(!warnings.contains("Warning:"), err.constData());
    const QStringList logs = work.entryList({QStringLiteral("*.html")}, QDir::Files);
    QCOMPARE(logs.size(), 1);
    QVERIFY2(logs.first().startsWith(stem), qPrintable(logs.first()));
    QVERIFY2(err.contains("\nOffline log written to: '" + QFile::encodeName(work.filePath(logs.first())) + "'\n"),
             err.constData());
}

void TestStartupProgram::interruptShutsDownInOrder_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGTERM") << int(SIGTERM);
}

void TestStartupProgram::interruptShutsDownInOrder()
{
    QFETCH(int, signalNumber);
    Sandbox box;
    GuiRun run(box);
    QVERIFY(run.started());
    // A first run writes the default user configuration once the window is
    // being built; the configuration writes it again when it is shut down.
    const QString userConfig = box.file(QStringLiteral("user.config"));
    QVERIFY(fileExists(userConfig));
    QVERIFY(waitUntil([&] { return QFile(userConfig).size() > 0; }));
    QVERIFY(QFile::remove(userConfig));
    run.send(signalNumber);
    QVERIFY(run.waitForEnd(120000));
    QCOMPARE(run.process().exitStatus(), QProcess::CrashExit);
    QCOMPARE(run.process().exitCode(), signalNumber);
    QVERIFY2(QFile::exists(userConfig), run.standardError().constData());
}

void TestStartupProgram::crashWritesGdbBacktrace_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("apology");
    QTest::newRow("default") << QStringList() << true;
    QTest::newRow("no crash recovery") << QStringList{"KYR_NO_CRASH_RECOVERY=1"} << true;
}

// gdb attaches to the crashed program and walks every thread: a few
// seconds per run, minutes on a loaded machine, where the handling waits
// for gdb as long as it gets on.
void TestStartupProgram::crashWritesGdbBacktrace()
{
    if (QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty())
        SKIP_FOR_MISSING_PROGRAM("gdb is not installed (Debian package gdb)");
    QFETCH(QStringList, environment);
    QFETCH(bool, apology);
    Sandbox box;
    const QString backtrace = QDir(box.home()).filePath(QStringLiteral("crash dir/bt $(x).txt"));
    QVERIFY(QDir().mkpath(QFileInfo(backtrace).absolutePath()));
    QFile stale(backtrace);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("stale content\n");
    stale.close();
    GuiRun run(box, environment + QStringList{"KYR_BACKTRACE_FILE=" + backtrace});
    QVERIFY(run.started());
    QVERIFY(fileExists(box.file(QStringLiteral("user.config"))));
    run.crash(SIGSEGV);
    QVERIFY(run.waitForEnd(900000));
    QCOMPARE(run.process().exitStatus(), QProcess::CrashExit);
    QCOMPARE(run.process().exitCode(), int(SIGSEGV));

    QFile file(backtrace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.startsWith("Tavik Kyr\nPart of Tavik Corveth.\n\nVersion: "), text.left(200).constData());
    QVERIFY(!text.contains("stale content"));
    QVERIFY2(text.contains("GNU gdb"), text.left(2000).constData());
    const QByteArray err = run.standardError();
    QCOMPARE(err.contains("We're sorry, Kyr has received signal 11 and must exit immediately."), apology);
    QVERIFY(err.contains("Saving backtrace to: " + QFile::encodeName(backtrace)));
    QVERIFY2(err.contains("Attempting to kill any remote processes...\nTavik Corveth will now quit.\n"),
             err.constData());
}

void TestStartupProgram::crashWithoutBacktrace()
{
    Sandbox box;
    const QString backtrace = QDir(box.home()).filePath(QStringLiteral("bt.txt"));
    GuiRun run(box, {"KYR_NO_CRASH_BACKTRACE=1", "KYR_BACKTRACE_FILE=" + backtrace});
    QVERIFY(run.started());
    QVERIFY(fileExists(box.file(QStringLiteral("user.config"))));
    run.crash(SIGABRT);
    QVERIFY(run.waitForEnd(120000));
    QCOMPARE(run.process().exitStatus(), QProcess::CrashExit);
    QCOMPARE(run.process().exitCode(), int(SIGABRT));
    QVERIFY(!QFile::exists(backtrace));
    const QByteArray err = run.standardError();
    QVERIFY(!err.contains("We're sorry"));
    QVERIFY2(err.contains("Tavik Corveth will now quit."), err.constData());
}

void TestStartupProgram::restartOnCrash()
{
    Sandbox box;
    GuiRun run(box, {"KYR_RESTART_ON_CRASH=1", "KYR_NO_CRASH_BACKTRACE=1"});
    QVERIFY(run.started());
    const qint64 pid = run.pid();
    // A run without configuration files writes them at once.
    const QString systemConfig = box.file(QStringLiteral("system.config"));
    QVERIFY(fileExists(box.file(QStringLiteral("user.config"))));
    QVERIFY(waitUntil([&] { return QFile(box.file(QStringLiteral("user.config"))).size() > 0; }));
    QVERIFY(QFile::remove(systemConfig));
    run.crash(SIGFPE);
    // The program file replaces the process (same process id) and starts
    // again from the beginning, as a first run again.
    QVERIFY2(fileExists(systemConfig), run.standardError().constData());
    QCOMPARE(run.pid(), pid);
    QVERIFY(run.process().state() == QProcess::Running);
    run.send(SIGTERM);
    QVERIFY(run.waitForEnd(120000));
    QCOMPARE(run.process().exitStatus(), QProcess::CrashExit);
    QCOMPARE(run.process().exitCode(), int(SIGTERM));
}

// Without fonts the program restarts itself once with X11 fonts; the
// toolkit here ignores that switch, and the second run goes on.
void TestStartupProgram::fontFallbackRestartsOnce()
{
    Sandbox box;
    const QString fontConfig = QDir(box.home()).filePath(QStringLiteral("fonts.conf"));
    QFile file(fontConfig);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    file.close();
    GuiRun run(box, {"FONTCONFIG_FILE=" + fontConfig});
    QVERIFY(run.started());
    // The configuration is written after the font check, so only by the
    // run that went on.
    QVERIFY(fileExists(box.file(QStringLiteral("user.config"))));
    QVERIFY(waitUntil([&] { return QFile(box.file(QStringLiteral("user.config"))).size() > 0; }));
    const QByteArray err = run.standardError();
    QCOMPARE(err.count("Tavik Corveth was unable to find any usable fontconfig fonts.\nTavik Corveth will restart "
                       "using X11 fonts instead."),
             1);
    run.send(SIGTERM);
    QVERIFY(run.waitForEnd(120000));
    QCOMPARE(run.process().exitCode(), int(SIGTERM));
}

// A crash on a worker thread shows no crash dialog, even in an interactive
// run with a main window: the GUI thread makes the fatal report with the
// gdb backtrace (a few seconds) and the orderly shutdown.
void TestStartupProgram::crashOnWorkerThread()
{
    if (QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty())
        SKIP_FOR_MISSING_PROGRAM("gdb is not installed (Debian package gdb)");
    Sandbox box;
    const QString backtrace = QDir(box.home()).filePath(QStringLiteral("bt.txt"));
    QProcess probe;
    probe.setProcessEnvironment(box.environment({"KYR_BACKTRACE_FILE=" + backtrace}));
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/crashprobe"), {QStringLiteral("worker")});
    QVERIFY(probe.waitForFinished(900000));
    const QByteArray out = probe.readAllStandardOutput();
    const QByteArray err = probe.readAllStandardError();
    QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
    QCOMPARE(probe.exitCode(), int(SIGSEGV));
    QCOMPARE(out, QByteArray("participant shutdown\n"));
    QVERIFY2(err.contains("Attempting to kill any remote processes...\nTavik Corveth will now quit.\n"),
             err.constData());
    QFile file(backtrace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("GNU gdb"));
}

void TestStartupProgram::slowBacktraceIsWaitedFor_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("orderlyShutdown");
    QTest::newRow("GUI thread: the watcher's report") << "gui" << false;
    QTest::newRow("thread pool: the GUI thread's report") << "pool" << true;
}

// On a loaded machine gdb takes many times as long as on an idle one: the
// handling waits for it as long as it gets on, past its silence limit and
// the crashed thread's bound (both shortened here), and the report ends
// with its last line. The gdb found first on the search path takes six
// seconds, writing all the while, before the real one starts.
void TestStartupProgram::slowBacktraceIsWaitedFor()
{
    QFETCH(QString, mode);
    QFETCH(bool, orderlyShutdown);
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    if (gdb.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("gdb is not installed (Debian package gdb)");
    Sandbox box;
    const QString slowGdb = QDir(box.home()).filePath(QStringLiteral("bin/gdb"));
    QVERIFY(writeFile(slowGdb, "#!/bin/sh\ni=1\nwhile [ $i -le 60 ]; do echo \"loading $i\"; i=$((i + 1)); "
                               "sleep 0.1; done\nexec '" + QFile::encodeName(gdb) + "' \"$@\"\n"));
    QVERIFY(QFile::setPermissions(slowGdb, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString backtrace = QDir(box.home()).filePath(QStringLiteral("bt.txt"));
    QProcess probe;
    probe.setProcessEnvironment(box.environment(
        {"KYR_BACKTRACE_FILE=" + backtrace, "CRASHPROBE_HANDLING_MS=3000", "CRASHPROBE_BACKTRACE_SILENCE_MS=5000",
         "PATH=" + QFileInfo(slowGdb).absolutePath() + QLatin1Char(':') + qEnvironmentVariable("PATH")}));
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/crashprobe"), {mode});
    QVERIFY(probe.waitForStarted(60000));
    const qint64 pid = probe.processId();
    if (!probe.waitForFinished(900000))
        QFAIL(qPrintable(stuckProbeReport(probe)));
    const QByteArray out = probe.readAllStandardOutput();
    const QByteArray err = probe.readAllStandardError();
    QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
    QCOMPARE(probe.exitCode(), int(SIGABRT));
    QCOMPARE(out, orderlyShutdown ? QByteArray("participant shutdown\n") : QByteArray());
    QVERIFY2(err.contains("Tavik Corveth will now quit.\n"), err.constData());
    QFile file(backtrace);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.contains("loading 60\n"), text.right(2000).constData());
    QVERIFY2(text.contains("GNU gdb"), text.right(2000).constData());
    QVERIFY2(text.contains(QByteArray("[Inferior 1 (process ") + QByteArray::number(pid) + ") detached]"),
             text.right(2000).constData());
}

void TestStartupProgram::signalOnEachKindOfThread_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("environment");
    // What the probe writes on standard output: the participant's line
    // where the orderly shutdown runs.
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<bool>("report");
    // The probe ran a session's launch side, whose processes must end.
    QTest::addColumn<bool>("session");
    const QStringList noBacktrace{"KYR_NO_CRASH_BACKTRACE=1"};
    const QByteArray orderly("participant shutdown\n");
    QTest::newRow("GUI thread holding the standard error stream")
        << "gui-holding-stderr" << noBacktrace << QByteArray() << true << false;
    // With the backtrace on, the apology is the first critical message of
    // the run, and the last message follows it.
    QTest::newRow("GUI thread holding Qt's environment lock")
        << "gui-holding-environment" << QStringList() << QByteArray() << true << false;
    // The report and the backtrace are made while the GUI thread holds the
    // allocator's lock. With one arena for all threads (as on a machine with
    // few cores and many threads) any allocation of the watcher, and any
    // fork, would wait for it until the crashed thread's bound (30 s) ended
    // the process without the report.
    QTest::newRow("GUI thread holding the allocator's lock")
        << "gui-holding-allocator" << QStringList{"MALLOC_ARENA_MAX=1"} << QByteArray() << true << false;
    // No thread is left to run the orderly shutdown: the watcher still ends
    // the session's root tree server and the job's launcher, with what each
    // of them started, so that no job is left running on the cluster.
    QTest::newRow("GUI thread during a session")
        << "gui-in-session" << noBacktrace << QByteArray("session started\n") << true << true;
    QTest::newRow("crash watcher") << "watcher" << noBacktrace << orderly << true << false;
    QTest::newRow("thread pool") << "pool" << noBacktrace << orderly << true << false;
    QTest::newRow("file information gatherer") << "gatherer" << noBacktrace << orderly << true << false;
    // As a thread does while it posts an event to the GUI thread (the file
    // information gatherer among them): the GUI thread then waits for good,
    // and the watcher makes the report.
    QTest::newRow("thread pool holding the GUI thread's event queue")
        << "pool-holding-event-queue" << noBacktrace << QByteArray() << true << false;
    // The shutdown waits for good on the lock: the crashed thread's bound
    // (shortened by the probe) ends the process without the last message.
    QTest::newRow("thread pool holding what the shutdown needs")
        << "pool-holding-lock" << noBacktrace << QByteArray() << false << false;
}

// A crash signal sent from outside may reach any of the program's threads:
// wherever it lands, the unattended run ends by that signal, with the fatal
// report where a thread is left to make it.
void TestStartupProgram::signalOnEachKindOfThread()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, environment);
    QFETCH(QByteArray, output);
    QFETCH(bool, report);
    QFETCH(bool, session);
    Sandbox box;
    const QString record = QDir(box.home()).filePath(QStringLiteral("record"));
    QVERIFY(QDir().mkpath(record));
    const QStringList started{QStringLiteral("treeserver.pid"), QStringLiteral("treeserver-child.pid"),
                              QStringLiteral("launcher.pid"), QStringLiteral("launcher-child.pid")};
    const RecordedProcesses processes(record, started);
    QProcess probe;
    const QString backtrace = QDir(box.home()).filePath(QStringLiteral("bt.txt"));
    probe.setProcessEnvironment(box.environment(
        environment + QStringList{"KYR_BACKTRACE_FILE=" + backtrace, "CRASHPROBE_RECORD_DIR=" + record}));
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/crashprobe"), {mode});
    if (!probe.waitForFinished(120000))
        QFAIL(qPrintable(stuckProbeReport(probe)));
    const QByteArray out = probe.readAllStandardOutput();
    const QByteArray err = probe.readAllStandardError();
    QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
    QCOMPARE(probe.exitCode(), int(SIGABRT));
    if (report) {
        QCOMPARE(out, output);
        QVERIFY2(err.contains("Tavik Corveth will now quit.\n"), err.constData());
    }
    for (const QString &name : session ? started : QStringList()) {
        const qint64 pid = processes.id(name);
        QVERIFY2(pid > 0, qPrintable(name));
        QVERIFY2(waitUntil([pid] { return processEnded(pid); }, 20000), qPrintable(name));
    }
}

CORVETH_TEST_GUILESS_MAIN(TestStartupProgram)
#include "tst_startupprogram.moc"
