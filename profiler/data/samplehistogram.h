#pragma once

// The histograms of one sample: per metric name the distribution of that
// metric's values over the processes, and whether the sample is to be
// ignored. The profiler's histogram replies carry one per sample; a sample
// hands its histograms out and takes them back in this form.
//
// On the wire one "shist" element with the attribute "ignore_sample" and
// one "mhist" child per metric, in name order, carrying the metric's name,
// its range ("min", "max") and its bins ("histogram").

#include "profiler/data/metrichistogram.h"

#include <QCoreApplication>
#include <QMap>
#include <QString>
#include <QStringList>

class QXmlStreamReader;
class QXmlStreamWriter;

class SampleHistogram
{
    Q_DECLARE_TR_FUNCTIONS(SampleHistogram)

public:
    SampleHistogram() = default;
    explicit SampleHistogram(const QMap<QString, MetricHistogram> &histograms) : m_histograms(histograms) {}

    const QMap<QString, MetricHistogram> &histograms() const { return m_histograms; }
    // A copy of a metric's histogram; an empty one when the name is absent.
    MetricHistogram histogram(const QString &name) const { return m_histograms.value(name); }
    // The histogram of a metric, inserted empty when absent.
    MetricHistogram &operator[](const QString &name) { return m_histograms[name]; }
    void setHistogram(const QString &name, const MetricHistogram &histogram) { m_histograms[name] = histogram; }
    QStringList metricNames() const { return m_histograms.keys(); }
    bool ignoreSample() const { return m_ignoreSample; }
    void setIgnoreSample(bool ignore) { m_ignoreSample = ignore; }

    // An ignored other changes nothing; an ignored self takes the other's
    // histograms and is no longer ignored; otherwise the histograms of
    // equal names merge (Exception 21020, 21021 or 21022 when they cannot)
    // and the other's further names are copied in.
    void merge(const SampleHistogram &other);

    // Reads one "shist" element. A metric histogram that does not read is
    // kept as it read (the error is dropped); an unnamed one fails the read.
    bool readXml(QXmlStreamReader &reader, QString *error = nullptr);
    void writeXml(QXmlStreamWriter &writer) const;

    // Same names with equal histograms; the ignore flags are not compared.
    bool operator==(const SampleHistogram &other) const;
    bool operator!=(const SampleHistogram &other) const { return !(*this == other); }

private:
    bool readMetricHistogram(QXmlStreamReader &reader, QString *error);

    QMap<QString, MetricHistogram> m_histograms;
    bool m_ignoreSample = false;
};
