// A stop's text names the stopped thread or the processes, and a stop for
// the node's memory threshold names the node, over the session's processes.

#include "testmain.h"

#include "gui/logbookevent.h"
#include "modelsession.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/replies/threadsresponse.h"

#include <QExplicitlySharedDataPointer>
#include <QTest>

// Both tests build a LogStop around the placeholder <what> and compare what updateText() makes of
// it. A ModelSession has to exist first: the stop carries only ranks and a thread key, while
// thread ids and node names come from the processes of that session.
class TestStopText : public QObject
{
    Q_OBJECT

private slots:
    void threadOrProcess();
    void nodeOfAMemoryThresholdStop_data();
    void nodeOfAMemoryThresholdStop();
};

void TestStopText::threadOrProcess()
{
    ModelSession session(4);
    VProcess *process = VProcess::fromRank(2);
    QVERIFY(process);
    // The fixture has placeholders of its own, and {nodes} becomes 2 so that the reply speaks of
    // the rank whose process receives it.
    QString text = ScriptedLSystem2Impl::fixtureText(QStringLiteral("threads-two.xml"));
    text.replace(QLatin1String("{uid}"), QLatin1String("-1")).replace(QLatin1String("{nodes}"), QLatin1String("2"));
    // The shared pointer owns the response until the test ends. The cast is unchecked and relies
    // on the fixture being a threads reply.
    const QExplicitlySharedDataPointer<ThreadsResponse> threads(
        static_cast<ThreadsResponse *>(ResponseFactory::createResponse(text)));
    process->receiveThreads(threads.data());
    const int key = process->threadKeyAt(1);
    QVERIFY(key != -1);

    LogStop one(QStringLiteral("<what> stopped"), ProcessSet(2));
    one.setThreadUniqueId(key);
    QCOMPARE(one.updateText(), QStringLiteral("Thread %1 stopped").arg(process->threadIdAt(1)));
    QCOMPARE(one.threadName(), QStringLiteral("Thread %1").arg(process->threadIdAt(1)));

    // The same key is set, but for several ranks the process word wins over the thread.
    LogStop many(QStringLiteral("<what> stopped"), ProcessSet(0, 3));
    many.setThreadUniqueId(key);
    QCOMPARE(many.updateText(), QStringLiteral("Process stopped"));

    // An id the process does not know leaves the thread word.
    LogStop unknown(QStringLiteral("<what> stopped"), ProcessSet(2));
    unknown.setThreadUniqueId(987654);
    QCOMPARE(unknown.updateText(), QStringLiteral("Thread stopped"));
}

void TestStopText::nodeOfAMemoryThresholdStop_data()
{
    QTest::addColumn<ProcessSet>("ranks");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("suffix");

    QTest::newRow("one rank") << ProcessSet(1) << "over node memory threshold limit"
                              << "\n\nNode: node-b (process 1)";
    QTest::newRow("two ranks") << ProcessSet(0, 2) << "over node memory threshold limit"
                               << "\n\nExemplar node: node-a (process 0)";
    // The stop type is the same here, so the detail decides whether a node is named.
    QTest::newRow("another memory error") << ProcessSet(1) << "buffer overflow" << "";
}

void TestStopText::nodeOfAMemoryThresholdStop()
{
    QFETCH(ProcessSet, ranks);
    QFETCH(QString, detail);
    QFETCH(QString, suffix);

    ModelSession session(2);
    // Each rank gets a different node, so naming the wrong one would show.
    VProcess::fromRank(0)->master()->setNames({QStringLiteral("node-a")});
    VProcess::fromRank(1)->master()->setNames({QStringLiteral("node-b")});
    LogStop stop(QStringLiteral("Memory error at <what>"), ranks);
    stop.setStopType(LogStop::MemoryError);
    stop.setDetail(detail);
    QCOMPARE(stop.updateText(), QStringLiteral("Memory error at Process") + suffix);
}

CORVETH_TEST_MAIN(TestStopText)
#include "tst_stoptext.moc"
