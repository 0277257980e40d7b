#pragma once

// The MPI call figures of a set of processes: one MpiCallMetric per MPI
// function, the number of processes merged in and the lowest of their
// ranks. Bundles of different parts of a job merge so that every function
// ends with statistics over all processes, a process that never called it
// counting as zero. Travels as the "metric_bundle" named
// "mpi_call_metrics".

#include "profiler/data/metricbundleenvelope.h"
#include "profiler/data/mpicallmetric.h"

#include <QHash>
#include <QSet>
#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;

class MpiCallMetricBundle : public MetricBundleEnvelope
{
public:
    using Entries = QHash<QString, MpiCallMetric>;

    static QString bundleName() { return QStringLiteral("mpi_call_metrics"); }

    // Empty: no processes, lowest rank -1.
    MpiCallMetricBundle() = default;
    // The bundle of the one process at rank.
    explicit MpiCallMetricBundle(int rank) : MetricBundleEnvelope(rank) {}

    // Only for a one-process bundle (Exception 21017 otherwise, nothing
    // changes). False when the function is already there.
    bool add(const MpiCallMetric &metric);
    void merge(const MpiCallMetricBundle &other);

    // A copy, or a default record when absent.
    MpiCallMetric value(const QString &name) const { return m_entries.value(name); }
    bool contains(const QString &name) const { return m_entries.contains(name); }
    int size() const { return m_entries.size(); }
    QSet<QString> names() const;
    Entries::const_iterator begin() const { return m_entries.cbegin(); }
    Entries::const_iterator end() const { return m_entries.cend(); }

    // On failure the counters and the entries read so far stay.
    bool readXml(QXmlStreamReader &reader, QString *error = nullptr);
    void writeXml(QXmlStreamWriter &writer) const;

private:
    Entries m_entries;
};
