// Each tool's window built and taken into a session over the scripted
// launch side: no connection of the window fails (a connection to a null
// object warns), every connection it makes by name takes, and the
// debugger's entry point reaches the project files index, which is where
// File > Commit... finds the project's directory.

#include "modelsession.h"
#include "offlinetesting.h"
#include "shellfixture.h"
#include "shellsession.h"
#include "../window-sizes/windowreceivers.h"
#include "testmain.h"
#include "testsupport.h"

#include "config/kyrconfig.h"
#include "debugger/gui/kyrmaingui.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/orqpreloads.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

// Keeps the warnings Qt gives for connections that fail, while it lives.
class ConnectionWarnings
{
public:
    ConnectionWarnings()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&ConnectionWarnings::handle);
    }
    ~ConnectionWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    QStringList texts;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (s_current && text.contains(QLatin1String("QObject::connect")))
            s_current->texts << text;
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, text);
    }

    static ConnectionWarnings *s_current;
    QtMessageHandler m_previous = nullptr;
};

ConnectionWarnings *ConnectionWarnings::s_current = nullptr;

} // namespace

class TestWindowSessionWiring : public QObject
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
        if (MorvaneToolWithLogic *tool = MorvaneToolWithLogic::current()) {
            if (MainGUI *gui = tool->mainGUI(); gui && gui->system()) {
                gui->killSession(false);
                QVERIFY(ShellFixture::endSession(gui));
            }
        }
        ShellFixture::stopTool();
        KyrMainGUI::setPreloadsFactory(nullptr);
        ModelSession::settle();
    }

    // The debugger's window running the profiler's sampler: the preloads
    // object the profiler registers is wired without any connection by
    // name.
    void debuggerWindowWithTheSampler()
    {
        ScopedEnv sampler("KYR_ORQ_IN_KYR", "1");
        KyrMainGUI::setPreloadsFactory(&OrqPreloads::create);
        ConnectionWarnings warnings;
        auto *gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
        QVERIFY(gui);
        QVERIFY(gui->orqPreloads());
        QCOMPARE(warnings.texts, QStringList());
    }

    // The debugger's window in a session: the backend's answer to the
    // entry-point question names the file of main, and the version
    // control's question for the entry point's local path is answered.
    void debuggerWindowInASession()
    {
        ConnectionWarnings warnings;
        auto *gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
        QVERIFY(gui);
        QVERIFY(gui->projectFilesIndex());
        QVERIFY(ShellFixture::goLive(gui));
        const QString solver = QStringLiteral(CORVETH_FIXTURES_DIR "/debugger-model/sources/solver.c");
        QVERIFY(waitUntil([gui] { return !gui->projectFilesIndex()->entryPointFilePaths().isEmpty(); }, 10000));
        QCOMPARE(gui->projectFilesIndex()->entryPointFilePaths(), QStringList{solver});
        // What File > Commit... asks before anything else.
        QVERIFY(gui->versionControlManager());
        QString entryPoint;
        emit gui->versionControlManager()->requestLocalPathToEntryPointFile(&entryPoint);
        QCOMPARE(QFileInfo(entryPoint).canonicalFilePath(), QFileInfo(solver).canonicalFilePath());
        // Every visible, enabled button and action of the window in a
        // session reaches a receiver, as the window test checks them
        // without one.
        gui->mainWindow()->show();
        QCOMPARE(WindowReceivers::deadControls(gui->mainWindow()), QStringList());
        gui->mainWindow()->hide();
        QCOMPARE(warnings.texts, QStringList());
    }

    void profilerWindowInASession()
    {
        ConnectionWarnings warnings;
        auto *gui = qobject_cast<OrqMainGUI *>(ShellFixture::startTool(ProfilerTool::instance()));
        QVERIFY(gui);
        gui->startSession(1, false);
        QVERIFY(waitUntil([gui] { return gui->system() != nullptr; }, 10000));
        gui->mainWindow()->show();
        QCOMPARE(WindowReceivers::deadControls(gui->mainWindow()), QStringList());
        gui->mainWindow()->hide();
        QCOMPARE(warnings.texts, QStringList());
    }

private:
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
};

CORVETH_TEST_MAIN(TestWindowSessionWiring)
#include "tst_windowsessionwiring.moc"
