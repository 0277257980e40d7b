/*
 * Keeps two flags, core time and whole-run selection, and turns them into translated wording on
 * demand. profilerDataChanged() updates the flags and emits changed() when either differs; the
 * term methods read them afresh at each call, so a caller that stored a text has to ask again
 * after the signal.
 */
#include "profiler/data/profile/orqnomenclature.h"

#include "profiler/data/profile/profilerdata.h"

OrqNomenclature::OrqNomenclature(QObject *parent) : QObject(parent)
{
}

OrqNomenclature::~OrqNomenclature() = default;

OrqNomenclature *OrqNomenclature::instance()
{
    static OrqNomenclature *object = new OrqNomenclature;
    return object;
}

void OrqNomenclature::profilerDataChanged(const ProfilerData *profile, bool allSelected)
{
    const bool coreTime = profile && profile->hasThreadActivity();
    if (coreTime == m_coreTime && allSelected == m_allSelected)
        return;
    m_coreTime = coreTime;
    m_allSelected = allSelected;
    // Both flags are stored before the signal, so a directly connected slot that calls timeTerm()
    // or rangeTerm() gets the new wording.
    emit changed();
}

QString OrqNomenclature::timeTerm(bool capitalised) const
{
    if (m_coreTime && m_allSelected)
        return capitalised ? tr("Total core time") : tr("total core time");
    if (m_coreTime)
        return capitalised ? tr("Selected core time") : tr("selected core time");
    if (m_allSelected)
        return capitalised ? tr("Total time") : tr("total time");
    return capitalised ? tr("Selected time") : tr("selected time");
}

QString OrqNomenclature::functionTerm(bool capitalised, bool plural) const
{
    if (plural)
        return capitalised ? tr("Functions") : tr("functions");
    return capitalised ? tr("Function") : tr("function");
}

QString OrqNomenclature::rangeTerm(bool capitalised) const
{
    if (m_allSelected)
        return capitalised ? tr("Program") : tr("program");
    return capitalised ? tr("Selected timeline region") : tr("selected timeline region");
}
