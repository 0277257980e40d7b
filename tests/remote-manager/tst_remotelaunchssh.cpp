// The manager's configured connection and the connection test, each the
// whole way: the remote portal's SSH connector runs a stand-in for the
// remote-exec script (it plays the SSH client for made-up hosts and runs the
// remote command through a shell), whose libexec/kyr-remoted starts the
// scripted daemon.

#include "modaldriver.h"
#include "remote/autoterminalwidget.h"
#include "remote/connectingtoremotehostdialog.h"
#include "remote/remoteconnectionsdialog.h"
#include "remote/remotelaunchmanager.h"
#include "remote/remotelaunchoptions.h"
#include "remote/remoteportal.h"
#include "remote/testremotelaunchdialog.h"
#include "testfixtures.h"
#include "testmain.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

bool writeExecutable(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text.toLocal8Bit());
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

class TestRemoteLaunchSsh : public QObject
{
    Q_OBJECT

    TestSupport::TemporaryHome home;
    QTemporaryDir dir;
    QString install;
    KyrConfig *config = nullptr;
    RecordingTool tool{QStringLiteral("kyr")};

    QString path(const QString &name) const { return dir.filePath(name); }

    void writeDaemonScript(const QStringList &steps)
    {
        QFile script(path(QStringLiteral("daemon-script")));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(steps.join(QLatin1Char('\n')).toUtf8() + '\n');
    }

    RemoteLaunchSettings settingsFor(const QString &host)
    {
        RemoteLaunchSettings s;
        s.hostName = host;
        s.installDirectory = install;
        s.keepAliveInterval = -30;
        return s;
    }

private slots:
    void initTestCase()
    {
        MorvaneTool::registerTool(&tool);
        MorvaneTool::setCurrent(&tool);
        qRegisterMetaType<RemoteConnectionState::Enum>("RemoteConnectionState::Enum");
        QVERIFY(dir.isValid());
        install = path(QStringLiteral("install"));
        QVERIFY(QDir().mkpath(install + QStringLiteral("/libexec")));
        QVERIFY(writeExecutable(path(QStringLiteral("remote-exec")), QStringLiteral(
            "#!/bin/sh\n"
            "printf '%s\\n' \"$@\" > '%1/ssh-words'\n"
            "while [ $# -gt 0 ]; do\n"
            "    if [ \"$1\" = \"--\" ]; then host=$2; shift 2; break; fi\n"
            "    shift\n"
            "done\n"
            "case $host in\n"
            "unreachable)\n"
            "    echo \"ssh: connect to host unreachable port 22: Connection refused\" >&2\n"
            "    exit 255 ;;\n"
            "locked)\n"
            "    stty -echo </dev/tty; printf \"me@locked's password: \" >&2\n"
            "    read answer </dev/tty; stty echo </dev/tty\n"
            "    if [ \"$answer\" != \"open sesame\" ]; then echo \"Permission denied.\" >&2; exit 255; fi ;;\n"
            "esac\n"
            "exec /bin/sh -c \"$*\"\n").arg(dir.path())));
        QVERIFY(writeExecutable(install + QStringLiteral("/libexec/kyr-remoted"), QStringLiteral(
            "#!/bin/sh\n"
            "exec '%2' --script '%1/daemon-script'\n").arg(dir.path(), TestSupport::peerProgram(QStringLiteral("daemon-peer")))));
        qputenv("KYR_REMOTE_EXEC_SCRIPT", path(QStringLiteral("remote-exec")).toLocal8Bit());
    }

    void init()
    {
        config = new KyrConfig(home.path() + QStringLiteral("/system.conf"), home.path() + QStringLiteral("/user.conf"));
        QFile::remove(path(QStringLiteral("ssh-words")));
    }

    void cleanup()
    {
        RemoteLaunchManager::instance()->turnOff();
        delete RemoteLaunchManager::instance();
        delete config;
        config = nullptr;
    }

    void configuredConnection()
    {
        writeDaemonScript({helloStep(), QStringLiteral("serve")});
        const RemoteLaunchSettings settings = settingsFor(QStringLiteral("cluster"));
        config->setRemoteLaunchSettings({settings});
        config->setCurrentRemoteLaunchSettings(settings);
        config->setRemoteLaunchEnabled(true);
        RemoteLaunchManager *manager = RemoteLaunchManager::instance();
        QSignalSpy changed(manager, &RemoteLaunchManager::connectionChanged);

        RemoteLaunchManager::requestConnect();
        QVERIFY(TestSupport::waitForSignals(changed, 1, 20000));
        QVERIFY(RemoteLaunchManager::isConnected());
        QVERIFY(!RemoteLaunchManager::isRemote(manager));
        QVERIFY(!RemoteLaunchManager::settingsDifferFromConnection());

        QFile words(path(QStringLiteral("ssh-words")));
        QVERIFY(words.open(QIODevice::ReadOnly));
        const QList<QByteArray> sshWords = words.readAll().split('\n');
        QVERIFY(sshWords.contains("-C")); // the manager's extra SSH argument
        QVERIFY(sshWords.contains("cluster"));

        // Another keep-alive interval no longer matches the live connection.
        RemoteLaunchSettings other = settings;
        other.keepAliveInterval = 30;
        config->setCurrentRemoteLaunchSettings(other);
        QVERIFY(RemoteLaunchManager::settingsDifferFromConnection());
    }

    void editingTheActiveConnectionAndRestarting()
    {
        writeDaemonScript({helloStep(), QStringLiteral("serve")});
        const RemoteLaunchSettings settings = settingsFor(QStringLiteral("cluster"));
        config->setRemoteLaunchSettings({settings});
        config->setCurrentRemoteLaunchSettings(settings);
        config->setRemoteLaunchEnabled(true);
        QSignalSpy changed(RemoteLaunchManager::instance(), &RemoteLaunchManager::connectionChanged);

        RemoteConnectionsDialog dialog;
        whenModal<RemoteLaunchOptions>([](RemoteLaunchOptions *editor) {
            editor->findChild<QLineEdit *>(QStringLiteral("hostname"))->setText(QStringLiteral("cluster2"));
            editor->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
        });
        answerMessageBox(QMessageBox::Yes);
        dialog.editConnection();
        QCOMPARE(config->currentRemoteLaunchSettings().hostName, QStringLiteral("cluster2"));
        QCOMPARE(config->remoteLaunchSettings().at(0).hostName, QStringLiteral("cluster2"));

        QVERIFY(TestSupport::waitForSignals(changed, 1, 20000));
        QFile words(path(QStringLiteral("ssh-words")));
        QVERIFY(words.open(QIODevice::ReadOnly));
        QVERIFY(words.readAll().split('\n').contains("cluster2"));
    }

    void unreachableHostFails()
    {
        const RemoteLaunchSettings settings = settingsFor(QStringLiteral("unreachable"));
        config->setCurrentRemoteLaunchSettings(settings);
        config->setRemoteLaunchEnabled(true);
        RemoteLaunchManager *manager = RemoteLaunchManager::instance();
        manager->doConnect();
        ConnectingToRemoteHostDialog *dialog = manager->connectingDialog();
        QVERIFY(dialog);
        QVERIFY(TestSupport::waitUntil([&] { return dialog->buttonBox()->button(QDialogButtonBox::Ok); }, 20000));
        QVERIFY2(dialog->message().startsWith(QStringLiteral("Connection to unreachable failed.\n\n")),
                 qPrintable(dialog->message()));
        QVERIFY(!dialog->discardCheckBox()->isVisible()); // no request file to discard

        QSignalSpy spy(manager, &RemoteLaunchManager::connectionStateChanged);
        dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        QVERIFY(TestSupport::waitUntil([&] { return spy.count() >= 3; }));
        QVERIFY(!RemoteLaunchManager::isConnected());
        QVERIFY(!config->remoteLaunchEnabled());
    }

    void connectionTestReportsSuccess()
    {
        writeDaemonScript({helloStep(), QStringLiteral("serve")});
        TestRemoteLaunchDialog dialog(settingsFor(QStringLiteral("cluster")));
        dialog.startTest();
        QVERIFY(dialog.timer()->isActive());
        QVERIFY(TestSupport::waitUntil([&] { return dialog.buttonBox()->button(QDialogButtonBox::Ok); }, 20000));
        QVERIFY2(dialog.label()->text().startsWith(QStringLiteral("Vedavo Devoze test completed successfully.")),
                 qPrintable(dialog.label()->text()));
        QVERIFY(!dialog.timer()->isActive());
    }

    void connectionTestFailure()
    {
        TestRemoteLaunchDialog dialog(settingsFor(QStringLiteral("unreachable")));
        dialog.startTest();
        QVERIFY(TestSupport::waitUntil([&] { return dialog.buttonBox()->button(QDialogButtonBox::Ok); }, 20000));
        QVERIFY2(dialog.label()->text().startsWith(QStringLiteral("Vedavo Devoze test failed.\n\n")),
                 qPrintable(dialog.label()->text()));
    }

    void passwordPromptPausesTheTest()
    {
        writeDaemonScript({helloStep(), QStringLiteral("serve")});
        TestRemoteLaunchDialog dialog(settingsFor(QStringLiteral("locked")));
        dialog.startTest();
        QVERIFY(TestSupport::waitUntil([&] { return dialog.terminalWidget()->promptCount() > 0; }, 20000));
        QVERIFY(!dialog.timer()->isActive());
        QVERIFY(dialog.terminalWidget()->isTerminalVisible());
    }
};

CORVETH_TEST_MAIN(TestRemoteLaunchSsh)
#include "tst_remotelaunchssh.moc"
