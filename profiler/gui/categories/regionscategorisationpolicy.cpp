/*
 * Holds the category family a policy is built with and gives merged-node categorisation a default
 * that leaves both tables untouched.
 */
#include "profiler/gui/categories/regionscategorisationpolicy.h"

RegionsCategorisationPolicy::RegionsCategorisationPolicy(const QSharedPointer<CategoryPhylum> &phylum)
    : mPhylum(phylum)
{
}

RegionsCategorisationPolicy::~RegionsCategorisationPolicy() = default;

void RegionsCategorisationPolicy::categoriseMergedNode(HitCountsRuns &, HitCountsRuns &,
                                                       const MultiSamplePSVModelItem *, bool)
{
}
