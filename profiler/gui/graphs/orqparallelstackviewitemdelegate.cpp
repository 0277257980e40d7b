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

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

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

void setTextColour(QPalette &palette, const QColor &colour)
{
    const QBrush brush(colour, Qt::SolidPattern);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Text, brush);
}

// The view's palette with another text colour, made once for each palette
// and colour, so that the cells of one colour share one palette (which the
// kept images' keys recognise by its cache key) instead of each making its
// own copy.
class ColouredPalettes
{
public:
    void apply(QPalette &palette, const QColor &colour)
    {
        const qint64 key = palette.cacheKey();
        const uint resolved = palette.resolve();
        const int group = int(palette.currentColorGroup());
        const QRgba64 rgba = colour.rgba64();
        for (const Entry &entry : m_entries) {
            if (entry.key == key && entry.resolved == resolved && entry.group == group && entry.colour == rgba
                && entry.spec == colour.spec()) {
                palette = entry.palette;
                return;
            }
        }
        if (m_entries.size() >= maxEntries)
            m_entries.clear();
        Entry entry{key, resolved, group, rgba, colour.spec(), palette};
        setTextColour(entry.palette, colour);
        m_entries.push_back(entry);
        palette = entry.palette;
    }

private:
    static constexpr std::size_t maxEntries = 64;
    struct Entry
    {
        qint64 key = 0;
        uint resolved = 0;
        int group = 0;
        QRgba64 colour = QRgba64::fromRgba64(0);
        QColor::Spec spec = QColor::Invalid;
        QPalette palette;
    };
    std::vector<Entry> m_entries;
};

quint64 brushKey(const QBrush &brush)
{
    return quint64(brush.color().rgba64());
}

} // namespace

// Everything besides the view's base beneath that shapes a painted cell.
struct OrqParallelStackViewItemDelegate::TextCellKey
{
    const void *widget = nullptr;
    const void *style = nullptr;
    CellSurface surface;
    QString text;
    QFont font;
    // state, features, alignments, decoration position and size, elision,
    // direction, check state, view item position, decoration selected.
    int fields[12] = {};
    // The view's base and the cell's own background.
    quint64 colours[2] = {};
    // Every colour of the palette's current group, shared by the cells of
    // one palette, and their hash.
    QVector<quint64> palette;
    uint paletteHash = 0;

    bool operator==(const TextCellKey &other) const
    {
        return widget == other.widget && style == other.style && surface == other.surface
            && std::equal(fields, fields + 12, other.fields) && std::equal(colours, colours + 2, other.colours)
            && paletteHash == other.paletteHash && palette == other.palette && text == other.text
            && font == other.font;
    }
};

uint qHash(const OrqParallelStackViewItemDelegate::TextCellKey &key, uint seed = 0)
{
    uint h = ::qHash(key.text, seed) ^ ::qHash(key.widget) ^ (uint(key.surface.size.width()) << 8)
             ^ uint(key.surface.size.height());
    h = qHashBits(key.fields, sizeof key.fields, h);
    h = qHashBits(key.colours, sizeof key.colours, h);
    return h ^ (key.paletteHash + 0x9e3779b9u + (h << 6) + (h >> 2));
}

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

    // The colours of the palette's current group for a key, false when a
    // brush is neither solid nor empty. The cells of a view mostly share
    // the view's palette: the colours of the last few palettes (by their
    // cache keys, which change with every change of a brush) are kept, so
    // that the columns whose every cell has a palette of its own (the
    // model's text colours) do not push out the shared one.
    bool paletteColours(const QPalette &palette, QVector<quint64> &colours, uint &hash)
    {
        const qint64 key = palette.cacheKey();
        const int group = int(palette.currentColorGroup());
        PaletteColours *found = nullptr;
        for (PaletteColours &kept : m_palettes) {
            if (kept.known && kept.key == key && kept.group == group)
                found = &kept;
        }
        if (!found) {
            found = std::min_element(std::begin(m_palettes), std::end(m_palettes),
                                     [](const PaletteColours &a, const PaletteColours &b) { return a.used < b.used; });
            found->known = true;
            found->key = key;
            found->group = group;
            found->usable = readPalette(palette, *found);
        }
        found->used = ++m_paletteClock;
        colours = found->colours;
        hash = found->hash;
        return found->usable;
    }

    ColouredPalettes colouredPalettes;

private:
    struct PaletteColours
    {
        bool known = false;
        bool usable = false;
        qint64 key = 0;
        int group = 0;
        quint64 used = 0;
        QVector<quint64> colours;
        uint hash = 0;
    };

    static bool readPalette(const QPalette &palette, PaletteColours &into)
    {
        QVector<quint64> colours;
        colours.reserve(QPalette::NColorRoles);
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const QBrush &brush = palette.brush(QPalette::ColorRole(role));
            if (brush.style() != Qt::SolidPattern && brush.style() != Qt::NoBrush)
                return false;
            colours << (brushKey(brush) ^ quint64(brush.style()));
        }
        into.colours = colours;
        into.hash = qHashBits(colours.constData(), std::size_t(colours.size()) * sizeof(quint64));
        return true;
    }

    QHash<TextCellKey, QImage> m_images;
    std::size_t m_bytes = 0;
    PaletteColours m_palettes[4];
    quint64 m_paletteClock = 0;
};

OrqParallelStackViewItemDelegate::OrqParallelStackViewItemDelegate(int mode)
    : SizeMemoDelegate(nullptr), m_mode(mode), m_cache(std::make_unique<CellCache>())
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
    // A tree's rows have their children under their first column: asked
    // of another column's cell, the model says it has none.
    if (model && (option.state & QStyle::State_Open) && isBlankColumn(m_mode, column)
        && model->hasChildren(index.siblingAtColumn(0)))
        return false;
    if (column == positionColumn(m_mode)) {
        option.textElideMode = Qt::ElideLeft;
        return true;
    }
    if (m_mode != CpuMode || column != 0 || !m_glyphDelegate)
        return true;
    const CategoryRef category = categoryOf(index);
    if (category && category->colourFunctionNames()) {
        m_cache->colouredPalettes.apply(option.palette, CpuTimeGlyphDataCategoryInfo::instance()->colour(category));
    } else if (isMPIFunction(index.data(Qt::DisplayRole).toString())) {
        m_cache->colouredPalettes.apply(option.palette, CpuTimeGlyphDataCategoryInfo::instance()->colour(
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
    if (!prepareOption(cell, index)) {
        paintBlankCell(painter, cell, index);
        return;
    }
    if (!m_cacheEnabled || !paintCachedCell(painter, cell, index))
        QStyledItemDelegate::paint(painter, cell, index);
}

void OrqParallelStackViewItemDelegate::paintBlankCell(QPainter *painter, const QStyleOptionViewItem &cell,
                                                      const QModelIndex &index) const
{
    // The cell's panel alone, as the style draws it beneath an item: a
    // selected row's colour runs on through its blank cells.
    QStyleOptionViewItem option = cell;
    initStyleOption(&option, index);
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, option.widget);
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

} // namespace

bool OrqParallelStackViewItemDelegate::cellKey(QPainter *painter, QImage::Format format,
                                               const QStyleOptionViewItem &option, TextCellKey &key) const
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
    key.colours[0] = base;
    key.colours[1] = option.backgroundBrush.style() == Qt::NoBrush ? 0 : brushKey(option.backgroundBrush) | 1;
    return m_cache->paletteColours(option.palette, key.palette, key.paletteHash);
}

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
