/*
 * Works out where the nodes, group arcs and rank labels of the message-queue graph lie, and how
 * the logical square maps to the widget. Setters store their value and call scheduleUpdate, which
 * queues a single doUpdate; that picks the displayed ranks, takes their count and then lays out
 * nodes or group arcs, in this order because each step reads the one before. Until doUpdate has
 * run, the inputs are new while ranks and positions are still those of the last layout.
 * resizeEvent works apart from this and sets the transform and the ring's measures.
 */
#include "debugger/gui/messagequeues/messagequeuewidget.h"

#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"

#include <QFont>
#include <QFontMetrics>
#include <QMetaObject>
#include <QResizeEvent>

#include <algorithm>
#include <set>
#include <vector>

namespace {

const QPoint queueGraphCentre(500, 500);

QPair<QPen, QPen> messageQueuePens(Qt::PenStyle firstStyle, int firstWidth, Qt::PenStyle secondStyle,
                                   int secondWidth, const QColor &colour)
{
    QPen first(colour);
    first.setStyle(firstStyle);
    first.setWidth(firstWidth);
    QPen second(colour);
    second.setStyle(secondStyle);
    second.setWidth(secondWidth);
    return qMakePair(first, second);
}

// The deepest ring level over ranges of ranks: a segment tree that raises
// a range to at least a level and answers the highest level in a range,
// each in logarithmic time, so laying out many arcs stays n log n.
class QueueRingLevels
{
public:
    // Node 1 is the root and node k has the children 2k and 2k + 1, for which four times the size
    // is always enough. The size is at least 1, so the root's range is never empty. m_size must
    // stay declared before m_levels, whose length is computed from it.
    explicit QueueRingLevels(int rankEnd) : m_size(std::max(1, rankEnd)), m_levels(4 * size_t(m_size), 0) {}

    // Ranges are half-open, and whatever lies outside 0 to m_size is ignored; a range with nothing
    // raised in it answers 0.
    int highest(int start, int end) const { return highest(1, 0, m_size, start, end); }
    void raise(int start, int end, int level) { raise(1, 0, m_size, start, end, level); }

private:
    int highest(size_t node, int low, int high, int start, int end) const
    {
        if (end <= low || high <= start)
            return 0;
        if (start <= low && high <= end)
            return m_levels[node];
        const int middle = low + (high - low) / 2;
        // A level raised over this whole node also covers its parts.
        const int below = std::max(highest(2 * node, low, middle, start, end),
                                   highest(2 * node + 1, middle, high, start, end));
        // raise stops at a node it covers whole and leaves the children alone. After raising [0,
        // 4) to 1 in a tree of 8, a query for [1, 2) finds 0 in the children and gets its 1 from
        // the covering level here. The covering list stays empty until the first raise, hence the
        // check.
        return std::max(below, m_covering.empty() ? 0 : m_covering[node]);
    }
    void raise(size_t node, int low, int high, int start, int end, int level)
    {
        if (end <= low || high <= start)
            return;
        // Set on the way down, also where the range covers only part of the node, so that a query
        // spanning the whole node can stop here.
        m_levels[node] = std::max(m_levels[node], level);
        if (start <= low && high <= end) {
            if (m_covering.empty())
                m_covering.assign(m_levels.size(), 0);
            m_covering[node] = std::max(m_covering[node], level);
            return;
        }
        const int middle = low + (high - low) / 2;
        raise(2 * node, low, middle, start, end, level);
        raise(2 * node + 1, middle, high, start, end, level);
    }

    int m_size = 1;
    std::vector<int> m_levels; // the highest level anywhere below a node
    std::vector<int> m_covering; // levels raised over a node's whole range
};

} // namespace

MessageQueueWidget::MessageQueueWidget(QWidget *parent) : QWidget(parent)
{
    // Mouse moves then arrive without a button pressed, too.
    setAttribute(Qt::WA_MouseTracking);
    m_pens.insert(QueueMessage::Send,
                  messageQueuePens(Qt::SolidLine, 5, Qt::DotLine, 3, QColor(255, 32, 32, 255)));
    m_pens.insert(QueueMessage::Receive,
                  messageQueuePens(Qt::DotLine, 3, Qt::SolidLine, 5, QColor(32, 255, 32, 255)));
    m_pens.insert(QueueMessage::Unexpected,
                  messageQueuePens(Qt::DotLine, 5, Qt::DotLine, 5, QColor(32, 32, 255, 255)));
    m_rectangleMarker << QPoint(-10, 5) << QPoint(10, 5) << QPoint(10, -5) << QPoint(-10, -5);
    m_triangleMarker << QPoint(0, 10) << QPoint(-8, -10) << QPoint(8, -10);
    // Starting values only: resizeEvent replaces both radius and ring width once the widget gets
    // its size.
    m_innerRadius = 400;
    m_ringWidth = 70;
    // Also queues the first layout, which runs from the event loop and so after construction has
    // finished.
    setNodeSize(50);
}

void MessageQueueWidget::clear()
{
    // With -1, nodePosition answers the centre for any index. The group, the communicator's name
    // and the display options are kept.
    m_displayedCount = -1;
    m_commRanks.clear();
    m_messages.clear();
    update();
}

void MessageQueueWidget::setLocalRanks(bool on)
{
    m_localRanks = on;
    scheduleUpdate();
}

void MessageQueueWidget::setCommunicator(const QString &comm)
{
    m_currentCommunicator = comm;
    scheduleUpdate();
}

void MessageQueueWidget::setMessages(const MessageList &messages)
{
    m_messages = messages;
    scheduleUpdate();
}

void MessageQueueWidget::setCommunicators(const QMap<QString, ProcessRankSet> &commRanks)
{
    m_commRanks = commRanks;
    scheduleUpdate();
}

// Takes the ranks and the colour and keeps no pointer, so the group may go away afterwards; a
// later change to it shows only after another call. Null leaves no ranks and an invalid colour.
void MessageQueueWidget::setCurrentGroup(const VProcessGroup *group)
{
    m_currentGroupRanks = group ? group->processes() : ProcessRankSet();
    m_currentGroupColour = group ? group->color() : QColor();
    scheduleUpdate();
}

void MessageQueueWidget::setDisplayMode(int mode)
{
    m_displayMode = mode;
    scheduleUpdate();
}

void MessageQueueWidget::setOnlyRanksWithMessages(bool on)
{
    m_showOnlyRanksWithMessages = on;
    scheduleUpdate();
}

void MessageQueueWidget::setNodeSize(int size)
{
    m_nodeSize = size;
    scheduleUpdate();
}

void MessageQueueWidget::scheduleUpdate()
{
    if (m_updatePending)
        return;
    m_updatePending = true;
    // Queued rather than called, so several setters in a row cost one layout. Qt drops the call if
    // the widget is destroyed first.
    QMetaObject::invokeMethod(this, &MessageQueueWidget::doUpdate, Qt::QueuedConnection);
}

// The size of the process table: ranks 0 to N-1 have their angles, also
// while no system object answers for the session's summary (the table is
// what the ring and the arrows are drawn over).
int MessageQueueWidget::processCount() const { return VProcess::tableCount(); }

bool MessageQueueWidget::isHidden(const QueueMessage &message) const
{
    // Without a visibility map everything is hidden here, whereas the table shows everything in
    // that case.
    if (!m_queueVisibility || !(*m_queueVisibility)[message.type])
        return true;
    return !m_currentCommunicator.isNull() && m_currentCommunicator != message.communicator;
}

// Checks against the ranks of the last doUpdate, in the numbering that m_localRanks selects.
bool MessageQueueWidget::isOffGraph(const QueueMessage &message) const
{
    if (isHidden(message))
        return true;
    const int from = m_localRanks ? message.fromLocalRank : message.fromGlobalRank;
    const int to = m_localRanks ? message.toLocalRank : message.toGlobalRank;
    return !m_displayedRanks.contains(from) || !m_displayedRanks.contains(to);
}

void MessageQueueWidget::doUpdate()
{
    // Cleared first, so that a setter called from here on queues a new pass instead of being lost.
    m_updatePending = false;
    m_displayedRanks.clear();
    computeDisplayedRanks();
    m_displayedCount = m_displayedRanks.size();
    if (m_displayMode == 0)
        layOutProcesses();
    else
        layOutGroups();
    update();
}

void MessageQueueWidget::computeDisplayedRanks()
{
    // The ring needs an angle for each rank of the job, so neither group, communicator nor the
    // messages-only option narrows the set in this mode.
    if (m_displayMode == 1) {
        m_displayedRanks = VProcess::allProcesses();
        return;
    }
    if (m_showOnlyRanksWithMessages) {
        // Gathered, sorted, then added in ascending order.
        std::vector<int> ends;
        // Each message adds at most two ends. Entries 5 to 2 and 2 to 5 give 5, 2, 2, 5, which
        // sorting and unique reduce to 2, 5. The current group plays no part in this branch.
        ends.reserve(size_t(m_messages.size()) * 2);
        for (const QueueMessage &message : qAsConst(m_messages)) {
            if (isHidden(message))
                continue;
            ends.push_back(m_localRanks ? message.fromLocalRank : message.fromGlobalRank);
            ends.push_back(m_localRanks ? message.toLocalRank : message.toGlobalRank);
        }
        std::sort(ends.begin(), ends.end());
        ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
        for (int rank : ends)
            m_displayedRanks.add(rank);
        return;
    }
    // A communicator that is not in the map yields an empty set, and an empty set does not narrow
    // the group. One with ranks outside the group leaves nothing to display.
    const ProcessRankSet communicatorRanks =
        m_currentCommunicator.isNull() ? ProcessRankSet() : m_commRanks[m_currentCommunicator];
    m_displayedRanks = communicatorRanks.isEmpty() ? m_currentGroupRanks
                                                   : m_currentGroupRanks.intersected(communicatorRanks);
    // Local numbering keeps only how many ranks there are: {4, 7, 9} is replaced by the set built
    // from 0 and 3.
    if (m_localRanks)
        m_displayedRanks = ProcessRankSet(0, m_displayedRanks.size());
}

// Index 0 lies at the top and the others follow clockwise: of four nodes, 0 is at (500, 100) and 1
// at (900, 500). A scale from 0 up to 1 draws the point towards the centre, 0.5 giving (500, 300)
// for index 0; other values leave the radius at 400. The range check also keeps a count of 0 or -1
// out of the division.
QPoint MessageQueueWidget::nodePosition(int index, double scale) const
{
    if (index < 0 || index >= m_displayedCount)
        return queueGraphCentre;
    const float step = float(360.0 / m_displayedCount);
    const float angle = step * float(index);
    QTransform transform;
    transform.rotate(angle);
    if (scale >= 0 && scale < 1)
        transform.scale(scale, scale);
    const QPointF mapped = transform.map(QPointF(0, 400));
    return queueGraphCentre - QPoint(qRound(mapped.x()), qRound(mapped.y()));
}

QPoint MessageQueueWidget::rankPosition(int rank) const
{
    if (m_displayMode != 0)
        return nodePosition(rank, 1);
    // Nodes are placed by order and not by rank number: in {2, 5, 9}, rank 5 has index 1 and takes
    // the second node.
    const auto member = m_displayedRanks.lowerBound(rank);
    if (member == m_displayedRanks.end())
        return queueGraphCentre;
    const int index = member - m_displayedRanks.begin();
    // setDisplayMode switches the mode at once but the positions follow in doUpdate, so a paint in
    // between can ask for more nodes than have been laid out.
    return index < m_nodePositions.size() ? m_nodePositions.at(index) : queueGraphCentre;
}

void MessageQueueWidget::layOutProcesses()
{
    m_nodePositions.clear();
    m_nodePositions.reserve(std::max(0, m_displayedCount));
    for (int i = 0; i < m_displayedCount; ++i)
        m_nodePositions.append(nodePosition(i, 1));
}

// Prefers steps that divide the ring evenly: 20 gives 4, 16 gives 4, 9 gives 3. Others take a
// quarter rounded down, so 14 gives 3. The result is at least 1, without which the tick loop in
// layOutGroups would not end.
int MessageQueueWidget::tickStep(int processCount)
{
    const int n = processCount;
    int step = n / 4;
    if (n % 5 == 0)
        step = n / 5;
    else if (n % 4 == 0)
        step = n / 4;
    else if (n % 3 == 0)
        step = n / 3;
    return step <= 0 ? 1 : step;
}

void MessageQueueWidget::layOutGroups()
{
    m_groupLabelRanks.clear();
    m_groupArcs.clear();
    m_maxDepth = 1;
    std::set<int> rangeStarts;
    std::set<int> rangeLasts;
    std::set<int> ticks;

    // An arc lies one level above the deepest earlier arc it overlaps.
    int rankEnd = processCount();
    // A group may hold ranks beyond the process table, and the levels must reach past the last of
    // them. Index 0 is left out of the ring here and below.
    for (int index = 1; index < VProcessGroup::count(); ++index) {
        if (const VProcessGroup *group = VProcessGroup::at(index)) {
            if (!group->processes().isEmpty())
                rankEnd = std::max(rankEnd, group->processes().last() + 1);
        }
    }
    QueueRingLevels levels(rankEnd);
    for (int index = 1; index < VProcessGroup::count(); ++index) {
        const VProcessGroup *group = VProcessGroup::at(index);
        if (!group)
            continue;
        const ProcessRankSet ranks = group->processes();
        for (auto range = ranks.rangesBegin(); range != ranks.rangesEnd(); ++range) {
            GroupArc arc;
            arc.start = range->first;
            arc.end = range->second;
            arc.colour = group->color();
            arc.groupIndex = index;
            rangeStarts.insert(arc.start);
            rangeLasts.insert(arc.end - 1);
            // Ranks below 0 share the first slot of the levels.
            const int low = std::max(0, arc.start);
            // Keeps at least one slot, so a range that ends at or below 0 still gets a level: [-1,
            // 0) is treated as [0, 1).
            const int high = std::max(low + 1, arc.end);
            // Asked before raising, or the arc would count itself. If [0, 8) comes first it gets
            // depth 1, a following [4, 6) gets 2, and a later [8, 10) gets 1 again.
            arc.depth = levels.highest(low, high) + 1;
            levels.raise(low, high, arc.depth);
            m_maxDepth = std::max(m_maxDepth, arc.depth);
            m_groupArcs.append(arc);
        }
    }

    const int n = processCount();
    const int step = tickStep(n);
    for (int tick = 0; tick < n; tick += step)
        ticks.insert(tick);
    // The least distance between two labels, in ranks. For 100 processes it is 2: next to a label
    // at 10, 11 is refused and 12 accepted. Below 40 processes it is 0 and neighbours may both be
    // labelled.
    const int gap = n / 40;

    std::set<int> labels;
    const auto tryLabel = [&labels, n, gap](int candidate) {
        // The ring closes on itself, so a label just before its end would run into the one at rank
        // 0: of 100 ranks, 99 is refused.
        if (n - candidate < gap)
            return;
        const auto above = labels.lower_bound(candidate);
        if (above != labels.end() && *above < candidate + gap)
            return;
        if (above != labels.begin() && *std::prev(above) > candidate - gap)
            return;
        labels.insert(candidate);
    };
    // The order sets the priority: starts of ranges claim their place first, then their last
    // ranks, and regular ticks fill what remains.
    for (const std::set<int> *candidates : {&rangeStarts, &rangeLasts, &ticks}) {
        for (int candidate : *candidates)
            tryLabel(candidate);
    }
    m_groupLabelRanks = QList<int>(labels.begin(), labels.end());
}

void MessageQueueWidget::resizeEvent(QResizeEvent *event)
{
    m_viewTransform.reset();
    float w = float(event->size().width());
    float h = float(event->size().height());
    // A side of 0 would make the transform impossible to invert for toLogical and divide by zero
    // in the label size below.
    if (w == 0)
        w = 1;
    if (h == 0)
        h = 1;
    float s = w;
    if (w > h) {
        // Shifts before scaling, so the offset counts in widget pixels. At 800 by 600 the shift is
        // 100 and the scale 0.6, which puts (500, 500) at (400, 300), the widget's middle.
        m_viewTransform.translate((w - h) * 0.5, 0);
        s = h;
    }
    m_viewTransform.scale(1 / (1000 / s), 1 / (1000 / s));
    m_side = s;

    QFont font(QStringLiteral("Helvetica"), 20, QFont::Normal);
    const QFontMetrics metrics(font);
    // One 8 for each digit of the process count stands in for the widest label: 1024 processes are
    // measured as "8888".
    const QString widest(QString::number(processCount()).size(), QLatin1Char('8'));
    const int largest = std::max(metrics.height(), metrics.horizontalAdvance(widest));
    // Turns pixels into logical units, so labels keep their size on screen. With 30 pixels and a
    // side of 500 it is 60; the inner radius is then 352 and the ring 88, and the three together
    // fill the 500 from centre to edge.
    m_labelSize = int(1000 / m_side * largest);
    m_innerRadius = int((500 - m_labelSize) * 0.8);
    m_ringWidth = 500 - m_labelSize - m_innerRadius;
    QWidget::resizeEvent(event);
}

QPoint MessageQueueWidget::toLogical(const QPoint &widgetPoint) const
{
    const QPointF mapped = m_viewTransform.inverted().map(QPointF(widgetPoint));
    return QPoint(qRound(mapped.x()), qRound(mapped.y()));
}
