#pragma once

// The element that carries a bundle of metrics that are not sampled (the
// backend's own timings, the MPI call metrics), and the two counters every
// such bundle keeps: how many processes were merged into it and the lowest
// rank among them.
//
//     <metric_bundle bundle_name="..." num_merged="3" lowest_rank="0" num_entries="2">
//       <metric_bundle_entry type="..." name="...">...</metric_bundle_entry>
//       ...
//     </metric_bundle>
//
// A bundle class derives from this one, reads and writes its entries
// between readHeader() and xmlReadEndElement(), and merges its entries
// inside mergeCounters()'s rule.

#include "protocol/replies/saxhandler.h"

#include <QCoreApplication>
#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace MetricBundleNames {
inline QString bundle() { return QStringLiteral("metric_bundle"); }
inline QString entry() { return QStringLiteral("metric_bundle_entry"); }
} // namespace MetricBundleNames

class MetricBundleEnvelope
{
    Q_DECLARE_TR_FUNCTIONS(MetricBundleEnvelope)

public:
    quint64 numMerged() const { return mNumMerged; }
    qint32 lowestRank() const { return mLowestRank; }

protected:
    MetricBundleEnvelope() = default;
    // The bundle of one process of that rank.
    explicit MetricBundleEnvelope(int rank) : mNumMerged(1), mLowestRank(rank) {}

    // One process's bundle, the only kind that takes new entries.
    bool isSingleProcess() const { return mLowestRank >= 0 && mNumMerged == 1; }
    // Whether a merge of the other takes anything: an empty other (no rank
    // or no process) changes nothing.
    static bool carriesProcesses(const MetricBundleEnvelope &other)
    {
        return other.mLowestRank >= 0 && other.mNumMerged != 0;
    }
    // The lowest known rank and the sum of the processes, after the entries
    // merged.
    void mergeCounters(const MetricBundleEnvelope &other);

    // On a "metric_bundle" element of that bundle name: reads the counters
    // and the number of entries that follow. False (error set) on another
    // element, the reader not moved, or another bundle name.
    bool readHeader(QXmlStreamReader &reader, const QString &bundleName, quint64 *numEntries, QString *error);
    // Starts the element with its four attributes; the caller writes the
    // entries and ends the element.
    void writeHeader(QXmlStreamWriter &writer, const QString &bundleName, int numEntries) const;

    // The whole element: the header, then as many entries as it counts, each
    // read by the entry's own readXml and kept under its name. The count
    // only bounds the loop, so a count beyond the entries present fails at
    // the first missing one rather than sizing anything.
    template <typename Entry, typename Map>
    bool readBundle(QXmlStreamReader &reader, const QString &bundleName, Map &entries, QString *error)
    {
        quint64 numEntries = 0;
        if (!readHeader(reader, bundleName, &numEntries, error))
            return false;
        entries.clear();
        for (quint64 i = 0; i < numEntries; ++i) {
            xmlNextChildElement(reader);
            Entry entry;
            if (!entry.readXml(reader, error))
                return false;
            entries.insert(entry.name(), entry);
        }
        return xmlReadEndElement(reader, MetricBundleNames::bundle(), error);
    }
    template <typename Map>
    void writeBundle(QXmlStreamWriter &writer, const QString &bundleName, const Map &entries) const
    {
        writeHeader(writer, bundleName, entries.size());
        for (const auto &entry : entries)
            entry.writeXml(writer);
        writer.writeEndElement();
    }

    quint64 mNumMerged = 0;
    qint32 mLowestRank = -1;
};

