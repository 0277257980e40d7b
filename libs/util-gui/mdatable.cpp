/*
 * Implements a scrollable cell grid that leaves row and column counts, sizes and hidden sections
 * to two headers, one for each axis. init() builds the headers and timers and ties the scroll bars
 * to them, so it must finish before anything asks for a count. Hiding goes to the header first,
 * then moves the current cell, then runs the size-change slot. The table owns its selections in
 * m_selections, while m_currentSel is a bare pointer into that list and has to be reset whenever
 * its entry is removed.
 */
#include "libs/util-gui/mdatable.h"

#include "libs/util-gui/mdatableheader.h"

#include <QApplication>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

// init() must come first, because expandTo() ignores a selection that has no anchor yet.
MDATableSelection::MDATableSelection(qint64 startRow, qint64 startCol, qint64 endRow, qint64 endCol)
{
    init(startRow, startCol);
    expandTo(endRow, endCol);
}

void MDATableSelection::init(qint64 row, qint64 col)
{
    // Setting an anchor alone does not select anything: the selection stays inactive until
    // expandTo() runs.
    m_active = false;
    m_initialised = true;
    m_anchorRow = m_topRow = m_bottomRow = row;
    m_anchorCol = m_leftCol = m_rightCol = col;
}

void MDATableSelection::expandTo(qint64 row, qint64 col)
{
    if (!m_initialised)
        return;
    m_active = true;
    // The rectangle is computed from the anchor each time, not from its previous extent, so it can
    // shrink or flip over. With the anchor at row 5, expanding to row 3 gives 3..5, and then
    // expanding to row 7 gives 5..7.
    m_topRow = std::min(row, m_anchorRow);
    m_bottomRow = std::max(row, m_anchorRow);
    m_leftCol = std::min(col, m_anchorCol);
    m_rightCol = std::max(col, m_anchorCol);
}

bool MDATableSelection::operator==(const MDATableSelection &other) const
{
    // The anchor is left out, so equal rectangles compare equal even when they were spanned from
    // different corners.
    return m_active == other.m_active && m_topRow == other.m_topRow && m_bottomRow == other.m_bottomRow
        && m_leftCol == other.m_leftCol && m_rightCol == other.m_rightCol;
}

MDATable::MDATable(QWidget *parent, const char *name) : QScrollArea(parent)
{
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_StaticContents);
    init(0, 0);
}

MDATable::MDATable(qint64 numRows, qint64 numCols, QWidget *parent, const char *name) : QScrollArea(parent)
{
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_StaticContents);
    init(numRows, numCols);
}

MDATable::~MDATable()
{
    // Painting is switched off before the items are destroyed.
    setUpdatesEnabled(false);
    destroyDenseItems();
    destroySparseItems();
}

void MDATable::init(qint64 rows, qint64 cols)
{
    // A single-shot timer started again while pending is put off, not queued twice, so several
    // requests can end in one updateGeometriesSlot() call.
    m_geometryTimer = new QTimer(this);
    m_geometryTimer->setSingleShot(true);
    connect(m_geometryTimer, &QTimer::timeout, this, &MDATable::updateGeometriesSlot);

    // The proxy is set before the policy because Qt passes a widget's focus policy on to its
    // proxy; in this order the table gets the wheel policy too.
    viewport()->setFocusProxy(this);
    viewport()->setFocusPolicy(Qt::WheelFocus);

    m_leftHeader = new MDATableHeader(rows, this, this, "left table header");
    m_leftHeader->setOrientation(Qt::Vertical);
    m_topHeader = new MDATableHeader(cols, this, this, "right table header");
    m_topHeader->setOrientation(Qt::Horizontal);

    // The size hints are read after the orientations are set, then reserve the space beside the
    // viewport where the headers go.
    const int top = m_topHeader->sizeHint().height();
    const int side = m_leftHeader->sizeHint().width();
    // In right-to-left layouts the row header's space is on the right.
    if (QApplication::isRightToLeft())
        m_margins = QMargins(0, top, side, 0);
    else
        m_margins = QMargins(side, top, 0, 0);
    setViewportMargins(m_margins);

    // Scrolling moves the matching header by the same offset and schedules a repaint of the whole
    // viewport.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_topHeader, &MDATableHeader::setOffset);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, m_leftHeader, &MDATableHeader::setOffset);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(), QOverload<>::of(&QWidget::update));
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), QOverload<>::of(&QWidget::update));
    connect(m_topHeader, &MDATableHeader::sectionSizeChanged, this, &MDATable::columnWidthChanged);
    connect(m_leftHeader, &MDATableHeader::sectionSizeChanged, this, &MDATable::rowHeightChanged);
    connect(m_topHeader, &MDATableHeader::fixedExtentChanged, this, &MDATable::topHeaderFixedExtentChanged);
    connect(m_leftHeader, &MDATableHeader::fixedExtentChanged, this, &MDATable::leftHeaderFixedExtentChanged);

    m_autoScrollTimer = new QTimer(this);
    m_autoScrollTimer->setSingleShot(true);
    connect(m_autoScrollTimer, &QTimer::timeout, this, &MDATable::doAutoScroll);

    // Without at least one row and one column there is no cell to be current, which -1 in both
    // fields stands for.
    if (rows < 1 || cols < 1) {
        m_currentRow = m_currentCol = -1;
    } else {
        setCurrentCell(0, 0);
    }
    m_drawActiveSelection = true;
    installEventFilter(this);
    // Wheel events arrive at the viewport; the filter scrolls by their delta.
    viewport()->installEventFilter(this);
    m_focusStyle = FollowStyle;
    resize(640, 480);
}

qint64 MDATable::numRows() const
{
    return m_leftHeader->count();
}

qint64 MDATable::numCols() const
{
    return m_topHeader->count();
}

bool MDATable::isSectionValid(qint64 row, qint64 col) const
{
    // Hidden cells count as valid here; only the bounds are checked.
    return row >= 0 && row < numRows() && col >= 0 && col < numCols();
}

int MDATable::columnWidth() const
{
    return m_topHeader->sectionSize();
}

int MDATable::rowHeight() const
{
    return m_leftHeader->sectionSize();
}

void MDATable::setColumnWidth(int w)
{
    // One width serves all columns. init() connects the header's size signal to
    // columnWidthChanged(), so the table's own reaction is not called here.
    m_topHeader->setSectionSize(w);
}

void MDATable::setRowHeight(int h)
{
    m_leftHeader->setSectionSize(h);
}

void MDATable::setLeftMargin(int m)
{
    // "Left" means the row header's side, which is the right edge in right-to-left layouts.
    // m_margins keeps all four values because setViewportMargins() replaces them together.
    if (QApplication::isRightToLeft())
        m_margins.setRight(m);
    else
        m_margins.setLeft(m);
    setViewportMargins(m_margins);
    updateGeometries();
}

void MDATable::setTopMargin(int m)
{
    m_margins.setTop(m);
    setViewportMargins(m_margins);
    updateGeometries();
}

void MDATable::leftHeaderFixedExtentChanged(int s)
{
    setLeftMargin(s);
}

void MDATable::topHeaderFixedExtentChanged(int s)
{
    setTopMargin(s);
}

void MDATable::setLeftHeaderLines(int numLines)
{
    m_leftHeader->setLines(numLines);
}

void MDATable::setTopHeaderLines(int numLines)
{
    m_topHeader->setLines(numLines);
}

void MDATable::setLeftHeaderLineNameAndBounds(int line, const QString &name, qint64 min, qint64 max)
{
    m_leftHeader->setLineNameAndBounds(line, name, min, max);
}

void MDATable::setTopHeaderLineNameAndBounds(int line, const QString &name, qint64 min, qint64 max)
{
    m_topHeader->setLineNameAndBounds(line, name, min, max);
}

bool MDATable::isRowHidden(qint64 row) const
{
    return m_leftHeader->isSectionHidden(row);
}

bool MDATable::isColumnHidden(qint64 col) const
{
    return m_topHeader->isSectionHidden(col);
}

// Moves the current cell off a row or column range that was just hidden.
void MDATable::adjustCurrentAfterHide(bool rows, qint64 from, qint64 to)
{
    // Only the axis that was hidden matters: a current cell outside from..to on that axis stays
    // where it is.
    const qint64 current = rows ? m_currentRow : m_currentCol;
    if (current < from || current > to)
        return;
    qint64 r = m_currentRow;
    qint64 c = m_currentCol;
    if (rows) {
        // The key gives the direction to look in: away from the last row when the current cell is
        // on it, otherwise downward. In a table of 10 rows, current row 4 passes Key_Down and
        // current row 9 passes Key_Up.
        fixCell(r, c, m_currentRow < numRows() - 1 ? Qt::Key_Down : Qt::Key_Up);
        if (numRows() > 0)
            setCurrentCell(r, c);
    } else {
        fixCell(r, c, m_currentCol < numCols() - 1 ? Qt::Key_Right : Qt::Key_Left);
        if (numCols() > 0)
            setCurrentCell(r, c);
    }
}

void MDATable::hideRow(qint64 row)
{
    // The header hides the row before the current cell moves, so isRowHidden() already answers for
    // the new state at that point.
    m_leftHeader->hideSection(row);
    adjustCurrentAfterHide(true, row, row);
    rowHeightChanged();
}

void MDATable::hideRows(qint64 from, qint64 to)
{
    m_leftHeader->hideSections(from, to);
    adjustCurrentAfterHide(true, from, to);
    rowHeightChanged();
}

void MDATable::hideColumn(qint64 col)
{
    m_topHeader->hideSection(col);
    adjustCurrentAfterHide(false, col, col);
    columnWidthChanged();
}

void MDATable::hideColumns(qint64 from, qint64 to)
{
    m_topHeader->hideSections(from, to);
    adjustCurrentAfterHide(false, from, to);
    columnWidthChanged();
}

void MDATable::showRow(qint64 row)
{
    // Showing a row cannot leave the current cell on a hidden one, so no adjustment follows,
    // unlike in hideRow().
    m_leftHeader->showSection(row);
    rowHeightChanged();
}

void MDATable::showRows(qint64 from, qint64 to)
{
    m_leftHeader->showSections(from, to);
    rowHeightChanged();
}

void MDATable::showColumn(qint64 col)
{
    m_topHeader->showSection(col);
    columnWidthChanged();
}

void MDATable::showColumns(qint64 from, qint64 to)
{
    m_topHeader->showSections(from, to);
    columnWidthChanged();
}

// ---- Selections and the current cell ----

int MDATable::addSelection(const MDATableSelection &s)
{
    // A selection that has only an anchor covers no cells yet and is refused with -1.
    if (!s.isActive())
        return -1;
    const qint64 maxRow = numRows() - 1;
    const qint64 maxCol = numCols() - 1;
    // The clamped anchor is expanded to the clamped far corner: the corner
    // opposite the anchor, so a selection anchored at its bottom-right (or
    // any other corner) keeps its whole rectangle.
    const qint64 farRow = s.anchorRow() == s.topRow() ? s.bottomRow() : s.topRow();
    // With the anchor at (5, 5) and the rectangle spanning rows 2..5 and columns 5..8, the far
    // corner is (2, 8). In a table of 7 columns it is then clamped to (2, 6).
    const qint64 farCol = s.anchorCol() == s.leftCol() ? s.rightCol() : s.leftCol();
    auto added = std::make_unique<MDATableSelection>(std::min(s.anchorRow(), maxRow), std::min(s.anchorCol(), maxCol),
                                                     std::min(farRow, maxRow), std::min(farCol, maxCol));
    // The pointer is taken before the move; moving the unique_ptr hands over ownership and leaves
    // the object at its address.
    m_currentSel = added.get();
    m_selections.push_back(std::move(added));
    repaintSelections(nullptr, m_currentSel);
    emit selectionChanged();
    return int(m_selections.size()) - 1;
}

void MDATable::removeSelection(const MDATableSelection &s)
{
    for (auto it = m_selections.begin(); it != m_selections.end();) {
        if (**it == s) {
            // Ownership is taken out of the list before the erase, so the object outlives its
            // entry: the repaint can still read its rectangle, and the pointer comparison below
            // stays valid. The loop goes on because several entries may equal s.
            std::unique_ptr<MDATableSelection> taken = std::move(*it);
            it = m_selections.erase(it);
            repaintSelections(taken.get(), nullptr);
            if (m_currentSel == taken.get())
                m_currentSel = nullptr;
        } else {
            ++it;
        }
    }
    emit selectionChanged();
}

void MDATable::removeSelection(int i)
{
    if (i < 0 || i >= int(m_selections.size()))
        return;
    // Compared and reset before the erase destroys the object it points to.
    if (m_currentSel == m_selections[i].get())
        m_currentSel = nullptr;
    m_selections.erase(m_selections.begin() + i);
    viewport()->repaint();
}

void MDATable::clearSelection(bool repaint)
{
    if (m_selections.empty())
        return;
    QRect area;
    bool optimize = false;
    // The area is gathered while the selections still exist. The list is then emptied before the
    // repaint, because repaint() paints at once and would otherwise draw the cells as selected.
    for (const auto &s : m_selections)
        area |= rangeGeometry(s->topRow(), s->leftCol(), s->bottomRow(), s->rightCol(), optimize);
    m_currentSel = nullptr;
    m_selections.clear();
    if (repaint)
        viewport()->repaint(area);
    emit selectionChanged();
}

int MDATable::currentSelection() const
{
    if (!m_currentSel)
        return -1;
    for (size_t i = 0; i < m_selections.size(); ++i) {
        // Matches by address, not by value, since two entries may hold the same rectangle.
        if (m_selections[i].get() == m_currentSel)
            return int(i);
    }
    return -1;
}

MDATableSelection MDATable::selection(int i) const
{
    if (i < 0 || i >= int(m_selections.size()))
        return MDATableSelection();
    // Returns a copy, so changing the result does not affect the table.
    return *m_selections[i];
}

void MDATable::selectCells(qint64 r1, qint64 c1, qint64 r2, qint64 c2)
{
    const qint64 maxRow = numRows() - 1;
    const qint64 maxCol = numCols() - 1;
    // The first corner is limited at both ends, the second only at the top. In a table of 10 rows
    // and 4 columns, (-2, 0) to (50, 3) becomes (0, 0) to (9, 3). The corners may come in either
    // order, as expandTo() sorts them.
    addSelection(MDATableSelection(std::min(std::max<qint64>(r1, 0), maxRow), std::min(std::max<qint64>(c1, 0), maxCol),
                                   std::min(r2, maxRow), std::min(c2, maxCol)));
}

void MDATable::selectRow(qint64 row)
{
    const qint64 r = std::min(row, numRows() - 1);
    // A negative row, or a table without rows where the limit is -1, adds nothing.
    if (r >= 0)
        addSelection(MDATableSelection(r, 0, r, numCols() - 1));
}

void MDATable::selectColumn(qint64 col)
{
    const qint64 c = std::min(col, numCols() - 1);
    addSelection(MDATableSelection(0, c, numRows() - 1, c));
}

bool MDATable::isSelected(qint64 row, qint64 col, bool includeCurrent) const
{
    // With an empty list even the current cell counts as unselected, whatever includeCurrent says.
    if (m_selections.empty())
        return false;
    for (const auto &s : m_selections) {
        if (s->isActive() && s->contains(row, col))
            return true;
    }
    return includeCurrent && row == m_currentRow && col == m_currentCol;
}

bool MDATable::isRowSelected(qint64 row, bool full) const
{
    // "Full" asks for one selection that spans all columns by itself; two that cover the row only
    // together do not count. With 4 columns it must run from column 0 to column 3.
    if (full) {
        for (const auto &s : m_selections) {
            if (s->isActive() && row >= s->topRow() && row <= s->bottomRow() && s->leftCol() == 0
                && s->rightCol() + 1 == numCols())
                return true;
        }
        return false;
    }
    if (m_selections.empty())
        return false;
    for (const auto &s : m_selections) {
        if (s->isActive() && row >= s->topRow() && row <= s->bottomRow())
            return true;
    }
    // The current row counts only when the list is not empty, but an inactive selection in it is
    // enough.
    return row == m_currentRow;
}

bool MDATable::isColumnSelected(qint64 col, bool full) const
{
    // Mirrors isRowSelected(): a single selection has to reach from the first row to the last.
    if (full) {
        for (const auto &s : m_selections) {
            if (s->isActive() && col >= s->leftCol() && col <= s->rightCol() && s->topRow() == 0
                && s->bottomRow() + 1 == numRows())
                return true;
        }
        return false;
    }
    if (m_selections.empty())
        return false;
    for (const auto &s : m_selections) {
        if (s->isActive() && col >= s->leftCol() && col <= s->rightCol())
            return true;
    }
    return col == m_currentCol;
}

void MDATable::setCurrentCell(qint64 row, qint64 col)
{
    setCurrentCell(row, col, true, true);
}

void MDATable::setCurrentCell(qint64 row, qint64 col, bool updateSelections, bool ensureVisible)
{
    // Values past the end move to the last row or column. An axis without sections gives -1, which
    // the checks below treat as no cell.
    row = std::min(row, numRows() - 1);
    col = std::min(col, numCols() - 1);
    // Setting the same cell again ends here, without a signal and without touching the selections.
    if (row == m_currentRow && col == m_currentCol)
        return;
    const qint64 oldRow = m_currentRow;
    const qint64 oldCol = m_currentCol;
    // Both fields change before the old cell is repainted, so it is no longer drawn as current.
    m_currentRow = row;
    m_currentCol = col;
    if (oldRow != -1 && oldCol != -1)
        repaintCell(oldRow, oldCol);
    if (row != -1 && col != -1) {
        repaintCell(row, col);
        if (ensureVisible)
            ensureCellVisible(row, col);
    }
    // Emitted before the selections are adjusted, so a connected slot still sees the previous
    // ones.
    emit currentChanged(row, col);
    // Moving inside an active selection keeps it. Anywhere else, the old selections give way to an
    // inactive one anchored at the new cell, ready for a later expandTo().
    if (!updateSelections || isSelected(row, col, false))
        return;
    clearSelection(true);
    MDATableSelection *s = startSelection(row, col, false);
    repaintSelections(nullptr, s);
}

// Appends a new one-cell selection at the cell and makes it current; an
// active one is expanded to the cell as well.
MDATableSelection *MDATable::startSelection(qint64 row, qint64 col, bool active)
{
    m_selections.push_back(std::make_unique<MDATableSelection>());
    // Points at the heap object and not at the list slot, so it stays valid when the vector grows.
    m_currentSel = m_selections.back().get();
    m_currentSel->init(row, col);
    if (active)
        m_currentSel->expandTo(row, col);
    return m_currentSel;
}

void MDATable::ensureCellVisible(qint64 row, qint64 col)
{
    // Does not scroll while the viewport's updates are switched off.
    if (!viewport()->updatesEnabled())
        return;
    const QRect g = cellGeometry(row, col);
    const int h = viewport()->height();
    const int w = viewport()->width();
    QScrollBar *v = verticalScrollBar();
    QScrollBar *hs = horizontalScrollBar();
    // Scrolls just far enough to bring the edge in: with a height of 100 and a bottom of 119, the
    // value rises by 20 and the bottom lands on 99, the last visible line. Setting the value also
    // moves the header, through the connections made in init().
    if (g.bottom() > h)
        v->setValue(v->value() + g.bottom() - h + 1);
    else if (g.top() < 0)
        v->setValue(v->value() + g.top());
    // The geometry read above still serves here, since vertical scrolling does not change a cell's
    // horizontal position.
    if (g.right() > w)
        hs->setValue(hs->value() + g.right() - w + 1);
    else if (g.left() < 0)
        hs->setValue(hs->value() + g.left());
}

#include "moc_mdatable.cpp"
