/*
 * Checks how histograms merge bin by bin, how samples merge metric by metric, and how samples are
 * written to XML and read back. The fixtures are built from three counts, and results are mostly
 * compared as one line of text from the summary functions, because a histogram with an empty bin
 * is not equal even to itself. That line holds the ignore flag, the names, the counts and the
 * range; ranks and bounds of single bins do not show in it, so a change there needs a check of its
 * own, as in writeAndRead.
 */
#include "profiler/data/samplehistogram.h"
#include "protocol/replies/exception.h"
#include "testmain.h"

#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Three bins over [0, 30] with counts a, b, c; ranks are the counts.
MetricHistogram histogram(int a, int b, int c, const MetricValue &min = MetricValue(0u),
                          const MetricValue &max = MetricValue(30u))
{
    QVector<MetricHistogramBin> bins;
    int low = 0;
    for (int count : {a, b, c}) {
        // Only a count of 0 makes an empty bin, with ranks of -1 and undefined bounds; the
        // negative counts of the limit test still get bounds.
        bins.append(count == 0 ? MetricHistogramBin{0, -1, -1, MetricValue(), MetricValue()}
                               : MetricHistogramBin{count, count, count, MetricValue(low + 1), MetricValue(low + 9)});
        // Moves on for empty bins too, so a bin's bounds depend on its place alone: the third bin
        // has 21 and 29 whatever the first two hold.
        low += 10;
    }
    MetricHistogram result;
    result.setBins(bins);
    result.setRange(min, max);
    return result;
}

// The counts of the bins, and the range.
QString summary(const MetricHistogram &h)
{
    QStringList counts;
    for (const MetricHistogramBin &bin : h.bins())
        counts << QString::number(bin.count);
    // histogram(1, 0, 2) reads "[1,0,2] 0..30". The kind of a bound is lost here, so tests that
    // care about it must ask the bound itself.
    return QStringLiteral("[%1] %2..%3").arg(counts.join(QLatin1Char(',')), h.min().toString(), h.max().toString());
}

QString summary(const SampleHistogram &s)
{
    QStringList parts{s.ignoreSample() ? QStringLiteral("ignored") : QStringLiteral("used")};
    // The names come in the order metricNames() gives, and the expected texts rely on that order
    // being alphabetical.
    for (const QString &name : s.metricNames())
        parts << name + QLatin1Char('=') + summary(s.histogram(name));
    return parts.join(QLatin1Char(' '));
}

SampleHistogram sample(const QMap<QString, MetricHistogram> &histograms, bool ignore = false)
{
    SampleHistogram result(histograms);
    result.setIgnoreSample(ignore);
    return result;
}

bool read(SampleHistogram &s, const QString &xml, QString *error)
{
    QXmlStreamReader reader(xml);
    // readXml is handed a reader that already stands on the sample's start element.
    reader.readNextStartElement();
    return s.readXml(reader, error);
}

QString written(const SampleHistogram &s)
{
    QString text;
    QXmlStreamWriter writer(&text);
    s.writeXml(writer);
    return text;
}

} // namespace

// The data tables pass both types through QVariant, which needs them declared as meta types, at
// global scope and ahead of the first addColumn that uses them.
Q_DECLARE_METATYPE(MetricHistogram)
Q_DECLARE_METATYPE(SampleHistogram)

class SampleHistogramTest : public QObject
{
    Q_OBJECT

private slots:
    void histogramMerge_data();
    void histogramMerge();
    void sampleMerge_data();
    void sampleMerge();
    void writeAndRead();
    void read_data();
    void read();
};

void SampleHistogramTest::histogramMerge_data()
{
    QTest::addColumn<MetricHistogram>("target");
    QTest::addColumn<MetricHistogram>("other");
    QTest::addColumn<QString>("expected");
    // The code the merge raises, or 0 where it must go through.
    QTest::addColumn<int>("code");

    const MetricHistogram none;
    QTest::newRow("bins into none") << none << histogram(1, 0, 2) << "[1,0,2] 0..30" << 0;
    QTest::newRow("none into bins") << histogram(1, 0, 2) << none << "[1,0,2] 0..30" << 0;
    QTest::newRow("bin by bin") << histogram(1, 0, 2) << histogram(0, 3, 4) << "[1,3,6] 0..30" << 0;
    // 0x7ffffff0 is 2147483632, and twice that is past the largest int, 2147483647. The sum has to
    // stop there, and at -2147483648 on the negative side, instead of wrapping round.
    QTest::newRow("counts stop at the limits") << histogram(0x7ffffff0, 0, -0x7ffffff0)
                                               << histogram(0x7ffffff0, 0, -0x7ffffff0)
                                               << "[2147483647,0,-2147483648] 0..30" << 0;
    MetricHistogram four = histogram(1, 1, 1);
    QVector<MetricHistogramBin> fourBins = four.bins();
    // The range stays 0..30 on both sides, so the number of bins is the only thing the merge can
    // refuse.
    fourBins.append(MetricHistogramBin{});
    four.setBins(fourBins);
    QTest::newRow("3 and 4 bins") << histogram(1, 0, 2) << four << "[1,0,2] 0..30" << 21020;
    QTest::newRow("ranges") << histogram(1, 0, 2, 0u, 10u) << histogram(1, 0, 2, 0u, 12u) << "[1,0,2] 0..10" << 21021;
    // One undefined bound against a defined one has its own code, whichever side it is on; two
    // defined bounds that differ give 21021, as in the row above.
    QTest::newRow("undefined range into a defined one")
        << histogram(1, 0, 2) << histogram(1, 0, 2, MetricValue(), 30u) << "[1,0,2] 0..30" << 21022;
    QTest::newRow("defined range into an undefined one")
        << histogram(1, 0, 2, 0u, MetricValue()) << histogram(1, 0, 2) << "[1,0,2] 0..<undefined>" << 21022;
}

// A refused merge raises its code and changes nothing.
void SampleHistogramTest::histogramMerge()
{
    QFETCH(MetricHistogram, target);
    QFETCH(MetricHistogram, other);
    int code = 0;
    try {
        target.merge(other);
    } catch (Exception *error) {
        // The exception is thrown as a pointer, so it is deleted here, after its code has been
        // read.
        code = error->firstCode();
        delete error;
    }
    QTEST(code, "code");
    // For a refused merge the expected text is the target's own from before, which shows that no
    // bin was added ahead of the refusal.
    QTEST(summary(target), "expected");
}

void SampleHistogramTest::sampleMerge_data()
{
    QTest::addColumn<SampleHistogram>("target");
    QTest::addColumn<SampleHistogram>("other");
    QTest::addColumn<QString>("expected");

    const SampleHistogram ab = sample({{"a", histogram(1, 0, 0)}, {"b", histogram(0, 1, 0)}});
    const SampleHistogram bc = sample({{"b", histogram(0, 2, 0)}, {"c", histogram(0, 0, 3)}});
    // Only b is in both samples, and its middle bin becomes 1 + 2 = 3; a and c come through as
    // they were.
    QTest::newRow("names merge, new names are copied")
        << ab << bc << "used a=[1,0,0] 0..30 b=[0,3,0] 0..30 c=[0,0,3] 0..30";
    QTest::newRow("an ignored other changes nothing") << ab << sample({{"c", histogram(1, 1, 1)}}, true)
                                                       << "used a=[1,0,0] 0..30 b=[0,1,0] 0..30";
    // The target's own a is dropped, not merged, and the result counts as used again.
    QTest::newRow("an ignored target takes the other") << sample({{"a", histogram(5, 5, 5)}}, true) << bc
                                                        << "used b=[0,2,0] 0..30 c=[0,0,3] 0..30";
}

void SampleHistogramTest::sampleMerge()
{
    QFETCH(SampleHistogram, target);
    QFETCH(SampleHistogram, other);
    target.merge(other);
    QTEST(summary(target), "expected");
}

void SampleHistogramTest::writeAndRead()
{
    const SampleHistogram original =
        sample({{"time", histogram(2, 1, 3, MetricValue(-0.5), MetricValue(2.5))}, {"cycles", histogram(1, 4, 1)}},
               true);
    const QString text = written(original);
    // Metrics are written in name order, although time is listed first above.
    QVERIFY2(text.indexOf(QLatin1String("cycles")) < text.indexOf(QLatin1String("time")), qPrintable(text));
    SampleHistogram read;
    QString error;
    // The local variable hides the helper of the same name, hence the leading colons.
    QVERIFY2(::read(read, text, &error), qPrintable(error));
    QCOMPARE(summary(read), summary(original));
    // The summary leaves out the bounds of the bins, so one is looked at directly: the third bin
    // starts at 20 and its maximum is 20 + 9.
    QCOMPARE(read.histogram(QStringLiteral("time")).bins().at(2).max.toString(), QStringLiteral("29"));
    // Writing again must give the same text, which also covers what the summary does not show.
    QCOMPARE(written(read), text);

    // The ignore flag is no part of equality; an empty bin makes a
    // histogram equal to nothing.
    SampleHistogram full = sample({{"m", histogram(1, 1, 1)}});
    QVERIFY(full == sample({{"m", histogram(1, 1, 1)}}, true));
    QVERIFY(full != sample({{"m", histogram(1, 1, 2)}}));
    // The variant form keeps the range's kinds and the bins.
    const MetricHistogram time = original.histogram(QStringLiteral("time"));
    const MetricHistogram fromVariant = MetricHistogram::fromVariant(time.toVariant());
    QCOMPARE(summary(fromVariant), summary(time));
    // Equality can be used here because the counts 2, 1 and 3 leave no bin empty.
    QVERIFY(fromVariant == time);
    QVERIFY(fromVariant.min().isDouble());

    const SampleHistogram withEmptyBin = sample({{"m", histogram(1, 0, 1)}});
    // An object is compared with itself, so nothing but the empty middle bin can make the two
    // sides differ.
    QVERIFY(withEmptyBin != withEmptyBin);
}

void SampleHistogramTest::read_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("error");

    const QString bins = histogram(1, 2, 3).encode();
    // The range is fixed at 0 to 30; the two arguments are the metric's name and its encoded bins.
    const QString mhist = QStringLiteral("<mhist name='%1' min='0' max='30' histogram='%2'/>");
    // The flag's value is matched with its case: 'True' leaves the sample used, 'true' in the next
    // row makes it ignored.
    QTest::newRow("no children, ignore True") << "<shist ignore_sample='True'/>" << true << "used" << QString();
    // The second histogram replaces the first; merging them would have given 10, 11 and 12.
    QTest::newRow("the later of two names wins")
        << "<shist ignore_sample='true'>" + mhist.arg("m", histogram(9, 9, 9).encode()) + mhist.arg("m", bins)
               + "</shist>"
        << true << "ignored m=[1,2,3] 0..30" << QString();
    QTest::newRow("no histogram attribute: kept with its range")
        << "<shist><mhist name='m' min='1' max='5'/>" + mhist.arg("n", bins) + "</shist>" << true
        << "used m=[] 1..5 n=[1,2,3] 0..30" << QString();
    // Bins that cannot be decoded are no error: reading succeeds, and the metric keeps its name
    // and range.
    QTest::newRow("a histogram cut short: kept without bins")
        << "<shist>" + mhist.arg("m", bins.left(bins.size() - 8)) + "</shist>" << true << "used m=[] 0..30"
        << QString();
    QTest::newRow("a huge bin count: kept without bins")
        << "<shist>" + mhist.arg("m", QStringLiteral("f////w==")) + "</shist>" << true << "used m=[] 0..30"
        << QString();
    QTest::newRow("other children are skipped")
        << "<shist><note><b/></note>" + mhist.arg("m", bins) + "</shist>" << true << "used m=[1,2,3] 0..30"
        << QString();
    // A failure does not undo what came before it: metric a, read ahead of the unnamed one, stays
    // in the sample.
    QTest::newRow("an unnamed metric histogram")
        << "<shist>" + mhist.arg("a", bins) + "<mhist min='0' max='30'/></shist>" << false << "used a=[1,2,3] 0..30"
        << "the sample histogram has an unnamed metric histogram";
    // The metric is already in the sample, range included, when its missing end is noticed.
    QTest::newRow("a metric histogram left open") << "<shist><mhist name='m' min='0' max='1'>" << false
                                                  << "used m=[] 0..1" << "failed to read 'mhist' end element";
    QTest::newRow("another child ends wrongly") << "<shist><note></shist>" << false << "used"
                                                << "failed to read 'note' end element";
}

void SampleHistogramTest::read()
{
    QFETCH(QString, xml);
    // The sample starts out with a metric that no expected text contains, so reading must clear
    // the old contents, also when it fails.
    SampleHistogram s = sample({{"old", histogram(1, 1, 1)}});
    QString error;
    QTEST(::read(s, xml, &error), "ok");
    QTEST(summary(s), "expected");
    QTEST(error, "error");
}

CORVETH_TEST_GUILESS_MAIN(SampleHistogramTest)
#include "tst_samplehistogram.moc"
