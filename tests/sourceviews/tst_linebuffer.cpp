#include "gui/sourceviews/linebuffer.h"
#include "testmain.h"

#include "gui/morphable.h"
#include "modelsession.h"
#include "sourceviewtesting.h"

#include <QTest>

using namespace SourceViewTesting;

class TestLineBuffer : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Morphable::setFocusMode(Morphable::GroupFocus); }
    void minDepthKeepsTheSmallest();
    void treeDepthsAndProcesses();
    void threadsOfOneProcess();
    void readersGrowAndAnswerByFocus();
    void processesLeave();
};

void TestLineBuffer::minDepthKeepsTheSmallest()
{
    LineDepths depths;
    LineBuffer::setMinDepth(depths, 4, 3);
    LineBuffer::setMinDepth(depths, 4, 2);
    QCOMPARE(depths.size(), 54);
    QCOMPARE(depths.at(4), 2);
    LineBuffer::setMinDepth(depths, 4, 3);
    QCOMPARE(depths.at(4), 2);
    // Index 54 lies past the end: the vector grows to 104.
    LineBuffer::setMinDepth(depths, 54, 1);
    QCOMPARE(depths.size(), 104);
}

void TestLineBuffer::treeDepthsAndProcesses()
{
    const QString file = QStringLiteral("/src/a.c");
    KyrPSVModelItem root;
    // main (10 threads) calls work (4 threads) and loop (6 threads): its
    // smallest child holds fewer threads than it does, so main counts as a
    // place where threads stand, depth 1.
    KyrPSVModelItem *main = addNode(&root, file, 30, 0, 10);
    addNode(main, file, 5, 0, 4);
    KyrPSVModelItem *loop = addNode(main, file, 12, 0, 6);
    // loop's only child holds all its threads: depth of the child plus 1.
    KyrPSVModelItem *inner = addNode(loop, QStringLiteral("/src/b.c"), 40, 0, 6);
    addNode(inner, file, 7, 0, 6, false);
    addNode(&root, file, 0, 1, 1);
    addNode(&root, file, -3, 1, 1);

    LineBuffer buffer(file);
    buffer.rebuildGroupMarkers(&root);
    const LineDepths &depths = buffer.groupDepths();
    QCOMPARE(depths.value(5 - 1), 1);
    QCOMPARE(depths.value(30 - 1), 1);
    QCOMPARE(depths.value(12 - 1), 3);
    // Not in the current group: in the process sets, not in the depths.
    QCOMPARE(depths.value(7 - 1), 0);
    QCOMPARE(buffer.processesAtLine(7, true), ProcessSet(0));
    QCOMPARE(buffer.processesAtLine(12, false), ProcessSet(0));
    QVERIFY(buffer.processesAtLine(12, true).isEmpty());
    // Lines 0 and below are never recorded; a line past the end is empty.
    QVERIFY(buffer.processesAtLine(0, true).isEmpty());
    QVERIFY(buffer.processesAtLine(5000, true).isEmpty());

    buffer.clearGroupMarkers();
    QVERIFY(buffer.groupDepths().isEmpty());
    QVERIFY(buffer.processesAtLine(5, true).isEmpty());
}

void TestLineBuffer::threadsOfOneProcess()
{
    ModelSession session(1, true);
    VProcess *process = vprocessAt(0);
    receiveThreads(process, QStringLiteral("threads-lines.xml"));
    LineBuffer buffer(QStringLiteral("a.c"));
    buffer.rebuildProcess(process);

    const LineDepths *depths = buffer.currentProcessDepths(40);
    QVERIFY(depths);
    QCOMPARE(depths->value(5 - 1), 1);
    QCOMPARE(depths->value(12 - 1), 1);
    QCOMPARE(depths->value(20 - 1), 3);
    QCOMPARE(depths->value(30 - 1), 4);
    QCOMPARE(depths->value(25 - 1), 0);

    // Line 12: the second thread's innermost frame, the first's caller.
    QCOMPARE(buffer.threadsAtLine(process, 12, true), ProcessSet(process->threadIdAt(1)));
    QCOMPARE(buffer.threadsAtLine(process, 12, false), ProcessSet(process->threadIdAt(0)));

    // The current thread (index 0) alone.
    const LineDepths *thread = buffer.currentThreadDepths(40);
    QVERIFY(thread);
    QCOMPARE(thread->value(12 - 1), 2);
    QCOMPARE(thread->value(5 - 1), 1);

    // A process with no frame in the file gets no buffer.
    LineBuffer other(QStringLiteral("/src/c.c"));
    other.rebuildProcess(process);
    QVERIFY(!other.hasProcessBuffer(process));
}

void TestLineBuffer::readersGrowAndAnswerByFocus()
{
    LineBuffer buffer(QStringLiteral("/src/a.c"));
    // No current group: nothing to answer for the process or thread.
    QVERIFY(!buffer.currentProcessDepths(10));
    QVERIFY(!buffer.currentThreadDepths(10));

    ModelSession session(1, true);
    const LineDepths *depths = buffer.currentProcessDepths(10);
    QVERIFY(depths);
    QVERIFY(depths->size() >= 10);
    QCOMPARE(depths->count(0), depths->size());
    // No vector for the current thread yet.
    QVERIFY(!buffer.currentThreadDepths(10));

    receiveThreads(vprocessAt(0), QStringLiteral("threads-lines.xml"));
    buffer.removeProcess(vprocessAt(0));
    buffer.rebuildProcess(vprocessAt(0));
    KyrPSVModelItem root;
    addNode(&root, QStringLiteral("/src/a.c"), 8, 0, 1);
    buffer.rebuildGroupMarkers(&root);

    const struct
    {
        int mode;
        int line;
        int depth;
    } cases[] = {{Morphable::GroupFocus, 8, 1},   {Morphable::GroupFocus, 20, 0},
                 {Morphable::ProcessFocus, 8, 0}, {Morphable::ProcessFocus, 20, 3},
                 {Morphable::ThreadFocus, 12, 2}, {Morphable::ThreadFocus, 20, 3}};
    for (const auto &c : cases) {
        Morphable::setFocusMode(c.mode);
        const LineDepths *focus = buffer.focusDepths(200);
        QVERIFY(focus);
        QVERIFY(focus->size() >= 200);
        QCOMPARE(focus->at(c.line - 1), c.depth);
    }
}

void TestLineBuffer::processesLeave()
{
    ModelSession session(2, true);
    receiveThreads(vprocessAt(0), QStringLiteral("threads-lines.xml"));
    receiveThreads(vprocessAt(1), QStringLiteral("threads-lines.xml"));
    LineBuffer buffer(QStringLiteral("/src/a.c"));
    buffer.rebuildProcess(vprocessAt(0));
    buffer.rebuildProcess(vprocessAt(1));
    buffer.removeProcesses(ProcessSet(1));
    QVERIFY(buffer.hasProcessBuffer(vprocessAt(0)));
    QVERIFY(!buffer.hasProcessBuffer(vprocessAt(1)));
    buffer.removeProcess(vprocessAt(0));
    QVERIFY(!buffer.hasProcessBuffer(vprocessAt(0)));
    QVERIFY(!buffer.processBuffer(nullptr));
}

CORVETH_TEST_MAIN(TestLineBuffer)
#include "tst_linebuffer.moc"
