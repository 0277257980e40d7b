/*
 * Checks how the MPI call records of single processes are gathered in a bundle, merged across
 * ranks, written as XML and read back, and how the histograms inside them behave on their own. The
 * helpers build records and one-process bundles and turn bundles or histograms into text, so a
 * test can compare whole contents as one string. Reading reports failure by returning false and
 * filling a text, while adding to an unsuitable bundle throws an Exception pointer that the
 * catching test must delete. Each test builds its own bundles, so nothing carries over from one to
 * the next.
 */
#include "profiler/data/mpicallmetricbundle.h"
#include "protocol/replies/exception.h"
#include "testmain.h"
#include "testsupport.h"

#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

using SizeHistogram = ScalarMetricHistogram<quint64>;
using TimeHistogram = ScalarMetricHistogram<double>;

// One process's record with a two-bin size histogram (limit 1024) and a
// two-bin time histogram (limit 0.01).
MpiCallMetric callsOf(int rank, const QString &name, quint64 calls)
{
    // The histogram figures agree with the plain ones. With 5 calls, 500 bytes are sent, 100 a
    // call, so all 5 fall in the bin below 1024. The 0.5 seconds make 0.1 a call, so all 5 fall in
    // the time bin above 0.01.
    return MpiCallMetric(rank, name, MetricValue(calls), MetricValue(calls * 100), MetricValue(quint64(0)),
                         MetricValue(0.5), {1024}, {calls, 0}, {calls * 100, 0}, {0.01}, {0, calls}, {0.0, 0.5});
}

// The default of 5 calls feeds the sums expected further down: two processes that call a function
// give 10, and one that does not adds 0.
MpiCallMetricBundle bundleOf(int rank, const QStringList &functions, quint64 calls = 5)
{
    // A bundle built from a rank already counts as one merged process, which is the state in which
    // it takes records.
    MpiCallMetricBundle bundle(rank);
    for (const QString &name : functions)
        bundle.add(callsOf(rank, name, calls));
    return bundle;
}

// No document start is written, so the text is the bare element. Tests can compare it directly or
// feed it back to readFrom.
template <typename Writable>
QString xmlOf(const Writable &item)
{
    QString text;
    QXmlStreamWriter writer(&text);
    item.writeXml(writer);
    return text;
}

// The bundle's counters and its entries in name order, as one text.
QString summary(const MpiCallMetricBundle &bundle)
{
    // The names come from a set, whose order is not fixed. Sorting them makes two summaries equal
    // whenever the contents are, however the bundles were filled.
    QStringList names = bundle.names().values();
    std::sort(names.begin(), names.end());
    QString text = QStringLiteral("merged=%1 lowest=%2\n").arg(bundle.numMerged()).arg(bundle.lowestRank());
    for (const QString &name : names)
        text += xmlOf(bundle.value(name)) + QLatin1Char('\n');
    return text;
}

// Moves to the root element first, because readXml expects the reader to stand on the start tag of
// the item it reads. The result and the error text are passed on untouched.
template <typename Readable>
bool readFrom(Readable &item, const QString &xml, QString *error)
{
    QXmlStreamReader reader(xml);
    reader.readNextStartElement();
    return item.readXml(reader, error);
}

// Gives rising limits as they stand in the hist_limits attribute: a count of 3 gives "10,20,30". A
// histogram with n bins needs n - 1 of them.
QString limitsText(int count)
{
    QStringList parts;
    for (int i = 1; i <= count; ++i)
        parts.append(QString::number(i * 10));
    return parts.join(QLatin1Char(','));
}

// The numbers of bin and total elements are given apart from the num_bins attribute, so a case can
// make them disagree. Each metric has the sum 1, which the reading test looks for in the last bin.
QString histogramXml(const QString &attributes, int bins, int totals)
{
    const QString metric = QStringLiteral("<metric name=\"\" num=\"1\" min=\"1\" max=\"1\" minRank=\"0\" maxRank=\"0\" "
                                          "sum=\"1\" exact=\"yes\" mean=\"1\" var=\"0\" M2=\"0\"/>");
    // The three texts go into one arg call, which fills the places in a single pass, so nothing
    // inside an inserted text is taken for a place marker.
    return QStringLiteral("<metric_histogram name=\"h\" %1><hist_bins>%2</hist_bins><bin_totals>%3</bin_totals>"
                          "</metric_histogram>")
        .arg(attributes, metric.repeated(bins), metric.repeated(totals));
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data supplies the
// rows for the slot of the same name without that ending.
class MpiCallMetricsTest : public QObject
{
    Q_OBJECT

private slots:
    void mergeZeroFillsFunctionsOneSideLacks();
    void mergeIgnoresEmptyAndTakesIntoEmpty();
    void addOnlyToOneProcessBundle();
    void roundTripOfRecordedParts();
    void writtenOrderIsThatOfANameHash();
    void damagedBundlesAreRefused_data();
    void damagedBundlesAreRefused();
    void histogramReading_data();
    void histogramReading();
    void histogramWritingAndMerging();
};

void MpiCallMetricsTest::mergeZeroFillsFunctionsOneSideLacks()
{
    // Three processes: 0 calls MPI_Send, 1 calls MPI_Recv, 2 calls both.
    MpiCallMetricBundle merged = bundleOf(1, {QStringLiteral("MPI_Recv")});
    // Here both sides lack something. MPI_Recv goes from one process with 5 calls to two with the
    // sum 5, and MPI_Send starts with a zero for rank 1. Rank 2 then brings both functions to
    // three processes and the sum 10.
    merged.merge(bundleOf(0, {QStringLiteral("MPI_Send")}));
    merged.merge(bundleOf(2, {QStringLiteral("MPI_Send"), QStringLiteral("MPI_Recv")}));

    QCOMPARE(merged.numMerged(), quint64(3));
    QCOMPARE(merged.lowestRank(), 0);
    QCOMPARE(merged.names(), (QSet<QString>{QStringLiteral("MPI_Send"), QStringLiteral("MPI_Recv")}));
    for (const QString &name : {QStringLiteral("MPI_Send"), QStringLiteral("MPI_Recv")}) {
        const MpiCallMetric metric = merged.value(name);
        const ScalarMetric calls = metric.numCalls();
        // The count of a statistic is the number of processes in it, not of calls, so the process
        // that never called the function must be included.
        QVERIFY2(calls.count() == 3, qPrintable(name));
        QCOMPARE(calls.min(), MetricValue(qint64(0)));
        QCOMPARE(calls.max(), MetricValue(quint64(5)));
        QCOMPARE(calls.sum(), MetricValue(quint64(10)));
        QCOMPARE(metric.bytesSent().count(), quint64(3));
        QCOMPARE(metric.timeSecs().count(), quint64(3));
        // The bins count the process that never called as one zero each
        // time a side without the function merges in.
        QVERIFY(metric.msgSizeHist().isPopulated());
        // Bin 0 of the size histogram got 5 calls from each of the two callers and 0 from the
        // third process, which makes the sum 10 over a count of 3.
        QCOMPARE(metric.msgSizeHist().histBin(0).sum(), MetricValue(quint64(10)));
        QCOMPARE(metric.msgSizeHist().histBin(0).count(), quint64(3));
    }
    // The zero-filled side's rank is the one that holds the minimum.
    QCOMPARE(merged.value(QStringLiteral("MPI_Send")).numCalls().minRank(), 1);
    QCOMPARE(merged.value(QStringLiteral("MPI_Recv")).numCalls().minRank(), 0);

    // The other order gives the same statistics.
    MpiCallMetricBundle reversed = bundleOf(2, {QStringLiteral("MPI_Send"), QStringLiteral("MPI_Recv")});
    // Starting from rank 2, the accumulator knows both functions from the outset, so the zeros are
    // filled in for the incoming side alone. In the first order the accumulator needed them as
    // well.
    reversed.merge(bundleOf(0, {QStringLiteral("MPI_Send")}));
    reversed.merge(bundleOf(1, {QStringLiteral("MPI_Recv")}));
    QCOMPARE(reversed.lowestRank(), 0);
    for (const QString &name : {QStringLiteral("MPI_Send"), QStringLiteral("MPI_Recv")}) {
        QCOMPARE(reversed.value(name).numCalls().count(), quint64(3));
        QCOMPARE(reversed.value(name).numCalls().sum(), merged.value(name).numCalls().sum());
        QCOMPARE(reversed.value(name).numCalls().min(), merged.value(name).numCalls().min());
    }
}

void MpiCallMetricsTest::mergeIgnoresEmptyAndTakesIntoEmpty()
{
    const MpiCallMetricBundle part = bundleOf(4, {QStringLiteral("MPI_Bcast")});
    // The summary holds the counters and the full XML of the entries, so comparing it shows a
    // change in any of these.
    const QString before = summary(part);

    MpiCallMetricBundle target = part;
    target.merge(MpiCallMetricBundle());
    QCOMPARE(summary(target), before);

    // A rank but nothing merged counts as empty too.
    QString error;
    MpiCallMetricBundle noProcesses;
    // The lowest rank given here, 3, is below the target's 4. If this bundle were merged as a real
    // process, the summary would show lowest=3 or a higher merged count.
    QVERIFY(readFrom(noProcesses,
                     QStringLiteral("<metric_bundle bundle_name=\"mpi_call_metrics\" num_merged=\"0\" lowest_rank=\"3\" "
                                    "num_entries=\"0\"/>"),
                     &error));
    target.merge(noProcesses);
    QCOMPARE(summary(target), before);

    MpiCallMetricBundle empty;
    // An empty bundle has -1 as its lowest rank. Merging into it must take over the part's rank 4
    // rather than keep the smaller number.
    empty.merge(part);
    QCOMPARE(summary(empty), before);
}

void MpiCallMetricsTest::addOnlyToOneProcessBundle()
{
    MpiCallMetricBundle empty;
    try {
        empty.add(callsOf(0, QStringLiteral("MPI_Send"), 1));
        QFAIL("an empty bundle took a record");
    } catch (Exception *error) {
        // The exception is thrown as a pointer and belongs to the catcher. Code and message are
        // copied out before the delete because a failing QCOMPARE leaves the function at once and
        // would otherwise leak it.
        const int code = error->firstCode();
        const QString message = error->messages().value(0);
        delete error;
        QCOMPARE(code, 21017);
        QCOMPARE(message, QStringLiteral("Invalid state in which to add an MPI call metric: mLowestRank=-1 mNumMerged=0"));
    }
    // The refused record must not have been stored before the exception was thrown.
    QCOMPARE(empty.size(), 0);

    MpiCallMetricBundle one(7);
    QVERIFY(one.add(callsOf(7, QStringLiteral("MPI_Send"), 1)));
    // A second record under the same name is turned down with false, not an exception, and the
    // first one stays: the sum below is 1, not 9.
    QVERIFY(!one.add(callsOf(7, QStringLiteral("MPI_Send"), 9)));
    QCOMPARE(one.value(QStringLiteral("MPI_Send")).numCalls().sum(), MetricValue(quint64(1)));

    // Merging a second process turns the copy into a bundle of two, to which single records can no
    // longer be added, even for a rank it already contains.
    MpiCallMetricBundle merged = one;
    merged.merge(bundleOf(8, {QStringLiteral("MPI_Recv")}));
    // The flag carries the result out of the catch block, so that the check comes after the
    // exception is deleted and also fails if nothing was thrown.
    bool raised = false;
    try {
        merged.add(callsOf(7, QStringLiteral("MPI_Wait"), 1));
    } catch (Exception *error) {
        raised = error->firstCode() == 21017;
        delete error;
    }
    QVERIFY(raised);
}

void MpiCallMetricsTest::writtenOrderIsThatOfANameHash()
{
    // Written files list the entries in the order of a hash from name to
    // record filled as the merges fill it: the first part's names in its
    // own order, then the names each later part brings, in its order.
    QStringList first, second, third;
    // Names 0 to 24 go to the first part and 25 to 39 to the second. The names added below
    // overlap: Function_7 and Function_3 are already in the first part and Function_39 in the
    // second, so only MPI_Late is new in the third.
    for (int i = 0; i < 40; ++i)
        (i < 25 ? first : second) << QStringLiteral("MPI_Function_%1").arg(i);
    third << QStringLiteral("MPI_Function_3") << QStringLiteral("MPI_Late") << QStringLiteral("MPI_Function_39");
    second << QStringLiteral("MPI_Function_7");

    QHash<QString, int> expected;
    // Models one merge. The part's names go through a hash of their own first, because a bundle
    // hands them over in its own hash order and not in the order of the list.
    const auto bring = [&expected](const QStringList &names) {
        QHash<QString, int> part;
        for (const QString &name : names)
            part.insert(name, 0);
        for (auto it = part.cbegin(); it != part.cend(); ++it) {
            // A name that is already known is passed over, as a merge updates the existing entry
            // and adds none.
            if (!expected.contains(it.key()))
                expected.insert(it.key(), 0);
        }
    };
    // Starts empty, so that the first part also arrives through a merge. The order of a QHash can
    // depend on how it was filled, so the model and the bundle must go through the same steps.
    MpiCallMetricBundle merged;
    merged.merge(bundleOf(4, first));
    bring(first);
    merged.merge(bundleOf(2, second));
    bring(second);
    merged.merge(bundleOf(9, third));
    bring(third);

    QStringList written;
    QXmlStreamReader reader(xmlOf(merged));
    // The first start element is the bundle itself, which is entered and not recorded. The
    // following calls find its entries, and the loop ends at the closing tag of the bundle.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("metric_bundle_entry")) {
            written << reader.attributes().value(QLatin1String("name")).toString();
            // Without the skip the next call would step down into the statistics of this entry and
            // not on to the following entry.
            reader.skipCurrentElement();
        }
    }
    // The keys of the model are listed in its iteration order, so this compares order as well as
    // content.
    QCOMPARE(written, expected.keys());
    QStringList iterated;
    // Walking the bundle with its iterators must give the same order as the file, since callers
    // may use either.
    for (auto it = merged.begin(); it != merged.end(); ++it)
        iterated << it.key();
    QCOMPARE(iterated, written);
}

void MpiCallMetricsTest::roundTripOfRecordedParts()
{
    // The recorded parts: rank 0 with histograms, rank 1 an entry without
    // any.
    MpiCallMetricBundle merged;
    for (const QString &fixture : {QStringLiteral("profiler-replies/external_metrics_rank0.xml"),
                                   QStringLiteral("profiler-replies/external_metrics_rank1.xml")}) {
        QXmlStreamReader reader(TestSupport::fixtureText(fixture));
        // The bundle is nested one level down: the first call enters the outer element and the
        // second reaches the bundle, where readXml has to start.
        QVERIFY(reader.readNextStartElement());
        QVERIFY(reader.readNextStartElement());
        MpiCallMetricBundle part;
        QString error;
        QVERIFY2(part.readXml(reader, &error), qPrintable(error));
        QCOMPARE(part.numMerged(), quint64(1));
        merged.merge(part);
    }
    QCOMPARE(merged.numMerged(), quint64(2));
    QCOMPARE(merged.lowestRank(), 0);
    // MPI_Recv ends with both processes in its count, and the bytes received add up to 300 over
    // the two recorded parts.
    const MpiCallMetric recv = merged.value(QStringLiteral("MPI_Recv"));
    QCOMPARE(recv.numCalls().count(), quint64(2));
    QCOMPARE(recv.bytesRecv().sum(), MetricValue(quint64(300)));
    // Rank 1 had no size histogram: its process is a zero in every bin of
    // rank 0's.
    const SizeHistogram sizes = merged.value(QStringLiteral("MPI_Send")).msgSizeHist();
    QVERIFY(sizes.isPopulated());
    QCOMPARE(sizes.limits(), std::vector<quint64>{1024});
    // A count of 2 together with the minimum 0 shows that the process without a histogram was
    // added as a zero and not left out.
    QCOMPARE(sizes.histBin(1).count(), quint64(2));
    QCOMPARE(sizes.histBin(1).min(), MetricValue(qint64(0)));
    QVERIFY(!merged.value(QStringLiteral("MPI_Recv")).msgSizeHist().isPopulated());

    const QString written = xmlOf(merged);
    MpiCallMetricBundle again;
    QString error;
    // Reading back is checked through the summary, so merged count, lowest rank, names and all
    // written statistics must survive the trip.
    QVERIFY2(readFrom(again, written, &error), qPrintable(error));
    QCOMPARE(summary(again), summary(merged));
}

void MpiCallMetricsTest::damagedBundlesAreRefused_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("error");

    // A minimal entry with its four statistics in order. The rows below damage it or wrap it, so
    // its exact spelling matters to the replace and left calls.
    const QString entry = QStringLiteral(
        "<metric_bundle_entry type=\"mpi_call_metric\" name=\"MPI_Send\">"
        "<metric name=\"num_calls\" num=\"0\"/><metric name=\"bytes_sent\" num=\"0\"/>"
        "<metric name=\"bytes_recv\" num=\"0\"/><metric name=\"time_secs\" num=\"0\"/></metric_bundle_entry>");
    // The place marker is the announced number of entries, which a row can set apart from the
    // number that really follows.
    const QString open = QStringLiteral("<metric_bundle bundle_name=\"mpi_call_metrics\" num_merged=\"1\" "
                                        "lowest_rank=\"0\" num_entries=\"%1\">");
    QTest::newRow("other element") << QStringLiteral("<metric_bundles/>")
                                   << QStringLiteral("Unexpected element metric_bundles, was expecting metric_bundle");
    QTest::newRow("self-profile bundle")
        << QStringLiteral("<metric_bundle bundle_name=\"self_profile_points\"/>")
        << QStringLiteral("Unexpected bundle_name 'self_profile_points' for element metric_bundle, was expecting "
                          "mpi_call_metrics");
    QTest::newRow("entry of another type")
        << open.arg(1) + QStringLiteral("<metric_bundle_entry type=\"self_profile_point\" name=\"x\"/></metric_bundle>")
        << QStringLiteral("Unexpected type 'self_profile_point' for element metric_bundle_entry in MPI call metric, "
                          "was expecting mpi_call_metric");
    // Only the first statistic's failure has words.
    QString badSecond = entry;
    badSecond.replace(QStringLiteral("<metric name=\"bytes_sent\" num=\"0\"/>"), QStringLiteral("<bytes_sent/>"));
    QTest::newRow("second statistic malformed") << open.arg(1) + badSecond + QStringLiteral("</metric_bundle>")
                                                << QString();
    // After the one real entry the reader meets the closing tag of the bundle while it still
    // expects two more, so the message names metric_bundle.
    QTest::newRow("fewer entries than counted")
        << open.arg(3) + entry + QStringLiteral("</metric_bundle>")
        << QStringLiteral("Unexpected element metric_bundle in MPI call metric, was expecting metric_bundle_entry");
    // The count is the largest 32-bit signed number. Reading must stop at the first missing entry
    // with the same message as for a count of 3, however many are announced.
    QTest::newRow("huge count") << open.arg(2147483647) + entry + QStringLiteral("</metric_bundle>")
                                << QStringLiteral("Unexpected element metric_bundle in MPI call metric, was "
                                                  "expecting metric_bundle_entry");
    // The word "skip" tells the test to check the refusal and leave the wording of the message
    // alone.
    QTest::newRow("truncated") << open.arg(1) + entry.left(entry.size() / 2) << QStringLiteral("skip");
    // The closing tag of the entry is 22 characters long. Cutting it off lets the histogram be
    // placed inside the entry, and the tag is then added again. 40 bins need 39 limits, more than
    // the 31 that still read.
    QTest::newRow("histogram of too many bins")
        << open.arg(1) + entry.left(entry.size() - 22)
               + histogramXml(QStringLiteral("num_bins=\"40\" hist_limits=\"%1\"").arg(limitsText(39)), 40, 40)
               + QStringLiteral("</metric_bundle_entry></metric_bundle>")
        << QStringLiteral("ScalarMetricHistogram: Unable to resize the histogram bin limits. 39 is not a valid size "
                          "(may be too large or too small)");
}

void MpiCallMetricsTest::damagedBundlesAreRefused()
{
    QFETCH(QString, xml);
    QFETCH(QString, error);
    MpiCallMetricBundle bundle;
    QString text;
    // Refusal is required for every row, and the message is compared unless the row opted out.
    QVERIFY(!readFrom(bundle, xml, &text));
    if (error != QLatin1String("skip"))
        QCOMPARE(text, error);
}

void MpiCallMetricsTest::histogramReading_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("bins");

    QTest::newRow("three bins") << histogramXml(QStringLiteral("num_bins=\"3\" hist_limits=\"10,100\""), 3, 3) << true
                                << QString() << 3;
    // Four bins need three limits and the attribute lists two, which is the 2 against 3 in the
    // message. The bin number in the last column is looked at only for rows that read.
    QTest::newRow("count beyond limits")
        << histogramXml(QStringLiteral("num_bins=\"4\" hist_limits=\"10,100\""), 4, 4) << false
        << QStringLiteral("ScalarMetricHistogram: The number of histogram bin limits found (2) does not match the "
                          "expected (3)")
        << 0;
    // One bin more than the largest layout that reads: 33 bins need 32 limits, while 31 limits are
    // still accepted further down.
    QTest::newRow("33 bins")
        << histogramXml(QStringLiteral("num_bins=\"33\" hist_limits=\"%1\"").arg(limitsText(32)), 33, 33)
        << false
        << QStringLiteral("ScalarMetricHistogram: Unable to resize the histogram bin limits. 32 is not a valid size "
                          "(may be too large or too small)")
        << 0;
    QTest::newRow("empty limits") << histogramXml(QStringLiteral("num_bins=\"2\" hist_limits=\"\""), 2, 2) << true
                                  << QString() << 2;
    // The limits fit the three announced bins, but hist_bins holds two metrics, so the reader runs
    // out of elements at the third.
    QTest::newRow("too few bins") << histogramXml(QStringLiteral("num_bins=\"3\" hist_limits=\"10,100\""), 2, 3)
                                  << false << QStringLiteral("ScalarMetricHistogram: Unexpectedly reached end of XML") << 3;
    // Both bins are there and the bin_totals element is not. The totals are a required part, so
    // the histogram is refused.
    QTest::newRow("totals missing")
        << QStringLiteral("<metric_histogram name=\"h\" num_bins=\"2\" hist_limits=\"5\"><hist_bins>"
                          "<metric name=\"\" num=\"0\"/><metric name=\"\" num=\"0\"/></hist_bins></metric_histogram>")
        << false << QStringLiteral("ScalarMetricHistogram: Unexpectedly reached end of XML") << 2;
    QTest::newRow("bins under another tag")
        << QStringLiteral("<metric_histogram name=\"h\" num_bins=\"2\" hist_limits=\"5\"><bins/></metric_histogram>")
        << false << QStringLiteral("ScalarMetricHistogram: Expected \"hist_bins\" tag, but found \"bins\"") << 0;
}

void MpiCallMetricsTest::histogramReading()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(int, bins);

    SizeHistogram histogram;
    QString text;
    QCOMPARE(readFrom(histogram, xml, &text), ok);
    // For rows that read, the expected text is empty, so a successful read must not leave a
    // message behind.
    QCOMPARE(text, error);
    // A refused histogram must not stay half filled: it has to be neither populated nor valid.
    QCOMPARE(histogram.isPopulated(), ok);
    QCOMPARE(histogram.isValid(), ok);
    if (ok) {
        QCOMPARE(int(histogram.numBins()), bins);
        QCOMPARE(histogram.limits().size(), std::size_t(bins - 1));
        QCOMPARE(histogram.histBin(std::size_t(bins) - 1).sum(), MetricValue(quint64(1)));
        if (bins == 2)
            QCOMPARE(histogram.limit(0), quint64(0));
        // The index equals the number of bins, so it is the first one out of range, and the access
        // has to throw instead of reading past the end.
        QVERIFY_EXCEPTION_THROWN(histogram.histBin(std::size_t(bins)), std::out_of_range);
    }
}

void MpiCallMetricsTest::histogramWritingAndMerging()
{
    // A name-only element is unpopulated and the reader continues after it.
    SizeHistogram nameOnly;
    QString error;
    QXmlStreamReader reader(QStringLiteral("<e><metric_histogram name=\"h\"><x/></metric_histogram><next/></e>"));
    // Two steps are needed: the first enters the outer element and the second reaches the
    // histogram.
    reader.readNextStartElement();
    reader.readNextStartElement();
    QVERIFY(nameOnly.readXml(reader, &error));
    QVERIFY(!nameOnly.isPopulated());
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("next"));
    QCOMPARE(xmlOf(nameOnly), QStringLiteral("<metric_histogram name=\"h\"/>"));

    // Two limits divide the values into three bins, so the counts and the totals have three values
    // each.
    const TimeHistogram times(0, QStringLiteral("t"), std::vector<double>{0.001, 0.1}, std::vector<quint64>{1, 2, 3},
                              std::vector<double>{0.0, 0.5, 2.0});
    QVERIFY(times.isPopulated());
    QVERIFY(xmlOf(times).startsWith(
        QStringLiteral("<metric_histogram name=\"t\" num_bins=\"3\" hist_limits=\"0.001,0.1\"><hist_bins>")));

    // 32 bins are valid from XML but not from one process's raw data.
    std::vector<quint64> limits(31);
    // The limits run from 10 to 310, the same values limitsText(31) gives, which is why limit(30)
    // is 310 below.
    for (std::size_t i = 0; i < limits.size(); ++i)
        limits[i] = (i + 1) * 10;
    const std::vector<quint64> counts(32, 1);
    QVERIFY(!SizeHistogram(0, QStringLiteral("s"), limits, counts, counts).isPopulated());
    SizeHistogram wide;
    QVERIFY(readFrom(wide, histogramXml(QStringLiteral("num_bins=\"32\" hist_limits=\"%1\"").arg(limitsText(31)), 32, 32),
                     &error));
    QVERIFY(wide.isPopulated());
    QCOMPARE(wide.limit(30), quint64(310));

    // This histogram has a rank but no layout. Merging takes over the 32 bins of the other side
    // and still counts rank 5.
    SizeHistogram empty(5);
    empty.merge(wide);
    QVERIFY(empty.isPopulated());
    QCOMPARE(empty.numBins(), quint64(32));
    QCOMPARE(empty.binTotals().size(), std::size_t(32));
    // Rank 5's process is a zero in each bin.
    QCOMPARE(empty.histBin(0).count(), quint64(2));
    QCOMPARE(empty.histBin(0).minRank(), 5);

    // Different layouts merge over the bins both have, reading nothing
    // beyond either side.
    SizeHistogram narrow(0, QStringLiteral("s"), std::vector<quint64>{10}, std::vector<quint64>{4, 4},
                         std::vector<quint64>{40, 40});
    // Works on a copy, because wide is needed unchanged for the merge in the other direction.
    SizeHistogram target = wide;
    target.merge(narrow);
    // Bins 0 and 1 exist on both sides and get a second process. Bin 2 exists in the wide one
    // alone and keeps its count of 1.
    QCOMPARE(target.histBin(1).count(), quint64(2));
    QCOMPARE(target.histBin(2).count(), quint64(1));
    // The receiving side keeps its own layout: the 30 further bins of the wide histogram are not
    // added.
    narrow.merge(wide);
    QCOMPARE(narrow.numBins(), quint64(2));
}

// The class is declared in this source file and uses Q_OBJECT, so the code moc generates for it
// has to be included here at the end.
CORVETH_TEST_GUILESS_MAIN(MpiCallMetricsTest)
#include "tst_mpicallmetrics.moc"
