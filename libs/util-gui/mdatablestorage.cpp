// Cell storage of the cell table (dense or sparse), its items and the count
// changes that keep every item at its (row, column).

#include "libs/util-gui/mdatable.h"

#include "libs/util-gui/mdatableheader.h"

#include <QApplication>
#include <QFontMetrics>

#include <algorithm>
#include <climits>

int MDATableItem::RTTI = 0;

MDATableItem::MDATableItem(MDATable *table) : m_table(table) {}

MDATableItem::MDATableItem(MDATable *table, const QString &text) : m_text(text), m_table(table) {}

MDATableItem::~MDATableItem() = default;

QString MDATableItem::text() const
{
    return m_text;
}

void MDATableItem::setText(const QString &text)
{
    m_text = text;
}

// Tries a whole number first, then a floating-point one: "12", "3.5" and "1e3" go right, "12a" and
// an empty text go left. It reads the stored text, not the virtual text().
int MDATableItem::alignment() const
{
    bool number = false;
    m_text.toLongLong(&number, 10);
    if (!number)
        m_text.toDouble(&number);
    return number ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
}

QString MDATableItem::key() const
{
    return text();
}

QSize MDATableItem::sizeHint() const
{
    const QFontMetrics fm = m_table ? m_table->fontMetrics() : QFontMetrics(QApplication::font());
    const QString t = text();
    // A single line needs its own width plus 10, so 80 pixels of text ask for 90. Text with line
    // breaks is measured within the column's width and never asks for less than that.
    if (!t.contains(QLatin1Char('\n')))
        return QSize(fm.horizontalAdvance(t) + 10, fm.height()).expandedTo(QApplication::globalStrut());
    const int columnWidth = m_table ? m_table->columnWidth() : 20;
    const QRect r = fm.boundingRect(2, 0, columnWidth - 4, 0, alignment(), t);
    return QSize(std::max(r.width() + 10, columnWidth), r.height()).expandedTo(QApplication::globalStrut());
}

// Only records the position and moves nothing in the table. takeItem and restoreContents find an
// item's slot from these numbers, so they must agree with where it is stored.
void MDATableItem::setRow(qint64 row)
{
    m_row = row;
}

void MDATableItem::setCol(qint64 col)
{
    m_col = col;
}

void MDATableItem::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_table)
        m_table->updateCell(m_row, m_col);
}

int MDATableItem::rtti() const
{
    return RTTI;
}

// Looks in whichever storage is in use. A position outside the table and an empty cell both give
// nullptr.
MDATableItem *MDATable::item(qint64 row, qint64 col) const
{
    if (row < 0 || col < 0 || row > numRows() - 1 || col > numCols() - 1)
        return nullptr;
    if (m_sparse)
        return m_sparseCells.value(CellKey(row, col), nullptr);
    const qint64 index = denseSlot(row, col);
    return index >= 0 ? m_cells[size_t(index)] : nullptr;
}

QString MDATable::text(qint64 row, qint64 col) const
{
    MDATableItem *cell = item(row, col);
    return cell ? cell->text() : QString();
}

void MDATable::setText(qint64 row, qint64 col, const QString &text)
{
    // An item already there keeps its type and enabled state and only gets the new text. Otherwise
    // a new item goes to setItem, which destroys it if it cannot be placed.
    if (MDATableItem *cell = item(row, col)) {
        cell->setText(text);
        updateCell(row, col);
        return;
    }
    setItem(row, col, new MDATableItem(this, text));
}

// Returns -1 when the product does not fit 64 bits, as with 2^40 rows of 2^30 columns. Callers
// must test for that before using it as a size.
qint64 MDATable::cellCount() const
{
    qint64 cells = 0;
    return __builtin_mul_overflow(numRows(), numCols(), &cells) ? -1 : cells;
}

qint64 MDATable::denseSlot(qint64 row, qint64 col) const
{
    // A vector of every cell exists only for at most INT_MAX of them; the
    // slot of a larger table's cell is not even computed.
    const qint64 cells = cellCount();
    // The size test also covers a vector out of step with the counts, as after clearData, which
    // leaves it empty: lookups then find no item instead of reading past its end.
    if (cells < 0 || cells > INT_MAX || qint64(m_cells.size()) != cells)
        return -1;
    return indexOf(row, col);
}

void MDATable::resizeDenseCells()
{
    const qint64 cells = cellCount();
    if (cells >= 0) {
        resizeData(cells);
        return;
    }
    if (!m_sparse)
        qWarning("MDATable: %lld rows of %lld columns are more cells than can be addressed; they need sparse storage",
                 qlonglong(numRows()), qlonglong(numCols()));
    resizeData(0);
}

// Dense mode: makes the vector one slot per cell. False when the table is
// too large for dense storage.
bool MDATable::denseReady()
{
    const qint64 cells = cellCount();
    if (cells < 0)
        return false;
    if (qint64(m_cells.size()) != cells)
        resizeData(cells);
    // resizeData refuses sizes above INT_MAX and leaves the vector as it was, so comparing again
    // tells whether it worked.
    return qint64(m_cells.size()) == cells;
}

void MDATable::setItem(qint64 row, qint64 col, MDATableItem *newItem)
{
    if (!newItem)
        return;
    // The table takes the item; one it cannot place is destroyed.
    if (!isSectionValid(row, col)) {
        delete newItem;
        return;
    }
    if (!m_sparse && !denseReady()) {
        if (cellCount() < 0)
            qWarning("MDATable: cell (%lld, %lld) not stored: %lld rows of %lld columns need sparse storage",
                     qlonglong(row), qlonglong(col), qlonglong(numRows()), qlonglong(numCols()));
        else
            qWarning("MDATable: cell (%lld, %lld) not stored: %lld cells need sparse storage", qlonglong(row),
                     qlonglong(col), qlonglong(cellCount()));
        delete newItem;
        return;
    }
    // The former item is destroyed before the slot is overwritten; afterwards nothing would point
    // to it any more.
    clearCell(row, col);
    if (m_sparse)
        m_sparseCells.insert(CellKey(row, col), newItem);
    else
        m_cells[size_t(indexOf(row, col))] = newItem;
    newItem->setRow(row);
    newItem->setCol(col);
    newItem->setTable(this);
    updateCell(row, col);
    noteCellWidth(newItem->sizeHint().width());
}

// Keeps the largest width seen, for adjustColumnWidth. Removing or replacing an item does not
// lower it; clear and clearData set it back to 0.
void MDATable::noteCellWidth(int width)
{
    m_widestCellWidth = std::max(m_widestCellWidth, width);
}

void MDATable::clearCell(qint64 row, qint64 col)
{
    if (!isSectionValid(row, col))
        return;
    if (!m_sparse && !denseReady())
        return;
    const QRect area = cellGeometry(row, col);
    if (m_sparse) {
        delete m_sparseCells.take(CellKey(row, col));
    } else {
        const qint64 index = indexOf(row, col);
        MDATableItem *old = m_cells[size_t(index)];
        // The slot is emptied before the delete, so code run by the item's destructor cannot find
        // the dying item through the table.
        m_cells[size_t(index)] = nullptr;
        delete old;
    }
    viewport()->repaint(area);
}

void MDATable::takeItem(MDATableItem *taken)
{
    if (!taken)
        return;
    // Area and slot are taken from the item's position first, since that is reset to -1 below.
    // Afterwards the caller owns the item.
    const QRect area = cellGeometry(taken->row(), taken->col());
    const qint64 index = denseSlot(taken->row(), taken->col());
    if (m_sparse) {
        m_sparseCells.remove(CellKey(taken->row(), taken->col()));
    } else if (index >= 0 && m_cells[size_t(index)] == taken) {
        m_cells[size_t(index)] = nullptr;
    }
    viewport()->repaint(area);
    taken->setRow(-1);
    taken->setCol(-1);
    taken->setTable(nullptr);
}

void MDATable::destroyDenseItems()
{
    for (MDATableItem *cell : m_cells)
        delete cell;
    m_cells.clear();
    // clear() alone keeps the capacity; this asks for the memory of a large table to be given
    // back.
    m_cells.shrink_to_fit();
}

void MDATable::destroySparseItems()
{
    qDeleteAll(m_sparseCells);
    m_sparseCells.clear();
}

void MDATable::clear()
{
    // Has to come first: resizeData does nothing while the table is sparse.
    m_sparse = false;
    clearSelection(false);
    for (MDATableHeader *header : { m_leftHeader, m_topHeader }) {
        header->reset();
        header->setLines(0);
    }
    destroySparseItems();
    destroyDenseItems();
    resizeData(0);
    m_validRegion = QRegion();
    m_widestCellWidth = 0;
    finishContentsResze(true);
    m_currentRow = m_currentCol = -1;
}

// Removes the items but keeps the row and column counts, the current cell and the storage mode.
// The dense vector stays empty until denseReady builds it again, for instance on the next setItem.
void MDATable::clearData()
{
    clearSelection(false);
    destroySparseItems();
    destroyDenseItems();
    m_widestCellWidth = 0;
    m_validRegion = QRegion();
    viewport()->update();
}

void MDATable::setSparse(bool on)
{
    const bool wasSparse = m_sparse;
    m_sparse = on;
    if (!wasSparse || on)
        return;
    // Items left in the vector while sparse storage was in use are stale:
    // they are destroyed before the sparse cells move in.
    destroyDenseItems();
    resizeDenseCells();
    for (auto it = m_sparseCells.cbegin(); it != m_sparseCells.cend(); ++it) {
        const qint64 index = denseSlot(it.key().first, it.key().second);
        if (index >= 0)
            m_cells[size_t(index)] = it.value();
        else
            delete it.value(); // no dense slot for it (the table is too large)
    }
    // The items now belong to the vector or are gone, so the map is emptied without deleting them.
    m_sparseCells.clear();
}

// Shrinking destroys the items past the new end and growing adds empty slots. Items keep their
// index, not their cell, so a change of the column count has to go through saveContents and
// restoreContents.
void MDATable::resizeData(qint64 len)
{
    if (m_sparse)
        return;
    if (len > INT_MAX) {
        qWarning("resizeData called with len > INT_MAX: %lld", qlonglong(len));
        return;
    }
    const size_t newSize = size_t(std::max<qint64>(len, 0));
    for (size_t i = newSize; i < m_cells.size(); ++i)
        delete m_cells[i];
    m_cells.resize(newSize, nullptr);
}

void MDATable::addValidRegion(const QRegion &region)
{
    m_validRegion |= region;
}

void MDATable::adjustColumnWidth()
{
    setColumnWidth(std::max(std::max(m_widestCellWidth, 20), QApplication::globalStrut().width()));
}

// Copies the pointers of those items whose recorded position matches their slot: with 4 columns,
// the item at (2, 1) belongs in slot 9. It must run before the header count changes, because it
// computes with the old column count.
QVector<MDATableItem *> MDATable::saveContents() const
{
    QVector<MDATableItem *> saved(int(m_cells.size()), nullptr);
    const qint64 cols = numCols();
    for (size_t i = 0; i < m_cells.size(); ++i) {
        MDATableItem *cell = m_cells[i];
        if (cell && cell->row() * cols + cell->col() == qint64(i))
            saved[int(i)] = cell;
    }
    return saved;
}

// Puts each item back by its recorded row and column. The item at (2, 1) moves from slot 9 to 13
// when 4 columns become 6; one whose cell no longer exists is destroyed.
void MDATable::restoreContents(const QVector<MDATableItem *> &saved)
{
    for (MDATableItem *cell : saved) {
        if (!cell)
            continue;
        const qint64 k = isSectionValid(cell->row(), cell->col()) ? denseSlot(cell->row(), cell->col()) : -1;
        if (k >= 0)
            m_cells[size_t(k)] = cell;
        else
            delete cell;
    }
}

void MDATable::updateHeaderAndResizeContents(MDATableHeader *header, qint64 count)
{
    // The caller must have saved the dense items, since the vector is cleared without deleting
    // them. Sparse items are not saved and are destroyed here.
    clearSelection(false);
    header->setCount(count);
    destroySparseItems();
    // Every item still placed was saved; the vector lets go of them here.
    m_cells.clear();
    resizeDenseCells();
}

void MDATable::afterCountChange(bool rows)
{
    finishContentsResze(true);
    if (rows) {
        // A current cell beyond the end moves to the last row: at row 8, a cut from 10 rows to 5
        // leads to row 4. With no rows left both coordinates become -1.
        if (m_currentRow >= numRows())
            setCurrentCell(numRows() - 1, numRows() != 0 ? m_currentCol : -1);
    } else if (m_currentCol >= numCols()) {
        setCurrentCell(numCols() != 0 ? m_currentRow : -1, numCols() - 1);
    }
    // A table that has cells but no current cell starts at the first one.
    if (m_currentRow == -1 && m_currentCol == -1 && numRows() > 0 && numCols() > 0)
        setCurrentCell(0, 0);
}

void MDATable::setNumRows(qint64 r)
{
    if (r < 0)
        return;
    // The order matters: save under the old counts, destroy what was not saved, change the header
    // and rebuild the vector, and only then place the items again.
    const QVector<MDATableItem *> saved = saveContents();
    // Dense items that were not saved (stale ones) would be lost with the vector.
    for (size_t i = 0; i < m_cells.size(); ++i) {
        if (m_cells[i] && (int(i) >= saved.size() || saved[int(i)] != m_cells[i]))
            delete m_cells[i];
    }
    updateHeaderAndResizeContents(m_leftHeader, r);
    restoreContents(saved);
    afterCountChange(true);
}

void MDATable::setNumCols(qint64 c)
{
    if (c < 0)
        return;
    const QVector<MDATableItem *> saved = saveContents();
    for (size_t i = 0; i < m_cells.size(); ++i) {
        // Destroys the stale items, which the saved list leaves out; updateHeaderAndResizeContents
        // would drop their pointers without a delete.
        if (m_cells[i] && (int(i) >= saved.size() || saved[int(i)] != m_cells[i]))
            delete m_cells[i];
    }
    updateHeaderAndResizeContents(m_topHeader, c);
    restoreContents(saved);
    afterCountChange(false);
}
