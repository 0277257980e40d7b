#pragma once

// The stack-tree node of GPU memory transfers: besides its frame, kind and
// library, the statistics of the transfers started at that call site, one
// ScalarMetric per metric name.
//
// XML: the frame, "special" and "library" attributes, then one "metric"
// element per metric in name order, then the "node" children.

#include "profiler/data/baseorqpsvmodelitem.h"
#include "profiler/data/scalarmetric.h"

#include <QCoreApplication>
#include <QList>
#include <QMap>

#include <functional>

using ScalarMetricMap = QMap<QString, ScalarMetric>;

// Merges every metric of `source`, in key order, into the metric of the
// same name in `destination` (ScalarMetric::merge), or copies it in under
// its own name.
void mergeScalarMetricMaps(ScalarMetricMap &destination, const ScalarMetricMap &source);

// The hits one process counts for in one sample window of a memory-transfer
// tree, and the names of the memory-transfer metrics.
constexpr int hitsPerProcessWindow = 1000;
inline constexpr char kGpuMemHitsMetric[] = "orq_gpu_mem_hits";
inline constexpr char kGpuMemBytesMetric[] = "orq_gpu_mem_bytes";
inline constexpr char kGpuMemMinBytesMetric[] = "orq_gpu_mem_min_bytes";
inline constexpr char kGpuMemMaxBytesMetric[] = "orq_gpu_mem_max_bytes";
inline constexpr char kGpuMemTimeMetric[] = "orq_gpu_mem_time";
inline constexpr char kGpuMemMinTimeMetric[] = "orq_gpu_mem_min_time";
inline constexpr char kGpuMemMaxTimeMetric[] = "orq_gpu_mem_max_time";
inline constexpr char kGpuMemCallsMetric[] = "orq_gpu_mem_calls";

class ScalarMetricsPSVModelItem : public BaseOrqPSVModelItem
{
    Q_DECLARE_TR_FUNCTIONS(ScalarMetricsPSVModelItem)

public:
    ScalarMetricsPSVModelItem();
    ScalarMetricsPSVModelItem(PSVModelItem *parent, const Position &position, const QString &library);
    ScalarMetricsPSVModelItem(PSVModelItem *parent, const Position &position, const QString &library,
                              const QList<ScalarMetric> &metrics);
    // Free items (no parent) and an item without library; a later metric of
    // the list replaces an earlier one of the same name.
    ScalarMetricsPSVModelItem(const Position &position, const QList<ScalarMetric> &metrics);
    ScalarMetricsPSVModelItem(const Position &position, const QString &library, const QList<ScalarMetric> &metrics);
    ScalarMetricsPSVModelItem(PSVModelItem *parent, const Position &position, const QList<ScalarMetric> &metrics);
    // The frame, kind and library; the map is shared and the children are
    // cloned.
    ScalarMetricsPSVModelItem(const ScalarMetricsPSVModelItem &other);
    ~ScalarMetricsPSVModelItem() override;

    // In name order.
    QList<ScalarMetric> scalarMetrics() const { return m_metrics.values(); }
    const ScalarMetricMap &scalarMetricMap() const { return m_metrics; }
    ScalarMetricMap metrics() const { return m_metrics; }
    void setMetrics(const ScalarMetricMap &metrics) { m_metrics = metrics; }
    // Merges each metric of `metrics` into the one of its name, or copies
    // it in.
    void mergeScalarMetrics(const ScalarMetricMap &metrics);
    // mergeScalarMetricMaps() of the other item's metrics into this one's.
    void mergeMetrics(const ScalarMetricsPSVModelItem &other);
    // For each metric of `metrics`: when this item has one of that key, it
    // becomes what `combiner` (result, this item's metric, the other metric)
    // leaves in result; otherwise the other metric is copied in.
    using MetricCombiner = std::function<void(ScalarMetric &, const ScalarMetric &, const ScalarMetric &)>;
    void combineScalarMetrics(const ScalarMetricMap &metrics, const MetricCombiner &combiner);
    // A leaf: the largest count among its metrics (0 without any). A node
    // with children: the sum of its children's answers (0 for a child of
    // another class).
    quint64 maxMetricCount() const;
    // A debugging text of the subtree, one line per item: two blanks per
    // level, "|-  ", the frame (when it has a function or a file) and
    // "metrics={...}".
    QString dump(int depth = 0) const;

    PSVModelItem *clone() const override;
    PSVModelItem *createChild() override;
    void readXmlAttributes(const QXmlStreamAttributes &attributes) override;
    void writeXmlAttributes(QXmlStreamWriter &writer) const override;
    bool readXmlElement(QXmlStreamReader &reader, QString *errorText) override;
    void mergeData(PSVModelItem *other, void *context) override;

private:
    ScalarMetricMap m_metrics;
};
