#include "libs/util-gui/terminal.h"
#include "testmain.h"

#include "testsupport.h"

#include <QSignalSpy>
#include <QTest>

class TestTerminal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<QProcess::ExitStatus>(); }

    void bufferAndSize()
    {
        Terminal terminal;
        QVERIFY(terminal.openManager());
        QCOMPARE(terminal.columns(), 80);
        QCOMPARE(terminal.rows(), 12);
        QVERIFY(terminal.isSequential());
        QCOMPARE(terminal.bytesAvailable(), qint64(0));
        QSignalSpy ready(&terminal, &QIODevice::readyRead);
        terminal.pushBytes("abc");
        terminal.pushBytes("defg");
        QCOMPARE(ready.count(), 2);
        QCOMPARE(terminal.bytesAvailable(), qint64(7));
        QCOMPARE(terminal.read(5), QByteArray("abcde"));
        QVERIFY(!terminal.atEnd());
        QCOMPARE(terminal.read(5), QByteArray("fg"));
        QVERIFY(terminal.atEnd());
        QCOMPARE(terminal.write("typed"), qint64(0));

        QSignalSpy size(&terminal, &Terminal::windowSizeChanged);
        terminal.setWindowSize(132, 50);
        QCOMPARE(size.count(), 1);
        QCOMPARE(size.at(0), (QVariantList{ 132, 50 }));
        QCOMPARE(terminal.columns(), 132);
        QCOMPARE(terminal.rows(), 50);
    }

    // Typed input reaches the process on its terminal and never its standard
    // input, which may carry a connection's messages; its start and end reach
    // the terminal; a destroyed process is detached.
    void processRoundTrip()
    {
        Terminal terminal;
        QVERIFY(terminal.openManager());
        QSignalSpy started(&terminal, &Terminal::processStarted);
        QSignalSpy finished(&terminal, &Terminal::processFinished);
        auto *process = new TerminalProcess(&terminal);
        QCOMPARE(process->terminal(), &terminal);
        const QString script = "read line </dev/tty; echo \"got $line\"; echo \"stdin [$(cat)]\"; exit 3";
        process->startScript("/bin/sh", { "-c", script });
        QVERIFY(process->waitForStarted(10000));
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toString(), "/bin/sh -c '" + script + "'");
        QCOMPARE(terminal.write("hello\n"), qint64(6));
        QVERIFY(TestSupport::waitUntil([&] { return process->canReadLine(); }, 20000));
        process->closeWriteChannel();
        QVERIFY(TestSupport::waitForSignals(finished));
        QCOMPARE(finished.at(0).at(0).toInt(), 3);
        QCOMPARE(process->readAllStandardOutput(), QByteArray("got hello\nstdin []\n"));
        delete process;
        QCOMPARE(terminal.write("more"), qint64(0));
    }

    // The process has the terminal as its controlling terminal: it reads
    // the window from it, is told when the window changes, writes to it and
    // reads typed lines from it, which the terminal echoes, as it does not
    // once the process turns the echo off (as a password question does).
    void processOnItsTerminal()
    {
        Terminal terminal;
        QVERIFY(terminal.openManager());
        terminal.setWindowSize(100, 30);
        TerminalProcess process(&terminal);
        process.startScript("/bin/sh", { "-c", "exec 3<>/dev/tty\n"
                                               "echo \"start $(stty size <&3)\" >&3\n"
                                               "read line <&3; echo \"got $line\" >&3\n"
                                               "stty -echo <&3; echo quiet >&3; read secret <&3; stty echo <&3\n"
                                               "echo \"secret of ${#secret}\" >&3\n"
                                               "trap 'echo \"winch $(stty size <&3)\" >&3' WINCH\n"
                                               "echo ready >&3\n"
                                               "while :; do sleep 30 & pid=$!; wait $pid; kill $pid; done" });
        QVERIFY(process.waitForStarted(10000));
        QByteArray shown;
        const auto shows = [&](const QByteArray &text) {
            return TestSupport::waitUntil([&] { return (shown += terminal.readAll()).contains(text); }, 20000);
        };
        QVERIFY2(shows("start 30 100\n"), shown.constData());
        QCOMPARE(terminal.write("hello\n"), qint64(6));
        QVERIFY2(shows("hello\ngot hello\nquiet\n"), shown.constData());
        QCOMPARE(terminal.write("hunter2\n"), qint64(8));
        QVERIFY2(shows("secret of 7\nready\n"), shown.constData());
        QVERIFY2(!shown.contains("hunter2"), shown.constData());
        terminal.setWindowSize(120, 40);
        QVERIFY2(shows("winch 40 120\n"), shown.constData());
        process.kill();
        QVERIFY(process.waitForFinished(10000));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestTerminal)
#include "tst_terminal.moc"
