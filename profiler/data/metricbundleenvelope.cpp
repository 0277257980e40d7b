/*
 * Handles the opening element that carries a bundle's name and counters, and combines the counters
 * of two bundles. Reading and writing deal only with the start element; the entries inside and the
 * closing end are left to the caller.
 */
#include "profiler/data/metricbundleenvelope.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

void MetricBundleEnvelope::mergeCounters(const MetricBundleEnvelope &other)
{
    // A negative rank means none is known yet, so the other's is taken; otherwise the lower one
    // wins: 4 merged with 2 gives 2.
    if (mLowestRank < 0 || mLowestRank >= other.mLowestRank)
        mLowestRank = other.mLowestRank;
    mNumMerged += other.mNumMerged;
}

bool MetricBundleEnvelope::readHeader(QXmlStreamReader &reader, const QString &bundleName, quint64 *numEntries,
                                      QString *error)
{
    const QString element = MetricBundleNames::bundle();
    if (reader.name() != element) {
        if (error)
            *error = tr("Unexpected element %1, was expecting %2").arg(reader.name().toString(), element);
        return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    const QString name = attributes.value(QLatin1String("bundle_name")).toString();
    if (name != bundleName) {
        if (error)
            *error = tr("Unexpected bundle_name '%1' for element %2, was expecting %3").arg(name, element, bundleName);
        return false;
    }
    // Reached only after both checks, so a refused header changes neither the counters nor
    // numEntries. A missing number reads as 0. Unlike error, numEntries must not be null.
    mNumMerged = attributes.value(QLatin1String("num_merged")).toULongLong();
    mLowestRank = attributes.value(QLatin1String("lowest_rank")).toInt();
    *numEntries = attributes.value(QLatin1String("num_entries")).toULongLong();
    return true;
}

void MetricBundleEnvelope::writeHeader(QXmlStreamWriter &writer, const QString &bundleName, int numEntries) const
{
    writer.writeStartElement(MetricBundleNames::bundle());
    writer.writeAttribute(QStringLiteral("bundle_name"), bundleName);
    writer.writeAttribute(QStringLiteral("num_merged"), QString::number(mNumMerged));
    writer.writeAttribute(QStringLiteral("lowest_rank"), QString::number(mLowestRank));
    writer.writeAttribute(QStringLiteral("num_entries"), QString::number(numEntries));
}
