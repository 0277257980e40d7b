// A reverse-connect request accepted in one tool's window for the other
// tool: the window switches to that tool, and the connection the request
// asks for is then made.

#include "app/services.h"
#include "config/morvanetool.h"
#include "modalanswers.h"
#include "remote/remotelaunchmanager.h"
#include "remote/remotelaunchuilogic.h"
#include "shellfixture.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

using namespace TestSupport;

// Hands the debugger's window a reverse-connect request meant for the profiler, accepts it in the
// message box, and follows it until the connection is made. Accepting starts a switch of tools
// that ends later, from the event loop; until then the launch manager holds the request as a
// pending forward. The checks therefore come in order: held, switched, forwarded.
class TestReverseConnectSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<ShellFixture::Home>();
        MorvaneTool::registerTool(DebuggerTool::instance());
        MorvaneTool::registerTool(ProfilerTool::instance());
    }
    void cleanup()
    {
        // A case that failed early can arrive here in the middle of a switch, which is let finish
        // before the tool is stopped.
        QVERIFY(waitUntil([] { return !MorvaneToolWithLogic::isSwitchPending(); }));
        ShellFixture::stopTool();
    }

    void requestForTheOtherToolConnectsAfterTheSwitch();

private:
    std::unique_ptr<ShellFixture::Home> m_home;
};

void TestReverseConnectSwitch::requestForTheOtherToolConnectsAfterTheSwitch()
{
    MainGUI *gui = ShellFixture::startTool(DebuggerTool::instance());
    QVERIFY(gui && gui->remoteLaunchUiLogic());
    RemoteLaunchUiLogic *logic = gui->remoteLaunchUiLogic();
    logic->setReverseConnectEnabled(true);
    const QString file = m_home->path() + QStringLiteral("/job.request");
    {
        // Opening for writing creates the file, empty, and the end of the block closes it before
        // the request names it.
        QFile request(file);
        QVERIFY(request.open(QIODevice::WriteOnly));
    }
    ReverseConnectRequest request;
    RemoteParams::PreTcp connection;
    connection.arguments << QStringLiteral("node7");
    connection.requestFile = file;
    request.setConnection(connection);
    request.setTool(ProfilerTool::instance()->toolName());
    QStringList shown;
    // Set up before the request is delivered, since the box is answered while that call is still
    // running. The texts are kept to check afterwards that one box came and that it named the
    // profiler.
    whenModal<QMessageBox>([&shown](QMessageBox *box) {
        shown << box->text();
        for (QAbstractButton *button : box->buttons())
            if (button->text() == QLatin1String("Accept"))
                button->click();
    });
    RemoteLaunchManager *manager = RemoteLaunchManager::instance();
    QSignalSpy state(manager, &RemoteLaunchManager::connectionStateChanged);
    logic->onReverseConnectionsAvailable({request});
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown.first().contains(ProfilerTool::instance()->productName()));
    // The forward waits for the switch ...
    QVERIFY(manager->hasPendingForward());
    // The spy has listened since before the request, so zero means that accepting it began no
    // connection in the debugger's window.
    QCOMPARE(state.count(), 0);
    // The profiler can be current before its window exists, so the window is tested for null and
    // then for being built.
    QVERIFY(waitUntil([] {
        return !MorvaneToolWithLogic::isSwitchPending() && MorvaneTool::current() == ProfilerTool::instance()
            && ProfilerTool::instance()->mainGUI() && ProfilerTool::instance()->mainGUI()->isBuilt();
    }));
    // ... and runs once the profiler's window is up (the local portal opens
    // no tunnel here: the front end stays local).
    QVERIFY(waitUntil([manager] { return !manager->hasPendingForward(); }));
    QVERIFY(state.count() >= 2);
    // The file's path ties the connection to this request.
    QCOMPARE(manager->requestFile(), file);
}

CORVETH_TEST_MAIN(TestReverseConnectSwitch)
CORVETH_TEST_SERVICES(TestReverseConnectSwitch, registerProgramServices();)
#include "tst_reverseconnectswitch.moc"
