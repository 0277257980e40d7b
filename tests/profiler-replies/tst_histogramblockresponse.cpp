/*
 * Checks the block of sample histograms from reading to completion. The helpers build blocks from
 * three-bin histograms and fold a block into one line of text, so the tests compare whole states
 * as strings. Merging needs equal block numbers, bin numbers and sample counts, and a refusal must
 * leave the block as it was. Completion takes the per-core values that were put into the shared
 * store under the same block number, sorts them into bins and empties that entry, so the store has
 * to be filled before each call.
 */
#include "profiler/replies/histogramblockresponse.h"
#include "profiler/replies/orqresponsefactoryplugin.h"
#include "profiler/replies/sampleblockresponse.h"
#include "protocol/replies/exception.h"
#include "testmain.h"
#include "testsupport.h"

#include <QTest>

#include <functional>
#include <memory>

namespace {

QString fixture()
{
    return TestSupport::fixtureText(QStringLiteral("profiler-replies/histogram-block.xml"));
}

// Three bins over [0, 30]; the bins hold counts a, b and c at rank 0.
MetricHistogram histogram(int a, int b, int c)
{
    QVector<MetricHistogramBin> bins;
    for (int count : {a, b, c})
        bins.append(MetricHistogramBin{count, 0, 0, MetricValue(count), MetricValue(count)});
    MetricHistogram result;
    result.setBins(bins);
    result.setRange(MetricValue(0u), MetricValue(30u));
    return result;
}

// A histogram without bins gives an empty text, so "[]" in an expected summary means no bins at
// all, while "[0,0,0]" means three empty ones.
QString counts(const MetricHistogram &h)
{
    QStringList parts;
    for (const MetricHistogramBin &bin : h.bins())
        parts << QString::number(bin.count);
    return parts.join(QLatin1Char(','));
}

// Per sample histogram its flag and the bin counts of each metric.
QString summary(const HistogramBlockResponse &block)
{
    QStringList samples;
    for (const SampleHistogram &sample : block.histograms()) {
        QStringList parts{sample.ignoreSample() ? QStringLiteral("ignored") : QStringLiteral("used")};
        for (const QString &name : sample.metricNames())
            parts << QStringLiteral("%1=[%2]").arg(name, counts(sample.histogram(name)));
        samples << parts.join(QLatin1Char(' '));
    }
    return QStringLiteral("block %1 of %2, %3 bins: %4")
        .arg(block.blockNumber())
        .arg(block.blockSize())
        .arg(block.numBins())
        .arg(samples.join(QStringLiteral("; ")));
}

// The block has room for four samples, and addHistogram raises an exception beyond that. It is
// returned as a bare heap object; the callers put it straight into a QExplicitlySharedDataPointer,
// which frees it.
HistogramBlockResponse *block(int number, int numBins, const QList<SampleHistogram> &samples)
{
    auto *result = new HistogramBlockResponse(4, number, numBins);
    for (const SampleHistogram &sample : samples)
        result->addHistogram(sample);
    return result;
}

SampleHistogram sample(const QString &name, const MetricHistogram &histogram)
{
    return SampleHistogram({{name, histogram}});
}

int caughtCode(const std::function<void()> &call)
{
    try {
        call();
    } catch (Exception *error) {
        const int code = error->firstCode();
        delete error;
        return code;
    }
    return 0;
}

// The body begins inside the start tag: it supplies the remaining attributes, the closing bracket
// and then the children. The reader is moved onto that tag first because readXml starts from it.
QString readBlock(HistogramBlockResponse &block, const QString &body, QString *error)
{
    QXmlStreamReader reader(QStringLiteral("<response rns='orq' name='orq_histogram_block_response' %1</response>")
                                .arg(body));
    reader.readNextStartElement();
    return block.readXml(reader, error) ? QStringLiteral("read") : QStringLiteral("refused");
}

} // namespace

class HistogramBlockResponseTest : public QObject
{
    Q_OBJECT

private slots:
    void fixtureRoundTrip();
    void capacity();
    void merge_data();
    void merge();
    void damaged_data();
    void damaged();
    void completion();
};

void HistogramBlockResponseTest::fixtureRoundTrip()
{
    OrqResponseFactoryPlugin plugin;
    std::unique_ptr<Response> made(plugin.createResponse(HistogramBlockResponse::responseName()));
    auto *typed = dynamic_cast<HistogramBlockResponse *>(made.get());
    QVERIFY(typed);
    // The object comes from the factory and not from the constructor, so the cast also proves that
    // the reply name leads to this class.
    HistogramBlockResponse &read = *typed;
    QVERIFY(read.parse(fixture()));
    QVERIFY(!read.isEmpty());
    QVERIFY(read.mergeAllRequired());
    QCOMPARE(summary(read), QStringLiteral("block 2 of 4, 3 bins: used cycles=[2,1,1] time=[3,0,1]; ignored; "
                                           "used cycles=[0,4,0]"));
    // A minimum below zero has to survive the reading, sign and fraction included.
    QCOMPARE(read.histograms().at(0).histogram(QStringLiteral("time")).min().toString(), QStringLiteral("-0.5"));

    const QString written = read.toString();
    QVERIFY2(written.contains(QLatin1String("num_histograms=\"3\"")), qPrintable(written));
    HistogramBlockResponse again;
    QVERIFY(again.parse(written));
    QCOMPARE(again.toString(), written);
}

// The block size bounds what is added, not what is read.
void HistogramBlockResponseTest::capacity()
{
    HistogramBlockResponse empty;
    // A default block has size 0, so the first histogram is already refused, yet the same block
    // then reads three from a text that announces size 0.
    QCOMPARE(caughtCode([&] { empty.addHistogram(SampleHistogram()); }), 21019);
    QString error;
    QCOMPARE(readBlock(empty, "block_size='0'><shist/><shist/><shist/>", &error), QStringLiteral("read"));
    QCOMPARE(empty.histograms().size(), 3);

    HistogramBlockResponse three(3, 0, 1);
    for (int i = 0; i < 3; ++i)
        three.addHistogram(SampleHistogram());
    QCOMPARE(caughtCode([&] { three.addHistogram(SampleHistogram()); }), 21019);
    // The size cannot drop below the number of histograms held, and the refused call leaves it at
    // 3. Setting it to exactly that number is allowed, hence the code 0 further down.
    QCOMPARE(caughtCode([&] { three.setBlockSize(2); }), 21019);
    QCOMPARE(three.blockSize(), 3);
    QCOMPARE(caughtCode([&] { three.setBlockSize(3); }), 0);
}

void HistogramBlockResponseTest::merge_data()
{
    QTest::addColumn<int>("otherNumber");
    QTest::addColumn<int>("otherBins");
    QTest::addColumn<int>("otherCount");
    QTest::addColumn<bool>("merged");
    QTest::addColumn<QString>("expected");
    const QString unchanged = QStringLiteral("block 3 of 4, 3 bins: used a=[1,0,2]; used a=[1,1,1]");
    // Bins add up by position, [1,0,2] twice giving [2,0,4]. Metric b exists only on the other
    // side and is taken over as it is.
    QTest::newRow("the same block") << 3 << 3 << 2 << true
                                    << "block 3 of 4, 3 bins: used a=[2,0,4] b=[0,5,0]; used a=[2,2,2]";
    QTest::newRow("blocks 3 and 4") << 4 << 3 << 2 << false << unchanged;
    // The merging block announces 3 bins, so 12 is refused. The histograms themselves hold three
    // bins on both sides; the announced number alone decides.
    QTest::newRow("10 and 12 bins") << 3 << 12 << 2 << false << unchanged;
    QTest::newRow("another number of samples") << 3 << 3 << 1 << false << unchanged;
}

void HistogramBlockResponseTest::merge()
{
    QFETCH(int, otherNumber);
    QFETCH(int, otherBins);
    QFETCH(int, otherCount);
    const QExplicitlySharedDataPointer<HistogramBlockResponse> own(
        block(3, 3, {sample("a", histogram(1, 0, 2)), sample("a", histogram(1, 1, 1))}));
    SampleHistogram first = sample("a", histogram(1, 0, 2));
    first.setHistogram(QStringLiteral("b"), histogram(0, 5, 0));
    QList<SampleHistogram> others{first, sample("a", histogram(1, 1, 1))};
    // With a count of 1 the second sample is cut off, which gives the row where the numbers of
    // samples differ.
    const QExplicitlySharedDataPointer<HistogramBlockResponse> other(
        block(otherNumber, otherBins, others.mid(0, otherCount)));
    QTEST(own->merge(nullptr, other.data()), "merged");
    QTEST(summary(*own), "expected");
}

void HistogramBlockResponseTest::damaged_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("error");
    const QString bins = histogram(1, 2, 3).encode();
    QTest::newRow("a huge count")
        << "block_size='2000000000' num_histograms='2000000000'><shist/>" << "read: 1 of 2000000000" << QString();
    QTest::newRow("a negative count") << "block_size='4' num_histograms='-5'><shist/>" << "read: 1 of 4" << QString();
    // Half of an encoded bin list cannot be read back, but that does not fail the block: the
    // metric keeps its name and ends up without bins.
    QTest::newRow("a histogram cut short, kept without bins")
        << "block_size='1'><shist><mhist name='m' min='0' max='30' histogram='" + bins.left(bins.size() / 2)
               + "'/></shist>"
        << "read: 1 of 1 m=[]" << QString();
    // The first, empty sample histogram was complete before the error, so it stays in the block:
    // one of two.
    QTest::newRow("an unnamed metric histogram")
        << "block_size='2'><shist/><shist><mhist min='0' max='30' histogram='" + bins + "'/></shist>"
        << "refused: 1 of 2" << "the sample histogram has an unnamed metric histogram";
    QTest::newRow("a sample histogram left open") << "block_size='2'><shist><mhist name='m'>"
                                                  << "refused: 0 of 2" << "failed to read 'mhist' end element";
    QTest::newRow("another child ends wrongly") << "block_size='2'><other><shist></other><shist/>"
                                                << "refused: 0 of 2"
                                                << "failed to read 'other' end element";
}

// Damaged blocks are refused or read as far as they go; an announced count
// reserves no more than a block holds, within a fixed bound.
void HistogramBlockResponseTest::damaged()
{
    QFETCH(QString, body);
    HistogramBlockResponse read;
    QString error;
    QString outcome = readBlock(read, body, &error);
    outcome += QStringLiteral(": %1 of %2").arg(read.histograms().size()).arg(read.blockSize());
    // The bins are added to the outcome only for a single sample that has a metric, so the other
    // rows need no such part in their expected text.
    if (read.histograms().size() == 1 && !read.histograms().first().metricNames().isEmpty())
        outcome += QStringLiteral(" m=[%1]").arg(counts(read.histograms().first().histogram(QStringLiteral("m"))));
    QTEST(outcome, "outcome");
    QTEST(error, "error");
    // The first row announces two billion histograms; reserving that many would exhaust memory
    // before the first child is read. The capacity shows how much was really set aside.
    QVERIFY(read.histograms().capacity() <= HistogramBlockResponse::maxReservedHistograms);
}

// The merging side's completion: per-core values of the sample block of the
// same number become histograms over the block's ranges.
void HistogramBlockResponseTest::completion()
{
    const auto core = [](int rank, const QString &name, unsigned value) {
        ScalarMetricMap map;
        map.insert(name, ScalarMetric(rank, name, MetricValue(value)));
        return map;
    };
    // Sample 1's histograms name only "a": it gains an empty one for "b".
    const SampleHistogram ranges({{"a", histogram(0, 0, 0)}, {"b", histogram(0, 0, 0)}});
    const QExplicitlySharedDataPointer<HistogramBlockResponse> response(
        block(5, 3, {ranges, sample("a", histogram(0, 0, 0))}));

    // Never stored: nothing changes and the store does not grow.
    const int storeSize = coreMetricsBlockStore().size();
    response->setBlockNumber(100000);
    response->mergeFinished(QString());
    QCOMPARE(coreMetricsBlockStore().size(), storeSize);
    QCOMPARE(summary(*response), QStringLiteral("block 100000 of 4, 3 bins: used a=[0,0,0] b=[0,0,0]; "
                                                "used a=[0,0,0]"));
    response->setBlockNumber(5);

    // A reference, not a copy: the completion has to see the values put in here, and the test has
    // to see it empty the entry.
    QVector<CoreMetricsBlock> &store = coreMetricsBlockStore();
    if (store.size() < 6)
        store.resize(6);
    ScalarMetricMap both = core(0, "a", 5);
    both.insert(QStringLiteral("b"), ScalarMetric(0, QStringLiteral("b"), MetricValue(25u)));
    // The levels are block number, sample, core. Three bins over [0, 30] are 10 wide, so for
    // sample 0 the values 5 and 25 of a fall into the first and last bin, [1,0,1], and 25 of b
    // gives [0,0,1]. For sample 1 both 12 and 13 land in the middle, [0,2,0].
    store[5] = {{both, core(1, "a", 25)}, {core(2, "a", 12), core(3, "a", 13)}};
    response->mergeFinished(QStringLiteral("host"));
    QCOMPARE(summary(*response), QStringLiteral("block 5 of 4, 3 bins: used a=[1,0,1] b=[0,0,1]; "
                                                "used a=[0,2,0] b=[]"));
    QVERIFY(store.at(5).isEmpty());

    // A block that announces no bins, or a negative number, gives its
    // samples histograms without bins, which change nothing in a merge.
    for (int bins : {0, -3}) {
        const QExplicitlySharedDataPointer<HistogramBlockResponse> binless(block(5, 3, {ranges}));
        binless->setNumBins(bins);
        // The previous completion emptied the entry, so it is filled again on each turn; otherwise
        // nothing would be merged and the check would pass for the wrong reason.
        store[5] = {{both, core(1, "a", 25)}};
        binless->mergeFinished(QStringLiteral("host"));
        QCOMPARE(summary(*binless), QStringLiteral("block 5 of 4, %1 bins: used a=[0,0,0] b=[0,0,0]").arg(bins));
        QVERIFY(store.at(5).isEmpty());
    }
}

CORVETH_TEST_GUILESS_MAIN(HistogramBlockResponseTest)
#include "tst_histogramblockresponse.moc"
