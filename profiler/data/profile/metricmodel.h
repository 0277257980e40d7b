#pragma once

// One metric of a profile over its sample windows: a table row per window
// with the window's statistics over the processes, and running summaries
// over all rows. The metric graphs draw from it, label their axes and
// legends with its formatting functions and ask it for the statistics of a
// range of windows. The profile's metricModel() builds it; the selection
// keeps one per metric name.
//
// Columns of data() (display role only): 0 minimum, 1 mean, 2 maximum,
// 3 standard deviation, 4 rank of the minimum, 5 rank of the maximum,
// 6 validity, 7 histogram.
//
// GUI thread only.

#include "profiler/data/metrichistogram.h"
#include "profiler/data/metricvalue.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVector>

// The texts and numbers of a metric's definition that the model formats
// with. formatMetricValue() takes one of its own for values of other units.
struct MetricModelInfo
{
    QString metricName;
    QString displayName;
    QString displayNameCopy;
    QString description;
    QString units;
    double displayFactor = 1.0;
    int significantFigures = 0;
    int decimalPlaces = 0;
    bool isInteger = false;
    // The profile's first metric-error text for the metric; empty when none.
    QString errorText;
    // Percentages are divided by the cores per process before display.
    bool normalizePercentages = false;
    // Percentages are clamped to 0..100 before display.
    bool clampPercentages = false;
};

struct MetricModelFlags
{
    // Every row shows the window's sum in place of minimum, maximum, mean.
    bool accumulate = false;
    // Bytes take binary prefixes (the definition does not ask for SI ones).
    bool bytesNotInSI = false;
    // One value per process rather than per compute node.
    bool notOnePerNode = false;
    // The definition's units (not its display units) are exactly "%".
    bool isPercent = false;
};

struct MetricModelRow
{
    bool valid = false;
    MetricValue minimum;
    MetricValue maximum;
    int minimumRank = 0;
    int maximumRank = 0;
    MetricValue mean;
    MetricValue deviation;
    MetricValue sum;
    MetricHistogram histogram;
};

class MetricModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(MetricModel)

public:
    enum FormatFlag {
        Bold = 1,
        WithUnits = 2,
        FixedNotation = 4,
        // Units lose a trailing "/node", "/proc" or "/process".
        DropPerUnit = 8
    };

    enum Column { MinimumColumn, MeanColumn, MaximumColumn, DeviationColumn, MinimumRankColumn, MaximumRankColumn,
                  ValidColumn, HistogramColumn, ColumnCount };

    // Room for `windowCount` rows is reserved.
    MetricModel(int windowCount, const MetricModelInfo &info, const MetricModelFlags &flags, int fileVersion,
                QObject *parent = nullptr);
    ~MetricModel() override;

    // No rows at all while no row is valid.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Appends the next window (with accumulate: its sum in place of
    // minimum, maximum and mean, ranks 0 and deviation 0).
    void addRow(bool valid, const MetricValue &minimum, const MetricValue &maximum, int minimumRank,
                int maximumRank, const MetricValue &mean, const MetricValue &deviation,
                const MetricHistogram &histogram, const MetricValue &sum);

    // Statistics over the valid rows firstRow..lastRow (clamped into the
    // rows); every output may be null. The histograms: one per valid row.
    void rangeStatistics(int firstRow, int lastRow, MetricValue *outMinimum, MetricValue *outMaximum,
                         int *outMinimumRank, int *outMaximumRank, MetricValue *outMean,
                         QList<MetricHistogram> *outHistograms, MetricValue *outMaximumSum) const;
    // The mean of the valid rows' means (a double); 0 without rows.
    MetricValue averageMean() const;
    // The growth of a cumulative metric over rows firstRow..lastRow, read
    // from the rows' sums; 0 when a row it needs is missing or invalid.
    MetricValue rangeIncrease(int firstRow, int lastRow) const;
    MetricHistogram rowHistogram(int row) const;

    MetricModel *integralModel() const { return m_integralModel; }
    void setIntegralModel(MetricModel *model) { m_integralModel = model; }
    void setCoresPerProcess(int cores) { m_coresPerProcess = cores; }
    int coresPerProcess() const { return m_coresPerProcess; }
    bool isOnePerNode() const { return !m_flags.notOnePerNode; }

    void setUnits(const QString &units, double displayFactor);
    // Chooses display units and factor for `referenceValue` from the base
    // units (the "%" unit never changes).
    void autoScaleUnits(const MetricValue &referenceValue);

    // With the current units and display factor; empty while the model has
    // no rows or for an undefined value.
    QString formatValue(const MetricValue &value, int flags) const;
    // With units chosen for this value from the base units.
    QString formatValueScaled(const MetricValue &value, int flags) const;
    // The shared formatting routine: the value divided by `factor` (a
    // percentage divided by `divisor` when the info normalises them), with
    // the info's significant figures and decimal places.
    static QString formatMetricValue(const MetricValue &value, double factor, const QString &units, int flags,
                                     const MetricModelInfo &info, int divisor);
    // The unit chooser: for "second" or "seconds" and a value below 1 in
    // magnitude the units stay with factor 1; otherwise a prefixed unit
    // suited to the value, and the factor values are divided by.
    static void chooseDisplayUnits(const QString &baseUnits, double value, QString &outUnits, double &outFactor,
                                   bool bytesInSI);

    // ---- Fields
    const QVector<MetricModelRow> &rows() const { return m_rows; }
    const MetricModelInfo &info() const { return m_info; }
    using QAbstractTableModel::flags;
    const MetricModelFlags &flags() const { return m_flags; }
    QString metricName() const { return m_info.metricName; }
    QString displayName() const { return m_info.displayName; }
    QString description() const { return m_info.description; }
    QString units() const { return m_info.units; }
    QString baseUnits() const { return m_baseUnits; }
    double displayFactor() const { return m_info.displayFactor; }
    QString errorText() const { return m_info.errorText; }
    int fileVersion() const { return m_fileVersion; }
    MetricValue overallMinimum() const { return m_overallMinimum; }
    MetricValue overallMaximum() const { return m_overallMaximum; }
    int overallMinimumRank() const { return m_overallMinimumRank; }
    int overallMaximumRank() const { return m_overallMaximumRank; }
    int histogramPeakMax() const { return m_histogramPeakMax; }
    const QVector<int> &histogramPeaks() const { return m_histogramPeaks; }
    MetricValue meanSum() const { return m_meanSum; }
    int validRowCount() const { return m_validRowCount; }
    MetricValue sumTotal() const { return m_sumTotal; }
    MetricValue maximumSum() const { return m_maximumSum; }

private:
    void addToSummaries(const MetricModelRow &row);

    QVector<MetricModelRow> m_rows;
    MetricModelInfo m_info;
    MetricModelFlags m_flags;
    QString m_baseUnits;
    MetricValue m_overallMinimum{qint64(0)};
    MetricValue m_overallMaximum{qint64(0)};
    int m_overallMinimumRank = 0;
    int m_overallMaximumRank = 0;
    int m_histogramPeakMax = 0;
    QVector<int> m_histogramPeaks;
    MetricValue m_meanSum{qint64(0)};
    int m_validRowCount = 0;
    int m_coresPerProcess = 1;
    MetricValue m_sumTotal{qint64(0)};
    MetricValue m_maximumSum{qint64(0)};
    int m_fileVersion = 0;
    MetricModel *m_integralModel = nullptr;
};
