/*
 * Presents the kept per-process tables as one flat list of rows, each a pair of indexes into a
 * table and its items. Sorting permutes only those pairs and leaves the tables alone. It first
 * computes a permutation, by radix sort for numbers or by comparison for texts, and then applies
 * it together with the views' persistent indexes. A row limit can hide the tail of the list from
 * views, while sorting and lookup still work on all rows.
 */
#include "debugger/gui/memory/allocationtablemodel.h"

#include <QCoreApplication>

#include <algorithm>
#include <utility>

namespace {

QString allocationHeader(const char *text)
{
    return QCoreApplication::translate("MemoryUsageDialog", text);
}

} // namespace

AllocationTableModel::AllocationTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // This call fills the header list, so it must come before the assignment by index below, and
    // the rank header it carries over is still empty at this point.
    retranslate();
    m_headers[AllocationTableItem::RankColumn] = allocationHeader("Process");
}

AllocationTableModel::~AllocationTableModel() = default;

void AllocationTableModel::retranslate()
{
    // Read before the list is replaced, so that a rank header set through setHeaderText() survives
    // a change of language.
    const QString rankHeader = m_headers.isEmpty() ? QString() : m_headers.at(AllocationTableItem::RankColumn);
    m_headers = {rankHeader,
                 allocationHeader("Allocated by"),
                 allocationHeader("Count"),
                 allocationHeader("Total Size"),
                 allocationHeader("Count (including called functions)"),
                 allocationHeader("Total Size (including called functions)"),
                 allocationHeader("Memory Type")};
    m_toolTips = {allocationHeader("The process that made this allocation."),
                  allocationHeader("The location from which the allocation was made."),
                  allocationHeader("The current number of heap allocations for this location."),
                  allocationHeader("The total size of heap allocations for this location."),
                  allocationHeader("The number of heap allocations from this location (including called functions)."),
                  allocationHeader("The total size of heap allocations from this location (including called "
                                   "functions)."),
                  allocationHeader("The kind of memory in use.")};
    if (m_columns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
}

void AllocationTableModel::setTables(std::vector<RankSites> tables)
{
    beginResetModel();
    m_tables = std::move(tables);
    m_rows.clear();
    size_t rows = 0;
    for (const RankSites &table : m_tables)
        rows += size_t(table.items.size());
    // The total is counted first so that the row list is allocated once and filled through a plain
    // pointer.
    m_rows.resize(rows);
    RowRef *row = m_rows.data();
    for (size_t t = 0; t < m_tables.size(); ++t) {
        const int items = m_tables[t].items.size();
        for (int i = 0; i < items; ++i)
            *row++ = RowRef{int(t), i};
    }
    endResetModel();
}

void AllocationTableModel::appendRow(int rank, const MemoryUsageResponse::UsageItem &item)
{
    const int row = int(m_rows.size());
    // A row at or past the limit leaves rowCount() unchanged, so it is stored without insert
    // signals. With a limit of 100, the row appended at index 100 is the first to be stored
    // silently.
    const bool seen = m_rowLimit < 0 || row < m_rowLimit;
    if (seen)
        beginInsertRows(QModelIndex(), row, row);
    // Each appended row gets a table of its own, so one rank can own several tables. Rows refer to
    // tables by index, which stays valid when the vector reallocates.
    m_tables.push_back(RankSites{rank, {item}});
    m_rows.push_back(RowRef{int(m_tables.size()) - 1, 0});
    if (seen)
        endInsertRows();
}

void AllocationTableModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_tables.clear();
    m_tables.shrink_to_fit();
    endResetModel();
}

void AllocationTableModel::setRowLimit(int rows)
{
    // A new limit can change the visible row count by any amount, so views are told to start over.
    beginResetModel();
    m_rowLimit = rows;
    endResetModel();
}

void AllocationTableModel::setColumnCount(int columns)
{
    columns = std::max(0, std::min(columns, int(AllocationTableItem::ColumnCount)));
    if (columns == m_columns)
        return;
    if (columns < m_columns) {
        // Going from 7 columns to 4 removes columns 4 to 6, and going back inserts the same range.
        // The count must change between the begin and end calls.
        beginRemoveColumns(QModelIndex(), columns, m_columns - 1);
        m_columns = columns;
        endRemoveColumns();
    } else {
        beginInsertColumns(QModelIndex(), m_columns, columns - 1);
        m_columns = columns;
        endInsertColumns();
    }
}

void AllocationTableModel::setHeaderText(int column, const QString &text)
{
    if (column < 0 || column >= m_headers.size())
        return;
    m_headers[column] = text;
    // A hidden column keeps its new text without a signal and shows it once the column count grows
    // again.
    if (column < m_columns)
        emit headerDataChanged(Qt::Horizontal, column, column);
}

AllocationTableItem AllocationTableModel::rowOf(const RowRef &ref) const
{
    const RankSites &table = m_tables[size_t(ref.table)];
    return AllocationTableItem(table.rank, table.items.constData() + ref.item);
}

AllocationTableItem AllocationTableModel::row(int row) const
{
    // The check is against all stored rows, so a row beyond the row limit can still be read here.
    if (row < 0 || size_t(row) >= m_rows.size())
        return AllocationTableItem();
    return rowOf(m_rows[size_t(row)]);
}

int AllocationTableModel::findRow(int rank, const QString &key) const
{
    // The last site of the process with that key, then its place.
    RowRef wanted{-1, -1};
    for (size_t t = 0; t < m_tables.size(); ++t) {
        const RankSites &table = m_tables[t];
        if (table.rank != rank)
            continue;
        for (int i = 0; i < table.items.size(); ++i) {
            if (table.items.at(i).key == key)
                wanted = RowRef{int(t), i};
        }
    }
    if (wanted.table < 0)
        return -1;
    // Sorting moves rows away from table order, so the place of a site has to be searched for. The
    // result may lie beyond the row limit.
    for (size_t r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].table == wanted.table && m_rows[r].item == wanted.item)
            return int(r);
    }
    return -1;
}

int AllocationTableModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // A negative limit means no limit, while a limit of 0 shows no rows at all.
    return m_rowLimit >= 0 && size_t(m_rowLimit) < m_rows.size() ? m_rowLimit : int(m_rows.size());
}

int AllocationTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant AllocationTableModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= m_columns || index.row() < 0
        || index.row() >= rowCount())
        return QVariant();
    return rowOf(m_rows[size_t(index.row())]).text(index.column());
}

QVariant AllocationTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns)
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_headers.value(section);
    if (role == Qt::ToolTipRole)
        return m_toolTips.value(section);
    return QVariant();
}

std::vector<quint32> AllocationTableModel::numericOrder(int column, Qt::SortOrder order) const
{
    // One key per row, made once, then a radix sort of at most 11 bits a
    // pass, its counts small enough for the nearest cache: stable, so rows
    // with equal keys keep their current order. Only the bits in which some
    // key differs from the first are sorted by, in passes that start at the
    // lowest of them (byte sizes that are multiples of 1 KiB and below
    // 64 KiB take one pass).
    constexpr int digitBits = 11;
    constexpr quint64 digitMask = (quint64(1) << digitBits) - 1;
    constexpr size_t digitValues = size_t(digitMask) + 1;
    const size_t rows = m_rows.size();
    const bool descending = order == Qt::DescendingOrder;
    std::vector<quint64> keys(rows);
    quint64 differing = 0;
    for (size_t r = 0; r < rows; ++r) {
        const quint64 number = rowOf(m_rows[r]).sortNumber(column);
        // Complementing the key reverses the unsigned order while rows with equal keys stay in
        // their current order; reversing a finished ascending result would flip them.
        const quint64 key = descending ? ~number : number;
        keys[r] = key;
        // Collects each bit in which a key departs from the first one: the keys 1024 and 3072
        // differ only in bit 11, so a single pass starting at that bit sorts them.
        differing |= key ^ keys[0];
    }
    std::vector<quint32> places(rows);
    for (size_t r = 0; r < rows; ++r)
        places[r] = quint32(r);
    // Covers an empty table and rows with equal keys. It also guards the two bit searches below,
    // which end only when some bit is set.
    if (differing == 0)
        return places;
    int lowest = 0;
    while (((differing >> lowest) & 1) == 0)
        ++lowest;
    int highest = 63;
    while (((differing >> highest) & 1) == 0)
        --highest;
    std::vector<int> shifts;
    // Differing bits 0 to 31 give the shifts 0, 11 and 22, so three passes.
    for (int shift = lowest; shift <= highest; shift += digitBits)
        shifts.push_back(shift);
    // One table of 2048 counts for each pass, all filled in a single walk over the keys. That
    // works because a pass reorders the keys but never changes how many share a digit.
    std::vector<quint32> starts(shifts.size() * digitValues);
    for (size_t r = 0; r < rows; ++r) {
        for (size_t d = 0; d < shifts.size(); ++d)
            ++starts[d * digitValues + size_t((keys[r] >> shifts[d]) & digitMask)];
    }
    std::vector<quint64> nextKeys(rows);
    std::vector<quint32> nextPlaces(rows);
    for (size_t d = 0; d < shifts.size(); ++d) {
        const int shift = shifts[d];
        // The counts become each digit's first place.
        quint32 *first = starts.data() + d * digitValues;
        // Counts of 2, 0 and 3 become the first places 0, 2 and 2.
        quint32 at = 0;
        for (size_t v = 0; v < digitValues; ++v) {
            const quint32 count = first[v];
            first[v] = at;
            at += count;
        }
        // Rows are taken in their current order and each moves its digit's place on by one, so
        // equal digits keep their order. The later passes depend on this to preserve the order
        // made by the lower digits.
        for (size_t r = 0; r < rows; ++r) {
            const size_t to = first[size_t((keys[r] >> shift) & digitMask)]++;
            nextKeys[to] = keys[r];
            nextPlaces[to] = places[r];
        }
        // Keys travel with their places, since the next pass reads both in the new order.
        keys.swap(nextKeys);
        places.swap(nextPlaces);
    }
    return places;
}

std::vector<quint32> AllocationTableModel::textOrder(int column, Qt::SortOrder order) const
{
    // Each text is built once up front, because the comparator would otherwise format numbers of
    // rows again and again.
    std::vector<QString> texts(m_rows.size());
    for (size_t r = 0; r < m_rows.size(); ++r)
        texts[r] = rowOf(m_rows[r]).text(column);
    std::vector<quint32> places(m_rows.size());
    for (size_t r = 0; r < places.size(); ++r)
        places[r] = quint32(r);
    // Descending order swaps the operands instead of reversing the result, which keeps rows with
    // equal texts in their current order.
    if (order == Qt::DescendingOrder)
        std::stable_sort(places.begin(), places.end(), [&texts](quint32 a, quint32 b) { return texts[b] < texts[a]; });
    else
        std::stable_sort(places.begin(), places.end(), [&texts](quint32 a, quint32 b) { return texts[a] < texts[b]; });
    return places;
}

void AllocationTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns || m_rows.size() < 2)
        return;
    // Entry r of the result names the current row that moves to row r. Rows hidden by the row
    // limit take part, so they can move into the visible range.
    const std::vector<quint32> places =
        AllocationTableItem::isNumericColumn(column) ? numericOrder(column, order) : textOrder(column, order);
    applyOrder(places);
}

void AllocationTableModel::applyOrder(const std::vector<quint32> &order)
{
    // Views may create persistent indexes in answer to this signal, so the persistent list is read
    // only after it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<RowRef> rows(m_rows.size());
    for (size_t r = 0; r < order.size(); ++r)
        rows[r] = m_rows[order[r]];
    m_rows = std::move(rows);
    // The view's current row and selection follow their rows.
    const QModelIndexList persistent = persistentIndexList();
    if (!persistent.isEmpty()) {
        // The inverse permutation, from old row to new. For the order 2, 0, 1 the old row 2 goes
        // to 0, row 0 to 1 and row 1 to 2.
        std::vector<quint32> newPlace(order.size());
        for (size_t r = 0; r < order.size(); ++r)
            newPlace[order[r]] = quint32(r);
        QModelIndexList moved;
        moved.reserve(persistent.size());
        // Both lists must match entry by entry, so an index that cannot be mapped is replaced by
        // an invalid one rather than left out.
        for (const QModelIndex &index : persistent)
            moved.append(index.isValid() && size_t(index.row()) < newPlace.size()
                             ? createIndex(int(newPlace[size_t(index.row())]), index.column())
                             : QModelIndex());
        changePersistentIndexList(persistent, moved);
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
