// A tool's window while its session starts, over the scripted launch side:
// what the launch side is told (the target's environment, the backend's
// debugger).

#include "../gui-main/shellfixture.h"
#include "../gui-main/shellsession.h"
#include "modelsession.h"
#include "offlinetesting.h"
#include "testmain.h"
#include "testsupport.h"

#include "config/kyrconfig.h"
#include "debugger/model/vsystem2.h"
#include "gui/maingui.h"

#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

// Makes `tool` current and builds its main GUI for the command line given
// after the program's name; an unattended run writes its log in `home`.
MainGUI *startTool(MorvaneToolWithLogic *tool, const QStringList &arguments, const QString &home)
{
    QStringList line{QStringLiteral("corveth")};
    if (arguments.contains(QLatin1String("--offline")))
        line << QStringLiteral("--output=%1/offline.html").arg(home);
    MorvaneTool::setCurrent(tool);
    ArgParser::setInstance(tool->createArgParser(line + arguments, 0));
    return MorvaneToolWithLogic::createCurrentMainGUI(ArgParser::instance());
}

// Answers the start-up's first questions so that the session goes on to
// launch the job, while it lives.
class LaunchingSide
{
public:
    LaunchingSide() : m_before(ScriptedLSystem2Impl::presetAnswers())
    {
        QHash<QString, QVariant> &preset = ScriptedLSystem2Impl::presetAnswers();
        preset.insert(QStringLiteral("startTreeServer"), true);
        preset.insert(QStringLiteral("initFileNames"), true);
    }
    ~LaunchingSide() { ScriptedLSystem2Impl::presetAnswers() = m_before; }

private:
    QHash<QString, QVariant> m_before;
};

} // namespace

class TestWindowStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_config = ShellFixture::prepareScriptedSession(m_home->path());
    }
    void cleanup()
    {
        QVERIFY(ShellFixture::closeWindow(m_gui));
        ModelSession::settle();
    }

    void theProfiledJobRunsWithoutRocmInterrupts_data();
    void theProfiledJobRunsWithoutRocmInterrupts();
    void anUnattendedExpressLaunchDetectsTheGpus_data();
    void anUnattendedExpressLaunchDetectsTheGpus();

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
    LaunchingSide side;
    m_gui = ShellFixture::startTool(profiler ? static_cast<MorvaneToolWithLogic *>(ProfilerTool::instance())
                                             : DebuggerTool::instance());
    QVERIFY(m_gui);
    m_gui->startSession(1, false);
    QVERIFY(waitUntil([] {
        const ScriptedLSystem2Impl *far = ScriptedLSystem2Impl::last();
        return far && far->calls.contains(QStringLiteral("launch"));
    }, 10000));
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
    m_gui = startTool(DebuggerTool::instance(), arguments, m_home->path());
    QVERIFY(m_gui);
    QCOMPARE(ArgParser::instance()->isGpuAutoDetect(), debugger == QLatin1String("cuda-gdb-auto"));
    m_gui->startSession(1, false);
    QVERIFY(m_gui->system());
    QCOMPARE(ScriptedLSystem2Impl::last()->debuggerName, debugger);
}

CORVETH_TEST_MAIN(TestWindowStartup)
#include "tst_windowstartup.moc"
