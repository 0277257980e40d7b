// The process interface and its local form against real child processes,
// and the command lines of the host process for far hosts.

#include "common/productpaths.h"
#include "portal/localprocess.h"
#include "portal/portalservices.h"
#include "remote/remoteservices.h"
#include "remote/sshprocess.h"
#include "testmain.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <memory>

using TestSupport::waitForSignals;
using TestSupport::waitUntil;

namespace {

bool processGone(qint64 pid)
{
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

class TestLocalProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void outputAndExitCode_data();
    void outputAndExitCode();
    void readChannels();
    void writeToStandardInput();
    void mergedChannels();
    void workingDirectoryAndEnvironment();
    void commandLineStart();
    void startFailure();
    void kill();
    void stopIgnoredTermination();
    void deleteEndsProgram();
    void openAndClose();
    void closeWithInputNobodyReads();

    void offlineDisplayEnvironment();
    void remoteCommandLines();
    void remoteExtraArguments();
    void remoteCommandText();
    void forcedRemote();
    void refusedHosts_data();
    void refusedHosts();

private:
    QString m_sh;
    QString m_sleep;
    QTemporaryDir m_libexec;
    QString m_recordFile;
};

void TestLocalProcess::initTestCase()
{
    m_sh = TestSupport::findProgram(QStringLiteral("sh"));
    m_sleep = TestSupport::findProgram(QStringLiteral("sleep"));
    if (m_sh.isEmpty() || m_sleep.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("sh and sleep are needed to play the child programs");
    QVERIFY(m_libexec.isValid());
    // A remote-exec script that records its arguments, one a line, and
    // reports success: it stands in for the SSH client.
    m_recordFile = m_libexec.filePath(QStringLiteral("arguments.txt"));
    const QString script = m_libexec.filePath(QStringLiteral("remote-exec"));
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n: > \"$RECORD\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$RECORD\"; done\necho remote\n");
    file.close();
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ProductPaths::instance()->setAllDirectories(m_libexec.path());
    qputenv("RECORD", m_recordFile.toLocal8Bit());
    TestSupport::unsetSwitch("FORCE_REMOTE");
    TestSupport::unsetSwitch("SSH_EXTRA_ARGS");
}

void TestLocalProcess::cleanup()
{
    TestSupport::unsetSwitch("FORCE_REMOTE");
    TestSupport::unsetSwitch("SSH_EXTRA_ARGS");
}

void TestLocalProcess::outputAndExitCode_data()
{
    QTest::addColumn<bool>("compatible");
    QTest::addColumn<QString>("host");
    QTest::newRow("compatible false") << false << "localhost";
    QTest::newRow("compatible true") << true << "localhost";
    QTest::newRow("empty host") << false << "";
    QTest::newRow("loopback address") << true << "127.0.0.1";
}

void TestLocalProcess::outputAndExitCode()
{
    QFETCH(bool, compatible);
    QFETCH(QString, host);
    LocalProcess process(host, "worker", compatible);
    QSignalSpy started(&process, &KyrProcess::started);
    QSignalSpy finished(&process, &KyrProcess::finished);
    QSignalSpy errors(&process, &KyrProcess::error);
    process.start(m_sh, { "-c", "echo out; echo err >&2; exit 3" });
    QVERIFY(waitForSignals(finished));
    QCOMPARE(started.count(), 1);
    QCOMPARE(errors.count(), 0);
    QCOMPARE(finished.at(0).at(0).toInt(), 3);
    QCOMPARE(finished.at(0).at(1).value<QProcess::ExitStatus>(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 3);
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.state(), QProcess::NotRunning);
    QCOMPARE(process.readAllStandardOutput(), QByteArray("out\n"));
    QCOMPARE(process.readAllStandardError(), QByteArray("err\n"));
    // Run directly: the recorded command line is the program itself.
    QCOMPARE(process.arguments(), QStringList({ m_sh, "-c", "echo out; echo err >&2; exit 3" }));
    QCOMPARE(process.hostName(), host);
}

void TestLocalProcess::readChannels()
{
    LocalProcess process(QStringLiteral("localhost"));
    QSignalSpy stderrReady(&process, &KyrProcess::readyReadStandardError);
    QSignalSpy finished(&process, &KyrProcess::finished);
    process.start(m_sh, { "-c", "printf 'one\\ntwo\\n'; printf problem >&2" });
    QVERIFY(waitForSignals(stderrReady));
    QVERIFY(waitForSignals(finished));
    QCOMPARE(process.readChannel(), QProcess::StandardOutput);
    QVERIFY(process.canReadLine());
    QCOMPARE(process.readLine(), QByteArray("one\n"));
    QCOMPARE(process.bytesAvailable(), qint64(4));
    QCOMPARE(process.readAll(), QByteArray("two\n"));
    QVERIFY(process.atEnd());
    process.setReadChannel(QProcess::StandardError);
    QCOMPARE(process.readChannel(), QProcess::StandardError);
    QCOMPARE(process.readAll(), QByteArray("problem"));
}

void TestLocalProcess::writeToStandardInput()
{
    LocalProcess process(QStringLiteral("localhost"));
    QSignalSpy written(&process, &QIODevice::bytesWritten);
    QSignalSpy readyRead(&process, &QIODevice::readyRead);
    QSignalSpy finished(&process, &KyrProcess::finished);
    QSignalSpy started(&process, &KyrProcess::started);
    process.start(m_sh, { "-c", "read line; echo \"got $line\"" });
    QVERIFY(waitForSignals(started));
    QCOMPARE(process.write("hello\n"), qint64(6));
    QVERIFY(waitForSignals(written));
    QCOMPARE(written.at(0).at(0).toLongLong(), qint64(6));
    process.closeWriteChannel();
    QVERIFY(waitForSignals(finished));
    QVERIFY(readyRead.count() >= 1);
    QCOMPARE(process.readAllStandardOutput(), QByteArray("got hello\n"));
    QCOMPARE(process.exitCode(), 0);
}

void TestLocalProcess::mergedChannels()
{
    LocalProcess process(QStringLiteral("localhost"));
    process.setProcessChannelMode(QProcess::MergedChannels);
    QCOMPARE(process.processChannelMode(), QProcess::MergedChannels);
    QSignalSpy finished(&process, &KyrProcess::finished);
    process.start(m_sh, { "-c", "echo a; echo b >&2" });
    QVERIFY(waitForSignals(finished));
    QCOMPARE(process.readAllStandardOutput(), QByteArray("a\nb\n"));
    QVERIFY(process.readAllStandardError().isEmpty());
}

void TestLocalProcess::workingDirectoryAndEnvironment()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    LocalProcess process(QStringLiteral("localhost"));
    process.setWorkingDirectory(dir.path());
    QCOMPARE(process.workingDirectory(), dir.path());
    const QStringList environment({ "PATH=/usr/bin:/bin", "GREETING=hi there" });
    process.setEnvironment(environment);
    const QStringList held = process.environment();
    QCOMPARE(QSet<QString>(held.begin(), held.end()), QSet<QString>(environment.begin(), environment.end()));
    QSignalSpy finished(&process, &KyrProcess::finished);
    process.start(m_sh, { "-c", "pwd -P; echo \"$GREETING\"" });
    QVERIFY(waitForSignals(finished));
    const QByteArray expected = QFileInfo(dir.path()).canonicalFilePath().toLocal8Bit() + "\nhi there\n";
    QCOMPARE(process.readAllStandardOutput(), expected);
}

void TestLocalProcess::commandLineStart()
{
    LocalProcess process(QStringLiteral("localhost"));
    QSignalSpy finished(&process, &KyrProcess::finished);
    const QString command = QLatin1Char('"') + m_sh + QLatin1String("\" -c \"echo 'two words'; exit 5\"");
    process.start(command);
    QVERIFY(waitForSignals(finished));
    QCOMPARE(process.exitCode(), 5);
    QCOMPARE(process.readAllStandardOutput(), QByteArray("two words\n"));
    QCOMPARE(process.arguments(), QStringList(command));
}

void TestLocalProcess::startFailure()
{
    QTemporaryDir dir;
    LocalProcess process(QStringLiteral("localhost"));
    QSignalSpy started(&process, &KyrProcess::started);
    QSignalSpy errors(&process, &KyrProcess::error);
    process.start(dir.filePath(QStringLiteral("no-such-program")), QStringList());
    QVERIFY(waitForSignals(errors));
    QCOMPARE(errors.at(0).at(0).value<QProcess::ProcessError>(), QProcess::FailedToStart);
    QCOMPARE(started.count(), 0);
    QCOMPARE(process.state(), QProcess::NotRunning);
    QVERIFY(!process.waitForReadyRead(100));
}

void TestLocalProcess::kill()
{
    for (bool useTerminate : { false, true }) {
        LocalProcess process(QStringLiteral("localhost"));
        QSignalSpy started(&process, &KyrProcess::started);
        QSignalSpy finished(&process, &KyrProcess::finished);
        process.start(m_sleep, { "30" });
        QVERIFY(waitForSignals(started));
        QCOMPARE(process.state(), QProcess::Running);
        const qint64 pid = process.pid();
        QVERIFY(pid > 0);
        if (useTerminate)
            process.terminate();
        else
            process.kill();
        QVERIFY(waitForSignals(finished));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QVERIFY(processGone(pid));
    }
}

void TestLocalProcess::stopIgnoredTermination()
{
    // The program ignores SIGTERM: stop kills it one second later.
    LocalProcess process(QStringLiteral("localhost"));
    QSignalSpy finished(&process, &KyrProcess::finished);
    QSignalSpy readyRead(&process, &KyrProcess::readyReadStandardOutput);
    process.start(m_sh, { "-c", "trap '' TERM; echo ready; while :; do sleep 1; done" });
    QVERIFY(waitForSignals(readyRead));
    QElapsedTimer timer;
    timer.start();
    process.stop();
    QVERIFY(waitForSignals(finished, 1, 10000));
    QVERIFY(timer.elapsed() >= 900);
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
}

void TestLocalProcess::deleteEndsProgram()
{
    auto process = std::make_unique<LocalProcess>(QStringLiteral("localhost"));
    QSignalSpy started(process.get(), &KyrProcess::started);
    process->start(m_sleep, { "30" });
    QVERIFY(waitForSignals(started));
    const qint64 pid = process->pid();
    QVERIFY(!processGone(pid));
    process.reset();
    QVERIFY(waitUntil([pid] { return processGone(pid); }));
}

void TestLocalProcess::openAndClose()
{
    LocalProcess process(QStringLiteral("localhost"));
    QVERIFY(!process.isOpen());
    QSignalSpy started(&process, &KyrProcess::started);
    process.start(m_sleep, { "30" }, QIODevice::ReadOnly);
    QVERIFY(process.isOpen());
    QVERIFY(process.isReadable());
    QVERIFY(!process.isWritable());
    QVERIFY(process.isSequential());
    QVERIFY(waitForSignals(started));
    const qint64 pid = process.pid();
    // Closing the device closes the inner process, which ends the program.
    process.close();
    QVERIFY(!process.isOpen());
    QVERIFY(waitUntil([pid] { return processGone(pid); }));
}

// The program never reads its input and holds more of it than the pipe
// takes: closing gives the input a moment, kills the program and returns,
// rather than waiting for the program to read (here: until it exits in
// a minute).
void TestLocalProcess::closeWithInputNobodyReads()
{
    LocalProcess process(QStringLiteral("localhost"));
    QSignalSpy started(&process, &KyrProcess::started);
    process.start(m_sleep, { "60" });
    QVERIFY(waitForSignals(started));
    const qint64 pid = process.pid();
    QCOMPARE(process.write(QByteArray(4 << 20, 'x')), qint64(4 << 20));
    QVERIFY(process.bytesToWrite() > 0);
    QElapsedTimer closing;
    closing.start();
    process.close();
    QVERIFY2(closing.elapsed() < 30000, qPrintable(QString::number(closing.elapsed())));
    QVERIFY(!process.isOpen());
    QVERIFY(waitUntil([pid] { return processGone(pid); }));
}

void TestLocalProcess::offlineDisplayEnvironment()
{
    const auto run = [this]() {
        LocalProcess process(QStringLiteral("localhost"));
        QSignalSpy finished(&process, &KyrProcess::finished);
        process.start(m_sh, { "-c", "echo \"${DISPLAY-unset}/${XAUTHORITY-unset}\"" });
        waitForSignals(finished);
        return process.readAllStandardOutput();
    };
    qputenv("DISPLAY", ":3");
    qputenv("XAUTHORITY", "/home/u/.Xauthority");
    qunsetenv("MORVANE_OFFLINE");
    QCOMPARE(run(), QByteArray(":3//home/u/.Xauthority\n"));

    // Unattended: the target's display replaces ours, an unset one removes it.
    qputenv("MORVANE_OFFLINE", "");
    qputenv("MORVANE_TARGET_DISPLAY", "target:7");
    qunsetenv("MORVANE_TARGET_XAUTHORITY");
    QCOMPARE(run(), QByteArray("target:7/unset\n"));
    // Our own environment is left alone.
    QCOMPARE(qgetenv("DISPLAY"), QByteArray(":3"));
    qunsetenv("MORVANE_OFFLINE");
    qunsetenv("MORVANE_TARGET_DISPLAY");
    qunsetenv("DISPLAY");
    qunsetenv("XAUTHORITY");
}

void TestLocalProcess::remoteCommandLines()
{
    LocalProcess process(QStringLiteral("localhost"));
    process.setShortcutLocal(false);
    QSignalSpy finished(&process, &KyrProcess::finished);
    process.start(QStringLiteral("ls"), { "-l", "my file", "$HOME" });
    QVERIFY(waitForSignals(finished));
    const QString script = m_libexec.filePath(QStringLiteral("remote-exec"));
    QCOMPARE(process.arguments(),
             QStringList({ script, "--", "localhost", "ls", "-l", "\"my file\"", "\"\\$HOME\"" }));
    QCOMPARE(process.readAllStandardOutput(), QByteArray("remote\n"));
    QFile record(m_recordFile);
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(record.readAll(), QByteArray("--\nlocalhost\nls\n-l\n\"my file\"\n\"\\$HOME\"\n"));
}

void TestLocalProcess::remoteExtraArguments()
{
    qputenv("MORVANE_SSH_EXTRA_ARGS", "-batch -v");
    SshProcess process(QStringLiteral("localhost"));
    process.setShortcutLocal(false);
    QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    process.start(QStringLiteral("hostname"), QStringList());
    QVERIFY(waitForSignals(finished));
    QCOMPARE(process.arguments().mid(1), QStringList({ "-batch -v", "--", "localhost", "hostname" }));

    // Set but empty: an empty argument in front.
    qputenv("KYR_SSH_EXTRA_ARGS", "");
    SshProcess empty(QStringLiteral("localhost"));
    empty.setShortcutLocal(false);
    QSignalSpy emptyFinished(&empty, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    empty.start(QStringLiteral("hostname"), QStringList());
    QVERIFY(waitForSignals(emptyFinished));
    QCOMPARE(empty.arguments().mid(1), QStringList({ "", "--", "localhost", "hostname" }));
}

void TestLocalProcess::remoteCommandText()
{
    SshProcess process(QStringLiteral("localhost"));
    process.setShortcutLocal(false);
    QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    process.start(QStringLiteral("uname -a"));
    QVERIFY(waitForSignals(finished));
    const QString script = m_libexec.filePath(QStringLiteral("remote-exec"));
    QCOMPARE(process.arguments(), QStringList(QLatin1Char('"') + script + QLatin1String("\" -- localhost uname -a")));
    QFile record(m_recordFile);
    QVERIFY(record.open(QIODevice::ReadOnly));
    QCOMPARE(record.readAll(), QByteArray("--\nlocalhost\nuname\n-a\n"));
}

void TestLocalProcess::forcedRemote()
{
    qputenv("KYR_FORCE_REMOTE", "node1");
    SshProcess forced{ QString() };
    QVERIFY(!forced.isLocal());
    QCOMPARE(forced.hostName(), QStringLiteral("node1"));
    QSignalSpy finished(&forced, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    forced.start(QStringLiteral("hostname"), QStringList());
    QVERIFY(waitForSignals(finished));
    QCOMPARE(forced.arguments().mid(1), QStringList({ "--", "node1", "hostname" }));

    // Only a null host is redirected; an empty one stays local.
    SshProcess empty{ QString(QLatin1String("")) };
    QVERIFY(empty.isLocal());
    QVERIFY(empty.hostName().isEmpty());
}

void TestLocalProcess::refusedHosts_data()
{
    QTest::addColumn<QString>("host");
    QTest::newRow("option") << "-oProxyCommand=touch /tmp/x";
    QTest::newRow("leading dash") << "-node";
    QTest::newRow("blank") << "node 1";
    QTest::newRow("shell") << "node;reboot";
}

void TestLocalProcess::refusedHosts()
{
    QFETCH(QString, host);
    qputenv("KYR_FORCE_REMOTE", host.toLocal8Bit());
    for (bool commandForm : { false, true }) {
        LocalProcess process{ QString() };
        QSignalSpy errors(&process, &KyrProcess::error);
        QSignalSpy started(&process, &KyrProcess::started);
        if (commandForm)
            process.start(QStringLiteral("hostname"));
        else
            process.start(QStringLiteral("hostname"), QStringList());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).value<QProcess::ProcessError>(), QProcess::FailedToStart);
        QCOMPARE(process.state(), QProcess::NotRunning);
        QCOMPARE(started.count(), 0);
    }
}

CORVETH_TEST_SERVICES(TestLocalProcess, registerPortalServices(); registerRemoteServices();)
CORVETH_TEST_GUILESS_MAIN(TestLocalProcess)
#include "tst_localprocess.moc"
