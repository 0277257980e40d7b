/*
 * Checks, without any widget, what the progress object and the task handle store for each call and
 * which signals they send, in order. Calls go straight into the receive and set methods, and a log
 * or signal spies record what comes out, so a test can compare stored state and announcements
 * separately. The two classes treat input differently: the progress object announces only what it
 * accepts, while the handle announces an update as received and stores just the usable parts. Logs
 * are attached after any preparing calls, so they hold only the signals under test.
 */
#include "common/tasks/backgroundtaskhandle.h"
#include "common/tasks/progressobject.h"
#include "testmain.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <cstring>

using BackgroundTaskInternal::BackgroundTaskHandle;

namespace {

// Records the progress object's signals in the order they come.
struct SignalLog
{
    QStringList entries;

    // The connections name no context object, so they last as long as the progress object and keep
    // this log's address. A log must therefore stay where it was built, and no signal may come
    // after it is gone.
    explicit SignalLog(ProgressObject *object)
    {
        QObject::connect(object, &ProgressObject::progressChanged,
                         [this](int p) { entries << QStringLiteral("progress %1").arg(p); });
        QObject::connect(object, &ProgressObject::statusTextChanged,
                         [this](const QString &t) { entries << QStringLiteral("status '%1'").arg(t); });
        QObject::connect(object, &ProgressObject::pleaseWaitTextChanged,
                         [this](const QString &t) { entries << QStringLiteral("wait '%1'").arg(t); });
        QObject::connect(object, &ProgressObject::newConsoleText,
                         [this](const QString &t) { entries << QStringLiteral("console '%1'").arg(t); });
        QObject::connect(object, &ProgressObject::finished, [this] { entries << QStringLiteral("finished"); });
        QObject::connect(object, &ProgressObject::cancelled, [this] { entries << QStringLiteral("cancelled"); });
        QObject::connect(object, &ProgressObject::aborted, [this] { entries << QStringLiteral("aborted"); });
        QObject::connect(object, &ProgressObject::running, [this] { entries << QStringLiteral("running"); });
    }
};

} // namespace

// The class has no data members: each slot builds its own objects, so no test depends on another
// having run.
class TestProgressObject : public QObject
{
    Q_OBJECT

private slots:
    void initialState()
    {
        ProgressObject object(QStringLiteral("Build"), QStringLiteral("Building..."), nullptr);
        // -1 stands for "no percentage yet"; 0 would already be a valid value.
        QCOMPARE(object.progress, -1);
        QCOMPARE(object.name, QStringLiteral("Build"));
        QCOMPARE(object.pleaseWaitText, QStringLiteral("Building..."));
        // Null rather than just empty, which tells "nothing received" from a text that was cleared
        // on purpose.
        QVERIFY(object.statusText.isNull());
        QVERIFY(object.abortReason.isNull());
        QVERIFY(!object.isCancelled && !object.isRunning && !object.isFinished && !object.isAborted);
    }

    // The first three columns are the arguments of one update, the next three the values stored
    // afterwards, and the last the signals in order. A null text or a percentage outside 0 to 100
    // leaves the stored value alone.
    void progressUpdate_data()
    {
        QTest::addColumn<int>("progress");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("wait");
        QTest::addColumn<int>("storedProgress");
        QTest::addColumn<QString>("storedStatus");
        QTest::addColumn<QString>("storedWait");
        QTest::addColumn<QStringList>("signalsSeen");

        // The object starts at progress 10, status "old", please-wait "Wait".
        QTest::newRow("nothing valid") << -1 << QString() << QString() << 10 << "old" << "Wait" << QStringList();
        // 150 is refused, so 10 stays and no progress signal comes, yet the status text of the
        // same call is still taken.
        QTest::newRow("out of range, status only")
            << 150 << "reading" << QString() << 10 << "reading" << "Wait" << QStringList{"status 'reading'"};
        // The percentage is announced last, so a receiver of it finds both new texts already
        // announced.
        QTest::newRow("all three, in order")
            << 50 << "s" << "w" << 50 << "s" << "w" << QStringList{"status 's'", "wait 'w'", "progress 50"};
        // An empty text that is not null is a real value: it replaces "old" and "Wait" and is
        // announced. 0 is accepted as the lower bound.
        QTest::newRow("empty texts clear")
            << 0 << "" << "" << 0 << "" << "" << QStringList{"status ''", "wait ''", "progress 0"};
        QTest::newRow("upper bound") << 100 << QString() << QString() << 100 << "old" << "Wait"
                                     << QStringList{"progress 100"};
    }

    void progressUpdate()
    {
        QFETCH(int, progress);
        QFETCH(QString, status);
        QFETCH(QString, wait);
        ProgressObject object(QStringLiteral("n"), QStringLiteral("Wait"), nullptr);
        // Brings the object to its starting state before the log is attached; otherwise these two
        // signals would head every row's list.
        object.receiveProgressUpdated(10, QStringLiteral("old"));
        SignalLog log(&object);

        object.receiveProgressUpdated(progress, status, wait);

        QTEST(object.progress, "storedProgress");
        QTEST(object.statusText, "storedStatus");
        QTEST(object.pleaseWaitText, "storedWait");
        QTEST(log.entries, "signalsSeen");
        // Empty and null stay distinct: an empty text was passed on, not dropped.
        QCOMPARE(object.statusText.isNull(), false);
    }

    // Finishing at 30 first sends 100 and then the end, so a bar is full before its view hears of
    // the finish.
    void finishedFillsTheBarOnce()
    {
        ProgressObject object(QStringLiteral("n"), QString(), nullptr);
        object.receiveRunning();
        object.receiveProgressUpdated(30);
        SignalLog log(&object);
        object.receiveFinished();
        QCOMPARE(log.entries, (QStringList{"progress 100", "finished"}));
        QVERIFY(object.isFinished);
        QVERIFY(!object.isRunning);

        // At 100 already, the object does not repeat the value and sends the end alone.
        ProgressObject full(QStringLiteral("n"), QString(), nullptr);
        full.receiveProgressUpdated(100);
        SignalLog fullLog(&full);
        full.receiveFinished();
        QCOMPARE(fullLog.entries, QStringList{"finished"});
    }

    // A view that shows one of the texts may run the event loop, in which
    // the object's owner deletes it: the object tells nothing more (telling
    // it from freed memory was what crashed).
    void anObjectDeletedByAReceiverTellsNoMore_data()
    {
        QTest::addColumn<bool>("finishing");
        QTest::addColumn<QString>("deletedOn");
        QTest::addColumn<QStringList>("signalsSeen");
        QTest::newRow("update, on the status") << false << "status" << QStringList{"status 's'"};
        QTest::newRow("update, on the please-wait text") << false << "wait" << QStringList{"status 's'", "wait 'w'"};
        QTest::newRow("end, on the full bar") << true << "progress" << QStringList{"progress 100"};
    }

    // The deletion happens inside the emission, so control returns into a method whose object is
    // gone. That method has to notice this before it touches a member or sends its next signal.
    void anObjectDeletedByAReceiverTellsNoMore()
    {
        QFETCH(bool, finishing);
        QFETCH(QString, deletedOn);
        // On the heap, because the receiver deletes it; an object on the stack would be destroyed
        // a second time at the end of the test.
        auto *object = new ProgressObject(QStringLiteral("n"), QString(), nullptr);
        // Turns null when the object is destroyed, while the raw pointer would keep its old value
        // and prove nothing.
        QPointer<ProgressObject> watched(object);
        // Connected before the deleting receiver. Direct connections run in the order they were
        // made, so the fatal signal is logged before the object goes.
        SignalLog log(object);
        const auto remove = [object] { delete object; };
        if (deletedOn == QLatin1String("status"))
            QObject::connect(object, &ProgressObject::statusTextChanged, remove);
        else if (deletedOn == QLatin1String("wait"))
            QObject::connect(object, &ProgressObject::pleaseWaitTextChanged, remove);
        else
            QObject::connect(object, &ProgressObject::progressChanged, remove);
        // For the "status" row the update would go on with "wait 'w'" and "progress 50"; the log
        // must end at "status 's'".
        if (finishing)
            object->receiveFinished();
        else
            object->receiveProgressUpdated(50, QStringLiteral("s"), QStringLiteral("w"));
        QVERIFY(!watched);
        QTEST(log.entries, "signalsSeen");
    }

    void runningClearsEndMarks()
    {
        ProgressObject object(QStringLiteral("n"), QString(), nullptr);
        SignalLog log(&object);
        // An abort and a cancellation do not exclude each other: both marks stand until the next
        // start.
        object.receiveAborted(QStringLiteral("lost"), QStringLiteral("the host went away"));
        object.receiveCancelled();
        QVERIFY(object.isAborted && object.isCancelled);
        QCOMPARE(object.abortReason, QStringLiteral("lost"));
        QCOMPARE(object.abortDetails, QStringLiteral("the host went away"));

        // A new start drops the three end marks and the abort texts together, so a restarted task
        // shows nothing of its last run. The clearing sends no signal of its own, as the log below
        // proves.
        object.receiveRunning();
        QVERIFY(object.isRunning);
        QVERIFY(!object.isAborted && !object.isCancelled && !object.isFinished);
        QVERIFY(object.abortReason.isEmpty());
        QVERIFY(object.abortDetails.isEmpty());
        QCOMPARE(log.entries, (QStringList{"aborted", "cancelled", "running"}));
    }

    // Console text is sent through in one piece, line break included, and is kept in neither of
    // the two texts.
    void consoleTextIsPassedOnOnly()
    {
        ProgressObject object(QStringLiteral("n"), QStringLiteral("w"), nullptr);
        SignalLog log(&object);
        object.receiveConsoleText(QStringLiteral("line 1\nline 2"));
        QCOMPARE(log.entries, QStringList{"console 'line 1\nline 2'"});
        QCOMPARE(object.pleaseWaitText, QStringLiteral("w"));
        QVERIFY(object.statusText.isNull());
    }

    void handleConstruction()
    {
        // On the heap so that it can be deleted halfway, while the handle still refers to it.
        QObject *receiver = new QObject;
        // A writable array of 16 bytes, 15 characters and the terminator. The text copied over it
        // later has 15 characters too, so it just fits.
        char finishedName[] = "tarballFinished";
        BackgroundTaskHandle handle(7, 3, false, true, QStringLiteral("tar cf x.tar x"),
                                    QVariantMap{{"ignored", 1}}, QStringLiteral("Archive"),
                                    QStringLiteral("Packing..."), receiver, finishedName, nullptr);
        // The slot name is the handle's own copy.
        std::strcpy(finishedName, "overwritten!!!!");
        QCOMPARE(QByteArray(handle.finishedSlot()), QByteArray("tarballFinished"));
        // A slot name that was not given stays a null pointer and does not become an empty name.
        QVERIFY(handle.partialResultSlot() == nullptr);
        QCOMPARE(handle.id, 7);
        QCOMPARE(handle.kind, 3);
        QVERIFY(handle.isProcessTask);
        QVERIFY(!handle.runsInProcess);
        // The property map passed in is dropped for a process task; the thread task further down
        // keeps its own.
        QVERIFY(handle.properties.isEmpty());
        QCOMPARE(handle.progress, -1);
        QCOMPARE(handle.pleaseWaitText, QStringLiteral("Packing..."));
        QVERIFY(handle.statusText.isNull());
        QVERIFY(handle.timeoutTimer.isSingleShot());
        QVERIFY(!handle.timeoutTimer.isActive());

        QCOMPARE(handle.receiver(), receiver);
        // After this the handle reports no receiver, but the address remains. It serves for
        // comparison only and must not be followed.
        delete receiver;
        QVERIFY(handle.receiver() == nullptr);
        QCOMPARE(handle.receiverAddress, receiver);

        BackgroundTaskHandle thread(8, 1, true, false, QStringLiteral("FileSearchTask"),
                                    QVariantMap{{"pattern", "*.c"}}, QStringLiteral("Search"), QString(),
                                    nullptr, nullptr, "partial");
        QVERIFY(!thread.isProcessTask);
        QVERIFY(thread.runsInProcess);
        QCOMPARE(thread.properties.value("pattern").toString(), QStringLiteral("*.c"));
        QVERIFY(thread.finishedSlot() == nullptr);
        QCOMPARE(QByteArray(thread.partialResultSlot()), QByteArray("partial"));
    }

    // Unlike the progress object, the handle does not let an empty text clear a stored one, and it
    // sends its signal whether or not it stored anything.
    void handleUpdateStoresOnlyUsableValues()
    {
        BackgroundTaskHandle handle(1, 0, true, false, QStringLiteral("T"), {}, QStringLiteral("n"),
                                    QStringLiteral("first"), nullptr, nullptr, nullptr);
        QSignalSpy spy(&handle, &BackgroundTaskHandle::progressUpdate);
        handle.updateProgress(40, QStringLiteral("step 1"), QStringLiteral("second"));
        // Nothing here is stored: -1 is no percentage, the status is empty and the please-wait
        // text null. So 40, "step 1" and "second" survive.
        handle.updateProgress(-1, QStringLiteral(""), QString());
        handle.updateProgress(250, QString(), QStringLiteral(""));

        QCOMPARE(handle.progress, 40);
        QCOMPARE(handle.statusText, QStringLiteral("step 1"));
        QCOMPARE(handle.pleaseWaitText, QStringLiteral("second"));
        QCOMPARE(spy.count(), 3);
        // Announced exactly as received, empty and out-of-range values included.
        QCOMPARE(spy.at(1).at(0).toInt(), -1);
        // This comparison would pass for a null string as well, so the next line checks that the
        // empty text arrived as empty.
        QCOMPARE(spy.at(1).at(1).toString(), QStringLiteral(""));
        QVERIFY(!spy.at(1).at(1).toString().isNull());
        QCOMPARE(spy.at(2).at(0).toInt(), 250);
    }

    // The calls pile up on one handle: finishing after a cancel and an abort still counts, ends
    // the running state and leaves the abort reason and details in place.
    void handleLifecycle()
    {
        BackgroundTaskHandle handle(2, 0, true, false, QStringLiteral("T"), {}, QStringLiteral("n"), QString(),
                                    nullptr, nullptr, nullptr);
        QSignalSpy running(&handle, &BackgroundTaskHandle::running);
        QSignalSpy cancelled(&handle, &BackgroundTaskHandle::cancelled);
        QSignalSpy aborted(&handle, &BackgroundTaskHandle::aborted);
        QSignalSpy finished(&handle, &BackgroundTaskHandle::finished);

        handle.setRunning();
        QVERIFY(handle.isRunning);
        QVERIFY(handle.runTime.isValid());
        handle.setCancelled();
        handle.setCancelled();
        handle.setAborted(QStringLiteral("r"), QStringLiteral("d"));
        handle.setFinished();

        QCOMPARE(running.count(), 1);
        QCOMPARE(cancelled.count(), 2);  // a signal each time
        QCOMPARE(aborted.count(), 1);
        QCOMPARE(aborted.at(0), (QList<QVariant>{"r", "d"}));
        QCOMPARE(finished.count(), 1);
        QVERIFY(!handle.isRunning);
        QVERIFY(handle.isFinished);
        // Only a lower bound, since the whole run may take less than a millisecond and give 0.
        QVERIFY(handle.elapsedMs >= 0);
        QCOMPARE(handle.abortReason, QStringLiteral("r"));
        QCOMPARE(handle.abortDetails, QStringLiteral("d"));
    }
};

CORVETH_TEST_GUILESS_MAIN(TestProgressObject)
#include "tst_progressobject.moc"
