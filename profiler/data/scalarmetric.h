#pragma once

// The statistics of one named metric over a set of values, one per process
// and sampling window or already aggregated: minimum and maximum with the
// rank of each, count, sum, mean, population variance and the sum of
// squared deviations (M2), whether the sum is exact, and the distribution
// histogram. Two metrics over disjoint sets of values merge into the
// statistics of the union. Read and written as the "metric" element of
// profile files and profiler replies.
//
// Integer metrics keep exact integer statistics until a division or an
// overflow forces doubles (see MetricValue).

#include "profiler/data/metrichistogram.h"
#include "profiler/data/metricvalue.h"

#include <QCoreApplication>
#include <QMap>
#include <QString>

#include <type_traits>

class QXmlStreamReader;
class QXmlStreamWriter;

class ScalarMetric
{
    Q_DECLARE_TR_FUNCTIONS(ScalarMetric)

public:
    ScalarMetric() = default;
    // The statistics of one value at that rank (what init(rank, name,
    // value) sets, set as the members are made: merges make many of these).
    ScalarMetric(int rank, const QString &name, const MetricValue &value)
        : m_min(value), m_max(value), m_minRank(rank), m_maxRank(rank), m_count(1), m_sum(value), m_mean(value),
          m_name(name)
    {
    }
    ScalarMetric(const ScalarMetric &other) = default;
    ScalarMetric &operator=(const ScalarMetric &other) = default;
    ~ScalarMetric() = default;

    // Named, both ranks the given one, count 0, values undefined.
    void init(int rank, const QString &name);
    void init(int rank, const QString &name, const MetricValue &value);
    // The statistics of n zero values at that rank.
    void initWithZeros(int rank, const QString &name, int n);
    // The statistics of the one value v; ranks and name are kept.
    void setValue(const MetricValue &v);

    // Folds in the statistics of a disjoint set of values of the same
    // metric. Raises Exception 21003 when the names differ, 21025 when the
    // two counts add up to more than a count holds (only damaged counts do)
    // and the histogram's exceptions when the histograms cannot merge; in
    // each case nothing has changed.
    Q_ALWAYS_INLINE void merge(const ScalarMetric &other)
    {
        // The common case on the spot; everything else, the refusals too,
        // in mergeGeneral().
        if (m_count != 0 && other.m_count != 0 && sameName(other) && mergePlain(other))
            return;
        mergeGeneral(other);
    }

    // Whether merge() can add the other's count to this one's.
    bool countAddsUp(const ScalarMetric &other) const;

    // "---unnamed---" for a metric without name.
    QString name() const;
    MetricValue mean() const { return m_mean; }
    MetricValue variance() const { return m_varianceOfM2 ? m_m2 / m_count : m_variance; }
    MetricValue m2() const { return m_m2; }
    MetricValue standardDeviation() const;
    // min when isConstant(), else the mean.
    MetricValue value() const;
    // min and max identical (same kind, same payload).
    bool isConstant() const;
    bool isValid() const { return !m_name.isEmpty() && m_count != 0; }

    MetricValue min() const { return m_min; }
    MetricValue max() const { return m_max; }
    qint32 minRank() const { return m_minRank; }
    qint32 maxRank() const { return m_maxRank; }
    quint64 count() const { return m_count; }
    bool exact() const { return m_exact; }
    MetricValue sum() const { return m_sum; }

    MetricHistogram histogram() const { return m_histogram; }
    void setHistogram(const MetricHistogram &histogram) { m_histogram = histogram; }
    // The histogram of this metric's single value(): numBins bins over
    // [rangeMin, rangeMax], the value counted once at rank in its bin (the
    // first or last bin for a value outside the range, the first for a
    // range of zero width). Fewer than one bin gives a histogram without
    // bins over the range.
    void initHistogram(int numBins, int rank, const MetricValue &rangeMin, const MetricValue &rangeMax);

    // This metric with the values it lacks up to n counted as zeros at rank
    // -6; a plain copy when n is not above the count.
    ScalarMetric extendedWithZeros(int n) const;

    // Statistics and name; sum and histogram are not compared.
    bool operator==(const ScalarMetric &other) const;
    bool operator!=(const ScalarMetric &other) const { return !(*this == other); }

    bool readXml(QXmlStreamReader &reader, QString *error = nullptr);
    void writeXml(QXmlStreamWriter &writer) const;

    QString toString() const;

private:
    // The same statistics kept as plain numbers, read and made field by field.
    friend class PlainStatistic;

    void copyStatistics(const ScalarMetric &other);
    // The smaller minimum and the larger maximum, with their ranks.
    Q_ALWAYS_INLINE void mergeExtremes(const ScalarMetric &other)
    {
        // All four of one kind, the usual case, compared without the
        // comparison's kind checks.
        const MetricValue::Type type = m_min.type();
        if (other.m_min.type() == type && m_max.type() == type && other.m_max.type() == type) {
            if (type == MetricValue::UInt64) {
                mergeExtremesBy(other, [](const MetricValue &a, const MetricValue &b) {
                    return a.integerBits() < b.integerBits();
                });
                return;
            }
            if (type == MetricValue::Double) {
                mergeExtremesBy(other, [](const MetricValue &a, const MetricValue &b) {
                    return a.doublePayload() < b.doublePayload();
                });
                return;
            }
        }
        mergeExtremesBy(other, [](const MetricValue &a, const MetricValue &b) { return a < b; });
    }
    template <typename Less>
    Q_ALWAYS_INLINE void mergeExtremesBy(const ScalarMetric &other, Less less)
    {
        if (less(other.m_min, m_min)) {
            m_min = other.m_min;
            m_minRank = other.m_minRank;
        }
        if (less(m_max, other.m_max)) {
            m_max = other.m_max;
            m_maxRank = other.m_maxRank;
        }
    }
    bool sameName(const ScalarMetric &other) const
    {
        return (m_name.size() == other.m_name.size() && m_name.constData() == other.m_name.constData())
            || m_name == other.m_name;
    }
    // merge() for the common case of two metrics without histograms whose
    // sums are exact, this one of two or more values, both counts above
    // zero: the same steps on plain numbers. False, with nothing changed,
    // for any other case.
    bool mergePlain(const ScalarMetric &other);
    void mergeGeneral(const ScalarMetric &other);

    MetricValue m_min;
    MetricValue m_max;
    qint32 m_minRank = -1;
    qint32 m_maxRank = -1;
    quint64 m_count = 0;
    bool m_exact = true;
    // After a merge the variance is M2 over the count, worked out when
    // asked for rather than on every merge; else m_variance holds it.
    bool m_varianceOfM2 = false;
    MetricValue m_sum;
    MetricValue m_mean;
    MetricValue m_variance = MetricValue(qint64(0));
    MetricValue m_m2 = MetricValue(qint64(0));
    QString m_name;
    MetricHistogram m_histogram;
};

Q_ALWAYS_INLINE bool ScalarMetric::mergePlain(const ScalarMetric &other)
{
    if (!m_exact || !other.m_exact || !m_mean.isDouble() || !m_m2.isDouble() || other.m_mean.isUndefined()
        || other.m_m2.isUndefined() || !m_histogram.isEmpty() || !other.m_histogram.isEmpty())
        return false;
    // From here this mean and M2 are doubles and the other's are defined.
    // The sum: two integers that cannot wrap each other, or a double sum
    // and a defined one, neither above half the largest double.
    constexpr quint64 exactLimit = 4611686018427387903ULL; // 2^62 - 1
    constexpr double doubleLimit = 8.988465674311579e307;
    const MetricValue::Type sumType = m_sum.type();
    const MetricValue::Type otherSumType = other.m_sum.type();
    // (A sum is above the exact limit when its value is, signed or not.)
    const auto withinExactLimit = [](const MetricValue &sum, MetricValue::Type type) {
        return type == MetricValue::UInt64 ? sum.integerBits() <= exactLimit
                                           : qint64(sum.integerBits()) <= qint64(exactLimit);
    };
    const bool integers = (sumType == MetricValue::UInt64 || sumType == MetricValue::Int64)
        && (otherSumType == MetricValue::UInt64 || otherSumType == MetricValue::Int64);
    if (integers) {
        if (!withinExactLimit(m_sum, sumType) || !withinExactLimit(other.m_sum, otherSumType))
            return false;
    } else if (sumType != MetricValue::Double || otherSumType == MetricValue::Undefined
               || m_sum.doublePayload() > doubleLimit || other.m_sum.definedToDouble() > doubleLimit) {
        return false;
    }

    const quint64 na = m_count;
    const quint64 nb = other.m_count;
    const quint64 n = na + nb;
    if (n < na)
        return false; // mergeGeneral() refuses it
    mergeExtremes(other);
    // As mergeGeneral() computes them: this mean and M2 are doubles
    // already, so every step is one in double.
    const double count = double(n);
    const double delta = other.m_mean.definedToDouble() - m_mean.doublePayload();
    const double weighted = (delta * delta) * double(na * nb);
    double sum;
    if (integers) {
        // The wrapping sum, unsigned only when both are.
        const quint64 bits = m_sum.integerBits() + other.m_sum.integerBits();
        if (sumType == MetricValue::UInt64 && otherSumType == MetricValue::UInt64) {
            m_sum = MetricValue(bits);
            sum = double(bits);
        } else {
            m_sum = MetricValue(qint64(bits));
            sum = double(qint64(bits));
        }
    } else {
        sum = m_sum.doublePayload() + other.m_sum.definedToDouble();
        m_sum = MetricValue(sum);
    }
    const double weightedOverCount = weighted / count;
    const double mean = sum / count;
    m_m2 = MetricValue((m_m2.doublePayload() + other.m_m2.definedToDouble()) + weightedOverCount);
    m_varianceOfM2 = true;
    m_mean = MetricValue(mean);
    m_count = n;
    return true;
}

// Whether two counts add up to one that their type holds: only damaged
// counts do not.
template <typename T>
bool countsAddUp(T mine, T theirs)
{
    static_assert(std::is_integral<T>::value, "a count");
    T sum;
    return !__builtin_add_overflow(mine, theirs, &sum);
}
// The text that says two counts of `what` cannot be added.
QString countSumProblem(const QString &what, const QString &mine, const QString &theirs);
template <typename T>
QString countSumProblem(const QString &what, T mine, T theirs)
{
    static_assert(std::is_integral<T>::value, "a count");
    return countSumProblem(what, QString::number(mine), QString::number(theirs));
}
// Why merging the metrics of `source` into those of the same names in
// `target` cannot add a pair's counts, or an empty text when it can.
QString metricCountsProblem(const QMap<QString, ScalarMetric> &target, const QMap<QString, ScalarMetric> &source);

inline bool ScalarMetric::countAddsUp(const ScalarMetric &other) const
{
    return countsAddUp(m_count, other.m_count);
}
