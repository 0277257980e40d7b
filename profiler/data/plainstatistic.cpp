/*
 * Converts statistics between the plain form and ScalarMetric, and moves a histogram's bins into
 * and out of the packed form that PlainBins merges on. A merge that the plain steps cannot take
 * goes through mergeAsScalarMetric(), which rebuilds both sides, merges them and converts back.
 * For bins the order is pack(), then takes() before each mergeSingles(), then unpack() into the
 * same bins. A refusal by pack() or takes() leaves the bins' own statistics as they were.
 */
#include "profiler/data/plainstatistic.h"

#include <algorithm>

// The bits alone do not tell a double from an integer, so the value's kind must be kept beside
// them for valueOf() to restore it.
quint64 PlainStatistic::bitsOf(const MetricValue &value)
{
    return value.isDouble() ? doubleToBits(value.toDouble()) : value.integerBits();
}

MetricValue PlainStatistic::valueOf(quint64 bits, Kind kind)
{
    switch (kind) {
    case uintKind:
        return MetricValue(bits);
    case intKind:
        return MetricValue(qint64(bits));
    case doubleKind:
        return MetricValue(bitsToDouble(bits));
    default:
        return MetricValue();
    }
}

// Raw bits of different kinds cannot be compared: a signed -1 has all bits set and would rank
// above an unsigned 5. MetricValue's own comparison decides instead.
bool PlainStatistic::lessMixed(quint64 a, Kind aKind, quint64 b, Kind bKind)
{
    return valueOf(a, aKind) < valueOf(b, bKind);
}

// An empty histogram becomes a null pointer, which is what the merge paths test to see whether the
// plain steps apply. A new field has to be added here, in the copy constructor and in
// toScalarMetric(), or it is lost on the way.
PlainStatistic::PlainStatistic(const ScalarMetric &metric)
    : m_count(metric.m_count), m_min(bitsOf(metric.m_min)), m_max(bitsOf(metric.m_max)), m_sum(bitsOf(metric.m_sum)),
      m_mean(bitsOf(metric.m_mean)), m_variance(bitsOf(metric.m_variance)), m_m2(bitsOf(metric.m_m2)),
      m_minRank(metric.m_minRank), m_maxRank(metric.m_maxRank), m_minKind(Kind(metric.m_min.type())),
      m_maxKind(Kind(metric.m_max.type())), m_sumKind(Kind(metric.m_sum.type())),
      m_meanKind(Kind(metric.m_mean.type())), m_varianceKind(Kind(metric.m_variance.type())),
      m_m2Kind(Kind(metric.m_m2.type())), m_exact(metric.m_exact), m_varianceOfM2(metric.m_varianceOfM2),
      m_name(metric.m_name),
      m_histogram(metric.m_histogram.isEmpty() ? nullptr : std::make_unique<MetricHistogram>(metric.m_histogram))
{
}

PlainStatistic::PlainStatistic(int rank, const QString &name, const MetricValue &value)
    : PlainStatistic(ScalarMetric(rank, name, value))
{
}

PlainStatistic PlainStatistic::zeros(int rank, const QString &name, int n)
{
    ScalarMetric metric;
    metric.initWithZeros(rank, name, n);
    return PlainStatistic(metric);
}

// Written out because the unique_ptr member rules out a default copy; the histogram is duplicated,
// so the two statistics share nothing that a merge changes.
PlainStatistic::PlainStatistic(const PlainStatistic &other)
    : m_count(other.m_count), m_min(other.m_min), m_max(other.m_max), m_sum(other.m_sum), m_mean(other.m_mean),
      m_variance(other.m_variance), m_m2(other.m_m2), m_minRank(other.m_minRank), m_maxRank(other.m_maxRank),
      m_minKind(other.m_minKind), m_maxKind(other.m_maxKind), m_sumKind(other.m_sumKind),
      m_meanKind(other.m_meanKind), m_varianceKind(other.m_varianceKind), m_m2Kind(other.m_m2Kind),
      m_exact(other.m_exact), m_varianceOfM2(other.m_varianceOfM2), m_name(other.m_name),
      m_histogram(other.m_histogram ? std::make_unique<MetricHistogram>(*other.m_histogram) : nullptr)
{
}

PlainStatistic &PlainStatistic::operator=(const PlainStatistic &other)
{
    if (this != &other) {
        // The copy may throw, but the move that follows cannot, so a failed assignment leaves this
        // statistic unchanged.
        PlainStatistic copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ScalarMetric PlainStatistic::toScalarMetric() const
{
    ScalarMetric metric;
    metric.m_min = valueOf(m_min, m_minKind);
    metric.m_max = valueOf(m_max, m_maxKind);
    metric.m_minRank = m_minRank;
    metric.m_maxRank = m_maxRank;
    metric.m_count = m_count;
    metric.m_exact = m_exact;
    metric.m_varianceOfM2 = m_varianceOfM2;
    metric.m_sum = valueOf(m_sum, m_sumKind);
    metric.m_mean = valueOf(m_mean, m_meanKind);
    metric.m_variance = valueOf(m_variance, m_varianceKind);
    metric.m_m2 = valueOf(m_m2, m_m2Kind);
    metric.m_name = m_name;
    if (m_histogram)
        metric.m_histogram = *m_histogram;
    return metric;
}

void PlainStatistic::mergeAsScalarMetric(const PlainStatistic &other)
{
    // Works on a temporary, so an exception from the merge leaves this statistic as it was. The
    // other side is converted before the assignment, so it may also be this same object.
    ScalarMetric merged = toScalarMetric();
    merged.merge(other.toScalarMetric());
    *this = PlainStatistic(merged);
}

bool PlainBins::pack(const std::vector<PlainStatistic> &bins)
{
    // Cleared first, so that after any refusal below the object is empty and takes() answers
    // false.
    m_bins.clear();
    m_merged = false;
    if (bins.empty())
        return false;
    const PlainStatistic &first = bins.front();
    // The kind of the values the bins take: a sum of unsigned values turns
    // signed when a process without data brings its zeros.
    const Kind kind = first.m_sumKind == PlainStatistic::intKind ? PlainStatistic::uintKind : first.m_sumKind;
    if (kind != PlainStatistic::uintKind && kind != PlainStatistic::doubleKind)
        return false;
    const quint64 count = first.m_count;
    // One count serves all bins, so each must have the first one's. With unsigned values a signed
    // sum of 7 passes and -3 does not; with doubles a signed sum is refused even when it is 0.
    const auto plain = [kind, count](const PlainStatistic &statistic) {
        return !statistic.m_histogram && statistic.m_name.isEmpty() && statistic.m_count == count && count != 0
            && statistic.m_exact && statistic.m_meanKind == PlainStatistic::doubleKind
            && statistic.m_m2Kind == PlainStatistic::doubleKind
            && PlainStatistic::takesKind(kind, statistic.m_sum, statistic.m_sumKind, true)
            && PlainStatistic::takesKind(kind, statistic.m_min, statistic.m_minKind, false)
            && PlainStatistic::takesKind(kind, statistic.m_max, statistic.m_maxKind, false);
    };
    // All bins are checked before the first is stored, so a refusal never leaves some of them
    // packed.
    if (!std::all_of(bins.begin(), bins.end(), plain))
        return false;
    m_bins.reserve(bins.size());
    for (const PlainStatistic &statistic : bins) {
        // Filled by position, so the order must follow Bin's fields. The mean and M2 can be
        // decoded at once because their kinds were just checked.
        m_bins.push_back(Bin{statistic.m_min, statistic.m_max, statistic.m_sum,
                             PlainStatistic::bitsToDouble(statistic.m_mean),
                             PlainStatistic::bitsToDouble(statistic.m_m2), statistic.m_minRank, statistic.m_maxRank,
                             statistic.m_minKind, statistic.m_maxKind, statistic.m_sumKind});
    }
    m_count = count;
    m_kind = kind;
    m_sumsBeyond = false;
    // A sum beyond the limit does not make pack() fail; it makes takes() refuse the next values.
    // For unsigned values that starts at 2^62.
    for (const Bin &bin : m_bins) {
        m_sumsBeyond = m_sumsBeyond
            || (kind == PlainStatistic::uintKind ? isBeyond<PlainStatistic::uintKind>(bin.sum)
                                                 : isBeyond<PlainStatistic::doubleKind>(bin.sum));
    }
    return true;
}

void PlainBins::write(PlainStatistic &statistic, std::size_t i) const
{
    // The mean's and M2's kinds are not written: pack() accepted only doubles, so the statistic
    // the bin came from already has them. The variance is not touched either.
    const Bin &bin = m_bins[i];
    statistic.m_count = m_count;
    statistic.m_min = bin.min;
    statistic.m_max = bin.max;
    statistic.m_sum = bin.sum;
    statistic.m_mean = PlainStatistic::doubleToBits(bin.mean);
    statistic.m_m2 = PlainStatistic::doubleToBits(bin.m2);
    statistic.m_minRank = bin.minRank;
    statistic.m_maxRank = bin.maxRank;
    statistic.m_minKind = bin.minKind;
    statistic.m_maxKind = bin.maxKind;
    statistic.m_sumKind = bin.sumKind;
    // Set only after a merge, so packing and unpacking with none in between gives back the same
    // statistics.
    if (m_merged)
        statistic.m_varianceOfM2 = true;
}

void PlainBins::unpack(std::vector<PlainStatistic> &bins) const
{
    for (std::size_t i = 0; i < m_bins.size() && i < bins.size(); ++i)
        write(bins[i], i);
}

bool PlainBins::takes(const std::vector<quint64> &bits, Kind kind) const
{
    // Sums and values both stay within 2^62 - 1 when unsigned, so a merged sum stays below 2^63,
    // as the signed conversion in mergeSinglesOf() needs.
    if (kind != m_kind || bits.size() != m_bins.size() || m_bins.empty() || m_sumsBeyond)
        return false;
    const std::size_t n = bits.size();
    bool beyond = false;
    if (kind == PlainStatistic::uintKind) {
        // One test covers all values: the OR has bit 62 or 63 set exactly when some value has. 5
        // and 3 give 7, larger than both but with no new high bit.
        quint64 all = 0;
        for (std::size_t i = 0; i < n; ++i)
            all |= bits[i];
        beyond = isBeyond<PlainStatistic::uintKind>(all);
    } else {
        // The single '|' tests every value without stopping early; the result is the same as with
        // '||'.
        for (std::size_t i = 0; i < n; ++i)
            beyond = beyond | isBeyond<PlainStatistic::doubleKind>(bits[i]);
    }
    return !beyond;
}
