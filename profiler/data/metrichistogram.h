#pragma once

// The distribution of one metric over the processes of a job: the range
// [min, max] split into equal bins, each counting the processes whose value
// fell into it and keeping the smallest and largest of those values with
// the rank of each. Every ScalarMetric carries one; an empty bin list means
// the metric has no histogram.
//
// It travels as the base64 attribute "histogram" on its owner's element;
// the owner writes the range itself as the element's "min" and "max".

#include "profiler/data/metricvalue.h"

#include <QCoreApplication>
#include <QString>
#include <QVector>

class QXmlStreamReader;
class QXmlStreamWriter;

struct MetricHistogramBin
{
    qint32 count = 0;
    qint32 minRank = 0;  // negative: no rank recorded
    qint32 maxRank = 0;
    MetricValue min;     // undefined while the bin is empty
    MetricValue max;

    // Adds the other's count; on equal minima the lowest known rank wins,
    // on equal maxima the highest.
    void merge(const MetricHistogramBin &other);

    // Under MetricValue equality, so an empty bin equals nothing.
    bool operator==(const MetricHistogramBin &other) const;
    bool operator!=(const MetricHistogramBin &other) const { return !(*this == other); }
};

class MetricHistogram
{
    Q_DECLARE_TR_FUNCTIONS(MetricHistogram)

public:
    const QVector<MetricHistogramBin> &bins() const { return m_bins; }
    MetricValue min() const { return m_min; }
    MetricValue max() const { return m_max; }
    bool isEmpty() const { return m_bins.isEmpty(); }

    void setBins(const QVector<MetricHistogramBin> &bins) { m_bins = bins; }
    void setRange(const MetricValue &min, const MetricValue &max);
    // No bins, undefined range.
    void clear();

    // Raises Exception 21020, 21021 or 21022 when merge() would: different
    // non-zero numbers of bins, a defined range against an undefined one,
    // or different ranges.
    void checkMergeable(const MetricHistogram &other) const;
    // A histogram without bins takes the other's bins and range; one with
    // bins ignores an other without; otherwise bin i merges bin i after
    // checkMergeable(). Nothing changes when it raises.
    void merge(const MetricHistogram &other);

    // The range from the current element's "min" and "max", the bins from
    // its "histogram". Fails with "there is no metric histogram
    // information" when the range is undefined or the attribute missing or
    // empty, and with "metric histogram information invalid" when it does
    // not decode (the bins then stay, the range is already replaced).
    bool readXml(QXmlStreamReader &reader, QString *error = nullptr);
    // The attribute "histogram" on the element being written.
    void writeXml(QXmlStreamWriter &writer) const;

    // The bins in a big-endian QDataStream (number of bins, then count,
    // minRank, maxRank, min and max of each), in base64.
    QString encode() const;
    // The bins of an encoded text; the range stays undefined.
    static MetricHistogram decode(const QString &text, bool *ok = nullptr);

    bool operator==(const MetricHistogram &other) const;
    bool operator!=(const MetricHistogram &other) const { return !(*this == other); }

private:
    QVector<MetricHistogramBin> m_bins;
    MetricValue m_min;
    MetricValue m_max;
};
