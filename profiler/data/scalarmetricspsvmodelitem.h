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

class ScalarMetricsPSVModelItem : public BaseOrqPSVModelItem
{
    Q_DECLARE_TR_FUNCTIONS(ScalarMetricsPSVModelItem)

public:
    ScalarMetricsPSVModelItem();
    ScalarMetricsPSVModelItem(PSVModelItem *parent, const Position &position, const QString &library);
    ScalarMetricsPSVModelItem(PSVModelItem *parent, const Position &position, const QString &library,
                              const QList<ScalarMetric> &metrics);
    // The frame, kind and library; the map is shared and the children are
    // cloned.
    ScalarMetricsPSVModelItem(const ScalarMetricsPSVModelItem &other);
    ~ScalarMetricsPSVModelItem() override;

    // In name order.
    QList<ScalarMetric> scalarMetrics() const { return m_metrics.values(); }
    const QMap<QString, ScalarMetric> &scalarMetricMap() const { return m_metrics; }
    // Merges each metric of `metrics` into the one of its name, or copies
    // it in.
    void mergeScalarMetrics(const QMap<QString, ScalarMetric> &metrics);

    PSVModelItem *clone() const override;
    PSVModelItem *createChild() override;
    void readXmlAttributes(const QXmlStreamAttributes &attributes) override;
    void writeXmlAttributes(QXmlStreamWriter &writer) const override;
    bool readXmlElement(QXmlStreamReader &reader, QString *errorText) override;
    void mergeData(PSVModelItem *other, void *context) override;

private:
    QMap<QString, ScalarMetric> m_metrics;
};
