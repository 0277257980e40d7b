#pragma once

// The histograms of one sample: per metric name the distribution of that
// metric's values over the processes, and whether the sample is to be
// ignored. The profiler's histogram replies carry one per sample; a sample
// hands its histograms out and takes them back in this form.

#include "profiler/data/metrichistogram.h"

#include <QMap>
#include <QString>

class SampleHistogram
{
public:
    SampleHistogram() = default;
    explicit SampleHistogram(const QMap<QString, MetricHistogram> &histograms) : m_histograms(histograms) {}

    const QMap<QString, MetricHistogram> &histograms() const { return m_histograms; }
    // The histogram of a metric, inserted empty when absent.
    MetricHistogram &histogram(const QString &name) { return m_histograms[name]; }
    void setHistogram(const QString &name, const MetricHistogram &histogram) { m_histograms[name] = histogram; }
    bool ignoreSample() const { return m_ignoreSample; }
    void setIgnoreSample(bool ignore) { m_ignoreSample = ignore; }

private:
    QMap<QString, MetricHistogram> m_histograms;
    bool m_ignoreSample = false;
};
