/*
 * Checks Morphable's static setters through objects that record the operations they receive. Most
 * setters here only mark a pass as pending, and the event loop later runs it once for the live
 * objects; setBlockingOperation() and resetSessionState() call the objects at once. The state
 * behind the setters is shared by all the tests, so init() sets a known start, and tests put back
 * what init() does not cover and let queued passes run before they end.
 */
#include "gui/logbookevent.h"
#include "gui/morphable.h"
#include "gui/offlinelog.h"
#include "gui/offlinesupport.h"

#include "sampletool.h"
#include "testmain.h"

#include <QtTest>

namespace {

// Counts every operation call and keeps the last values.
class RecordingMorphable : public Morphable
{
public:
    // Operation names in order of arrival, repeats kept. There are 13 operations, so a size of 13
    // with "multiProcess" counted once means exactly one full pass.
    QStringList calls;
    bool multiProcess = false;
    bool coreMode = false;
    bool inputEnabled = false;
    // Starts outside the real modes, since 0 is already group focus and would look like a
    // delivered value.
    int focusMode = -1;
    bool blocking = false;
    QString blockingMessage;

    void morphMultiProcess(bool on) override { calls << "multiProcess"; multiProcess = on; }
    void morphSingleProcessMode(bool) override { calls << "singleProcessMode"; }
    void morphCoreMode(bool on) override { calls << "coreMode"; coreMode = on; }
    void morphWatchpointsAvailable(bool) override { calls << "watchpoints"; }
    void morphInputEnabled(bool on) override { calls << "input"; inputEnabled = on; }
    void morphFocusMode(int mode) override { calls << "focus"; focusMode = mode; }
    void morphSchedulerLockingSupported(bool) override { calls << "schedulerLocking"; }
    void morphThreadFilter(int) override { calls << "threadFilter"; }
    void morphForkExecCatchSupported(bool) override { calls << "forkExec"; }
    void morphBlockingOperation(bool on, const QString &message) override
    {
        calls << "blocking";
        blocking = on;
        blockingMessage = message;
    }
    void morphGpuDebugging(bool) override { calls << "gpu"; }
    void morphCudaDebugging(bool) override { calls << "cuda"; }
    void morphSignalDispositionSupported(bool) override { calls << "signalDisposition"; }
};

// Keeps the texts of the logbook messages it is given.
class CollectingLog : public OfflineLog
{
public:
    QStringList texts;
    QString contentsText() const override { return texts.join('\n'); }
    void log(const LogbookEvent *event) override
    {
        // Events of other kinds give a null pointer here and are left out of the texts.
        if (auto *message = dynamic_cast<const LogMessage *>(event))
            texts << message->text();
    }
};

} // namespace

class TestMorphable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void settersCoalesceIntoOneQueuedPass();
    void nothingArrivesBeforeTheMainGUIIsBuilt();
    void focusFollowsMultiProcessAndCoreMode_data();
    void focusFollowsMultiProcessAndCoreMode();
    void schedulerLockingClearsStepThreadsTogether();
    void unchangedThreadFilterSchedulesNothing();
    void focusMessageIsLoggedEvenWhenUnchanged();
    void blockingOperationArrivesAtOnce();
    void destroyedObjectIsNotCalled();
    void resetSessionStateAppliesAtOnce();

private:
    // One tool serves all the tests, so its ready flag outlives a test that changes it; init()
    // sets it again.
    SampleTool m_tool = SampleTool(QStringLiteral("kyr"));
};

void TestMorphable::init()
{
    m_tool.withMainGUIReady(true);
    MorvaneTool::setCurrent(&m_tool);
    Morphable::setMultiProcess(true);
    Morphable::setCoreMode(false);
    // Set after the other two, because changing multi-process or core mode can move the focus.
    Morphable::setFocusMode(Morphable::GroupFocus);
    QCoreApplication::processEvents();
    QVERIFY(!Morphable::isMorphPending());
}

void TestMorphable::cleanup()
{
    // With no current tool, a pass still queued by the test reaches no object when the events run.
    MorvaneTool::setCurrent(nullptr);
    QCoreApplication::processEvents();
}

void TestMorphable::settersCoalesceIntoOneQueuedPass()
{
    RecordingMorphable first;
    RecordingMorphable second;
    Morphable::setMultiProcess(false);
    Morphable::setCoreMode(true);
    Morphable::setInputEnabled(true);
    QVERIFY(first.calls.isEmpty()); // nothing before the event loop runs
    QCoreApplication::processEvents();
    for (RecordingMorphable *object : {&first, &second}) {
        // Three setters, yet one pass: 13 calls rather than 39.
        QCOMPARE(object->calls.size(), 13);
        QCOMPARE(object->calls.count("multiProcess"), 1);
        QCOMPARE(object->calls.first(), QStringLiteral("multiProcess"));
        QCOMPARE(object->calls.last(), QStringLiteral("signalDisposition"));
        QVERIFY(object->coreMode);
        QVERIFY(object->inputEnabled);
        QVERIFY(!object->multiProcess);
        // Never set here directly: leaving multi-process moved the group focus of init() to
        // process focus.
        QCOMPARE(object->focusMode, int(Morphable::ProcessFocus));
    }
    // A second run of the event loop must add nothing, as the first pass cleared the pending mark.
    QCoreApplication::processEvents();
    QCOMPARE(first.calls.size(), 13);
}

void TestMorphable::nothingArrivesBeforeTheMainGUIIsBuilt()
{
    m_tool.withMainGUIReady(false);
    RecordingMorphable object;
    // A direct morph() is held back too, not only the queued pass.
    object.morph();
    Morphable::setInputEnabled(true);
    QCoreApplication::processEvents();
    QVERIFY(object.calls.isEmpty());

    // The second case: no tool at all, rather than a tool whose main GUI is not ready.
    MorvaneTool::setCurrent(nullptr);
    Morphable::setInputEnabled(false);
    QCoreApplication::processEvents();
    QVERIFY(object.calls.isEmpty());

    MorvaneTool::setCurrent(&m_tool);
    m_tool.withMainGUIReady(true);
    // Once the GUI is ready, morph() delivers within the call, without the event loop.
    object.morph();
    QCOMPARE(object.calls.size(), 13);
    object.calls.clear();
    // Passes that delivered nothing above must not leave the pending mark set, or this change
    // would schedule no new pass.
    Morphable::setInputEnabled(true);
    QCoreApplication::processEvents();
    QCOMPARE(object.calls.size(), 13);
}

void TestMorphable::focusFollowsMultiProcessAndCoreMode_data()
{
    // The focus numbers are 0 for group, 1 for process and 2 for thread. Thread focus survives a
    // switch of multi-process, but core mode turns it into process focus.
    QTest::addColumn<bool>("multiProcessBefore");
    QTest::addColumn<int>("focusBefore");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("focusAfter");
    QTest::newRow("multi on, process -> group") << false << 1 << "multi on" << 0;
    QTest::newRow("multi on, thread stays") << false << 2 << "multi on" << 2;
    QTest::newRow("multi off, group -> process") << true << 0 << "multi off" << 1;
    QTest::newRow("multi off, thread stays") << true << 2 << "multi off" << 2;
    QTest::newRow("core on, thread -> process") << true << 2 << "core on" << 1;
    QTest::newRow("core on, group -> process") << true << 0 << "core on" << 1;
    QTest::newRow("single on, group -> process") << true << 0 << "single on" << 1;
}

void TestMorphable::focusFollowsMultiProcessAndCoreMode()
{
    QFETCH(bool, multiProcessBefore);
    QFETCH(int, focusBefore);
    QFETCH(QString, change);
    QFETCH(int, focusAfter);
    // Multi-process goes first, as it can move the focus: coming from init(), false turns 0 into 1
    // before the row's own focus is set.
    Morphable::setMultiProcess(multiProcessBefore);
    Morphable::setFocusMode(focusBefore);
    if (change == "multi on")
        Morphable::setMultiProcess(true);
    else if (change == "multi off")
        Morphable::setMultiProcess(false);
    else if (change == "core on")
        Morphable::setCoreMode(true);
    else
        Morphable::setSingleProcessMode(true);
    // The focus is adjusted inside the setter, so it can be read before any pass has run.
    QCOMPARE(Morphable::focusMode(), focusAfter);
    if (change != "multi on")
        QVERIFY(!Morphable::isMultiProcess());
    // init() does not reset single-process mode, so it would stay on for the next row.
    Morphable::setCoreMode(false);
    Morphable::setSingleProcessMode(false);
    QCoreApplication::processEvents();
}

void TestMorphable::schedulerLockingClearsStepThreadsTogether()
{
    Morphable::setStepThreadsTogether(true);
    QVERIFY(!Morphable::isMorphPending()); // the user's choice schedules nothing
    Morphable::setSchedulerLockingSupported(false);
    QVERIFY(!Morphable::isStepThreadsTogether());
    QCOMPARE(Morphable::stepThreadsTogetherToolTip(),
             QStringLiteral("The debug interface does not support per-thread stepping"));
    // CUDA changes the tooltip only by adding a reason; locking is still unsupported at this
    // point.
    Morphable::setCudaDebugging(true);
    QVERIFY(Morphable::stepThreadsTogetherToolTip().endsWith("does not support per-thread stepping while GPU support is enabled"));
    Morphable::setCudaDebugging(false);
    Morphable::setSchedulerLockingSupported(true);
    // Support coming back restores the tooltip but not the user's earlier choice.
    QVERIFY(!Morphable::isStepThreadsTogether());
    QCOMPARE(Morphable::stepThreadsTogetherToolTip(), QStringLiteral("Attempt to synchronise threads when stepping"));
    QCoreApplication::processEvents();
}

void TestMorphable::unchangedThreadFilterSchedulesNothing()
{
    // Has to be a real change to schedule a pass, so the filter must not already be HideSystem
    // here.
    Morphable::setThreadFilter(Morphable::HideSystem);
    QVERIFY(Morphable::isMorphPending());
    // Without this the first call's pass would still be pending and hide what the second call
    // does.
    QCoreApplication::processEvents();
    Morphable::setThreadFilter(Morphable::HideSystem);
    QVERIFY(!Morphable::isMorphPending());
    Morphable::setThreadFilter(7); // not a filter: hides nothing
    QCOMPARE(Morphable::threadFilter(), int(Morphable::HideNone));
    QCoreApplication::processEvents();
}

void TestMorphable::focusMessageIsLoggedEvenWhenUnchanged()
{
    CollectingLog log;
    OfflineSupport::instance()->registerLog(&log);
    Morphable::setFocusMode(Morphable::ThreadFocus);
    Morphable::setFocusMode(Morphable::ThreadFocus);
    Morphable::setFocusMode(Morphable::GroupFocus);
    // Removed before the comparisons, since a failing QCOMPARE returns at once and the log lives
    // on the stack.
    OfflineSupport::instance()->removeLog(&log);
    QCOMPARE(log.texts, (QStringList{"Focus on current thread", "Focus on current thread",
                                     "Focus on current process group"}));
    QCOMPARE(Morphable::focusTerm(5), QString());
    QCoreApplication::processEvents();
}

void TestMorphable::blockingOperationArrivesAtOnce()
{
    RecordingMorphable object;
    const QString message = QStringLiteral("Note: process controls are disabled while playing to a line");
    Morphable::setBlockingOperation(true, message);
    // Only this one operation arrives, not a full pass of 13.
    QCOMPARE(object.calls, QStringList{"blocking"});
    QVERIFY(object.blocking);
    QCOMPARE(object.blockingMessage, message);
    QVERIFY(!Morphable::isMorphPending());
    // Ends the blocking state, which would otherwise carry over to later tests.
    Morphable::setBlockingOperation(false, QString());
}

void TestMorphable::destroyedObjectIsNotCalled()
{
    RecordingMorphable kept;
    auto *gone = new RecordingMorphable;
    // Queues the pass while both objects are registered, so the deletion falls between scheduling
    // and delivery.
    Morphable::setInputEnabled(true);
    delete gone;
    QVERIFY(!Morphable::registered().contains(gone));
    QCoreApplication::processEvents(); // would crash on a dangling entry
    QCOMPARE(kept.calls.size(), 13);
}

void TestMorphable::resetSessionStateAppliesAtOnce()
{
    RecordingMorphable object;
    // Leaves a pass queued, which the reset has to make superfluous by delivering everything
    // itself.
    Morphable::setCoreMode(true);
    // The argument chooses single-process mode: true turns it on and multi-process off, false the
    // reverse.
    Morphable::resetSessionState(true);
    QCOMPARE(object.calls.size(), 13);
    QVERIFY(!object.multiProcess);
    QVERIFY(!object.coreMode);
    QVERIFY(Morphable::isSingleProcessMode());
    QVERIFY(Morphable::areWatchpointsAvailable());
    QCoreApplication::processEvents();
    QCOMPARE(object.calls.size(), 13); // the queued pass finds nothing to do
    Morphable::resetSessionState(false);
    QVERIFY(Morphable::isMultiProcess());
    QVERIFY(!Morphable::isSingleProcessMode());
}

CORVETH_TEST_MAIN(TestMorphable)
#include "tst_morphable.moc"
