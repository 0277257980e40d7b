/*
 * Presents the tree of region items to Qt views without copying it: an index carries a raw pointer
 * to its item, and data reads the item on each call. parentItem turns a parent index into the item
 * whose children are listed, with the root standing for the invalid index; rowCount and index
 * build on it, and parent goes the other way. setData writes check state and colour back into the
 * items.
 */
#include "profiler/gui/source/regionsviewitemmodel.h"

#include "profiler/data/profile/glyphs/regionstimeglyphdata.h"
#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/gui/categories/regions/regionsmodelitem.h"

#include <QColor>
#include <QDebug>

namespace {

const int regionColumns = 5;

QColor legendColourValue(const QVariant &value)
{
    if (value.canConvert<QColor>())
        return value.value<QColor>();
    return QColor();
}

} // namespace

RegionsViewItemModel::RegionsViewItemModel(OrqNomenclature *nomenclature, QObject *parent)
    : QAbstractItemModel(parent), m_nomenclature(nomenclature)
{
}

RegionsViewItemModel::~RegionsViewItemModel() = default;

void RegionsViewItemModel::setRegions(RegionsModelRootItem *root)
{
    // Indexes hold raw item pointers, so the root is swapped inside a model reset, which makes
    // views drop the indexes into the old tree. A null root is allowed and leaves the model
    // without rows.
    beginResetModel();
    m_regions = root;
    endResetModel();
}

RegionsModelItem *RegionsViewItemModel::itemOf(const QModelIndex &index)
{
    return index.isValid() ? static_cast<RegionsModelItem *>(index.internalPointer()) : nullptr;
}

RegionsModelItem *RegionsViewItemModel::parentItem(const QModelIndex &parent) const
{
    if (!m_regions)
        return nullptr;
    return parent.isValid() ? itemOf(parent) : static_cast<RegionsModelItem *>(m_regions);
}

int RegionsViewItemModel::columnCount(const QModelIndex &) const
{
    return regionColumns;
}

int RegionsViewItemModel::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention only column 0 has children; without this test each cell of a row would
    // report the same child rows.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    const RegionsModelItem *item = parentItem(parent);
    return item ? item->childCount() : 0;
}

QModelIndex RegionsViewItemModel::index(int row, int column, const QModelIndex &parent) const
{
    const RegionsModelItem *item = parentItem(parent);
    if (!item || row < 0 || column < 0 || column >= regionColumns)
        return QModelIndex();
    // A row past the end is logged before the invalid index is returned, while a negative row or a
    // bad column is rejected silently above.
    if (row >= item->childCount()) {
        qDebug().noquote() << QStringLiteral("(RegionsViewItemModel::index) Requested row %1 but only %2 children available")
                                  .arg(row)
                                  .arg(item->childCount());
        return QModelIndex();
    }
    return createIndex(row, column, item->child(row));
}

QModelIndex RegionsViewItemModel::parent(const QModelIndex &index) const
{
    const RegionsModelItem *item = itemOf(index);
    RegionsModelItem *up = item ? item->parent() : nullptr;
    // Top-level items have the root as parent and must report an invalid index, because the root
    // is not a row. Deeper items get their parent's position among its siblings, in column 0 to
    // match rowCount.
    if (!up || up == static_cast<RegionsModelItem *>(m_regions) || !up->parent())
        return QModelIndex();
    return createIndex(up->parent()->indexOfChild(up), 0, up);
}

QVariant RegionsViewItemModel::data(const QModelIndex &index, int role) const
{
    const RegionsModelItem *item = itemOf(index);
    if (!m_regions || !item || index.column() < 0 || index.column() >= regionColumns)
        return QVariant();
    // Answered before the column checks so that the check box column has the tool tip too.
    if (role == Qt::ToolTipRole)
        return item->timeGlyphData().tooltip(m_nomenclature, TimeGlyphSiteNone);
    if (index.column() == EnabledColumn)
        return role == Qt::CheckStateRole ? QVariant(item->isEnabled() ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role != Qt::DisplayRole)
        return QVariant();
    switch (index.column()) {
    case ActivityColumn:
        return QVariant::fromValue(item->timeGlyphData());
    case LabelColumn:
        return item->name();
    case TimeColumn:
        // Stays a plain number here; RegionsViewItemDelegate rounds it and adds the percent sign
        // when painting.
        return double(item->percentage());
    case LegendColumn:
        return QVariant::fromValue(item->colour());
    default:
        return QVariant();
    }
}

QVariant RegionsViewItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractItemModel::headerData(section, orientation, role);
    switch (section) {
    case EnabledColumn:
        // The base class would title this column with its section number, "1", so an empty string
        // is returned instead.
        return QString();
    case ActivityColumn:
        return tr("Activity");
    case LabelColumn:
        return tr("Label");
    case TimeColumn:
        return tr("Time");
    case LegendColumn:
        return tr("Legend");
    default:
        return QAbstractItemModel::headerData(section, orientation, role);
    }
}

Qt::ItemFlags RegionsViewItemModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = QAbstractItemModel::flags(index);
    // Qt's standard delegates toggle a check box on a click only when this flag is set.
    if (index.isValid() && index.column() == EnabledColumn)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

bool RegionsViewItemModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!m_regions || !index.isValid())
        return false;
    // The regions form one flat list under the root.
    RegionsModelItem *item = m_regions->child(index.row());
    if (!item)
        return true;
    if (role == Qt::CheckStateRole && index.column() == EnabledColumn)
        item->setEnabled(!item->isEnabled(), true);
    else if (role == Qt::DisplayRole && index.column() == LegendColumn)
        item->setColour(legendColourValue(value), true);
    return true;
}
