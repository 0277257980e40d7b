// The child-process transport against the scripted stream peer: initial
// text, junk, split frames, quota in both directions, orderly close,
// synchronous waits, and the close reasons of the ways a child ends.

#include "protocol/stream/processxmlstream.h"
#include "testmain.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// A stream over a running stream-peer that plays the given steps.
struct PeerRun
{
    explicit PeerRun(const QStringList &steps, bool attachFirst = true)
        : stream(QStringLiteral("Test"))
    {
        QObject::connect(&stream, &XmlStream::receiveMessage, [this](const QString &m) { messages << m; });
        QObject::connect(&stream, &XmlStream::junkReceived, [this](const QString &j) { messages << "junk: " + j; });
        QObject::connect(&stream, &QIODeviceXmlStream::initialData,
                         [this](const QByteArray &d) { initial += d; });
        QObject::connect(&stream, &XmlStream::disconnected, [this] { ended = "disconnected"; });
        QObject::connect(&stream, &XmlStream::disconnectedEarly, [this] { ended = "disconnectedEarly"; });
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { errors += QString::fromLocal8Bit(process.readAllStandardError()); });
        process.setProgram(TestSupport::peerProgram(QStringLiteral("stream-peer")));
        process.setArguments(steps);
        if (attachFirst)
            stream.setProcess(&process);
        process.start();
    }
    bool waitForEnd(int timeoutMs = 60000)
    {
        return TestSupport::waitUntil([this] { return !ended.isEmpty(); }, timeoutMs);
    }
    bool waitForMessages(int n) { return TestSupport::waitUntil([this, n] { return messages.size() >= n; }); }
    QString peerErrors() const { return errors; }

    QProcess process;
    QProcessXmlStream stream;
    QStringList messages;
    QByteArray initial;
    QString ended;
    QString errors;
};

} // namespace

class TestProcessXmlStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void endings_data();
    void endings();
    void outputClosedWhileAlive_data();
    void outputClosedWhileAlive();
    void outputClosedDuringWait();
    void initialTextJunkAndSplitFrames();
    void quotaBothWays();
    void orderlyClose();
    void waitForMessage();
    void nestedWaitForMessage();
    void attachRunningProcess();
    void destroyingEndsProcess();
    void processDestroyedFirst();
};

void TestProcessXmlStream::initTestCase()
{
    QVERIFY2(QFile::exists(TestSupport::peerProgram(QStringLiteral("stream-peer"))), "stream-peer not built");
}

void TestProcessXmlStream::endings_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("signal");

    QTest::newRow("exit 0") << QStringList{"send <hello/>", "exit 0"} << "the client process exited"
                            << "disconnected";
    QTest::newRow("exit 3") << QStringList{"send <hello/>", "exit 3"}
                            << "the client process exited with an error" << "disconnected";
    QTest::newRow("exit 3 before any message") << QStringList{"exit 3"}
                                               << "the client process exited with an error"
                                               << "disconnectedEarly";
    QTest::newRow("crash") << QStringList{"send <hello/>", "crash"} << "the client process crashed"
                           << "disconnected";
    QTest::newRow("crash before any message") << QStringList{"print text only", "crash"}
                                              << "the client process crashed" << "disconnectedEarly";
}

void TestProcessXmlStream::endings()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, reason);
    QFETCH(QString, signal);
    PeerRun run(steps);
    QVERIFY(run.waitForEnd());
    QCOMPARE(run.stream.closeReason(), reason);
    QCOMPARE(run.ended, signal);
    QCOMPARE(run.messages.isEmpty(), signal == QLatin1String("disconnectedEarly"));
    QVERIFY(!run.stream.isOpen());
}

// A peer that closes its output and goes on running has lost its side of
// the stream: the stream ends as when its read pipe is lost, says so when
// a message was cut off, and ends the process. The peer would pause for
// ten minutes; the wait allows ten seconds.
void TestProcessXmlStream::outputClosedWhileAlive_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("cutOff");

    QTest::newRow("idle") << QStringList{"send <hello/>", "close-output", "pause 600000"}
                          << QStringList{"<hello/>"} << "disconnected" << "";
    QTest::newRow("before any message") << QStringList{"print Welcome\n", "close-output", "pause 600000"}
                                        << QStringList() << "disconnectedEarly" << "";
    QTest::newRow("inside a reply")
        << QStringList{"send <hello/>", "print <KYR_MESSAGE><reply>", "close-output", "pause 600000"}
        << QStringList{"<hello/>"} << "disconnected" << "7 bytes";
}

void TestProcessXmlStream::outputClosedWhileAlive()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, messages);
    QFETCH(QString, signal);
    QFETCH(QString, cutOff);
    if (!cutOff.isEmpty())
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^Test: the stream from stream-peer \\(process \\d+\\) ended inside "
                                                "a message: " + cutOff + " of a cut-off message were dropped$"));
    PeerRun run(steps);
    QVERIFY2(run.waitForEnd(10000), qPrintable(run.peerErrors()));
    QCOMPARE(run.stream.closeReason(), QStringLiteral("the client closed the read pipe"));
    QCOMPARE(run.ended, signal);
    QCOMPARE(run.messages, messages);
    QVERIFY(!run.stream.isOpen());
    QVERIFY(TestSupport::waitUntil([&run] { return run.process.state() == QProcess::NotRunning; }));
}

// A synchronous wait in progress when the output ends returns as failed,
// long before its own time-out.
void TestProcessXmlStream::outputClosedDuringWait()
{
    PeerRun run({"send <hello/>", "expect ping", "close-output", "pause 600000"});
    QVERIFY(run.waitForMessages(1));
    run.stream.sendMessage(QStringLiteral("<ping/>"));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!run.stream.waitForMessage(TestSupport::scaledTimeout(30000)));
    QVERIFY2(timer.elapsed() < TestSupport::scaledTimeout(15000), "the wait ran into its time-out");
    QVERIFY(run.waitForEnd(10000));
    QCOMPARE(run.stream.closeReason(), QStringLiteral("the client closed the read pipe"));
    QCOMPARE(run.ended, QStringLiteral("disconnected"));
    QVERIFY(!run.stream.waitForMessage(-1)); // an ended stream does not wait
}

// Text before the first frame goes out as initial data; 13 junk bytes
// between frames vanish, 14 are reported once, at debug level and to the
// stream's receiver, before the frame they preceded; a frame written one
// byte at a time arrives whole.
void TestProcessXmlStream::initialTextJunkAndSplitFrames()
{
    QTest::ignoreMessage(QtDebugMsg, "Junk in input: 01234567890123<KYR_MESSAGE>");
    PeerRun run({"print Password: \\x41\\n", "junk 13", "send <a/>", "junk 13", "send <b/>", "junk 14",
                 "split <c x=\"\xc3\xa4\"/>", "send <d/>", "exit 0"});
    QVERIFY(run.waitForEnd());
    QCOMPARE(run.initial, QByteArray("Password: A\n0123456789012"));
    QCOMPARE(run.messages, (QStringList{"<a/>", "<b/>", "junk: 01234567890123<KYR_MESSAGE>",
                                        QString::fromUtf8("<c x=\"\xc3\xa4\"/>"), "<d/>"}));
    QCOMPARE(run.stream.closeReason(), QStringLiteral("the client process exited"));
}

void TestProcessXmlStream::quotaBothWays()
{
    // The peer grants 10 characters at a time and echoes what it gets; its
    // own limited messages wait for our grants.
    PeerRun run({"quantum 10", "echo", "echo", "echo", "limited <p1/>", "limited <p2/>", "expect done",
                 "exit 0"});
    QSignalSpy asked(&run.stream, &XmlStream::quotaExceeded);
    QSignalSpy needs(&run.stream, &XmlStream::quotaNeedsReplenishing);
    QObject::connect(&run.stream, &XmlStream::quotaNeedsReplenishing, &run.stream,
                     [&run] { run.stream.replenishQuota(100); });
    QVERIFY(run.process.waitForStarted());
    run.stream.sendQuotaLimitedMessage(QStringLiteral("<m1/>"), true);
    run.stream.sendQuotaLimitedMessage(QStringLiteral("<m2/>"), true);
    run.stream.sendQuotaLimitedMessage(QStringLiteral("<m3/>"), true);
    QVERIFY2(run.waitForMessages(5), qPrintable(run.peerErrors()));
    QCOMPARE(run.messages, (QStringList{"<m1/>", "<m2/>", "<m3/>", "<p1/>", "<p2/>"}));
    QCOMPARE(asked.count(), 2); // 10 characters cover two messages of five
    QCOMPARE(needs.count(), 1);
    run.stream.sendMessage(QStringLiteral("<done/>"));
    QVERIFY(run.waitForEnd());
    QCOMPARE(run.process.exitCode(), 0);
}

void TestProcessXmlStream::orderlyClose()
{
    PeerRun run({"send <hello/>", "wait-close", "exit 0"});
    QVERIFY(run.waitForMessages(1));
    run.stream.setCloseReason(QStringLiteral("user & done"));
    run.stream.closeWithReason(); // returns at the peer's acknowledgement
    QVERIFY(run.stream.isOpen());
    run.process.closeWriteChannel();
    QVERIFY(run.waitForEnd());
    QCOMPARE(run.messages, QStringList{"<hello/>"}); // the acknowledgement is not passed on
    QCOMPARE(run.process.exitCode(), 0);
    QVERIFY2(run.peerErrors().contains(QLatin1String("stream-peer: closed: user & done\n")),
             "the peer did not see the close reason");
}

void TestProcessXmlStream::waitForMessage()
{
    PeerRun run({"expect ping n=1", "pause 50", "send <pong/>", "expect bye", "exit 0"});
    QVERIFY(run.process.waitForStarted());
    run.stream.sendMessage(QStringLiteral("<ping n=\"1\"/>"));
    QVERIFY(run.stream.waitForMessage(10000));
    QCOMPARE(run.messages, QStringList{"<pong/>"});
    QVERIFY(!run.stream.waitForMessage(50)); // nothing more comes
    run.stream.sendMessage(QStringLiteral("<bye/>"));
    QVERIFY(run.waitForEnd());
    QCOMPARE(run.process.exitCode(), 0);
}

// A synchronous call made from a message handler waits inside the delivery
// of the first message and still sees the reply.
void TestProcessXmlStream::nestedWaitForMessage()
{
    PeerRun run({"send <first/>", "expect next", "send <second/>", "expect bye", "exit 0"});
    bool nestedResult = false;
    QObject::connect(&run.stream, &XmlStream::receiveMessage, &run.stream, [&](const QString &m) {
        if (m == QLatin1String("<first/>")) {
            run.stream.sendMessage(QStringLiteral("<next/>"));
            nestedResult = run.stream.waitForMessage(10000);
        }
    });
    QVERIFY(run.waitForMessages(2));
    QVERIFY(nestedResult);
    QCOMPARE(run.messages, (QStringList{"<first/>", "<second/>"}));
    run.stream.sendMessage(QStringLiteral("<bye/>"));
    QVERIFY(run.waitForEnd());
    QCOMPARE(run.process.exitCode(), 0);
}

void TestProcessXmlStream::attachRunningProcess()
{
    QProcessXmlStream stream(QStringLiteral("Test"));
    QVERIFY(!stream.setProcess(nullptr));
    QVERIFY(!stream.isOpen());

    PeerRun run({"expect bye", "exit 0"}, false);
    QVERIFY(run.process.waitForStarted());
    QSignalSpy connected(&run.stream, &XmlStream::connected);
    QVERIFY(run.stream.setProcess(&run.process));
    QCOMPARE(connected.count(), 1); // during the call
    QVERIFY(run.stream.isOpen());
    run.stream.sendMessage(QStringLiteral("<bye/>"));
    QVERIFY(run.waitForEnd());
    QCOMPARE(run.process.exitCode(), 0);
}

void TestProcessXmlStream::destroyingEndsProcess()
{
    QProcess process;
    auto *stream = new QProcessXmlStream(QStringLiteral("Test"));
    stream->setProcess(&process);
    process.start(TestSupport::peerProgram(QStringLiteral("stream-peer")), QStringList());
    QVERIFY(process.waitForStarted());
    QVERIFY(stream->isOpen());
    delete stream;
    QCOMPARE(process.state(), QProcess::NotRunning);
}

// The stream does not own its process; one destroyed first leaves the stream
// detached, not dangling.
void TestProcessXmlStream::processDestroyedFirst()
{
    auto *process = new QProcess;
    QProcessXmlStream stream(QStringLiteral("Test"));
    QSignalSpy early(&stream, &XmlStream::disconnectedEarly);
    stream.setProcess(process);
    process->start(TestSupport::peerProgram(QStringLiteral("stream-peer")), {"exit 0"});
    QVERIFY(TestSupport::waitForSignals(early));
    delete process;
    QVERIFY(!stream.isOpen());
    stream.sendMessage(QStringLiteral("<lost/>"));
    QVERIFY(!stream.waitForMessage(10));
}

CORVETH_TEST_GUILESS_MAIN(TestProcessXmlStream)
#include "tst_processxmlstream.moc"
