/*
 * Fits one window's hits into a fixed number and records the outcome as factors per category.
 * computeHitCountsScaling first grants sleeping hits what the active ones leave free, then walks
 * the glyph order while a HitBudget tracks spare capacity, lent hits and the running total. Early
 * categories may borrow capacity that later helper-thread categories reclaim, so the result
 * depends on that order. The final total decides whether the window keeps its nominal size or is
 * enlarged.
 */
#include "profiler/gui/categories/hitcountsscaling.h"

#include "profiler/gui/categories/hitcounts.h"

#include <algorithm>
#include <cmath>

namespace {

// The phylum's index is only a hint and is confirmed by comparing the category, because
// fitSleepingHits refills the sleeping list in scaling order. A wrong guess costs a linear search,
// not a wrong factor.
double factorOf(const QVector<HitCountsScaling::Factor> &list, CategoryRef category, const CategoryPhylum *phylum)
{
    // A record made for a phylum lists its categories in definition order:
    // the category's own place is tried first.
    if (phylum) {
        const int guess = phylum->recordIndex(category);
        if (guess >= 0 && guess < list.size() && list.at(guess).first == category)
            return list.at(guess).second;
    }
    for (const HitCountsScaling::Factor &factor : list) {
        if (factor.first == category)
            return factor.second;
    }
    return 0;
}

void setFactorIn(QVector<HitCountsScaling::Factor> &list, CategoryRef category, double value)
{
    for (HitCountsScaling::Factor &factor : list) {
        if (factor.first == category) {
            factor.second = value;
            return;
        }
    }
    list.append(HitCountsScaling::Factor(category, value));
}

} // namespace

HitCountsScaling::HitCountsScaling(const CategoryPhylum *phylum, qint64 maxHits)
    : maxHits(maxHits)
    , phylum(phylum)
{
    if (!phylum)
        return;
    for (CategoryRef category : phylum->categories()) {
        activeHitsScaleFactor.append(Factor(category, 1.0));
        sleepingHitScaleFactor.append(Factor(category, 1.0));
    }
}

double HitCountsScaling::activeFactor(CategoryRef category) const
{
    return factorOf(activeHitsScaleFactor, category, phylum);
}

double HitCountsScaling::sleepingFactor(CategoryRef category) const
{
    return factorOf(sleepingHitScaleFactor, category, phylum);
}

bool HitCountsScaling::hasSleepingFactor(CategoryRef category) const
{
    return std::any_of(sleepingHitScaleFactor.cbegin(), sleepingHitScaleFactor.cend(),
                       [category](const Factor &factor) { return factor.first == category; });
}

void HitCountsScaling::setActiveFactor(CategoryRef category, double factor)
{
    setFactorIn(activeHitsScaleFactor, category, factor);
}

void HitCountsScaling::setSleepingFactor(CategoryRef category, double factor)
{
    setFactorIn(sleepingHitScaleFactor, category, factor);
}

HitBudget::HitBudget(qint64 coresPerProcess, double spare)
    : coresPerProcess(coresPerProcess)
    , spare(spare)
{
}

// Turns a demand of x into granted hits and books them in spare, lent and total. A helper-thread
// demand is granted in full even when spare runs out, which is how total can grow past the window.
double HitBudget::take(double x, bool extra, bool helperThread, double unpaid)
{
    double r = x;
    if (!helperThread && unpaid > 0) {
        // Sleeping hits of a main-thread activity that did not fit are kept
        // as far as the spare capacity lasts, and lent out of it.
        const double m = std::min(unpaid, spare);
        spare = std::max(0.0, spare - m);
        lent += m;
        // With x = 30, unpaid = 10 and spare = 4, four of the unpaid hits are kept: r = 30 - (10 -
        // 4) = 24, spare drops to 0 and lent rises by 4.
        r = std::max(0.0, x - (unpaid - m));
    }
    if (extra) {
        const double e = helperThread ? std::max(0.0, spare - x) : spare;
        // Each further core can repeat x once, as far as spare allows: with 4 cores, x = 10 and
        // spare = 25, a main-thread activity gets y = min(30, 25) = 25 on top of its own hits.
        const double y = std::min(double(coresPerProcess - 1) * x, e);
        r += y;
        lent += y;
        spare = std::max(0.0, spare - y);
    } else if (helperThread) {
        spare = std::max(0.0, spare - x);
    }
    total += r;
    return r;
}

double HitBudget::reclaim(double x, bool &reclaimed)
{
    // Lent hits are already part of total, so a later demand is reduced by them to avoid counting
    // the same capacity twice: lent = 4 and x = 10 leave 6 to take.
    if (lent > 0) {
        const double m = std::min(lent, x);
        lent = std::max(0.0, lent - m);
        reclaimed = true;
        return std::max(0.0, x - m);
    }
    reclaimed = false;
    return x;
}

namespace {

// Step 1: the sleeping hits that fit beside the active ones, handed out in
// scaling order.
void fitSleepingHits(const CategoryPhylum *phylum, const HitCounts &hits, HitCountsScaling &scaling,
                     qint64 expectedHits)
{
    scaling.sleepingHitScaleFactor.clear();
    // With expectedHits = 100 and 70 active hits, 30 are free: a first category with 20 sleeping
    // hits gets 1.0, a second with 40 gets 10 / 40 = 0.25, and later ones get no pair, so their
    // factor reads as 0.
    qint64 free = expectedHits - hits.mActiveSelfAndChildHits.sum();
    for (CategoryRef c : phylum->scalingOrder()) {
        if (free <= 0)
            continue;
        const qint64 s = hits.mSleepingSelfAndChildHits.count(c);
        if (s < free) {
            scaling.setSleepingFactor(c, 1.0);
            free -= s;
        } else {
            scaling.setSleepingFactor(c, double(free) / double(s));
            free = 0;
        }
    }
}

// Step 3: what is left of the window once every category has its own hits.
double spareCapacity(const CategoryPhylum *phylum, const HitCounts &hits, const HitCounts &mainThreadHits,
                     const HitCountsScaling &scaling, qint64 expectedHits)
{
    // For helper-thread categories only the share found on the main threads is charged here;
    // distributeCategory accounts for the rest. The result can be negative when active hits exceed
    // the window, and the caller clamps it to 0.
    double spare = double(expectedHits);
    for (CategoryRef c : phylum->categories()) {
        const qint64 a = hits.mActiveSelfAndChildHits.count(c);
        const qint64 s = hits.mSleepingSelfAndChildHits.count(c);
        const double fs = scaling.sleepingFactor(c);
        if (c->helperThreadTime()) {
            spare -= double(std::min(a, mainThreadHits.mActiveSelfAndChildHits.count(c)));
            if (c->countsSleepingSamples())
                spare -= double(std::min(s, mainThreadHits.mSleepingSelfAndChildHits.count(c))) * fs;
        } else {
            spare -= double(a);
            if (c->countsSleepingSamples())
                spare -= double(s) * fs;
        }
    }
    return spare;
}

// Step 4 for one category of the glyph order.
void distributeCategory(CategoryRef c, const HitCounts &hits, HitCountsScaling &scaling, HitBudget &budget,
                        int variant)
{
    const qint64 a = hits.mActiveSelfAndChildHits.count(c);
    const qint64 sCount = hits.mSleepingSelfAndChildHits.count(c);
    double n = double(a);
    double unpaid = 0;
    if (c->countsSleepingSamples()) {
        const double s = double(sCount);
        const double g = scaling.sleepingFactor(c);
        if (c->mainThreadActivity()) {
            // Main-thread activities ask for all their sleeping hits and pass the part that did
            // not fit as unpaid, so that take can still admit it from spare. Other categories ask
            // for the fitted part alone.
            n = double(a) + s;
            unpaid = std::max(0.0, s - s * g);
        } else {
            n = double(a) + s * g;
        }
    }
    double x = n;
    bool reclaimed = false;
    if (c->helperThreadTime()) {
        x = budget.reclaim(n, reclaimed);
        if (reclaimed)
            unpaid = 0;
    }
    const bool extra = variant == 1 && c->mainThreadActivity() && !reclaimed;
    const double p = budget.take(x, extra, c->helperThreadTime(), unpaid);
    if (c->countsSleepingSamples() && sCount != 0) {
        // The grant is split in the ratio of active hits to n: a = 10, s = 20, n = 30 and p = 24
        // give r = 8, so both factors become 0.8. Without active hits the whole grant goes to the
        // sleeping factor.
        const double r = n != 0 ? std::min(p, double(a) / n * p) : 0.0;
        scaling.setActiveFactor(c, a == 0 ? 0.0 : r / double(a));
        scaling.setSleepingFactor(c, (p - r) / double(sCount));
    } else {
        scaling.setActiveFactor(c, a == 0 ? 0.0 : p / double(a));
    }
}

} // namespace

void computeHitCountsScaling(const CategoryPhylum *phylum, const HitCounts &hits, const HitCounts &mainThreadHits,
                             HitCountsScaling &scaling, qint64 expectedHits, qint64 coresPerProcess, int variant)
{
    if (!phylum)
        return;
    fitSleepingHits(phylum, hits, scaling, expectedHits);
    // Categories without hits are skipped in the glyph-order loop and keep this 1.0.
    for (CategoryRef c : phylum->categories())
        scaling.setActiveFactor(c, 1.0);
    HitBudget budget(coresPerProcess,
                     std::max(0.0, spareCapacity(phylum, hits, mainThreadHits, scaling, expectedHits)));
    for (CategoryRef c : phylum->glyphOrder()) {
        const bool hasActive = hits.mActiveSelfAndChildHits.count(c) != 0;
        const bool hasSleeping = c->countsSleepingSamples() && hits.mSleepingSelfAndChildHits.count(c) != 0;
        if (hasActive || hasSleeping)
            distributeCategory(c, hits, scaling, budget, variant);
    }
    // Sleeping hits of categories that do not count them are set against the
    // lent hits, then take what is spare.
    for (CategoryRef c : phylum->scalingOrder()) {
        const qint64 s = hits.mSleepingSelfAndChildHits.count(c);
        if (s == 0 || c->countsSleepingSamples() || !scaling.hasSleepingFactor(c) || !(scaling.sleepingFactor(c) > 0))
            continue;
        bool ignored = false;
        const double fs = scaling.sleepingFactor(c);
        // Only hits beyond those of the main threads are requested: s = 20 with 5 on the main
        // threads and fs = 0.5 ask for 7.5. If 4 are lent, 3.5 are taken and the new factor is 3.5
        // / 20 = 0.175.
        const double x =
            budget.reclaim(double(std::max<qint64>(0, s - mainThreadHits.mSleepingSelfAndChildHits.count(c))) * fs,
                           ignored);
        const double p = budget.take(x, false, true, 0);
        scaling.setSleepingFactor(c, p / double(s));
    }
    if (budget.total <= double(expectedHits)) {
        scaling.maxHits = expectedHits;
        scaling.rescaling = false;
    } else {
        // Rounding up keeps the total within maxHits: 130.2 gives 131.
        scaling.maxHits = qint64(std::ceil(budget.total));
        scaling.rescaling = true;
    }
}
