#pragma once

// The graph of a big time glyph in the metrics panel (core usage, main
// thread, GPU kernels, regions): one activity glyph over the whole run,
// held by the graph and drawn with its own time-glyph painter. Its windows
// are the glyph's time bins.

#include "profiler/gui/graphs/abstractmetricviewgraph.h"

#include <QString>

#include <memory>

class OrqNomenclature;
class TimeGlyphBin;
class TimeGlyphData;
class TimeGlyphDelegate;

class MetricViewTimeGlyph : public AbstractMetricViewGraph
{
    Q_OBJECT
    Q_DISABLE_COPY(MetricViewTimeGlyph)

public:
    MetricViewTimeGlyph(OrqNomenclature *nomenclature, QWidget *parent = nullptr);
    ~MetricViewTimeGlyph() override;

    // Holds a copy of the glyph (the old one is deleted).
    void setGlyphData(const TimeGlyphData &data);
    const TimeGlyphData &glyphData() const { return *m_glyphData; }
    // The text statisticsToolTip returns.
    void setToolTipText(const QString &text);
    TimeGlyphDelegate *delegate() const { return m_delegate; }
    OrqNomenclature *nomenclature() const { return m_nomenclature; }

    bool isTimeGlyph() const override;
    QString selectionSummaryText() const override;
    QString selectionDetailsRow() const override;
    QString statisticsToolTip() const override;
    // Glyph colours come from the categories: nothing to do.
    void setColorByName(const Scrivel::ColorScheme &scheme, const QString &name) override;
    GraphVerticalRange verticalRange() const override;
    int indexAtX(int x) const override;
    int bucketAt(int window, int y) const override;
    int xForIndex(int window) const override;
    int sampleCount() const override;
    bool isEmpty() const override;
    void renderGraph(QPixmap &cache) override;
    QString detailsTextAt(int window, int bucket) const override;
    QModelIndex indexAt(const QPoint &point) const override;

public slots:
    // Drops the cache and applies the visible range again.
    void refresh();

private:
    // The samples of a full bin: the glyph's sample total over its bins.
    double dataMaximum() const;
    // A bin's height in samples, measured against its own total as the
    // painter draws it.
    double binValue(const TimeGlyphBin &bin) const;
    // The painter maps pixels over the visible bins.
    void syncPainterRange() const;

    std::unique_ptr<TimeGlyphData> m_glyphData;
    TimeGlyphDelegate *m_delegate = nullptr;
    QString m_toolTipText;
    OrqNomenclature *m_nomenclature = nullptr;
};
