/*
 * Flattens time glyphs into arrays that are quick to compare and hash, and keeps finished cell
 * images so that a repeated paint can copy one. dense() gives the flat form, image() looks for a
 * picture of it under a key, and insert() stores one that was missing. Variants and images take
 * their ages from the same m_clock, so the smallest `used` is the least recent in either list.
 * m_images owns the entries while m_byHash only points at them, so the two must change together.
 * CellSurface and the free functions decide whether a cell can be drawn aside and set up the image
 * for it.
 */
#include "profiler/gui/graphs/timeglyphpaintcache.h"

#include "profiler/data/profile/glyphs/timeglyphdata.h"
#include "profiler/gui/categories/timeglyphdatacategoryinfo.h"

#include <QHashFunctions>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <utility>

namespace {

// Variants kept for recognising a glyph again: about the rows of a view.
constexpr int keptVariants = 64;

// Compares raw bytes, so T must have no padding; it is used with int, float and char. Identical
// NaNs count as equal here, and 0.0 differs from -0.0. The empty test keeps a null data() away
// from memcmp.
template<typename T>
bool sameBits(const std::vector<T> &a, const std::vector<T> &b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

template<typename T>
uint hashBits(const std::vector<T> &values, uint seed)
{
    return values.empty() ? seed : qHashBits(values.data(), values.size() * sizeof(T), seed);
}

// The position of each category in the stacking order, sorted by
// reference (a category listed twice counts at its first place), for
// walking a bin's map, which is ordered by reference, alongside it.
std::vector<std::pair<CategoryRef, int>> positionsByReference(const CategoryList &order)
{
    std::vector<std::pair<CategoryRef, int>> positions;
    positions.reserve(std::size_t(order.size()));
    for (int k = 0; k < order.size(); ++k)
        positions.emplace_back(order.at(k), k);
    // Equal references are sorted by place, so that unique, which keeps the first of a run, keeps
    // the earliest. With A before B by reference, the order A, B, A sorts to (A,0), (A,2), (B,1),
    // and (A,2) is then erased.
    std::sort(positions.begin(), positions.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return std::less<CategoryRef>()(a.first, b.first);
        return a.second < b.second;
    });
    positions.erase(std::unique(positions.begin(), positions.end(),
                                [](const auto &a, const auto &b) { return a.first == b.first; }),
                    positions.end());
    return positions;
}

// The summed categories added in the order of their references, as the
// shares' total adds them.
float totalByReference(const CategoryList &order, const std::vector<float> &sums)
{
    // Float addition rounds at every step, so the order of adding can change the result: 16777216
    // + 1 + 1 stays 16777216, while 1 + 1 + 16777216 gives 16777218. Sorting indices leaves `sums`
    // in stacking order.
    std::vector<int> byReference(std::size_t(order.size()));
    for (int k = 0; k < order.size(); ++k)
        byReference[std::size_t(k)] = k;
    std::sort(byReference.begin(), byReference.end(),
              [&order](int a, int b) { return std::less<CategoryRef>()(order.at(a), order.at(b)); });
    float sum = 0;
    for (int k : byReference)
        sum += sums[std::size_t(k)];
    return sum;
}

} // namespace

// The negated comparison also sends a NaN share to the empty text. A share of 0.04 gives "<0.1%"
// and 12.34 gives "12.3%".
QString glyphShareText(bool empty, float share)
{
    // A glyph whose windows hold no time (a function's self time when it
    // only calls) shows no share, as a share column leaves such a row blank.
    if (empty || !(share > 0))
        return QString();
    if (share < 0.1)
        return QStringLiteral("<0.1%");
    return QStringLiteral("%1%").arg(double(share), 0, 'f', 1);
}

DenseGlyph::DenseGlyph(const TimeGlyphData &glyph)
    : info(glyph.categoryInfo()), expectedSamples(glyph.expectedSamples), binCount(glyph.binCount())
{
    const bool empty = glyph.isEmpty();
    if (info)
        order = info->glyphOrder();
    // Without info the order is empty, so n is 0: the bins still fill windows, totals and
    // rescaled, but their rows hold no values and the share stays 0.
    const int n = order.size();
    const auto positions = positionsByReference(order);
    std::vector<float> sums(static_cast<std::size_t>(n));
    for (auto it = glyph.bins.begin(); it != glyph.bins.end(); ++it) {
        windows.push_back(it.window());
        totals.push_back(it->total);
        rescaled.push_back(it->rescaled ? 1 : 0);
        // Start of this bin's row, taken before the resize: with three categories the third bin
        // starts at 6. The resize fills the row with zeros, so only categories present in the bin
        // need writing.
        const std::size_t row = values.size();
        values.resize(row + std::size_t(n), 0.0f);
        // Both sequences rise by reference, so one pass over each is enough. If the stacking order
        // is C, A, B and the bin holds A = 2 and C = 5, the positions (A,1), (B,2), (C,0) turn it
        // into the row 5, 2, 0. A category outside the stacking order is skipped.
        auto position = positions.cbegin();
        for (auto value = it->values.cbegin(); value != it->values.cend(); ++value) {
            while (position != positions.cend() && std::less<CategoryRef>()(position->first, value.key()))
                ++position;
            if (position == positions.cend())
                break;
            if (position->first == value.key())
                values[row + std::size_t(position->second)] = value.value();
        }
        for (int k = 0; k < n; ++k)
            sums[std::size_t(k)] += values[row + std::size_t(k)];
    }
    if (!empty && info) {
        const float samples = float(expectedSamples) * (float(binCount) / float(binCount));
        // A category total of 25 against 200 samples is a share of 12.5. The divisor is at least
        // 1, so an expected count of zero does not divide by zero.
        share = 100.0f * totalByReference(order, sums) / (samples > 1 ? samples : 1.0f);
    }
    shareText = glyphShareText(empty, share);

    // Each step seeds the next, so the hash depends on all the arrays. The order, share and text
    // are not mixed in; operator== compares them itself.
    uint h = qHash(quintptr(info));
    h = qHash(expectedSamples, h) ^ uint(binCount);
    h = hashBits(windows, h);
    h = hashBits(totals, h);
    h = hashBits(rescaled, h);
    hash = hashBits(values, h);
}

int DenseGlyph::lowerBound(int window) const
{
    // Needs windows in ascending order. For windows 2, 5, 9, asking for 6 gives index 2, and
    // asking for 10 gives 3, the count, which is not a valid bin.
    return int(std::lower_bound(windows.begin(), windows.end(), window) - windows.begin());
}

bool DenseGlyph::operator==(const DenseGlyph &other) const
{
    // The hash comes first because it rejects nearly all different glyphs without touching the
    // arrays; equal hashes alone prove nothing, so the rest is still compared.
    return hash == other.hash && info == other.info && order == other.order
           && expectedSamples == other.expectedSamples && binCount == other.binCount
           && std::memcmp(&share, &other.share, sizeof share) == 0 && sameBits(windows, other.windows)
           && sameBits(totals, other.totals) && sameBits(rescaled, other.rescaled) && sameBits(values, other.values)
           && shareText == other.shareText;
}

std::size_t DenseGlyph::bytes() const
{
    // An estimate from element counts, used for the cache's budget. Storage behind the order and
    // the text is not included.
    return sizeof(*this) + windows.size() * sizeof(int) + totals.size() * sizeof(float) + rescaled.size()
           + values.size() * sizeof(float);
}

bool GlyphCellKey::operator==(const GlyphCellKey &other) const
{
    return surface == other.surface && colours == other.colours && settings == other.settings && font == other.font;
}

uint GlyphCellKey::hash() const
{
    // The font is left out: keys that differ only in font share a hash, and operator== tells them
    // apart. Every field mixed in here must also be compared there, or equal keys could land in
    // different buckets.
    const CellSurface &s = surface;
    uint h = qHash(s.size.width()) ^ (uint(s.size.height()) << 16);
    h = qHash(s.format, h) ^ uint(s.dpiX) ^ (uint(s.dpiY) << 8) ^ (uint(s.renderHints) << 12) ^ uint(s.layoutDirection);
    if (!colours.isEmpty())
        h = qHashBits(colours.constData(), std::size_t(colours.size()) * sizeof(quint64), h);
    if (!settings.isEmpty())
        h = qHashBits(settings.constData(), std::size_t(settings.size()) * sizeof(double), h);
    return h;
}

// The returned reference lives as long as a kept variant, m_transient or an image holds the dense
// glyph. A later call may drop the first two, so use it before asking for another glyph.
const DenseGlyph &TimeGlyphPaintCache::dense(const QVariant &value, const TimeGlyphData &glyph)
{
    ++m_clock;
    const void *data = value.constData();
    for (Variant &kept : m_variants) {
        // An address identifies the data because the kept variant holds it alive, so it cannot be
        // freed and reused for another glyph in the meantime.
        if (kept.value.userType() == value.userType() && kept.value.constData() == data) {
            kept.used = m_clock;
            return *kept.dense;
        }
    }
    auto made = std::make_shared<const DenseGlyph>(glyph);
    // Another's copy of the variant is what a later paint brings again; a
    // variant that shares its data with no one is not (the copy here would
    // also keep a glyph alive that its model has dropped).
    dropUnsharedVariants();
    // This copy takes part in the sharing, so isDetached() below is false only if someone besides
    // `value` and the cache could matter: for shared data the copy and `value` already make two
    // holders, while data stored inside the variant itself is never shared.
    Variant kept{value, made, m_clock};
    if (!kept.value.isDetached()) {
        if (int(m_variants.size()) >= keptVariants) {
            auto oldest = std::min_element(m_variants.begin(), m_variants.end(),
                                           [](const Variant &a, const Variant &b) { return a.used < b.used; });
            m_variants.erase(oldest);
        }
        m_variants.push_back(std::move(kept));
        return *m_variants.back().dense;
    }
    // Kept by the images only: one not found again makes a new one.
    m_transient = made;
    return *m_transient;
}

// A detached entry is the last holder of its data. Images made from it are unaffected, as they
// hold the dense glyph through their own pointer.
void TimeGlyphPaintCache::dropUnsharedVariants()
{
    m_variants.erase(std::remove_if(m_variants.begin(), m_variants.end(),
                                    [](const Variant &kept) { return kept.value.isDetached(); }),
                     m_variants.end());
}

const QImage *TimeGlyphPaintCache::image(const DenseGlyph &glyph, const GlyphCellKey &key)
{
    const uint hash = glyph.hash ^ key.hash();
    // Different cells can have the same combined hash, so every entry under it is compared in
    // full. The pointer test spares the array comparison when the glyph is the very same object.
    for (auto it = m_byHash.constFind(hash); it != m_byHash.cend() && it.key() == hash; ++it) {
        Image *entry = it.value();
        if ((entry->glyph.get() == &glyph || *entry->glyph == glyph) && entry->key == key) {
            entry->used = ++m_clock;
            return &entry->image;
        }
    }
    return nullptr;
}

// Does not look for an existing entry, so call image() first. The returned image stays valid until
// a later insert() trims it or clear() runs.
const QImage &TimeGlyphPaintCache::insert(const DenseGlyph &glyph, const GlyphCellKey &key, const QImage &image)
{
    // The dense glyph is shared with the variant that found it, when one did.
    std::shared_ptr<const DenseGlyph> owner;
    for (const Variant &kept : m_variants) {
        if (kept.dense.get() == &glyph)
            owner = kept.dense;
    }
    if (!owner && m_transient.get() == &glyph)
        owner = m_transient;
    if (!owner)
        owner = std::make_shared<const DenseGlyph>(glyph);
    // Each entry has its own allocation, so the pointers in m_byHash survive when m_images grows
    // or erases another entry.
    auto entry = std::make_unique<Image>();
    entry->glyph = owner;
    entry->key = key;
    entry->image = image;
    entry->used = ++m_clock;
    Image *added = entry.get();
    m_bytes += imageBytes(*added);
    m_byHash.insert(glyph.hash ^ key.hash(), added);
    m_images.push_back(std::move(entry));
    // The new entry has the highest clock value and trim() stops at one image, so `added` is still
    // there afterwards, even if it alone exceeds the budget.
    trim();
    return added->image;
}

// trim() subtracts what insert() added, so an entry's size must not change while it is kept. A
// dense glyph shared by several images is counted for each of them.
std::size_t TimeGlyphPaintCache::imageBytes(const Image &image)
{
    return sizeof(Image) + std::size_t(image.image.sizeInBytes()) + image.glyph->bytes();
}

void TimeGlyphPaintCache::trim()
{
    // The newest image always stays.
    while (m_bytes > m_byteBudget && m_images.size() > 1) {
        auto oldest = std::min_element(m_images.begin(), m_images.end(),
                                       [](const auto &a, const auto &b) { return a->used < b->used; });
        Image *entry = oldest->get();
        const uint hash = entry->glyph->hash ^ entry->key.hash();
        // The hash entry and the byte count are settled first, because erasing from m_images
        // destroys the entry they are read from.
        m_byHash.remove(hash, entry);
        m_bytes -= imageBytes(*entry);
        m_images.erase(oldest);
    }
}

void TimeGlyphPaintCache::clear()
{
    m_byHash.clear();
    m_images.clear();
    m_variants.clear();
    m_transient.reset();
    m_bytes = 0;
}

// Needs an active painter, since its device supplies the resolution.
CellSurface CellSurface::of(QPainter *painter, QImage::Format format, QSize size)
{
    CellSurface surface;
    surface.size = size;
    surface.format = int(format);
    surface.dpiX = painter->device()->logicalDpiX();
    surface.dpiY = painter->device()->logicalDpiY();
    surface.renderHints = int(painter->renderHints());
    surface.layoutDirection = int(painter->layoutDirection());
    return surface;
}

bool CellSurface::operator==(const CellSurface &other) const
{
    return size == other.size && format == other.format && dpiX == other.dpiX && dpiY == other.dpiY
           && renderHints == other.renderHints && layoutDirection == other.layoutDirection;
}

QImage CellSurface::image() const
{
    // The new image's pixels are uninitialised, so the drawing must cover all of them.
    QImage made(size, QImage::Format(format));
    // Images store whole dots per metre: 96 dpi becomes 3780, which reads back as 96. The check
    // below rejects a resolution that does not survive this.
    made.setDotsPerMeterX(qRound(dpiX / 0.0254));
    made.setDotsPerMeterY(qRound(dpiY / 0.0254));
    if (made.isNull() || made.logicalDpiX() != dpiX || made.logicalDpiY() != dpiY)
        return QImage();
    return made;
}

void markOpaque(QImage &image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return;
        }
    }
    // Both formats use 32 bits per pixel, so only the label changes. One translucent pixel is
    // enough to leave the image as it was.
    image.reinterpretAsFormat(QImage::Format_RGB32);
}

void CellSurface::prepare(QPainter &imagePainter) const
{
    imagePainter.setRenderHints(QPainter::RenderHints(renderHints));
    imagePainter.setLayoutDirection(Qt::LayoutDirection(layoutDirection));
}

QImage::Format cacheableFormat(QPainter *painter)
{
    QPaintEngine *engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice())
        return QImage::Format_Invalid;
    if (painter->opacity() != 1.0 || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return QImage::Format_Invalid;
    // A shift of 10 pixels passes and one of 10.5 does not, since a fractional shift would change
    // antialiased edges.
    const QTransform transform = painter->deviceTransform();
    if (transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx())
        || transform.dy() != std::floor(transform.dy()))
        return QImage::Format_Invalid;
    // The engine's device can differ from the painter's, as when a widget is drawn through a
    // backing image. The type check has to precede the cast to QImage below.
    QPaintDevice *target = engine->paintDevice();
    if (target->devType() != QInternal::Image || target->devicePixelRatioF() != 1.0
        || painter->device()->devicePixelRatioF() != 1.0)
        return QImage::Format_Invalid;
    const QImage::Format format = static_cast<const QImage *>(target)->format();
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return format;
    default:
        return QImage::Format_Invalid;
    }
}
