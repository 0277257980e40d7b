// The connection manager against the scripted daemon: connecting, the
// time-out, cancelling, going back and turning off, and a reverse
// connection that may apply only the command line the user approved.

#include "common/processeventsfor.h"
#include "libs/util-gui/filedialog.h"
#include "modaldriver.h"
#include "portal/portalservices.h"
#include "remote/autoterminalwidget.h"
#include "remote/connectingtoremotehostdialog.h"
#include "remote/remotelaunchmanager.h"
#include "remote/remoteportal.h"
#include "remote/remoteservices.h"
#include "testfixtures.h"
#include "testmain.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

namespace {

QList<int> states(const QSignalSpy &spy)
{
    QList<int> result;
    for (const QList<QVariant> &args : spy)
        result << args.at(0).toInt();
    return result;
}

QStringList served() { return {helloStep(), QStringLiteral("serve")}; }

} // namespace

class TestRemoteLaunchManager : public QObject
{
    Q_OBJECT

    TestSupport::TemporaryHome home;
    KyrConfig *config = nullptr;
    RecordingTool tool{QStringLiteral("kyr")};
    RemoteLaunchManager *manager = nullptr;

    RemotePortal *peerPortal(const QStringList &steps)
    {
        return new RemotePortal(new PeerConnector(steps, {QStringLiteral("ssh"), QStringLiteral("peer-host")}));
    }

    // Confirms the manager's dialog in its final state.
    void confirm()
    {
        QVERIFY(manager->connectingDialog());
        QPushButton *ok = manager->connectingDialog()->buttonBox()->button(QDialogButtonBox::Ok);
        QVERIFY(ok);
        ok->click();
    }

private slots:
    void initTestCase()
    {
        MorvaneTool::registerTool(&tool);
        MorvaneTool::setCurrent(&tool);
        qRegisterMetaType<RemoteConnectionState::Enum>("RemoteConnectionState::Enum");
    }

    void init()
    {
        config = new KyrConfig(home.path() + QStringLiteral("/system.conf"), home.path() + QStringLiteral("/user.conf"));
        manager = RemoteLaunchManager::instance();
        tool.parsed.clear();
        tool.parseCalled = false;
        tool.parseError.clear();
        qunsetenv("KYR_REMOTE_CONNECTION_TIMEOUT");
        qunsetenv("KYR_KEEP_REMOTE_TERMINAL");
    }

    void cleanup()
    {
        manager->turnOff();
        delete manager;
        manager = nullptr;
        delete config;
        config = nullptr;
    }

    void timeoutFromTheEnvironment_data()
    {
        QTest::addColumn<QByteArray>("kyr");
        QTest::addColumn<QByteArray>("morvane");
        QTest::addColumn<int>("expected");
        QTest::newRow("unset") << QByteArray() << QByteArray() << 60000;
        QTest::newRow("5000") << QByteArray("5000") << QByteArray() << 5000;
        QTest::newRow("not a number") << QByteArray("soon") << QByteArray() << 60000;
        QTest::newRow("third prefix") << QByteArray() << QByteArray("1500") << 1500;
        QTest::newRow("first prefix wins") << QByteArray("700") << QByteArray("1500") << 700;
    }

    void timeoutFromTheEnvironment()
    {
        QFETCH(QByteArray, kyr);
        QFETCH(QByteArray, morvane);
        QFETCH(int, expected);
        kyr.isNull() ? qunsetenv("KYR_REMOTE_CONNECTION_TIMEOUT") : qputenv("KYR_REMOTE_CONNECTION_TIMEOUT", kyr);
        morvane.isNull() ? qunsetenv("MORVANE_REMOTE_CONNECTION_TIMEOUT")
                         : qputenv("MORVANE_REMOTE_CONNECTION_TIMEOUT", morvane);
        QCOMPARE(RemoteLaunchManager::connectionTimeoutMs(), expected);
        qunsetenv("KYR_REMOTE_CONNECTION_TIMEOUT");
        qunsetenv("MORVANE_REMOTE_CONNECTION_TIMEOUT");
    }

    void approvedArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("match");
        QTest::newRow("same words") << QStringList{"--mem", "./app", "a b"} << QStringLiteral("--mem ./app \"a b\"")
                                    << true;
        QTest::newRow("nothing") << QStringList() << QString() << true;
        QTest::newRow("extra word") << QStringList{"./app", "--evil"} << QStringLiteral("./app") << false;
        QTest::newRow("words regrouped") << QStringList{"./app", "a b"} << QStringLiteral("./app a b") << false;
        QTest::newRow("none approved") << QStringList{"./app"} << QString() << false;
    }

    void approvedArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, commandLine);
        QFETCH(bool, match);
        QCOMPARE(RemoteLaunchManager::argumentsMatchCommandLine(arguments, commandLine), match);
    }

    void turnOffWhileLocalDoesNothing()
    {
        QSignalSpy spy(manager, &RemoteLaunchManager::connectionStateChanged);
        manager->turnOff();
        QCOMPARE(spy.count(), 0);
        QVERIFY(!RemoteLaunchManager::isConnected());
    }

    void connectThenTurnOff()
    {
        config->setRemoteLaunchEnabled(true);
        QSignalSpy spy(manager, &RemoteLaunchManager::connectionStateChanged);
        QSignalSpy changed(manager, &RemoteLaunchManager::connectionChanged);
        RemotePortal *portal = peerPortal(served());
        manager->setPortal(portal, true);
        QVERIFY(manager->connectingDialog());
        QVERIFY(manager->timer().isActive());
        QCOMPARE(Portal::instance(), portal);
        QVERIFY(!FileDialog::allFilesLocal());

        QVERIFY(TestSupport::waitForSignals(changed));
        QCOMPARE(states(spy), QList<int>({0, 1}));
        QVERIFY(!manager->timer().isActive());
        QVERIFY(!manager->connectingDialog());
        QVERIFY(!RemoteLaunchManager::isRemote(manager));
        QCOMPARE(manager->hostName(), QStringLiteral("peer-host"));

        QPointer<RemotePortal> watch(portal);
        manager->turnOff();
        QCOMPARE(states(spy), QList<int>({0, 1, 0, 1}));
        QVERIFY(!watch);
        QVERIFY(!RemoteLaunchManager::isConnected());
        QVERIFY(!config->remoteLaunchEnabled());
        QVERIFY(!qobject_cast<RemotePortal *>(Portal::instance()));
    }

    void keptTerminalDialogGoesBackWhenConfirmed()
    {
        qputenv("KYR_KEEP_REMOTE_TERMINAL", "1");
        config->setRemoteLaunchEnabled(true);
        QSignalSpy changed(manager, &RemoteLaunchManager::connectionChanged);
        QPointer<RemotePortal> portal(peerPortal(served()));
        manager->setPortal(portal, true);
        QVERIFY(TestSupport::waitForSignals(changed));
        QVERIFY(manager->connectingDialog());
        QCOMPARE(manager->connectingDialog()->message(), QStringLiteral("Connected to peer-host."));

        QSignalSpy spy(manager, &RemoteLaunchManager::connectionStateChanged);
        confirm();
        QVERIFY(TestSupport::waitUntil([&] { return !RemoteLaunchManager::isConnected(); }));
        QCOMPARE(states(spy), QList<int>({2, 0, 1}));
        QVERIFY(!portal);
        QVERIFY(!config->remoteLaunchEnabled());
    }

    void timeoutFailsAndConfirmGoesBack()
    {
        qputenv("KYR_REMOTE_CONNECTION_TIMEOUT", "200");
        config->setRemoteLaunchEnabled(true);
        QSignalSpy spy(manager, &RemoteLaunchManager::connectionStateChanged);
        QPointer<RemotePortal> portal(peerPortal({QStringLiteral("wait-close")}));
        manager->setPortal(portal, true);
        ConnectingToRemoteHostDialog *dialog = manager->connectingDialog();
        QVERIFY(dialog);
        QVERIFY(TestSupport::waitUntil([&] { return dialog->buttonBox()->button(QDialogButtonBox::Ok); }));
        QCOMPARE(dialog->message(), QStringLiteral("Connection to peer-host failed.\n\nConnection Timed Out"));
        QVERIFY(portal); // kept until the user confirms
        QCOMPARE(states(spy), QList<int>({0}));

        confirm();
        QVERIFY(TestSupport::waitUntil([&] { return !portal; }));
        QVERIFY(TestSupport::waitUntil([&] { return spy.count() >= 4; }));
        QCOMPARE(states(spy), QList<int>({0, 2, 0, 1}));
        QVERIFY(!config->remoteLaunchEnabled());
        QVERIFY(!RemoteLaunchManager::isConnected());
    }

    void promptStopsTheTimeout()
    {
        config->setRemoteLaunchEnabled(true);
        manager->setPortal(peerPortal({QStringLiteral("wait-close")}), true);
        QVERIFY(manager->timer().isActive());
        emit manager->connectingDialog()->terminalWidget()->newPrompt();
        QVERIFY(!manager->timer().isActive());
        emit manager->connectingDialog()->terminalWidget()->returnPressed();
        QVERIFY(manager->timer().isActive());
        QCOMPARE(manager->timer().interval(), 60000);
    }

    void cancelIgnoresALateSuccess()
    {
        config->setRemoteLaunchEnabled(true);
        QSignalSpy changed(manager, &RemoteLaunchManager::connectionChanged);
        RemotePortal *portal = peerPortal({QStringLiteral("pause 200"), helloStep(), QStringLiteral("serve")});
        manager->setPortal(portal, true);
        manager->connectingDialog()->cancelButton()->click();
        QVERIFY(manager->isCancelled());
        QCOMPARE(manager->connectingDialog()->message(), QStringLiteral("Connection to peer-host cancelled."));
        QVERIFY(!manager->timer().isActive());
        QVERIFY(TestSupport::waitUntil([&] { return portal->isConnected(); }));
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
        QVERIFY(manager->connectingDialog());
    }

    void reverseConnectArguments_data()
    {
        QTest::addColumn<QString>("farArguments"); // "reverse connect args" of the handshake
        QTest::addColumn<QString>("approved");     // the accepted request's command line
        QTest::addColumn<QString>("toolError");
        QTest::addColumn<bool>("applies");
        QTest::addColumn<QString>("message");
        QTest::newRow("approved") << QStringLiteral("--mem,./app") << QStringLiteral("--mem ./app") << QString()
                                  << true << QString();
        QTest::newRow("differs from the approved line")
            << QStringLiteral("--mem,./app,--evil") << QStringLiteral("--mem ./app") << QString() << false
            << QStringLiteral("differs from the accepted request's command line");
        QTest::newRow("tool refuses") << QStringLiteral("--bad") << QStringLiteral("--bad")
                                      << QStringLiteral("unknown option --bad") << false
                                      << QStringLiteral("Argument error: unknown option --bad");
    }

    void reverseConnectArguments()
    {
        QFETCH(QString, farArguments);
        QFETCH(QString, approved);
        QFETCH(QString, toolError);
        QFETCH(bool, applies);
        QFETCH(QString, message);

        config->setRemoteLaunchEnabled(false); // a reverse connection, not the configured one
        tool.parseError = toolError;
        QTemporaryFile requestFile(home.path() + QStringLiteral("/XXXXXX.request"));
        QVERIFY(requestFile.open());
        requestFile.setAutoRemove(false);

        ReverseConnectRequest request;
        request.setCommandLine(approved);
        RemoteParams::PreTcp connection;
        connection.arguments << QStringLiteral("node7");
        connection.requestFile = requestFile.fileName();
        request.setConnection(connection);
        manager->doForward(request, true); // remembered as approved; waits for a tool switch
        QVERIFY(manager->hasPendingForward());

        int asked = 0;
        connect(manager, &RemoteLaunchManager::applyReverseConnectArgs, this, [&] {
            ++asked;
            return true;
        });
        QSignalSpy changed(manager, &RemoteLaunchManager::connectionChanged);
        RemotePortal *portal = peerPortal({helloStep({QStringLiteral("reverse connect args=list:") + farArguments}),
                                           QStringLiteral("serve")});
        auto *connector = static_cast<PeerConnector *>(portal->connector());
        manager->setPortal(portal, true);
        QVERIFY(RemoteLaunchManager::isRemote(manager));

        if (applies) {
            QVERIFY(TestSupport::waitForSignals(changed));
            QCOMPARE(tool.parsed, farArguments.split(QLatin1Char(',')));
            QCOMPARE(asked, 1);
            QVERIFY(manager->requestFile().isEmpty());
            QVERIFY(QFile::exists(requestFile.fileName()));
            disconnect(manager, &RemoteLaunchManager::applyReverseConnectArgs, this, nullptr);
            QFile::remove(requestFile.fileName());
            return;
        }

        ConnectingToRemoteHostDialog *dialog = manager->connectingDialog();
        QVERIFY(TestSupport::waitUntil([&] { return dialog->buttonBox()->button(QDialogButtonBox::Ok); }));
        QVERIFY2(dialog->message().contains(message), qPrintable(dialog->message()));
        QVERIFY(dialog->message().startsWith(QStringLiteral("Connection to peer-host failed.\n\nArgument error: ")));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(asked, 0);
        QCOMPARE(tool.parseCalled, toolError.isEmpty() ? false : true);
        // The one who started the reverse connection reads why on the far side.
        QVERIFY(TestSupport::waitUntil([&] {
            return QString::fromLocal8Bit(connector->process().readAllStandardError()).contains(
                dialog->message().mid(QStringLiteral("Connection to peer-host failed.\n\nArgument error: ").size()));
        }, 5000));
        // The connection itself was made, so the request counts as taken:
        // no discarding is offered and the file stays.
        QVERIFY(!dialog->isDiscardRequested());
        confirm();
        QVERIFY(QFile::exists(requestFile.fileName()));
        QFile::remove(requestFile.fileName());
        QVERIFY(TestSupport::waitUntil([&] { return !RemoteLaunchManager::isConnected(); }));
        disconnect(manager, &RemoteLaunchManager::applyReverseConnectArgs, this, nullptr);
    }

    void failedReverseConnectionOffersDiscard()
    {
        qputenv("KYR_REMOTE_CONNECTION_TIMEOUT", "200");
        config->setRemoteLaunchEnabled(false);
        QTemporaryFile requestFile(home.path() + QStringLiteral("/XXXXXX.request"));
        QVERIFY(requestFile.open());
        requestFile.setAutoRemove(false);
        ReverseConnectRequest request;
        RemoteParams::PreTcp connection;
        connection.arguments << QStringLiteral("node7");
        connection.requestFile = requestFile.fileName();
        request.setConnection(connection);
        manager->doForward(request, true);

        manager->setPortal(peerPortal({QStringLiteral("wait-close")}), true);
        ConnectingToRemoteHostDialog *dialog = manager->connectingDialog();
        QVERIFY(TestSupport::waitUntil([&] { return dialog->buttonBox()->button(QDialogButtonBox::Ok); }));
        QVERIFY(dialog->discardCheckBox()->isVisible());
        QVERIFY(dialog->isDiscardRequested());
        confirm();
        QVERIFY(!QFile::exists(requestFile.fileName()));
        QVERIFY(manager->requestFile().isEmpty());
    }

    void tunnelKeepsItsParentAndGoesBackToIt()
    {
        config->setRemoteLaunchEnabled(true);
        QSignalSpy changed(manager, &RemoteLaunchManager::connectionChanged);
        // The far daemon answers "forward", then the tunnelled daemon shakes
        // hands over the same pipe and is served too (until the tunnel's
        // "quit"); serving then goes on for the parent.
        QPointer<RemotePortal> parent(peerPortal({helloStep(), QStringLiteral("serve until=forward"), helloStep(),
                                                  QStringLiteral("serve"), QStringLiteral("serve")}));
        manager->setPortal(parent, true);
        QVERIFY(TestSupport::waitForSignals(changed));

        connect(manager, &RemoteLaunchManager::applyReverseConnectArgs, this, [] { return true; });
        ReverseConnectRequest request;
        RemoteParams::PreTcp connection;
        connection.arguments << QStringLiteral("node7");
        connection.requestFile = home.path() + QStringLiteral("/t.request");
        request.setConnection(connection);
        manager->doForward(request, false);
        QPointer<RemotePortal> tunnel(manager->portal());
        QVERIFY(tunnel && tunnel != parent);
        QCOMPARE(tunnel->tunnelParentPortal(), parent.data());
        QVERIFY(TestSupport::waitForSignals(changed, 2));
        QVERIFY(RemoteLaunchManager::isRemote(manager));
        QVERIFY(parent); // kept alive for the tunnel
        QCOMPARE(Portal::instance(), tunnel.data());

        manager->goBack(false);
        QVERIFY(!tunnel);
        QCOMPARE(manager->portal(), parent.data());
        QCOMPARE(Portal::instance(), parent.data());
        QVERIFY(TestSupport::waitForSignals(changed, 3)); // the parent announces success again
        QVERIFY(!RemoteLaunchManager::isRemote(manager));
        disconnect(manager, &RemoteLaunchManager::applyReverseConnectArgs, this, nullptr);
    }

    void pendingForwardWaitsForTheEventPump()
    {
        ReverseConnectRequest request;
        RemoteParams::PreTcp connection;
        connection.arguments << QStringLiteral("node7");
        connection.requestFile = home.path() + QStringLiteral("/x.request");
        request.setConnection(connection);
        QVERIFY(!manager->doPendingForward()); // nothing pending yet
        manager->doForward(request, true);
        QCOMPARE(manager->requestFile(), connection.requestFile);

        QSignalSpy spy(manager, &RemoteLaunchManager::connectionStateChanged);
        bool insidePump = false;
        QTimer::singleShot(5, this, [&] {
            insidePump = isProcessingEventsFor();
            manager->doPendingForward();
        });
        processEventsFor(50);
        QVERIFY(insidePump);
        QCOMPARE(spy.count(), 0);
        QVERIFY(manager->hasPendingForward());
        QVERIFY(TestSupport::waitUntil([&] { return !manager->hasPendingForward(); }));
        // The local portal opens no tunnel here: the front end stays local.
        QVERIFY(spy.count() >= 2);
        QVERIFY(!RemoteLaunchManager::isConnected());
    }
};

CORVETH_TEST_SERVICES(TestRemoteLaunchManager, registerPortalServices(); registerRemoteServices();)
CORVETH_TEST_MAIN(TestRemoteLaunchManager)
#include "tst_remotelaunchmanager.moc"
