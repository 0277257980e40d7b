/*
 * Shows a metric over a run of sample windows and turns mouse input into selection, zoom and
 * cursor changes. renderGraph() draws the graph into a cached pixmap; paintEvent() lays the
 * selection shade, the short-lived marks and the sample cursor over it, so those change without a
 * new rendering. The selection and the visible range are window indices with inclusive ends. Drags
 * and clicks announce ranges through signals, and the setters store them. Vertically the view is a
 * zoom factor and the value at the bottom; the zoom has to be set first, because the limit of the
 * origin depends on it, and redrawGraph() follows.
 */
#include "profiler/gui/graphs/abstractmetricviewgraph.h"

#include "profiler/data/profile/durationtexts.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWhatsThis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initMetricGraphResources()
{
    // Registers the pictures explicitly: when the resource is linked from a static library, the
    // linker may drop its registration, and the ":/zoom/" paths would then load null images.
    Q_INIT_RESOURCE(metricgraphs);
}

namespace {

// One notch of zoom: the factor grows by this much per wheel step.
constexpr double zoomStepFactor = 0.30000000000000004;
// Windows of about this many pixels stop a click from zooming further.
constexpr int maximumZoomWindowWidth = 32;

// The overlay pictures, loaded once for the life of the process.
struct GraphImages
{
    QImage zoomCursor;
    QImage zoomCursorPressed;
    QImage autoZoom;
};

// The static local is filled on the first call. The constructor makes that call, so the pictures
// are read when a graph is created and not in the middle of a mouse move or a paint.
const GraphImages &graphImages()
{
    static const GraphImages images = [] {
        initMetricGraphResources();
        GraphImages loaded;
        loaded.zoomCursor = QImage(QStringLiteral(":/zoom/viewmag_vertical.png"));
        loaded.zoomCursorPressed = QImage(QStringLiteral(":/zoom/viewmag_vertical2.png"));
        loaded.autoZoom = QImage(QStringLiteral(":/zoom/autozoom-vertical.png"));
        return loaded;
    }();
    return images;
}

// Either key is enough. On macOS Qt reports Command as ControlModifier and Control as
// MetaModifier, so both zoom there.
bool hasZoomModifier(Qt::KeyboardModifiers modifiers)
{
    return modifiers & (Qt::ControlModifier | Qt::MetaModifier);
}

} // namespace

AbstractMetricViewGraph::AbstractMetricViewGraph(QWidget *parent) : QAbstractItemView(parent)
{
    // Translucent, so the graph stays readable below the shade that covers the unselected parts.
    m_shadeColour.setAlpha(100);
    m_redrawTimer->setObjectName(QStringLiteral("AbstractMetricViewGraph::mRedrawTimer"));
    // One timer ends both the edge flash and the zoom anchor line. Starting it again restarts the
    // 100 ms, so during a continuous zoom the line stays until the steps pause.
    m_redrawTimer->setSingleShot(true);
    m_redrawTimer->setInterval(100);
    connect(m_redrawTimer, &QTimer::timeout, this, &AbstractMetricViewGraph::doScheduledRedraw);
    // Without tracking, move events come only while a button is held, and the sample cursor and
    // the details text would not follow a hovering pointer.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Ignored);
    graphImages();
}

AbstractMetricViewGraph::~AbstractMetricViewGraph() = default;

bool AbstractMetricViewGraph::isTimeGlyph() const
{
    return false;
}

// Stores the range as given, without clamping or a signal. A viewport update is enough, since the
// shade is painted over the cached graph.
void AbstractMetricViewGraph::setSelectedRange(int startIndex, int endIndex)
{
    m_selectionStart = startIndex;
    m_selectionEnd = endIndex;
    viewport()->update();
}

// ---- Simple state

int AbstractMetricViewGraph::visibleEnd() const
{
    return sampleCount() == 0 ? 0 : m_visibleEnd;
}

// A relative comparison with 1, in the manner of qFuzzyCompare(): zooming in and back out can
// leave a factor such as 1 + 1e-15, which counts as not zoomed, while 1.3 clearly does.
bool AbstractMetricViewGraph::isVerticallyZoomed() const
{
    const double z = m_verticalZoom;
    return std::min(std::abs(z), 1.0) < std::abs(z - 1) * 1e12;
}

// The end is inclusive, hence the + 1: with 400 windows the full selection is 0 to 399.
bool AbstractMetricViewGraph::selectionCoversAll() const
{
    return m_selectionStart == 0 && m_selectionEnd + 1 == sampleCount();
}

bool AbstractMetricViewGraph::visibleRangeCoversAll() const
{
    return m_visibleStart == 0 && visibleEnd() + 1 == sampleCount();
}

// The integer division gives the number of windows at which zooming stops: a viewport 800 pixels
// wide allows 800 / 32 = 25, so a range of 25 windows or fewer is at the maximum.
bool AbstractMetricViewGraph::isRangeAtMaximumZoom(int first, int last) const
{
    return last - first + 1 <= viewport()->width() / maximumZoomWindowWidth;
}

bool AbstractMetricViewGraph::isAtMaximumHorizontalZoom() const
{
    return isRangeAtMaximumZoom(m_visibleStart, visibleEnd());
}

int AbstractMetricViewGraph::visibleWindowCount() const
{
    return visibleEnd() - m_visibleStart + 1;
}

int AbstractMetricViewGraph::selectedWindowCount() const
{
    return m_selectionEnd - m_selectionStart + 1;
}

// How near the pointer must be to a selection edge to grab it: one window's width, but 3 pixels
// when windows are narrower than 4, so that edges between thin windows can still be caught.
int AbstractMetricViewGraph::grabTolerance() const
{
    const int windowWidth = xForIndex(1) - xForIndex(0);
    return windowWidth < 4 ? 3 : windowWidth;
}

// Rows grow downwards, so the value is subtracted from the bottom; the origin itself lies on the
// row height - margin. With height 220, margin 10, origin 50 and 2 pixels per unit, the value 100
// lands on 220 - 10 - 100 = 110.
int AbstractMetricViewGraph::rowForValue(double value, const GraphVerticalRange &range) const
{
    return viewport()->height() - range.margin - qRound((value - m_verticalOrigin) * range.pixelsPerUnit);
}

void AbstractMetricViewGraph::setSampleTimes(qint64 runStart, qint64 runEnd, const QDateTime &runStartTime)
{
    m_runStart = runStart;
    m_runEnd = runEnd;
    m_runStartTime = runStartTime;
}

void AbstractMetricViewGraph::setSampleSelectionUndoAvailable(bool available)
{
    m_undoAvailable = available;
}

// ---- Selection and visible range

void AbstractMetricViewGraph::doUserSelectionChanging(int startIndex, int endIndex)
{
    setSelectedRange(startIndex, endIndex);
}

// Auto zoom is fitted here, once the selection is finished, and not for each step of a drag. The
// arguments are unused because the stored selection is what counts.
void AbstractMetricViewGraph::doUserSelectionChanged(int startIndex, int endIndex)
{
    Q_UNUSED(startIndex);
    Q_UNUSED(endIndex);
    if (m_verticalAutoZoom) {
        applyVerticalAutoZoom();
        redrawGraph();
    }
}

// The early return spares a new rendering when the same range is set again.
void AbstractMetricViewGraph::setVisibleRows(int startIndex, int endIndex)
{
    if (startIndex == m_visibleStart && endIndex == m_visibleEnd)
        return;
    m_visibleStart = startIndex;
    m_visibleEnd = endIndex;
    updateVisibleRange();
}

// Fits the visible range to the current number of windows and renders again. A range of 50 to 199
// becomes 50 to 119 when only 120 windows are left.
void AbstractMetricViewGraph::updateVisibleRange()
{
    const int count = sampleCount();
    if (count <= 0) {
        m_visibleStart = 0;
        m_visibleEnd = 0;
    } else {
        // Both 0: not set yet, so every window shows.
        if (m_visibleStart == 0 && m_visibleEnd == 0)
            m_visibleEnd = count - 1;
        m_visibleStart = std::max(m_visibleStart, 0);
        m_visibleEnd = std::min(m_visibleEnd, count - 1);
    }
    redrawGraph();
    // The window below a resting pointer may now be another one, so it is announced anew. With the
    // pointer elsewhere, the old cursor window only gets its new pixel position.
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    if (isVisible() && rect().contains(mapFromGlobal(QCursor::pos())))
        emit userChangedSampleCursor(indexAtX(pointer.x()));
    else
        setSampleCursor(m_cursorWindow);
}

// Works out a range around the selection and only announces it; the stored visible range does not
// change here. Without samples nothing is emitted.
void AbstractMetricViewGraph::zoomToSelection()
{
    const int count = sampleCount();
    if (count == 0)
        return;
    const int last = std::max(count - 1, 0);
    int start = 0;
    int end = 0;
    if (last != 0) {
        // A little context on each side: 1/32 of the selection, at least one window. Selecting 100
        // to 199 gives a margin of 99 / 32 = 3 and the range 97 to 202.
        const int margin = std::max(1, (m_selectionEnd - m_selectionStart) / maximumZoomWindowWidth);
        start = std::max(0, m_selectionStart - margin);
        end = std::min(last, m_selectionEnd + margin);
        if (isRangeAtMaximumZoom(start, end)) {
            // A range below the smallest allowed width is widened about evenly. At 800 pixels (25
            // windows), the selection 100 to 103 first becomes 99 to 104, six windows; half is (25
            // - 6) / 2 = 9, which gives 90 to 112.
            const int half = (viewport()->width() / maximumZoomWindowWidth - (end - start + 1)) / 2;
            start = std::max(0, start - half);
            end = std::min(count - 1, end + half - 1);
        }
        if (end < start) {
            start = 0;
            end = count - 1;
        }
    }
    emit userVisibleRangeChanged(start, end);
}

void AbstractMetricViewGraph::resetDisplay()
{
    // The zoom goes back to 1 before the origin is set, as the origin is limited according to the
    // current zoom.
    setVerticalZoom(1);
    const GraphVerticalRange range = verticalRange();
    setVerticalOrigin(range.dataMinimum, range, false);
    m_verticalAutoZoom = false;
    m_visibleStart = 0;
    m_visibleEnd = std::max(sampleCount() - 1, 0);
    redrawGraph();
}

// ---- Vertical zoom and scrolling

void AbstractMetricViewGraph::setVerticalZoom(double zoom)
{
    // The clamped factor may differ from the one asked for, so callers that compute with it must
    // read m_verticalZoom back. Nothing is redrawn here.
    m_verticalZoom = std::min(std::max(zoom, minimumVerticalZoom), maximumVerticalZoom);
    emit verticalRangeChanged();
}

// Keeps the shown section inside the data. The highest origin is the one where the section's top
// touches the maximum: for data from 0 to 100 at zoom 4 the section spans 25, so the origin is
// limited to 0 to 75. With flash set, running into a limit marks that edge briefly.
void AbstractMetricViewGraph::setVerticalOrigin(double value, const GraphVerticalRange &range, bool flash)
{
    m_verticalOrigin = value;
    EdgeFlash edge = FlashNone;
    const double top = range.dataMaximum - range.dataSpan / m_verticalZoom;
    if (value < range.dataMinimum) {
        m_verticalOrigin = range.dataMinimum;
        edge = FlashBottom;
    } else if (value > top) {
        m_verticalOrigin = top;
        edge = FlashTop;
    }
    if (edge != FlashNone && flash)
        flashEdge(edge);
    emit verticalRangeChanged();
}

// A delta of 480 moves the view by its full usable height whatever the zoom, so a wheel notch of
// 120 moves it by a quarter. A positive delta raises the origin and shows higher values.
void AbstractMetricViewGraph::scrollVertically(double delta)
{
    if (delta == 0)
        return;
    const GraphVerticalRange range = verticalRange();
    setVerticalOrigin(m_verticalOrigin + delta * range.usableHeight / (range.pixelsPerUnit * 480), range, true);
    redrawGraph();
}

// Zooms around a row so that the value there stays in place; a negative anchorY takes the middle
// and draws no line. One step in multiplies by 1.3 and one step out divides by 1.3, so they cancel
// each other unless a limit was reached.
void AbstractMetricViewGraph::zoomVertically(double steps, int anchorY)
{
    const GraphVerticalRange range = verticalRange();
    const double factor = 1 + zoomStepFactor * std::abs(steps);
    const double oldZoom = m_verticalZoom;
    setVerticalZoom(steps >= 0 ? oldZoom * factor : oldZoom / factor);
    // Read back after clamping: at a limit the ratio newZoom / oldZoom is 1 and the origin stays,
    // where the requested factor would shift the view.
    const double newZoom = m_verticalZoom;

    const int anchorRow = anchorY >= 0 ? anchorY : range.margin + range.usableHeight / 2;
    const double below = range.margin + range.usableHeight - anchorRow;
    const double p = range.pixelsPerUnit;
    // The value at the anchor is origin + below / p, and the new origin puts it the same number of
    // pixels above the bottom at the new scale. With origin 0, p = 2 and below = 100 that value is
    // 50; from zoom 1 to 1.3 the origin becomes 50 - 100 / 2.6, about 11.5.
    setVerticalOrigin(m_verticalOrigin + below / p - below / (p * newZoom / oldZoom), range, false);

    showZoomAnchor(anchorY);
    redrawGraph();
    QToolTip::showText(QCursor::pos(), QLocale::system().toString(qRound(m_verticalZoom * 100)) + tr("% zoom"),
                       this, rect());
}

// Makes the values of the selection fill the height: a data span of 100 and a selection span of 25
// give zoom 4, starting at the selection's minimum. A flat selection has no span to divide by and
// shows the whole data range instead. Callers redraw.
void AbstractMetricViewGraph::applyVerticalAutoZoom()
{
    const GraphVerticalRange range = verticalRange();
    const bool hasSpan = range.selectionSpan != 0;
    setVerticalZoom(hasSpan ? range.dataSpan / range.selectionSpan : 1);
    setVerticalOrigin(hasSpan ? range.selectionMinimum : range.dataMinimum, range, false);
}

// Switching off here also returns to the full vertical range, unlike disableVerticalAutoZoom().
// The signal is sent only on a real change, but enabling again fits the zoom anew.
void AbstractMetricViewGraph::setVerticalAutoZoomEnabled(bool enabled)
{
    const bool wasEnabled = m_verticalAutoZoom;
    m_verticalAutoZoom = enabled;
    if (enabled) {
        if (sampleCount() > 0) {
            applyVerticalAutoZoom();
            redrawGraph();
        }
    } else if (wasEnabled && sampleCount() > 0) {
        setVerticalZoom(1);
        const GraphVerticalRange range = verticalRange();
        setVerticalOrigin(range.dataMinimum, range, false);
        redrawGraph();
    }
    if (wasEnabled != enabled)
        emit verticalAutoZoomEnabledChanged(enabled);
}

// For zooming or scrolling by hand: the mode ends, but the zoom and origin the user has just
// reached are kept.
void AbstractMetricViewGraph::disableVerticalAutoZoom()
{
    if (!m_verticalAutoZoom)
        return;
    m_verticalAutoZoom = false;
    emit verticalAutoZoomEnabledChanged(false);
}

void AbstractMetricViewGraph::flashEdge(EdgeFlash edge)
{
    m_edgeFlash = edge;
    m_redrawTimer->start();
}

// A negative row means that the zoom had no pointer position, so there is no line to show.
void AbstractMetricViewGraph::showZoomAnchor(int anchorY)
{
    if (anchorY < 0)
        return;
    m_zoomAnchorRow = anchorY;
    m_redrawTimer->start();
}

// ---- Sample cursor

void AbstractMetricViewGraph::setSampleCursor(int window)
{
    const int oldLeft = m_cursorLeftX;
    const int oldRight = m_cursorRightX;
    m_cursorWindow = window;
    if (window < m_visibleStart || window > visibleEnd()) {
        m_cursorLeftX = -1;
        m_cursorRightX = -1;
    } else {
        m_cursorLeftX = xForIndex(window);
        m_cursorRightX = xForIndex(window + 1);
        if (m_cursorRightX == m_cursorLeftX)
            m_cursorRightX = m_cursorLeftX + 1;
    }
    // Both the new and the old strip are repainted; without the second the previous cursor would
    // stay on screen.
    updateCursorStrip(m_cursorLeftX, m_cursorRightX);
    updateCursorStrip(oldLeft, oldRight);
}

void AbstractMetricViewGraph::updateCursorStrip(int leftX, int rightX)
{
    if (leftX < 0 && rightX < 0)
        return;
    // One column wider on the left and including the right edge line: for 10 and 14 the rectangle
    // covers columns 9 to 14.
    viewport()->update(QRect(leftX - 1, 0, rightX - leftX + 2, viewport()->height()));
}

// ---- Mouse

void AbstractMetricViewGraph::mousePressEvent(QMouseEvent *event)
{
    // Chooses the fixed end of the coming drag. Near a selection edge that is the opposite edge,
    // so the drag resizes the selection; elsewhere it is the pressed window, which starts a new
    // one. A selection of everything has no edges to grab, so it too starts anew.
    const int x = event->pos().x();
    const int leftEdge = xForIndex(m_selectionStart);
    const int rightEdge = xForIndex(m_selectionEnd + 1);
    const int tolerance = grabTolerance();
    const int toLeft = std::abs(x - leftEdge);
    const int toRight = std::abs(x - rightEdge);
    if (selectionCoversAll() || (toLeft >= tolerance && toRight >= tolerance))
        m_selectionAnchor = indexAtX(x);
    else
        // The nearer edge moves; the other one stays as the anchor.
        m_selectionAnchor = toRight < toLeft ? m_selectionStart : m_selectionEnd;
    m_lastMouseY = event->pos().y();
    m_pressY = event->pos().y();
    updateCursorShape(event->pos(), event->modifiers(), event->buttons());
    event->accept();
}

void AbstractMetricViewGraph::mouseMoveEvent(QMouseEvent *event)
{
    // Without windows the event is left to the parent widget.
    if (sampleCount() <= 0) {
        event->ignore();
        return;
    }
    const QPoint position = event->pos();
    const int window = indexAtX(position.x());
    const bool leftHeld = event->buttons() & Qt::LeftButton;
    if (leftHeld) {
        if (hasZoomModifier(event->modifiers())) {
            // Dragging up zooms in around the row of the press, 0.15 steps per pixel: 10 pixels
            // are 1.5 steps, a factor of 1.45. The difference is taken from the previous event, so
            // m_lastMouseY has to be updated after each move.
            zoomVertically((m_lastMouseY - position.y()) * 0.15, m_pressY);
            disableVerticalAutoZoom();
        } else if (event->modifiers() & Qt::ShiftModifier) {
            // Each pixel counts as 20, so 24 pixels scroll by the full usable height (480).
            scrollVertically((position.y() - m_lastMouseY) * 20);
            disableVerticalAutoZoom();
        } else {
            // The pointer may be on either side of the anchor, so the two are sorted to keep start
            // <= end.
            emit userSelectionChanging(std::min(m_selectionAnchor, window), std::max(m_selectionAnchor, window));
        }
    }
    m_lastMouseY = position.y();
    if (!isEmpty()) {
        emit userChangedSampleCursor(window);
        emit detailsText(leftHeld ? selectionText() : detailsTextAt(window, bucketAt(window, position.y())));
    }
    updateCursorShape(position, event->modifiers(), event->buttons());
    event->accept();
}

// The right button asks for the previous selection if there is one. Otherwise a click without
// modifiers inside the selection zooms to it, or explains that the maximum is reached. Comparing
// with the anchor tells a click from a drag that ended in another window. In each case the current
// selection is then announced as final.
void AbstractMetricViewGraph::mouseReleaseEvent(QMouseEvent *event)
{
    const int window = indexAtX(event->pos().x());
    if (event->button() == Qt::RightButton) {
        if (m_undoAvailable)
            emit userUndoSampleSelection();
    } else if (event->modifiers() == Qt::NoModifier && window >= m_selectionStart && window <= m_selectionEnd
               && window == m_selectionAnchor) {
        // A click (or a drag back onto its anchor) inside the selection.
        if (isAtMaximumHorizontalZoom())
            QWhatsThis::showText(QCursor::pos(), tr("<p>The maximum horizontal zoom has been reached.<p>Right click "
                                                    "on the graph to zoom out."));
        else
            zoomToSelection();
    }
    emit userSelectionChanged(m_selectionStart, m_selectionEnd);
    updateCursorShape(event->pos(), event->modifiers(), event->buttons());
    event->accept();
}

void AbstractMetricViewGraph::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int window = indexAtX(event->pos().x());
    // zoomToSelection() reads the stored selection, so it uses whatever range the receivers of
    // userSelectAll() have set by the time the signal returns.
    if (window < m_selectionStart || window > m_selectionEnd) {
        emit userSelectAll();
        zoomToSelection();
    }
    event->accept();
}

void AbstractMetricViewGraph::wheelEvent(QWheelEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int delta = event->angleDelta().y();
    if (hasZoomModifier(modifiers)) {
        // A usual wheel notch is 120 units, thus one zoom step; finer devices give fractions of a
        // step.
        zoomVertically(delta / 120.0, qRound(event->position().y()));
        disableVerticalAutoZoom();
    } else if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier) {
        scrollVertically(delta);
        disableVerticalAutoZoom();
    }
    event->accept();
}

void AbstractMetricViewGraph::leaveEvent(QEvent *event)
{
    emit userChangedSampleCursor(-1);
    emit detailsText(QString());
    QAbstractItemView::leaveEvent(event);
}

// Accepted so that a right click, which undoes the selection here, does not also open a parent's
// context menu.
void AbstractMetricViewGraph::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}

// Pressing a key sends no mouse event, so the position, the modifiers and the buttons are fetched
// from the system to refresh the cursor shape.
void AbstractMetricViewGraph::modifierKeyChanged()
{
    const QPoint position = viewport()->mapFromGlobal(QCursor::pos());
    if (rect().contains(mapFromGlobal(QCursor::pos())))
        updateCursorShape(position, QGuiApplication::keyboardModifiers(), QGuiApplication::mouseButtons());
}

// The order of the tests is the priority: a selection edge in reach wins over the modifiers, as
// does a plain selection drag; then come zooming and scrolling. The pointing hand is left for the
// inside of a partial selection where a click would still zoom in.
void AbstractMetricViewGraph::updateCursorShape(const QPoint &position, Qt::KeyboardModifiers modifiers,
                                                Qt::MouseButtons buttons)
{
    const int x = position.x();
    const int leftEdge = xForIndex(m_selectionStart);
    const int rightEdge = xForIndex(m_selectionEnd + 1);
    const int tolerance = grabTolerance();
    const bool coversAll = selectionCoversAll();
    const bool nearEdge = std::abs(x - leftEdge) < tolerance || std::abs(x - rightEdge) < tolerance;
    QWidget *target = viewport();

    if (!coversAll && nearEdge) {
        target->setCursor(Qt::SizeHorCursor);
    } else if (!coversAll && (buttons & Qt::LeftButton) && modifiers == Qt::NoModifier) {
        target->setCursor(Qt::SizeHorCursor);
    } else if (hasZoomModifier(modifiers)) {
        const GraphImages &images = graphImages();
        target->setCursor(
            QCursor(QPixmap::fromImage((buttons & Qt::LeftButton) ? images.zoomCursorPressed : images.zoomCursor)));
    } else if (modifiers & Qt::ShiftModifier) {
        target->setCursor(Qt::SizeVerCursor);
    } else if (coversAll || x <= leftEdge || x >= rightEdge) {
        if (target->cursor().shape() != Qt::ArrowCursor)
            target->unsetCursor();
    } else if (isAtMaximumHorizontalZoom()) {
        target->unsetCursor();
    } else {
        target->setCursor(Qt::PointingHandCursor);
    }
}

// ---- Painting

void AbstractMetricViewGraph::dropCache()
{
    m_cache = QPixmap();
}

void AbstractMetricViewGraph::redrawGraph()
{
    renderGraph(m_cache);
    viewport()->update();
}

// Takes the short-lived marks away. They are not part of the cached graph, so a repaint is enough.
void AbstractMetricViewGraph::doScheduledRedraw()
{
    m_edgeFlash = FlashNone;
    m_zoomAnchorRow = -1;
    viewport()->update();
}

void AbstractMetricViewGraph::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    if (isEmpty())
        return;
    // Catches a resized viewport and a dropped cache; otherwise the pixmap is reused.
    if (m_cache.size() != viewport()->size())
        renderGraph(m_cache);
    QPainter painter(viewport());
    painter.drawPixmap(viewport()->rect(), m_cache);
    paintSelectionShade(painter);
    paintOverlays(painter);
    paintSampleCursor(painter);
}

void AbstractMetricViewGraph::paintSelectionShade(QPainter &painter) const
{
    const int width = viewport()->width();
    const int height = viewport()->height();
    if (m_selectionStart <= m_visibleStart && m_selectionEnd >= visibleEnd())
        return;
    painter.setPen(m_lineColour);
    if (m_selectionStart > m_visibleStart) {
        const int x = xForIndex(m_selectionStart);
        painter.fillRect(QRect(0, 0, x, height), m_shadeColour);
        painter.drawLine(x, 0, x, height - 1);
    }
    if (m_selectionEnd < visibleEnd()) {
        // The shade starts after the last selected window, since the end is inclusive.
        const int x = xForIndex(m_selectionEnd + 1);
        painter.fillRect(QRect(x, 0, width - x, height), m_shadeColour);
        painter.drawLine(x, 0, x, height - 1);
    }
}

void AbstractMetricViewGraph::paintOverlays(QPainter &painter) const
{
    const int width = viewport()->width();
    const int height = viewport()->height();
    if (m_edgeFlash == FlashTop)
        painter.fillRect(QRect(0, 0, width, 1), Qt::darkBlue);
    else if (m_edgeFlash == FlashBottom)
        painter.fillRect(QRect(0, height - 1, width, 1), Qt::darkBlue);
    if (m_zoomAnchorRow >= 0) {
        painter.setPen(QColor(Qt::darkBlue));
        painter.drawLine(0, m_zoomAnchorRow, width - 1, m_zoomAnchorRow);
    }
    if (isVerticallyZoomed())
        paintVerticalZoomThumb(painter);
    if (m_verticalAutoZoom) {
        const QImage &mark = graphImages().autoZoom;
        painter.drawImage(width - mark.width() - 8, 0, mark);
    }
}

void AbstractMetricViewGraph::paintVerticalZoomThumb(QPainter &painter) const
{
    const int width = viewport()->width();
    const int height = viewport()->height();
    painter.fillRect(QRect(width - 3, 0, 3, height), Qt::lightGray);
    // Without a positive span there is no position to show, only the strip.
    const GraphVerticalRange range = verticalRange();
    if (!(range.dataSpan > 0))
        return;
    // The thumb shows which part of the data is visible. With height 400 and zoom 4 it is 100 rows
    // high; an origin three quarters up the data span gives an offset of 300 and top = 400 - 100 -
    // 300 = 0. Rounding up with at least 1 keeps it visible at high zoom.
    const int thumbHeight = std::max(1, int(std::ceil(height / m_verticalZoom)));
    const double offset = (m_verticalOrigin - range.dataMinimum) / range.dataSpan * height;
    const int top = height - thumbHeight - int(std::floor(offset));
    painter.fillRect(QRect(width - 3, top, 3, thumbHeight), Qt::black);
}

void AbstractMetricViewGraph::paintSampleCursor(QPainter &painter) const
{
    if (m_cursorLeftX < 0 || m_cursorRightX < 0)
        return;
    // Only the strip's edges: a filled window would read as shading, and the
    // shading shows exactly what is outside the selection.
    const int height = viewport()->height();
    QColor colour = m_lineColour;
    painter.setPen(colour);
    // A wide strip gets two faint edge lines. In one of 2 pixels or less they would run together,
    // so a single line in full colour marks it.
    if (m_cursorRightX - m_cursorLeftX > 2) {
        colour.setAlphaF(0.2);
        painter.setPen(colour);
        painter.drawLine(m_cursorLeftX, 0, m_cursorLeftX, height - 1);
    }
    painter.drawLine(m_cursorRightX, 0, m_cursorRightX, height - 1);
}

// ---- Time texts

qint64 AbstractMetricViewGraph::selectionStartTime() const
{
    const int count = sampleCount();
    return count > 0 ? (m_runEnd - m_runStart) * m_selectionStart / count : 0;
}

// The end of the last selected window, hence the + 1. For a run of 10000 ms in 400 windows, the
// selection 100 to 199 lasts from 2500 to 5000 ms. Multiplying before dividing keeps the precision
// that integer division would lose.
qint64 AbstractMetricViewGraph::selectionEndTime() const
{
    const int count = sampleCount();
    return count > 0 ? (m_runEnd - m_runStart) * (m_selectionEnd + 1) / count : 0;
}

QString AbstractMetricViewGraph::clockTimeAt(qint64 offsetMs) const
{
    return m_runStartTime.addMSecs(offsetMs).time().toString();
}

// The time is the start of the window, the percentage the part of the run up to its end: in a run
// of 10000 ms with 400 windows, window 99 gives an offset of 2475 ms and 25.0%. The clock time is
// added only when the start time of the run is known.
QString AbstractMetricViewGraph::windowTimeText(int window) const
{
    const int count = sampleCount();
    const qint64 offset = count > 0 ? (m_runEnd - m_runStart) * window / count : 0;
    const double share = count > 0 ? (window + 1) * 100.0 / count : 0;
    const QString tail = QStringLiteral(", ") + QString::number(share, 'f', 1) + QLatin1Char('%');
    if (m_runStartTime.isValid())
        return clockTimeAt(offset) + QStringLiteral(" (+") + formatSecondsWithMillis(offset) + tail
               + QLatin1Char(')');
    return formatSecondsWithMillis(offset) + tail;
}

QString AbstractMetricViewGraph::selectionText() const
{
    if (isEmpty())
        return QString();
    const qint64 start = selectionStartTime();
    const qint64 end = selectionEndTime();
    QString clockRange;
    if (m_runStartTime.isValid())
        clockRange = clockTimeAt(start) + QLatin1Char('-') + clockTimeAt(end);
    const QString length = formatSecondsWithMillis(end - start);
    QString share;
    // The share is left out for a full selection, where it would say nothing.
    if (!selectionCoversAll())
        share = QStringLiteral(", ") + QString::number(selectedWindowCount() * 100.0 / sampleCount(), 'f', 1)
                + tr("% of total");
    if (!clockRange.isEmpty())
        return clockRange + QStringLiteral(" (") + length + share + QLatin1Char(')');
    return length + share;
}

// ---- Item-view plumbing

void AbstractMetricViewGraph::setModel(QAbstractItemModel *model)
{
    // The cache shows the old model, so it goes first. The origin is read after the base class has
    // the new model, and updateVisibleRange() then fits the old visible range to the new windows
    // and renders.
    dropCache();
    QAbstractItemView::setModel(model);
    m_verticalOrigin = verticalRange().dataMinimum;
    updateVisibleRange();
}

QRect AbstractMetricViewGraph::visualRect(const QModelIndex &index) const
{
    if (isEmpty())
        return viewport()->rect();
    const int count = sampleCount();
    const int width = viewport()->width();
    // Each row's right edge is computed as the next row's left edge, so rounding leaves no gaps: 3
    // rows in 100 pixels give the edges 0, 33, 66 and 100.
    const int left = width * index.row() / count;
    const int right = width * (index.row() + 1) / count;
    return QRect(left, 0, right - left, viewport()->height());
}

void AbstractMetricViewGraph::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    Q_UNUSED(index);
    Q_UNUSED(hint);
}

// The invalid index leaves the item view's keyboard navigation without a target.
QModelIndex AbstractMetricViewGraph::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    Q_UNUSED(cursorAction);
    Q_UNUSED(modifiers);
    return QModelIndex();
}

int AbstractMetricViewGraph::horizontalOffset() const
{
    return 0;
}

int AbstractMetricViewGraph::verticalOffset() const
{
    return 0;
}

bool AbstractMetricViewGraph::isIndexHidden(const QModelIndex &index) const
{
    Q_UNUSED(index);
    return false;
}

// Empty because the selection is a window range held in m_selectionStart and m_selectionEnd, not
// in the item view's selection model; visualRegionForSelection() is empty for the same reason.
void AbstractMetricViewGraph::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    Q_UNUSED(rect);
    Q_UNUSED(command);
}

QRegion AbstractMetricViewGraph::visualRegionForSelection(const QItemSelection &selection) const
{
    Q_UNUSED(selection);
    return QRegion();
}
