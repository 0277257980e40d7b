/*
 * Keeps the records in a vector with two indexes into it: by function number for merging, and by
 * name for lookup and listing. Both indexes hold the same vector positions, so insert() is the one
 * place that adds an entry, and clearEntries() empties all three containers together. add() fills
 * a one-process bundle, merge() joins two bundles, and readXml() and writeXml() carry a bundle
 * through XML, with the reader storing its records through insert() as well.
 */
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
    // The first record of a function stays: a second one is refused here, whereas insert() would
    // overwrite it.
    if (m_order.contains(metric.name()))
        return false;
    insert(metric.name(), metric);
    return true;
}

void MpiCallMetricBundle::insert(const QString &name, int id, const MpiCallMetric &metric)
{
    const int slot = slotOf(id);
    // A known function keeps its slot and its place in m_order; only its record is replaced.
    if (slot >= 0) {
        m_entries[std::size_t(slot)].metric = metric;
        return;
    }
    if (std::size_t(id) >= m_slotOfId.size())
        m_slotOfId.resize(std::size_t(id) + 1, -1);
    // Both indexes take the size before push_back(), when it still equals the new entry's
    // position: with 3 entries stored, the fourth gets slot 3.
    m_slotOfId[std::size_t(id)] = int(m_entries.size());
    m_order.insert(name, int(m_entries.size()));
    m_entries.push_back(Entry{id, metric});
}

void MpiCallMetricBundle::clearEntries()
{
    m_entries.clear();
    m_slotOfId.clear();
    m_order.clear();
}

MpiCallMetric MpiCallMetricBundle::value(const QString &name) const
{
    const int slot = m_order.value(name, -1);
    return slot < 0 ? MpiCallMetric() : m_entries[std::size_t(slot)].metric;
}

void MpiCallMetricBundle::merge(const MpiCallMetricBundle &other)
{
    if (!carriesProcesses(other))
        return;
    // Both name sets are taken before any entry changes.
    std::vector<std::size_t> onlyHere;
    for (std::size_t slot = 0; slot < m_entries.size(); ++slot) {
        if (other.slotOf(m_entries[slot].id) < 0)
            onlyHere.push_back(slot);
    }
    bool anyOnlyThere = false;
    for (const Entry &entry : other.m_entries)
        anyOnlyThere = anyOnlyThere || slotOf(entry.id) < 0;

    // The other's processes never called what only this bundle has.
    for (std::size_t slot : onlyHere) {
        MpiCallMetric &metric = m_entries[slot].metric;
        metric.merge(MpiCallMetric::zero(other.mLowestRank, metric.name(), int(other.mNumMerged)));
    }

    // New names come in the other's order, as a hash from name to entry
    // would take them.
    if (mLowestRank < 0) {
        for (auto it = other.m_order.cbegin(); it != other.m_order.cend(); ++it) {
            const Entry &entry = other.m_entries[std::size_t(it.value())];
            insert(it.key(), entry.id, entry.metric);
        }
    } else {
        // The walk over the name hash is needed only when the other bundle brings a function that
        // is new here.
        if (anyOnlyThere) {
            for (auto it = other.m_order.cbegin(); it != other.m_order.cend(); ++it) {
                const Entry &entry = other.m_entries[std::size_t(it.value())];
                if (slotOf(entry.id) < 0)
                    insert(it.key(), entry.id, MpiCallMetric::zero(mLowestRank, it.key(), int(mNumMerged)));
            }
        }
        // Every id of the other bundle has a slot here by now, so slotOf() cannot give -1 in this
        // loop.
        for (const Entry &entry : other.m_entries)
            m_entries[std::size_t(slotOf(entry.id))].metric.merge(entry.metric);
    }

    // This comes last because the zero records above need mLowestRank and mNumMerged as they were
    // before the merge.
    mergeCounters(other);
}

QSet<QString> MpiCallMetricBundle::names() const
{
    QSet<QString> result;
    for (auto it = m_order.cbegin(); it != m_order.cend(); ++it)
        result.insert(it.key());
    return result;
}

bool MpiCallMetricBundle::readXml(QXmlStreamReader &reader, QString *error)
{
    Filler filler{*this};
    return readBundle<MpiCallMetric>(reader, bundleName(), filler, error);
}

void MpiCallMetricBundle::writeXml(QXmlStreamWriter &writer) const
{
    writeHeader(writer, bundleName(), size());
    for (auto it = begin(); it != end(); ++it)
        it.value().writeXml(writer);
    writer.writeEndElement();
}
