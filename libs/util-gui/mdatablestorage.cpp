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
    if (!t.contains(QLatin1Char('\n')))
        return QSize(fm.horizontalAdvance(t) + 10, fm.height()).expandedTo(QApplication::globalStrut());
    const int columnWidth = m_table ? m_table->columnWidth() : 20;
    const QRect r = fm.boundingRect(2, 0, columnWidth - 4, 0, alignment(), t);
    return QSize(std::max(r.width() + 10, columnWidth), r.height()).expandedTo(QApplication::globalStrut());
}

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

MDATableItem *MDATable::item(qint64 row, qint64 col) const
{
    if (row < 0 || col < 0 || row > numRows() - 1 || col > numCols() - 1)
        return nullptr;
    const qint64 index = indexOf(row, col);
    if (m_sparse)
        return m_sparseCells.value(index, nullptr);
    return index < qint64(m_cells.size()) ? m_cells[size_t(index)] : nullptr;
}

QString MDATable::text(qint64 row, qint64 col) const
{
    MDATableItem *cell = item(row, col);
    return cell ? cell->text() : QString();
}

void MDATable::setText(qint64 row, qint64 col, const QString &text)
{
    if (MDATableItem *cell = item(row, col)) {
        cell->setText(text);
        updateCell(row, col);
        return;
    }
    setItem(row, col, new MDATableItem(this, text));
}

// Dense mode: makes the vector one slot per cell. False when the table is
// too large for dense storage.
bool MDATable::denseReady()
{
    const qint64 cells = numCols() * numRows();
    if (qint64(m_cells.size()) != cells)
        resizeData(cells);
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
        qWarning("MDATable: cell (%lld, %lld) not stored: %lld cells need sparse storage", qlonglong(row),
                 qlonglong(col), qlonglong(numRows() * numCols()));
        delete newItem;
        return;
    }
    clearCell(row, col);
    const qint64 index = indexOf(row, col);
    if (m_sparse)
        m_sparseCells.insert(index, newItem);
    else
        m_cells[size_t(index)] = newItem;
    newItem->setRow(row);
    newItem->setCol(col);
    newItem->setTable(this);
    updateCell(row, col);
    noteCellWidth(newItem->sizeHint().width());
}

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
    const qint64 index = indexOf(row, col);
    if (m_sparse) {
        delete m_sparseCells.take(index);
    } else {
        MDATableItem *old = m_cells[size_t(index)];
        m_cells[size_t(index)] = nullptr;
        delete old;
    }
    viewport()->repaint(area);
}

void MDATable::takeItem(MDATableItem *taken)
{
    if (!taken)
        return;
    const QRect area = cellGeometry(taken->row(), taken->col());
    const qint64 index = indexOf(taken->row(), taken->col());
    if (m_sparse) {
        m_sparseCells.remove(index);
    } else if (index >= 0 && index < qint64(m_cells.size()) && m_cells[size_t(index)] == taken) {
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
    m_cells.shrink_to_fit();
}

void MDATable::destroySparseItems()
{
    qDeleteAll(m_sparseCells);
    m_sparseCells.clear();
}

void MDATable::clear()
{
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
    resizeData(numCols() * numRows());
    const qint64 cols = numCols();
    for (auto it = m_sparseCells.cbegin(); it != m_sparseCells.cend(); ++it) {
        const qint64 k = it.key();
        const qint64 index = cols > 0 ? indexOf(k / cols, k % cols) : -1;
        if (index >= 0 && index < qint64(m_cells.size()))
            m_cells[size_t(index)] = it.value();
        else
            delete it.value(); // no dense slot for it (the table is too large)
    }
    m_sparseCells.clear();
}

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

void MDATable::restoreContents(const QVector<MDATableItem *> &saved)
{
    const qint64 cols = numCols();
    for (MDATableItem *cell : saved) {
        if (!cell)
            continue;
        const qint64 k = cell->row() * cols + cell->col();
        if (cols > 0 && k >= 0 && k < qint64(m_cells.size()) && k / cols == cell->row() && k % cols == cell->col())
            m_cells[size_t(k)] = cell;
        else
            delete cell;
    }
}

void MDATable::updateHeaderAndResizeContents(MDATableHeader *header, qint64 count)
{
    clearSelection(false);
    header->setCount(count);
    destroySparseItems();
    // Every item still placed was saved; the vector lets go of them here.
    m_cells.clear();
    resizeData(numCols() * numRows());
}

void MDATable::afterCountChange(bool rows)
{
    finishContentsResze(true);
    if (rows) {
        if (m_currentRow >= numRows())
            setCurrentCell(numRows() - 1, numRows() != 0 ? m_currentCol : -1);
    } else if (m_currentCol >= numCols()) {
        setCurrentCell(numCols() != 0 ? m_currentRow : -1, numCols() - 1);
    }
    if (m_currentRow == -1 && m_currentCol == -1 && numRows() > 0 && numCols() > 0)
        setCurrentCell(0, 0);
}

void MDATable::setNumRows(qint64 r)
{
    if (r < 0)
        return;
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
        if (m_cells[i] && (int(i) >= saved.size() || saved[int(i)] != m_cells[i]))
            delete m_cells[i];
    }
    updateHeaderAndResizeContents(m_topHeader, c);
    restoreContents(saved);
    afterCountChange(false);
}
