#pragma once

// The reasons why a sampled GPU warp was stalled, as categories. One phylum
// per process.

#include "profiler/data/gpuprofilerstallreason.h"
#include "profiler/gui/categories/categoryphylum.h"

#include <QMap>

class GpuStallReasonCategoryPhylum : public CategoryPhylum
{
public:
    static const GpuStallReasonCategoryPhylum *instance();

    // The category of a reason code; UNKNOWN_REASON for a code outside 0..13.
    CategoryRef categoryForReason(int reason) const;
    // The code of a category; -1 for UNKNOWN_REASON and for any reference
    // that is not one of this phylum's (null included).
    int reasonForCategory(CategoryRef category) const;
    // The reasons during which a warp is really stalled.
    const CategoryList &stallCategories() const { return mStallCategories; }

    CategoryRef unknownReason = nullptr;
    CategoryRef invalid = nullptr;
    CategoryRef none = nullptr;
    CategoryRef instFetch = nullptr;
    CategoryRef execDependency = nullptr;
    CategoryRef memoryDependency = nullptr;
    CategoryRef texture = nullptr;
    CategoryRef sync = nullptr;
    CategoryRef constantMemoryDependency = nullptr;
    CategoryRef pipeBusy = nullptr;
    CategoryRef memoryThrottle = nullptr;
    CategoryRef notSelected = nullptr;
    CategoryRef other = nullptr;
    CategoryRef sleeping = nullptr;
    CategoryRef droppedSample = nullptr;

    GpuStallReasonCategoryPhylum();

private:
    CategoryList mStallCategories;
    QMap<CategoryRef, int> mReasons;
};
