#include "profiler/data/plainstatistic.h"
#include "profiler/data/scalarmetric.h"
#include "profiler/data/scalarmetrichistogram.h"
#include "protocol/replies/exception.h"
#include "testmain.h"

#include <QDataStream>
#include <QTest>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using Metrics = std::vector<ScalarMetric>;

// Every figure with its kind and all its bits, so that two statistics
// compare equal only when each number is the very same double or integer.
QByteArray fingerprint(const ScalarMetric &metric)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const MetricValue &value :
         {metric.min(), metric.max(), metric.sum(), metric.mean(), metric.variance(), metric.m2()})
        value.toDataStream(stream);
    stream << metric.count() << metric.minRank() << metric.maxRank() << metric.exact() << metric.name()
           << metric.histogram().bins().size();
    return bytes;
}

ScalarMetric fromXml(const QString &attributes)
{
    QXmlStreamReader reader(QStringLiteral("<metric %1/>").arg(attributes));
    reader.readNextStartElement();
    ScalarMetric metric;
    if (!metric.readXml(reader))
        qFatal("bad fixture");
    return metric;
}

Metrics singles(const std::vector<MetricValue> &values)
{
    Metrics metrics;
    for (std::size_t i = 0; i < values.size(); ++i)
        metrics.emplace_back(int((i * 7) % values.size()), QString(), values[i]);
    return metrics;
}

// The statistics merged one after another into the first, or pairwise
// ((a + b) + (c + d)) + ..., with ScalarMetric's and with ours.
template<typename T, typename Merge>
T fold(std::vector<T> parts, bool pairwise, Merge merge)
{
    if (!pairwise) {
        T total = parts.front();
        for (std::size_t i = 1; i < parts.size(); ++i)
            merge(total, parts[i]);
        return total;
    }
    while (parts.size() > 1) {
        std::vector<T> next;
        for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
            merge(parts[i], parts[i + 1]);
            next.push_back(parts[i]);
        }
        if (parts.size() % 2)
            next.push_back(parts.back());
        parts = next;
    }
    return parts.front();
}

} // namespace

class PlainStatisticTest : public QObject
{
    Q_OBJECT

private slots:
    void mergesAsScalarMetricBitForBit_data();
    void mergesAsScalarMetricBitForBit();
    void refusedMergeChangesNothing();
    void oneProcessHistogramsMergeAsTheirStatistics();
    void histogramsMergedInTurnServeEveryUse();
};

void PlainStatisticTest::mergesAsScalarMetricBitForBit_data()
{
    QTest::addColumn<Metrics>("parts");

    std::vector<MetricValue> large, doubles, negative, mixed;
    for (int i = 0; i < 40; ++i) {
        // Differences whose squares pass 2^53, where integer and double
        // products part ways.
        large.push_back(MetricValue(quint64(3000000000ULL + quint64(i * i) * 977777777ULL % 2000000000ULL)));
        doubles.push_back(MetricValue(1e-4 * double((i * 37) % 11) + 1.0 / double(i + 3)));
        negative.push_back(MetricValue(qint64((i * 53) % 17) - 9));
        mixed.push_back(i % 3 == 0 ? MetricValue(qint64(-i)) : i % 3 == 1 ? MetricValue(quint64(i)) : MetricValue(0.5 * i));
    }
    QTest::newRow("large unsigned") << singles(large);
    QTest::newRow("doubles") << singles(doubles);
    QTest::newRow("negative") << singles(negative);
    QTest::newRow("mixed kinds") << singles(mixed);

    Metrics zeros = singles(large);
    for (int i = 0; i < 6; ++i) {
        ScalarMetric zero;
        zero.initWithZeros(100 + i, QString(), 3 + i);
        zeros.insert(zeros.begin() + 2 + 5 * i, zero);
    }
    QTest::newRow("zeros of several processes") << zeros;
    // Among doubles the zeros become the minimum, until a negative value.
    Metrics doubleZeros = singles(doubles);
    for (int i = 0; i < 4; ++i) {
        ScalarMetric zero;
        zero.initWithZeros(200 + i, QString(), 2);
        doubleZeros.insert(doubleZeros.begin() + 3 + 7 * i, zero);
    }
    doubleZeros.insert(doubleZeros.begin() + 20, ScalarMetric(300, QString(), MetricValue(-0.25)));
    QTest::newRow("zeros among doubles") << doubleZeros;

    // Read back from a file: a mean of integer kind over several values,
    // an inexact sum, a sum past the exact limit.
    Metrics read = singles(negative);
    read.insert(read.begin() + 3, fromXml(QStringLiteral("num=\"4\" min=\"1\" max=\"9\" minRank=\"1\" maxRank=\"2\" "
                                                         "sum=\"20\" exact=\"yes\" mean=\"5\" var=\"8\" M2=\"32\"")));
    read.insert(read.begin() + 9, fromXml(QStringLiteral("num=\"2\" min=\"1.5\" max=\"2.5\" minRank=\"3\" maxRank=\"4\" "
                                                         "sum=\"4\" exact=\"no\" mean=\"2\" var=\"0.25\" M2=\"0.5\"")));
    QTest::newRow("read from a file") << read;
    Metrics huge = singles({MetricValue(quint64(1) << 62), MetricValue(quint64(1) << 62), MetricValue(quint64(5)),
                            MetricValue(quint64(7))});
    QTest::newRow("sums past the exact limit") << huge;

    Metrics withHistogram = singles(negative);
    ScalarMetric binned(5, QString(), MetricValue(qint64(3)));
    binned.initHistogram(4, 5, MetricValue(qint64(-10)), MetricValue(qint64(10)));
    withHistogram.insert(withHistogram.begin() + 4, binned);
    ScalarMetric binned2(6, QString(), MetricValue(qint64(-4)));
    binned2.initHistogram(4, 6, MetricValue(qint64(-10)), MetricValue(qint64(10)));
    withHistogram.insert(withHistogram.begin(), binned2);
    QTest::newRow("with distribution histograms") << withHistogram;
}

void PlainStatisticTest::mergesAsScalarMetricBitForBit()
{
    QFETCH(Metrics, parts);
    for (bool pairwise : {false, true}) {
        const ScalarMetric expected =
            fold(parts, pairwise, [](ScalarMetric &a, const ScalarMetric &b) { a.merge(b); });
        std::vector<PlainStatistic> plain(parts.begin(), parts.end());
        const PlainStatistic merged =
            fold(plain, pairwise, [](PlainStatistic &a, const PlainStatistic &b) { a.merge(b); });
        QCOMPARE(fingerprint(merged.toScalarMetric()), fingerprint(expected));
        // (An empty bin equals nothing, so the histograms compare as text.)
        QCOMPARE(merged.toScalarMetric().histogram().encode(), expected.histogram().encode());
    }

    // One process's values merged as bits and kinds.
    ScalarMetric expected = parts.front();
    PlainStatistic merged(parts.front());
    for (std::size_t i = 1; i < parts.size(); ++i) {
        expected.merge(parts[i]);
        const ScalarMetric &part = parts[i];
        if (part.count() == 1 && part.histogram().isEmpty() && part.m2().type() == MetricValue::Int64)
            merged.mergeSingle(part.minRank(), PlainStatistic::bitsOf(part.min()), PlainStatistic::Kind(part.min().type()));
        else
            merged.merge(PlainStatistic(part));
    }
    QCOMPARE(fingerprint(merged.toScalarMetric()), fingerprint(expected));
}

void PlainStatisticTest::refusedMergeChangesNothing()
{
    PlainStatistic calls(0, QStringLiteral("num_calls"), MetricValue(quint64(4)));
    calls.merge(PlainStatistic(1, QStringLiteral("num_calls"), MetricValue(quint64(6))));
    const QByteArray before = fingerprint(calls.toScalarMetric());
    bool raised = false;
    try {
        calls.merge(PlainStatistic(2, QStringLiteral("bytes_sent"), MetricValue(quint64(8))));
    } catch (Exception *e) {
        raised = e->firstCode() == 21003;
        delete e;
    }
    QVERIFY(raised);
    raised = false;
    try {
        calls.mergeSingle(3, 9, PlainStatistic::Kind(MetricValue::UInt64));
    } catch (Exception *e) {
        raised = e->firstCode() == 21003;
        delete e;
    }
    QVERIFY(raised);
    QCOMPARE(fingerprint(calls.toScalarMetric()), before);
}

namespace {

// Processes' histograms of four bins merged one after another and pairwise,
// against every bin's ScalarMetric merge. `total(p, bin)` is process p's
// total in that bin; the processes of `withoutData` have no data (zeros in
// every bin, signed: the sums turn signed from there).
template<typename T>
void checkHistogramMerge(const std::vector<T> &limits, const std::function<T(int, int)> &total,
                         const std::vector<int> &withoutData)
{
    std::vector<ScalarMetricHistogram<T>> parts;
    std::vector<std::vector<ScalarMetric>> counts(4), totals(4);
    for (int p = 0; p < 24; ++p) {
        if (std::find(withoutData.begin(), withoutData.end(), p) != withoutData.end()) {
            parts.emplace_back(p);
            for (int bin = 0; bin < 4; ++bin) {
                counts[bin].push_back(ScalarMetricHistogram<T>(p).zeroMetric());
                totals[bin].push_back(ScalarMetricHistogram<T>(p).zeroMetric());
            }
            continue;
        }
        std::vector<quint64> c;
        std::vector<T> t;
        for (int bin = 0; bin < 4; ++bin) {
            c.push_back(quint64((p * 31 + bin * 17) % 13));
            t.push_back(total(p, bin));
            counts[bin].emplace_back(p, QString(), MetricValue(c.back()));
            totals[bin].emplace_back(p, QString(), MetricValue(t.back()));
        }
        parts.emplace_back(p, QStringLiteral("hist"), limits, c, t);
        QVERIFY(parts.back().isPopulated());
    }
    for (bool pairwise : {false, true}) {
        const ScalarMetricHistogram<T> merged =
            fold(parts, pairwise, [](ScalarMetricHistogram<T> &a, const ScalarMetricHistogram<T> &b) { a.merge(b); });
        QVERIFY(merged.isPopulated());
        QCOMPARE(merged.numBins(), quint64(4));
        for (std::size_t bin = 0; bin < 4; ++bin) {
            const auto merge = [](ScalarMetric &a, const ScalarMetric &b) { a.merge(b); };
            QCOMPARE(fingerprint(merged.histBin(bin)), fingerprint(fold(counts[bin], pairwise, merge)));
            QCOMPARE(fingerprint(merged.binTotal(bin)), fingerprint(fold(totals[bin], pairwise, merge)));
        }
    }
    // A single process's histogram reads out and writes as its statistics.
    QCOMPARE(fingerprint(parts.front().histBin(2)), fingerprint(counts[2].front()));
    QVERIFY_EXCEPTION_THROWN(parts.front().histBin(4), std::out_of_range);
}

} // namespace

void PlainStatisticTest::oneProcessHistogramsMergeAsTheirStatistics()
{
    // Message sizes: large unsigned totals; in bin 3 two processes pass the
    // exact limit, so that bin's sum becomes a double part way through.
    const auto sizes = [](int p, int bin) {
        if (bin == 3 && (p == 10 || p == 17))
            return (quint64(1) << 62) + quint64(p);
        return 2000000000ULL + quint64(p * p) * 1234567891ULL % 3000000000ULL + quint64(bin);
    };
    // Call times: double totals, negative zero, a negative total in
    // bin 0 (below the zero minimum of a process without data) and a total
    // past half the largest double in bin 2, where the sums stop being
    // exact.
    const auto times = [](int p, int bin) {
        if (bin == 1 && p == 0)
            return -0.0;
        if (bin == 0 && p == 7)
            return -1e-3;
        if (bin == 2 && p == 13)
            return 1e308;
        return 1e-5 * double((p * 37 + bin * 11) % 23) + 1.0 / double(p + 3);
    };
    // Every process with data, then some without, early and late.
    for (const std::vector<int> &withoutData : {std::vector<int>{}, std::vector<int>{3, 9, 15, 21}}) {
        checkHistogramMerge<quint64>({10, 100, 1000}, sizes, withoutData);
        checkHistogramMerge<double>({1e-6, 1e-4, 1e-2}, times, withoutData);
        if (QTest::currentTestFailed())
            return;
    }
}

void PlainStatisticTest::histogramsMergedInTurnServeEveryUse()
{
    // Histograms that took processes one after another, read, copied,
    // changed and merged on between those merges, against the bins'
    // ScalarMetric merges of the same processes.
    using Histogram = ScalarMetricHistogram<quint64>;
    const std::vector<quint64> limits{10, 100, 1000};
    std::vector<Histogram> parts;
    std::vector<std::vector<ScalarMetric>> counts(4), totals(4);
    for (int p = 0; p < 16; ++p) {
        std::vector<quint64> c, t;
        for (int bin = 0; bin < 4; ++bin) {
            c.push_back(quint64((p * 29 + bin * 7) % 11));
            t.push_back(quint64(p * 1000003 % 977) * quint64(bin + 1));
            counts[bin].emplace_back(p, QString(), MetricValue(c.back()));
            totals[bin].emplace_back(p, QString(), MetricValue(t.back()));
        }
        parts.emplace_back(p, QStringLiteral("hist"), limits, c, t);
    }
    const auto expected = [&](int bin, bool total, int from, int to) {
        const std::vector<ScalarMetric> &list = total ? totals[bin] : counts[bin];
        ScalarMetric merged = list[std::size_t(from)];
        for (int p = from + 1; p < to; ++p)
            merged.merge(list[std::size_t(p)]);
        return merged;
    };
    const auto checkBins = [&](const Histogram &histogram, const std::function<ScalarMetric(int, bool)> &want) {
        for (int bin = 0; bin < 4; ++bin) {
            QCOMPARE(fingerprint(histogram.histBin(std::size_t(bin))), fingerprint(want(bin, false)));
            QCOMPARE(fingerprint(histogram.binTotal(std::size_t(bin))), fingerprint(want(bin, true)));
        }
    };
    const auto inTurn = [&](int from, int to, Histogram *midway = nullptr) {
        Histogram merged = parts[std::size_t(from)];
        for (int p = from + 1; p < to; ++p) {
            merged.merge(parts[std::size_t(p)]);
            if (midway && p == from + 4) {
                *midway = merged;
                checkBins(merged, [&](int bin, bool total) { return expected(bin, total, from, p + 1); });
            }
        }
        return merged;
    };

    Histogram midway;
    Histogram first = inTurn(0, 8, &midway);
    const Histogram second = inTurn(8, 16);
    checkBins(first, [&](int bin, bool total) { return expected(bin, total, 0, 8); });
    if (QTest::currentTestFailed())
        return;

    // A copy made part way goes on by itself.
    midway.merge(parts[15]);
    checkBins(midway, [&](int bin, bool total) {
        ScalarMetric merged = expected(bin, total, 0, 5);
        merged.merge((total ? totals : counts)[std::size_t(bin)][15]);
        return merged;
    });
    if (QTest::currentTestFailed())
        return;

    // One without data takes them all, with its process's zeros; two such
    // merge bin by bin.
    Histogram empty(99);
    empty.merge(first);
    checkBins(empty, [&](int bin, bool total) {
        ScalarMetric merged = expected(bin, total, 0, 8);
        merged.merge(Histogram(99).zeroMetric());
        return merged;
    });
    if (QTest::currentTestFailed())
        return;
    first.merge(second);
    checkBins(first, [&](int bin, bool total) {
        ScalarMetric merged = expected(bin, total, 0, 8);
        merged.merge(expected(bin, total, 8, 16));
        return merged;
    });
    if (QTest::currentTestFailed())
        return;

    // A bin set in between is the one that merges on.
    Histogram changed = inTurn(0, 6);
    const ScalarMetric replacement = expected(2, false, 10, 16);
    changed.setHistBin(2, replacement);
    changed.merge(parts[6]);
    checkBins(changed, [&](int bin, bool total) {
        if (bin != 2 || total)
            return expected(bin, total, 0, 7);
        ScalarMetric merged = replacement;
        merged.merge(counts[2][6]);
        return merged;
    });
}

CORVETH_TEST_GUILESS_MAIN(PlainStatisticTest)

#include "tst_plainstatistic.moc"
