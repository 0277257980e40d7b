#include "profiler/gui/graphs/orqparallelstackviewitemdelegate.h"

#include "profiler/data/functionclassifiers.h"
#include "profiler/gui/categories/applicationactivitycategoryphylum.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"
#include "profiler/gui/graphs/timeglyphpaintcache.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStyle>

#include <cstddef>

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

// Everything besides the view's base beneath that shapes a painted cell.
struct TextCellKey
{
    const void *widget = nullptr;
    const void *style = nullptr;
    CellSurface surface;
    QString text;
    QFont font;
    // state, features, alignments, decoration position and size, elision,
    // direction, check state, view item position, decoration selected.
    int fields[12] = {};
    // The cell's own background, then every colour of the palette's
    // current group.
    QVector<quint64> colours;

    bool operator==(const TextCellKey &other) const
    {
        return widget == other.widget && style == other.style && surface == other.surface && std::equal(fields, fields + 12, other.fields)
            && colours == other.colours && text == other.text && font == other.font;
    }
};

uint qHash(const TextCellKey &key, uint seed = 0)
{
    uint h = ::qHash(key.text, seed) ^ ::qHash(key.widget) ^ (uint(key.surface.size.width()) << 8)
             ^ uint(key.surface.size.height());
    h = qHashBits(key.fields, sizeof key.fields, h);
    return qHashBits(key.colours.constData(), std::size_t(key.colours.size()) * sizeof(quint64), h);
}

quint64 brushKey(const QBrush &brush)
{
    return quint64(brush.color().rgba64());
}

} // namespace

// The kept images, bounded by their bytes: past the budget all go.
class OrqParallelStackViewItemDelegate::CellCache
{
public:
    static constexpr std::size_t byteBudget = 16u << 20;

    const QImage *find(const TextCellKey &key) const
    {
        const auto found = m_images.constFind(key);
        return found == m_images.constEnd() ? nullptr : &found.value();
    }
    const QImage &insert(const TextCellKey &key, const QImage &image)
    {
        const std::size_t bytes = std::size_t(image.sizeInBytes());
        if (m_bytes + bytes > byteBudget) {
            m_images.clear();
            m_bytes = 0;
        }
        m_bytes += bytes;
        return m_images.insert(key, image).value();
    }
    int size() const { return m_images.size(); }

private:
    QHash<TextCellKey, QImage> m_images;
    std::size_t m_bytes = 0;
};

OrqParallelStackViewItemDelegate::OrqParallelStackViewItemDelegate(int mode)
    : QStyledItemDelegate(nullptr), m_mode(mode), m_cache(std::make_unique<CellCache>())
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
    if (!prepareOption(cell, index))
        return;
    if (!m_cacheEnabled || !paintCachedCell(painter, cell, index))
        QStyledItemDelegate::paint(painter, cell, index);
}

void OrqParallelStackViewItemDelegate::setImageCacheEnabled(bool on)
{
    m_cacheEnabled = on;
    if (!on)
        m_cache = std::make_unique<CellCache>();
}

int OrqParallelStackViewItemDelegate::cachedImageCount() const
{
    return m_cache->size();
}

namespace {

// What lies beneath an unselected cell of a plain row is the view's
// viewport filled with its base: the key's colour for it, or false when
// the cell is not of that kind.
bool plainBase(const QStyleOptionViewItem &option, quint64 &base)
{
    if ((option.state & QStyle::State_Selected) || (option.features & QStyleOptionViewItem::Alternate))
        return false;
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    if (!view || !view->viewport() || !view->viewport()->autoFillBackground()
        || view->viewport()->backgroundRole() != QPalette::Base || !view->styleSheet().isEmpty()
        || !view->viewport()->styleSheet().isEmpty() || !qApp->styleSheet().isEmpty())
        return false;
    const QBrush &brush = view->viewport()->palette().brush(QPalette::Base);
    if (brush.style() != Qt::SolidPattern || brush.color().alpha() != 255
        || !(option.palette.brush(QPalette::Base) == brush))
        return false;
    base = brushKey(brush);
    return true;
}

bool cellKey(QPainter *painter, QImage::Format format, const QStyleOptionViewItem &option, TextCellKey &key)
{
    quint64 base = 0;
    if (!plainBase(option, base) || !option.icon.isNull())
        return false;
    if (option.backgroundBrush.style() != Qt::NoBrush && option.backgroundBrush.style() != Qt::SolidPattern)
        return false;
    key.widget = option.widget;
    key.style = option.widget->style();
    key.surface = CellSurface::of(painter, format, option.rect.size());
    key.text = option.text;
    key.font = option.font;
    const int fields[12] = {int(option.state),
                            int(option.features),
                            int(option.displayAlignment),
                            int(option.decorationAlignment),
                            int(option.decorationPosition),
                            option.decorationSize.width(),
                            option.decorationSize.height(),
                            int(option.textElideMode),
                            int(option.direction),
                            int(option.checkState),
                            int(option.viewItemPosition),
                            int(option.showDecorationSelected)};
    std::copy(fields, fields + 12, key.fields);
    key.colours.reserve(2 + QPalette::NColorRoles);
    key.colours << base << (option.backgroundBrush.style() == Qt::NoBrush ? 0 : brushKey(option.backgroundBrush) | 1);
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const QBrush &brush = option.palette.brush(QPalette::ColorRole(role));
        if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush)
            return false;
        key.colours << (brushKey(brush) ^ quint64(brush.style()));
    }
    return true;
}

} // namespace

bool OrqParallelStackViewItemDelegate::paintCachedCell(QPainter *painter, const QStyleOptionViewItem &cell,
                                                       const QModelIndex &index) const
{
    if (cell.rect.isEmpty() || !cell.widget)
        return false;
    const QImage::Format format = cacheableFormat(painter);
    if (format == QImage::Format_Invalid)
        return false;
    // The option as QStyledItemDelegate::paint completes it.
    QStyleOptionViewItem option = cell;
    initStyleOption(&option, index);
    TextCellKey key;
    if (!cellKey(painter, format, option, key))
        return false;
    const QImage *image = m_cache->find(key);
    if (!image) {
        QImage made = key.surface.image();
        if (made.isNull())
            return false;
        QPainter imagePainter(&made);
        key.surface.prepare(imagePainter);
        imagePainter.setFont(painter->font());
        imagePainter.translate(-option.rect.topLeft());
        // The viewport's base, which plainBase() found to be the option's.
        imagePainter.fillRect(option.rect, option.palette.brush(QPalette::Base));
        // What the view draws beneath each cell before its delegate.
        option.widget->style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &imagePainter, option.widget);
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &option, &imagePainter, option.widget);
        imagePainter.end();
        markOpaque(made);
        image = &m_cache->insert(key, made);
    }
    painter->drawImage(option.rect.topLeft(), *image);
    return true;
}

#include "moc_orqparallelstackviewitemdelegate.cpp"
