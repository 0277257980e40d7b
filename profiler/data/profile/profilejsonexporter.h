#pragma once

// A loaded profile as one JSON document: per sample window the statistics
// of every time-domain metric and the share of every application-activity
// category, plus a block of run information. The exporter reads everything
// through the selection it was made over and returns the finished text; it
// never writes a file and never fails (missing data give null members or
// zeros). The profiler's main window writes the text.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QVector>

class CpuTimeGlyphData;
class ProfilerData;

// What the export needs of the profiler views' current selection. The
// selection lives above this room and implements it.
class ProfileExportSource
{
public:
    // The activity glyph of a thread kind: 1 all threads (pthreads), 2 the
    // OpenMP view, any other the main threads. Bin 0 is the first selected
    // window.
    virtual CpuTimeGlyphData activityGlyphData(int kind) const = 0;
    // OpenMP activity was detected in the selected data.
    virtual bool hasOmp() const = 0;
    // The profile of the selection; null when none is loaded.
    virtual ProfilerData *profilerData() const = 0;

protected:
    ~ProfileExportSource() = default;
};

class ProfileJsonExporter
{
public:
    // The source must outlive the exporter.
    explicit ProfileJsonExporter(const ProfileExportSource *source);

    // The document as indented UTF-8 text (keys sorted, numbers that are
    // not finite written as null).
    QByteArray toJson() const;
    QJsonObject buildDocument() const;

    QJsonArray windowStartOffsets() const;
    QJsonObject timeMetricsObject() const;
    // The five per-window arrays "mins", "maxs", "means", "vars", "sums".
    QJsonObject metricSeries(const QString &id) const;
    // Per category id of the activity phylum's display table, the share of
    // each window spent in it.
    QMap<QString, QVector<double>> activitySeries(int kind) const;
    static QJsonObject activityObject(const QMap<QString, QVector<double>> &series);
    // Adds null when the profile has no whole-run metric of that name.
    void runMetricObject(const QString &name, QJsonObject &object) const;
    static void insertTextOrNull(const QString &key, const QString &text, QJsonObject &object);

private:
    QJsonObject samplesObject() const;
    QJsonObject infoObject() const;

    const ProfileExportSource *m_source = nullptr;
};
