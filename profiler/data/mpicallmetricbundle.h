#pragma once

// The MPI call figures of a set of processes: one MpiCallMetric per MPI
// function, the number of processes merged in and the lowest of their
// ranks. Bundles of different parts of a job merge so that every function
// ends with statistics over all processes, a process that never called it
// counting as zero. Travels as the "metric_bundle" named
// "mpi_call_metrics".
//
// The entries sit in a vector and are found by their function's number
// (functionNameId), so that a merge hashes no names. A hash of the names
// in the order the entries came gives the order they are listed and
// written in: the iteration order of a hash from name to entry filled the
// same way.

#include "profiler/data/functionnameid.h"
#include "profiler/data/metricbundleenvelope.h"
#include "profiler/data/mpicallmetric.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

class QXmlStreamReader;
class QXmlStreamWriter;

class MpiCallMetricBundle : public MetricBundleEnvelope
{
    struct Entry
    {
        int id = -1;
        MpiCallMetric metric;
    };

public:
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
    MpiCallMetric value(const QString &name) const;
    bool contains(const QString &name) const { return m_order.contains(name); }
    int size() const { return m_order.size(); }
    QSet<QString> names() const;

    // The entries in the order they are written: key() is the function's
    // name, value() (and *) its record.
    class const_iterator
    {
    public:
        const QString &key() const { return m_at.key(); }
        const MpiCallMetric &value() const { return (*m_entries)[std::size_t(m_at.value())].metric; }
        const MpiCallMetric &operator*() const { return value(); }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return m_at == other.m_at; }
        bool operator!=(const const_iterator &other) const { return m_at != other.m_at; }

    private:
        friend class MpiCallMetricBundle;
        const_iterator(const std::vector<Entry> *entries, QHash<QString, int>::const_iterator at)
            : m_entries(entries), m_at(at)
        {
        }
        const std::vector<Entry> *m_entries = nullptr;
        QHash<QString, int>::const_iterator m_at;
    };
    const_iterator begin() const { return const_iterator(&m_entries, m_order.cbegin()); }
    const_iterator end() const { return const_iterator(&m_entries, m_order.cend()); }

    // On failure the counters and the entries read so far stay.
    bool readXml(QXmlStreamReader &reader, QString *error = nullptr);
    void writeXml(QXmlStreamWriter &writer) const;

private:
    // What readBundle fills: this bundle's entries.
    struct Filler
    {
        MpiCallMetricBundle &bundle;
        void clear() { bundle.clearEntries(); }
        void insert(const QString &name, const MpiCallMetric &metric) { bundle.insert(name, metric); }
    };

    // The place of that function's entry, or -1.
    int slotOf(int id) const { return std::size_t(id) < m_slotOfId.size() ? m_slotOfId[std::size_t(id)] : -1; }
    // Sets the entry of that name, a new one after the others, as
    // QHash::insert does.
    void insert(const QString &name, const MpiCallMetric &metric) { insert(name, functionNameId(name), metric); }
    void insert(const QString &name, int id, const MpiCallMetric &metric);
    void clearEntries();

    std::vector<Entry> m_entries;
    // By function number: the entry's place, -1 for none.
    std::vector<int> m_slotOfId;
    // By name: the entry's place, filled in the order the entries came.
    QHash<QString, int> m_order;
};
