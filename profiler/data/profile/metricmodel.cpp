/*
 * Stores one row of statistics per window and folds each valid row into running extremes and
 * totals as it is added, so overall figures need no rescan, while range queries walk the stored
 * rows. Invalid rows are stored too, which keeps a row's position equal to its place in the order
 * of adding. Display units and factor can be replaced at any time, and the base units they are
 * chosen from are kept apart. Both member formatters end in one static routine, which applies the
 * percentage rules, picks the number of decimals and adds markup and units.
 */
#include "profiler/data/profile/metricmodel.h"

#include "common/texthelpers.h"
#include "gui/valueformat.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

const MetricValue zero{qint64(0)};

// The largest bin count of a histogram; 0 without bins.
int histogramPeak(const MetricHistogram &histogram)
{
    // The first bin sets the peak whatever its count, so the result is always a count that occurs:
    // bins of -3 and -1 give -1, not the initial 0.
    int peak = 0;
    bool first = true;
    for (const MetricHistogramBin &bin : histogram.bins()) {
        if (first || bin.count > peak)
            peak = bin.count;
        first = false;
    }
    return peak;
}

// Decimal digits of the integer part of p rounded half away from zero.
int integerDigits(const MetricValue &p)
{
    // Rounding comes first because it can add a digit: 9.7 becomes 10 and counts as two digits,
    // 999.6 becomes 1000 and counts as four.
    const MetricValue rounded = p.rounded();
    quint64 magnitude = 0;
    if (rounded.type() == MetricValue::UInt64)
        magnitude = rounded.toUInt64();
    else {
        const qint64 signedValue = rounded.toInt64();
        // The negation is done in unsigned arithmetic because the smallest qint64 has no positive
        // counterpart, and negating it as a signed value would overflow.
        magnitude = signedValue < 0 ? quint64(0) - quint64(signedValue) : quint64(signedValue);
    }
    // Starts at 1 so that 0, and a fraction such as 0.4 that rounds to it, counts as one digit.
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

QString dropPerUnit(QString units)
{
    static const QRegularExpression perUnit(QStringLiteral("/(node|proc|process)$"));
    units.remove(perUnit);
    return units;
}

} // namespace

MetricModel::MetricModel(int windowCount, const MetricModelInfo &info, const MetricModelFlags &flags,
                         int fileVersion, QObject *parent)
    : QAbstractTableModel(parent), m_info(info), m_flags(flags), m_baseUnits(info.units), m_fileVersion(fileVersion)
{
    // Only capacity is set aside; the size stays 0 until addRow() appends. A negative count is
    // treated as 0.
    m_rows.reserve(std::max(windowCount, 0));
}

MetricModel::~MetricModel() = default;

int MetricModel::rowCount(const QModelIndex &parent) const
{
    // Invalid rows are hidden only until the first valid one arrives: after three invalid rows and
    // one valid row the count goes from 0 to 4.
    if (parent.isValid() || m_validRowCount == 0)
        return 0;
    return int(m_rows.size());
}

int MetricModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant MetricModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return QVariant();
    const MetricModelRow &row = m_rows.at(index.row());
    switch (index.column()) {
    case MinimumColumn:
        return row.minimum.isUndefined() ? QVariant() : row.minimum.toVariant();
    case MeanColumn:
        return row.mean.isUndefined() ? QVariant() : row.mean.toVariant();
    case MaximumColumn:
        return row.maximum.isUndefined() ? QVariant() : row.maximum.toVariant();
    case DeviationColumn:
        return row.deviation.isUndefined() ? QVariant() : row.deviation.toVariant();
    case MinimumRankColumn:
        return row.minimumRank;
    case MaximumRankColumn:
        return row.maximumRank;
    case ValidColumn:
        return row.valid;
    case HistogramColumn:
        return row.histogram.isEmpty() ? QVariant() : row.histogram.toVariant();
    default:
        return QVariant();
    }
}

void MetricModel::addRow(bool valid, const MetricValue &minimum, const MetricValue &maximum, int minimumRank,
                         int maximumRank, const MetricValue &mean, const MetricValue &deviation,
                         const MetricHistogram &histogram, const MetricValue &sum)
{
    MetricModelRow row{valid, minimum, maximum, minimumRank, maximumRank, mean, deviation, sum, histogram};
    if (m_flags.accumulate) {
        // The replacement must happen before the row reaches addToSummaries(), so that the overall
        // extremes and the mean total are also built from window sums. A window sum of 12 then
        // counts as 12 for minimum, maximum and mean alike.
        row.minimum = row.maximum = row.mean = sum;
        row.minimumRank = row.maximumRank = 0;
        row.deviation = zero;
    }
    // An invalid row gets a peak of 0 rather than no entry, so m_histogramPeaks keeps the same
    // indexes as m_rows.
    const int peak = valid ? histogramPeak(histogram) : 0;
    if (valid)
        addToSummaries(row);
    m_rows.append(row);
    m_histogramPeaks.append(peak);
    m_histogramPeakMax = std::max(m_histogramPeakMax, peak);
}

void MetricModel::addToSummaries(const MetricModelRow &row)
{
    // The first valid row seeds the extremes; comparing it with the initial zeros would leave a
    // minimum of 0 for values that are all positive. The count is therefore raised only after this
    // test.
    if (m_validRowCount == 0) {
        m_overallMaximum = row.maximum;
        m_overallMaximumRank = row.maximumRank;
        m_overallMinimum = row.minimum;
        m_overallMinimumRank = row.minimumRank;
        m_maximumSum = row.sum;
    } else {
        // The comparisons are strict, so on a tie the earliest row keeps its rank.
        if (row.maximum > m_overallMaximum) {
            m_overallMaximum = row.maximum;
            m_overallMaximumRank = row.maximumRank;
        }
        if (row.minimum < m_overallMinimum) {
            m_overallMinimum = row.minimum;
            m_overallMinimumRank = row.minimumRank;
        }
        if (row.sum > m_maximumSum)
            m_maximumSum = row.sum;
    }
    ++m_validRowCount;
    m_meanSum += row.mean;
    m_sumTotal += row.sum;
}

void MetricModel::rangeStatistics(int firstRow, int lastRow, MetricValue *outMinimum, MetricValue *outMaximum,
                                  int *outMinimumRank, int *outMaximumRank, MetricValue *outMean,
                                  QList<MetricHistogram> *outHistograms, MetricValue *outMaximumSum) const
{
    MetricValue minimum = zero;
    MetricValue maximum = zero;
    MetricValue maximumSum = zero;
    MetricValue meanSum = zero;
    int minimumRank = 0;
    int maximumRank = 0;
    int count = 0;
    if (outHistograms)
        outHistograms->clear();

    if (rowCount() > 0) {
        // The clamped range can be empty, for instance when firstRow lies past the last row; the
        // loop then does not run and the outputs stay 0.
        firstRow = std::max(firstRow, 0);
        lastRow = std::min(lastRow, int(m_rows.size()) - 1);
        for (int i = firstRow; i <= lastRow; ++i) {
            const MetricModelRow &row = m_rows.at(i);
            if (!row.valid)
                continue;
            // Seeding depends on the valid rows counted, not on i == firstRow, because the range
            // may begin with invalid rows.
            if (count == 0) {
                minimum = row.minimum;
                maximum = row.maximum;
                minimumRank = row.minimumRank;
                maximumRank = row.maximumRank;
                maximumSum = row.sum;
            } else {
                if (row.minimum < minimum) {
                    minimum = row.minimum;
                    minimumRank = row.minimumRank;
                }
                if (row.maximum > maximum) {
                    maximum = row.maximum;
                    maximumRank = row.maximumRank;
                }
                if (row.sum > maximumSum)
                    maximumSum = row.sum;
            }
            meanSum += row.mean;
            ++count;
            // Invalid rows add nothing here, so a position in this list is not an offset from
            // firstRow.
            if (outHistograms)
                outHistograms->append(row.histogram);
        }
    }

    if (outMinimum)
        *outMinimum = minimum;
    if (outMaximum)
        *outMaximum = maximum;
    if (outMinimumRank)
        *outMinimumRank = minimumRank;
    if (outMaximumRank)
        *outMaximumRank = maximumRank;
    if (outMaximumSum)
        *outMaximumSum = maximumSum;
    // A range without a valid row has no mean to divide: it reads 0.
    if (outMean)
        *outMean = count > 0 ? MetricValue(meanSum.toDouble() / count) : zero;
}

MetricValue MetricModel::averageMean() const
{
    // rowCount() is 0 whenever m_validRowCount is 0, so this check also guards the division below.
    if (rowCount() == 0)
        return zero;
    return MetricValue(m_meanSum.toDouble() / m_validRowCount);
}

MetricValue MetricModel::rangeIncrease(int firstRow, int lastRow) const
{
    const int rows = int(m_rows.size());
    // firstRow may equal the row count, because only the row before it is read.
    if (rowCount() == 0 || lastRow < 0 || lastRow >= rows || firstRow < 0 || firstRow > rows
        || !m_rows.at(lastRow).valid)
        return zero;
    if (firstRow == 0)
        return m_rows.at(lastRow).sum;
    const MetricModelRow &before = m_rows.at(firstRow - 1);
    if (!before.valid)
        return zero;
    // The sums are running totals, so the row before the range is the baseline: with sums 10, 25
    // and 45, rows 1..2 grew by 45 - 10 = 35. From row 0 there is no baseline and the last sum is
    // the answer.
    return m_rows.at(lastRow).sum - before.sum;
}

MetricHistogram MetricModel::rowHistogram(int row) const
{
    // Checked against the stored rows, not rowCount(), so a histogram can be read even while the
    // model shows no rows.
    if (row < 0 || row >= m_rows.size())
        return MetricHistogram();
    return m_rows.at(row).histogram;
}

void MetricModel::setUnits(const QString &units, double displayFactor)
{
    // m_baseUnits is left alone, so a later autoScaleUnits() starts from the definition's units
    // and scalings do not compound.
    m_info.units = units;
    m_info.displayFactor = displayFactor;
}

void MetricModel::autoScaleUnits(const MetricValue &referenceValue)
{
    if (m_baseUnits == QLatin1String("%"))
        return;
    // Older profiles store the resident set size in units of 1024 bytes.
    const bool kibibyteRss = m_info.metricName == QLatin1String("rss") && m_fileVersion < 2;
    MetricValue value = referenceValue;
    // The prefix has to be chosen for the size in bytes, while the stored values stay in units of
    // 1024.
    if (kibibyteRss)
        value *= 1024;
    QString units;
    double factor = 1.0;
    chooseDisplayUnits(m_baseUnits, value.toDouble(), units, factor, !m_flags.bytesNotInSI);
    // Turns the factor back to suit the stored values: a chosen factor of 1048576 becomes 1024,
    // and a stored 2048 is shown as 2.
    if (kibibyteRss)
        factor /= 1024;
    setUnits(units, factor);
}

void MetricModel::chooseDisplayUnits(const QString &baseUnits, double value, QString &outUnits, double &outFactor,
                                     bool bytesInSI)
{
    if ((baseUnits == QLatin1String("second") || baseUnits == QLatin1String("seconds")) && std::fabs(value) < 1) {
        outUnits = baseUnits;
        outFactor = 1.0;
        return;
    }
    outUnits = autoScaleUnit(baseUnits, MetricValue(value), bytesInSI, &outFactor);
}

QString MetricModel::formatValue(const MetricValue &value, int flags) const
{
    if (rowCount() == 0 || value.isUndefined())
        return QString();
    return formatMetricValue(value, m_info.displayFactor, m_info.units, flags, m_info, m_coresPerProcess);
}

QString MetricModel::formatValueScaled(const MetricValue &value, int flags) const
{
    if (rowCount() == 0 || value.isUndefined())
        return QString();
    QString units;
    double factor = 1.0;
    // The choice stays in local variables, so formatting one value does not change the units that
    // formatValue() uses.
    chooseDisplayUnits(m_baseUnits, value.toDouble(), units, factor, !m_flags.bytesNotInSI);
    return formatMetricValue(value, factor, units, flags, m_info, m_coresPerProcess);
}

QString MetricModel::formatMetricValue(const MetricValue &value, double factor, const QString &units, int flags,
                                       const MetricModelInfo &info, int divisor)
{
    const bool percent = units == QLatin1String("%");
    // A display factor or a core count of zero (a definition without one, a
    // profile that does not know its cores) cannot scale: the value is shown
    // as it stands rather than as "inf".
    if (factor == 0 || !std::isfinite(factor))
        factor = 1;
    if (divisor <= 0)
        divisor = 1;
    MetricValue p;
    int wanted = 0;
    if (percent) {
        // Division must come before the clamp: 350 over 4 cores gives 87.5, whereas clamping first
        // would give 25. The display factor is not applied to percentages.
        p = info.normalizePercentages ? MetricValue(value.toDouble() / divisor) : value;
        if (info.clampPercentages)
            p = max(MetricValue(qint64(0)), min(p, MetricValue(qint64(100))));
        // One decimal is wanted from 0.1 up to just below 100, none outside that; the significant
        // figures can still take it away.
        wanted = (p >= MetricValue(qint64(100)) || p < MetricValue(0.1)) ? 0 : 1;
    } else {
        p = MetricValue(value.toDouble() / factor);
        wanted = info.decimalPlaces;
    }

    int decimals = 0;
    const double magnitude = std::fabs(p.toDouble());
    // Digits before the point use up the significant figures. With 3 figures and 2 decimal places,
    // 12.345 has two integer digits and keeps min(2, 1) = 1 decimal, while 1234.5 keeps none. A
    // percentage of 99.96 counts as three digits, so it gets no decimal either.
    if ((p.isDouble() || factor > 1) && magnitude > 0)
        decimals = std::min(wanted, std::max(info.significantFigures - integerDigits(p), 0));

    QString text;
    // Percentages and FixedNotation keep the decimals worked out above at any size. Otherwise
    // values of 1000 and more or below 0.001 in magnitude, 0 included, are written by significant
    // figures instead.
    if ((flags & FixedNotation) || percent)
        text = p.toString(decimals);
    else if (magnitude >= 1000 || magnitude < 0.001)
        text = p.toStringSignificant(info.significantFigures);
    else
        text = p.toString(decimals);

    // Applied before the units are joined on, so the markup encloses the number alone.
    if (flags & Bold)
        text = htmlBold(text);
    // Dropping the suffix shows only together with WithUnits; without that flag the units are not
    // part of the text.
    const QString shownUnits = (flags & DropPerUnit) ? dropPerUnit(units) : units;
    if (flags & WithUnits)
        return text + QLatin1Char(' ') + shownUnits;
    return text;
}
