// Geometry, painting, repaints and layout of the cell table.

#include "libs/util-gui/mdatable.h"

#include "libs/util-gui/mdatableheader.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTimer>

#include <algorithm>

namespace {

// Shared by every table: a nested call from any table returns at once.
bool mdaUpdateCellBusy = false;
// Set while updateGeometries runs, so that a call made from inside it, directly or through a
// handler, returns without doing any work.
bool mdaUpdateGeometriesBusy = false;

// Holds a busy flag at true for its own lifetime. The destructor sets false instead of putting
// back an earlier value, so a caller must test the flag before it builds a guard; a guard built
// over a flag already set would clear it too early.
struct MdaReentryGuard
{
    // The parameter hides the member of the same name, but both refer to the same bool, so the
    // assignment reaches the caller's flag.
    explicit MdaReentryGuard(bool &flag) : flag(flag) { flag = true; }
    ~MdaReentryGuard() { flag = false; }
    bool &flag;
};

} // namespace

// Turns a viewport y into a content position by adding the header's scroll offset: y 10 at offset
// 60 asks the header for position 70. Callers take -1 to mean that no row is there.
qint64 MDATable::rowAt(int y) const
{
    return m_leftHeader->sectionAt(y + m_leftHeader->offset());
}

qint64 MDATable::columnAt(int x) const
{
    return m_topHeader->sectionAt(x + m_topHeader->offset());
}

// The reverse of rowAt: the result is a viewport coordinate, and it is negative for a row that
// starts above the visible part. A section at 40 with offset 100 gives -60.
int MDATable::rowPos(qint64 row) const
{
    return m_leftHeader->sectionPos(row) - m_leftHeader->offset();
}

int MDATable::columnPos(qint64 col) const
{
    return m_topHeader->sectionPos(col) - m_topHeader->offset();
}

// A hidden row or column gives the rectangle zero height or width but leaves its position, so the
// result can be empty while its top left corner still has meaning.
QRect MDATable::cellGeometry(qint64 row, qint64 col) const
{
    return QRect(columnPos(col), rowPos(row), isColumnHidden(col) ? 0 : columnWidth(),
                 isRowHidden(row) ? 0 : rowHeight());
}

QRect MDATable::cellRect(qint64 row, qint64 col) const
{
    return QRect(QPoint(0, 0), cellGeometry(row, col).size());
}

QSize MDATable::tableSize() const
{
    return QSize(m_topHeader->totalSize(), m_leftHeader->totalSize());
}

bool MDATable::hasFocusInside() const
{
    return hasFocus() || viewport()->hasFocus();
}

bool MDATable::drawActiveSelection() const
{
    if (hasFocusInside() || m_inMenuMode)
        return true;
    // Focus in a child widget of the viewport also counts as focus in the table, so the selection
    // keeps its active colours meanwhile.
    QWidget *focus = QApplication::focusWidget();
    if (focus && (focus == viewport() || viewport()->isAncestorOf(focus)))
        return true;
    // Without focus the answer depends on the style: one that does not change the highlight on
    // focus gets the active colours here too.
    return style()->styleHint(QStyle::SH_ItemView_ChangeHighlightOnFocus, nullptr, this) == 0;
}

void MDATable::paintEvent(QPaintEvent *event)
{
    QAbstractScrollArea::paintEvent(event);
    // Paint events of a scroll area concern its viewport, so the painter has to open on that
    // widget and not on the table itself.
    QPainter painter(viewport());
    drawContents(&painter, event->rect());
}

// Finds the range of cells under the clip rectangle, paints them row by row, then the focus mark,
// and last the area no cell covers.
void MDATable::drawContents(QPainter *p, const QRect &clip)
{
    const int vw = viewport()->width();
    const int vh = viewport()->height();
    if (numRows() == 0 || numCols() == 0) {
        paintEmptyArea(p, 0, 0, vw, vh);
        return;
    }
    const qint64 firstCol = columnAt(clip.left());
    qint64 lastCol = columnAt(clip.right());
    const qint64 firstRow = rowAt(clip.top());
    qint64 lastRow = rowAt(clip.bottom());
    if (firstRow == -1 || firstCol == -1) {
        paintEmptyArea(p, 0, 0, vw, vh);
        return;
    }
    m_drawActiveSelection = drawActiveSelection();
    // A far edge without a section means that the clip ends beyond the table, so painting runs to
    // the last one: with 5 rows, -1 becomes 4.
    if (lastRow == -1)
        lastRow = numRows() - 1;
    if (lastCol == -1)
        lastCol = numCols() - 1;

    // True when the current cell lies in an active selection of more than one cell. In SpreadSheet
    // style this decides below whether the current cell keeps its highlight: a selection of just
    // that cell is not drawn as selected, a larger one is.
    bool currentInSelection = false;
    for (const auto &s : m_selections) {
        if (s->isActive() && s->contains(m_currentRow, m_currentCol)) {
            currentInSelection = !(s->isSingleElement());
            break;
        }
    }

    int y = rowPos(firstRow);
    for (qint64 row = firstRow; row <= lastRow; ++row) {
        // Skipped before y advances, so a hidden row leaves no gap between its neighbours.
        if (isRowHidden(row))
            continue;
        int x = columnPos(firstCol);
        for (qint64 col = firstCol; col <= lastCol; ++col) {
            if (isColumnHidden(col))
                continue;
            // Cell painting works from (0, 0), so the origin is moved to the cell's corner and
            // moved back afterwards. Without the second translate the shifts would add up from
            // cell to cell.
            p->translate(x, y);
            bool selected = isSelected(row, col);
            if (m_focusStyle == SpreadSheet && selected && !currentInSelection && row == m_currentRow
                && col == m_currentCol)
                selected = false;
            paintCell(p, row, col, QRect(x, y, columnWidth(), rowHeight()), selected);
            p->translate(-x, -y);
            x += columnWidth();
        }
        y += rowHeight();
    }
    // The focus mark comes after the cells because the SpreadSheet frame reaches one pixel into
    // the neighbours, which would otherwise paint over it.
    if (m_currentRow != -1 && m_currentCol != -1) {
        const QRect g = cellGeometry(m_currentRow, m_currentCol);
        p->translate(g.topLeft());
        paintFocus(p, g);
        p->translate(-g.topLeft());
    }
    paintEmptyArea(p, 0, 0, vw, vh);
    // The flag holds the answer for this pass only; paintCell reads it, and outside a pass it
    // stands at true.
    m_drawActiveSelection = true;
}

// Picks the colour group and hands over to the overload that draws. Disabled is tested last and so
// wins over Inactive.
void MDATable::paintCell(QPainter *p, qint64 row, qint64 col, const QRect &cr, bool selected)
{
    if (cr.width() == 0 || cr.height() == 0)
        return;
    QPalette::ColorGroup cg = QPalette::Active;
    if (!m_drawActiveSelection && style()->styleHint(QStyle::SH_ItemView_ChangeHighlightOnFocus, nullptr, this))
        cg = QPalette::Inactive;
    MDATableItem *cell = item(row, col);
    // The region stores columns as x and rows as y, so cell (3, 7) is looked up as point (7, 3).
    // An empty cell inside the region is drawn in disabled colours.
    if ((cell && !cell->isEnabled()) || (!cell && m_validRegion.contains(QPoint(int(col), int(row)))))
        cg = QPalette::Disabled;
    paintCell(p, row, col, cr, selected, cg);
}

void MDATable::paintCell(QPainter *p, qint64 row, qint64 col, const QRect &cr, bool selected,
                         QPalette::ColorGroup cg)
{
    QPalette pal = palette();
    pal.setCurrentColorGroup(cg);
    // With focus inside, the current cell is marked by its frame and drawn without highlight, even
    // within a larger selection.
    if (m_focusStyle == SpreadSheet && selected && row == m_currentRow && col == m_currentCol && hasFocusInside())
        selected = false;
    const int w = cr.width();
    const int h = cr.height();
    if (MDATableItem *cell = item(row, col)) {
        // The virtual paint may change pen, brush or font; save and restore keep that away from
        // the grid lines and the cells that follow.
        p->save();
        cell->paint(p, pal, cr, selected);
        p->restore();
    } else {
        p->fillRect(0, 0, w, h, selected ? pal.brush(QPalette::Highlight) : pal.brush(QPalette::Base));
    }
    if (m_showGrid) {
        const QPen oldPen = p->pen();
        const int hint = style()->styleHint(QStyle::SH_Table_GridLineColor, nullptr, this);
        QColor colour;
        if (hint == -1)
            colour = pal.color(QPalette::Mid);
        else
            colour = palette() == pal ? QColor::fromRgb(QRgb(hint)) : pal.color(QPalette::Mid);
        p->setPen(colour);
        // Only the right and bottom edges are drawn, so neighbours share one line instead of
        // doubling it. In a cell of 100 by 20 the lines lie at x 99 and y 19.
        p->drawLine(w - 1, 0, w - 1, h - 1);
        p->drawLine(0, h - 1, w - 1, h - 1);
        p->setPen(oldPen);
    }
}

void MDATable::paintFocus(QPainter *p, const QRect &cr)
{
    if (!hasFocusInside())
        return;
    const QRect focusRect(0, 0, cr.width(), cr.height());
    if (m_focusStyle == SpreadSheet) {
        p->setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        p->setBrush(Qt::NoBrush);
        p->drawRect(0, 0, cr.width() - 1, cr.height() - 1);
        // Together with the frame above this makes a border two pixels thick. For a cell 100 wide
        // the inner frame covers x 0 to 99 and the outer one -1 to 100.
        p->drawRect(-1, -1, cr.width() + 1, cr.height() + 1);
        return;
    }
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = focusRect;
    option.palette = palette();
    // Many styles draw the focus rectangle only when this state is set, so it is forced on
    // whichever way the focus arrived.
    option.state |= QStyle::State_KeyboardFocusChange;
    if (isSelected(m_currentRow, m_currentCol, false)) {
        option.state |= QStyle::State_FocusAtBorder;
        option.backgroundColor = palette().color(QPalette::Highlight);
    } else {
        option.backgroundColor = palette().color(QPalette::Base);
    }
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, p, this);
}

// Fills what remains of the given area once the table's rectangle, placed at (0, 0), is cut out.
// With a viewport of 400 by 300 and a table of 250 by 100, that is a strip 150 wide on the right
// and one 200 high below.
void MDATable::paintEmptyArea(QPainter *p, int cx, int cy, int cw, int ch)
{
    const QRegion region = QRegion(cx, cy, cw, ch) - QRegion(QRect(QPoint(0, 0), tableSize()));
    const QBrush base = viewport()->palette().brush(QPalette::Base);
    for (const QRect &r : region)
        p->fillRect(r, base);
}

void MDATableItem::paint(QPainter *painter, const QPalette &pal, const QRect &cr, bool selected)
{
    painter->fillRect(0, 0, cr.width(), cr.height(), selected ? pal.brush(QPalette::Highlight) : pal.brush(QPalette::Base));
    painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    // Leaves two pixels free on either side, so a cell 100 wide has 96 for its text.
    const QRect area(2, 0, cr.width() - 4, cr.height());
    // A value wider than its cell keeps its leading digits and shows that
    // it goes on: cut at the cell's edge, a right-aligned number would
    // lose its first digits and read as another number.
    QString shown = text();
    // Eliding treats the text as one line, so text with line breaks goes to drawText whole.
    if (!shown.contains(QLatin1Char('\n')))
        shown = painter->fontMetrics().elidedText(shown, Qt::ElideRight, area.width());
    painter->drawText(area, alignment(), shown);
}

void MDATable::updateCell(qint64 row, qint64 col)
{
    if (mdaUpdateCellBusy || row < 0 || col < 0)
        return;
    MdaReentryGuard guard(mdaUpdateCellBusy);
    // The margin of two pixels covers the SpreadSheet focus frame, which lies partly outside the
    // cell; without it, remains of the frame would stay on the neighbours. The update is queued,
    // whereas repaintCell paints before it returns.
    viewport()->update(cellGeometry(row, col).adjusted(-2, -2, 2, 2));
}

void MDATable::repaintCell(qint64 row, qint64 col)
{
    if (row == -1 || col == -1)
        return;
    viewport()->repaint(cellGeometry(row, col).adjusted(-2, -2, 2, 2));
}

// Gives the viewport rectangle of a cell range, first cut down to the visible rows and columns.
// For rows 2 to 50 with row 10 at the top edge and row 25 at the bottom edge, only 10 to 25 are
// measured. A range out of view gives a null rectangle.
QRect MDATable::rangeGeometry(qint64 top, qint64 left, qint64 bottom, qint64 right, bool &optimize) const
{
    optimize = true;
    const qint64 t = rowAt(0);
    const qint64 l = columnAt(0);
    const qint64 b = rowAt(viewport()->height());
    const qint64 r = columnAt(viewport()->width());
    // -1 means that the viewport reaches past the last row, so the range's own end is the limit.
    const qint64 lastRow = (b == -1 || bottom < b) ? bottom : b;
    const qint64 lastCol = (r == -1 || right < r) ? right : r;
    const qint64 firstRow = std::max(top, t);
    const qint64 firstCol = std::max(left, l);
    if (firstRow > lastRow || firstCol > lastCol)
        return QRect();
    // Uniform sections: the union is spanned by the two corner cells (a
    // hidden corner takes no space but still marks where the range ends).
    const int x0 = columnPos(firstCol);
    const int x1 = columnPos(lastCol) + (isColumnHidden(lastCol) ? 0 : columnWidth());
    const int y0 = rowPos(firstRow);
    const int y1 = rowPos(lastRow) + (isRowHidden(lastRow) ? 0 : rowHeight());
    if (x1 <= x0 || y1 <= y0)
        return QRect();
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

QRect MDATable::selectionGeometry(const MDATableSelection &s) const
{
    bool optimize = false;
    return rangeGeometry(s.topRow(), s.leftCol(), s.bottomRow(), s.rightCol(), optimize);
}

// Repaints only what differs between two selections. When rows 2 to 5 grow to 2 to 7 over the same
// columns, just rows 6 and 7 are painted. An old selection that is not active counts as none, so
// the whole new one is then painted.
void MDATable::repaintSelections(const MDATableSelection *oldSel, const MDATableSelection *newSel)
{
    if (oldSel && newSel && *oldSel == *newSel)
        return;
    if (oldSel && !oldSel->isActive())
        oldSel = nullptr;
    if (!oldSel && !newSel)
        return;
    bool optimizeOld = true;
    bool optimizeNew = true;
    const QRect a = oldSel ? rangeGeometry(oldSel->topRow(), oldSel->leftCol(), oldSel->bottomRow(), oldSel->rightCol(), optimizeOld)
                           : QRect(0, 0, 0, 0);
    const QRect b = newSel ? rangeGeometry(newSel->topRow(), newSel->leftCol(), newSel->bottomRow(), newSel->rightCol(), optimizeNew)
                           : QRect(0, 0, 0, 0);
    const bool small = a.width() <= 32767 && a.height() <= 32767 && b.width() <= 32767 && b.height() <= 32767;
    if (optimizeOld && optimizeNew && small) {
        for (const QRect &r : QRegion(a) - QRegion(b))
            viewport()->repaint(r);
        for (const QRect &r : QRegion(b) - QRegion(a))
            viewport()->repaint(r);
        return;
    }
    // The fallback paints the rectangle around both areas, including cells that belong to neither.
    viewport()->repaint(a | b);
}

void MDATable::repaintSelections()
{
    if (m_selections.empty())
        return;
    QRect area;
    // Uniting with a null rectangle changes nothing, so selections out of view do not enlarge the
    // area.
    for (const auto &s : m_selections)
        area |= selectionGeometry(*s);
    viewport()->repaint(area);
}

// The range is the part of the table that does not fit: 1000 pixels in a viewport of 400 give 0 to
// 600, and a table that fits gives 0 to 0. It has to be recomputed whenever the table or the
// viewport changes size.
void MDATable::updateScrollBars()
{
    const QSize d = tableSize() - viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(d.width(), 0));
    verticalScrollBar()->setRange(0, std::max(d.height(), 0));
    horizontalScrollBar()->setSingleStep(columnWidth());
    verticalScrollBar()->setSingleStep(rowHeight());
    horizontalScrollBar()->setPageStep(10 * columnWidth());
    verticalScrollBar()->setPageStep(10 * rowHeight());
}

void MDATable::updateGeometries()
{
    if (mdaUpdateGeometriesBusy)
        return;
    MdaReentryGuard guard(mdaUpdateGeometriesBusy);
    const QSize t = tableSize();
    // After the table has shrunk, a scrolled view could end past its last column. With a width of
    // 500, a header of 300 and offset 250, the bar goes back to 200. A negative result is bounded
    // by the bar's range.
    if (m_topHeader->offset() != 0 && t.width() < m_topHeader->width() + m_topHeader->offset())
        horizontalScrollBar()->setValue(t.width() - m_topHeader->width());
    if (m_leftHeader->offset() != 0 && t.height() < m_leftHeader->height() + m_leftHeader->offset())
        verticalScrollBar()->setValue(t.height() - m_leftHeader->height());
    const int fw = frameWidth();
    const int leftMargin = QApplication::isRightToLeft() ? m_margins.right() : m_margins.left();
    // Both rectangles are worked out as for left to right; visualRect mirrors them when the layout
    // runs the other way.
    const QRect leftRect(fw, m_margins.top() + fw, leftMargin, viewport()->height());
    const QRect topRect(leftMargin + fw, fw, viewport()->width(), m_margins.top());
    m_leftHeader->setGeometry(QStyle::visualRect(layoutDirection(), rect(), leftRect));
    m_topHeader->setGeometry(QStyle::visualRect(layoutDirection(), rect(), topRect));
    horizontalScrollBar()->raise();
    verticalScrollBar()->raise();
}

void MDATable::updateGeometriesSlot()
{
    updateGeometries();
}

void MDATable::delayedUpdateGeometries()
{
    // Starting a timer that is already waiting restarts it, so several changes in a row leave one
    // pending timeout, which comes once control is back in the event loop.
    m_geometryTimer->start(0);
}

void MDATable::columnWidthChanged()
{
    updateScrollBars();
    viewport()->update();
    delayedUpdateGeometries();
}

void MDATable::rowHeightChanged()
{
    updateScrollBars();
    viewport()->update();
    delayedUpdateGeometries();
}

void MDATable::finishContentsResze(bool)
{
    // The ranges come first, because updateGeometries sets scroll bar values and these are bounded
    // by the range in force.
    updateScrollBars();
    updateGeometries();
    viewport()->update();
}

void MDATable::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    updateScrollBars();
    updateGeometries();
}

void MDATable::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    updateScrollBars();
    updateGeometries();
}

QSize MDATable::sizeHint() const
{
    ensurePolished();
    const QSize t = tableSize();
    const int leftMargin = QApplication::isRightToLeft() ? m_margins.right() : m_margins.left();
    // A small table asks for just its own size: 300 by 200 with margins of 40 and 20 gives 345 by
    // 225. From 500 pixels in either direction the scroll area's hint is used, plus the margins of
    // the headers that are not hidden.
    if (t.width() >= 500 || t.height() >= 500) {
        QSize hint = QScrollArea::sizeHint();
        if (!m_topHeader->isHidden())
            hint.rheight() += m_margins.top();
        if (!m_leftHeader->isHidden())
            hint.rwidth() += leftMargin;
        return hint;
    }
    return QSize(leftMargin + t.width() + 5, m_margins.top() + t.height() + 5);
}

QVariant MDATable::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImCursorRectangle) {
        const int leftMargin = QApplication::isRightToLeft() ? m_margins.right() : m_margins.left();
        // Cell positions are relative to the viewport, so the header margins are added.
        return QRect(leftMargin + columnPos(m_currentCol), m_margins.top() + rowPos(m_currentRow), columnWidth(),
                     rowHeight());
    }
    return QWidget::inputMethodQuery(query);
}

void MDATable::setShowGrid(bool b)
{
    if (b == m_showGrid)
        return;
    m_showGrid = b;
    viewport()->update();
}

void MDATable::setFocusStyle(FocusStyle style)
{
    m_focusStyle = style;
    // The style shows only at the current cell, so redrawing that one is enough. With no current
    // cell the -1 makes updateCell return.
    updateCell(m_currentRow, m_currentCol);
}

void MDATable::focusInEvent(QFocusEvent *)
{
    m_inMenuMode = false;
    if (m_currentRow == -1 && m_currentCol == -1)
        return;
    updateCell(m_currentRow, m_currentCol);
    // Styles that change the highlight on focus drew the selections in inactive colours until now.
    if (style()->styleHint(QStyle::SH_ItemView_ChangeHighlightOnFocus, nullptr, this))
        repaintSelections();
}

void MDATable::focusOutEvent(QFocusEvent *event)
{
    if (m_currentRow != -1 && m_currentCol != -1)
        updateCell(m_currentRow, m_currentCol);
    if (style()->styleHint(QStyle::SH_ItemView_ChangeHighlightOnFocus, nullptr, this)) {
        QWidget *focus = QApplication::focusWidget();
        // While a menu has the focus the selection keeps its active colours, through
        // drawActiveSelection, so no repaint is needed. The next focusInEvent ends this state.
        m_inMenuMode = event->reason() == Qt::PopupFocusReason || (focus && focus->inherits("QMenuBar"));
        if (!m_inMenuMode)
            repaintSelections();
    }
}

void MDATable::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || !isVisible())
        return;
    if (!isActiveWindow())
        m_autoScrollTimer->stop();
    // A change of window activation shows only if the palette differs between the two states;
    // otherwise the repaint is spared.
    if (palette().color(QPalette::Active, QPalette::Window) != palette().color(QPalette::Inactive, QPalette::Window))
        viewport()->update();
}
