// The SSH connector end to end. A stand-in for the remote-exec script plays
// the SSH client: it records the words it gets, answers for made-up hosts
// ("unreachable" fails like a refused connection, "locked" asks for a
// password on its standard error and reads the answer from its terminal, as
// the SSH client does), prints a banner and runs the remote command line through a shell,
// as the far login shell would. The installation's libexec/kyr-remoted is a
// small wrapper that records its arguments and runs the scripted daemon.
#include "libs/util-gui/terminal.h"
#include "libs/util-gui/terminalwidget.h"
#include "remote/autoterminalwidget.h"
#include "remote/remoteportal.h"
#include "remote/sshconnector.h"
#include "remote/terminalsshprocess.h"
#include "testmain.h"

#include "common/argumentsplit.h"
#include "common/productversion.h"
#include "protocol/replies/exception.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(Exception *)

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

QStringList readWords(const QString &path, char separator)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return { QStringLiteral("<no file %1>").arg(path) };
    QList<QByteArray> parts = file.readAll().split(separator);
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    QStringList words;
    for (const QByteArray &part : parts)
        words << QString::fromLocal8Bit(part);
    return words;
}

} // namespace

class TestSshConnector : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_install;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString goodVersion() const { return versionWithProtocol(RemoteDaemonProtocol); }

    void writeDaemonScript(const QStringList &steps)
    {
        QFile script(path("daemon-script"));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(steps.join('\n').toUtf8() + '\n');
    }

    // The steps of a daemon that shakes hands, answers "init" and creates
    // the portal's three standing objects.
    static QStringList greeting(const QString &version)
    {
        QStringList steps{ QStringLiteral("hello \"kyr-remoted version=%1\" \"kyr path=/far/install\"").arg(version),
                           "expect init", "answer" };
        for (int id = 1; id <= 3; ++id)
            steps << "expect \"create object\"" << QStringLiteral("answer return=int:%1").arg(id);
        return steps;
    }

    std::unique_ptr<RemotePortal> makePortal(const QString &host, const QString &install,
                                             const QString &remoteScript = QString())
    {
        return std::make_unique<RemotePortal>(host, install, QString(), remoteScript, QStringList{ "-C" });
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QProcess::ExitStatus>();
        qRegisterMetaType<Exception *>();
        QVERIFY(m_dir.isValid());
        m_install = path("install");
        QVERIFY(QDir().mkpath(m_install + "/libexec"));
        QVERIFY(writeExecutable(path("remote-exec"), QStringLiteral(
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
            "echo \"Welcome to $host\"\n"
            "exec /bin/sh -c \"$*\"\n").arg(m_dir.path())));
        QVERIFY(writeExecutable(m_install + "/libexec/kyr-remoted", QStringLiteral(
            "#!/bin/sh\n"
            "printf '%s\\0' \"$@\" > '%1/daemon-words'\n"
            "exec '%2' --script '%1/daemon-script'\n").arg(m_dir.path(), TestSupport::peerProgram("daemon-peer"))));
        qputenv("KYR_REMOTE_EXEC_SCRIPT", path("remote-exec").toLocal8Bit());
    }

    void init()
    {
        QFile::remove(path("ssh-words"));
        QFile::remove(path("daemon-words"));
    }

    // Host list splitting, the daemon's path and the connection's identity.
    void parameters()
    {
        QCOMPARE(SshConnector::splitHostString("gateway, cluster:2022"), QStringList({ "gateway", "cluster:2022" }));
        QCOMPARE(SshConnector::splitHostString("gateway,cluster"), QStringList({ "gateway", "cluster" }));
        QCOMPARE(SshConnector::splitHostString("gateway  cluster"), QStringList({ "gateway", "cluster" }));
        QCOMPARE(SshConnector::splitHostString(", a ,, b "), QStringList({ "a", "b" }));
        QVERIFY(SshConnector::splitHostString("").isEmpty());

        auto portal = makePortal("a b", "/opt/x");
        auto *connector = qobject_cast<SshConnector *>(portal->connector());
        QVERIFY(connector);
        QCOMPARE(connector->parent(), portal.get());
        QCOMPARE(connector->connectionArguments(), QStringList({ "ssh", "a b", "/opt/x", "", "" }));
        QCOMPARE(connector->hostName(true), QString("a b"));
        QCOMPARE(connector->daemonPath(), QString("/opt/x/libexec/kyr-remoted"));
        QVERIFY(connector->terminal());
        QCOMPARE(portal->terminal(), connector->terminal());
        QCOMPARE(connector->terminal()->parent(), connector->process());
        QCOMPARE(connector->process()->hops().size(), 2);
        QCOMPARE(SshConnector::remoteExecScript(), path("remote-exec"));
    }

    // Only MORVANE_REMOTED_* (renamed) and MORVANE_NO_TIMEOUT are forwarded;
    // every entry is one word for the daemon's splitter, whatever it holds.
    void forwardedEnvironment()
    {
        auto portal = makePortal("cluster", "/opt/x", "/home/u/env.sh");
        auto *connector = qobject_cast<SshConnector *>(portal->connector());
        QVERIFY(connector);
        QCOMPARE(connector->daemonArguments(), QStringList({ "-s", "/home/u/env.sh" }));

        qputenv("KYR_REMOTED_DEBUG", "1");
        QCOMPARE(connector->daemonArguments(), QStringList({ "-s", "/home/u/env.sh" }));
        qputenv("MORVANE_REMOTED_DEBUG", "1");
        qputenv("MORVANE_NO_TIMEOUT", "1");
        qputenv("MORVANE_REMOTED_ODD", "a b \"q\" $HOME `id` \\");
        const QStringList arguments = connector->daemonArguments();
        qunsetenv("KYR_REMOTED_DEBUG");
        qunsetenv("MORVANE_REMOTED_DEBUG");
        qunsetenv("MORVANE_NO_TIMEOUT");
        qunsetenv("MORVANE_REMOTED_ODD");
        QCOMPARE(arguments.size(), 4);
        QCOMPARE(arguments.mid(0, 3), QStringList({ "-s", "/home/u/env.sh", "-e" }));
        QStringList entries = splitArguments(arguments.at(3));
        entries.sort();
        QCOMPARE(entries, QStringList({ "DEBUG=1", "MORVANE_NO_TIMEOUT=1", "ODD=a b \"q\" $HOME `id` \\" }));

        auto plain = makePortal("cluster", "/opt/x");
        QVERIFY(qobject_cast<SshConnector *>(plain->connector())->daemonArguments().isEmpty());
    }

    // Hand shake, "init", the banner in the terminal, the client's words and
    // the daemon's arguments as they arrive through the far shell; "quit"
    // when the portal goes.
    void handshake()
    {
        writeDaemonScript(greeting(goodVersion()) + QStringList{ "expect quit", "answer", "wait-close" });
        qputenv("MORVANE_REMOTED_LOG", "/tmp/far log $HOME");
        auto portal = makePortal("cluster:2022", m_install, "/far/my script.sh");
        QSignalSpy succeeded(portal.get(), &RemotePortal::connectionSucceeded);
        QSignalSpy failed(portal.get(), &RemotePortal::connectionFailed);
        Terminal *terminal = portal->terminal();
        QByteArray shown;
        connect(terminal, &QIODevice::readyRead, this, [&] { shown += terminal->readAll(); });
        portal->startConnection();
        // The forwarded environment is read when the script starts.
        qunsetenv("MORVANE_REMOTED_LOG");
        QVERIFY(TestSupport::waitForSignals(succeeded, 1, 20000));
        QCOMPARE(failed.count(), 0);
        QVERIFY(portal->isConnected());
        QCOMPARE(portal->installDirectory(), QString("/far/install"));
        QVERIFY2(shown.contains("Welcome to cluster\n"), shown.constData());

        const QStringList sshWords = readWords(path("ssh-words"), '\n');
        QCOMPARE(sshWords.mid(0, 5), QStringList({ "-C", "-p", "2022", "--", "cluster" }));
        QCOMPARE(sshWords.value(5), m_install + "/libexec/kyr-remoted");
        QCOMPARE(readWords(path("daemon-words"), '\0'),
                 QStringList({ "-s", "/far/my script.sh", "-e", "\"LOG=/tmp/far log \\$HOME\"" }));

        portal.reset();
        QCOMPARE(failed.count(), 0);
    }

    void versionCheck_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("failure");
        QTest::newRow("missing") << QStringList{ "notify \"hand shake\" \"kyr path=/far\"" }
                                 << "The kyr-remoted daemon did not produce the expected output.";
        QTest::newRow("mismatched") << QStringList{ "hello \"kyr-remoted version=0.9$8\" "
                                                    "\"kyr-remoted full version=0.9.1\"" }
                                    << "is not compatible with the remote version (0.9.1).";
    }

    void versionCheck()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, failure);
        writeDaemonScript(steps);
        auto portal = makePortal("cluster", m_install);
        QSignalSpy succeeded(portal.get(), &RemotePortal::connectionSucceeded);
        QSignalSpy failed(portal.get(), &RemotePortal::connectionFailed);
        portal->startConnection();
        QVERIFY(TestSupport::waitForSignals(failed, 1, 20000));
        QVERIFY2(failed.at(0).at(0).toString().contains(failure), qPrintable(failed.at(0).at(0).toString()));
        QCOMPARE(succeeded.count(), 0);
        QVERIFY(!portal->isConnected());
    }

    // The client asks for a password in the login terminal; the pane unfolds
    // and what the user types there reaches the client.
    void passwordThroughLoginPrompt()
    {
        writeDaemonScript(greeting(goodVersion()) + QStringList{ "expect quit", "answer" });
        auto portal = makePortal("locked", m_install);
        AutoTerminalWidget pane;
        pane.setTerminal(portal->terminal());
        QSignalSpy prompts(&pane, &AutoTerminalWidget::newPrompt);
        QSignalSpy succeeded(portal.get(), &RemotePortal::connectionSucceeded);
        QSignalSpy failed(portal.get(), &RemotePortal::connectionFailed);
        portal->startConnection();
        QVERIFY(TestSupport::waitForSignals(prompts, 1, 20000));
        QVERIFY(pane.isTerminalVisible());
        QVERIFY(pane.terminalWidget()->toPlainText().contains("me@locked's password: "));
        QTest::keyClicks(pane.terminalWidget(), "open sesame");
        QTest::keyClick(pane.terminalWidget(), Qt::Key_Return);
        QVERIFY(TestSupport::waitForSignals(succeeded, 1, 20000));
        QCOMPARE(failed.count(), 0);
        // Read with the echo off, as the client reads a password: what was
        // typed is not shown.
        QVERIFY(!pane.terminalWidget()->toPlainText().contains("open sesame"));
    }

    // The script ends before the hand shake: its exit code tells why.
    void scriptEndsEarly_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("install");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("failure");
        QTest::newRow("127 no installation")
            << "cluster" << "nowhere" << QStringList() << "An installation of Tavik Corveth was not found in %1.";
        QTest::newRow("255 no connection")
            << "unreachable" << "" << QStringList() << "Could not connect using SSH to unreachable.";
        QTest::newRow("other code")
            << "cluster" << "" << QStringList{ "exit 3" }
            << "The remote connection process exited unexpectedly with exit code 3.";
        QTest::newRow("code 0") << "cluster" << "" << QStringList{ "exit 0" }
                                << "The remote connection process exited unexpectedly.";
    }

    void scriptEndsEarly()
    {
        QFETCH(QString, host);
        QFETCH(QString, install);
        QFETCH(QStringList, steps);
        QFETCH(QString, failure);
        const QString installDirectory = install.isEmpty() ? m_install : path(install);
        writeDaemonScript(steps);
        auto portal = makePortal(host, installDirectory);
        QSignalSpy failed(portal.get(), &RemotePortal::connectionFailed);
        QSignalSpy succeeded(portal.get(), &RemotePortal::connectionSucceeded);
        portal->startConnection();
        const QString expected = failure.arg(installDirectory);
        QVERIFY2(TestSupport::waitUntil([&] {
                     for (const QList<QVariant> &emission : qAsConst(failed))
                         if (emission.at(0).toString() == expected)
                             return true;
                     return false;
                 }, 20000),
                 qPrintable(expected));
        // The client's own account comes first, not the stream's end.
        QCOMPARE(failed.at(0).at(0).toString(), expected);
        QCOMPARE(succeeded.count(), 0);
        QVERIFY(portal->isConnectionLost());
    }

    // A refused host name never reaches the client.
    void unusableHost()
    {
        auto portal = makePortal("-oProxyCommand=touch", m_install);
        QSignalSpy failed(portal.get(), &RemotePortal::connectionFailed);
        QByteArray shown;
        Terminal *terminal = portal->terminal();
        connect(terminal, &QIODevice::readyRead, this, [&] { shown += terminal->readAll(); });
        portal->startConnection();
        QVERIFY(TestSupport::waitForSignals(failed, 1, 10000));
        QCOMPARE(failed.at(0).at(0).toString(), QString("Failed to start the remote connection process."));
        QVERIFY(shown.contains("Invalid host name '-oProxyCommand=touch'"));
        QVERIFY(!QFile::exists(path("ssh-words")));
    }

    // The synchronous start waits for the script to start and then for the
    // hand shake; a script that cannot start fails at once.
    void synchronousStart()
    {
        writeDaemonScript(greeting(goodVersion()) + QStringList{ "expect quit", "answer" });
        auto portal = makePortal("cluster", m_install);
        QCOMPARE(portal->startSynchronously().first, RemotePortal::Started);
        QVERIFY(portal->isConnected());
        portal.reset();

        qputenv("KYR_REMOTE_EXEC_SCRIPT", path("no such script").toLocal8Bit());
        auto failing = makePortal("cluster", m_install);
        QSignalSpy failed(failing.get(), &RemotePortal::connectionFailed);
        const RemotePortal::StartStatus status = failing->startSynchronously().first;
        qputenv("KYR_REMOTE_EXEC_SCRIPT", path("remote-exec").toLocal8Bit());
        QCOMPARE(status, RemotePortal::StartFailed);
        QVERIFY(TestSupport::waitForSignals(failed, 1, 10000));
        QCOMPARE(failed.at(0).at(0).toString(), QString("Failed to start the remote connection process."));
    }

    // The daemon goes away while connected, and while a request waits.
    void daemonDies_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("midCall");
        QTest::newRow("idle") << QStringList{ "pause 50", "exit 1" } << false;
        QTest::newRow("mid call") << QStringList{ "expect echo", "exit 1" } << true;
    }

    void daemonDies()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, midCall);
        writeDaemonScript(greeting(goodVersion()) + steps);
        auto portal = makePortal("cluster", m_install);
        QSignalSpy succeeded(portal.get(), &RemotePortal::connectionSucceeded);
        QSignalSpy lost(portal.get(), &Portal::connectionLost);
        QSignalSpy exceptions(portal.get(), &RemotePortal::reportException);
        QStringList reported;
        connect(portal.get(), &RemotePortal::reportException, this, [&](Exception *error) {
            reported << error->messages().join('\n');
        });
        portal->startConnection();
        QVERIFY(TestSupport::waitForSignals(succeeded, 1, 20000));
        if (midCall) {
            const ClientMessage reply = portal->sendSync(ClientMessage(QStringLiteral("echo")));
            QVERIFY(reply.isEmpty());
        }
        QVERIFY(TestSupport::waitForSignals(lost, 1, 20000));
        QVERIFY(portal->isConnectionLost());
        QVERIFY(!portal->isConnected());
        QVERIFY2(!reported.isEmpty() && reported.join('\n').contains("cluster"), qPrintable(reported.join('\n')));
        // A lost portal sends nothing more.
        QVERIFY(portal->sendSync(ClientMessage(QStringLiteral("echo"))).isEmpty());
    }
};

CORVETH_TEST_MAIN(TestSshConnector)
#include "tst_sshconnector.moc"
