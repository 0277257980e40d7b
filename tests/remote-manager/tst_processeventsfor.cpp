// The timed event pump: it runs the event loop for its time, and calls
// deferred while it runs wait until the outermost pump has ended.

#include "common/processeventsfor.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTest>

// Proves when a deferred call arrives by counting calls in a Recorder. Most tests start a
// single-shot timer first, so that the deferral happens while processEventsFor() runs. The end of
// the pump only queues the call, so a further processEvents() is needed before the count goes up.
class Recorder : public QObject
{
    Q_OBJECT
public:
    int calls = 0;
    // Stays true once a call has come inside a pump, so a later call outside cannot hide it.
    bool calledInsidePump = false;
public slots:
    void record()
    {
        ++calls;
        calledInsidePump = calledInsidePump || isProcessingEventsFor();
    }
};

class TestProcessEventsFor : public QObject
{
    Q_OBJECT

private slots:
    void runsTheEventLoopForItsTime()
    {
        bool fired = false;
        QTimer::singleShot(10, this, [&] { fired = true; });
        QElapsedTimer clock;
        clock.start();
        processEventsFor(80);
        QVERIFY(fired);
        // The bound is 10 ms below the 80 ms asked for, which tolerates a timer that ends slightly
        // early.
        QVERIFY(clock.elapsed() >= 70);
        QVERIFY(!isProcessingEventsFor());
    }

    void deferredCallRunsAfterThePump()
    {
        Recorder recorder;
        bool sawPump = false;
        QTimer::singleShot(5, this, [&] {
            sawPump = isProcessingEventsFor();
            deferUntilEventsProcessed(&recorder, "record");
        });
        processEventsFor(60);
        QVERIFY(sawPump);
        QCOMPARE(recorder.calls, 0); // queued, not run inside the pump
        QCoreApplication::processEvents();
        QCOMPARE(recorder.calls, 1);
        QVERIFY(!recorder.calledInsidePump);
    }

    void nestedPumpsWaitForTheOutermost()
    {
        Recorder recorder;
        // Starts at -1, so that a timer that never fired is not taken for a count of 0.
        int callsAfterInner = -1;
        QTimer::singleShot(5, this, [&] {
            deferUntilEventsProcessed(&recorder, "record");
            processEventsFor(20);
            // Would deliver the call if the end of the inner pump had queued it; the outer pump
            // still runs, so the count stays 0.
            QCoreApplication::processEvents();
            callsAfterInner = recorder.calls;
        });
        processEventsFor(120);
        QCOMPARE(callsAfterInner, 0);
        QCoreApplication::processEvents();
        QCOMPARE(recorder.calls, 1);
    }

    void withoutAPumpTheCallIsQueuedAtOnce()
    {
        Recorder recorder;
        deferUntilEventsProcessed(&recorder, "record");
        QCOMPARE(recorder.calls, 0);
        QCoreApplication::processEvents();
        QCOMPARE(recorder.calls, 1);
    }

    void destroyedReceiverIsDropped()
    {
        auto *recorder = new Recorder;
        QTimer::singleShot(5, this, [&] {
            deferUntilEventsProcessed(recorder, "record");
            // Deleted inside the pump, while the call is still waiting for its end.
            delete recorder;
        });
        processEventsFor(40);
        QCoreApplication::processEvents(); // must not touch the deleted object
    }
};

CORVETH_TEST_GUILESS_MAIN(TestProcessEventsFor)
#include "tst_processeventsfor.moc"
