#pragma once

// One category per footprint of a profile (a footprint is a sequence of
// region labels, keyed by a 64-bit hash). Built by the profile over its
// footprint table and shared through a shared pointer; its references are
// never equal to those of another footprint phylum.

#include "profiler/data/footprinthashtable.h"
#include "profiler/gui/categories/categoryphylum.h"

#include <QHash>
#include <QSharedPointer>
#include <QStringList>

class FootprintCategoryPhylum : public CategoryPhylum
{
public:
    explicit FootprintCategoryPhylum(const FootprintHashTable &footprints);

    // Null for a hash the table did not hold.
    CategoryRef categoryForFootprint(quint64 footprint) const;
    // Empty, respectively 0, for a reference that is not one of this phylum's.
    QStringList labelsOf(CategoryRef category) const;
    quint64 footprintOf(CategoryRef category) const;
    // Every label once; labels of short footprints first.
    QStringList regionLabels() const { return mRegionLabels; }

private:
    QHash<quint64, CategoryRef> mCategoryByFootprint;
    QHash<CategoryRef, quint64> mFootprintByCategory;
    QHash<CategoryRef, QStringList> mLabelsByCategory;
    QStringList mRegionLabels;
};

using FootprintCategoryPhylumPtr = QSharedPointer<const FootprintCategoryPhylum>;
