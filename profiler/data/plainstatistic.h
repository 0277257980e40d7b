#pragma once

// The statistics of a ScalarMetric kept as plain numbers: every figure as
// its 64 payload bits and a one-byte kind, the name, and the distribution
// histogram only when there is one. The MPI call metrics hold tens of
// these per function and process and merge them by the hundred million at
// the end of a large run, so the common merge (exact sums, no histogram,
// a mean and M2 already in double) is done here on the plain numbers with
// the very steps of ScalarMetric::merge, bit for bit; every other merge is
// handed to ScalarMetric::merge itself.

#include "profiler/data/metrichistogram.h"
#include "profiler/data/metricvalue.h"
#include "profiler/data/scalarmetric.h"

#include <QString>

#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

class PlainStatistic
{
public:
    // As a default ScalarMetric.
    PlainStatistic() = default;
    explicit PlainStatistic(const ScalarMetric &metric);
    // As ScalarMetric(rank, name, value).
    PlainStatistic(int rank, const QString &name, const MetricValue &value);
    // As ScalarMetric::initWithZeros(rank, name, n).
    static PlainStatistic zeros(int rank, const QString &name, int n);

    PlainStatistic(const PlainStatistic &other);
    PlainStatistic &operator=(const PlainStatistic &other);
    PlainStatistic(PlainStatistic &&other) noexcept = default;
    PlainStatistic &operator=(PlainStatistic &&other) noexcept = default;
    ~PlainStatistic() = default;

    ScalarMetric toScalarMetric() const;
    quint64 count() const { return m_count; }

    // A value as its payload bits and kind (MetricValue::Type), for lists
    // of one process's values that are statistics only when merged.
    using Kind = quint8;
    static quint64 bitsOf(const MetricValue &value);
    static MetricValue valueOf(quint64 bits, Kind kind);
    // As PlainStatistic(rank, QString(), valueOf(bits, kind)).
    static PlainStatistic single(int rank, quint64 bits, Kind kind)
    {
        PlainStatistic statistic;
        statistic.m_count = 1;
        statistic.m_min = statistic.m_max = statistic.m_sum = statistic.m_mean = bits;
        statistic.m_minKind = statistic.m_maxKind = statistic.m_sumKind = statistic.m_meanKind = kind;
        statistic.m_minRank = statistic.m_maxRank = rank;
        return statistic;
    }
    // merge(single(rank, bits, kind)).
    Q_ALWAYS_INLINE void mergeSingle(int rank, quint64 bits, Kind kind)
    {
        if (m_histogram || !m_name.isEmpty() || m_count == 0 || !mergePlainSingle(rank, bits, kind))
            mergeAsScalarMetric(single(rank, bits, kind));
    }

    // mergeSingle(rank, bits[i], kind) into statistics[i] for every i below
    // n: a histogram's bins, merged with one process's values.
    static void mergeSingles(PlainStatistic *statistics, std::size_t n, int rank, const quint64 *bits, Kind kind);

    // ScalarMetric::merge of the two, with its exceptions; nothing changes
    // when it raises.
    Q_ALWAYS_INLINE void merge(const PlainStatistic &other)
    {
        if (!m_histogram && !other.m_histogram && sameName(other)) {
            if (other.m_count == 0)
                return;
            if (m_count != 0 && (mergeOneValue(other) || mergePlain(other)))
                return;
        }
        mergeAsScalarMetric(other);
    }

private:
    friend class PlainBins;

    static constexpr Kind undefinedKind = MetricValue::Undefined;
    static constexpr Kind uintKind = MetricValue::UInt64;
    static constexpr Kind intKind = MetricValue::Int64;
    static constexpr Kind doubleKind = MetricValue::Double;

    static double bitsToDouble(quint64 bits)
    {
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    static quint64 doubleToBits(double d)
    {
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        return bits;
    }
    // a / d and b / d, each rounded as its own division is.
    Q_ALWAYS_INLINE static void divideBoth(double a, double b, double d, double &aOverD, double &bOverD)
    {
#if defined(__GNUC__) || defined(__clang__)
        typedef double Pair __attribute__((vector_size(16)));
        const Pair quotients = Pair{a, b} / Pair{d, d};
        aOverD = quotients[0];
        bOverD = quotients[1];
#else
        aOverD = a / d;
        bOverD = b / d;
#endif
    }
    // MetricValue::toDouble of a defined value.
    static double toDouble(quint64 bits, Kind kind)
    {
        return kind == doubleKind ? bitsToDouble(bits)
                                  : kind == uintKind ? double(bits) : double(qint64(bits));
    }
    // The MetricValue comparison a < b.
    Q_ALWAYS_INLINE static bool less(quint64 a, Kind aKind, quint64 b, Kind bKind)
    {
        if (aKind != bKind)
            return lessMixed(a, aKind, b, bKind);
        if (aKind == doubleKind)
            return bitsToDouble(a) < bitsToDouble(b);
        if (aKind == uintKind)
            return a < b;
        return aKind == intKind && qint64(a) < qint64(b);
    }
    static bool lessMixed(quint64 a, Kind aKind, quint64 b, Kind bKind);
    // Whether a figure (a sum, or else a minimum or maximum) of that kind
    // and bits takes values of kind `values` (unsigned or double) in
    // mergePlainSingleOf: when it is of their kind, or signed and compares
    // and adds as a figure of their kind with the same bits would (the
    // zeros of a process without data): a non-negative integer beside
    // unsigned values, the zero minimum or maximum beside doubles (the sum
    // of doubles stays a double).
    static bool takesKind(Kind values, quint64 bits, Kind kind, bool sum)
    {
        if (kind == values)
            return true;
        if (kind != intKind)
            return false;
        if (values == uintKind)
            return (bits >> 63) == 0;
        return !sum && bits == 0;
    }

    bool sameName(const PlainStatistic &other) const
    {
        return (m_name.size() == other.m_name.size() && m_name.constData() == other.m_name.constData())
            || m_name == other.m_name;
    }
    // ScalarMetric::merge's plain case, both counts above zero; false with
    // nothing changed when the statistics are not of that case.
    bool mergePlain(const PlainStatistic &other);
    // The same for single(rank, bits, kind).
    bool mergePlainSingle(int rank, quint64 bits, Kind kind);
    // The last step of a one-value merge into n values: the mean and M2 from
    // the weighted square of the value's distance to the old mean and the
    // new sum.
    void finishSingleMerge(double weighted, double sum, quint64 n);
    // mergePlainSingle for a value of kind K (unsigned or double) into a
    // statistic whose sum, minimum and maximum take that kind (takesKind):
    // a minimum or maximum the value replaces takes its kind, the sum keeps
    // its own, and only the limits are checked.
    template <Kind K>
    bool isPlainSingleOf(quint64 bits) const;
    // The same checks without the histogram and the name.
    template <Kind K>
    bool isPlainForValueOf(quint64 bits) const;
    // The other is the statistic of one unsigned or double value, whose
    // merge is mergePlainSingleOf: merges it and gives true, or gives false
    // with nothing changed. The names are the same and neither side has a
    // histogram.
    bool mergeOneValue(const PlainStatistic &other);
    template <Kind K>
    bool isOneValueOf() const;
    template <Kind K>
    void mergePlainSingleOf(int rank, quint64 bits);
    template <Kind K>
    static void mergeSinglesOf(PlainStatistic *statistics, std::size_t n, int rank, const quint64 *bits);
    void mergeAsScalarMetric(const PlainStatistic &other);

    quint64 m_count = 0;
    quint64 m_min = 0;
    quint64 m_max = 0;
    quint64 m_sum = 0;
    quint64 m_mean = 0;
    quint64 m_variance = 0;
    quint64 m_m2 = 0;
    qint32 m_minRank = -1;
    qint32 m_maxRank = -1;
    Kind m_minKind = undefinedKind;
    Kind m_maxKind = undefinedKind;
    Kind m_sumKind = undefinedKind;
    Kind m_meanKind = undefinedKind;
    Kind m_varianceKind = intKind;
    Kind m_m2Kind = intKind;
    bool m_exact = true;
    bool m_varianceOfM2 = false;
    QString m_name;
    // Only for a statistic that carries a distribution histogram.
    std::unique_ptr<MetricHistogram> m_histogram;
};

// The bins of a merged histogram, one side (counts or totals), while every
// bin is a statistic that one process's value merges into with
// mergePlainSingleOf's steps: exact, mean and M2 in double, sum, minimum
// and maximum of the values' kind (unsigned or double), no name, no
// histogram, and all of one count. The signed zeros of a process without
// data are taken too where they compare and add as that kind would: a
// non-negative signed sum, minimum or maximum beside unsigned values, a
// signed zero minimum or maximum beside doubles; the merge steps of
// PlainStatistic take the same turns for them. Only the figures such a
// merge changes are kept, side by side; the bins' own statistics keep the
// rest and take these back when unpacked. The count and its conversions
// are worked out once a merge rather than once a bin.
class PlainBins
{
public:
    using Kind = PlainStatistic::Kind;

    // Takes the figures of the bins when they are all of that form; false
    // (and empty) otherwise.
    bool pack(const std::vector<PlainStatistic> &bins);
    // Writes the figures back into the bins they were taken from.
    void unpack(std::vector<PlainStatistic> &bins) const;
    // Bin i: its statistic as the bins hold it (`held`) with the figures
    // kept here.
    PlainStatistic bin(const PlainStatistic &held, std::size_t i) const
    {
        PlainStatistic statistic(held);
        write(statistic, i);
        return statistic;
    }

    // Whether one process's values of that kind, one a bin, merge here:
    // as many as the bins, of the bins' kind, and within the plain limits
    // together with every sum.
    bool takes(const std::vector<quint64> &bits, Kind kind) const;
    // Merges them (takes() must hold): bin i as mergeSingle(rank, bits[i],
    // kind) would.
    void mergeSingles(int rank, const quint64 *bits)
    {
        if (m_kind == PlainStatistic::uintKind)
            mergeSinglesOf<PlainStatistic::uintKind>(rank, bits);
        else
            mergeSinglesOf<PlainStatistic::doubleKind>(rank, bits);
    }

private:
    struct Bin
    {
        quint64 min = 0;
        quint64 max = 0;
        quint64 sum = 0;
        double mean = 0;
        double m2 = 0;
        qint32 minRank = -1;
        qint32 maxRank = -1;
        Kind minKind = PlainStatistic::undefinedKind;
        Kind maxKind = PlainStatistic::undefinedKind;
        Kind sumKind = PlainStatistic::undefinedKind;
    };

    template <Kind K>
    void mergeSinglesOf(int rank, const quint64 *bits);
    void write(PlainStatistic &statistic, std::size_t i) const;
    // Whether a sum or value is beyond what the plain merge takes:
    // unsigned above 2^62 - 1 (ScalarMetric's exact limit), double above
    // half the largest double. As payload bits, such a double lies between
    // the limit's and infinity's (a NaN or a negative value lies beyond
    // and is not above).
    template <Kind K>
    static bool isBeyond(quint64 bits)
    {
        if (K == PlainStatistic::uintKind)
            return (bits >> 62) != 0;
        constexpr quint64 limitBits = 0x7fdfffffffffffffULL; // 8.988465674311579e307
        constexpr quint64 infinityBits = 0x7ff0000000000000ULL;
        return bits - (limitBits + 1) <= infinityBits - (limitBits + 1);
    }

    std::vector<Bin> m_bins;
    quint64 m_count = 0;
    Kind m_kind = PlainStatistic::undefinedKind;
    // A merge here sets every bin's variance to come from its M2.
    bool m_merged = false;
    // Some bin's sum is beyond the plain limit: the next merge is not
    // plain.
    bool m_sumsBeyond = false;
};

template <PlainBins::Kind K>
Q_ALWAYS_INLINE void PlainBins::mergeSinglesOf(int rank, const quint64 *bits)
{
    // PlainStatistic::mergePlainSingleOf<K> bin by bin. Unsigned values and
    // sums are below 2^63 here, so each converts as the signed integer of
    // the same value: the same double in one instruction.
    const quint64 na = m_count;
    const double before = double(na);
    const double count = double(na + 1);
    const std::size_t n = m_bins.size();
    quint64 sums = 0;
    bool sumsBeyond = false;
    for (std::size_t i = 0; i < n; ++i) {
        Bin &bin = m_bins[i];
        const quint64 b = bits[i];
        const bool belowMin = K == PlainStatistic::uintKind
            ? b < bin.min
            : PlainStatistic::bitsToDouble(b) < PlainStatistic::bitsToDouble(bin.min);
        if (belowMin) {
            bin.min = b;
            bin.minRank = rank;
            bin.minKind = K;
        }
        const bool aboveMax = K == PlainStatistic::uintKind
            ? bin.max < b
            : PlainStatistic::bitsToDouble(bin.max) < PlainStatistic::bitsToDouble(b);
        if (aboveMax) {
            bin.max = b;
            bin.maxRank = rank;
            bin.maxKind = K;
        }
        const double value = K == PlainStatistic::uintKind ? double(qint64(b)) : PlainStatistic::bitsToDouble(b);
        const double delta = value - bin.mean;
        const double weighted = (delta * delta) * before;
        double sum;
        if (K == PlainStatistic::uintKind) {
            bin.sum += b;
            sums |= bin.sum;
            sum = double(qint64(bin.sum));
        } else {
            sum = PlainStatistic::bitsToDouble(bin.sum) + value;
            bin.sum = PlainStatistic::doubleToBits(sum);
            sumsBeyond = sumsBeyond | isBeyond<K>(bin.sum);
        }
        double weightedOverCount;
        double mean;
        PlainStatistic::divideBoth(weighted, sum, count, weightedOverCount, mean);
        bin.m2 = (bin.m2 + 0.0) + weightedOverCount;
        bin.mean = mean;
    }
    m_count = na + 1;
    m_merged = true;
    m_sumsBeyond = K == PlainStatistic::uintKind ? isBeyond<K>(sums) : sumsBeyond;
}

Q_ALWAYS_INLINE bool PlainStatistic::mergePlain(const PlainStatistic &other)
{
    if (!m_exact || !other.m_exact || m_meanKind != doubleKind || m_m2Kind != doubleKind
        || other.m_meanKind == undefinedKind || other.m_m2Kind == undefinedKind)
        return false;
    constexpr quint64 exactLimit = 4611686018427387903ULL; // 2^62 - 1, as ScalarMetric's
    constexpr double doubleLimit = 8.988465674311579e307;  // half the largest double
    const auto withinExactLimit = [](quint64 sum, Kind kind) {
        return kind == uintKind ? sum <= exactLimit : qint64(sum) <= qint64(exactLimit);
    };
    const bool integers = m_sumKind != doubleKind && m_sumKind != undefinedKind && other.m_sumKind != doubleKind
        && other.m_sumKind != undefinedKind;
    bool integerSums = false;
    if (integers) {
        integerSums = withinExactLimit(m_sum, m_sumKind) && withinExactLimit(other.m_sum, other.m_sumKind);
        if (!integerSums)
            return false;
    } else if (m_sumKind != doubleKind || other.m_sumKind == undefinedKind
               || bitsToDouble(m_sum) > doubleLimit || toDouble(other.m_sum, other.m_sumKind) > doubleLimit) {
        return false;
    }

    const quint64 na = m_count;
    const quint64 nb = other.m_count;
    const quint64 n = na + nb;
    if (less(other.m_min, other.m_minKind, m_min, m_minKind)) {
        m_min = other.m_min;
        m_minKind = other.m_minKind;
        m_minRank = other.m_minRank;
    }
    if (less(m_max, m_maxKind, other.m_max, other.m_maxKind)) {
        m_max = other.m_max;
        m_maxKind = other.m_maxKind;
        m_maxRank = other.m_maxRank;
    }
    const double count = double(n);
    const double delta = toDouble(other.m_mean, other.m_meanKind) - bitsToDouble(m_mean);
    const double weighted = (delta * delta) * double(na * nb);
    double sum;
    if (integerSums) {
        m_sum += other.m_sum;
        m_sumKind = m_sumKind == uintKind && other.m_sumKind == uintKind ? uintKind : intKind;
        sum = toDouble(m_sum, m_sumKind);
    } else {
        sum = bitsToDouble(m_sum) + toDouble(other.m_sum, other.m_sumKind);
        m_sum = doubleToBits(sum);
    }
    const double weightedOverCount = weighted / count;
    const double mean = sum / count;
    m_m2 = doubleToBits((bitsToDouble(m_m2) + toDouble(other.m_m2, other.m_m2Kind)) + weightedOverCount);
    m_varianceOfM2 = true;
    m_mean = doubleToBits(mean);
    m_count = n;
    return true;
}

Q_ALWAYS_INLINE bool PlainStatistic::mergePlainSingle(int rank, quint64 bits, Kind kind)
{
    if (!m_exact || m_meanKind != doubleKind || m_m2Kind != doubleKind || kind == undefinedKind)
        return false;
    constexpr quint64 exactLimit = 4611686018427387903ULL;
    constexpr double doubleLimit = 8.988465674311579e307;
    const auto withinExactLimit = [](quint64 sum, Kind sumKind) {
        return sumKind == uintKind ? sum <= exactLimit : qint64(sum) <= qint64(exactLimit);
    };
    const bool integerSums = m_sumKind != doubleKind && m_sumKind != undefinedKind && kind != doubleKind;
    if (integerSums) {
        if (!withinExactLimit(m_sum, m_sumKind) || !withinExactLimit(bits, kind))
            return false;
    } else if (m_sumKind != doubleKind || bitsToDouble(m_sum) > doubleLimit || toDouble(bits, kind) > doubleLimit) {
        return false;
    }

    const quint64 na = m_count;
    const quint64 n = na + 1;
    if (less(bits, kind, m_min, m_minKind)) {
        m_min = bits;
        m_minKind = kind;
        m_minRank = rank;
    }
    if (less(m_max, m_maxKind, bits, kind)) {
        m_max = bits;
        m_maxKind = kind;
        m_maxRank = rank;
    }
    const double value = toDouble(bits, kind);
    const double delta = value - bitsToDouble(m_mean);
    const double weighted = (delta * delta) * double(na);
    double sum;
    if (integerSums) {
        m_sum += bits;
        m_sumKind = m_sumKind == uintKind && kind == uintKind ? uintKind : intKind;
        sum = toDouble(m_sum, m_sumKind);
    } else {
        sum = bitsToDouble(m_sum) + value;
        m_sum = doubleToBits(sum);
    }
    finishSingleMerge(weighted, sum, n);
    return true;
}

Q_ALWAYS_INLINE void PlainStatistic::finishSingleMerge(double weighted, double sum, quint64 n)
{
    // Both quotients in one packed division: a histogram's bins are
    // independent of each other, so their merges wait on the divider's
    // throughput, not on one another.
    double weightedOverCount;
    double mean;
    divideBoth(weighted, sum, double(n), weightedOverCount, mean);
    // The other's M2 is the integer 0, added as a double as merge() does.
    m_m2 = doubleToBits((bitsToDouble(m_m2) + 0.0) + weightedOverCount);
    m_varianceOfM2 = true;
    m_mean = doubleToBits(mean);
    m_count = n;
}

template <PlainStatistic::Kind K>
Q_ALWAYS_INLINE bool PlainStatistic::isPlainSingleOf(quint64 bits) const
{
    return !m_histogram && m_name.isEmpty() && isPlainForValueOf<K>(bits);
}

template <PlainStatistic::Kind K>
Q_ALWAYS_INLINE bool PlainStatistic::isPlainForValueOf(quint64 bits) const
{
    static_assert(K == uintKind || K == doubleKind, "unsigned or double values only");
    // (A process without data brings signed zeros, after which the sum and
    // maybe the minimum are signed: mergePlainSingle's general steps.)
    if (m_count == 0 || !m_exact || m_meanKind != doubleKind || m_m2Kind != doubleKind)
        return false;
    if ((m_sumKind != K || m_minKind != K || m_maxKind != K)
        && !(takesKind(K, m_sum, m_sumKind, true) && takesKind(K, m_min, m_minKind, false)
             && takesKind(K, m_max, m_maxKind, false)))
        return false;
    if (K == uintKind) {
        constexpr quint64 exactLimit = 4611686018427387903ULL;
        return m_sum <= exactLimit && bits <= exactLimit;
    }
    constexpr double doubleLimit = 8.988465674311579e307;
    return !(bitsToDouble(m_sum) > doubleLimit) && !(bitsToDouble(bits) > doubleLimit);
}

template <PlainStatistic::Kind K>
Q_ALWAYS_INLINE void PlainStatistic::mergePlainSingleOf(int rank, quint64 bits)
{
    // mergePlainSingle's steps with the kinds known: the sum's stays.
    const quint64 na = m_count;
    const quint64 n = na + 1;
    const bool belowMin = K == uintKind ? bits < m_min : bitsToDouble(bits) < bitsToDouble(m_min);
    if (belowMin) {
        m_min = bits;
        m_minKind = K;
        m_minRank = rank;
    }
    const bool aboveMax = K == uintKind ? m_max < bits : bitsToDouble(m_max) < bitsToDouble(bits);
    if (aboveMax) {
        m_max = bits;
        m_maxKind = K;
        m_maxRank = rank;
    }
    const double value = K == uintKind ? double(bits) : bitsToDouble(bits);
    const double delta = value - bitsToDouble(m_mean);
    const double weighted = (delta * delta) * double(na);
    double sum;
    if (K == uintKind) {
        // A signed sum is not negative here, so it converts as its bits.
        m_sum += bits;
        sum = double(m_sum);
    } else {
        sum = bitsToDouble(m_sum) + value;
        m_sum = doubleToBits(sum);
    }
    finishSingleMerge(weighted, sum, n);
}

template <PlainStatistic::Kind K>
void PlainStatistic::mergeSinglesOf(PlainStatistic *statistics, std::size_t n, int rank, const quint64 *bits)
{
    for (std::size_t i = 0; i < n; ++i) {
        PlainStatistic &statistic = statistics[i];
        if (statistic.isPlainSingleOf<K>(bits[i]))
            statistic.mergePlainSingleOf<K>(rank, bits[i]);
        else
            statistic.mergeSingle(rank, bits[i], K);
    }
}

inline void PlainStatistic::mergeSingles(PlainStatistic *statistics, std::size_t n, int rank, const quint64 *bits,
                                         Kind kind)
{
    if (kind == uintKind) {
        mergeSinglesOf<uintKind>(statistics, n, rank, bits);
    } else if (kind == doubleKind) {
        mergeSinglesOf<doubleKind>(statistics, n, rank, bits);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            statistics[i].mergeSingle(rank, bits[i], kind);
    }
}

template <PlainStatistic::Kind K>
Q_ALWAYS_INLINE bool PlainStatistic::isOneValueOf() const
{
    // As single(m_minRank, m_min, K) makes it.
    return m_count == 1 && m_exact && m_minKind == K && m_maxKind == K && m_sumKind == K && m_meanKind == K
        && m_m2Kind == intKind && m_m2 == 0 && m_max == m_min && m_sum == m_min && m_mean == m_min
        && m_maxRank == m_minRank;
}

Q_ALWAYS_INLINE bool PlainStatistic::mergeOneValue(const PlainStatistic &other)
{
    if (other.m_count != 1)
        return false;
    if (other.m_minKind == uintKind) {
        if (!other.isOneValueOf<uintKind>() || !isPlainForValueOf<uintKind>(other.m_min))
            return false;
        mergePlainSingleOf<uintKind>(other.m_minRank, other.m_min);
        return true;
    }
    if (other.m_minKind == doubleKind && other.isOneValueOf<doubleKind>()
        && isPlainForValueOf<doubleKind>(other.m_min)) {
        mergePlainSingleOf<doubleKind>(other.m_minRank, other.m_min);
        return true;
    }
    return false;
}
