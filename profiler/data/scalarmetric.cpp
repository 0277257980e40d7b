/*
 * Keeps the running statistics of one metric and folds two such records into one without
 * revisiting the underlying values. The init functions all go through setValue(), which resets
 * every statistic to that of a single value; a merge then combines extremes, M2, sum, mean, count
 * and histogram. The inline merge() tries the plain-number path first and falls back to
 * mergeGeneral(), which also handles empty sides and refusals. The variance is either stored or
 * derived from M2, so code here reads it through variance(). XML reading restores what writing put
 * out, and a count of 0 means that the remaining figures carry no data.
 */
#include "profiler/data/scalarmetric.h"

#include "common/replyvocabulary.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

namespace MetricNames = ProfilerNames::MetricStatistics;

const QString metricElementName = QStringLiteral("metric");
const QString metricNameAttribute = QStringLiteral("name");
const QString metricHistogramAttribute = QStringLiteral("histogram");

// Above this a sum is carried as a double, so that adding another such sum
// cannot wrap.
const MetricValue largestExactSummand = MetricValue(qint64(4611686018427387903LL)); // 2^62 - 1
// Above this (half the largest double) adding two sums could overflow.
const MetricValue largestDoubleSummand = MetricValue(8.988465674311579e307);

} // namespace



void ScalarMetric::init(int rank, const QString &name)
{
    // setValue() leaves a count of 1, so the count has to be cleared after this call.
    init(rank, name, MetricValue());
    m_count = 0;
}

void ScalarMetric::init(int rank, const QString &name, const MetricValue &value)
{
    m_name = name;
    m_minRank = rank;
    m_maxRank = rank;
    setValue(value);
}

void ScalarMetric::initWithZeros(int rank, const QString &name, int n)
{
    init(rank, name, MetricValue(qint64(0)));
    m_count = quint64(qint64(n));
}

void ScalarMetric::setValue(const MetricValue &v)
{
    m_min = v;
    m_max = v;
    m_sum = v;
    m_mean = v;
    m_count = 1;
    m_exact = true;
    m_variance = MetricValue(qint64(0));
    // Makes variance() return the stored zero again instead of dividing M2 by the count, which
    // matters when the object was merged into before.
    m_varianceOfM2 = false;
    m_m2 = MetricValue(qint64(0));
    m_histogram.clear();
}

void ScalarMetric::copyStatistics(const ScalarMetric &other)
{
    *this = other;
}

void ScalarMetric::mergeGeneral(const ScalarMetric &other)
{
    // Metrics often share one string buffer, so equal size and address settle the question without
    // comparing characters.
    const bool sameName = (m_name.size() == other.m_name.size() && m_name.constData() == other.m_name.constData())
        || m_name == other.m_name;
    if (!sameName) {
        throw new Exception(21003, QStringLiteral("Metric names do not match in merge: %0 != %1")
                                       .arg(m_name, other.m_name));
    }
    const quint64 na = m_count;
    const quint64 nb = other.m_count;
    // An empty side may hold undefined values or placeholder zeros, which must not reach the
    // extremes or the mean.
    if (nb == 0)
        return;
    if (na == 0) {
        copyStatistics(other);
        return;
    }
    // Has to come before the first change to a member, so that a refused merge leaves this metric
    // intact.
    if (!countAddsUp(other)) {
        throw new Exception(21025, countSumProblem(QStringLiteral("counts of metric %1").arg(name()), na, nb));
    }
    if (mergePlain(other))
        return;
    // A refused histogram merge must leave the statistics as they were.
    m_histogram.checkMergeable(other.m_histogram);

    const quint64 n = na + nb;
    mergeExtremes(other);

    // The pairwise update of the sum of squared deviations. Both products
    // fall back to double where an integer product would overflow: the
    // square of a large integer difference times a large pair count easily
    // leaves 64 bits.
    const MetricValue delta = other.m_mean - m_mean;
    // delta needs the old mean, so this runs before m_mean is replaced. Merging the single values
    // 1 and 3: delta 2, weighted 4 * 1 = 4, M2 0 + 0 + 4 / 2 = 2, and variance() then gives 2 / 2
    // = 1.
    const MetricValue weighted = safeMultiply(safeMultiply(delta, delta), MetricValue(na * nb));
    m_m2 = (m_m2 + other.m_m2) + weighted / n;
    m_varianceOfM2 = true;

    // Two sums of at most 2^62 - 1 add up to at most 2^63 - 2, which a signed 64-bit integer still
    // holds; a larger one moves the addition to double.
    if (!m_sum.isDouble() && (m_sum > largestExactSummand || other.m_sum > largestExactSummand))
        m_sum.convertToDouble();
    if (m_exact && other.m_exact && !(m_sum > largestDoubleSummand) && !(other.m_sum > largestDoubleSummand)) {
        m_sum += other.m_sum;
        m_mean = m_sum / n;
    } else {
        // From here on the sum is no longer added to, and later merges also take this branch
        // because m_exact stays false. The mean is carried on as the average of both means
        // weighted by their counts.
        m_exact = false;
        m_mean = (m_mean * na + other.m_mean * nb) / n;
    }
    m_count = n;
    m_histogram.merge(other.m_histogram);
}

QString ScalarMetric::name() const
{
    return m_name.isEmpty() ? MetricNames::unnamed : m_name;
}

MetricValue ScalarMetric::standardDeviation() const
{
    return sqrt(variance());
}

MetricValue ScalarMetric::value() const
{
    // A mean that came from a division may have changed kind; the minimum of a constant metric
    // still has the kind of the original value.
    return isConstant() ? m_min : m_mean;
}

bool ScalarMetric::isConstant() const
{
    return m_min.isIdenticalTo(m_max);
}

void ScalarMetric::initHistogram(int numBins, int rank, const MetricValue &rangeMin, const MetricValue &rangeMax)
{
    const MetricValue v = value();
    QVector<MetricHistogramBin> bins;
    // With no bin to count the value in (a block's damaged bin count) the
    // histogram stays without bins.
    if (!v.isUndefined() && numBins > 0) {
        // Rank -1 marks a bin that no process has contributed to.
        MetricHistogramBin empty;
        empty.minRank = -1;
        empty.maxRank = -1;
        bins.fill(empty, numBins);
        const double width = ((rangeMax - rangeMin) / numBins).toDouble();
        // With 4 bins over 0 to 8 the width is 2, so the value 5 gives 2.5 and lands in bin 2; the
        // value 8 gives 4 and is held to bin 3. A zero width gives infinity or NaN, which leaves
        // the index at 0.
        const double quotient = ((v - rangeMin) / width).toDouble();
        int index = 0;
        if (std::isfinite(quotient)) {
            // The bounds are compared as doubles because converting a double beyond the range of
            // int is undefined.
            const double truncated = std::trunc(quotient);
            if (truncated >= double(numBins - 1))
                index = numBins - 1;
            else if (truncated > 0)
                index = int(truncated);
        }
        MetricHistogramBin &bin = bins[index];
        bin.count = 1;
        bin.min = v;
        bin.max = v;
        bin.minRank = rank;
        bin.maxRank = rank;
    }
    m_histogram.setBins(bins);
    m_histogram.setRange(rangeMin, rangeMax);
}

ScalarMetric ScalarMetric::extendedWithZeros(int n) const
{
    // The test for n <= 0 must come first: a negative n cast to quint64 would look like a huge
    // target.
    if (n <= 0 || quint64(n) <= m_count)
        return *this;
    ScalarMetric extended;
    // A count of 3 and n = 5 start from 2 zeros. The difference is between 1 and n, so it fits an
    // int. Since extremes are replaced only by strictly smaller or larger values, a real zero does
    // not displace rank -6.
    extended.initWithZeros(-6, name(), int(quint64(n) - m_count));
    extended.merge(*this);
    return extended;
}

bool ScalarMetric::operator==(const ScalarMetric &other) const
{
    // Compares variance() rather than the member, so a merged metric can equal one whose variance
    // was stored directly.
    return m_min == other.m_min && m_max == other.m_max && m_minRank == other.m_minRank
        && m_maxRank == other.m_maxRank && m_count == other.m_count && m_exact == other.m_exact
        && m_mean == other.m_mean && variance() == other.variance() && m_m2 == other.m_m2
        && m_name == other.m_name;
}

bool ScalarMetric::readXml(QXmlStreamReader &reader, QString *error)
{
    const QString element = reader.name().toString();
    if (element != metricElementName) {
        if (error)
            *error = tr("Not in a ScalarMetric XML element: \"%1\"").arg(element);
        return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    // Spaces become underscores before the comparison below, so a name already set here must use
    // underscores to match.
    const QString readName = attributes.value(metricNameAttribute).toString().replace(QLatin1Char(' '), QLatin1Char('_'));
    // A metric without a name adopts the one it reads; one that has a name accepts only that name.
    if (m_name.isNull()) {
        m_name = readName;
    } else if (m_name != readName) {
        if (error)
            *error = tr("Metric names do not match in readXml: %1 != %2").arg(m_name, readName);
        return false;
    }

    // A missing or unreadable number converts to 0 and so takes the branch without data.
    m_count = quint64(attributes.value(MetricNames::num).toLongLong());
    if (m_count != 0) {
        const auto valueOf = [&attributes](const QString &attribute) {
            return MetricValue::fromString(attributes.value(attribute).toString());
        };
        m_min = valueOf(MetricNames::min);
        m_max = valueOf(MetricNames::max);
        m_minRank = attributes.value(MetricNames::minRank).toInt();
        m_maxRank = attributes.value(MetricNames::maxRank).toInt();
        m_sum = valueOf(MetricNames::sum);
        m_exact = attributes.value(MetricNames::exact) == QLatin1String("yes");
        m_mean = valueOf(MetricNames::mean);
        m_variance = valueOf(MetricNames::var);
        // The variance comes from its own attribute here; M2 is read alongside it so that later
        // merges can continue from it.
        m_varianceOfM2 = false;
        m_m2 = valueOf(MetricNames::m2);
        if (attributes.hasAttribute(metricHistogramAttribute) && !m_histogram.readXml(reader, error)) {
            // Replaces the histogram's own message with one that names the metric, but only if the
            // histogram reported something.
            if (error && !error->isEmpty())
                *error = tr("Could not read the histogram of the metric \"%1\"").arg(name());
            return false;
        }
    } else {
        const MetricValue zero(qint64(0));
        m_min = zero;
        m_max = zero;
        m_sum = zero;
        m_mean = zero;
        m_variance = zero;
        m_varianceOfM2 = false;
        m_m2 = zero;
        m_minRank = -1;
        m_maxRank = -1;
        m_exact = true;
    }
    return xmlReadEndElement(reader, element, error);
}

void ScalarMetric::writeXml(QXmlStreamWriter &writer) const
{
    // The stream writer accepts attributes after an empty element until other content is written,
    // which is why the histogram goes last.
    writer.writeEmptyElement(metricElementName);
    // Writes the raw name, so the placeholder from name() does not end up in the output.
    writer.writeAttribute(metricNameAttribute, m_name);
    writer.writeAttribute(MetricNames::num, QString::number(m_count));
    if (m_count == 0)
        return;
    writer.writeAttribute(MetricNames::min, m_min.toString());
    writer.writeAttribute(MetricNames::max, m_max.toString());
    writer.writeAttribute(MetricNames::minRank, QString::number(m_minRank));
    writer.writeAttribute(MetricNames::maxRank, QString::number(m_maxRank));
    writer.writeAttribute(MetricNames::sum, m_sum.toString());
    writer.writeAttribute(MetricNames::exact, m_exact ? QStringLiteral("yes") : QStringLiteral("no"));
    writer.writeAttribute(MetricNames::mean, m_mean.toString());
    // After a merge m_variance is out of date, so the derived figure is written.
    writer.writeAttribute(MetricNames::var, variance().toString());
    writer.writeAttribute(MetricNames::m2, m_m2.toString());
    if (!m_histogram.isEmpty())
        m_histogram.writeXml(writer);
}

QString ScalarMetric::toString() const
{
    // The arg() overload with several strings replaces all markers in one pass, so a metric name
    // containing "%2" is left as it is.
    return QStringLiteral("ScalarMetric{name=(%1) mean=(%2) min=(%3) max=(%4) var=(%5) rank of min=(%6) "
                          "rank of max=(%7)}")
        .arg(m_name, m_mean.toDebugString(), m_min.toDebugString(), m_max.toDebugString(),
             variance().toDebugString(), QString::number(m_minRank), QString::number(m_maxRank));
}

QString countSumProblem(const QString &what, const QString &mine, const QString &theirs)
{
    return QStringLiteral("The %1 %2 and %3 add up to more than a count can hold").arg(what, mine, theirs);
}

QString metricCountsProblem(const QMap<QString, ScalarMetric> &target, const QMap<QString, ScalarMetric> &source)
{
    // Names found only in the source have no count to add to and are passed over. The first pair
    // that overflows, in key order, ends the search; nothing is modified, so a caller can ask
    // before merging.
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        const auto found = target.constFind(it.key());
        if (found != target.cend() && !found->countAddsUp(it.value()))
            return countSumProblem(QStringLiteral("counts of metric %1").arg(it.key()), found->count(),
                                   it.value().count());
    }
    return QString();
}
