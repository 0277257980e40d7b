// One hop to OpenSSH's sshd on 127.0.0.1, started here with keys made here:
// the remote command's words reach the far program unchanged through the
// real client, the remote-exec script and the far login shell, and a remote
// portal reaches the scripted daemon through them.
#include "portal/portalservices.h"
#include "remote/remoteportal.h"
#include "remote/remoteservices.h"
#include "remote/sshconnector.h"
#include "remote/terminalsshprocess.h"
#include "testmain.h"

#include "common/argumentsplit.h"
#include "common/productversion.h"

#include "common/productpaths.h"
#include "localsshd.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

class TestRemoteSshReal : public QObject
{
    Q_OBJECT

private:
    TestSupport::LocalSshd m_sshd;
    quint16 m_port = 0;

    QString path(const QString &name) const { return m_sshd.path(name); }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QProcess::ExitStatus>();
        if (!TestSupport::LocalSshd::programsInstalled())
            SKIP_FOR_MISSING_PROGRAM("OpenSSH's sshd, ssh and ssh-keygen are needed");
        const QString fault = m_sshd.start();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        m_port = m_sshd.port();
        ProductPaths::instance()->setAllDirectories(TestSupport::stageDirectory() + "/libexec");
    }

    void remoteWordsArriveUnchanged()
    {
        const QStringList words{ "two words", "\"quoted\" 'single'", "$HOME ${X}", "a;b|c&", "`id` $(id)",
                                 "back\\slash", "", "*" };
        Terminal terminal;
        QVERIFY(terminal.openManager());
        const QString user = QString::fromLocal8Bit(getpwuid(getuid())->pw_name);
        const QStringList extra{ "-F", "/dev/null", "-o", "BatchMode=yes", "-o", "StrictHostKeyChecking=no",
                                 "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR" };
        TerminalSshProcess process(&terminal, { QString("%1@127.0.0.1:%2").arg(user).arg(m_port) }, path("user key"),
                                   extra);
        QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
        startRemoteExecScript(&process, "printf", QStringList{ "%s\\0" } + words, QIODevice::ReadWrite, true);
        QVERIFY(process.waitForStarted(10000));
        process.closeWriteChannel();
        QVERIFY(TestSupport::waitForSignals(finished, 1, 20000));
        const QByteArray errors = process.readAllStandardError();
        QVERIFY2(process.exitCode() == 0, errors.constData());
        QList<QByteArray> parts = process.readAllStandardOutput().split('\0');
        parts.removeLast();
        QStringList received;
        for (const QByteArray &part : parts)
            received << QString::fromUtf8(part);
        QCOMPARE(received, words);
    }

    // The real client asks whether to trust the unknown host key on its
    // terminal: the answer typed there comes back in the terminal's output
    // as it is typed (what the login pane shows), and reaches the client.
    void hostKeyAnswerShowsAsTyped()
    {
        Terminal terminal;
        QVERIFY(terminal.openManager());
        const QString user = QString::fromLocal8Bit(getpwuid(getuid())->pw_name);
        const QStringList extra{ "-F", "/dev/null", "-o", "StrictHostKeyChecking=ask",
                                 "-o", "UserKnownHostsFile=" + path("known_hosts") };
        TerminalSshProcess process(&terminal, { QString("%1@127.0.0.1:%2").arg(user).arg(m_port) }, path("user key"),
                                   extra);
        QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
        QByteArray shown;
        connect(&terminal, &QIODevice::readyRead, this, [&] { shown += terminal.readAll(); });
        startRemoteExecScript(&process, "true", QStringList(), QIODevice::ReadWrite, true);
        QVERIFY(process.waitForStarted(10000));
        QVERIFY2(TestSupport::waitUntil([&] { return shown.contains("(yes/no/[fingerprint])? "); }, 20000),
                 shown.constData());
        terminal.write("yes");
        QVERIFY2(TestSupport::waitUntil([&] { return shown.contains("[fingerprint])? yes"); }, 20000),
                 shown.constData());
        terminal.write("\n");
        QVERIFY(TestSupport::waitForSignals(finished, 1, 20000));
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        QFile known(path("known_hosts"));
        QVERIFY(known.open(QIODevice::ReadOnly));
        QVERIFY(known.readAll().contains("127.0.0.1"));
    }

    // The connector through the real client: hand shake, "init", and the
    // forwarded environment as the daemon receives it from the login shell.
    void connectorReachesDaemon()
    {
        const QString install = path("install dir");
        QVERIFY(QDir().mkpath(install + "/libexec"));
        QFile script(path("daemon-script"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Hand shake, "init", the portal's three standing objects, "quit".
        QString steps = QString("hello \"kyr-remoted version=%1\"\nexpect init\nanswer\n")
                            .arg(versionWithProtocol(RemoteDaemonProtocol));
        for (int id = 1; id <= 3; ++id)
            steps += QString("expect \"create object\"\nanswer return=int:%1\n").arg(id);
        script.write((steps + "expect quit\nanswer\n").toUtf8());
        script.close();
        QFile wrapper(install + "/libexec/kyr-remoted");
        QVERIFY(wrapper.open(QIODevice::WriteOnly));
        wrapper.write(QString("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1'\nexec '%2' --script '%3'\n")
                          .arg(path("daemon-words"), TestSupport::peerProgram("daemon-peer"), path("daemon-script"))
                          .toLocal8Bit());
        wrapper.close();
        QVERIFY(wrapper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        const QString odd = "a b \"q\" 'single' $HOME `id` \\ ;|&";
        qputenv("MORVANE_REMOTED_ODD", odd.toLocal8Bit());
        const QString user = QString::fromLocal8Bit(getpwuid(getuid())->pw_name);
        const QStringList extra{ "-F", "/dev/null", "-o", "BatchMode=yes", "-o", "StrictHostKeyChecking=no",
                                 "-o", "UserKnownHostsFile=/dev/null", "-o", "LogLevel=ERROR" };
        auto *portal = new RemotePortal(QString("%1@127.0.0.1:%2").arg(user).arg(m_port), install,
                                        path("user key"), "/far/env script.sh", extra);
        QSignalSpy succeeded(portal, &RemotePortal::connectionSucceeded);
        QSignalSpy failed(portal, &RemotePortal::connectionFailed);
        QByteArray shown;
        Terminal *terminal = portal->terminal();
        connect(terminal, &QIODevice::readyRead, this, [&] { shown += terminal->readAll(); });
        portal->startConnection();
        // The forwarded environment is read when the script starts.
        qunsetenv("MORVANE_REMOTED_ODD");
        QVERIFY2(TestSupport::waitUntil([&] { return !succeeded.isEmpty() || !failed.isEmpty(); }, 30000),
                 shown.constData());
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString() + "\n" + shown));
        QVERIFY(portal->isConnected());

        QFile words(path("daemon-words"));
        QVERIFY(words.open(QIODevice::ReadOnly));
        QList<QByteArray> parts = words.readAll().split('\0');
        parts.removeLast();
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts.at(0), QByteArray("-s"));
        QCOMPARE(parts.at(1), QByteArray("/far/env script.sh"));
        QCOMPARE(parts.at(2), QByteArray("-e"));
        QCOMPARE(splitArguments(QString::fromLocal8Bit(parts.at(3))), QStringList("ODD=" + odd));
        delete portal;
        QCOMPARE(failed.count(), 0);
    }
};

CORVETH_TEST_SERVICES(TestRemoteSshReal, registerPortalServices(); registerRemoteServices();)
CORVETH_TEST_GUILESS_MAIN(TestRemoteSshReal)
#include "tst_remotesshreal.moc"
