// The connection chooser's entries and the reverse-connect requests: what
// the user is offered, what accepting and rejecting do, and the order in
// which one batch of requests is shown.

#include "modaldriver.h"
#include "portal/portalservices.h"
#include "remote/remotelaunchmanager.h"
#include "remote/remotelaunchuilogic.h"
#include "remote/remoteportal.h"
#include "remote/remoteservices.h"
#include "testfixtures.h"
#include "testmain.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Shown
{
    QString text;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
};

// Records the next message box and presses the button with the text.
void pressInNextBox(const QString &button, QList<Shown> *shown)
{
    whenModal<QMessageBox>([button, shown](QMessageBox *box) {
        Shown s;
        s.text = box->text();
        s.icon = box->icon();
        s.format = box->textFormat();
        QAbstractButton *target = nullptr;
        for (QAbstractButton *b : box->buttons()) {
            s.buttons << b->text();
            if (b->text() == button)
                target = b;
        }
        shown->append(s);
        if (target)
            target->click();
        else
            box->reject();
    });
}

} // namespace

class TestRemoteLaunchUiLogic : public QObject
{
    Q_OBJECT

    TestSupport::TemporaryHome home;
    KyrConfig *config = nullptr;
    RecordingTool debugger{QStringLiteral("kyr")};
    RecordingTool profiler{QStringLiteral("orq")};

    QString makeRequestFile(const QString &name)
    {
        const QString path = home.path() + QLatin1Char('/') + name + QStringLiteral(".request");
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("reverse-connect-request\n");
        return path;
    }

    ReverseConnectRequest request(const QString &file, const QString &tool = QString(),
                                  const QString &commandLine = QString(), int status = 0)
    {
        ReverseConnectRequest r;
        RemoteParams::PreTcp connection;
        connection.arguments << QStringLiteral("node<7>");
        connection.requestFile = file;
        r.setConnection(connection);
        r.setTool(tool);
        r.setCommandLine(commandLine);
        r.setStatus(status);
        return r;
    }

private slots:
    void initTestCase()
    {
        MorvaneTool::registerTool(&debugger);
        MorvaneTool::registerTool(&profiler);
        MorvaneTool::setCurrent(&debugger);
        qRegisterMetaType<RemoteConnectionState::Enum>("RemoteConnectionState::Enum");
    }

    void init()
    {
        config = new KyrConfig(home.path() + QStringLiteral("/system.conf"), home.path() + QStringLiteral("/user.conf"));
        debugger.switches = profiler.switches = 0;
    }

    void cleanup()
    {
        RemoteLaunchManager::instance()->turnOff();
        delete RemoteLaunchManager::instance();
        delete config;
        config = nullptr;
    }

    void itemsWithoutConnections()
    {
        RemoteLaunchUiLogic logic;
        logic.setPortal(Portal::instance());
        QCOMPARE(logic.items(), QStringList({QStringLiteral("Off"), QStringLiteral("Configure...")}));
        QCOMPARE(logic.currentIndex(), 0);
        QCOMPARE(logic.itemIndexOf(RemoteLaunchUiLogic::GoBack), -1);
        QCOMPARE(logic.itemIndexOf(RemoteLaunchUiLogic::FirstConnection), -1);
    }

    void itemsWithConnections_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("currentEntry"); // -1: an entry not in the list
        QTest::addColumn<int>("current");
        QTest::newRow("second current") << true << 1 << 4;
        QTest::newRow("first current") << true << 0 << 3;
        QTest::newRow("remote launch off") << false << 1 << 0;
        QTest::newRow("current entry removed") << true << -1 << 0;
    }

    void itemsWithConnections()
    {
        QFETCH(bool, enabled);
        QFETCH(int, currentEntry);
        QFETCH(int, current);
        const QList<RemoteLaunchSettings> list{connectionEntry(QStringLiteral("One"), QStringLiteral("a")),
                                               connectionEntry(QString(), QStringLiteral("me@b"))};
        config->setRemoteLaunchSettings(list);
        config->setCurrentRemoteLaunchSettings(currentEntry < 0 ? connectionEntry(QStringLiteral("x"), QStringLiteral("x"))
                                                                : list.at(currentEntry));
        config->setRemoteLaunchEnabled(enabled);

        RemoteLaunchUiLogic logic;
        QSignalSpy changed(&logic, &RemoteLaunchUiLogic::changed);
        logic.update();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(logic.items(), QStringList({QStringLiteral("Off"), QStringLiteral("Configure..."), QString(),
                                             QStringLiteral("One"), QStringLiteral("me@b")}));
        QVERIFY(logic.items().at(2).isNull()); // the separator
        QCOMPARE(logic.itemIndexOf(RemoteLaunchUiLogic::FirstConnection), 3);
        QCOMPARE(logic.itemIndexOf(RemoteLaunchUiLogic::EndOfConnections), 5);
        QCOMPARE(logic.currentIndex(), current);
    }

    void forwardedPortalOffersOnlyOffAndItsHost()
    {
        config->setRemoteLaunchSettings({connectionEntry(QStringLiteral("One"), QStringLiteral("a"))});
        config->setRemoteLaunchEnabled(false); // a remote portal held while off came by reverse connect
        RemotePortal portal(new PeerConnector({QStringLiteral("wait-close")}));
        RemoteLaunchUiLogic logic;
        logic.setPortal(&portal);
        QVERIFY(RemoteLaunchUiLogic::isForwarded(&portal));
        QCOMPARE(logic.items(), QStringList({QStringLiteral("Off"), QString(), QStringLiteral("peer-host")}));
        QCOMPARE(logic.currentIndex(), 2);
        QCOMPARE(logic.itemIndexOf(RemoteLaunchUiLogic::Configure), -1);
        QCOMPARE(logic.itemIndexOf(RemoteLaunchUiLogic::FirstConnection), -1);
        QSignalSpy configure(&logic, &RemoteLaunchUiLogic::configureClicked);
        logic.clicked(2); // the host entry has no role
        QCOMPARE(configure.count(), 0);
        QVERIFY(!config->remoteLaunchEnabled());
        logic.setPortal(nullptr);
    }

    void configureEmitsAndSeparatorDoesNothing()
    {
        config->setRemoteLaunchSettings({connectionEntry(QStringLiteral("One"), QStringLiteral("a"))});
        RemoteLaunchUiLogic logic;
        logic.update();
        QSignalSpy configure(&logic, &RemoteLaunchUiLogic::configureClicked);
        logic.clicked(logic.itemIndexOf(RemoteLaunchUiLogic::Configure));
        QCOMPARE(configure.count(), 1);
        logic.clicked(2); // separator
        logic.clicked(99);
        QCOMPARE(configure.count(), 1);
        QVERIFY(!config->remoteLaunchEnabled());
    }

    void pickingTheLiveConnectionDoesNotReconnect()
    {
        const RemoteLaunchSettings a = connectionEntry(QStringLiteral("One"), QStringLiteral("me@a"));
        const RemoteLaunchSettings b = connectionEntry(QStringLiteral("Two"), QStringLiteral("me@b"));
        config->setRemoteLaunchSettings({a, b});
        config->setCurrentRemoteLaunchSettings(a);
        config->setRemoteLaunchEnabled(true);
        RemoteLaunchManager *manager = RemoteLaunchManager::instance();
        QSignalSpy changedConnection(manager, &RemoteLaunchManager::connectionChanged);
        auto *portal = new RemotePortal(new PeerConnector(
            {helloStep(), QStringLiteral("serve")},
            {QStringLiteral("ssh"), a.hostName, a.installDirectory, QString(), QString()}));
        portal->setKeepAliveInterval(a.keepAliveInterval);
        manager->setPortal(portal, true);
        QVERIFY(TestSupport::waitForSignals(changedConnection));

        RemoteLaunchUiLogic logic;
        logic.setPortal(Portal::instance());
        QCOMPARE(logic.currentIndex(), 3);
        QSignalSpy aboutToChange(manager, &RemoteLaunchManager::connectionAboutToChange);
        logic.clicked(3);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(aboutToChange.count(), 0);
        QCOMPARE(config->currentRemoteLaunchSettings().id, a.id);

        config->setCurrentRemoteLaunchSettings(b);
        QVERIFY(RemoteLaunchManager::settingsDifferFromConnection());
        config->setRemoteLaunchEnabled(false);
        QVERIFY(RemoteLaunchManager::settingsDifferFromConnection()); // off, yet remote
        logic.setPortal(nullptr);
    }

    void requestTexts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("text");
        QTest::newRow("valid") << 0 << QStringLiteral("./app <b>") << QString()
                               << QStringLiteral("A new Reverse Connect request is available from node<7> for Tavik "
                                                 "kyr.\n\nCommand Line: ./app <b>\n\nDo you want to accept this "
                                                 "request?");
        QTest::newRow("valid without command line")
            << 0 << QString() << QStringLiteral("orq")
            << QStringLiteral("A new Reverse Connect request is available from node<7> for Tavik orq.\n\nDo you "
                              "want to accept this request?");
        QTest::newRow("version") << 3 << QStringLiteral("0.9-2") << QString()
                                 << QStringLiteral("The Reverse Connect request file has incompatible version "
                                                   "'0.9-2'.\n\nFile: /f.request\n\nThe request is not valid and can "
                                                   "only be rejected.");
        QTest::newRow("format") << 2 << QString() << QString()
                                << QStringLiteral("The Reverse Connect request file has an invalid format.\n\nFile: "
                                                  "/f.request\n\nThe request is not valid and can only be "
                                                  "rejected.");
    }

    void requestTexts()
    {
        QFETCH(int, status);
        QFETCH(QString, commandLine);
        QFETCH(QString, tool);
        QFETCH(QString, text);
        const ReverseConnectRequest r = request(QStringLiteral("/f.request"), tool, commandLine, status);
        MorvaneTool *t = tool.isEmpty() ? MorvaneTool::current() : MorvaneTool::findTool(tool);
        QCOMPARE(RemoteLaunchUiLogic::requestText(r, t), text);
    }

    void rejectThenAcceptInOneBatch()
    {
        RemoteLaunchUiLogic logic;
        logic.setReverseConnectEnabled(true);
        QVERIFY(logic.isReverseConnectEnabled());
        const QString first = makeRequestFile(QStringLiteral("first"));
        const QString second = makeRequestFile(QStringLiteral("second"));
        const QString third = makeRequestFile(QStringLiteral("third"));

        QList<Shown> shown;
        pressInNextBox(QStringLiteral("Reject"), &shown);
        QTimer::singleShot(0, this, [&] { pressInNextBox(QStringLiteral("Accept"), &shown); });
        QSignalSpy state(RemoteLaunchManager::instance(), &RemoteLaunchManager::connectionStateChanged);
        logic.onReverseConnectionsAvailable({request(first, QString(), QStringLiteral("./a")),
                                             request(second, QStringLiteral("orq"), QStringLiteral("./b")),
                                             request(third)});
        QCOMPARE(shown.size(), 2); // the third is dropped after an accepted one
        QVERIFY(shown.at(0).text.contains(QStringLiteral("Command Line: ./a")));
        QCOMPARE(shown.at(0).format, Qt::PlainText);
        QCOMPARE(shown.at(0).icon, QMessageBox::Information);
        QVERIFY(shown.at(0).buttons.contains(QStringLiteral("Accept")));
        QVERIFY(!QFile::exists(first));  // Reject removes the request file
        QVERIFY(QFile::exists(second));  // Accept leaves it to the connection
        QVERIFY(QFile::exists(third));
        // The second names the other tool: the forward waits for the switch.
        QCOMPARE(profiler.switches, 1);
        QVERIFY(RemoteLaunchManager::instance()->hasPendingForward());
        QCOMPARE(RemoteLaunchManager::instance()->requestFile(), second);
        QCOMPARE(state.count(), 0);
        QVERIFY(logic.pendingRequests().isEmpty());
    }

    void acceptForTheCurrentToolForwardsAtOnce()
    {
        RemoteLaunchUiLogic logic;
        logic.setReverseConnectEnabled(true);
        const QString file = makeRequestFile(QStringLiteral("now"));
        QList<Shown> shown;
        pressInNextBox(QStringLiteral("Accept"), &shown);
        QSignalSpy state(RemoteLaunchManager::instance(), &RemoteLaunchManager::connectionStateChanged);
        logic.onReverseConnectionsAvailable({request(file)});
        QCOMPARE(shown.size(), 1);
        QCOMPARE(debugger.switches, 0);
        QVERIFY(!RemoteLaunchManager::instance()->hasPendingForward());
        QVERIFY(state.count() > 0); // doForward ran (the local portal opens no tunnel here)
    }

    void invalidRequestCanOnlyBeRejected()
    {
        RemoteLaunchUiLogic logic;
        logic.setReverseConnectEnabled(true);
        const QString file = makeRequestFile(QStringLiteral("bad"));
        QList<Shown> shown;
        QSignalSpy help(&logic, &RemoteLaunchUiLogic::launchAssistant);
        pressInNextBox(QStringLiteral("Help"), &shown);
        QTimer::singleShot(0, this, [&] { pressInNextBox(QStringLiteral("Reject"), &shown); });
        logic.onReverseConnectionsAvailable({request(file, QStringLiteral("nosuchtool"), QStringLiteral("./a"))});
        QCOMPARE(shown.size(), 2); // shown again after Help
        QCOMPARE(help.count(), 1);
        QCOMPARE(help.at(0).at(0).toString(), QString::fromLatin1(RemoteLaunchUiLogic::helpPage));
        QVERIFY(shown.at(0).text.startsWith(
            QStringLiteral("The Reverse Connect request file has invalid tool 'nosuchtool'.")));
        QVERIFY(!shown.at(0).buttons.contains(QStringLiteral("Accept")));
        QCOMPARE(shown.at(0).icon, QMessageBox::Warning);
        QVERIFY(!QFile::exists(file));
    }

    void requestTakenByAnotherFrontEnd()
    {
        RemoteLaunchUiLogic logic;
        logic.setReverseConnectEnabled(true);
        QList<Shown> shown;
        pressInNextBox(QStringLiteral("Accept"), &shown);
        QTimer::singleShot(0, this, [&] { pressInNextBox(QStringLiteral("OK"), &shown); });
        logic.onReverseConnectionsAvailable({request(home.path() + QStringLiteral("/gone.request"))});
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(1).text, QStringLiteral("The Reverse Connect request has already been accepted by another "
                                                  "instance of Tavik kyr."));
        QVERIFY(!RemoteLaunchManager::instance()->hasPendingForward());
    }

    void disabledIgnoresRequests()
    {
        RemoteLaunchUiLogic logic;
        const QString file = makeRequestFile(QStringLiteral("ignored"));
        logic.onReverseConnectionsAvailable({request(file)}); // no box is shown
        logic.setReverseConnectEnabled(true);
        QVERIFY(logic.pendingRequests().isEmpty()); // switching empties the list
        QVERIFY(QFile::exists(file));
    }
};

CORVETH_TEST_SERVICES(TestRemoteLaunchUiLogic, registerPortalServices(); registerRemoteServices();)
CORVETH_TEST_MAIN(TestRemoteLaunchUiLogic)
#include "tst_remotelaunchuilogic.moc"
