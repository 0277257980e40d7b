#include "profiler/data/mpicallmetricbundle.h"

#include "protocol/replies/exception.h"
#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

bool MpiCallMetricBundle::add(const MpiCallMetric &metric)
{
    if (!isSingleProcess()) {
        throw new Exception(21017, QStringLiteral("Invalid state in which to add an MPI call metric: "
                                                  "mLowestRank=%1 mNumMerged=%2")
                                       .arg(mLowestRank)
                                       .arg(mNumMerged));
    }
    if (m_entries.contains(metric.name()))
        return false;
    m_entries.insert(metric.name(), metric);
    return true;
}

void MpiCallMetricBundle::merge(const MpiCallMetricBundle &other)
{
    if (!carriesProcesses(other))
        return;
    // Both name sets are taken before any entry changes.
    QStringList onlyHere;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (!other.m_entries.contains(it.key()))
            onlyHere.append(it.key());
    }
    QStringList onlyThere;
    for (auto it = other.m_entries.cbegin(); it != other.m_entries.cend(); ++it) {
        if (!m_entries.contains(it.key()))
            onlyThere.append(it.key());
    }

    // The other's processes never called what only this bundle has.
    for (const QString &name : qAsConst(onlyHere))
        m_entries[name].merge(MpiCallMetric::zero(other.mLowestRank, name, int(other.mNumMerged)));

    if (mLowestRank < 0) {
        for (auto it = other.m_entries.cbegin(); it != other.m_entries.cend(); ++it)
            m_entries.insert(it.key(), it.value());
    } else {
        for (const QString &name : qAsConst(onlyThere))
            m_entries.insert(name, MpiCallMetric::zero(mLowestRank, name, int(mNumMerged)));
        for (auto it = other.m_entries.cbegin(); it != other.m_entries.cend(); ++it)
            m_entries[it.key()].merge(it.value());
    }

    mergeCounters(other);
}

QSet<QString> MpiCallMetricBundle::names() const
{
    QSet<QString> result;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        result.insert(it.key());
    return result;
}

bool MpiCallMetricBundle::readXml(QXmlStreamReader &reader, QString *error)
{
    return readBundle<MpiCallMetric>(reader, bundleName(), m_entries, error);
}

void MpiCallMetricBundle::writeXml(QXmlStreamWriter &writer) const
{
    writeBundle(writer, bundleName(), m_entries);
}
