#pragma once

// The figures of one MPI function over the processes of a job: how often it
// was called, the bytes sent and received, the time it took, and the
// histograms of message sizes and call times. Collected at the end of a
// run; travels as one "metric_bundle_entry" of type "mpi_call_metric".
// The four figures are kept as plain statistics and handed out as
// ScalarMetric copies.

#include "profiler/data/plainstatistic.h"
#include "profiler/data/scalarmetric.h"
#include "profiler/data/scalarmetrichistogram.h"

#include <QString>

#include <vector>

class QXmlStreamReader;
class QXmlStreamWriter;

class MpiCallMetric
{
public:
    using MessageSizeHistogram = ScalarMetricHistogram<quint64>;
    using CallTimeHistogram = ScalarMetricHistogram<double>;

    MpiCallMetric() = default;
    // One process's figures at rank.
    MpiCallMetric(int rank, const QString &name, const MetricValue &numCalls, const MetricValue &bytesSent,
                  const MetricValue &bytesRecv, const MetricValue &timeSecs,
                  const std::vector<quint64> &msgSizeLimits, const std::vector<quint64> &msgSizeCounts,
                  const std::vector<quint64> &msgSizeTotals, const std::vector<double> &callTimeLimits,
                  const std::vector<quint64> &callTimeCounts, const std::vector<double> &callTimeTotals);

    // The record of `processes` processes that never called the function:
    // every statistic is that many zeros at rank.
    static MpiCallMetric zero(int rank, const QString &name, int processes);

    QString name() const { return m_name; }
    ScalarMetric numCalls() const { return m_numCalls.toScalarMetric(); }
    ScalarMetric bytesSent() const { return m_bytesSent.toScalarMetric(); }
    ScalarMetric bytesRecv() const { return m_bytesRecv.toScalarMetric(); }
    ScalarMetric timeSecs() const { return m_timeSecs.toScalarMetric(); }
    const MessageSizeHistogram &msgSizeHist() const { return m_msgSizeHist; }
    const CallTimeHistogram &callTimeHist() const { return m_callTimeHist; }

    // Folds in the figures of other processes. ScalarMetric::merge raises
    // 21003 for statistics of different names.
    void merge(const MpiCallMetric &other);

    bool readXml(QXmlStreamReader &reader, QString *error = nullptr);
    void writeXml(QXmlStreamWriter &writer) const;

private:
    QString m_name;
    PlainStatistic m_numCalls;
    PlainStatistic m_bytesSent;
    PlainStatistic m_bytesRecv;
    PlainStatistic m_timeSecs;
    MessageSizeHistogram m_msgSizeHist{0};
    CallTimeHistogram m_callTimeHist{0};
};
