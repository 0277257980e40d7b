// The message-queue graph's state: which ranks it shows and where, the
// group ring's levels and labels, the view's transform, and selection by
// mouse, offscreen.

#include "modelsession.h"

#include "debugger/gui/messagequeues/messagequeuewidget.h"
#include "debugger/model/vprocessgroup.h"
#include "testmain.h"

#include <QHelpEvent>
#include <QToolTip>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

namespace {

// The local ranks repeat the global ones, so an entry carries the same two numbers whichever kind
// is read. An end may be -1, and the tests below use that as a node of its own.
QueueMessage queueEntry(int type, int from, int to, const QString &communicator = QStringLiteral("MPI_COMM_WORLD"))
{
    QueueMessage message;
    message.type = type;
    message.fromGlobalRank = from;
    message.toGlobalRank = to;
    message.fromLocalRank = from;
    message.toLocalRank = to;
    message.communicator = communicator;
    return message;
}

// Lets the widget's one queued recomputation run.
void settleGraph(MessageQueueWidget &widget)
{
    // QTRY_VERIFY runs the event loop while it waits, which is what lets the queued work start. On
    // a timeout it returns from this helper alone, and the caller carries on to its own
    // comparisons.
    QTRY_VERIFY(!widget.updatePending());
}

// Keeps the set's own iteration order, so comparisons with the result pin that order too:
// ascending, with -1 in front.
QList<int> membersOf(const ProcessRankSet &set)
{
    QList<int> members;
    for (int rank : set)
        members << rank;
    return members;
}

} // namespace

// Tests that build a widget declare the ModelSession first, so it exists before groups are created
// and is destroyed after the widget. Setters leave an update pending, so the event loop has to run
// before computed state is read.
class TestMessageQueueWidget : public QObject
{
    Q_OBJECT

private slots:
    void sixRanksLieClockwiseFromTheTop();
    void displayedRanks();
    void setterCallsMergeIntoOneUpdate();
    void tickSteps_data();
    void tickSteps();
    void groupRingLevelsAndLabels();
    void ringLevelsOfManyOverlappingGroups();
    void viewTransformKeepsTheSquare();
    void clicksSelectNodes();
    void groupsUnderThePointer();

private:
    // The widget is handed the address of this map and reads it again at each recomputation. The
    // slots share one test object, so a test that hides a type has to show it again for those
    // after it.
    QueueVisibility m_visibility{{QueueMessage::Send, true}, {QueueMessage::Receive, true},
                                 {QueueMessage::Unexpected, true}};
};

void TestMessageQueueWidget::sixRanksLieClockwiseFromTheTop()
{
    ModelSession session(6, true);
    MessageQueueWidget widget;
    widget.setQueueVisibility(&m_visibility);
    widget.setCurrentGroup(VProcessGroup::current());
    // A count of -1 means that nothing has been computed yet, as opposed to 0, which is a computed
    // but empty graph.
    QCOMPARE(widget.displayedCount(), -1);
    settleGraph(widget);
    QCOMPARE(widget.displayedCount(), 6);
    // The nodes stand on a circle of radius 400 about (500, 500), 60 degrees apart for six ranks.
    // Rank 1 gives x = 500 + 400 * sin 60 = 846 and y = 500 - 400 * cos 60 = 300.
    QCOMPARE(widget.nodePositions(), (QList<QPoint>{{500, 100}, {846, 300}, {846, 700}, {500, 900}, {154, 700},
                                                    {154, 300}}));
    QCOMPARE(widget.rankPosition(2), QPoint(846, 700));
    // With a count of 1 the circle is not used: the node goes to the centre, whether the first
    // argument is 6 or -1.
    QCOMPARE(widget.nodePosition(6, 1), QPoint(500, 500));
    QCOMPARE(widget.nodePosition(-1, 1), QPoint(500, 500));
    // Clearing returns to the uncomputed state at once and queues nothing, since a pending update
    // would bring the nodes back.
    widget.clear();
    QCOMPARE(widget.displayedCount(), -1);
    QVERIFY(!widget.updatePending());
}

void TestMessageQueueWidget::displayedRanks()
{
    ModelSession session(10, true);
    auto *group = new VProcessGroup(QStringLiteral("three"), QColor(Qt::blue));
    group->addProcesses(ProcessRankSet(QStringLiteral("4,7,9")));
    MessageQueueWidget widget;
    widget.setQueueVisibility(&m_visibility);

    // An empty group and no communicator: nothing to draw but the background.
    VProcessGroup empty(QStringLiteral("empty"), QColor(Qt::gray));
    // The group lives on the stack, so the widget is moved on to another one before this function
    // ends.
    widget.setCurrentGroup(&empty);
    settleGraph(widget);
    QCOMPARE(widget.displayedCount(), 0);

    widget.setCurrentGroup(group);
    // Rank 11 lies outside both the group and the ten-rank job. The shown ranks are the
    // intersection of group and communicator: {4, 7, 9} with {7, 9, 11} leaves {7, 9}.
    widget.setCommunicators({{QStringLiteral("pair"), ProcessRankSet(QStringLiteral("7,9,11"))},
                             {QStringLiteral("none"), ProcessRankSet()}});
    widget.setCommunicator(QStringLiteral("pair"));
    settleGraph(widget);
    QCOMPARE(membersOf(widget.displayedRanks()), (QList<int>{7, 9}));
    // A communicator without ranks shows the group.
    widget.setCommunicator(QStringLiteral("none"));
    settleGraph(widget);
    QCOMPARE(membersOf(widget.displayedRanks()), (QList<int>{4, 7, 9}));
    // An unknown one is added to the map, empty.
    widget.setCommunicator(QStringLiteral("unknown"));
    settleGraph(widget);
    QVERIFY(widget.commRanks().contains(QStringLiteral("unknown")));
    QCOMPARE(widget.displayedCount(), 3);
    // Local ranks renumber the shown ranks.
    widget.setCommunicator(QString());
    widget.setLocalRanks(true);
    settleGraph(widget);
    QCOMPARE(membersOf(widget.displayedRanks()), (QList<int>{0, 1, 2}));
    widget.setLocalRanks(false);

    // Only ranks with messages: the ends of the shown entries, -1 included.
    widget.setMessages({queueEntry(QueueMessage::Send, -1, 5), queueEntry(QueueMessage::Receive, 2, 2)});
    widget.setOnlyRanksWithMessages(true);
    settleGraph(widget);
    QCOMPARE(membersOf(widget.displayedRanks()), (QList<int>{-1, 2, 5}));
    // The entry from -1 to 5 has both of its ends among the displayed nodes, so it can be drawn.
    QVERIFY(!widget.isOffGraph(widget.messages().first()));
    // Changing the map does not tell the widget anything. The setNodeSize call below is there to
    // queue the recomputation that reads the new flags.
    m_visibility[QueueMessage::Send] = false;
    m_visibility[QueueMessage::Receive] = false;
    widget.setNodeSize(50);
    settleGraph(widget);
    // With both types hidden no entry contributes its ends, which leaves no node at all and does
    // not fall back to the group.
    QCOMPARE(widget.displayedCount(), 0);
    m_visibility[QueueMessage::Send] = true;
    m_visibility[QueueMessage::Receive] = true;
    // A type missing from the map counts as hidden.
    QVERIFY(widget.isHidden(queueEntry(7, 2, 2)));

    // Process groups: every rank of the job.
    widget.setDisplayMode(1);
    settleGraph(widget);
    QCOMPARE(widget.displayedCount(), 10);
}

void TestMessageQueueWidget::setterCallsMergeIntoOneUpdate()
{
    // Five setters follow in a row. The count stays at -1 until the event loop runs, so none of
    // them computes anything itself.
    ModelSession session(4, true);
    MessageQueueWidget widget;
    widget.setQueueVisibility(&m_visibility);
    widget.setCurrentGroup(VProcessGroup::current());
    widget.setLocalRanks(false);
    widget.setDisplayMode(0);
    widget.setNodeSize(40);
    QVERIFY(widget.updatePending());
    QCOMPARE(widget.displayedCount(), -1);
    // One pass of the event loop runs the one queued recomputation.
    QCoreApplication::processEvents();
    QVERIFY(!widget.updatePending());
    QCOMPARE(widget.displayedCount(), 4);
    // The size was set while the update was pending and is still in force after it.
    QCOMPARE(widget.nodeSize(), 40);
}

void TestMessageQueueWidget::tickSteps_data()
{
    QTest::addColumn<int>("processes");
    QTest::addColumn<int>("step");
    // The step divides the count evenly where a small number of parts allows it: 100 in five parts
    // of 20, 16 and 12 in four parts, 9 in three.
    QTest::newRow("100") << 100 << 20;
    QTest::newRow("16") << 16 << 4;
    QTest::newRow("12") << 12 << 3;
    QTest::newRow("9") << 9 << 3;
    // The primes 7 and 2 fall back to a label at every rank. A count of 0 gives 1 as well, since a
    // loop stepping by 0 would not advance.
    QTest::newRow("7") << 7 << 1;
    QTest::newRow("2") << 2 << 1;
    QTest::newRow("0") << 0 << 1;
}

void TestMessageQueueWidget::tickSteps()
{
    QFETCH(int, processes);
    QFETCH(int, step);
    QCOMPARE(MessageQueueWidget::tickStep(processes), step);
}

void TestMessageQueueWidget::groupRingLevelsAndLabels()
{
    {
        ModelSession session(100, true);
        // Constructing the group is enough to register it: the widget is not given the pointer,
        // yet it finds the group below.
        auto *group = new VProcessGroup(QStringLiteral("ten to 29"), QColor(Qt::red));
        // The second bound is exclusive, so the set holds 10 to 29.
        group->addProcesses(ProcessRankSet(10, 30));
        MessageQueueWidget widget;
        widget.setDisplayMode(1);
        settleGraph(widget);
        // The ticks for 100 ranks are 0, 20, 40, 60 and 80. The group adds its first and last
        // member, 10 and 29, and 20 is not repeated although it also lies within the group.
        QCOMPARE(widget.groupLabelRanks(), (QList<int>{0, 10, 20, 29, 40, 60, 80}));
        QCOMPARE(widget.groupArcs().size(), 1);
        // The one arc has index 1, so index 0 belongs to a group that is drawn without an arc.
        QCOMPARE(widget.groupArcs().first().groupIndex, 1);
    }
    {
        ModelSession session(30, true);
        // Chosen so that one arc is free of the others (20-29), one overlaps a single earlier arc
        // (5-14), and the split group meets different depths with its two parts.
        const QStringList sets{QStringLiteral("0-9"), QStringLiteral("5-14"), QStringLiteral("20-29"),
                               QStringLiteral("0-3,8-9")};
        for (const QString &set : sets)
            (new VProcessGroup(set, QColor(Qt::green)))->addProcesses(ProcessRankSet(set));
        MessageQueueWidget widget;
        widget.setDisplayMode(1);
        settleGraph(widget);
        const QList<MessageQueueWidget::GroupArc> arcs = widget.groupArcs();
        QCOMPARE(arcs.size(), 5);
        QList<int> depths;
        for (const MessageQueueWidget::GroupArc &arc : arcs)
            depths << arc.depth;
        // The last group's two ranges are two arcs, each above what it overlaps.
        QCOMPARE(depths, (QList<int>{1, 2, 1, 2, 3}));
        QCOMPARE(widget.maxDepth(), 3);
        QCOMPARE(arcs.at(3).start, 0);
        // The end is exclusive: the arc over ranks 0-3 runs from 0 to 4.
        QCOMPARE(arcs.at(3).end, 4);
        QCOMPARE(arcs.at(4).groupIndex, 4);
    }
}

// Twenty groups of random ranges over 200 ranks (a fixed seed): each arc
// one level above the deepest earlier arc sharing a rank, checked pair by
// pair.
void TestMessageQueueWidget::ringLevelsOfManyOverlappingGroups()
{
    ModelSession session(200, true);
    QRandomGenerator random(38);
    for (int g = 0; g < 20; ++g) {
        ProcessRankSet ranks;
        for (int r = 0; r < 4; ++r) {
            const int start = int(random.bounded(200));
            // A range has 1 to 40 ranks and is cut off at 200, the end of the job. Ranges of one
            // group that overlap are united, so a group may give fewer than four arcs.
            ranks.unite(ProcessRankSet(start, std::min(200, start + 1 + int(random.bounded(40)))));
        }
        (new VProcessGroup(QStringLiteral("g%1").arg(g), QColor(Qt::cyan)))->addProcesses(ranks);
    }
    MessageQueueWidget widget;
    widget.setDisplayMode(1);
    settleGraph(widget);
    const QList<MessageQueueWidget::GroupArc> arcs = widget.groupArcs();
    // There are twenty groups, so more than twenty arcs means that at least one group was split,
    // which the check below needs to be of use.
    QVERIFY(arcs.size() > 20);
    int deepest = 1;
    for (int i = 0; i < arcs.size(); ++i) {
        int expected = 1;
        for (int j = 0; j < i; ++j) {
            // Half-open ranges share a rank when each starts before the other ends. Ranges such as
            // 0 to 4 and 4 to 8 only touch, so they may lie at the same depth.
            if (arcs.at(j).start < arcs.at(i).end && arcs.at(i).start < arcs.at(j).end)
                expected = std::max(expected, arcs.at(j).depth + 1);
        }
        // The depths of the earlier arcs were compared in earlier rounds, so the expectation for
        // this arc rests on values already confirmed.
        QCOMPARE(arcs.at(i).depth, expected);
        deepest = std::max(deepest, expected);
    }
    QCOMPARE(widget.maxDepth(), deepest);
}

void TestMessageQueueWidget::viewTransformKeepsTheSquare()
{
    ModelSession session(4, true);
    MessageQueueWidget widget;
    // The graph is a square of 1000 units fitted to the shorter side: 600 / 1000 = 0.6. The 200
    // spare pixels of width are halved, which gives dx = 100.
    widget.resize(800, 600);
    widget.show();
    // The scale is computed in single precision.
    QTRY_VERIFY(qAbs(widget.viewTransform().m11() - 0.6) < 1e-6);
    QVERIFY(qAbs(widget.viewTransform().m22() - 0.6) < 1e-6);
    QCOMPARE(widget.viewTransform().dx(), 100.0);
    QCOMPARE(widget.viewTransform().dy(), 0.0);
    widget.resize(600, 800);
    // The scale is 0.6 before and after this resize, so it could not show that the new size has
    // arrived. The offset can, as it goes from 100 to 0.
    QTRY_COMPARE(widget.viewTransform().dx(), 0.0);
    QVERIFY(qAbs(widget.viewTransform().m11() - 0.6) < 1e-6);
    // The ring follows the label size; the node circle does not.
    QVERIFY(widget.labelSize() > 0);
    // The radius is cut to a whole number and the ring takes the rest. With a label size of 50 the
    // radius is 450 * 0.8 = 360 and the ring is 500 - 50 - 360 = 90 wide.
    QCOMPARE(widget.innerRadius(), int((500 - widget.labelSize()) * 0.8));
    QCOMPARE(widget.ringWidth(), 500 - widget.labelSize() - widget.innerRadius());
}

void TestMessageQueueWidget::clicksSelectNodes()
{
    ModelSession session(6, true);
    MessageQueueWidget widget;
    widget.setQueueVisibility(&m_visibility);
    widget.resize(500, 500);
    widget.show();
    widget.setCurrentGroup(VProcessGroup::current());
    settleGraph(widget);
    QSignalSpy selections(&widget, &MessageQueueWidget::procSelectionChanged);
    // Clicks are given in widget pixels, so graph positions go through the transform. At a scale
    // of 0.5 the node at (846, 700) is clicked at (423, 350).
    const QPoint node2 = widget.viewTransform().map(QPoint(846, 700));
    const QPoint empty = widget.viewTransform().map(QPoint(500, 500));

    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, node2);
    // A plain click first empties the selection and reports that, then reports the node it hit.
    QCOMPARE(selections.count(), 2);
    QCOMPARE(selections.at(0).at(0).value<QSet<int>>(), QSet<int>());
    QCOMPARE(selections.at(1).at(0).value<QSet<int>>(), QSet<int>{2});
    QCOMPARE(selections.at(1).at(1).toBool(), false);
    // With Control held, a click that hits nothing leaves the selection alone, and so no signal is
    // sent.
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::ControlModifier, empty);
    QCOMPARE(selections.count(), 2);
    QTest::mouseClick(&widget, Qt::RightButton, Qt::NoModifier, node2);
    QCOMPARE(selections.count(), 2);
    // Shift adds rank 0, the top node, to the selection that already holds rank 2.
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::ShiftModifier, widget.viewTransform().map(QPoint(500, 100)));
    QCOMPARE(widget.selectedProcesses(), (QSet<int>{0, 2}));
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, empty);
    QCOMPARE(widget.selectedProcesses(), QSet<int>());

    // With local ranks the signal says so.
    widget.setLocalRanks(true);
    settleGraph(widget);
    selections.clear();
    // All six ranks are still shown, so rank 2 has kept its place and the point computed earlier
    // stays valid.
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, node2);
    QCOMPARE(selections.last().at(1).toBool(), true);

    // The node of rank -1 counts as no hit.
    widget.setLocalRanks(false);
    widget.setMessages({queueEntry(QueueMessage::Send, -1, 5)});
    widget.setOnlyRanksWithMessages(true);
    settleGraph(widget);
    // The lower rank comes first, which puts -1 at the top of the circle, at (500, 100), where the
    // click below goes.
    QCOMPARE(membersOf(widget.displayedRanks()), (QList<int>{-1, 5}));
    selections.clear();
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, widget.viewTransform().map(QPoint(500, 100)));
    // The single signal is the one that empties the selection; a second would have meant a hit.
    QCOMPARE(selections.count(), 1);
    QVERIFY(widget.selectedProcesses().isEmpty());
}

void TestMessageQueueWidget::groupsUnderThePointer()
{
    ModelSession session(8, true);
    auto *group = new VProcessGroup(QStringLiteral("first half"), QColor(Qt::red));
    group->addProcesses(ProcessRankSet(0, 4));
    MessageQueueWidget widget;
    widget.resize(1000, 1000);
    widget.show();
    widget.setDisplayMode(1);
    settleGraph(widget);
    QTRY_VERIFY(widget.labelSize() > 0);
    const QTransform view = widget.viewTransform();
    // Half the ring's width beyond the inner radius, so that rounding in the transform cannot move
    // the point off the ring.
    const int middleOfRing = widget.innerRadius() + widget.ringWidth() / 2;
    // Rank 2 lies at 90 degrees clockwise from the top: to the right.
    QCOMPARE(widget.groupAt(view.map(QPoint(500 + middleOfRing, 500))), 1);
    // The opposite side is at 270 degrees, where rank 6 of 8 lies, outside the group of ranks 0 to
    // 3. The next two points leave the ring inwards and outwards.
    QCOMPARE(widget.groupAt(view.map(QPoint(500 - middleOfRing, 500))), -1);
    QCOMPARE(widget.groupAt(view.map(QPoint(500 + widget.innerRadius() / 2, 500))), -1);
    QCOMPARE(widget.groupAt(view.map(QPoint(500 + widget.innerRadius() + widget.ringWidth() + 5, 500))), -1);

    // Over a segment the tool tip names the group; elsewhere the event is
    // handled all the same.
    const QPoint overSegment = view.map(QPoint(500 + middleOfRing, 500));
    QHelpEvent overHelp(QEvent::ToolTip, overSegment, widget.mapToGlobal(overSegment));
    // sendEvent returns whether the event was handled, so this checks the widget's answer and the
    // next line checks the text.
    QVERIFY(QCoreApplication::sendEvent(&widget, &overHelp));
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("first half"));
    // Hidden again so that the tip of the segment is gone before the next event is sent.
    QToolTip::hideText();
    const QPoint inside = view.map(QPoint(500, 500));
    QHelpEvent insideHelp(QEvent::ToolTip, inside, widget.mapToGlobal(inside));
    QVERIFY(QCoreApplication::sendEvent(&widget, &insideHelp));

    QSignalSpy selections(&widget, &MessageQueueWidget::groupSelectionChanged);
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, view.map(QPoint(500 + middleOfRing, 500)));
    // As with nodes, a plain click reports the emptied selection first and the new one second.
    QCOMPARE(selections.count(), 2);
    QCOMPARE(widget.selectedGroups(), QSet<int>{1});
}

// QWidget and QToolTip need a QApplication, so the main function made here has to provide one.
CORVETH_TEST_MAIN(TestMessageQueueWidget)
#include "tst_messagequeuewidget.moc"
