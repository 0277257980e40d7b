#include "profiler/gui/graphs/orqparallelstackviewitemdelegate.h"

#include "profiler/data/functionclassifiers.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"

namespace {

// Role of the CPU model's active category of a row.
const int categoryRole = Qt::UserRole + 1;

struct ModeColumns
{
    int firstBlank;
    int lastBlank;
    int position;
};

const ModeColumns modeColumns[] = {
    {1, 6, 9}, // CPU stacks
    {1, 3, 5}, // GPU kernels
    {2, 4, 6}, // GPU memory transfers
};

const ModeColumns *columnsOf(int mode)
{
    if (mode < 0 || mode >= int(sizeof(modeColumns) / sizeof(modeColumns[0])))
        return nullptr;
    return &modeColumns[mode];
}

CategoryRef categoryOf(const QModelIndex &index)
{
    QVariant value = index.data(categoryRole);
    if (value.userType() == qMetaTypeId<CategoryRef>())
        return value.value<CategoryRef>();
    if (value.convert(qMetaTypeId<CategoryRef>()))
        return value.value<CategoryRef>();
    return nullptr;
}

void setTextColour(QStyleOptionViewItem &option, const QColor &colour)
{
    const QBrush brush(colour, Qt::SolidPattern);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        option.palette.setBrush(group, QPalette::Text, brush);
}

} // namespace

OrqParallelStackViewItemDelegate::OrqParallelStackViewItemDelegate(int mode) : QStyledItemDelegate(nullptr), m_mode(mode)
{
}

OrqParallelStackViewItemDelegate::~OrqParallelStackViewItemDelegate() = default;

void OrqParallelStackViewItemDelegate::setTimeGlyphDelegate(TimeGlyphDelegate *delegate)
{
    m_glyphDelegate = delegate;
}

bool OrqParallelStackViewItemDelegate::isBlankColumn(int mode, int column)
{
    const ModeColumns *columns = columnsOf(mode);
    return columns && column >= columns->firstBlank && column <= columns->lastBlank;
}

int OrqParallelStackViewItemDelegate::positionColumn(int mode)
{
    const ModeColumns *columns = columnsOf(mode);
    return columns ? columns->position : -1;
}

bool OrqParallelStackViewItemDelegate::prepareOption(QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int column = index.column();
    const QAbstractItemModel *model = index.model();
    if (model && model->hasChildren(index) && (option.state & QStyle::State_Open) && isBlankColumn(m_mode, column))
        return false;
    if (column == positionColumn(m_mode)) {
        option.textElideMode = Qt::ElideLeft;
        return true;
    }
    if (m_mode != CpuMode || column != 0 || !m_glyphDelegate)
        return true;
    const CategoryRef category = categoryOf(index);
    if (category && category->colourFunctionNames()) {
        setTextColour(option, CpuTimeGlyphDataCategoryInfo::instance()->colour(category));
    } else if (isMPIFunction(index.data(Qt::DisplayRole).toString())) {
        setTextColour(option, CpuTimeGlyphDataCategoryInfo::instance()->colour(
                                  ApplicationActivityCategoryPhylum::instance()->mpiP2PMainThread));
    }
    return true;
}

void OrqParallelStackViewItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                             const QModelIndex &index) const
{
    if (!index.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell = option;
    if (prepareOption(cell, index))
        QStyledItemDelegate::paint(painter, cell, index);
}

#include "moc_orqparallelstackviewitemdelegate.cpp"
