// MessageQueueWidget: painting, the diagram key, selection by mouse and the
// group tool tips.

#include "debugger/gui/messagequeues/messagequeuewidget.h"

#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/groupcolours.h"

#include <QHelpEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <cmath>

namespace {

// Centre of the logical drawing square. queueRingSquare(), drawSegment() and drawGroupRing() also
// use a literal 500, so all of them have to change together.
const QPointF queueGraphCentreF(500, 500);
const int queueCentredTextFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip;

// Moves a point along its ray from the centre onto a circle of the given radius: (500, 100) with
// radius 300 has offset (0, -400) and lands on (500, 200).
QPointF queueOnInnerCircle(const QPointF &point, int radius)
{
    const QPointF offset = point - queueGraphCentreF;
    const double length = std::hypot(offset.x(), offset.y());
    // The centre has no direction and dividing by its zero length would give unusable coordinates.
    // queueArrow() depends on getting it back unchanged for messages a rank sends to itself.
    if (length == 0)
        return point;
    return queueGraphCentreF + offset / length * radius;
}

// QPainterPath::arcTo() takes the bounding square of the full circle, not a radius.
QRectF queueRingSquare(float radius)
{
    return QRectF(500 - radius, 500 - radius, 2 * radius, 2 * radius);
}

} // namespace

// The first pen strokes the half of an arrow at its start, the second the half at its end. A type
// without an entry gets two default pens.
QPair<QPen, QPen> MessageQueueWidget::pensOf(int type) const
{
    return m_pens.value(type, qMakePair(QPen(), QPen()));
}

void MessageQueueWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(contentsRect(), Qt::white);
    // The background is already white here, so a widget with nothing to show still erases what it
    // showed before.
    if (m_displayedCount <= 0)
        return;
    if (m_displayMode == 0) {
        if (m_displayedCount > MaxIndividualProcesses) {
            drawTooManyNotice(painter);
            return;
        }
        // Set only after the notice has been ruled out: the notice is laid out in widget
        // coordinates, the diagram in logical ones.
        painter.setWorldTransform(m_viewTransform);
        // Arrows go first so that the nodes cover whatever runs beneath them.
        drawQueueEntries(painter, 1.0, false);
        drawProcessNodes(painter);
    } else if (m_displayMode == 1) {
        painter.setWorldTransform(m_viewTransform);
        drawQueueEntries(painter, 0.5, true);
        drawGroupRing(painter);
    }
}

void MessageQueueWidget::drawTooManyNotice(QPainter &painter) const
{
    const QString text = m_showOnlyRanksWithMessages
        ? tr("There are too many processes to display them individually.\nTry the Process Groups view instead.")
        : tr("There are too many processes to display them individually.\nTry checking <i>Only ranks with "
             "messages</i> or use the Process Groups view instead.");
    painter.drawText(contentsRect(), queueCentredTextFlags, text);
}

void MessageQueueWidget::drawMarker(QPainter &painter, const QPolygon &marker, const QPointF &point,
                                    const QPainterPath &along)
{
    painter.save();
    painter.translate(point);
    // angleAtPercent() counts counter-clockwise from three o'clock while rotate() turns clockwise.
    // The marker's own downward direction ends up along the path's final direction: a path going
    // straight down has angle 270 and needs no turn, one going right has angle 0 and turns by 270.
    painter.rotate(270 - along.angleAtPercent(1));
    painter.drawPolygon(marker, Qt::OddEvenFill);
    painter.restore();
}

// Works out the geometry without painting. The arrow is two quadratic curves that meet at the
// middle, so each half can have its own pen and a marker can sit on the join.
MessageQueueWidget::QueueArrow MessageQueueWidget::queueArrow(const QueueMessage &message, double curvature,
                                                             bool onCircle) const
{
    QueueArrow arrow;
    const int sender = m_localRanks ? message.fromLocalRank : message.fromGlobalRank;
    const int receiver = m_localRanks ? message.toLocalRank : message.toGlobalRank;
    // Receives and unexpected messages are drawn from the receiver.
    const bool backwards = message.type == QueueMessage::Receive || message.type == QueueMessage::Unexpected;
    arrow.start = rankPosition(backwards ? receiver : sender);
    arrow.end = rankPosition(backwards ? sender : receiver);
    const double sign = backwards ? -1 : 1;
    // These point at members of the widget, so a QueueArrow must not outlive it.
    arrow.middleMarker = message.type == QueueMessage::Send ? &m_triangleMarker
        : message.type == QueueMessage::Receive            ? &m_rectangleMarker
                                                            : nullptr;
    arrow.head = message.type != QueueMessage::Send;
    // Both ends would coincide for a message to the same rank, so one end moves to the centre and
    // gives the line a length. For a send the far end moves; for the other types the start does,
    // which leaves the head at the rank.
    if (sender == receiver) {
        if (backwards)
            arrow.start = queueGraphCentreF;
        else
            arrow.end = queueGraphCentreF;
    }
    // Has to follow the self-message case: ends at ranks are pulled onto the inner circle, while
    // an end placed at the centre stays there.
    if (onCircle) {
        arrow.end = queueOnInnerCircle(arrow.end, m_innerRadius);
        arrow.start = queueOnInnerCircle(arrow.start, m_innerRadius);
    }
    // Swapping the ends together with the sign gives the same curve, so all
    // arrows between two ranks bow to the left of sender -> receiver.
    const QPointF d = arrow.end - arrow.start;
    // A vector at right angles to the line, a tenth of its length at curvature 1. A send from
    // (400, 500) to (600, 500) has d = (200, 0) and bend (0, -20), so the middle is (500, 480),
    // above the line because y grows downwards.
    const QPointF bend = QPointF(d.y(), -d.x()) * 0.1 * sign * curvature;
    arrow.middle = (arrow.start + arrow.end) / 2 + bend;
    // The control points sit at the quarter points, raised by slightly less than the middle. In
    // the same example they are (450, 482) and (550, 482), so the halves meet almost without a
    // kink.
    const QPointF controlBend = bend * 0.9;
    arrow.control1 = (3 * arrow.start + arrow.end) / 4 + controlBend;
    arrow.control2 = (arrow.start + 3 * arrow.end) / 4 + controlBend;
    return arrow;
}

void MessageQueueWidget::drawQueueEntries(QPainter &painter, double curvature, bool onCircle) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QueueMessage &message : m_messages) {
        // The filter comes before queueArrow(), which looks up a position for both ranks.
        if (!isOffGraph(message))
            drawQueueArrow(painter, message.type, queueArrow(message, curvature, onCircle), onCircle);
    }
}

void MessageQueueWidget::drawQueueArrow(QPainter &painter, int type, const QueueArrow &arrow, bool onCircle) const
{
    QPainterPath firstHalf(arrow.start);
    firstHalf.quadTo(arrow.control1, arrow.middle);
    QPainterPath secondHalf(arrow.middle);
    secondHalf.quadTo(arrow.control2, arrow.end);

    const QPair<QPen, QPen> pens = pensOf(type);
    const QColor markerColour = pens.second.color();
    painter.setPen(QPen(markerColour));
    painter.setBrush(QBrush(markerColour));
    if (arrow.head) {
        // The direction from a point near the end of the curve, not from the arrow's start, makes
        // the head follow the bow.
        const QPointF nearEnd = secondHalf.pointAtPercent(0.9);
        const QPointF towards = arrow.end - nearEnd;
        const double length = std::hypot(towards.x(), towards.y());
        // A half of no length has no direction; the zero vector then leaves the tip on the end
        // point.
        const QPointF unit = length > 0 ? towards / length : QPointF();
        // Stops the head 10 units outside the node's edge, the same margin drawProcessNodes() uses
        // for the selection halo. With a node size of 60 the tip is 40 units from the node's
        // centre.
        const QPointF tip = arrow.end - unit * (m_nodeSize / 2 + 10);
        // Between nodes the line stops at the head; on the circle it runs on.
        if (!onCircle) {
            // Rebuilt before the marker is drawn, because drawMarker() takes its angle from this
            // path.
            secondHalf = QPainterPath(arrow.middle);
            secondHalf.quadTo(arrow.control2, tip);
        }
        drawMarker(painter, m_triangleMarker, tip, secondHalf);
    }
    // strokePath() uses the pen it is given, so the painter's pen and brush set above affect just
    // the markers.
    painter.strokePath(firstHalf, pens.first);
    painter.strokePath(secondHalf, pens.second);
    if (arrow.middleMarker)
        drawMarker(painter, *arrow.middleMarker, arrow.middle, firstHalf);
}

void MessageQueueWidget::drawProcessNodes(QPainter &painter) const
{
    QFont font(QStringLiteral("Helvetica"), 20, QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QColor light = lighterColor(m_currentGroupColour);
    const int half = m_nodeSize / 2;
    int i = 0;
    // The i-th displayed rank belongs to the i-th node position. processPress() walks the two in
    // the same way, so any change to the order has to reach both.
    for (auto rank = m_displayedRanks.begin(); rank != m_displayedRanks.end() && i < m_displayedCount;
         ++rank, ++i) {
        if (i >= m_nodePositions.size())
            break;
        const QPoint position = m_nodePositions.at(i);
        const QRect node(position.x() - half, position.y() - half, m_nodeSize, m_nodeSize);
        if (m_selectedProcesses.contains(*rank)) {
            // A selected node is a disc 10 units larger all round in the group colour, with the
            // node itself painted over it in the lighter shade, which leaves a halo.
            painter.setBrush(QBrush(m_currentGroupColour));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QRect(position.x() - half - 10, position.y() - half - 10, m_nodeSize + 20,
                                      m_nodeSize + 20));
            painter.setPen(Qt::black);
            painter.setBrush(QBrush(light));
        } else {
            painter.setBrush(QBrush(m_currentGroupColour));
        }
        painter.drawEllipse(node);
        painter.drawText(node, queueCentredTextFlags, QString::number(*rank));
    }
}

// Paints one group as a ring segment, with the pen the caller has set. Divides by processCount(),
// so the caller must have ruled out zero, as drawGroupRing() does.
void MessageQueueWidget::drawSegment(QPainter &painter, const GroupArc &arc, int levelWidth, float halfRankAngle,
                                     bool highlighted) const
{
    const int n = processCount();
    painter.setBrush(QBrush(highlighted ? lighterColor(arc.colour) : arc.colour));
    // Depth 1 rests on the inner circle. With an inner radius of 300 and a level width of 40,
    // depth 2 covers radii 340 to 380.
    const float inner = float(m_innerRadius + (arc.depth - 1) * levelWidth);
    const float outer = float(m_innerRadius + arc.depth * levelWidth);
    // Degrees clockwise from the top, shifted back by half a rank so that each rank's sector is
    // centred on its own angle. The end rank is exclusive: with four ranks, start 0 and end 2 give
    // -45 to 135.
    const float a1 = float(arc.start) * 360 / n - halfRankAngle;
    const float a2 = float(arc.end - arc.start) * 360 / n + float(arc.start) * 360 / n - halfRankAngle;
    const double radians = double(a1) * M_PI / 180.0;
    QPainterPath path(QPointF(500 + outer * std::sin(radians), 500 - outer * std::cos(radians)));
    // arcTo() counts counter-clockwise from three o'clock, hence 450 minus the angle: -45 becomes
    // 495, the same as 135, at the upper left. The inner arc runs forwards and the outer one back,
    // and arcTo() joins them with the straight sides.
    path.arcTo(queueRingSquare(inner), 450 - a1, a1 - a2);
    path.arcTo(queueRingSquare(outer), 450 - a2, a2 - a1);
    path.closeSubpath();
    painter.drawPath(path);
}

void MessageQueueWidget::drawGroupRing(QPainter &painter) const
{
    const int n = processCount();
    if (n <= 0)
        return;
    // Without any groups the depth may be 0; the lower bound of 1 avoids a division by zero.
    const int levelWidth = m_ringWidth / std::max(1, m_maxDepth);
    const float halfRankAngle = 180.0f / float(n);
    painter.setPen(m_selectedGroups.isEmpty() ? Qt::black : Qt::gray);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(queueGraphCentreF, m_innerRadius, m_innerRadius);
    // Painted backwards, so that the earlier arc lies on top where two touch. groupAt() searches
    // forwards and likewise prefers the earlier one.
    for (int i = m_groupArcs.size() - 1; i >= 0; --i) {
        if (!m_selectedGroups.contains(m_groupArcs.at(i).groupIndex))
            drawSegment(painter, m_groupArcs.at(i), levelWidth, halfRankAngle, false);
    }
    // Selected groups need a second pass, otherwise neighbours painted later would cover parts of
    // their thick outline.
    painter.setPen(QPen(Qt::black, 5));
    for (int i = m_groupArcs.size() - 1; i >= 0; --i) {
        if (m_selectedGroups.contains(m_groupArcs.at(i).groupIndex))
            drawSegment(painter, m_groupArcs.at(i), levelWidth, halfRankAngle, true);
    }
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("Helvetica"), 20, QFont::Normal));
    const float rankAngle = float(360.0 / n);
    for (int rank : m_groupLabelRanks) {
        QTransform rotation;
        rotation.rotate(rankAngle * float(rank));
        // Half a label beyond the outer edge of the ring. Subtracting the rotated vector from the
        // centre puts rank 0 at the top and goes clockwise: with four ranks, rank 1 ends up on the
        // right.
        const QPointF rotated = rotation.map(QPointF(0, m_labelSize / 2 + m_ringWidth + m_innerRadius));
        const QPoint labelCentre = QPoint(500, 500) - QPoint(qRound(rotated.x()), qRound(rotated.y()));
        const QRect square(labelCentre.x() - m_labelSize / 2, labelCentre.y() - m_labelSize / 2, m_labelSize,
                           m_labelSize);
        painter.drawText(square, queueCentredTextFlags, QString::number(rank));
    }
}

// Finds the group segment under a point in widget coordinates by reversing the geometry of
// drawSegment(). Returns the group index, or -1 when no segment is there.
int MessageQueueWidget::groupAt(const QPoint &widgetPoint) const
{
    const int n = processCount();
    if (n <= 0 || m_ringWidth == 0)
        return -1;
    const QLineF line(queueGraphCentreF, QPointF(toLogical(widgetPoint)));
    // Rounds up to a depth: with inner radius 300, ring width 90 and three levels, a distance of
    // 340 gives 1.33 and so depth 2. Inside the inner circle the result is 0 or less, beyond the
    // ring it exceeds the greatest depth.
    const int level = int(std::ceil(double(float(m_maxDepth)) * (line.length() - double(float(m_innerRadius)))
                                    / double(float(m_ringWidth))));
    // Converts to degrees clockwise from the top, in the range 0 to below 360.
    double b = 90 - line.angle();
    if (b < 0)
        b += 360;
    // Adds half a sector to match the shift in drawSegment(), and the modulo wraps the last half
    // sector to rank 0. With four ranks, 330 degrees gives 4.17, cut to 4 and wrapped to 0.
    const int index = int(double(float(n)) * (b + double(180.0f / float(n))) / 360.0) % n;
    for (const GroupArc &arc : m_groupArcs) {
        if (arc.depth == level && index >= arc.start && index < arc.end)
            return arc.groupIndex;
    }
    return -1;
}

void MessageQueueWidget::mousePressEvent(QMouseEvent *event)
{
    if (m_displayMode == 0)
        processPress(event);
    else if (m_displayMode == 1)
        groupPress(event);
}

void MessageQueueWidget::processPress(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = toLogical(event->pos());
    int hit = -1;
    auto rank = m_displayedRanks.begin();
    for (int i = 0; i < m_nodePositions.size() && rank != m_displayedRanks.end(); ++i, ++rank) {
        const QPoint offset = point - m_nodePositions.at(i);
        // Measures against the node's own radius; the halo of a selected node does not count as a
        // hit.
        if (std::hypot(double(offset.x()), double(offset.y())) <= m_nodeSize * 0.5) {
            hit = *rank;
            break;
        }
    }
    // A plain click clears first, so it selects exactly the node that was hit, or nothing on empty
    // ground. Listeners then see the empty selection before the new one.
    if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        m_selectedProcesses.clear();
        emit procSelectionChanged(m_selectedProcesses, m_localRanks);
        update();
    }
    if (hit != -1) {
        // remove() reports whether the rank was selected, which makes a click with Shift or
        // Control a toggle.
        if (!m_selectedProcesses.remove(hit))
            m_selectedProcesses.insert(hit);
        emit procSelectionChanged(m_selectedProcesses, m_localRanks);
        update();
    }
}

// Follows the click rules of processPress(), with group indexes from groupAt() in place of ranks.
void MessageQueueWidget::groupPress(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int hit = groupAt(event->pos());
    if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        m_selectedGroups.clear();
        emit groupSelectionChanged(m_selectedGroups);
        update();
    }
    if (hit != -1) {
        if (!m_selectedGroups.remove(hit))
            m_selectedGroups.insert(hit);
        emit groupSelectionChanged(m_selectedGroups);
        update();
    }
}

bool MessageQueueWidget::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    if (m_displayMode == 1) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = groupAt(help->pos());
        const VProcessGroup *group = index != -1 ? VProcessGroup::at(index) : nullptr;
        if (group) {
            QToolTip::showText(help->globalPos(), group->name());
        } else if (!toolTip().isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        }
    }
    // Tool tip events end here in both display modes, so QWidget does not show a tip of its own.
    return true;
}

QImage MessageQueueWidget::diagramKeyImage() const
{
    // A new QImage holds undefined pixels, so the fill has to come before any drawing.
    QImage image(240, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QFont normal(QStringLiteral("Helvetica"), 10, QFont::Normal);
    painter.setFont(normal);
    const int types[] = {QueueMessage::Send, QueueMessage::Receive, QueueMessage::Unexpected};
    for (int k = 0; k < 3; ++k) {
        const int type = types[k];
        const int y = 15 + 30 * k;
        QPainterPath firstHalf(QPointF(10, y));
        firstHalf.lineTo(55, y);
        QPainterPath secondHalf(QPointF(55, y));
        secondHalf.lineTo(100, y);
        const QPair<QPen, QPen> pens = pensOf(type);
        painter.setPen(QPen(pens.second.color()));
        painter.setBrush(QBrush(pens.second.color()));
        painter.strokePath(firstHalf, pens.first);
        painter.strokePath(secondHalf, pens.second);
        // Repeats the choice of markers made in queueArrow(): a change there has to be made here
        // too, or the key no longer matches the diagram.
        if (type == QueueMessage::Send)
            drawMarker(painter, m_triangleMarker, QPointF(55, y), firstHalf);
        else if (type == QueueMessage::Receive)
            drawMarker(painter, m_rectangleMarker, QPointF(55, y), firstHalf);
        if (type != QueueMessage::Send)
            drawMarker(painter, m_triangleMarker, QPointF(100, y), secondHalf);
        painter.setPen(Qt::black);
        // QT_TR_NOOP marks the words for the translation tools; the lookup itself happens in the
        // tr() call below.
        const char *name = type == QueueMessage::Send ? QT_TR_NOOP("Send")
            : type == QueueMessage::Receive           ? QT_TR_NOOP("Receive")
                                                      : QT_TR_NOOP("Unexpected");
        painter.drawText(QPoint(120, 20 + 30 * k), tr(name));
    }
    // The sample node takes the colour of the first group, or black while there is none.
    const VProcessGroup *first = VProcessGroup::at(0);
    painter.setPen(Qt::black);
    painter.setBrush(QBrush(first ? first->color() : QColor(Qt::black)));
    const QRect node(40, 90, 30, 30);
    painter.drawEllipse(node);
    painter.setFont(QFont(QStringLiteral("Helvetica"), 10, QFont::Bold));
    painter.drawText(node, queueCentredTextFlags, QStringLiteral("n"));
    painter.setFont(normal);
    painter.drawText(QPoint(120, 110), tr("Process"));
    painter.drawRect(QRect(15, 125, 80, 20));
    painter.drawText(QPoint(120, 140), tr("Process Group"));
    return image;
}
