#pragma once

// The painter of time glyphs: a small bar chart in a table cell whose
// horizontal axis is the run's sample windows (bins) and whose pixel columns
// stack one coloured segment per activity category, in proportion to the
// category's share of the samples under that column. Beside the glyph it
// draws the cell background, the glyph's share of the run as text and the
// sample cursor; it merges the glyphs of several indexes into one cell or
// one tooltip, and converts between pixels and bins.
//
// The glyph comes in the display role as one of the registered glyph
// kinds, tested in the order CPU, GPU, GPU memory transfer, regions. One
// delegate serves the stack models, the metrics panel's big glyphs, the
// regions table and the code editor's line annotations. GUI thread only.
//
// paint() draws each cell once into an image kept for its glyph, size,
// colours and selection, and copies it in on later paints, wherever the
// copy gives the same pixels as drawing in place (see
// timeglyphpaintcache.h).

#include "editor/multiindexabstractitemdelegate.h"
#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/gui/categories/categoryshares.h"
#include "profiler/gui/graphs/timeglyphpaintcache.h"

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QVector>

#include <memory>

class TimeGlyphData;

class TimeGlyphDelegate : public Scrivel::MultiIndexAbstractItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(TimeGlyphDelegate)

public:
    // The nomenclature words the tooltips; it is not owned and may be null.
    explicit TimeGlyphDelegate(OrqNomenclature *nomenclature = nullptr, QObject *parent = nullptr);
    ~TimeGlyphDelegate() override;

    // No glyph for an expanded row with children (a node's glyph shows
    // only while it is collapsed), only the selection's colour when the row
    // is selected; else the background and the glyph, clipped to the cell.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // One cell for the merged glyphs of several indexes: the CPU glyphs
    // summed, else the regions, else the GPU glyphs, else the last memory
    // transfer glyph.
    void paintIndexes(QPainter *painter, const QStyleOptionViewItem &option,
                      const QList<QModelIndex> &indexes) const override;
    // The tooltips of the merged CPU, GPU and regions glyphs, headed
    // "Host:", "GPU:" and "Regions:" when more than one kind is present.
    QString indexesToolTipText(const QList<QModelIndex> &indexes) const override;

    // The glyph's share of the run's samples in percent; 0 when empty.
    static float share(const TimeGlyphData &glyph);
    // "<0.1%" below 0.1, else the share with one decimal and "%" ("12.3%");
    // empty for an empty glyph and one without time. The stack models format
    // their share columns with it.
    static QString shareText(const TimeGlyphData &glyph);

    // Width a glyph column should get: the share text, 1.7 pixels per
    // expected bin and the margins, at most a quarter of the screen.
    int preferredWidth() const;
    // The narrowest column that still shows the share text and a glyph of
    // leastGlyphWidth pixels beside it; never above preferredWidth.
    int leastWidth() const;
    static constexpr int leastGlyphWidth = 24;

    // ---- Settings (the owners set them once, after construction) ---------
    // Font of the share text and the bin count preferredWidth plans for.
    void setFont(const QFont &font, int expectedBinCount);
    QFont font() const { return m_font; }
    int expectedBinCount() const { return m_expectedBinCount; }
    void setNomenclature(OrqNomenclature *nomenclature);
    OrqNomenclature *nomenclature() const { return m_nomenclature; }
    // Draw the share text beside the glyph and keep room for it (default on).
    void setShowShareText(bool on) { m_showShareText = on; }
    bool showShareText() const { return m_showShareText; }
    // The share text right of the glyph instead of left (default off).
    void setShareTextOnRight(bool on) { m_shareTextOnRight = on; }
    bool shareTextOnRight() const { return m_shareTextOnRight; }
    // Palette roles Window and Dark instead of Base and Text (default off).
    void setWindowColours(bool on) { m_windowColours = on; }
    bool windowColours() const { return m_windowColours; }
    // Also draw glyphs that report themselves insignificant (default on).
    void setPaintInsignificant(bool on) { m_paintInsignificant = on; }
    bool paintInsignificant() const { return m_paintInsignificant; }
    // Two pixels free left and right of the glyph, one above and below
    // (default on).
    void setMarginEnabled(bool on) { m_margin = on; }
    bool marginEnabled() const { return m_margin; }
    // Keep painted cells as images (default on); off draws every cell in
    // place, the same pixels.
    void setImageCacheEnabled(bool on) { m_cacheEnabled = on; }
    bool imageCacheEnabled() const { return m_cacheEnabled; }
    int cachedImageCount() const;

    // ---- What changes between repaints -----------------------------------
    // Bin of the sample cursor relative to the glyph's first bin; negative
    // for none.
    void setRelativeSampleCursor(int bin) { m_cursorBin = bin; }
    int relativeSampleCursor() const { return m_cursorBin; }
    // Pixels by which the bars move down.
    void setVerticalOffset(int pixels) { m_verticalOffset = pixels; }
    int verticalOffset() const { return m_verticalOffset; }
    // Segment heights multiplied by factor (never below 1) when enabled.
    void setZoom(bool enabled, double factor);
    bool zoomEnabled() const { return m_zoomEnabled; }
    double zoomFactor() const { return m_zoomFactor; }
    // Draw only bins first..last (inclusive) when enabled.
    void setBinRange(bool enabled, int first, int last);
    bool binRangeEnabled() const { return m_binRangeEnabled; }
    int firstBin() const { return m_firstBin; }
    int lastBin() const { return m_lastBin; }

    // ---- Geometry ---------------------------------------------------------
    // Room kept for the share text: the advance of "9999.0%" in the font,
    // 0 without share text.
    int shareTextWidth() const;
    // The glyph's rectangle inside a cell.
    QRect glyphRect(const QRect &cell) const;
    // Pixel x at which a bin starts, and the bin under a pixel x (clamped
    // to 0 .. binCount - 1), for a glyph of binCount bins in the cell.
    int xForBin(const QRect &cell, int binCount, int bin) const;
    int binAtX(const QRect &cell, int binCount, int x) const;
    // The bins b0 .. b1 - 1 that pixel column `column` (0 .. width - 1) of
    // a glyph `width` pixels wide covers, for `count` bins from `first`;
    // never empty.
    static void binsForColumn(int first, int count, int width, int column, int &b0, int &b1);

    // ---- Parts of a cell (also used by the metrics panel's big glyphs) --
    // Fills the cell: the index's background colour, else the palette's
    // Window or Base, or Highlight when selected.
    void drawBackground(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                        const QRect &cell, const QPalette &palette, bool selected) const;
    // The glyph, the cursor and the share text; nothing for an empty glyph
    // (or an insignificant one when those are not painted).
    void drawGlyphCell(QPainter *painter, const QStyleOptionViewItem &option, const TimeGlyphData &glyph,
                       const QRect &cell, const QPalette &palette, bool selected) const;

private:
    struct BinWindow
    {
        int first = 0;
        int count = 0;
    };
    BinWindow binWindow(int binCount) const;
    QBrush backgroundBrush(const QModelIndex &index, const QPalette &palette, bool selected) const;
    bool paintCachedCell(QPainter *painter, const QRect &cell, const QVariant &value, const TimeGlyphData &glyph,
                         const QBrush &background, const QPalette &palette, bool selected) const;
    bool cellKey(QPainter *painter, QImage::Format format, const QRect &cell, const QColor &background,
                 const DenseGlyph &glyph, const QPalette &palette, bool selected, GlyphCellKey &key) const;
    void drawDenseGlyph(QPainter *painter, const QRect &rect, const DenseGlyph &glyph) const;
    void drawColumn(QPainter *painter, const QVector<GlyphColourStop> &stack, int x, int y, int h) const;
    void drawCursor(QPainter *painter, int first, int x, int w, int y, int h, int count) const;
    void drawShareText(QPainter *painter, const QString &text, const QRect &cell, const QRect &glyph,
                       const QPalette &palette, bool selected) const;
    void drawShareTextInFont(QPainter *painter, const QString &text, const QRect &cell, const QRect &glyph,
                             const QPalette &palette, bool selected) const;
    QPalette::ColorRole shareTextRole(bool selected) const;

    bool m_showShareText = true;
    bool m_shareTextOnRight = false;
    bool m_windowColours = false;
    bool m_paintInsignificant = true;
    bool m_margin = true;
    QFont m_font = defaultFont();
    int m_expectedBinCount = 100;
    int m_cursorBin = -1;
    QPointer<OrqNomenclature> m_nomenclature;
    int m_verticalOffset = 0;
    bool m_zoomEnabled = false;
    double m_zoomFactor = 1.0;
    bool m_binRangeEnabled = false;
    int m_firstBin = 0;
    int m_lastBin = 0;
    bool m_cacheEnabled = true;
    std::unique_ptr<TimeGlyphPaintCache> m_cache = std::make_unique<TimeGlyphPaintCache>();

    static QFont defaultFont();
};
