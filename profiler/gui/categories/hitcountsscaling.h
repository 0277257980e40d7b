#pragma once

// Per sample window, the factors that turn a window's hit counts into time
// shares that fit the window's glyph bin: one factor per category for active
// and for sleeping hits, the number of hits that fills the bin, and whether
// the window had to be rescaled because its hits exceeded that number.

#include "profiler/gui/categories/categoryphylum.h"

#include <QPair>
#include <QVector>

class HitCounts;

class HitCountsScaling
{
public:
    using Factor = QPair<CategoryRef, double>;

    // An empty record over no phylum (every factor 0).
    HitCountsScaling() = default;
    // Unscaled: factor 1.0 for every category of the phylum, active and
    // sleeping; maxHits as given; not rescaling.
    HitCountsScaling(const CategoryPhylum *phylum, qint64 maxHits);

    // A category without a pair has factor 0.
    double activeFactor(CategoryRef category) const;
    double sleepingFactor(CategoryRef category) const;
    bool hasSleepingFactor(CategoryRef category) const;
    void setActiveFactor(CategoryRef category, double factor);
    void setSleepingFactor(CategoryRef category, double factor);

    QVector<Factor> activeHitsScaleFactor;
    QVector<Factor> sleepingHitScaleFactor;
    qint64 maxHits = 0;
    bool rescaling = false;
    const CategoryPhylum *phylum = nullptr;
};

// Bookkeeping of one scaling computation.
class HitBudget
{
public:
    HitBudget(qint64 coresPerProcess, double spare);

    // Hands out up to x hits (see hitcountsscaling.cpp for the rules).
    double take(double x, bool extra, bool helperThread, double unpaid);
    // Sets x against the lent hits first; reclaimed tells whether any were lent.
    double reclaim(double x, bool &reclaimed);

    qint64 coresPerProcess = 1;
    double lent = 0;
    double spare = 0;
    double total = 0;
};

// Fills scaling for one window from its hits over all threads and over the
// main threads alone. expectedHits is what a window holds unrescaled;
// variant 0 is the thread view, 1 the OpenMP view. scaling.phylum is kept.
void computeHitCountsScaling(const CategoryPhylum *phylum, const HitCounts &hits, const HitCounts &mainThreadHits,
                             HitCountsScaling &scaling, qint64 expectedHits, qint64 coresPerProcess, int variant);
