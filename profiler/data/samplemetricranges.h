#pragma once

// The range of every metric of every sample of a run: the smallest and the
// largest value over all processes. The histogram request sends it to the
// backend, which bins each histogram over it, as one compact text.

#include "profiler/data/metricvalue.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

struct MetricRange
{
    MetricValue minimum;
    MetricValue maximum;
};

class SampleMetricRanges
{
public:
    using Ranges = QMap<QString, MetricRange>;

    // A sample's entry count travels in one byte: a sample sends at most
    // this many metrics.
    static constexpr int MaxMetricsPerSample = 255;

    int size() const { return m_samples.size(); }
    // Appends empty samples or drops those from n on.
    void resize(int n);

    // The stored range, inserted undefined when the name is missing.
    // Raises Exception 20023 for a sample number outside the list.
    MetricRange &range(int sample, const QString &name);
    // The stored range, or an undefined one.
    const MetricRange &range(int sample, const QString &name) const;
    // Raises Exception 20023 for a sample number outside the list.
    Ranges &sampleAt(int sample);
    // An empty map for a sample number outside the list.
    const Ranges &sampleAt(int sample) const;
    Ranges sampleCopy(int sample) const { return sampleAt(sample); }

    MetricValue minimum(int sample, const QString &name) const { return range(sample, name).minimum; }
    MetricValue maximum(int sample, const QString &name) const { return range(sample, name).maximum; }

    // The metric names of sample 0.
    QStringList metricNames() const;
    // Every sample keeps only the listed names.
    SampleMetricRanges restrictedTo(const QStringList &names) const;

    // Per sample, its entry count as one byte, then name, minimum and
    // maximum of each entry, in a QDataStream, in base64. No header: the
    // text of no samples is empty. Past MaxMetricsPerSample a sample's
    // further metrics are left out (with a warning) so that the count byte
    // stays true to what follows.
    QString toBase64String() const;
    // The samples of a text. On a damaged text *ok is false and the samples
    // read whole before the damage are returned.
    static SampleMetricRanges fromBase64String(const QString &text, bool *ok = nullptr);

private:
    void checkSampleNumber(int sample) const;

    QVector<Ranges> m_samples;
};
