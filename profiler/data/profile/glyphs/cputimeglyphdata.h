#pragma once

// The time glyph of a node of the merged CPU tree or of a source line:
// activity categories of the application (MPI, OpenMP, I/O and the like).

#include "profiler/data/profile/glyphs/timeglyphdata.h"

#include <QMetaType>

class FlatTimeGlyphBin;
class HitCountsScaling;
class HitCounts;

class CpuTimeGlyphData : public TimeGlyphData
{
    Q_DECLARE_TR_FUNCTIONS(CpuTimeGlyphData)

public:
    CpuTimeGlyphData() = default;

    const TimeGlyphDataCategoryInfo *categoryInfo() const override;
    TimeGlyphData *clone() const override;
    QString shareSummary(bool asTable, int firstBin = 0, int lastBin = -1) const override;
    QString tooltip(const OrqNomenclature *nomenclature, int site) const override;
    const CategoryPhylum *phylum() const override;
    virtual QVariant toVariant() const;

    // An empty glyph takes the other whole; otherwise the base add, the
    // thread kind becomes 0 (mixed) when the two differ, and the child and
    // self samples are summed.
    void add(const CpuTimeGlyphData &other);

    // The bin of one window: the node's counts classified into the
    // application categories under the window's weights (all its samples
    // when inclusive, else its own), the window's expected cores as the
    // maximum and its rescaled flag. A window without expected cores or
    // without counts gives a null bin.
    static TimeGlyphBin windowBin(const HitCounts &counts, const HitCountsScaling &weights, bool inclusive);
    // The same bin without a map; false for a null one (`bin` then empty).
    static bool windowBin(const HitCounts &counts, const HitCountsScaling &weights, bool inclusive,
                          FlatTimeGlyphBin &bin);

    // The thread scope the glyph was built for (2: main threads).
    quint32 scope = 0;
    // The thread kind of the node it was built from; 0 when mixed.
    quint32 threadKind = 0;
    // Samples in functions called from the node.
    float childSamples = 0;
    // Samples executing the node's own instructions.
    float selfSamples = 0;
};

Q_DECLARE_METATYPE(CpuTimeGlyphData)
