#include "portal/portalservices.h"
#include "remote/remoteservices.h"
#include "remote/terminalsshprocess.h"
#include "testmain.h"

#include "common/productpaths.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

// The installation's remote-exec script, run with a fake "ssh" first on
// PATH that writes its argument vector (NUL-terminated words), then a
// marker, then its standard input, and ends with exit code 42.
class TestRemoteExecScript : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_bin;
    QByteArray m_path;

    QString script() const { return TestSupport::stageDirectory() + "/libexec/remote-exec"; }

    static QStringList wordsBeforeMarker(const QByteArray &output, QByteArray *rest = nullptr)
    {
        const int marker = output.indexOf("<<stdin>>");
        QList<QByteArray> parts = output.left(marker < 0 ? output.size() : marker).split('\0');
        parts.removeLast();
        QStringList words;
        for (const QByteArray &part : parts)
            words << QString::fromUtf8(part);
        if (rest)
            *rest = marker < 0 ? QByteArray() : output.mid(marker + 9);
        return words;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<QProcess::ExitStatus>();
        QVERIFY(m_bin.isValid());
        QFile fake(m_bin.filePath("ssh"));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("#!/bin/sh\nfor a do printf '%s\\0' \"$a\"; done\nprintf '<<stdin>>'\ncat\nexit 42\n");
        fake.close();
        QVERIFY(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(QFileInfo(script()).isExecutable());
        m_path = m_bin.path().toLocal8Bit() + ':' + qgetenv("PATH");
    }

    void argumentVectorAndStreams()
    {
        const QStringList words{ "-C", "--", "cluster", "two words", "\"quoted\" 'single'", "$HOME ${X}", "a;b|c&",
                                 "`id` $(id)", "back\\slash", "", "*" };
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", QString::fromLocal8Bit(m_path));
        process.setProcessEnvironment(environment);
        process.start(script(), words);
        QVERIFY(process.waitForStarted(10000));
        process.write("framed\0stream\n", 14);
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 42);
        QByteArray rest;
        QCOMPARE(wordsBeforeMarker(process.readAllStandardOutput(), &rest), words);
        QCOMPARE(rest, QByteArray("framed\0stream\n", 14));
    }

    void missingClient()
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", m_bin.path() + "/nothing-here");
        process.setProcessEnvironment(environment);
        process.start(script(), { "--", "cluster" });
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 255);
        QVERIFY(process.readAllStandardError().contains("ssh"));
    }

    // The connector's path: the process starts the staged script with the
    // full argument list, which reaches the client word for word, and the
    // terminal hears of the start and the end.
    void startRemoteExecScriptRunsClient()
    {
        ProductPaths::instance()->setAllDirectories(TestSupport::stageDirectory() + "/libexec");
        QCOMPARE(remoteExecScriptPath(), script());
        const QByteArray oldPath = qgetenv("PATH");
        qputenv("PATH", m_path);
        Terminal terminal;
        QVERIFY(terminal.openManager());
        QSignalSpy started(&terminal, &Terminal::processStarted);
        QSignalSpy finished(&terminal, &Terminal::processFinished);
        auto *process = new TerminalSshProcess(&terminal, { "gw:2200", "me@node" }, "/k/my key", { "-C" });
        const QStringList remoteArguments{ "-e", "A=1 B=$2" };
        startRemoteExecScript(process, "/opt/kyr-remoted", remoteArguments, QIODevice::ReadWrite, true);
        qputenv("PATH", oldPath);
        QVERIFY(process->waitForStarted(10000));
        process->closeWriteChannel();
        QVERIFY(TestSupport::waitForSignals(finished));
        QCOMPARE(finished.at(0).at(0).toInt(), 42);
        QCOMPARE(started.count(), 1);
        QVERIFY(started.at(0).at(0).toString().startsWith(script()));
        QCOMPARE(wordsBeforeMarker(process->readAllStandardOutput()),
                 remoteExecArguments(process, "/opt/kyr-remoted", remoteArguments, true));
        delete process;
        // The terminal no longer writes to the deleted process.
        QCOMPARE(terminal.write("x"), qint64(0));
    }
};

CORVETH_TEST_SERVICES(TestRemoteExecScript, registerPortalServices(); registerRemoteServices();)
CORVETH_TEST_GUILESS_MAIN(TestRemoteExecScript)
#include "tst_remoteexecscript.moc"
