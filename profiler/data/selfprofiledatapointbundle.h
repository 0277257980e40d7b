#pragma once

// The backend's self-measurements of one process, or of many merged: one
// SelfProfileDatapoint per phase name, with the number of processes merged
// and the lowest rank among them. Only one process's bundle takes new
// points; bundles then merge into one.

#include "profiler/data/metricbundleenvelope.h"
#include "profiler/data/selfprofiledatapoint.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class SelfProfileDatapointBundle : public MetricBundleEnvelope
{
    Q_DECLARE_TR_FUNCTIONS(SelfProfileDatapointBundle)

public:
    static QString bundleName() { return QStringLiteral("self_profile_points"); }

    // No process, no rank.
    SelfProfileDatapointBundle() = default;
    // The bundle of one process of that rank, no points yet.
    explicit SelfProfileDatapointBundle(int rank) : MetricBundleEnvelope(rank) {}

    // Adds a copy under its name; false when the name is there already.
    // Raises Exception 21023 unless this is one process's bundle.
    bool add(const SelfProfileDatapoint &point);
    // add() for each; true when every one was added.
    bool addAll(const QList<SelfProfileDatapoint> &points);
    bool contains(const QString &name) const { return m_entries.contains(name); }
    // A copy of the point, or a default one when absent.
    SelfProfileDatapoint value(const QString &name) const { return m_entries.value(name); }
    QSet<QString> names() const;
    QStringList nameList() const { return m_entries.keys(); }
    int size() const { return m_entries.size(); }
    // Removes the points; the counters stay.
    void clear() { m_entries.clear(); }

    // Points of one name merge, the other's further points are copied in;
    // an empty other changes nothing.
    void merge(const SelfProfileDatapointBundle &other);

    bool readXml(QXmlStreamReader &reader, QString *error = nullptr);
    void writeXml(QXmlStreamWriter &writer) const;

private:
    QHash<QString, SelfProfileDatapoint> m_entries;
};
