#pragma once

// What the time glyph painter keeps between paints.
//
// DenseGlyph is a glyph as the painter reads it: the stored non-empty bins
// in window order, each with its total, its rescaled flag and one value per
// category of the glyph's stacking order (0 where the bin has none), with
// the glyph's share of the run worked out once. Two dense glyphs that are
// equal paint the same pixels.
//
// TimeGlyphPaintCache keeps the painted image of whole cells, keyed by the
// glyph and by everything else that decides the cell's pixels (size,
// colours, selection, the painter's settings); it holds at most a fixed
// number of bytes and drops the least recently used images first. A glyph
// handed in a QVariant is recognised again by the variant's shared data,
// which an entry keeps alive while another holder shares it; any other
// glyph by its dense form. GUI thread only.

#include "profiler/gui/categories/categoryphylum.h"

#include <QColor>
#include <QSize>
#include <QFont>
#include <QImage>
#include <QMultiHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

class TimeGlyphData;
class TimeGlyphDataCategoryInfo;

// "<0.1%" below 0.1, else the share with one decimal and "%"; empty for an
// empty glyph and for one that holds no time.
QString glyphShareText(bool empty, float share);

class QPainter;

// The format of the image the painter draws into, when a cell drawn into an
// image of that format and copied there gives the same pixels;
// QImage::Format_Invalid otherwise (another engine, a transformation beyond
// whole-pixel moves, a scaled device, opacity or another composition).
QImage::Format cacheableFormat(QPainter *painter);

// What of the painter's target shapes a cell's pixels: a cell drawn into
// an image of the same surface and copied there gives the same pixels.
struct CellSurface
{
    QSize size;
    int format = 0;
    int dpiX = 0;
    int dpiY = 0;
    int renderHints = 0;
    int layoutDirection = 0;

    // A cell of `size` that `painter` draws into an image of `format`.
    static CellSurface of(QPainter *painter, QImage::Format format, QSize size);
    bool operator==(const CellSurface &other) const;
    // An image of this surface, null when an image cannot carry its
    // resolution exactly; `prepare` gives a painter on it the settings.
    QImage image() const;
    void prepare(QPainter &imagePainter) const;
};

// A drawn cell image made ready to be kept: a premultiplied image whose
// every pixel is opaque is marked as RGB32, the same bytes, which the
// raster engine copies line by line instead of blending pixel by pixel.
void markOpaque(QImage &image);

struct DenseGlyph
{
    // Reads every stored non-empty bin of the glyph.
    explicit DenseGlyph(const TimeGlyphData &glyph);

    const TimeGlyphDataCategoryInfo *info = nullptr;
    CategoryList order;
    qint64 expectedSamples = 0;
    int binCount = 0;
    std::vector<int> windows;
    std::vector<float> totals;
    std::vector<char> rescaled;
    // windows.size() rows of order.size() values.
    std::vector<float> values;
    // TimeGlyphDelegate::share and shareText of the glyph.
    float share = 0;
    QString shareText;

    int categoryCount() const { return order.size(); }
    // The first stored bin at `window` or later.
    int lowerBound(int window) const;
    // The same bins and values, bit for bit.
    bool operator==(const DenseGlyph &other) const;
    std::size_t bytes() const;

    uint hash = 0;
};

// Everything besides the glyph that decides a cell's pixels.
struct GlyphCellKey
{
    CellSurface surface;
    // The share text's font as the painter resolves it.
    QFont font;
    // The cell background, the share text's colour, the glyph background,
    // then the ordinary and the rescaled colour of every category.
    QVector<quint64> colours;
    // The painter's settings that shape the cell.
    QVector<double> settings;

    bool operator==(const GlyphCellKey &other) const;
    uint hash() const;
};

class TimeGlyphPaintCache
{
public:
    explicit TimeGlyphPaintCache(std::size_t byteBudget = 32u << 20) : m_byteBudget(byteBudget) {}

    // The dense form of the glyph that `value` holds, read once while the
    // variant's data lives on elsewhere too; `glyph` is that glyph.
    const DenseGlyph &dense(const QVariant &value, const TimeGlyphData &glyph);
    // The kept image of the cell, or null.
    const QImage *image(const DenseGlyph &glyph, const GlyphCellKey &key);
    // Keeps an image of the cell and returns it.
    const QImage &insert(const DenseGlyph &glyph, const GlyphCellKey &key, const QImage &image);

    std::size_t bytes() const { return m_bytes; }
    int imageCount() const { return int(m_images.size()); }
    void clear();

private:
    struct Variant
    {
        QVariant value;
        std::shared_ptr<const DenseGlyph> dense;
        quint64 used = 0;
    };
    struct Image
    {
        std::shared_ptr<const DenseGlyph> glyph;
        GlyphCellKey key;
        QImage image;
        quint64 used = 0;
    };

    void trim();
    void dropUnsharedVariants();
    static std::size_t imageBytes(const Image &image);

    std::size_t m_byteBudget;
    std::size_t m_bytes = 0;
    quint64 m_clock = 0;
    std::vector<Variant> m_variants;
    // The dense form of the last glyph that no variant keeps.
    std::shared_ptr<const DenseGlyph> m_transient;
    std::vector<std::unique_ptr<Image>> m_images;
    QMultiHash<uint, Image *> m_byHash;
};
