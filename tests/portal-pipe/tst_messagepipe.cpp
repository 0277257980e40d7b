// The message pipe against the scripted daemon over a child process.

#include "portal/messagepipe.h"
#include "portal/portalmessages.h"
#include "protocol/stream/processxmlstream.h"
#include "testmain.h"
#include "testsupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// How long a call waits for the peer's answer: only a safety net, since on
// a loaded machine the peer may take many seconds to start.
const int kAnswerMs = 120000;

// A pipe bound to a daemon-peer that plays the steps.
struct FarEnd
{
    QProcess process;
    QProcessXmlStream stream{QStringLiteral("Test")};
    MessagePipe pipe;

    explicit FarEnd(const QStringList &steps)
    {
        stream.setProcess(&process);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(TestSupport::peerProgram(QStringLiteral("daemon-peer")), steps);
        pipe.init(&stream);
    }
    ~FarEnd()
    {
        stream.close();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
    // The peer's exit code once it has finished on its own.
    int finished()
    {
        if (!process.waitForFinished(kAnswerMs))
            return -1;
        return process.exitCode();
    }
};

QStringList warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        warnings << text;
}

QList<ClientMessage> messagesOf(const QSignalSpy &spy)
{
    QList<ClientMessage> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).value<ClientMessage>();
    return out;
}

} // namespace

class TestMessagePipe : public QObject
{
    Q_OBJECT

private slots:
    void synchronousCall();
    void asynchronousCall();
    void nestedCalls_data();
    void nestedCalls();
    void lateAnswerIsDropped();
    void emitsInsideAnswer();
    void debugSwitchIgnoresTimeOut();
    void disconnectedHop_data();
    void disconnectedHop();
    void closedStreamAnswersAtOnce();
    void checksDuringWait();
    void checkEndsWait();
    void waitForTakesQueued();
    void pingAndAskpass();
    void passwordMaskedInLogs();
    void hostileFrameRefused();
};

void TestMessagePipe::synchronousCall()
{
    FarEnd far({QStringLiteral("expect echo param=hi"), QStringLiteral("answer param=hi"), QStringLiteral("exit 0")});
    const ClientMessage answer = far.pipe.sendSync(ClientMessage(QStringLiteral("echo"), QStringLiteral("hi")), kAnswerMs);
    QCOMPARE(answer.param().toString(), QStringLiteral("hi"));
    QCOMPARE(answer.value(QStringLiteral("MessagePipe response id")).toInt(), 0);
    QCOMPARE(far.pipe.syncDepth(), 0);
    QCOMPARE(far.finished(), 0);
}

void TestMessagePipe::asynchronousCall()
{
    // The far side never answers; the call returns at once all the same.
    FarEnd far({QStringLiteral("expect invoke async=true slot=fire"),
                QStringLiteral("expect echo"), QStringLiteral("answer param=second")});
    ClientMessage invoke = PortalMessages::invokeMessage(3, QStringLiteral("fire"), QString(), QByteArray(), true);
    const ClientMessage answer = far.pipe.sendSync(invoke, kAnswerMs);
    QCOMPARE(answer.map(), (QVariantMap{{QStringLiteral("return"), true}}));
    // The asynchronous call used up id 0: the next call is id 1.
    const ClientMessage next = far.pipe.sendSync(ClientMessage(QStringLiteral("echo")), kAnswerMs);
    QCOMPARE(next.param().toString(), QStringLiteral("second"));
    QCOMPARE(next.value(QStringLiteral("MessagePipe response id")).toInt(), 1);
}

void TestMessagePipe::nestedCalls_data()
{
    QTest::addColumn<bool>("outerFirst");
    QTest::newRow("answers in order") << false;
    QTest::newRow("outer answer before inner") << true;
}

void TestMessagePipe::nestedCalls()
{
    // While the outer call waits, the far side sends a command; its handler
    // makes an inner call. Each call gets its own answer, whatever the
    // order in which the answers arrive.
    QFETCH(bool, outerFirst);
    QStringList steps{QStringLiteral("expect outer"), QStringLiteral("remember"),
                      QStringLiteral("command nested"), QStringLiteral("expect inner")};
    if (outerFirst)
        steps << QStringLiteral("answer-held param=outer-done") << QStringLiteral("answer param=inner-done");
    else
        steps << QStringLiteral("answer param=inner-done") << QStringLiteral("answer-held param=outer-done");
    steps << QStringLiteral("exit 0");
    FarEnd far(steps);
    ClientMessage inner;
    int depthInside = 0;
    connect(&far.pipe, &MessagePipe::ready, this, [&](const ClientMessage &m) {
        if (m.commandName() == QLatin1String("nested")) {
            depthInside = far.pipe.syncDepth();
            inner = far.pipe.sendSync(ClientMessage(QStringLiteral("inner")), kAnswerMs);
        }
    });
    const ClientMessage outer = far.pipe.sendSync(ClientMessage(QStringLiteral("outer")), kAnswerMs);
    QCOMPARE(depthInside, 1);
    QCOMPARE(inner.param().toString(), QStringLiteral("inner-done"));
    QCOMPARE(outer.param().toString(), QStringLiteral("outer-done"));
    QCOMPARE(far.finished(), 0);
}

void TestMessagePipe::lateAnswerIsDropped()
{
    // The first call gives up after 200 ms; its answer comes after the next
    // request and must not be taken as that request's answer.
    FarEnd far({QStringLiteral("expect slow"), QStringLiteral("remember"), QStringLiteral("expect second"),
                QStringLiteral("answer-held param=late"), QStringLiteral("answer param=right"),
                QStringLiteral("expect third"), QStringLiteral("answer param=third")});
    QElapsedTimer timer;
    timer.start();
    QVERIFY(far.pipe.sendSync(ClientMessage(QStringLiteral("slow")), 200).isEmpty());
    QVERIFY(timer.elapsed() >= 200);
    QCOMPARE(far.pipe.sendSync(ClientMessage(QStringLiteral("second")), kAnswerMs).param().toString(),
             QStringLiteral("right"));
    QCOMPARE(far.pipe.sendSync(ClientMessage(QStringLiteral("third")), kAnswerMs).param().toString(),
             QStringLiteral("third"));
}

void TestMessagePipe::emitsInsideAnswer()
{
    FarEnd far({QStringLiteral("expect call"), QStringLiteral("emits 12"), QStringLiteral("answer return=bool:true")});
    QSignalSpy ready(&far.pipe, &MessagePipe::ready);
    const ClientMessage answer = far.pipe.sendSync(ClientMessage(QStringLiteral("call")), kAnswerMs);
    QVERIFY(answer.value(QStringLiteral("return")).toBool());
    // Delivered before the call returned, in numeric order ("10" after "9").
    const QList<ClientMessage> got = messagesOf(ready);
    QCOMPARE(got.size(), 12);
    for (int i = 0; i < 12; ++i) {
        QCOMPARE(got.at(i).commandName(), QStringLiteral("object emit"));
        QCOMPARE(got.at(i).value(QStringLiteral("seq")).toInt(), i);
    }
}

void TestMessagePipe::debugSwitchIgnoresTimeOut()
{
    // Takes about 1.3 s: the answer must come after the 1000 ms time-out
    // that the switch lifts, and the pipe's shortest time-out is its own.
    qputenv("KYR_DEBUG_REMOTE_DAEMON", "1");
    FarEnd far({QStringLiteral("expect call"), QStringLiteral("pause 1300"), QStringLiteral("answer param=late")});
    const ClientMessage answer = far.pipe.sendSync(ClientMessage(QStringLiteral("call")), 1000);
    qunsetenv("KYR_DEBUG_REMOTE_DAEMON");
    QCOMPARE(answer.param().toString(), QStringLiteral("late"));
}

void TestMessagePipe::disconnectedHop_data()
{
    QTest::addColumn<int>("goneHop");
    QTest::addColumn<bool>("callEnds");
    QTest::newRow("further down the tunnel") << 2 << false;
    QTest::newRow("the caller's own hop") << 1 << true;
    QTest::newRow("a nearer hop") << 0 << true;
}

void TestMessagePipe::disconnectedHop()
{
    QFETCH(int, goneHop);
    QFETCH(bool, callEnds);
    // Where the call must end, the far side never answers: without the
    // "disconnected" the call would wait its whole 20 s.
    QStringList steps{QStringLiteral("expect call"),
                      QStringLiteral("notify disconnected \"MessagePipe receiver id=int:%1\" \"close reason=gone\"").arg(goneHop)};
    if (!callEnds)
        steps << QStringLiteral("answer param=done");
    FarEnd far(steps);
    QSignalSpy ready(&far.pipe, &MessagePipe::ready);
    ClientMessage call(QStringLiteral("call"));
    call.insert(QStringLiteral("MessagePipe receiver id"), 1);
    QElapsedTimer timer;
    timer.start();
    const ClientMessage answer = far.pipe.sendSync(call, 20000);
    QCOMPARE(answer.isEmpty(), callEnds);
    QVERIFY(timer.elapsed() < 10000);
    if (!callEnds)
        QCOMPARE(answer.param().toString(), QStringLiteral("done"));
    // The "disconnected" message itself reaches the owner later.
    QCOMPARE(ready.count(), 0);
    QVERIFY(TestSupport::waitForSignals(ready, 1));
    QCOMPARE(messagesOf(ready).first().commandName(), QStringLiteral("disconnected"));
    QCOMPARE(messagesOf(ready).first().value(QStringLiteral("close reason")).toString(), QStringLiteral("gone"));
}

void TestMessagePipe::closedStreamAnswersAtOnce()
{
    FarEnd far({QStringLiteral("exit 0")});
    QCOMPARE(far.finished(), 0);
    QVERIFY(TestSupport::waitUntil([&] { return !far.stream.isOpen(); }));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(far.pipe.sendSync(ClientMessage(QStringLiteral("echo")), -1).isEmpty());
    QVERIFY(timer.elapsed() < 5000);

    MessagePipe unbound;
    QVERIFY(unbound.sendSync(ClientMessage(QStringLiteral("echo")), -1).isEmpty());
    QVERIFY(unbound.closeReason().isEmpty());
}

// While a call waits, the owner's check runs between slices of the wait;
// once the check turns the event loop on, the thread's timers run too, and a
// notification that came during the wait still goes out only after the call.
void TestMessagePipe::checksDuringWait()
{
    FarEnd far({QStringLiteral("expect call"), QStringLiteral("notify note"), QStringLiteral("pause 700"),
                QStringLiteral("answer param=done")});
    QSignalSpy ready(&far.pipe, &MessagePipe::ready);
    int checks = 0;
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });
    far.pipe.swapWaitCheck([&] {
        if (++checks == 2)
            far.pipe.setWaitsInEventLoop(true);
    });
    const ClientMessage answer = far.pipe.sendSync(ClientMessage(QStringLiteral("call")), kAnswerMs);
    const int readyDuringCall = ready.count();
    QCOMPARE(answer.param().toString(), QStringLiteral("done"));
    QVERIFY2(checks >= 2, qPrintable(QString::number(checks)));
    QVERIFY(timerRan);
    QCOMPARE(readyDuringCall, 0);
    QVERIFY(TestSupport::waitForSignals(ready));
    QCOMPARE(messagesOf(ready).first().commandName(), QStringLiteral("note"));
}

// A check that finds the connection gone ends the wait at once, although
// the far side stays.
void TestMessagePipe::checkEndsWait()
{
    FarEnd far({QStringLiteral("expect call"), QStringLiteral("pause 20000")});
    far.pipe.swapWaitCheck([&] { far.pipe.endWaits(0); });
    QVERIFY(far.pipe.sendSync(ClientMessage(QStringLiteral("call")), kAnswerMs).isEmpty());
    QCOMPARE(far.process.state(), QProcess::Running);
}

void TestMessagePipe::waitForTakesQueued()
{
    FarEnd far({QStringLiteral("notify other"), QStringLiteral("hello"), QStringLiteral("notify after")});
    QSignalSpy ready(&far.pipe, &MessagePipe::ready);
    const ClientMessagePredicate handShake{ClientMessage(PortalMessages::handShake())};
    // Without the event loop, "other" waits in the queue while waitFor
    // looks for the hand shake.
    const ClientMessage hello = far.pipe.waitFor(handShake, kAnswerMs, handShake);
    QCOMPARE(hello.commandName(), QStringLiteral("hand shake"));
    QCOMPARE(hello.value(QStringLiteral("kyr-remoted version")).toString(), QStringLiteral("1.0"));
    QVERIFY(TestSupport::waitUntil([&] { return ready.count() >= 3; }));
    QStringList names;
    for (const ClientMessage &m : messagesOf(ready))
        names << m.commandName();
    // The hand shake was emitted once, by waitFor.
    QCOMPARE(names.count(QStringLiteral("hand shake")), 1);
    QCOMPARE(names.count(QStringLiteral("other")), 1);
    QCOMPARE(names.count(QStringLiteral("after")), 1);
}

void TestMessagePipe::pingAndAskpass()
{
    FarEnd far({QStringLiteral("ping"), QStringLiteral("expect pong"), QStringLiteral("answer"),
                QStringLiteral("askpass 4 \"Password for me:\""),
                QStringLiteral("expect \"askpass response\" id=int:4 password=pw \"exit code=int:0\""),
                QStringLiteral("answer"), QStringLiteral("exit 0")});
    QString prompt;
    connect(&far.pipe, &MessagePipe::ready, this, [&](const ClientMessage &m) {
        if (m.commandName() == PortalMessages::ping()) {
            far.pipe.sendSync(ClientMessage(PortalMessages::pong()), kAnswerMs);
        } else if (m.commandName() == PortalMessages::askpassRequest()) {
            prompt = PortalMessages::askpassPromptText(m, QStringLiteral("node1"));
            far.pipe.sendSync(PortalMessages::askpassResponseMessage(m.value(QStringLiteral("id")).toInt(),
                                                                     QStringLiteral("pw"), 0),
                              kAnswerMs);
        }
    });
    // ping arrives as a notification, delivered from the event loop.
    QVERIFY(TestSupport::waitUntil([&] { return far.process.state() == QProcess::NotRunning; }));
    QCOMPARE(far.process.exitCode(), 0);
    QCOMPARE(prompt, QStringLiteral("node1:\nPassword for me:"));
}

void TestMessagePipe::passwordMaskedInLogs()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FarEnd far({QStringLiteral("expect \"askpass response\" password=s3cret-pass id=int:2"), QStringLiteral("answer"),
                QStringLiteral("exit 0")});
    const QString logPath = dir.filePath(QStringLiteral("comms.log"));
    const QString tracePath = dir.filePath(QStringLiteral("trace.log"));
    far.stream.setLogFile(logPath);
    far.pipe.setTraceFile(tracePath);
    QVERIFY(far.pipe.isTracing());
    const ClientMessage answer =
        far.pipe.sendSync(PortalMessages::askpassResponseMessage(2, QStringLiteral("s3cret-pass"), 0), kAnswerMs);
    QVERIFY(!answer.isEmpty());
    QCOMPARE(far.finished(), 0); // the far side got the real password
    far.stream.closeLogFile();
    far.pipe.setTraceFile(QString()); // keeps tracing; the file is flushed per line

    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logText = log.readAll();
    // Every Base64 run in the log decodes to a message without the secret.
    const QString secret = QStringLiteral("s3cret-pass");
    QRegularExpression base64(QStringLiteral("[A-Za-z0-9+/]{16,}={0,2}"));
    int masked = 0;
    auto it = base64.globalMatch(QString::fromUtf8(logText));
    while (it.hasNext()) {
        const ClientMessage m = ClientMessage::decode(it.next().captured(0));
        QVERIFY(m.value(QStringLiteral("password")).toString() != secret);
        if (m.value(QStringLiteral("password")).toString() == QLatin1String("***"))
            ++masked;
    }
    QCOMPARE(masked, 1);
    QVERIFY(!logText.contains(secret.toUtf8()));

    QFile trace(tracePath);
    QVERIFY(trace.open(QIODevice::ReadOnly));
    const QByteArray traceText = trace.readAll();
    QVERIFY(!traceText.contains(secret.toUtf8()));
    QVERIFY2(traceText.contains("@") && traceText.contains(" Sending: #0 askpass response id=2 exit code=0 password=\"***\""),
             traceText.constData());
    QVERIFY(traceText.contains("Returned: #0"));
}

void TestMessagePipe::hostileFrameRefused()
{
    // 19 bytes: one entry whose list claims 0x7fffffff elements, the bytes
    // ending right after the count.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << quint32(1) << QStringLiteral("p") << quint32(QMetaType::QVariantList) << qint8(0) << quint32(0x7fffffff);
    }
    QCOMPARE(bytes.size(), 19);
    FarEnd far({QStringLiteral("frame ") + QString::fromLatin1(bytes.toBase64()), QStringLiteral("expect echo param=hi"),
                QStringLiteral("answer param=hi"), QStringLiteral("exit 0")});
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    // No time-out: a refused frame must not end the connection, and a loaded
    // machine may take its time.
    const ClientMessage answer = far.pipe.sendSync(ClientMessage(PortalMessages::echo(), QStringLiteral("hi")), -1);
    qInstallMessageHandler(previous);
    // Refused with a logged error; the connection goes on.
    QCOMPARE(answer.value(QStringLiteral("param")).toString(), QStringLiteral("hi"));
    QVERIFY2(warnings.filter(QStringLiteral("Portal message is corrupt")).size() == 1, qPrintable(warnings.join(QLatin1Char('\n'))));
}

CORVETH_TEST_GUILESS_MAIN(TestMessagePipe)
#include "tst_messagepipe.moc"
