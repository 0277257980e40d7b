#include "debugger/gui/stacks/parallelstackviewmodel.h"

#include "common/position.h"
#include "common/texthelpers.h"
#include "libs/util/pathstring.h"
#include "protocol/replies/psvmodelitem.h"

#include <QFontMetrics>
#include <QMetaType>
#include <QtDebug>

#include <algorithm>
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
    if (knownA != knownFunction(pb))
        return knownA;
    const bool sourceA = hasSource(pa);
    if (sourceA != hasSource(pb))
        return sourceA;
    if (PathString::fileNamesEqual(pa.file.filePath(), pb.file.filePath())) {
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
    m_sortCurrent = false;
}

void ParallelStackViewModel::addColumn(const QString &title, ValueFunction value, QAbstractItemDelegate *delegate,
                                       int fixedWidth, Comparator ascending, Comparator descending)
{
    addColumn(title, std::move(value), delegate, QString(), std::move(ascending), std::move(descending));
    m_columns.back().fixedWidth = fixedWidth;
}

void ParallelStackViewModel::removeExtraColumns()
{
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
    if (!m_measureColumnWidths)
        return 80;
    if (column < 0 || column >= int(m_columns.size()))
        return 0;
    const Column &record = m_columns[size_t(column)];
    if (record.widthPending)
        measureColumn(record);
    return record.widest;
}

void ParallelStackViewModel::resort()
{
    m_sortCurrent = false;
    sort(m_sortColumn, m_sortOrder);
}

int ParallelStackViewModel::depthOf(const QModelIndex &index) const
{
    int depth = 0;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        ++depth;
    return depth;
}

PSVModelItem *ParallelStackViewModel::itemOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<PSVModelItem *>(index.internalPointer()) : nullptr;
}

QModelIndex ParallelStackViewModel::findIndex(const QAbstractItemModel *model, const Position &target,
                                              const QModelIndex &start, int mode)
{
    if (!model)
        return QModelIndex();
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
        const QModelIndex child = model->index(level.next++, 0, level.parent);
        if (matches(child))
            return child;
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

std::size_t slotOf(const PSVModelItem *item, std::size_t mask)
{
    return std::size_t((quint64(quintptr(item)) >> 4) * 0x9E3779B97F4A7C15ull >> 32) & mask;
}

} // namespace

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

bool ParallelStackViewModel::sortedChildren(PSVModelItem *item, SortedChildren *children) const
{
    if (const SortedChildren *listed = cachedChildren(item)) {
        *children = *listed;
        return true;
    }
    if (!m_unlistedKeepOwnRows || !item || item->childCount() == 0)
        return false;
    children->item = item;
    children->first = -1;
    children->count = item->childCount();
    return true;
}

PSVModelItem *ParallelStackViewModel::sortedChild(PSVModelItem *item, const SortedChildren &children, int row) const
{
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
    if (m_sortColumn < 0)
        return createIndex(row, column, item->child(row));
    SortedChildren children;
    if (!sortedChildren(item, &children) || row >= children.count)
        return QModelIndex();
    return createIndex(row, column, sortedChild(item, children, row));
}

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

QModelIndex ParallelStackViewModel::parent(const QModelIndex &index) const
{
    PSVModelItem *item = itemOf(index);
    if (!item)
        return QModelIndex();
    PSVModelItem *parent = item->parent();
    if (!parent || parent == m_root || !parent->parent())
        return QModelIndex();
    const int row = rowOf(parent);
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
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QString ParallelStackViewModel::cellText(const QModelIndex &index) const
{
    return index.data(Qt::DisplayRole).toString();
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

bool ParallelStackViewModel::isItemShown(PSVModelItem *) const
{
    return true;
}

// ---- trees, sorting and measuring ------------------------------------------

void ParallelStackViewModel::sort(int column, Qt::SortOrder order)
{
    const int sortColumn = column < columnCount() ? column : -1;
    // A view applies its sort indicator again after each install, which
    // already sorted the new tree by it.
    if (m_sortCurrent && sortColumn == m_sortColumn && order == m_sortOrder)
        return;
    beginResetModel();
    m_sortColumn = sortColumn;
    m_sortOrder = order;
    rebuildSortCache();
    endResetModel();
}

void ParallelStackViewModel::setRootItem(PSVModelItem *root, bool allRanks, const QFontMetrics &metrics)
{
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
    if (measure)
        m_widthMetrics.emplace(metrics);
    else
        m_widthMetrics.reset();
    rebuildSortCache();
    endResetModel();
}

void ParallelStackViewModel::measureColumn(const Column &column) const
{
    column.widthPending = false;
    if (!m_root || !m_widthMetrics || !column.value)
        return;
    const QFontMetrics &metrics = *m_widthMetrics;
    // The same few hundred frame texts come back all over a large tree:
    // each text is shaped once.
    QHash<QString, int> textWidths;
    const auto widthOf = [&](const QVariant &value) {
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
    if (value.canConvert<QString>())
        return metrics.horizontalAdvance(value.toString());
    qWarning().nospace().noquote()
        << "(ParallelStackViewModel) Unable to determine text width for QVariant contents of type \""
        << value.typeName()
        << "\". Override ParallelStackViewModel::getTextWidth(QVariant,QFontMetrics)  to handle this type.";
    return 0;
}

void ParallelStackViewModel::rebuildSortCache()
{
    m_sortCurrent = true;
    m_sortedRows.clear();
    m_unlistedKeepOwnRows = false;
    if (m_sortColumn < 0 || m_sortColumn >= columnCount() || !m_root) {
        fillSortTable({});
        return;
    }
    cacheChildren(m_root, m_columns[size_t(m_sortColumn)], m_sortOrder == Qt::DescendingOrder);
}

void ParallelStackViewModel::cacheChildren(PSVModelItem *item, const Column &column, bool descending)
{
    const Comparator &comparator = descending ? column.descending : column.ascending;
    const auto keyLess = [](const SortKey &a, const SortKey &b) {
        return a.group != b.group ? a.group < b.group : a.value < b.value;
    };
    using KeyedRow = std::pair<SortKey, PSVModelItem *>;
    const auto sortByKeys = [&](std::vector<PSVModelItem *> &rows, std::vector<KeyedRow> &keyed) {
        keyed.clear();
        for (PSVModelItem *row : rows) {
            SortKey key;
            if (!column.sortKey(row, &key))
                return false;
            keyed.emplace_back(key, row);
        }
        if (descending)
            std::stable_sort(keyed.begin(), keyed.end(),
                             [&](const KeyedRow &a, const KeyedRow &b) { return keyLess(b.first, a.first); });
        else
            std::stable_sort(keyed.begin(), keyed.end(),
                             [&](const KeyedRow &a, const KeyedRow &b) { return keyLess(a.first, b.first); });
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = keyed[i].second;
        return true;
    };

    // With every row shown only the parents whose rows differ from the
    // tree's order need an entry; a hidden row makes every parent need one,
    // and the walk starts again recording them all.
    std::vector<SortedChildren> entries;
    std::vector<PSVModelItem *> shown;
    std::vector<KeyedRow> keyed;
    std::vector<PSVModelItem *> pending;
    const bool filtered = mayHideItems();
    const auto walk = [&](bool everyParent) {
        entries.clear();
        m_sortedRows.clear();
        // Pre-order, with an explicit stack: trees can be very deep.
        pending.assign(1, item);
        while (!pending.empty()) {
            PSVModelItem *parent = pending.back();
            pending.pop_back();
            int childCount = parent->childCount();
            if (!filtered && !everyParent) {
                // One child keeps its row: a chain of only children is
                // followed down in place (most of a call tree's frames).
                while (childCount == 1) {
                    parent = parent->child(0);
                    childCount = parent->childCount();
                }
            }
            shown.clear();
            for (int i = 0; i < childCount; ++i) {
                PSVModelItem *child = parent->child(i);
                if (!filtered || isItemShown(child))
                    shown.push_back(child);
            }
            if (!everyParent && int(shown.size()) != childCount)
                return false;
            if (shown.empty())
                continue;
            bool ownOrder = int(shown.size()) == childCount;
            if (shown.size() > 1 && (column.sortKey || comparator)) {
                if (!column.sortKey || !sortByKeys(shown, keyed))
                    std::stable_sort(shown.begin(), shown.end(),
                                     [&comparator](PSVModelItem *a, PSVModelItem *b) { return comparator(a, b); });
                for (int i = 0; ownOrder && i < childCount; ++i)
                    ownOrder = shown[std::size_t(i)] == parent->child(i);
            }
            if (everyParent || !ownOrder) {
                SortedChildren entry;
                entry.item = parent;
                entry.count = int(shown.size());
                if (!ownOrder) {
                    entry.first = int(m_sortedRows.size());
                    m_sortedRows.insert(m_sortedRows.end(), shown.begin(), shown.end());
                }
                entries.push_back(entry);
            }
            for (auto it = shown.crbegin(); it != shown.crend(); ++it)
                pending.push_back(*it);
        }
        return true;
    };
    // Every item reached: only those whose rows differ have a slot.
    m_unlistedKeepOwnRows = walk(false);
    if (!m_unlistedKeepOwnRows)
        walk(true);
    fillSortTable(entries);
}

void ParallelStackViewModel::fillSortTable(const std::vector<SortedChildren> &entries)
{
    if (entries.empty()) {
        m_sortSlots.clear();
        m_sortSlots.shrink_to_fit();
        m_sortedRows.shrink_to_fit();
        return;
    }
    // At most three slots in four taken.
    std::size_t slotCount = 4;
    while (slotCount < entries.size() + entries.size() / 3 + 1)
        slotCount *= 2;
    m_sortSlots.assign(slotCount, SortedChildren());
    const std::size_t mask = slotCount - 1;
    for (const SortedChildren &entry : entries) {
        std::size_t at = slotOf(entry.item, mask);
        while (m_sortSlots[at].item)
            at = (at + 1) & mask;
        m_sortSlots[at] = entry;
    }
}

#include "moc_parallelstackviewmodel.cpp"
