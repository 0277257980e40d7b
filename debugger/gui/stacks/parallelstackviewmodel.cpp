/*
 * Presents a tree of PSVModelItem nodes as a Qt item model whose cells come from a value function
 * per column. An index carries the pointer of its item, so parent() climbs the item tree and needs
 * a search only for the row number. Without a sort column the rows are the items' own children;
 * with one, each parent's children are filtered and sorted when first asked for and the result is
 * cached. setRootItem() and an effective sort() empty that cache inside a model reset, so the
 * order in use cannot change under a view between resets. Column widths are likewise measured on
 * first request.
 */
#include "debugger/gui/stacks/parallelstackviewmodel.h"

#include "common/position.h"
#include "common/texthelpers.h"
#include "libs/util/pathstring.h"
#include "protocol/replies/psvmodelitem.h"

#include <QFontMetrics>
#include <QMetaType>
#include <QtDebug>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

bool knownFunction(const Position &position)
{
    return !position.function.isEmpty() && position.function != QLatin1String("??");
}

bool hasSource(const Position &position)
{
    return !position.file.isEmpty() && position.line > 0;
}

// The function column's order: known functions first, then frames with
// source, then by line within a file, then by text.
bool comparePositions(PSVModelItem *a, PSVModelItem *b, bool descending)
{
    const Position &pa = a->position();
    const Position &pb = b->position();
    const bool knownA = knownFunction(pa);
    // This test and the next ignore `descending`, so frames without a known function stay below
    // the others in both orders, and so do frames without source among those that tie on the first
    // test.
    if (knownA != knownFunction(pb))
        return knownA;
    const bool sourceA = hasSource(pa);
    if (sourceA != hasSource(pb))
        return sourceA;
    if (PathString::fileNamesEqual(pa.file.filePath(), pb.file.filePath())) {
        // Equal rows must compare false in both directions, as std::stable_sort requires; they
        // then keep their order in the tree.
        if (pa.line == pb.line)
            return false;
        return descending ? pb.line < pa.line : pa.line < pb.line;
    }
    const int order = QString::localeAwareCompare(pa.toString(), pb.toString());
    return descending ? order > 0 : order < 0;
}

} // namespace

ParallelStackViewModel::ParallelStackViewModel(QObject *parent, const QString &title, ValueFunction value,
                                               Comparator ascending, Comparator descending,
                                               QAbstractItemDelegate *delegate)
    : QAbstractItemModel(parent)
{
    // This is column 0, which removeExtraColumns() keeps. Only a null title becomes "Function"; an
    // empty but non-null one is used as given.
    addColumn(title.isNull() ? tr("Function") : title, value ? std::move(value) : defaultFunctionText, delegate,
              QStringLiteral("A_long_class_name::some_long_function_name"),
              ascending ? std::move(ascending) : positionLessThan,
              descending ? std::move(descending) : positionGreaterThan);
}

ParallelStackViewModel::~ParallelStackViewModel() = default;

void ParallelStackViewModel::addColumn(const QString &title, ValueFunction value, QAbstractItemDelegate *delegate,
                                       const QString &widthHintText, Comparator ascending, Comparator descending)
{
    Column column;
    column.title = title;
    column.value = std::move(value);
    column.delegate = delegate;
    column.widthHintText = widthHintText;
    column.fixedWidth = -1;
    column.ascending = std::move(ascending);
    column.descending = std::move(descending);
    m_columns.push_back(std::move(column));
    // Makes the next sort() do its work even for an unchanged column and order, since the column
    // it names may have just come into being.
    m_sortCurrent = false;
}

void ParallelStackViewModel::addColumn(const QString &title, ValueFunction value, QAbstractItemDelegate *delegate,
                                       int fixedWidth, Comparator ascending, Comparator descending)
{
    // The hint text stays empty because columnWidthHint() prefers a text to the fixed width.
    addColumn(title, std::move(value), delegate, QString(), std::move(ascending), std::move(descending));
    m_columns.back().fixedWidth = fixedWidth;
}

void ParallelStackViewModel::removeExtraColumns()
{
    // The sort column may now lie past the end. Until the next sort(), which turns such a column
    // into -1, sortedChildren() then reports no rows.
    m_columns.resize(1);
    m_sortCurrent = false;
}

int ParallelStackViewModel::columnWidthHint(int column, const QFontMetrics &metrics) const
{
    if (column < 0 || column >= int(m_columns.size()))
        return -1;
    const Column &record = m_columns[size_t(column)];
    if (!record.widthHintText.isEmpty())
        return metrics.horizontalAdvance(record.widthHintText);
    return record.fixedWidth;
}

QAbstractItemDelegate *ParallelStackViewModel::columnDelegate(int column) const
{
    if (column < 0 || column >= int(m_columns.size()))
        return nullptr;
    return m_columns[size_t(column)].delegate;
}

int ParallelStackViewModel::numberWidth(int column) const
{
    // With measuring off, 80 is returned for whatever column is asked, even one out of range.
    if (!m_measureColumnWidths)
        return 80;
    if (column < 0 || column >= int(m_columns.size()))
        return 0;
    const Column &record = m_columns[size_t(column)];
    // The first request after a new tree walks the whole tree; later ones read the stored width.
    if (record.widthPending)
        measureColumn(record);
    return record.widest;
}

void ParallelStackViewModel::resort()
{
    // Without this, sort() would see the same column and order and return at once, leaving the
    // cached rows as they are.
    m_sortCurrent = false;
    sort(m_sortColumn, m_sortOrder);
}

int ParallelStackViewModel::depthOf(const QModelIndex &index) const
{
    // A top-level row has depth 0 and its child depth 1, because the invisible root never appears
    // as a valid index.
    int depth = 0;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        ++depth;
    return depth;
}

PSVModelItem *ParallelStackViewModel::itemOf(const QModelIndex &index)
{
    // The cast holds only for indexes whose internal pointer is a PSVModelItem, as createIndex()
    // sets it here for every column. An index of a proxy model must be mapped to its source first.
    return index.isValid() ? static_cast<PSVModelItem *>(index.internalPointer()) : nullptr;
}

QModelIndex ParallelStackViewModel::findIndex(const QAbstractItemModel *model, const Position &target,
                                              const QModelIndex &start, int mode)
{
    if (!model)
        return QModelIndex();
    // In the other modes the start row itself is not tested. An invalid start stands for the root,
    // so the search then covers the top-level rows and, outside the direct-children mode, all
    // below them.
    if ((mode == FindStartAndSubtree || mode == FindStartOnly) && start.isValid()) {
        PSVModelItem *item = itemOf(start);
        if (item && item->position().matches(target))
            return start;
    }
    if (mode == FindStartOnly)
        return QModelIndex();
    const auto matches = [&target](const QModelIndex &index) {
        PSVModelItem *item = itemOf(index);
        return item && item->position().matches(target);
    };
    if (mode == FindDirectChildren) {
        const int rows = model->rowCount(start);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex child = model->index(row, 0, start);
            if (matches(child))
                return child;
        }
        return QModelIndex();
    }
    // The subtree below `start` in pre-order, with an explicit stack of
    // (parent, next row, rows): trees can be very deep.
    struct Level
    {
        QModelIndex parent;
        int next;
        int rows;
    };
    std::vector<Level> open{{start, 0, model->rowCount(start)}};
    while (!open.empty()) {
        Level &level = open.back();
        if (level.next >= level.rows) {
            open.pop_back();
            continue;
        }
        // `next` advances before the descent, so the level resumes at the following sibling once
        // the child's subtree is done. For rows A (with child A1) and B the tests run A, A1, B.
        const QModelIndex child = model->index(level.next++, 0, level.parent);
        if (matches(child))
            return child;
        // push_back may move the levels in memory, so the reference `level` must not be used after
        // this.
        open.push_back({child, 0, model->rowCount(child)});
    }
    return QModelIndex();
}

QVariant ParallelStackViewModel::defaultFunctionText(PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *)
{
    if (!item)
        return QVariant();
    return item->mergeIgnoresAddress() ? item->position().toString() : item->position().toStringWithAddress();
}

bool ParallelStackViewModel::positionLessThan(PSVModelItem *a, PSVModelItem *b)
{
    return comparePositions(a, b, false);
}

bool ParallelStackViewModel::positionGreaterThan(PSVModelItem *a, PSVModelItem *b)
{
    return comparePositions(a, b, true);
}

// ---- rows ------------------------------------------------------------------

PSVModelItem *ParallelStackViewModel::parentItemOf(const QModelIndex &parent) const
{
    return parent.isValid() ? itemOf(parent) : m_root;
}

namespace {

// The low four bits are dropped because aligned allocations tend to share them, and the
// multiplication spreads the rest before the upper half is taken. `mask` must be a power of two
// less one, so that the result covers every slot.
std::size_t slotOf(const PSVModelItem *item, std::size_t mask)
{
    return std::size_t((quint64(quintptr(item)) >> 4) * 0x9E3779B97F4A7C15ull >> 32) & mask;
}

using KeyedRow = std::pair<ParallelStackViewModel::SortKey, PSVModelItem *>;

// Orders keyed rows by their keys, rows of equal keys as they came.
void sortKeyed(std::vector<KeyedRow> &keyed, bool descending)
{
    using SortKey = ParallelStackViewModel::SortKey;
    const auto keyLess = [](const SortKey &a, const SortKey &b) {
        return a.group != b.group ? a.group < b.group : a.value < b.value;
    };
    // Descending swaps the arguments instead of reversing the result, which keeps rows of equal
    // keys in their first order. Written as (group, value), the keys (0,5), (1,2), (0,3) become
    // (0,3), (0,5), (1,2) ascending and (1,2), (0,5), (0,3) descending.
    if (descending)
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const KeyedRow &a, const KeyedRow &b) { return keyLess(b.first, a.first); });
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const KeyedRow &a, const KeyedRow &b) { return keyLess(a.first, b.first); });
}

// `keyed` must hold at least as many entries as `rows`; both callers fill them in step.
void takeOrder(const std::vector<KeyedRow> &keyed, std::vector<PSVModelItem *> &rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = keyed[i].second;
}

// Orders the rows by their keys; false, the rows untouched, when a row has
// none.
bool orderByKeys(std::vector<PSVModelItem *> &rows, const ParallelStackViewModel::KeyFunction &sortKey,
                 bool descending)
{
    std::vector<KeyedRow> keyed;
    keyed.reserve(rows.size());
    for (PSVModelItem *row : rows) {
        ParallelStackViewModel::SortKey key;
        if (!sortKey(row, &key))
            return false;
        keyed.emplace_back(key, row);
    }
    sortKeyed(keyed, descending);
    takeOrder(keyed, rows);
    return true;
}

} // namespace

// Looks the item up by linear probing. A null item marks a free slot and ends the search, which
// cacheSortedChildren() guarantees to exist by keeping a quarter of the table free. The pointer is
// good only until the next entry is added, as the table may then be reallocated; hence
// sortedChildren() copies what it finds.
const ParallelStackViewModel::SortedChildren *ParallelStackViewModel::cachedChildren(PSVModelItem *item) const
{
    if (m_sortSlots.empty() || !item)
        return nullptr;
    const std::size_t mask = m_sortSlots.size() - 1;
    for (std::size_t at = slotOf(item, mask);; at = (at + 1) & mask) {
        const SortedChildren &slot = m_sortSlots[at];
        if (slot.item == item)
            return &slot;
        if (!slot.item)
            return nullptr;
    }
}

// Gives the rows of one parent, from the cache or by sorting now. Callers must first rule out a
// negative m_sortColumn, because sortChildren() uses it as a subscript. False means that no row is
// shown, and `children` need not have been filled in then.
bool ParallelStackViewModel::sortedChildren(PSVModelItem *item, SortedChildren *children) const
{
    // A sort column the columns no longer reach orders no rows.
    if (!item || item->childCount() == 0 || m_sortColumn >= columnCount())
        return false;
    if (const SortedChildren *listed = cachedChildren(item)) {
        *children = *listed;
        // An entry with count 0 is a valid answer: all children are hidden, and keeping it spares
        // running the filter again.
        return children->count > 0;
    }
    // An only child keeps its row: a chain of them is most of a call tree.
    if (item->childCount() == 1 && !mayHideItems()) {
        children->item = item;
        // A negative `first` means the item's own child order, so nothing is stored in
        // m_sortedRows. This case is not cached either, being as quick to work out as to look up.
        children->first = -1;
        children->count = 1;
        return true;
    }
    *children = sortChildren(item);
    cacheSortedChildren(*children);
    return children->count > 0;
}

PSVModelItem *ParallelStackViewModel::sortedChild(PSVModelItem *item, const SortedChildren &children, int row) const
{
    // `first` is an offset and not a pointer, because m_sortedRows grows, and may move, whenever
    // another parent is sorted.
    return children.first < 0 ? item->child(row) : m_sortedRows[std::size_t(children.first + row)];
}

QModelIndex ParallelStackViewModel::index(int row, int column, const QModelIndex &parent) const
{
    PSVModelItem *item = parentItemOf(parent);
    if (row < 0 || column < 0 || column >= columnCount() || !item)
        return QModelIndex();
    if (row >= item->childCount()) {
        qDebug().nospace().noquote() << "(ParallelStackViewModel::index) Requested row " << row << " but only "
                                     << item->childCount() << " children available";
        return QModelIndex();
    }
    // Unsorted, the tree's own order is used and the filter is not consulted, so hidden items show
    // too.
    if (m_sortColumn < 0)
        return createIndex(row, column, item->child(row));
    SortedChildren children;
    // The check above counts all children; this one counts those left by the filter. With 5
    // children of which 2 are hidden, rows 3 and 4 end here.
    if (!sortedChildren(item, &children) || row >= children.count)
        return QModelIndex();
    return createIndex(row, column, sortedChild(item, children, row));
}

// The inverse of index(): the row an item has among its shown siblings, or -1 when the filter
// hides it. The item must have a parent, which parent() checks before calling.
int ParallelStackViewModel::rowOf(PSVModelItem *item) const
{
    PSVModelItem *parent = item->parent();
    if (m_sortColumn < 0)
        return parent->indexOfChild(item);
    SortedChildren siblings;
    if (!sortedChildren(parent, &siblings))
        return -1;
    if (siblings.first < 0)
        return parent->indexOfChild(item);
    const auto begin = m_sortedRows.begin() + siblings.first;
    const auto found = std::find(begin, begin + siblings.count, item);
    return found == begin + siblings.count ? -1 : int(found - begin);
}

bool ParallelStackViewModel::hasReachableRows() const
{
    // A sort column of -1, the unsorted state, passes the last test; one past the end does not,
    // matching sortedChildren().
    return m_root && columnCount() > 0 && m_sortColumn < columnCount();
}

bool ParallelStackViewModel::hidesUnshownRows() const
{
    // The rows rowCount() and index() give, less their order.
    return m_sortColumn >= 0 && mayHideItems();
}

// Appends the children that rowCount() and index() would reach, but in tree order and without
// sorting, so a walk over the whole tree does not fill the sort cache. What `children` already
// holds is kept.
void ParallelStackViewModel::appendReachableChildren(PSVModelItem *item, std::vector<PSVModelItem *> &children) const
{
    if (!item || !hasReachableRows())
        return;
    const bool filtered = hidesUnshownRows();
    for (int i = 0, count = item->childCount(); i < count; ++i) {
        PSVModelItem *child = item->child(i);
        if (!filtered || isItemShown(child))
            children.push_back(child);
    }
}

QModelIndex ParallelStackViewModel::parent(const QModelIndex &index) const
{
    PSVModelItem *item = itemOf(index);
    if (!item)
        return QModelIndex();
    PSVModelItem *parent = item->parent();
    // Children of the root are top-level rows and have an invalid parent. The last test also stops
    // at any item without a parent of its own, which rowOf() could not handle.
    if (!parent || parent == m_root || !parent->parent())
        return QModelIndex();
    const int row = rowOf(parent);
    // Parents are given in column 0, the only column for which rowCount() reports children.
    return row < 0 ? QModelIndex() : createIndex(row, 0, parent);
}

int ParallelStackViewModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() && parent.column() != 0)
        return 0;
    PSVModelItem *item = parentItemOf(parent);
    if (!item)
        return 0;
    if (m_sortColumn < 0)
        return item->childCount();
    SortedChildren children;
    return sortedChildren(item, &children) ? children.count : 0;
}

int ParallelStackViewModel::columnCount(const QModelIndex &) const
{
    return int(m_columns.size());
}

bool ParallelStackViewModel::hasChildren(const QModelIndex &parent) const
{
    // Goes through rowCount() so that a row whose children are all hidden offers nothing to open.
    // When sorted, this may sort that row's children.
    return rowCount(parent) > 0;
}

// ---- cells -----------------------------------------------------------------

QVariant ParallelStackViewModel::data(const QModelIndex &index, int role) const
{
    PSVModelItem *item = itemOf(index);
    if (!item || index.column() >= columnCount())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        const Column &column = m_columns[size_t(index.column())];
        return column.value ? column.value(item, m_root, this) : QVariant();
    }
    case Qt::DecorationRole:
        return decoration(index, item);
    case Qt::ToolTipRole:
        return toolTip(index, item);
    case Qt::FontRole:
        return font(index, item);
    case Qt::BackgroundRole:
        return background(index, item);
    case Qt::ForegroundRole:
        return foreground(index, item);
    default:
        return QVariant();
    }
}

QVariant ParallelStackViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QVariant();
    return m_columns[size_t(section)].title;
}

Qt::ItemFlags ParallelStackViewModel::flags(const QModelIndex &index) const
{
    // The invisible root is no row.
    if (!index.isValid())
        return Qt::NoItemFlags;
    // A tree changes only by a reset: a row without children keeps none,
    // and the view then keeps no open state for it ("*" opens every row
    // below, each leaf among them otherwise).
    const PSVModelItem *item = itemOf(index);
    // childCount() includes hidden children, so a row whose children are all filtered out does not
    // get the flag: a later sort may bring them back.
    if (item && item->childCount() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QString ParallelStackViewModel::cellText(const QModelIndex &index) const
{
    return index.data(Qt::DisplayRole).toString();
}

OpenMemory::RowKey ParallelStackViewModel::displayMemoryKey(const QModelIndex &index) const
{
    return OpenMemory::RowKey{index.data(Qt::DisplayRole).toString(), 0};
}

OpenMemory::RowKey ParallelStackViewModel::itemDisplayMemoryKey(const PSVModelItem *item) const
{
    return OpenMemory::RowKey{item ? item->position().function : QString(), 0};
}

QString ParallelStackViewModel::markedCellText(const QModelIndex &index) const
{
    return cellText(index);
}

QString ParallelStackViewModel::toolTip(const QModelIndex &, PSVModelItem *item) const
{
    const Position &position = item->position();
    if (hasSource(position))
        return htmlMonospace(position.file.filePath() + QLatin1Char(':') + QString::number(position.line));
    return tr("(no debug info)");
}

QFont ParallelStackViewModel::font(const QModelIndex &, PSVModelItem *) const
{
    return QFont();
}

QVariant ParallelStackViewModel::foreground(const QModelIndex &, PSVModelItem *) const
{
    return QVariant();
}

QVariant ParallelStackViewModel::background(const QModelIndex &, PSVModelItem *) const
{
    return QVariant();
}

QVariant ParallelStackViewModel::decoration(const QModelIndex &, PSVModelItem *) const
{
    return QVariant();
}

// A subclass that hides rows must also have mayHideItems() return true, or this is not asked.
// sortChildren() may call the overload that takes the key instead, so both must agree on every
// item; otherwise appendReachableChildren() and rowCount() would differ.
bool ParallelStackViewModel::isItemShown(PSVModelItem *) const
{
    return true;
}

// ---- trees, sorting and measuring ------------------------------------------

void ParallelStackViewModel::sort(int column, Qt::SortOrder order)
{
    // A column past the end means tree order: with 3 columns, column 5 becomes -1.
    const int sortColumn = column < columnCount() ? column : -1;
    // A view applies its sort indicator again after each install, which
    // already sorted the new tree by it.
    if (m_sortCurrent && sortColumn == m_sortColumn && order == m_sortOrder)
        return;
    // A full reset is needed and not just a layout change, since going between sorted and unsorted
    // also turns the filter on or off and so changes which rows exist.
    beginResetModel();
    m_sortColumn = sortColumn;
    m_sortOrder = order;
    rebuildSortCache();
    endResetModel();
}

void ParallelStackViewModel::setRootItem(PSVModelItem *root, bool allRanks, const QFontMetrics &metrics)
{
    // Listeners to the reset's first signal can still read the old tree, so it must be alive until
    // this has returned. The model does not delete it here.
    beginResetModel();
    // A column's widths are measured when first asked for: most views never
    // ask for most columns.
    const bool measure = m_measureColumnWidths && root;
    for (Column &column : m_columns) {
        column.widest = 0;
        column.widthPending = measure && column.value;
    }
    m_root = root;
    m_allRanks = allRanks;
    // The metrics are kept because measuring happens after this call, when the caller's reference
    // may be gone.
    if (measure)
        m_widthMetrics.emplace(metrics);
    else
        m_widthMetrics.reset();
    // The cache is keyed by item address, and a new item may sit where an old one was, so entries
    // of the old tree must not survive. Sort column and order do survive and apply to the new
    // tree.
    rebuildSortCache();
    endResetModel();
}

void ParallelStackViewModel::measureColumn(const Column &column) const
{
    // Cleared before the walk: a value function is handed this model, and if it asks numberWidth()
    // for this same column it gets the stored width instead of starting the walk again.
    column.widthPending = false;
    if (!m_root || !m_widthMetrics || !column.value)
        return;
    const QFontMetrics &metrics = *m_widthMetrics;
    // The same few hundred frame texts come back all over a large tree:
    // each text is shaped once.
    QHash<QString, int> textWidths;
    const auto widthOf = [&](const QVariant &value) {
        // Only strings share the memo; other types are measured each time, through getTextWidth().
        if (value.userType() != QMetaType::QString)
            return getTextWidth(value, metrics);
        const QString text = value.toString();
        auto known = textWidths.constFind(text);
        if (known == textWidths.constEnd())
            known = textWidths.insert(text, getTextWidth(value, metrics));
        return known.value();
    };
    // Pre-order, with an explicit stack: trees can be very deep.
    std::vector<PSVModelItem *> pending;
    // Children are pushed last to first so that they are popped in tree order. The walk uses the
    // items directly, so hidden rows count towards the width while the root does not.
    for (int i = m_root->childCount() - 1; i >= 0; --i)
        pending.push_back(m_root->child(i));
    int widest = 0;
    while (!pending.empty()) {
        PSVModelItem *child = pending.back();
        pending.pop_back();
        widest = std::max(widest, widthOf(column.value(child, m_root, this)));
        for (int i = child->childCount() - 1; i >= 0; --i)
            pending.push_back(child->child(i));
    }
    column.widest = widest;
}

int ParallelStackViewModel::getTextWidth(const QVariant &value, const QFontMetrics &metrics) const
{
    if (value.isNull() || !value.isValid())
        return 0;
    // Numbers convert as well: 42 is measured as the text "42". A type that does not convert is
    // logged and counts as width 0.
    if (value.canConvert<QString>())
        return metrics.horizontalAdvance(value.toString());
    qWarning().nospace().noquote()
        << "(ParallelStackViewModel) Unable to determine text width for QVariant contents of type \""
        << value.typeName()
        << "\". Override ParallelStackViewModel::getTextWidth(QVariant,QFontMetrics)  to handle this type.";
    return 0;
}

// Only empties the cache; sortedChildren() fills it again parent by parent. Call it between
// beginResetModel() and endResetModel(), because the row numbers given out before no longer hold.
// Shrinking asks for the memory of a large former tree to be released.
void ParallelStackViewModel::rebuildSortCache()
{
    m_sortCurrent = true;
    m_sortSlots.clear();
    m_sortSlots.shrink_to_fit();
    m_sortSlotsTaken = 0;
    m_sortedRows.clear();
    m_sortedRows.shrink_to_fit();
}

// Filters and sorts one parent's children, and stores them only if the result differs from the
// tree's own order. m_sortColumn must be a valid column.
ParallelStackViewModel::SortedChildren ParallelStackViewModel::sortChildren(PSVModelItem *item) const
{
    const Column &column = m_columns[size_t(m_sortColumn)];
    const bool descending = m_sortOrder == Qt::DescendingOrder;
    const Comparator &comparator = descending ? column.descending : column.ascending;
    const int childCount = item->childCount();
    const bool filtered = mayHideItems();
    std::vector<PSVModelItem *> shown;
    shown.reserve(std::size_t(childCount));
    // A key that shows is worked out once for each child, for the filter
    // and the order; while every child has one.
    std::vector<KeyedRow> keyed;
    bool keyedFirst = column.sortKey && column.sortKeyShows;
    if (keyedFirst)
        keyed.reserve(std::size_t(childCount));
    for (int i = 0; i < childCount; ++i) {
        PSVModelItem *child = item->child(i);
        SortKey key;
        // The first child without a key ends this for the rest of the loop. For A, B, C with B
        // lacking one, A is filtered by its key, B and C by the item alone, and `keyed` is
        // abandoned.
        keyedFirst = keyedFirst && column.sortKey(child, &key);
        if (filtered && !(keyedFirst ? isItemShown(child, key) : isItemShown(child)))
            continue;
        shown.push_back(child);
        if (keyedFirst)
            keyed.emplace_back(key, child);
    }
    SortedChildren entry;
    entry.item = item;
    entry.count = int(shown.size());
    // A hidden child already shifts the rows, so the own order can hold only if all are shown; the
    // loop below then compares them one by one.
    bool ownOrder = int(shown.size()) == childCount;
    // A column with neither key nor comparator keeps the tree order. One whose key can fail needs
    // a comparator too, since calling an empty std::function throws.
    if (shown.size() > 1 && (column.sortKey || comparator)) {
        if (keyedFirst) {
            sortKeyed(keyed, descending);
            takeOrder(keyed, shown);
        } else if (!column.sortKey || !orderByKeys(shown, column.sortKey, descending)) {
            std::stable_sort(shown.begin(), shown.end(),
                             [&comparator](PSVModelItem *a, PSVModelItem *b) { return comparator(a, b); });
        }
        for (int i = 0; ownOrder && i < childCount; ++i)
            ownOrder = shown[std::size_t(i)] == item->child(i);
    }
    if (!ownOrder) {
        // If m_sortedRows holds 7 entries, `first` becomes 7 and row 2 of this parent is read from
        // entry 9.
        entry.first = int(m_sortedRows.size());
        m_sortedRows.insert(m_sortedRows.end(), shown.begin(), shown.end());
    }
    return entry;
}

// Adds an entry for an item that must not be in the table yet, as placing it does not look for a
// duplicate.
void ParallelStackViewModel::cacheSortedChildren(const SortedChildren &entry) const
{
    const auto place = [this](const SortedChildren &slot) {
        const std::size_t mask = m_sortSlots.size() - 1;
        std::size_t at = slotOf(slot.item, mask);
        while (m_sortSlots[at].item)
            at = (at + 1) & mask;
        m_sortSlots[at] = slot;
    };
    // Grows before the table is more than three quarters full. An empty table fails the test at
    // once and gets 16 slots; these take 12 entries (48 > 48 is false), and the 13th (52 > 48)
    // doubles them to 32. Starting at 16 and doubling keeps the size a power of two, which the
    // mask relies on.
    if ((m_sortSlotsTaken + 1) * 4 > m_sortSlots.size() * 3) {
        std::vector<SortedChildren> old;
        old.swap(m_sortSlots);
        m_sortSlots.assign(std::max<std::size_t>(16, old.size() * 2), SortedChildren());
        // Every entry must be placed anew because its slot depends on the table size. The count
        // stays as it is, since none is added or lost.
        for (const SortedChildren &slot : old)
            if (slot.item)
                place(slot);
    }
    place(entry);
    ++m_sortSlotsTaken;
}

#include "moc_parallelstackviewmodel.cpp"
