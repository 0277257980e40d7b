// The remote-execution test through a remote-exec script that answers as
// the backend's hello would: the verdict from the exit and the host name
// the far side reports, and the shared-home test file.

#include "handlertesting.h"

#include "common/hostnames.h"
#include "launch/remotedebuggerprocess.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using namespace HandlerTesting;
using namespace launch::internal;

class TestRemoteExecTest : public QObject
{
    Q_OBJECT

private slots:
    void verdict_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("reported");
        QTest::addColumn<bool>("sharedHome");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("same name") << "nodeA" << "nodeA" << true << 0 << "success";
        QTest::newRow("no name") << "nodeA" << "" << true << 0 << "failure";
        QTest::newRow("another host") << "nodeA" << "nodeB" << true << 0 << "wrong host nodeB";
        QTest::newRow("same host, other text") << "localhost" << "127.0.0.1" << true << 0 << "success";
        QTest::newRow("name not checked") << "nodeA" << "nodeB" << false << 0 << "success";
        QTest::newRow("failed exit") << "nodeA" << "nodeA" << true << 1 << "failure";
    }

    void verdict()
    {
        QFETCH(QString, host);
        QFETCH(QString, reported);
        QFETCH(bool, sharedHome);
        QFETCH(int, exitCode);
        QFETCH(QString, verdict);
        Stage stage;
        stage.addProgram(QStringLiteral("remote-exec"), QStringLiteral("remote-exec-hello.sh"));
        qputenv("HANDLER_TEST_REPORTED_HOST", reported.toLocal8Bit());
        qputenv("HANDLER_TEST_REMOTE_EXIT", QByteArray::number(exitCode));
        Session session(handlerConfig());
        QSignalSpy nodeInfo(session.context(), &LaunchContextImpl::nodeInfoAvailable);
        QString result;
        const QString testFile = QDir::home().filePath(QStringLiteral(".morvane/session/test"));
        {
            RemoteExecTest test(session.context(), host, sharedHome);
            connect(&test, &RemoteExecTest::success, this, [&] { result += QStringLiteral("success"); });
            connect(&test, &RemoteExecTest::failure, this, [&] { result += QStringLiteral("failure"); });
            connect(&test, &RemoteExecTest::wrongHostName, this,
                    [&](const QString &name) { result += QStringLiteral("wrong host ") + name; });
            test.start();
            QVERIFY(TestSupport::waitUntil([&] { return !result.isEmpty(); }));
            QCOMPARE(QFileInfo(testFile).exists(), sharedHome);
            if (sharedHome)
                QCOMPARE(QFileInfo(testFile).size(), 1);
            QVERIFY(test.hasSharedHomeDirectory());
        }
        qunsetenv("HANDLER_TEST_REPORTED_HOST");
        qunsetenv("HANDLER_TEST_REMOTE_EXIT");
        QCOMPARE(result, verdict);
        QVERIFY(!QFile::exists(testFile));
        QCOMPARE(nodeInfo.count(), 1);
        QCOMPARE(nodeInfo.first().at(0).toString(), QStringLiteral("Linux 6.1"));
        const QStringList arguments = stage.recordedArguments(QStringLiteral("remote-exec"));
        QCOMPARE(arguments.mid(0, 2), (QStringList{ "--", host }));
        QVERIFY(arguments.contains(QStringLiteral("--kyr-debugger-hello")));
    }

    // Each strace-wrapped backend of the process writes a file of its own,
    // numbered from 0 and named for the host that starts it.
    void straceFilesAreCounted()
    {
        Stage stage;
        stage.addProgram(QStringLiteral("remote-exec"));
        Session session(handlerConfig());
        qputenv("KYR_DEBUGGER_STRACE", "1");
        QStringList files;
        for (int i = 0; i < 2; ++i) {
            RemoteDebuggerProcess process(session.context(), QStringLiteral("nodeS"), { QStringLiteral("--kyrport"), "9" });
            process.start();
            QVERIFY(process.waitForFinished(60000));
            const QStringList words = process.commandLine();
            const int option = words.indexOf(QStringLiteral("-o"));
            QVERIFY(option > 0);
            files << words.at(option + 1);
            QCOMPARE(words.mid(words.size() - 4), (QStringList{ "--kyrport", "9", "--kyryourname", "nodeS" }));
        }
        qunsetenv("KYR_DEBUGGER_STRACE");
        QCOMPARE(files, (QStringList{ "corveth-backend.strace-0-" + localHostName(),
                                      "corveth-backend.strace-1-" + localHostName() }));
    }

    // A host name the remote shell refuses ends in a failure from the event
    // loop, after the caller has connected.
    void listingThatCannotStartFails()
    {
        Stage stage;
        Session session(handlerConfig());
        RemoteExecTest test(session.context(), QStringLiteral("-oProxyCommand=x"), false);
        QSignalSpy failure(&test, &RemoteExecTest::failure);
        QSignalSpy success(&test, &RemoteExecTest::success);
        test.start();
        QCOMPARE(failure.count(), 0);
        QVERIFY(TestSupport::waitForSignals(failure));
        QCOMPARE(success.count(), 0);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestRemoteExecTest)
#include "tst_remoteexectest.moc"
