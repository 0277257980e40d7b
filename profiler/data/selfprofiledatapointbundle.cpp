/*
 * Collects the points of one process by name, then folds the bundles of several processes
 * together. add() works only while the bundle stands for a single process, so points have to be
 * added before merging starts; the process counters come from the envelope base class.
 */
#include "profiler/data/selfprofiledatapointbundle.h"

#include "protocol/replies/exception.h"
#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

bool SelfProfileDatapointBundle::add(const SelfProfileDatapoint &point)
{
    if (!isSingleProcess()) {
        throw new Exception(
            21023, QStringLiteral("Invalid state in which to add an self-profile datapoint: mLowestRank=%1 mNumMerged=%2")
                       .arg(mLowestRank)
                       .arg(mNumMerged));
    }
    if (m_entries.contains(point.name()))
        return false;
    m_entries.insert(point.name(), point);
    return true;
}

bool SelfProfileDatapointBundle::addAll(const QList<SelfProfileDatapoint> &points)
{
    bool all = true;
    // add() stands left of && so that it runs even after a failure: for the names A, A, B the
    // result is false, yet B is added.
    for (const SelfProfileDatapoint &point : points)
        all = add(point) && all;
    return all;
}

QSet<QString> SelfProfileDatapointBundle::names() const
{
    QSet<QString> result;
    result.reserve(m_entries.size());
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        result.insert(it.key());
    return result;
}

void SelfProfileDatapointBundle::merge(const SelfProfileDatapointBundle &other)
{
    if (!carriesProcesses(other))
        return;
    // Taken before mergeCounters() runs at the end. While no process is counted here, a point of
    // the same name is replaced by the other's instead of merged with it; points the other lacks
    // stay.
    const bool nothingMergedYet = mLowestRank < 0;
    for (auto it = other.m_entries.constBegin(); it != other.m_entries.constEnd(); ++it) {
        auto own = m_entries.find(it.key());
        if (nothingMergedYet || own == m_entries.end())
            m_entries.insert(it.key(), *it);
        else
            own->merge(*it);
    }
    mergeCounters(other);
}

bool SelfProfileDatapointBundle::readXml(QXmlStreamReader &reader, QString *error)
{
    return readBundle<SelfProfileDatapoint>(reader, bundleName(), m_entries, error);
}

void SelfProfileDatapointBundle::writeXml(QXmlStreamWriter &writer) const
{
    writeBundle(writer, bundleName(), m_entries);
}
