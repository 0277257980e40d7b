#pragma once

// One point at which the backend measured itself: how long a phase took and
// how much memory the backend, the debugger it drives and the profiled
// program used at the start and how much that changed, each as the
// statistic of that number over the processes. The points of a process
// travel together in a SelfProfileDatapointBundle.

#include "profiler/data/metricvalue.h"
#include "profiler/data/scalarmetric.h"

#include <QCoreApplication>
#include <QString>

#include <array>

class QXmlStreamReader;
class QXmlStreamWriter;

class SelfProfileDatapoint
{
    Q_DECLARE_TR_FUNCTIONS(SelfProfileDatapoint)

public:
    // The statistics in their order in memory, on the wire and in merges.
    enum Statistic {
        Duration,
        RssSelfInitial,
        RssSelfDelta,
        RssGdbInitial,
        RssGdbDelta,
        RssTargetInitial,
        RssTargetDelta,
        SysMemFinal,
        SysMemUsed,
        NumElements,
        StatisticCount
    };
    using Values = std::array<MetricValue, StatisticCount>;

    // The name each statistic carries ("duration", "rss_self_initial", ...).
    static QString statisticName(Statistic statistic);

    SelfProfileDatapoint() = default;
    // Each statistic the one-process statistic of its value at that rank.
    SelfProfileDatapoint(int rank, const QString &name, const Values &values);

    QString name() const { return m_name; }
    ScalarMetric statistic(Statistic statistic) const { return m_statistics.at(statistic); }
    ScalarMetric duration() const { return statistic(Duration); }
    ScalarMetric rssSelfInitial() const { return statistic(RssSelfInitial); }
    ScalarMetric rssSelfDelta() const { return statistic(RssSelfDelta); }
    ScalarMetric rssGdbInitial() const { return statistic(RssGdbInitial); }
    ScalarMetric rssGdbDelta() const { return statistic(RssGdbDelta); }
    ScalarMetric rssTargetInitial() const { return statistic(RssTargetInitial); }
    ScalarMetric rssTargetDelta() const { return statistic(RssTargetDelta); }
    ScalarMetric sysMemFinal() const { return statistic(SysMemFinal); }
    ScalarMetric sysMemUsed() const { return statistic(SysMemUsed); }
    ScalarMetric numElements() const { return statistic(NumElements); }

    // Takes the other's name when this one has none, then merges the
    // statistics pairwise (Exception 21003 and the histograms' errors).
    void merge(const SelfProfileDatapoint &other);

    // One "metric_bundle_entry" of type "self_profile_point", its ten
    // statistics taken by position.
    bool readXml(QXmlStreamReader &reader, QString *error = nullptr);
    void writeXml(QXmlStreamWriter &writer) const;

private:
    QString m_name;
    std::array<ScalarMetric, StatisticCount> m_statistics;
};
