/*
 * Exercises metric values, their statistics and their histograms through Qt Test, mostly by
 * comparing text that shows the kind of a number as well as its size. Data slots build fixtures
 * from constructors or from short XML fragments, and the matching test slots merge, write or read
 * them and compare the resulting summary. Refused merges are caught as exception pointers, and the
 * receiver is compared with its state before the attempt. The last test feeds the same random
 * values to the real merge and to a plain step-by-step reference, then compares the two bit for
 * bit after each merge.
 */
#include "profiler/data/metrichistogram.h"
#include "profiler/data/metricvalue.h"
#include "profiler/data/scalarmetric.h"
#include "protocol/replies/exception.h"
#include "testmain.h"

#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <QRandomGenerator>

#include <cstring>
#include <limits>
#include <vector>

// Lets QTest::addColumn and QFETCH carry a ScalarMetric inside a QVariant.
Q_DECLARE_METATYPE(ScalarMetric)

namespace {

// Everything a merge or a read can change, in one comparable line.
QString summary(const ScalarMetric &metric)
{
    // The arg calls bind to the literal and not to the joined string, so a percent sign in a
    // metric name cannot be taken for a placeholder.
    return metric.toString() + QStringLiteral(" n=%1 sum=%2 %3 m2=%4")
                                   .arg(metric.count())
                                   .arg(metric.sum().toDebugString(), metric.exact() ? "exact" : "inexact",
                                        metric.m2().toDebugString());
}

// A metric read from the attributes of one "metric" element.
ScalarMetric metric(const QString &attributes)
{
    // Attribute values in the fixtures are quoted with apostrophes, so the fragment stays well
    // formed without escaping.
    QXmlStreamReader reader(QStringLiteral("<metric %1/>").arg(attributes));
    reader.readNextStartElement();
    ScalarMetric result;
    QString error;
    // A broken fixture ends the run at once, because a half-read metric would make the rows built
    // from it meaningless.
    if (!result.readXml(reader, &error))
        qFatal("bad fixture: %s", qPrintable(error));
    return result;
}

// The value belongs to rank 1, and the same rank is given to the histogram. An undefined min or
// max is allowed here and gives an invalid histogram, which the refused merges use.
ScalarMetric withHistogram(unsigned value, int bins, const MetricValue &min, const MetricValue &max)
{
    ScalarMetric result(1, QStringLiteral("m"), MetricValue(value));
    result.initHistogram(bins, 1, min, max);
    return result;
}

QString written(const ScalarMetric &metric)
{
    QString text;
    QXmlStreamWriter writer(&text);
    metric.writeXml(writer);
    // Closes any element that is still open, so the returned text can be parsed by readInto.
    writer.writeEndDocument();
    return text;
}

// readXml expects the reader to stand on the start element already, hence the step before it. The
// error pointer may be null, and a metric that already has a name accepts just that name.
bool readInto(ScalarMetric &metric, const QString &xml, QString *error)
{
    QXmlStreamReader reader(xml);
    reader.readNextStartElement();
    return metric.readXml(reader, error);
}


// The statistics' merge written out step by step on MetricValues, as a
// metric without histogram is merged: the reference the merge must give
// bit for bit, whatever shortcut it takes.
struct ReferenceStatistics
{
    MetricValue min, max, sum, mean;
    // The zeros are signed on purpose: bits() includes the kind, so an unsigned or double zero
    // would not match a metric that has not been merged yet.
    MetricValue variance = MetricValue(qint64(0));
    MetricValue m2 = MetricValue(qint64(0));
    // Rank -1 stands for no rank known yet.
    qint32 minRank = -1, maxRank = -1;
    quint64 count = 0;
    // True as long as sum covers all merged values, so that the mean can be taken from it.
    bool exact = true;

    static ReferenceStatistics of(int rank, const MetricValue &value)
    {
        ReferenceStatistics r;
        r.min = r.max = r.sum = r.mean = value;
        r.minRank = r.maxRank = rank;
        r.count = 1;
        return r;
    }

    // Combines two groups from their counts, means and squared deviations alone. For two values of
    // 1 and two of 3, delta is 2, weighted is 4 * 4 = 16, m2 becomes 0 + 0 + 16 / 4 = 4 and
    // variance 4 / 4 = 1.
    void merge(const ReferenceStatistics &other)
    {
        const quint64 na = count;
        const quint64 nb = other.count;
        if (nb == 0)
            return;
        // An empty receiver has undefined extremes, and comparisons with undefined are false, so
        // the tests below would never take over the other side's minimum or maximum. Copying
        // everything also keeps the kinds of the other side.
        if (na == 0) {
            *this = other;
            return;
        }
        const quint64 n = na + nb;
        // Strict comparison: on a tie the receiver keeps its own value, kind and rank.
        if (other.min < min) {
            min = other.min;
            minRank = other.minRank;
        }
        if (other.max > max) {
            max = other.max;
            maxRank = other.maxRank;
        }
        // Needs the mean from before this merge, so it has to precede the update of mean. Unsigned
        // means give a signed difference, so 5 - 7 is -2 and does not wrap.
        const MetricValue delta = other.mean - mean;
        // safeMultiply moves to double when a product leaves the 64-bit range, where the plain
        // operator would wrap.
        const MetricValue weighted = safeMultiply(safeMultiply(delta, delta), MetricValue(na * nb));
        // The grouping is part of the reference: floating-point addition is not associative, and
        // another order could change the last bits.
        m2 = (m2 + other.m2) + weighted / n;
        variance = m2 / n;
        // This is 2^62 - 1. Two integer sums that are not above it add up to at most 2^63 - 2,
        // which still fits a signed 64-bit integer.
        const MetricValue exactLimit(qint64(4611686018427387903LL));
        // About half of the largest double, so that two sums are not added once either of them
        // comes near overflow.
        const MetricValue doubleLimit(8.988465674311579e307);
        // Has to happen before the addition. Converting the own side is enough, since adding an
        // integer to a double gives a double: 2^62 plus 1 continues as 4.61168601842739e+18.
        if (!sum.isDouble() && (sum > exactLimit || other.sum > exactLimit))
            sum.convertToDouble();
        // Written as "not greater" instead of "less or equal", so a NaN sum still takes this
        // branch and spreads into sum and mean.
        if (exact && other.exact && !(sum > doubleLimit) && !(other.sum > doubleLimit)) {
            sum += other.sum;
            mean = sum / n;
        } else {
            // From here on sum stays at its last value and no longer covers the other side. The
            // flag is never set back by a merge into a non-empty receiver, so later means are
            // weighted too, as in (1 * 2 + 3 * 2) / 4 = 2.
            exact = false;
            mean = (mean * na + other.mean * nb) / n;
        }
        count = n;
    }
};

// The kind and the very bits of a value (NaN included).
QString bits(const MetricValue &value)
{
    quint64 payload = value.integerBits();
    if (value.isDouble()) {
        const double d = value.toDouble();
        std::memcpy(&payload, &d, sizeof payload);
    } else if (value.isUndefined()) {
        // An undefined value has no meaningful payload, so it is fixed at zero to keep two
        // undefined values equal.
        payload = 0;
    }
    // The kind comes first, which tells unsigned 0 from signed 0 although both payloads are
    // sixteen zeros.
    return QStringLiteral("%1:%2").arg(int(value.type())).arg(payload, 16, 16, QLatin1Char('0'));
}

QString bitsOf(const ScalarMetric &m)
{
    return QStringList{bits(m.min()), bits(m.max()), bits(m.sum()), bits(m.mean()), bits(m.variance()),
                       bits(m.m2()), QString::number(m.minRank()), QString::number(m.maxRank()),
                       QString::number(m.count()), m.exact() ? "exact" : "inexact"}
        .join(QLatin1Char(' '));
}

// Must list the same fields in the same order as the overload for ScalarMetric, since the two
// strings are compared whole.
QString bitsOf(const ReferenceStatistics &r)
{
    return QStringList{bits(r.min), bits(r.max), bits(r.sum), bits(r.mean), bits(r.variance), bits(r.m2),
                       QString::number(r.minRank), QString::number(r.maxRank), QString::number(r.count),
                       r.exact ? "exact" : "inexact"}
        .join(QLatin1Char(' '));
}

// A value of one of the kinds a metric carries, often at the edges.
MetricValue randomValue(QRandomGenerator &random, int kind)
{
    switch (kind) {
    case 0:
        return MetricValue(quint64(random.bounded(1000)));
    case 1:
        // Ranges from 2^62 - 3 to 2^62 + 1 and so falls on both sides of the limit at which
        // integer sums turn into doubles.
        return MetricValue(quint64(4611686018427387903ULL) - quint64(random.bounded(3)) + quint64(random.bounded(3)));
    case 2:
        // The top five unsigned values, each far above that limit, so a merge into a non-empty
        // group converts the sum right away.
        return MetricValue(std::numeric_limits<quint64>::max() - quint64(random.bounded(5)));
    case 3:
        return MetricValue(qint64(random.bounded(2001)) - 1000);
    case 4:
        // The five lowest signed values, whose magnitude strains the differences and squared
        // deviations.
        return MetricValue(std::numeric_limits<qint64>::min() + qint64(random.bounded(5)));
    case 5:
        return MetricValue(random.generateDouble() * 1e-3);
    case 6:
        // Between -5e307 and 5e307: single values stay below the double limit, while sums of a few
        // can pass it and make the statistics inexact.
        return MetricValue((random.generateDouble() - 0.5) * 1e308);
    default:
        return MetricValue(random.generateDouble() * 1e6);
    }
}

} // namespace

// Qt Test calls the private slots in order of declaration and runs a slot once for each row of the
// slot with the same name plus "_data". A new test has to be declared here to be run.
class ScalarMetricTest : public QObject
{
    Q_OBJECT

private slots:
    void valueArithmetic_data();
    void valueArithmetic();
    void valueText_data();
    void valueText();
    void merge_data();
    void merge();
    void refusedMerge_data();
    void refusedMerge();
    void writeAndRead_data();
    void writeAndRead();
    void readErrors_data();
    void readErrors();
    void oneValueHistogram_data();
    void oneValueHistogram();
    void histogramBins_data();
    void histogramBins();
    void extendedWithZeros();
    void mergeMatchesStepByStep_data();
    void mergeMatchesStepByStep();
};

// The results are computed while the rows are built and stored as text. In that text type 0 is
// undefined, 1 unsigned, 2 signed and 3 double.
void ScalarMetricTest::valueArithmetic_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("expected");
    const MetricValue undefined;
    const MetricValue u5(5u);
    QTest::newRow("unsigned minus unsigned is signed") << (u5 - MetricValue(7u)).toDebugString() << "-2 of type 2";
    QTest::newRow("unsigned plus unsigned stays unsigned") << (u5 + MetricValue(7u)).toDebugString() << "12 of type 1";
    QTest::newRow("unsigned times signed is signed") << (MetricValue(3u) * qint64(2)).toDebugString() << "6 of type 2";
    QTest::newRow("integer division is double") << (MetricValue(7) / 2).toDebugString() << "3.5 of type 3";
    // Division is carried out in double, which is why a zero divisor gives infinity and does not
    // trap.
    QTest::newRow("division by zero") << (MetricValue(1u) / MetricValue(0u)).toDebugString() << "inf of type 3";
    QTest::newRow("with a double is double") << (u5 + MetricValue(0.5)).toDebugString() << "5.5 of type 3";
    QTest::newRow("undefined takes a value") << (undefined + MetricValue(2.5)).toDebugString() << "2.5 of type 3";
    // In sums and differences an undefined left side counts as zero when the right side is a
    // MetricValue. A plain number on the right leaves it undefined, as the next row shows.
    QTest::newRow("undefined minus a value") << (undefined - MetricValue(3)).toDebugString() << "-3 of type 2";
    QTest::newRow("undefined plus a plain number") << (undefined + 2.5).toDebugString() << "<undefined> of type 0";
    QTest::newRow("undefined right side changes nothing") << (u5 - undefined).toDebugString() << "5 of type 1";
    QTest::newRow("undefined times a value") << (undefined * MetricValue(2)).toDebugString() << "<undefined> of type 0";
    QTest::newRow("safe product in range") << safeMultiply(3, 4).toDebugString() << "12 of type 2";
    QTest::newRow("safe product overflows to double")
        << safeMultiply(qint64(1) << 40, qint64(1) << 40).toDebugString() << "1.20892581961463e+24 of type 3";
    // A double result does not prove an overflow: an unsigned zero factor yields one as well.
    QTest::newRow("safe unsigned product of zero") << safeMultiply(0u, 5u).toDebugString() << "0 of type 3";
    // The ordinary product keeps its integer kind and wraps modulo 2^64, so 2^63 * 2 is 0.
    QTest::newRow("wrapping product of a count") << (MetricValue(quint64(1) << 63) * 2u).toDebugString()
                                                << "0 of type 1";

    const auto truth = [](bool value) { return QString::fromLatin1(value ? "true" : "false"); };
    // Mixed signs are compared by numeric value. Converted to unsigned, -1 would be the largest
    // number and these rows would turn round.
    QTest::newRow("-1 < unsigned 0") << truth(MetricValue(-1) < MetricValue(0u)) << "true";
    QTest::newRow("max unsigned > -1") << truth(MetricValue(std::numeric_limits<quint64>::max()) > MetricValue(-1))
                                       << "true";
    QTest::newRow("-1 != max unsigned") << truth(MetricValue(-1) == MetricValue(std::numeric_limits<quint64>::max()))
                                        << "false";
    QTest::newRow("unsigned 5 == double 5") << truth(u5 == MetricValue(5.0)) << "true";
    QTest::newRow("undefined equals nothing") << truth(undefined == undefined || undefined < u5 || undefined > u5)
                                              << "false";
    // isIdenticalTo looks at the kind too, so undefined matches itself here while 5 and 5.0
    // differ, the reverse of what == says.
    QTest::newRow("undefined identical to undefined") << truth(undefined.isIdenticalTo(undefined)) << "true";
    QTest::newRow("5 not identical to 5.0") << truth(u5.isIdenticalTo(MetricValue(5.0))) << "false";
}

void ScalarMetricTest::valueArithmetic()
{
    QFETCH(QString, result);
    QFETCH(QString, expected);
    QCOMPARE(result, expected);
}

// The spelling decides the kind: a point or an exponent gives a double, a leading minus a signed
// integer, plain digits an unsigned one.
void ScalarMetricTest::valueText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parsed");
    QTest::addColumn<QString>("printed");
    QTest::newRow("double") << "1.5" << "1.5 of type 3" << "1.5";
    // The kind does not survive printing: the double 2.0 is printed as "2", which would be read
    // back as unsigned.
    QTest::newRow("integral double prints without point") << "2.0" << "2 of type 3" << "2";
    QTest::newRow("exponent") << "1.0e20" << "1e+20 of type 3" << "1e+20";
    QTest::newRow("small") << "0.00001" << "1e-05 of type 3" << "1e-05";
    QTest::newRow("signed") << "-3" << "-3 of type 2" << "-3";
    QTest::newRow("unsigned") << "42" << "42 of type 1" << "42";
    QTest::newRow("above 2^63") << "18446744073709551615" << "18446744073709551615 of type 1"
                                << "18446744073709551615";
    QTest::newRow("undefined") << "<undefined>" << "<undefined> of type 0" << "<undefined>";
    QTest::newRow("empty") << "" << "0 of type 1" << "0";
    QTest::newRow("exponent without point") << "1e5" << "100000 of type 3" << "100000";
    QTest::newRow("negative exponent without point") << "-2E+15" << "-2e+15 of type 3" << "-2e+15";
    // The "e" in the word must not be mistaken for an exponent, which would make this zero a
    // double.
    QTest::newRow("letters that are no number") << "none" << "0 of type 1" << "0";
}

void ScalarMetricTest::valueText()
{
    QFETCH(QString, text);
    QFETCH(QString, parsed);
    QFETCH(QString, printed);
    const MetricValue value = MetricValue::fromString(text);
    QCOMPARE(value.toDebugString(), parsed);
    QCOMPARE(value.toString(), printed);
}

void ScalarMetricTest::merge_data()
{
    QTest::addColumn<ScalarMetric>("a");
    QTest::addColumn<ScalarMetric>("b");
    QTest::addColumn<QString>("expected");

    const ScalarMetric ones = metric("name='m' num='2' min='1' max='1' minRank='0' maxRank='1' sum='2' exact='yes' "
                                     "mean='1' var='0' M2='0'");
    const ScalarMetric threes = metric("name='m' num='2' min='3' max='3' minRank='2' maxRank='3' sum='6' "
                                       "exact='yes' mean='3' var='0' M2='0'");
    // The sum 8 / 4 gives the mean, and division makes it a double even though the inputs are
    // unsigned.
    QTest::newRow("integers stay exact")
        << ones << threes
        << "ScalarMetric{name=(m) mean=(2 of type 3) min=(1 of type 1) max=(3 of type 1) var=(1 of type 3) "
           "rank of min=(0) rank of max=(3)} n=4 sum=8 of type 1 exact m2=4 of type 3";

    ScalarMetric inexact = threes;
    QString error;
    readInto(inexact, "<metric name='m' num='2' min='3' max='3' minRank='2' maxRank='3' sum='6' exact='no' "
                      "mean='3' var='0' M2='0'/>",
             &error);
    // The sum stays at the receiver's own 2, while count, mean and deviations still cover both
    // sides.
    QTest::newRow("one side inexact: own sum, weighted mean")
        << ones << inexact
        << "ScalarMetric{name=(m) mean=(2 of type 3) min=(1 of type 1) max=(3 of type 1) var=(1 of type 3) "
           "rank of min=(0) rank of max=(3)} n=4 sum=2 of type 1 inexact m2=4 of type 3";

    const ScalarMetric span = metric("name='m' num='2' min='1' max='3' minRank='0' maxRank='1' sum='4' exact='yes' "
                                     "mean='2' var='1' M2='2'");
    // The minimum is the double 1.0 here, equal to the unsigned 1 of the other fixture, so the
    // expected type 1 shows that a tie also keeps the own kind.
    const ScalarMetric spanElsewhere = metric("name='m' num='2' min='1.0' max='3' minRank='5' maxRank='6' sum='4' "
                                              "exact='yes' mean='2' var='1' M2='2'");
    QTest::newRow("ties keep the own ranks")
        << span << spanElsewhere
        << "ScalarMetric{name=(m) mean=(2 of type 3) min=(1 of type 1) max=(3 of type 1) var=(1 of type 3) "
           "rank of min=(0) rank of max=(1)} n=4 sum=8 of type 1 exact m2=4 of type 3";

    ScalarMetric empty;
    empty.init(9, QStringLiteral("m"));
    QTest::newRow("into an empty metric: a copy") << empty << threes << summary(threes);
    QTest::newRow("an empty other changes nothing") << threes << empty << summary(threes);

    // The value is 2^62, one above the largest sum that is still added as an integer.
    const ScalarMetric big = metric("name='m' num='1' min='4611686018427387904' max='4611686018427387904' "
                                    "minRank='0' maxRank='0' sum='4611686018427387904' exact='yes' "
                                    "mean='4611686018427387904' var='0' M2='0'");
    const ScalarMetric one = metric("name='m' num='1' min='1' max='1' minRank='1' maxRank='1' sum='1' exact='yes' "
                                    "mean='1' var='0' M2='0'");
    QTest::newRow("a sum above 2^62 continues in double")
        << big << one
        << "ScalarMetric{name=(m) mean=(2.30584300921369e+18 of type 3) min=(1 of type 1) "
           "max=(4611686018427387904 of type 1) var=(5.31691198313966e+36 of type 3) rank of min=(1) "
           "rank of max=(0)} n=2 sum=4.61168601842739e+18 of type 3 exact m2=1.06338239662793e+37 of type 3";

    // The sum of 1.0e308 is already beyond the double limit, so it is left alone and the mean
    // comes from (5e307 * 2 + 5e307) / 3.
    const ScalarMetric huge = metric("name='m' num='2' min='5.0e307' max='5.0e307' minRank='0' maxRank='0' "
                                     "sum='1.0e308' exact='yes' mean='5.0e307' var='0' M2='0'");
    const ScalarMetric alsoHuge = metric("name='m' num='1' min='5.0e307' max='5.0e307' minRank='1' maxRank='1' "
                                         "sum='5.0e307' exact='yes' mean='5.0e307' var='0' M2='0'");
    QTest::newRow("sums near the largest double stop being exact")
        << huge << alsoHuge
        << "ScalarMetric{name=(m) mean=(5e+307 of type 3) min=(5e+307 of type 3) max=(5e+307 of type 3) "
           "var=(0 of type 3) rank of min=(0) rank of max=(0)} n=3 sum=1e+308 of type 3 inexact m2=0 of type 3";

    // 2^15 zeros and 2^15 values of 2^20: the squared difference times the
    // pair count is 2^70, beyond 64 bits.
    const ScalarMetric zeros = metric("name='m' num='32768' min='0' max='0' minRank='0' maxRank='0' sum='0' "
                                      "exact='yes' mean='0' var='0' M2='0'");
    const ScalarMetric large = metric("name='m' num='32768' min='1048576' max='1048576' minRank='1' maxRank='1' "
                                      "sum='34359738368' exact='yes' mean='1048576' var='0' M2='0'");
    // The sum 2^35 over 2^16 values gives the mean 2^19, m2 is 2^70 / 2^16 = 2^54 and the variance
    // 2^54 / 2^16 = 2^38.
    QTest::newRow("deviations too large for integers")
        << zeros << large
        << "ScalarMetric{name=(m) mean=(524288 of type 3) min=(0 of type 1) max=(1048576 of type 1) "
           "var=(274877906944 of type 3) rank of min=(0) rank of max=(1)} n=65536 sum=34359738368 of type 1 "
           "exact m2=1.8014398509482e+16 of type 3";
}

void ScalarMetricTest::merge()
{
    QFETCH(ScalarMetric, a);
    QFETCH(ScalarMetric, b);
    QFETCH(QString, expected);
    a.merge(b);
    QCOMPARE(summary(a), expected);
}

void ScalarMetricTest::refusedMerge_data()
{
    QTest::addColumn<ScalarMetric>("a");
    QTest::addColumn<ScalarMetric>("b");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    const ScalarMetric m(0, QStringLiteral("m"), MetricValue(5u));
    QTest::newRow("names differ") << m << ScalarMetric(1, QStringLiteral("n"), MetricValue(7u)) << 21003
                                  << "Metric names do not match in merge: m != n";
    // The receiver is empty as well as unnamed, so names are compared before an empty receiver
    // takes a copy. Metrics meant to collect others therefore need init with a name first.
    QTest::newRow("an unnamed metric absorbs nothing") << ScalarMetric() << m << 21003
                                                       << "Metric names do not match in merge:  != m";
    QTest::newRow("numbers of bins") << withHistogram(5, 3, 0u, 10u) << withHistogram(7, 4, 0u, 10u) << 21020
                                     << "Histograms numbers of bins do not match in merge: 3 != 4";
    QTest::newRow("ranges") << withHistogram(5, 3, 0u, 10u) << withHistogram(7, 3, 0u, 12u) << 21021
                            << "Histograms ranges do not match in merge: (0, 10) != (0, 12)";
    // The ranges differ too, yet the expected code is the one for validity, so validity is checked
    // before the range.
    QTest::newRow("valid and invalid") << withHistogram(5, 3, 0u, 10u) << withHistogram(7, 3, MetricValue(), 10u)
                                       << 21022 << "Trying to merge valid and invalid histograms together";
}

// A refused merge leaves the receiver as it was, histogram included.
void ScalarMetricTest::refusedMerge()
{
    QFETCH(ScalarMetric, a);
    QFETCH(ScalarMetric, b);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QString before = summary(a);
    const QString histogramBefore = a.histogram().encode();
    try {
        a.merge(b);
        // QFAIL returns from the test, so the comparisons below run only after a refusal.
        QFAIL("the merge was not refused");
    } catch (Exception *error) {
        // The exception is thrown as a pointer and the handler has to delete it. Code and messages
        // are copied out first, and the deletion comes before the comparisons because a failing
        // QCOMPARE returns at once.
        const int caughtCode = error->firstCode();
        const QStringList messages = error->messages();
        delete error;
        QCOMPARE(caughtCode, code);
        // value(0) gives an empty string for an empty list, so a missing message shows up as a
        // failed comparison.
        QCOMPARE(messages.value(0), message);
    }
    QCOMPARE(summary(a), before);
    QCOMPARE(a.histogram().encode(), histogramBefore);
}

void ScalarMetricTest::writeAndRead_data()
{
    QTest::addColumn<ScalarMetric>("original");
    QTest::addColumn<QString>("expected");

    ScalarMetric counts(0, QStringLiteral("cycles"), MetricValue(10u));
    counts.merge(ScalarMetric(3, QStringLiteral("cycles"), MetricValue(30u)));
    // The merged mean was a double, but it is written as "20" and comes back unsigned. The
    // expected kinds are those of the text. The deviations are 20 * 20 / 2 = 200, and 200 / 2 =
    // 100.
    QTest::newRow("integer statistics")
        << counts
        << "ScalarMetric{name=(cycles) mean=(20 of type 1) min=(10 of type 1) max=(30 of type 1) "
           "var=(100 of type 1) rank of min=(0) rank of max=(3)} n=2 sum=40 of type 1 exact m2=200 of type 1";

    // The blank in the name comes back as an underscore, so a metric read from XML can differ in
    // name from the one written.
    ScalarMetric real(2, QStringLiteral("time secs"), MetricValue(0.25));
    real.merge(ScalarMetric(5, QStringLiteral("time secs"), MetricValue(-1.5)));
    QTest::newRow("doubles, name with a blank")
        << real
        << "ScalarMetric{name=(time_secs) mean=(-0.625 of type 3) min=(-1.5 of type 3) max=(0.25 of type 3) "
           "var=(0.765625 of type 3) rank of min=(5) rank of max=(2)} n=2 sum=-1.25 of type 3 exact "
           "m2=1.53125 of type 3";

    // The 4 passed to init does not come back: with count 0 both ranks are read as -1.
    ScalarMetric zero;
    zero.init(4, QStringLiteral("z"));
    QTest::newRow("count 0: zeros of signed type")
        << zero
        << "ScalarMetric{name=(z) mean=(0 of type 2) min=(0 of type 2) max=(0 of type 2) var=(0 of type 2) "
           "rank of min=(-1) rank of max=(-1)} n=0 sum=0 of type 2 exact m2=0 of type 2";
}

void ScalarMetricTest::writeAndRead()
{
    QFETCH(ScalarMetric, original);
    QFETCH(QString, expected);
    // Starts without a name, so the name check of readXml cannot refuse the input.
    ScalarMetric read;
    QString error;
    QVERIFY2(readInto(read, written(original), &error), qPrintable(error));
    QCOMPARE(summary(read), expected);
}

void ScalarMetricTest::readErrors_data()
{
    QTest::addColumn<QString>("ownName");
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("error");

    QTest::newRow("other element") << QString() << "<sample/>" << "Not in a ScalarMetric XML element: \"sample\"";
    // The own name keeps its blank while the name read gets an underscore, so even the same
    // spelling on both sides does not match.
    QTest::newRow("blanks of the own name") << "a b" << "<metric name='a b' num='0'/>"
                                            << "Metric names do not match in readXml: a b != a_b";
    // The three characters carry just two whole bytes, less than the four an empty histogram
    // takes.
    QTest::newRow("histogram that does not decode")
        << QString() << "<metric name='m' num='1' min='1' max='2' histogram='AAA'/>"
        << "Could not read the histogram of the metric \"m\"";
    // The histogram text itself is valid and decodes to no bins, so the failure comes from the
    // undefined minimum. The angle brackets must be escaped, or the XML reader would fail first.
    QTest::newRow("histogram without a range")
        << QString() << "<metric name='m' num='1' min='&lt;undefined&gt;' max='2' histogram='AAAAAA=='/>"
        << "Could not read the histogram of the metric \"m\"";
    QTest::newRow("no end element") << QString() << "<metric name='m' num='0'>"
                                    << "failed to read 'metric' end element";
}

void ScalarMetricTest::readErrors()
{
    QFETCH(QString, ownName);
    QFETCH(QString, xml);
    QFETCH(QString, error);
    // A null name leaves the metric unnamed. Each read gets a fresh target, so the second one does
    // not start from what the first left behind.
    const auto target = [&ownName] {
        ScalarMetric m;
        if (!ownName.isNull())
            m.init(0, ownName);
        return m;
    };
    ScalarMetric withText = target();
    QString text;
    QVERIFY(!readInto(withText, xml, &text));
    QCOMPARE(text, error);
    // The same input must be refused when the caller passes no place for the message.
    ScalarMetric withoutText = target();
    QVERIFY(!readInto(withoutText, xml, nullptr));
}

void ScalarMetricTest::oneValueHistogram_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("rangeMin");
    QTest::addColumn<double>("rangeMax");
    QTest::addColumn<int>("bin");
    // With four bins of equal width over 0 to 10, bin 2 covers 5.0 to 7.5.
    QTest::newRow("inside") << 5.5 << 0.0 << 10.0 << 2;
    // The upper end belongs to the last bin and does not open a fifth. Values outside the range
    // are counted in the nearest edge bin and are not dropped.
    QTest::newRow("upper end") << 10.0 << 0.0 << 10.0 << 3;
    QTest::newRow("above") << 99.0 << 0.0 << 10.0 << 3;
    QTest::newRow("below") << -99.0 << 0.0 << 10.0 << 0;
    // A range without width must not lead to a division by zero, and the value goes to the first
    // bin.
    QTest::newRow("zero width") << 4.0 << 4.0 << 4.0 << 0;
}

// The bin of one value, written and read back with the metric; the range
// comes back as the metric's own minimum and maximum.
void ScalarMetricTest::oneValueHistogram()
{
    QFETCH(double, value);
    QFETCH(double, rangeMin);
    QFETCH(double, rangeMax);
    QFETCH(int, bin);
    ScalarMetric m(7, QStringLiteral("m"), MetricValue(value));
    m.initHistogram(4, 7, rangeMin, rangeMax);

    ScalarMetric read;
    QString error;
    QVERIFY2(readInto(read, written(m), &error), qPrintable(error));
    const MetricHistogram histogram = read.histogram();
    QCOMPARE(histogram.bins().size(), 4);
    for (int i = 0; i < 4; ++i) {
        const MetricHistogramBin &b = histogram.bins().at(i);
        QCOMPARE(b.count, i == bin ? 1 : 0);
        QCOMPARE(b.minRank, i == bin ? 7 : -1);
        // Compared as text because undefined equals nothing, itself included, so == would fail for
        // the empty bins.
        QCOMPARE(b.max.toDebugString(), i == bin ? MetricValue(value).toDebugString() : "<undefined> of type 0");
    }
    // The range is read from attribute text, where 10.0 returns as unsigned 10, hence the
    // comparison as doubles.
    QCOMPARE(histogram.min().toDouble(), value);
    QCOMPARE(histogram.max().toDouble(), value);
}

void ScalarMetricTest::histogramBins_data()
{
    QTest::addColumn<int>("ownMinRank");
    QTest::addColumn<int>("otherMinRank");
    QTest::addColumn<int>("ownMaxRank");
    QTest::addColumn<int>("otherMaxRank");
    QTest::addColumn<int>("minRank");
    QTest::addColumn<int>("maxRank");
    // Unlike the metric's own statistics, where a tie keeps the receiver's ranks, equal extremes
    // of bins take the lowest rank for the minimum and the highest for the maximum.
    QTest::newRow("lowest min rank, highest max rank") << 5 << 3 << 5 << 3 << 3 << 5;
    // An unknown rank is -1 and must not win as the lowest.
    QTest::newRow("an unknown rank takes the known one") << -1 << 4 << 2 << 6 << 4 << 6;
    QTest::newRow("an unknown other rank changes nothing") << 2 << -1 << 2 << -1 << 2 << 2;
}

// Bins of equal extremes merge their ranks; counts add up.
void ScalarMetricTest::histogramBins()
{
    QFETCH(int, ownMinRank);
    QFETCH(int, otherMinRank);
    QFETCH(int, ownMaxRank);
    QFETCH(int, otherMaxRank);
    // The equal extremes have different kinds on the two sides, so the tie has to be found by
    // numeric value.
    MetricHistogramBin own{2, ownMinRank, ownMaxRank, MetricValue(1u), MetricValue(4u)};
    const MetricHistogramBin other{3, otherMinRank, otherMaxRank, MetricValue(1.0), MetricValue(4)};
    own.merge(other);
    QCOMPARE(own.count, 5);
    QTEST(int(own.minRank), "minRank");
    QTEST(int(own.maxRank), "maxRank");

    // Without bins the histogram is four zero bytes, and decodes back.
    QCOMPARE(MetricHistogram().encode(), QStringLiteral("AAAAAA=="));
    // An empty result alone could also mean a failure, so the flag is checked as well.
    bool ok = false;
    QVERIFY(MetricHistogram::decode(QStringLiteral("AAAAAA=="), &ok).isEmpty());
    QVERIFY(ok);
}

void ScalarMetricTest::extendedWithZeros()
{
    ScalarMetric m(2, QStringLiteral("m"), MetricValue(4u));
    m.merge(ScalarMetric(3, QStringLiteral("m"), MetricValue(6u)));
    // The argument is the total count wanted and not the number of zeros to add, so 2 changes
    // nothing here.
    QCOMPARE(summary(m.extendedWithZeros(2)), summary(m));
    // Two zeros join 4 and 6: the mean is 10 / 4 = 2.5, and m2 is the own 2 plus 5 * 5 * (2 * 2) /
    // 4 = 25, which makes 27. The zeros are signed, which shows in the kinds of minimum and sum.
    QCOMPARE(summary(m.extendedWithZeros(4)),
             QStringLiteral("ScalarMetric{name=(m) mean=(2.5 of type 3) min=(0 of type 2) max=(6 of type 1) "
                            "var=(6.75 of type 3) rank of min=(-6) rank of max=(3)} n=4 sum=10 of type 2 exact "
                            "m2=27 of type 3"));
    // The extension is returned as a new metric and the original keeps its count.
    QCOMPARE(m.count(), quint64(2));

    try {
        ScalarMetric().extendedWithZeros(1);
        QFAIL("an unnamed metric was extended");
    } catch (Exception *error) {
        const int code = error->firstCode();
        delete error;
        QCOMPARE(code, 21003);
    }
}

CORVETH_TEST_GUILESS_MAIN(ScalarMetricTest)
void ScalarMetricTest::mergeMatchesStepByStep_data()
{
    // Each row lists the kinds that randomValue may draw from, so a mix such as 0 and 1 crosses a
    // limit in the middle of a group.
    QTest::addColumn<QVector<int>>("kinds");
    QTest::newRow("small unsigned") << QVector<int>{0};
    QTest::newRow("unsigned near the exact limit") << QVector<int>{0, 1};
    QTest::newRow("unsigned at the top") << QVector<int>{2, 0};
    QTest::newRow("signed") << QVector<int>{3};
    QTest::newRow("signed at the bottom") << QVector<int>{3, 4};
    QTest::newRow("small doubles") << QVector<int>{5};
    QTest::newRow("huge doubles") << QVector<int>{6, 7};
    QTest::newRow("every kind") << QVector<int>{0, 1, 2, 3, 4, 5, 6, 7};
}

// Values merged one by one, then groups merged with each other (empty and
// one-value groups among them), against the same merges step by step.
void ScalarMetricTest::mergeMatchesStepByStep()
{
    QFETCH(QVector<int>, kinds);
    const QString name = QStringLiteral("m");
    // The fixed seed makes each row draw the same sequence on every run, so a mismatch can be
    // reproduced.
    QRandomGenerator random(47);
    for (int round = 0; round < 200; ++round) {
        const int groups = 1 + int(random.bounded(4));
        ScalarMetric total;
        // The name is needed because merge refuses a metric whose name differs, even when the
        // receiver is empty.
        total.init(-1, name);
        ReferenceStatistics reference;
        for (int g = 0; g < groups; ++g) {
            const int values = int(random.bounded(6)); // 0 to 5: empty and one-value groups too
            ScalarMetric group;
            group.init(-1, name);
            ReferenceStatistics groupReference;
            for (int v = 0; v < values; ++v) {
                const int rank = int(random.bounded(1000));
                // Rank and value are drawn once and then given to both sides. A second draw would
                // compare different data.
                const MetricValue value = randomValue(random, kinds.at(int(random.bounded(kinds.size()))));
                group.merge(ScalarMetric(rank, name, value));
                groupReference.merge(ReferenceStatistics::of(rank, value));
                // Checked after each single merge, so a failure points to the first step that
                // differs and not to the end of the round.
                QCOMPARE(bitsOf(group), bitsOf(groupReference));
            }
            total.merge(group);
            reference.merge(groupReference);
            // Covers empty totals as well: when the groups so far had no values, both sides must
            // still hold undefined extremes and signed zero deviations.
            QCOMPARE(bitsOf(total), bitsOf(reference));
        }
    }
}

#include "tst_scalarmetric.moc"
