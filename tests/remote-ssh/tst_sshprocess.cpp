// A program on a named host: run directly for this machine, otherwise
// through the remote-exec script with "--" and a checked host name, every
// word reaching the far program as it was given. The remote-exec script is
// a stand-in here that runs the far command line through a shell, as the
// far login shell would.
#include "portal/portalservices.h"
#include "remote/remoteservices.h"
#include "remote/sshprocess.h"
#include "testmain.h"

#include "common/hostnames.h"
#include "common/productpaths.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

class TestSshProcess : public QObject
{
    Q_OBJECT

private:
    // A name for this machine that resolves to nothing.
    const QString kMachineName = QStringLiteral("corveth-unnamed-machine.invalid");
    QTemporaryDir m_dir;

    QStringList runWords(SshProcess &process)
    {
        QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
        if (!TestSupport::waitForSignals(finished, 1, 10000))
            return { "<not finished>" };
        QList<QByteArray> parts = process.readAllStandardOutput().split('\0');
        parts.removeLast();
        QStringList words;
        for (const QByteArray &part : parts)
            words << QString::fromUtf8(part);
        return words;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QProcess::ExitStatus>();
        qRegisterMetaType<QProcess::ProcessError>();
        QVERIFY(m_dir.isValid());
        QFile script(m_dir.filePath("remote-exec"));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/words\"\n"
                     "while [ $# -gt 0 ]; do if [ \"$1\" = \"--\" ]; then shift 2; break; fi; shift; done\n"
                     "exec /bin/sh -c \"$*\"\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        ProductPaths::instance()->setAllDirectories(m_dir.path());
    }

    void cleanup() { setLocalHostNameForTests(QString()); }

    void thisMachineIsLocal_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("local");
        QTest::newRow("no host") << "" << true;
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("loopback address") << "127.0.0.1" << true;
        QTest::newRow("IPv6 loopback") << "::1" << true;
        QTest::newRow("the machine's name") << kMachineName << true;
        QTest::newRow("another host") << "corveth-other-node.invalid" << false;
        QTest::newRow("pseudo host") << "127.42.42.3" << false;
    }

    // This machine under any of its names runs programs directly, also when
    // its own name resolves to nothing.
    void thisMachineIsLocal()
    {
        QFETCH(QString, host);
        QFETCH(bool, local);
        setLocalHostNameForTests(kMachineName);
        QCOMPARE(SshProcess(host).isLocal(), local);
    }

    // Empty words, blanks, quotes and shell characters arrive unchanged.
    void remoteWordsArriveUnchanged()
    {
        const QStringList words{ "two words", "", "\"q\" 'single'", "$HOME", "a;b|c&", "`id`", "back\\slash", "*" };
        SshProcess process("localhost");
        process.setShortcutLocal(false);
        process.start("printf", QStringList{ "%s\\0" } + words);
        QCOMPARE(runWords(process), words);
        QCOMPARE(process.arguments().value(0), m_dir.filePath("remote-exec"));
        QCOMPARE(process.arguments().mid(1, 2), QStringList({ "--", "localhost" }));

        SshProcess command("localhost");
        command.setShortcutLocal(false);
        command.start("printf '%s\\0' a b");
        QCOMPARE(runWords(command), QStringList({ "a", "b" }));
        QCOMPARE(command.arguments().size(), 1);
    }

    void usableHostNames_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("usable");
        QTest::newRow("name") << "node-1.cluster" << true;
        QTest::newRow("user") << "me@node1" << true;
        QTest::newRow("ipv6") << "fe80::1%eth0" << true;
        QTest::newRow("option") << "-oProxyCommand=x" << false;
        QTest::newRow("blank") << "node 1" << false;
        QTest::newRow("shell") << "node;reboot" << false;
        QTest::newRow("quote") << "node'" << false;
        QTest::newRow("empty") << "" << false;
    }

    void usableHostNames()
    {
        QFETCH(QString, host);
        QFETCH(bool, usable);
        QCOMPARE(SshProcess::isUsableHostName(host), usable);
    }

    // A refused host starts nothing; the script never sees it.
    void refusedHostStartsNothing()
    {
        QFile::remove(m_dir.filePath("words"));
        SshProcess process("-oProxyCommand=touch");
        QSignalSpy errors(&process, &QProcess::errorOccurred);
        process.start("hostname", QStringList());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).value<QProcess::ProcessError>(), QProcess::FailedToStart);
        QCOMPARE(process.state(), QProcess::NotRunning);
        QVERIFY(!QFile::exists(m_dir.filePath("words")));
    }

    // Unattended runs hand the started program the target display.
    void targetDisplay()
    {
        qputenv("MORVANE_OFFLINE", "1");
        qputenv("MORVANE_TARGET_DISPLAY", ":7");
        qunsetenv("MORVANE_TARGET_XAUTHORITY");
        qputenv("XAUTHORITY", "/tmp/x");
        SshProcess process("localhost");
        process.start("/bin/sh", { "-c", "printf '%s\\0' \"$DISPLAY\" \"${XAUTHORITY-unset}\"" });
        const QStringList seen = runWords(process);
        qunsetenv("MORVANE_OFFLINE");
        qunsetenv("MORVANE_TARGET_DISPLAY");
        QCOMPARE(seen, QStringList({ ":7", "unset" }));
    }
};

CORVETH_TEST_SERVICES(TestSshProcess, registerPortalServices(); registerRemoteServices();)
CORVETH_TEST_GUILESS_MAIN(TestSshProcess)
#include "tst_sshprocess.moc"
