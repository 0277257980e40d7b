// A tool's window while its session starts, over the scripted launch side:
// what the launch side is told (the target's environment, the backend's
// debugger), what the start-up dialog shows, the error that ends a
// start-up whose launcher was lost, an unattended run's log of its
// start-up time-out and the start-up timing log.

#include "../gui-main/shellfixture.h"
#include "../gui-main/shellsession.h"
#include "../tcp/messagecapture.h"
#include "modelsession.h"
#include "offlinetesting.h"
#include "testmain.h"
#include "testsupport.h"

#include "common/timinglog.h"
#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/model/vsystem2.h"
#include "gui/maingui.h"
#include "gui/startupprogressdialog.h"
#include "launch/mpiversion.h"
#include "libs/util/qshutdown.h"
#include "modalanswers.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

// Makes `tool` current and builds its main GUI for the command line given
// after the program's name; an unattended run writes its log in `home`.
MainGUI *startWithArguments(MorvaneToolWithLogic *tool, const QStringList &arguments, const QString &home)
{
    QStringList line{QStringLiteral("corveth")};
    if (arguments.contains(QLatin1String("--offline")))
        line << QStringLiteral("--output=%1/offline.html").arg(home);
    MorvaneTool::setCurrent(tool);
    ArgParser::setInstance(tool->createArgParser(line + arguments, 0));
    return MorvaneToolWithLogic::createCurrentMainGUI(ArgParser::instance());
}

// An unattended run, and an express launch, quit the program once their
// session is over: every event loop entered after the quit returns at once
// (a modal box does not wait, a spy's wait does not wait). The test program
// goes on, so the quit is taken: the application's own loop returns to it
// and leaves the next loops as they were.
void takeTheQuit()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Answers every far system object made while it lives starts with.
class PresetAnswers
{
public:
    explicit PresetAnswers(const QHash<QString, QVariant> &answers) : m_before(ScriptedLSystem2Impl::presetAnswers())
    {
        for (auto it = answers.begin(); it != answers.end(); ++it)
            ScriptedLSystem2Impl::presetAnswers().insert(it.key(), it.value());
    }
    ~PresetAnswers() { ScriptedLSystem2Impl::presetAnswers() = m_before; }

private:
    QHash<QString, QVariant> m_before;
};

// The start-up's first questions answered so that the session goes on to
// launch the job.
const QHash<QString, QVariant> launching{{QStringLiteral("startTreeServer"), true},
                                         {QStringLiteral("initFileNames"), true}};
// The job's launcher is debugged too, and connects as a process of its own.
const QHash<QString, QVariant> starter{{QStringLiteral("debugStarterProcess"), true}};

// The names of the start-up timing log's records among the messages.
QStringList timingRecords(const MessageCapture &messages)
{
    static const QRegularExpression record(QStringLiteral("^\\[\\d+\\] \\[.*\\]: Time for (.*): \\d+ms\\n$"));
    QStringList names;
    for (const QString &text : messages.messages(QtDebugMsg)) {
        const QRegularExpressionMatch match = record.match(text);
        if (match.hasMatch())
            names << match.captured(1);
    }
    return names;
}

// True once the launch side was asked to launch the job.
bool waitForLaunch()
{
    return waitUntil([] {
        const ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
        return far && far->calls.contains(QStringLiteral("launch"));
    }, 10000);
}

QString connectionReply(const char *name, const QString &path)
{
    return QStringLiteral("<response name=\"%1\"><host path=\"%2\" names=\"node1\"/></response>")
        .arg(QLatin1String(name), path);
}

} // namespace

class TestWindowStartup : public QObject
{
    Q_OBJECT

private slots:
    // A home and configuration for each test: a command line's options
    // stay in the configuration.
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_config = ShellFixture::prepareScriptedSession(m_home->path());
    }
    void cleanup()
    {
        QVERIFY(ShellFixture::closeWindow(m_gui));
        ModelSession::settle();
        takeTheQuit();
        m_config.reset();
        m_home.reset();
    }

    void theProfiledJobRunsWithoutRocmInterrupts_data();
    void theProfiledJobRunsWithoutRocmInterrupts();
    void anUnattendedExpressLaunchDetectsTheGpus_data();
    void anUnattendedExpressLaunchDetectsTheGpus();
    void theStartupDialogShowsTheMpisWordForTheWait();
    void aStarterLostBeforeItsInitEndsTheStartup();
    void anUnattendedRunLogsItsStartupTimeout();
    void theTimingLogTimesTheWholeStartup();

private:
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    MainGUI *m_gui = nullptr;
};

void TestWindowStartup::theProfiledJobRunsWithoutRocmInterrupts_data()
{
    QTest::addColumn<bool>("profiler");
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("added");
    QTest::newRow("debugger") << false << QByteArray() << QByteArray() << 0;
    QTest::newRow("profiler") << true << QByteArray() << QByteArray() << 1;
    QTest::newRow("profiler, ROCm profiling off")
        << true << QByteArrayLiteral("KYR_SAMPLER_DISABLE_ROCM_PROFILING") << QByteArrayLiteral("1") << 0;
    QTest::newRow("profiler, told not to")
        << true << QByteArrayLiteral("ORQ_NO_HSA_INTERRUPT_ENABLE_0") << QByteArrayLiteral("yes") << 0;
    QTest::newRow("profiler, told not to under the suite's prefix")
        << true << QByteArrayLiteral("MORVANE_NO_HSA_INTERRUPT_ENABLE_0") << QByteArrayLiteral("1") << 0;
    QTest::newRow("profiler, switch set off")
        << true << QByteArrayLiteral("KYR_NO_HSA_INTERRUPT_ENABLE_0") << QByteArrayLiteral("off") << 1;
}

// A profiled job's environment switches the ROCm runtime's interrupts off,
// unless the user says otherwise; a debugged job's keeps them.
void TestWindowStartup::theProfiledJobRunsWithoutRocmInterrupts()
{
    QFETCH(bool, profiler);
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(int, added);
    std::vector<std::unique_ptr<ScopedEnv>> unset;
    for (const char *prefix : {"KYR_", "ORQ_", "MORVANE_"})
        for (const char *name : {"SAMPLER_DISABLE_ROCM_PROFILING", "NO_HSA_INTERRUPT_ENABLE_0"})
            unset.push_back(std::make_unique<ScopedEnv>((QByteArray(prefix) + name).constData(), nullptr));
    std::unique_ptr<ScopedEnv> chosen;
    if (!variable.isEmpty())
        chosen = std::make_unique<ScopedEnv>(variable.constData(), value.constData());
    PresetAnswers side(launching);
    m_gui = ShellFixture::startTool(profiler ? static_cast<MorvaneToolWithLogic *>(ProfilerTool::instance())
                                             : DebuggerTool::instance());
    QVERIFY(m_gui);
    m_gui->startSession(1, false);
    QVERIFY(waitForLaunch());
    const QStringList environment = ScriptedLSystem2Impl::last()->launchedEnvironment;
    QCOMPARE(int(environment.count(QStringLiteral("HSA_ENABLE_INTERRUPT=0"))), added);
}

void TestWindowStartup::anUnattendedExpressLaunchDetectsTheGpus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("debugger");
    QTest::newRow("offline express launch") << QStringList{"--offline", "mpirun", "-n", "2", "/bin/true"}
                                            << "cuda-gdb-auto";
    QTest::newRow("offline express launch without CUDA")
        << QStringList{"--offline", "--no-cuda", "mpirun", "-n", "2", "/bin/true"} << "gdb";
    QTest::newRow("interactive express launch") << QStringList{"mpirun", "-n", "2", "/bin/true"} << "gdb";
    QTest::newRow("offline program") << QStringList{"--offline", "/bin/true"} << "gdb";
}

// Where the command line leaves GPU debugging to be detected, the backend
// runs the debugger that detects it, as the configuration summary says.
void TestWindowStartup::anUnattendedExpressLaunchDetectsTheGpus()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, debugger);
    m_gui = startWithArguments(DebuggerTool::instance(), arguments, m_home->path());
    QVERIFY(m_gui);
    QCOMPARE(ArgParser::instance()->isGpuAutoDetect(), debugger == QLatin1String("cuda-gdb-auto"));
    m_gui->startSession(1, false);
    QVERIFY(m_gui->system());
    QCOMPARE(ScriptedLSystem2Impl::last()->debuggerName, debugger);
}

// The launcher connects first, as a process of its own: the start-up
// dialog shows what its MPI has to say while the job's processes start.
void TestWindowStartup::theStartupDialogShowsTheMpisWordForTheWait()
{
    PresetAnswers side(starter);
    launch::internal::MPIVersion *pals = launch::internal::MPIVersion::findByName(QStringLiteral("Cray PALS"));
    QVERIFY(pals);
    const LaunchConfig launch;
    ScriptedLaunchContextImpl::presetMpi() = pals->versionInfo(&launch);
    const auto unset = qScopeGuard([] { ScriptedLaunchContextImpl::presetMpi() = MPIVersionInfo(); });
    m_gui = ShellFixture::startTool(DebuggerTool::instance());
    QVERIFY(m_gui);
    m_gui->startSession(1, false);
    QVERIFY(m_gui->system());
    auto *dialog = m_gui->mainWindow()->findChild<StartupProgressDialog *>();
    QVERIFY(dialog);

    QVERIFY2(TimingLog::instance()->isEnabled(), "runs with KYR_TIME_SELF=1");
    MessageCapture messages;
    ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
    far->playText(connectionReply("connection established", QStringLiteral("0.1")));
    const QString message = QStringLiteral("Please wait while CTI launches your session...");
    QVERIFY2(waitUntil([dialog, &message] { return dialog->statusText() == message; }, 10000),
             qPrintable(dialog->statusText()));
    // The wait for the launcher's debugger is timed until it starts.
    ScopedEnv anyVersion("KYR_IGNORE_VERSION_MISMATCH", "1");
    far->playText(QStringLiteral("<response name=\"init started\" path=\"0.1\" backend_version=\"x\"/>"));
    QVERIFY2(waitUntil([&messages] {
        return timingRecords(messages).contains(QLatin1String("mpirun init started"));
    }, 10000), qPrintable(timingRecords(messages).join(QLatin1Char(','))));
}

// The launcher's debugger goes before it has reported in: the start-up
// ends at once with its error, where it waited for its whole time-out.
void TestWindowStartup::aStarterLostBeforeItsInitEndsTheStartup()
{
    PresetAnswers side(starter);
    m_gui = ShellFixture::startTool(DebuggerTool::instance());
    QVERIFY(m_gui);
    m_gui->startSession(1, false);
    QVERIFY(m_gui->system());
    ShellFixture::MessageBoxCatcher boxes;
    ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
    far->playText(connectionReply("connection established", QStringLiteral("0.1")));
    far->playText(connectionReply("connection closed", QStringLiteral("0.1")));
    QVERIFY(waitUntil([&boxes] { return !boxes.texts.isEmpty(); }, 10000));
    // The session has no MPI: its program is its launcher.
    QCOMPARE(boxes.texts, QStringList{QStringLiteral("The debugger disconnected prematurely while debugging true "
                                                     "during startup.")});
    QVERIFY(ShellFixture::endSession(m_gui));
    QCOMPARE(boxes.texts.size(), 1);
}

// An unattended run's start-up times out: the Startup Timeout box answers
// itself with Abort, and the run's log holds what it said.
void TestWindowStartup::anUnattendedRunLogsItsStartupTimeout()
{
    QHash<QString, QVariant> answers = launching;
    answers.insert(QStringLiteral("isBulkLaunch"), true);
    PresetAnswers side(answers);
    ScopedEnv noTimeout("KYR_NO_TIMEOUT", nullptr);
    ScopedEnv atOnce("KYR_OFFLINE_CONNECT_TIMEOUT", "0");
    const auto exitCode = qScopeGuard([] { QShutdownGroup::globalInstance()->setExitCode(0); });
    m_gui = startWithArguments(DebuggerTool::instance(), {QStringLiteral("--offline"), QStringLiteral("/bin/true")},
                               m_home->path());
    auto *gui = qobject_cast<KyrMainGUI *>(m_gui);
    QVERIFY(gui && gui->logbookView());
    m_gui->startSession(1, false);
    QVERIFY(waitForLaunch());
    QSignalSpy cancelled(m_gui->system(), &VSystem2::startupCancelled);
    // Nothing connects.
    m_gui->system()->restartStartupTimeout(0, QStringLiteral("launch"));
    QVERIFY(waitForSignals(cancelled, 1, 10000));
    const QString logged = gui->logbookView()->contentsText();
    for (const QString &line :
         {QStringLiteral("The target program is not connecting to Tavik Kyr during startup."),
          QStringLiteral("Startup has timed out. Aborting."),
          QStringLiteral("Some processes may remain after aborting and need to be manually killed."),
          QStringLiteral("You can disable this timeout by setting the MORVANE_NO_TIMEOUT environment variable "
                         "before you launch Tavik Corveth.")})
        QVERIFY2(logged.contains(line), qPrintable(logged));
}

// The start-up timing log that a user sends with a slow start-up times the
// whole start-up and the window's answer to the processes' reports.
void TestWindowStartup::theTimingLogTimesTheWholeStartup()
{
    QVERIFY2(TimingLog::instance()->isEnabled(), "runs with KYR_TIME_SELF=1");
    MessageCapture messages;
    m_gui = ShellFixture::startTool(DebuggerTool::instance());
    QVERIFY(m_gui);
    QVERIFY(ShellFixture::goLive(m_gui));
    const QStringList records = timingRecords(messages);
    for (const char *event : {"start", "masterInit: emit signals"})
        QVERIFY2(records.contains(QLatin1String(event)), qPrintable(records.join(QLatin1Char(','))));
}

CORVETH_TEST_MAIN(TestWindowStartup)
#include "tst_windowstartup.moc"
