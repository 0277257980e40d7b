#pragma once

// Samples, metrics and definitions for the profile tests, written as the
// XML the profile file and the backend use.

#include "profiler/data/metricdefinitions.h"
#include "profiler/data/positionmetrictable.h"
#include "profiler/data/sample.h"
#include "profiler/data/scalarmetric.h"

#include <QString>
#include <QXmlStreamReader>
#include <QtTest>

#include <memory>

namespace ProfileDataTesting {

// A sample read from its "sample" element; null (with a test failure
// message) when the text does not read.
inline std::unique_ptr<Sample> sampleFrom(const QString &xml)
{
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement())
        return nullptr;
    auto sample = std::make_unique<Sample>();
    QString error;
    if (!sample->readXml(reader, &error)) {
        qWarning("sample does not read: %s", qPrintable(error));
        return nullptr;
    }
    return sample;
}

// A sample whose CPU root counts `active` and `sleeping` cores, of which
// `mainThreads` active ones on main threads, with `children` as its nodes.
inline std::unique_ptr<Sample> countedSample(int active, int sleeping, int mainThreads,
                                             const QString &children = QString(), const QString &attributes = QString())
{
    return sampleFrom(QStringLiteral("<sample active_cores=\"%1\" sleeping_cores=\"%2\" active_main_threads=\"%3\" "
                                     "%4>%5</sample>")
                          .arg(active)
                          .arg(sleeping)
                          .arg(mainThreads)
                          .arg(attributes, children));
}

// One whole-run metric over the values, at ranks 0, 1, ...
inline ScalarMetric metricOf(const QString &name, const QList<qint64> &values)
{
    ScalarMetric metric(0, name, MetricValue(values.value(0)));
    for (int rank = 1; rank < values.size(); ++rank)
        metric.merge(ScalarMetric(rank, name, MetricValue(values.at(rank))));
    return metric;
}

// Definitions read from the "metric" elements given.
inline MetricDefinitions definitionsOf(const QString &metrics)
{
    const QString text = QStringLiteral("<metricdefinitions version=\"1.1\">%1</metricdefinitions>").arg(metrics);
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    MetricDefinitions definitions;
    QString error;
    if (!definitions.readXml(reader, &error))
        qWarning("definitions do not read: %s", qPrintable(error));
    return definitions;
}

// A Torsamp table of one entry per "function:file:line" text.
inline PositionMetricTable tableOf(const QString &name, const QStringList &entries)
{
    QString text = QStringLiteral("<metric_bundle type=\"position_metric_table\" name=\"%1\" display_name=\"D\" "
                                  "num_entries=\"%2\" num_merged=\"1\" lowest_rank=\"0\">")
                       .arg(name)
                       .arg(entries.size());
    for (const QString &entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        text += QStringLiteral("<metric_bundle_entry type=\"position_metric_table_entry\" function=\"%1\" "
                               "file=\"%2\" line=\"%3\"><metric name=\"num_hits\" num=\"1\" min=\"1\" max=\"1\" "
                               "minRank=\"0\" maxRank=\"0\" sum=\"1\" exact=\"yes\" mean=\"1\" var=\"0\" M2=\"0\"/>"
                               "</metric_bundle_entry>")
                    .arg(parts.at(0), parts.at(1), parts.at(2));
    }
    text += QStringLiteral("</metric_bundle>");
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    PositionMetricTable table;
    QString error;
    if (!table.readXml(reader, &error))
        qWarning("table does not read: %s", qPrintable(error));
    return table;
}

} // namespace ProfileDataTesting
