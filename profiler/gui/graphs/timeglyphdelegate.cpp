/*
 * Paints time glyphs into cells, through images kept in m_cache or straight onto the painter, and
 * converts between pixels and bins. paint() takes the glyph out of the display value and tries
 * paintCachedCell() first; when that declines, it fills the background and calls drawGlyphCell().
 * Both paths end in drawDenseGlyph() and share the same geometry methods. paintIndexes() and
 * indexesToolTipText() first merge several indexes in MergedGlyphs and do not use the cache. A
 * setting that changes a cell's pixels must enter cellKey() or clear the cache, or stale images
 * would be shown.
 */
#include "profiler/gui/graphs/timeglyphdelegate.h"

#include "common/texthelpers.h"
#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/data/profile/glyphs/gpumemorytransfertimeglyphdata.h"
#include "profiler/data/profile/glyphs/gputimeglyphdata.h"
#include "profiler/data/profile/glyphs/regionstimeglyphdata.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"
#include "profiler/gui/graphs/linerunglyphs.h"
#include "profiler/gui/graphs/timeglyphpaintcache.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// The share text's widest form: the room kept for it.
const char shareTextTemplate[] = "9999.0%";

// Caps a preferred width at a quarter of the primary screen.
int capToScreen(int width)
{
    // On a screen 1920 pixels wide the cap is 480. Without a primary screen the width stays as it
    // is.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return std::min(width, screen->availableGeometry().width() / 4);
    return width;
}

// The glyphs of a list of indexes, summed per kind.
struct MergedGlyphs
{
    CpuTimeGlyphData cpu;
    GpuTimeGlyphData gpu;
    GpuMemoryTransferTimeGlyphData memoryTransfer;
    RegionsTimeGlyphData regions;

    // The glyphs of the indexes merged; a model of lines that has a glyph
    // of its own for the run of rows gives the CPU or regions part.
    MergedGlyphs(const QList<QModelIndex> &indexes, bool withMemoryTransfers)
    {
        // Only the first index's model is asked, so the indexes are taken to belong to one model.
        const auto *lines = indexes.isEmpty() ? nullptr : dynamic_cast<const LineRunGlyphs *>(indexes.first().model());
        QVariant run;
        // The run is named by the rows of the first and last index alone, so the list has to be in
        // row order without gaps for the run to match it.
        const bool ownRun = lines && lines->runGlyph(indexes.first().row(), indexes.last().row(), run);
        // With a run glyph the rows' own CPU and regions glyphs are left out, else their time
        // would count twice. GPU and memory transfer glyphs still come from the rows.
        for (const QModelIndex &index : indexes)
            add(index.data(Qt::DisplayRole), withMemoryTransfers, !ownRun);
        if (ownRun)
            add(run, withMemoryTransfers, true);
    }

    void add(const QVariant &value, bool withMemoryTransfers, bool withCpuAndRegions)
    {
        // The first kind the value converts to decides, even when that glyph is then skipped as
        // empty or unwanted.
        if (value.canConvert<CpuTimeGlyphData>()) {
            const CpuTimeGlyphData glyph = value.value<CpuTimeGlyphData>();
            if (withCpuAndRegions && !glyph.isEmpty())
                cpu.add(glyph);
        } else if (value.canConvert<GpuTimeGlyphData>()) {
            const GpuTimeGlyphData glyph = value.value<GpuTimeGlyphData>();
            if (!glyph.isEmpty())
                gpu.add(glyph);
        } else if (value.canConvert<GpuMemoryTransferTimeGlyphData>()) {
            // Memory transfers are not summed: the last one stands.
            const GpuMemoryTransferTimeGlyphData glyph = value.value<GpuMemoryTransferTimeGlyphData>();
            if (withMemoryTransfers && !glyph.isEmpty())
                memoryTransfer = glyph;
        } else if (value.canConvert<RegionsTimeGlyphData>()) {
            const RegionsTimeGlyphData glyph = value.value<RegionsTimeGlyphData>();
            if (withCpuAndRegions && !glyph.isEmpty())
                regions.add(glyph);
        }
    }
};

// The categories of a glyph's information in stacking order, found by
// reference, for summing bins per category without a map per column.
struct CategoryIndex
{
    explicit CategoryIndex(const TimeGlyphDataCategoryInfo *info) : order(info->glyphOrder())
    {
        position.reserve(order.size());
        // Inserting replaces an earlier entry, so going backwards leaves a category that occurs
        // twice at its first position.
        for (int k = order.size() - 1; k >= 0; --k)
            position.insert(order.at(k), k);
    }

    // Adds the category values of a bin into sums (one per category).
    void add(const TimeGlyphBin &bin, QVector<float> &sums) const
    {
        for (auto value = bin.values.cbegin(); value != bin.values.cend(); ++value) {
            // A category missing from the order has no slot in sums and is left out of the total
            // as well. sums must hold order.size() entries.
            const int k = position.value(value.key(), -1);
            if (k >= 0)
                sums[k] += value.value();
        }
    }

    // The sums added as CategoryShares::total adds its entries: in the
    // order of the category references.
    float total(const QVector<float> &sums) const
    {
        QVector<int> byReference(order.size());
        for (int k = 0; k < order.size(); ++k)
            byReference[k] = k;
        // Float addition depends on its order, so the sums are added by sorted reference and not
        // by stacking position; another order could change the last bits of the share.
        std::sort(byReference.begin(), byReference.end(),
                  [this](int a, int b) { return std::less<CategoryRef>()(order.at(a), order.at(b)); });
        float sum = 0;
        for (int k : byReference)
            sum += sums.at(k);
        return sum;
    }

    CategoryList order;
    QHash<CategoryRef, int> position;
};

// The glyph a display value holds, tested in the order CPU, GPU, GPU
// memory transfer, regions: the variant's own when it is of that type, else
// a converted copy kept in `copy`; null for none.
template<typename Glyph>
bool glyphOfType(const QVariant &value, const TimeGlyphData *&glyph, std::unique_ptr<TimeGlyphData> &copy)
{
    if (!value.canConvert<Glyph>())
        return false;
    if (value.userType() == qMetaTypeId<Glyph>()) {
        // This points into the variant's own storage and copies no bins, so the variant must
        // outlive the glyph pointer and stay unchanged meanwhile.
        glyph = static_cast<const Glyph *>(value.constData());
    } else {
        copy = std::make_unique<Glyph>(value.value<Glyph>());
        glyph = copy.get();
    }
    return true;
}

const TimeGlyphData *glyphOf(const QVariant &value, std::unique_ptr<TimeGlyphData> &copy)
{
    const TimeGlyphData *glyph = nullptr;
    // The short-circuit stops at the first kind that fits, so copy is filled at most once. When
    // none fits, glyph stays null and the caller paints only the background.
    glyphOfType<CpuTimeGlyphData>(value, glyph, copy) || glyphOfType<GpuTimeGlyphData>(value, glyph, copy)
        || glyphOfType<GpuMemoryTransferTimeGlyphData>(value, glyph, copy)
        || glyphOfType<RegionsTimeGlyphData>(value, glyph, copy);
    return glyph;
}

quint64 colourKey(const QColor &colour)
{
    // The 64-bit form keeps 16 bits per channel, so two colours that differ only below 8 bits
    // still get different keys.
    return quint64(colour.rgba64());
}

} // namespace

TimeGlyphDelegate::TimeGlyphDelegate(OrqNomenclature *nomenclature, QObject *parent)
    : Scrivel::MultiIndexAbstractItemDelegate(parent), m_nomenclature(nomenclature)
{
}

int TimeGlyphDelegate::cachedImageCount() const
{
    return m_cache->imageCount();
}

TimeGlyphDelegate::~TimeGlyphDelegate() = default;

QFont TimeGlyphDelegate::defaultFont()
{
    QFont font;
    // 100 is the normal, unstretched width.
    font.setStretch(100);
    return font;
}

// ---- Settings ------------------------------------------------------------------

void TimeGlyphDelegate::setFont(const QFont &font, int expectedBinCount)
{
    m_font = font;
    m_expectedBinCount = expectedBinCount;
    // The other setters need no clearing: what they change is either part of the cell key, tested
    // before the cache is asked, or not painted at all.
    m_cache->clear();
}

void TimeGlyphDelegate::setNomenclature(OrqNomenclature *nomenclature)
{
    // Held in a QPointer, which turns null by itself when the nomenclature is destroyed.
    m_nomenclature = nomenclature;
}

void TimeGlyphDelegate::setZoom(bool enabled, double factor)
{
    m_zoomEnabled = enabled;
    // Written so that a NaN factor fails the comparison and becomes 1 too.
    m_zoomFactor = factor > 1 ? factor : 1.0;
}

void TimeGlyphDelegate::setBinRange(bool enabled, int first, int last)
{
    // The range is stored unchecked; binWindow() derives the count from it, and a last bin before
    // the first makes that count zero or negative.
    m_binRangeEnabled = enabled;
    m_firstBin = first;
    m_lastBin = last;
}

// ---- Shares --------------------------------------------------------------------

// CategoryShares::accumulate over all bins and its total, summed in the same
// order without building the map.
float TimeGlyphDelegate::share(const TimeGlyphData &glyph)
{
    const TimeGlyphDataCategoryInfo *info = glyph.categoryInfo();
    if (glyph.isEmpty() || !info)
        return 0;
    // The samples the whole range stands for.
    const float samples = float(glyph.expectedSamples) * (float(glyph.binCount()) / float(glyph.binCount()));
    const CategoryIndex categories(info);
    QVector<float> sums(categories.order.size());
    for (auto it = glyph.bins.begin(); it != glyph.bins.end(); ++it)
        categories.add(*it, sums);
    // The divisor never falls below 1, which rules out a division by zero. With 200 expected
    // samples and bins that sum to 50 the share is 25.
    return 100.0f * categories.total(sums) / (samples > 1 ? samples : 1.0f);
}

QString TimeGlyphDelegate::shareText(const TimeGlyphData &glyph)
{
    if (glyph.isEmpty())
        return QString();
    return glyphShareText(false, share(glyph));
}

// ---- Geometry ------------------------------------------------------------------

int TimeGlyphDelegate::shareTextWidth() const
{
    if (!m_showShareText)
        return 0;
    // A fixed template is measured instead of the actual text, so that every row keeps the same
    // room and the glyphs line up below each other.
    return QFontMetrics(m_font).horizontalAdvance(QLatin1String(shareTextTemplate));
}

int TimeGlyphDelegate::preferredWidth() const
{
    // Multiplying before dividing keeps the fraction in integer arithmetic: 100 bins give 170
    // pixels, and 33 give 56.
    const int width = shareTextWidth() + m_expectedBinCount * 170 / 100 + (m_margin ? 4 : 0);
    return capToScreen(width);
}

int TimeGlyphDelegate::leastWidth() const
{
    // The room glyphRect takes around the glyph.
    const int text = m_showShareText ? shareTextWidth() + 2 : 0;
    // With a text width of 40 and margins this is 42 + 4 + 24 = 70 pixels, unless the preferred
    // width is smaller, as it can be for few bins or a narrow screen.
    return std::min(preferredWidth(), text + (m_margin ? 4 : 0) + leastGlyphWidth);
}

QRect TimeGlyphDelegate::glyphRect(const QRect &cell) const
{
    // For a cell 100 pixels wide at x 0, a text width of 40, margins and the text on the left, the
    // glyph starts at 0 + 42 + 2 = 44 and is 100 - 4 - 42 = 54 wide, which leaves two pixels free
    // on the right. A narrow cell can give a negative width; drawDenseGlyph() then draws nothing.
    const int t = shareTextWidth();
    int left = cell.left();
    if (m_showShareText && !m_shareTextOnRight)
        left += t + 2;
    if (m_margin)
        left += 2;
    const int height = m_margin ? cell.height() - 2 : cell.height();
    const int top = cell.top() + (cell.height() - height) / 2;
    int width = m_margin ? cell.width() - 4 : cell.width();
    if (m_showShareText)
        width -= t + 2;
    return QRect(left, top, width, height);
}

TimeGlyphDelegate::BinWindow TimeGlyphDelegate::binWindow(int binCount) const
{
    // Both ends are inclusive, hence the + 1: bins 10 to 19 make a window of 10. The range is not
    // clipped to binCount.
    if (m_binRangeEnabled)
        return BinWindow{m_firstBin, m_lastBin - m_firstBin + 1};
    return BinWindow{0, binCount};
}

int TimeGlyphDelegate::xForBin(const QRect &cell, int binCount, int bin) const
{
    const QRect glyph = glyphRect(cell);
    const BinWindow window = binWindow(binCount);
    if (window.count <= 0)
        return glyph.left();
    // Bins before the window land on the glyph's left edge. In a glyph 100 pixels wide that shows
    // 50 bins from 0, bin 25 starts 50 pixels in.
    const double offset = double(glyph.width()) * double(std::max(0, bin - window.first)) / double(window.count);
    return int(std::round(double(glyph.left()) + offset));
}

int TimeGlyphDelegate::binAtX(const QRect &cell, int binCount, int x) const
{
    const QRect glyph = glyphRect(cell);
    const BinWindow window = binWindow(binCount);
    if (window.count == 0)
        return 0;
    // A glyph without width has every pixel at its first bin.
    const double offset =
        glyph.width() > 0 ? std::floor(double(x - glyph.left()) * double(window.count) / double(glyph.width())) : 0.0;
    // With 50 bins from bin 10 over 100 pixels, the pixel 25 from the left gives floor(12.5) = 12
    // and so bin 22. The value stays a double until it is clamped, so a pixel far outside the cell
    // cannot overflow the int.
    const double bin = double(window.first) + offset;
    if (bin <= 0)
        return 0;
    return int(std::min(bin, double(binCount - 1)));
}

void TimeGlyphDelegate::binsForColumn(int first, int count, int width, int column, int &b0, int &b1)
{
    // Each column ends where the next one begins, so no bin is lost or counted in two columns when
    // there are more bins than pixels: 10 bins over 4 columns give 0-1, 2-4, 5-6 and 7-9. The
    // 64-bit product avoids overflow. The width must not be zero.
    b0 = first + int(qint64(count) * column / width);
    b1 = first + int(qint64(count) * (column + 1) / width);
    // With more pixels than bins, neighbouring columns repeat a bin: 3 bins over 10 columns show
    // bin 0 in columns 0 to 3, and column 0 would be empty without this step.
    if (b1 == b0)
        b1 = b0 + 1;
}

// ---- Painting ------------------------------------------------------------------

void TimeGlyphDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A node's glyph shows only while it is collapsed; a selected row's
    // colour still fills the cell.
    if ((option.state & QStyle::State_Open) && (option.state & QStyle::State_Children)) {
        // The background is left untouched when the row is not selected.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, backgroundBrush(index, option.palette, true));
        return;
    }
    // The clip, pens and fonts set from here on, including the font cellKey() sets, are undone by
    // the restore() at the end.
    painter->save();
    painter->setClipping(true);
    // A zoomed or shifted bar can reach past the cell, and the clip cuts it off there.
    painter->setClipRegion(QRegion(option.rect), Qt::ReplaceClip);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &palette = option.palette;
    const QBrush background = backgroundBrush(index, palette, selected);
    // Kept in a local variable because the glyph pointer may refer to data inside it until the
    // cell is painted.
    const QVariant value = index.data(Qt::DisplayRole);
    std::unique_ptr<TimeGlyphData> copy;
    const TimeGlyphData *glyph = glyphOf(value, copy);
    const bool drawn = glyph && m_cacheEnabled && paintCachedCell(painter, option.rect, value, *glyph, background,
                                                                   palette, selected);
    // A cached image already contains the background, so it is filled here only when the cell is
    // drawn in place.
    if (!drawn) {
        painter->fillRect(option.rect, background);
        if (glyph)
            drawGlyphCell(painter, option, *glyph, option.rect, palette, selected);
    }
    painter->restore();
}

// The key of everything besides the glyph that shapes the cell.
bool TimeGlyphDelegate::cellKey(QPainter *painter, QImage::Format format, const QRect &cell, const QColor &background,
                                const DenseGlyph &glyph, const QPalette &palette, bool selected,
                                GlyphCellKey &key) const
{
    key.surface = CellSurface::of(painter, format, cell.size());
    // Room for the cell background, the text colour and the glyph background, plus two colours per
    // category: 7 for two categories.
    key.colours.reserve(3 + 2 * glyph.categoryCount());
    // The resolved colours are stored, not the palette roles, so a new palette, a selection or a
    // switch to window colours finds another image without any clearing.
    key.colours << colourKey(background) << colourKey(palette.color(palette.currentColorGroup(), shareTextRole(selected)));
    if (glyph.info) {
        key.colours << colourKey(glyph.info->backgroundColour());
        for (CategoryRef category : glyph.order)
            key.colours << colourKey(glyph.info->colour(category)) << colourKey(glyph.info->rescaledColour(category));
    }
    // Each setting that moves or resizes something in the cell belongs in this list. The cursor is
    // among them, so moving it asks for another image.
    key.settings = {double(m_showShareText), double(m_shareTextOnRight), double(m_margin), double(m_cursorBin),
                    double(m_verticalOffset), double(m_zoomEnabled), m_zoomFactor, double(m_binRangeEnabled),
                    double(m_firstBin), double(m_lastBin)};
    if (m_showShareText) {
        // The font is read back from the painter because setFont() may resolve it against the
        // paint device; the result is what the text is really drawn with.
        painter->setFont(m_font);
        key.font = painter->font();
    }
    return true;
}

// The cell drawn once into an image of its size and copied in on every
// paint; false (nothing drawn) where the copy would not give the same pixels
// as drawing the cell in place.
bool TimeGlyphDelegate::paintCachedCell(QPainter *painter, const QRect &cell, const QVariant &value,
                                        const TimeGlyphData &glyph, const QBrush &background,
                                        const QPalette &palette, bool selected) const
{
    // These cells have no glyph to keep. paint() then falls back to its own path, which fills the
    // background and draws no bars.
    if (glyph.isEmpty() || (!m_paintInsignificant && glyph.isInsignificant()) || cell.isEmpty())
        return false;
    // An image replaces what lies under the cell. A translucent background would have to blend
    // with it, and a patterned one depends on the position of the cell.
    if (background.style() != Qt::SolidPattern || background.color().alpha() != 255)
        return false;
    const QImage::Format format = cacheableFormat(painter);
    if (format == QImage::Format_Invalid)
        return false;
    // The dense form carries the bins and the share text, and it is also what the images are
    // looked up by.
    const DenseGlyph &dense = m_cache->dense(value, glyph);
    GlyphCellKey key;
    cellKey(painter, format, cell, background.color(), dense, palette, selected, key);
    const QImage *image = m_cache->image(dense, key);
    if (!image) {
        QImage made = key.surface.image();
        // A null image cannot be painted on, so the cell is drawn in place.
        if (made.isNull())
            return false;
        QPainter imagePainter(&made);
        key.surface.prepare(imagePainter);
        if (m_showShareText) {
            // The share text's font as the cell's painter resolves it.
            imagePainter.setFont(m_font);
            // The image may resolve the font differently from the cell's painter. The painter's
            // font is then set outright, and if even that does not match, the text could differ in
            // its pixels and the cell is not cached.
            if (!(imagePainter.font() == key.font))
                imagePainter.setFont(key.font);
            if (!(imagePainter.font() == key.font))
                return false;
        }
        // Lets the drawing code go on using the cell's own coordinates: a cell at (300, 40) lands
        // at (0, 0) of the image.
        imagePainter.translate(-cell.topLeft());
        imagePainter.fillRect(cell, background);
        const QRect rect = glyphRect(cell);
        drawDenseGlyph(&imagePainter, rect, dense);
        // drawShareText() would set m_font again and undo the font matched above.
        drawShareTextInFont(&imagePainter, dense.shareText, cell, rect, palette, selected);
        // Painting has to end before the image is changed and stored.
        imagePainter.end();
        markOpaque(made);
        image = &m_cache->insert(dense, key, made);
    }
    painter->drawImage(cell.topLeft(), *image);
    return true;
}

void TimeGlyphDelegate::paintIndexes(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QList<QModelIndex> &indexes) const
{
    painter->save();
    painter->setClipping(true);
    painter->setClipRegion(QRegion(option.rect), Qt::ReplaceClip);
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &palette = option.palette;
    // The first index stands for the whole cell; with no indexes an invalid one yields no
    // background of its own, and the palette decides.
    drawBackground(painter, option, indexes.isEmpty() ? QModelIndex() : indexes.first(), option.rect, palette,
                   selected);
    const MergedGlyphs merged(indexes, true);
    // If no kind has data this stays on the empty CPU glyph, for which drawGlyphCell() returns at
    // once, leaving the plain background.
    const TimeGlyphData *glyph = &merged.cpu;
    if (merged.cpu.isEmpty()) {
        if (!merged.regions.isEmpty())
            glyph = &merged.regions;
        else if (!merged.gpu.isEmpty())
            glyph = &merged.gpu;
        else if (!merged.memoryTransfer.isEmpty())
            glyph = &merged.memoryTransfer;
    }
    drawGlyphCell(painter, option, *glyph, option.rect, palette, selected);
    painter->restore();
}

QString TimeGlyphDelegate::indexesToolTipText(const QList<QModelIndex> &indexes) const
{
    // Memory transfers are left out here, since the tooltip has no section for them.
    const MergedGlyphs merged(indexes, false);
    struct Section
    {
        const TimeGlyphData *glyph;
        QString heading;
    };
    const Section sections[] = {
        {&merged.cpu, tr("Host:")},
        {&merged.gpu, tr("GPU:")},
        {&merged.regions, tr("Regions:")},
    };
    int present = 0;
    for (const Section &section : sections)
        present += section.glyph->isEmpty() ? 0 : 1;
    // A single kind needs no heading to tell it apart.
    const bool headed = present >= 2;
    QString text;
    bool written = false;
    for (const Section &section : sections) {
        if (section.glyph->isEmpty())
            continue;
        // The blank line goes between sections only, so the text neither starts nor ends with one.
        if (written)
            text += QStringLiteral("<br/><br/>");
        if (headed)
            text += htmlBold(section.heading) + QStringLiteral("<br/>");
        text += section.glyph->tooltip(m_nomenclature.data(), TimeGlyphSiteBlock);
        written = true;
    }
    return text;
}

QBrush TimeGlyphDelegate::backgroundBrush(const QModelIndex &index, const QPalette &palette, bool selected) const
{
    // The selection wins over a colour the model gives the row.
    if (selected)
        return palette.brush(palette.currentColorGroup(), QPalette::Highlight);
    const QVariant background = index.data(Qt::BackgroundRole);
    if (background.isValid() && background.canConvert<QColor>())
        return QBrush(background.value<QColor>(), Qt::SolidPattern);
    return palette.brush(palette.currentColorGroup(), m_windowColours ? QPalette::Window : QPalette::Base);
}

void TimeGlyphDelegate::drawBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                       const QModelIndex &index, const QRect &cell, const QPalette &palette,
                                       bool selected) const
{
    Q_UNUSED(option);
    painter->fillRect(cell, backgroundBrush(index, palette, selected));
}

void TimeGlyphDelegate::drawGlyphCell(QPainter *painter, const QStyleOptionViewItem &option,
                                      const TimeGlyphData &glyph, const QRect &cell, const QPalette &palette,
                                      bool selected) const
{
    Q_UNUSED(option);
    if (glyph.isEmpty())
        return;
    if (!m_paintInsignificant && glyph.isInsignificant())
        return;
    const QRect rect = glyphRect(cell);
    // The dense form is built anew on each call, which is the cost paintCachedCell() saves.
    const DenseGlyph dense(glyph);
    drawDenseGlyph(painter, rect, dense);
    drawShareText(painter, dense.shareText, cell, rect, palette, selected);
}

// The column stacks are CategoryShares::accumulate and colourStops over the
// column's bins, worked out here in one forward pass over the dense bins:
// the per-category sums are added in the same order, so the heights are the
// same to the last bit, without a map per column.
void TimeGlyphDelegate::drawDenseGlyph(QPainter *painter, const QRect &rect, const DenseGlyph &glyph) const
{
    const BinWindow window = binWindow(glyph.binCount);
    const int x = rect.left();
    const int y = rect.top();
    const int w = rect.width();
    const int h = rect.height();
    const TimeGlyphDataCategoryInfo *info = glyph.info;
    // Also protects the divisions by width and by window count in binsForColumn() and
    // drawCursor().
    if (window.count <= 0 || w <= 0 || h <= 0 || !info)
        return;
    painter->save();
    painter->fillRect(rect, info->backgroundColour());

    const int n = glyph.categoryCount();
    QVector<QColor> colours(n);
    QVector<QColor> rescaledColours(n);
    for (int k = 0; k < n; ++k) {
        colours[k] = info->colour(glyph.order.at(k));
        rescaledColours[k] = info->rescaledColour(glyph.order.at(k));
    }
    std::vector<float> shares(static_cast<std::size_t>(n));
    QVector<GlyphColourStop> stack(n);

    const int stored = int(glyph.windows.size());
    // The scan below relies on the stored window numbers rising; bins without an entry simply add
    // nothing.
    int next = glyph.lowerBound(window.first);
    for (int c = x; c < x + w; ++c) {
        int b0 = 0;
        int b1 = 0;
        binsForColumn(window.first, window.count, w, c - x, b0, b1);
        // b0 never falls from one column to the next, so next only moves forward and the stored
        // bins are walked once for the whole glyph.
        while (next < stored && glyph.windows[std::size_t(next)] < b0)
            ++next;
        float sum = 0;
        bool rescaled = false;
        std::fill(shares.begin(), shares.end(), 0.0f);
        // A separate index is used because the next column may need the same bins again when the
        // glyph is wider than its bin count.
        for (int i = next; i < stored && glyph.windows[std::size_t(i)] < b1; ++i) {
            sum += glyph.totals[std::size_t(i)];
            // One rescaled bin is enough to give the whole column the rescaled colours.
            rescaled = rescaled || glyph.rescaled[std::size_t(i)];
            // The values lie bin after bin with n floats each: with 4 categories, entry 2 starts
            // at 8.
            const float *values = glyph.values.data() + std::size_t(i) * std::size_t(n);
            for (int k = 0; k < n; ++k)
                shares[std::size_t(k)] += values[k];
        }
        // A NaN sum is drawn too.
        if (sum == 0)
            continue;
        // Every column with samples is stretched to the full height, so it shows proportions and
        // not load. With a height of 16, shares of 2 and 6 give a scale of 2 and cumulative
        // heights of 4 and 16.
        const float scale = float(h) / sum;
        float running = 0;
        for (int k = 0; k < n; ++k) {
            // Rounding in the additions could lift the running sum above the column's total, and
            // the bar above the glyph; min() prevents that.
            running = std::min(sum, running + shares[std::size_t(k)]);
            stack[k] = GlyphColourStop{rescaled ? rescaledColours.at(k) : colours.at(k), int(running * scale)};
        }
        drawColumn(painter, stack, c, y, h);
    }
    // Drawn last, so that the bars do not cover the cursor line.
    drawCursor(painter, window.first, x, w, y, h, window.count);
    painter->restore();
}

void TimeGlyphDelegate::drawColumn(QPainter *painter, const QVector<GlyphColourStop> &stack, int x, int y,
                                   int h) const
{
    const int d = m_verticalOffset;
    // The last category first; each later segment is shorter and drawn over
    // the earlier ones, so category k fills the rows between the cumulative
    // heights of k - 1 and k.
    for (int k = stack.size() - 1; k >= 0; --k) {
        // For cumulative heights 4, 4 and 10 the third category paints 10 pixels, the second has
        // none of its own and is skipped, and the first paints its 4 over the lower end.
        const GlyphColourStop &stop = stack.at(k);
        // A category without pixels of its own draws nothing.
        if (stop.height == 0 || (k > 0 && stack.at(k - 1).height == stop.height))
            continue;
        // Zoom stretches the bar upwards from its fixed base: a height of 10 at a factor of 1.5
        // becomes 15.
        const int hh = m_zoomEnabled ? int(std::round(stop.height * m_zoomFactor)) : stop.height;
        // The one-pixel line from y + h + d - 1 up to y + h + d - hh.
        painter->fillRect(QRect(x, y + h + d - hh, 1, hh), stop.colour);
    }
}

void TimeGlyphDelegate::drawCursor(QPainter *painter, int first, int x, int w, int y, int h, int count) const
{
    // Covers both the absent cursor, which is negative, and one that lies before the first visible
    // bin.
    const int rel = m_cursorBin - first;
    if (rel < 0)
        return;
    // Bin 40 of 100 in a glyph 50 pixels wide lies 20 pixels in. count must be positive, which
    // drawDenseGlyph() has checked.
    const int cx = x + int(qint64(rel) * w / count);
    painter->setPen(QColor(Qt::black));
    painter->drawLine(cx, y + h, cx, y);
}

void TimeGlyphDelegate::drawShareText(QPainter *painter, const QString &text, const QRect &cell, const QRect &glyph,
                                      const QPalette &palette, bool selected) const
{
    if (!m_showShareText)
        return;
    painter->setFont(m_font);
    drawShareTextInFont(painter, text, cell, glyph, palette, selected);
}

QPalette::ColorRole TimeGlyphDelegate::shareTextRole(bool selected) const
{
    // cellKey() and drawShareTextInFont() both take the role from here, so the colour in the key
    // is the one the text is painted with.
    if (selected)
        return QPalette::HighlightedText;
    return m_windowColours ? QPalette::Dark : QPalette::Text;
}

void TimeGlyphDelegate::drawShareTextInFont(QPainter *painter, const QString &text, const QRect &cell,
                                            const QRect &glyph, const QPalette &palette, bool selected) const
{
    if (!m_showShareText)
        return;
    painter->setPen(palette.color(palette.currentColorGroup(), shareTextRole(selected)));
    const int m = m_margin ? 2 : 0;
    // In a cell 100 pixels wide at x 0, with a text width of 40 and margins, the box covers pixels
    // 2 to 41 on the left or 60 to 99 on the right, in both cases clear of the glyph.
    const int left = m_shareTextOnRight ? glyph.left() + glyph.width() + m + 2 : cell.left() + m;
    const QRect box(left, cell.top(), shareTextWidth(), cell.height());
    // Aligned to the right so that the percent signs of all rows stand below each other.
    painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
}

#include "moc_timeglyphdelegate.cpp"
