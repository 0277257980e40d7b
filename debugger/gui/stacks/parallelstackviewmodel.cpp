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
    return m_columns[size_t(column)].widest;
}

void ParallelStackViewModel::resort()
{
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

const QList<PSVModelItem *> *ParallelStackViewModel::cachedChildren(PSVModelItem *item) const
{
    const auto it = m_sortCache.constFind(item);
    return it == m_sortCache.constEnd() ? nullptr : &it.value();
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
    const QList<PSVModelItem *> *children = cachedChildren(item);
    if (!children || row >= children->size())
        return QModelIndex();
    return createIndex(row, column, children->at(row));
}

int ParallelStackViewModel::rowOf(PSVModelItem *item) const
{
    PSVModelItem *parent = item->parent();
    if (m_sortColumn < 0)
        return parent->indexOfChild(item);
    const QList<PSVModelItem *> *siblings = cachedChildren(parent);
    return siblings ? siblings->indexOf(item) : -1;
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
    const QList<PSVModelItem *> *children = cachedChildren(item);
    return children ? children->size() : 0;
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
    beginResetModel();
    m_sortColumn = column < columnCount() ? column : -1;
    m_sortOrder = order;
    rebuildSortCache();
    endResetModel();
}

void ParallelStackViewModel::setRootItem(PSVModelItem *root, bool allRanks, const QFontMetrics &metrics)
{
    beginResetModel();
    for (Column &column : m_columns)
        column.widest = 0;
    m_root = root;
    m_allRanks = allRanks;
    if (m_measureColumnWidths && m_root)
        measureWidths(m_root, metrics);
    rebuildSortCache();
    endResetModel();
}

void ParallelStackViewModel::measureWidths(PSVModelItem *item, const QFontMetrics &metrics)
{
    // The same few hundred frame texts come back all over a large tree:
    // within one pass (one font) each text is shaped once.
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
    for (int i = item->childCount() - 1; i >= 0; --i)
        pending.push_back(item->child(i));
    while (!pending.empty()) {
        PSVModelItem *child = pending.back();
        pending.pop_back();
        for (Column &column : m_columns) {
            if (column.value)
                column.widest = std::max(column.widest, widthOf(column.value(child, m_root, this)));
        }
        for (int i = child->childCount() - 1; i >= 0; --i)
            pending.push_back(child->child(i));
    }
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
    m_sortCache.clear();
    if (m_sortColumn < 0 || m_sortColumn >= columnCount())
        return;
    const Column &column = m_columns[size_t(m_sortColumn)];
    const Comparator &comparator = m_sortOrder == Qt::DescendingOrder ? column.descending : column.ascending;
    if (m_root)
        cacheChildren(m_root, comparator);
}

void ParallelStackViewModel::cacheChildren(PSVModelItem *item, const Comparator &comparator)
{
    // Pre-order, with an explicit stack: trees can be very deep.
    std::vector<PSVModelItem *> pending{item};
    while (!pending.empty()) {
        PSVModelItem *parent = pending.back();
        pending.pop_back();
        QList<PSVModelItem *> children = parent->children();
        children.erase(std::remove_if(children.begin(), children.end(),
                                      [this](PSVModelItem *child) { return !isItemShown(child); }),
                       children.end());
        if (comparator)
            std::stable_sort(children.begin(), children.end(), comparator);
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            pending.push_back(*it);
        m_sortCache.insert(parent, std::move(children));
    }
}

#include "moc_parallelstackviewmodel.cpp"
