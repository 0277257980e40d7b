/*
 * Tests how bundles of self-profile datapoints merge, travel through XML and accept new points.
 * The helpers build small bundles, turn them into XML and back, and flatten a bundle into one
 * summary string, so a whole result is compared in a single check. The merge and error cases are
 * data-driven: a data slot fills a table and the slot it is named after runs once per row. Most
 * expected numbers derive from the base value handed to the point helper.
 */
#include "profiler/data/selfprofiledatapointbundle.h"
#include "protocol/replies/exception.h"
#include "testmain.h"

#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Statistic i gets the value base + i. The duration therefore shows base itself and the last
// statistic, numElements(), shows base + 9: a base of 10 appears in the summaries as [10,10] and
// elements [19,19].
SelfProfileDatapoint point(int rank, const QString &name, unsigned base)
{
    SelfProfileDatapoint::Values values;
    for (int i = 0; i < SelfProfileDatapoint::StatisticCount; ++i)
        values[i] = MetricValue(base + unsigned(i));
    return SelfProfileDatapoint(rank, name, values);
}

// The result of addAll() is dropped, so a repeated name in the list would go unnoticed here;
// callers pass distinct names.
SelfProfileDatapointBundle bundle(int rank, const QList<SelfProfileDatapoint> &points)
{
    SelfProfileDatapointBundle result(rank);
    result.addAll(points);
    return result;
}

QString written(const SelfProfileDatapointBundle &bundle)
{
    QString text;
    QXmlStreamWriter writer(&text);
    bundle.writeXml(writer);
    return text;
}

// readXml() expects the reader to stand on the bundle's start element already, hence the advance
// before it. A null error pointer is allowed, and some callers pass one.
bool read(SelfProfileDatapointBundle &bundle, const QString &xml, QString *error)
{
    QXmlStreamReader reader(xml);
    reader.readNextStartElement();
    return bundle.readXml(reader, error);
}

// The counters and, per point in name order, the count, minimum rank and
// range of its duration and of its last statistic.
QString summary(const SelfProfileDatapointBundle &bundle)
{
    // Sorting makes the summary independent of the order in which the bundle hands out its names.
    QStringList names = bundle.nameList();
    names.sort();
    QStringList parts{QStringLiteral("merged=%1 lowest=%2").arg(bundle.numMerged()).arg(bundle.lowestRank())};
    for (const QString &name : names) {
        const SelfProfileDatapoint p = bundle.value(name);
        parts << QStringLiteral("%1: n=%2 rank=%3 [%4,%5] elements [%6,%7]")
                     .arg(name)
                     .arg(p.duration().count())
                     .arg(p.duration().minRank())
                     .arg(p.duration().min().toString(), p.duration().max().toString(),
                          p.numElements().min().toString(), p.numElements().max().toString());
    }
    return parts.join(QStringLiteral("; "));
}

// Returns 0 when add() does not throw, whatever add() itself returned, and otherwise the first
// code of the exception.
int addCode(SelfProfileDatapointBundle &bundle)
{
    try {
        bundle.add(point(0, QStringLiteral("late"), 1));
    } catch (Exception *error) {
        // The exception is thrown as a pointer and is owned by the catcher, so the code has to be
        // taken out before the delete.
        const int code = error->firstCode();
        delete error;
        return code;
    }
    return 0;
}

// The start tag is left open on purpose: each user appends the remaining attributes and closes it
// with '>' or '/>'.
const QString header = QStringLiteral("<metric_bundle bundle_name='self_profile_points' ");

} // namespace

// Lets bundles be stored in test data columns and fetched with QFETCH. The macro has to stand at
// global scope, after the type is complete.
Q_DECLARE_METATYPE(SelfProfileDatapointBundle)

class SelfProfileTest : public QObject
{
    Q_OBJECT

private slots:
    void merge_data();
    void merge();
    void writeAndRead();
    void readErrors_data();
    void readErrors();
    void addState();
};

void SelfProfileTest::merge_data()
{
    QTest::addColumn<SelfProfileDatapointBundle>("target");
    QTest::addColumn<SelfProfileDatapointBundle>("other");
    QTest::addColumn<QString>("expected");

    // A bundle for one process counts as one merged, even without points. Merging the empty
    // bundles of ranks 3 and 5 thus raises "two" to three processes while its lowest rank stays 2
    // and its points stay unchanged.
    const SelfProfileDatapointBundle four = bundle(4, {point(4, QStringLiteral("start"), 10), point(4, QStringLiteral("play"), 50)});
    SelfProfileDatapointBundle two = bundle(2, {point(2, QStringLiteral("start"), 20), point(2, QStringLiteral("stop"), 5)});
    two.merge(bundle(3, {}));
    two.merge(bundle(5, {}));

    // The counters add up as 3 + 1 = 4. For "start" the durations are 20 from rank 2 and 10 from
    // rank 4, so the range is [10,20] and the minimum belongs to rank 4, although the bundle's
    // lowest rank is 2.
    QTest::newRow("into a merged bundle") << two << four
                                          << "merged=4 lowest=2; play: n=1 rank=4 [50,50] elements [59,59]; "
                                             "start: n=2 rank=4 [10,20] elements [19,29]; "
                                             "stop: n=1 rank=2 [5,5] elements [14,14]";
    QTest::newRow("the lower rank holds either way") << four << two
                                                     << "merged=4 lowest=2; play: n=1 rank=4 [50,50] elements [59,59]; "
                                                        "start: n=2 rank=4 [10,20] elements [19,29]; "
                                                        "stop: n=1 rank=2 [5,5] elements [14,14]";
    QTest::newRow("into an empty bundle") << SelfProfileDatapointBundle() << four
                                          << "merged=1 lowest=4; play: n=1 rank=4 [50,50] elements [59,59]; "
                                             "start: n=1 rank=4 [10,10] elements [19,19]";
    // A default bundle has no processes and a lowest rank of -1. That -1 must not replace the 4 of
    // the target just because it is smaller.
    QTest::newRow("an empty other") << four << SelfProfileDatapointBundle()
                                    << "merged=1 lowest=4; play: n=1 rank=4 [50,50] elements [59,59]; "
                                       "start: n=1 rank=4 [10,10] elements [19,19]";
    // Here the stored rank 1 is a plausible one and lower than 4, but the bundle counts zero
    // processes, so merging it must still leave the lowest rank at 4.
    SelfProfileDatapointBundle noProcesses;
    read(noProcesses, header + "num_merged='0' lowest_rank='1' num_entries='0'/>", nullptr);
    QTest::newRow("an other of no processes") << four << noProcesses
                                              << "merged=1 lowest=4; play: n=1 rank=4 [50,50] elements [59,59]; "
                                                 "start: n=1 rank=4 [10,10] elements [19,19]";
}

void SelfProfileTest::merge()
{
    QFETCH(SelfProfileDatapointBundle, target);
    QFETCH(SelfProfileDatapointBundle, other);
    target.merge(other);
    QTEST(summary(target), "expected");
}

void SelfProfileTest::writeAndRead()
{
    // "start" occurs in both bundles and "gather" in one, so the round trip covers a point with
    // two merged values as well as one with a single value.
    SelfProfileDatapointBundle original = bundle(2, {point(2, QStringLiteral("start"), 20)});
    original.merge(bundle(0, {point(0, QStringLiteral("start"), 7), point(0, QStringLiteral("gather"), 3)}));
    SelfProfileDatapointBundle read;
    QString error;
    const QString text = written(original);
    // The local bundle named read hides the helper function, which is why the call needs the
    // leading "::".
    QVERIFY2(::read(read, text, &error), qPrintable(error));
    QCOMPARE(summary(read), summary(original));
    QCOMPARE(read.value(QStringLiteral("gather")).rssTargetDelta().name(), QStringLiteral("rss_target_delta"));
    // Only the lengths are compared, so entries written in a different order still pass.
    QCOMPARE(written(read).size(), text.size());

    QCOMPARE(written(SelfProfileDatapointBundle()),
             QStringLiteral("<metric_bundle bundle_name=\"self_profile_points\" num_merged=\"0\" lowest_rank=\"-1\" "
                            "num_entries=\"0\"/>"));

    // A repeated name: the later entry wins. No rank: rank 0.
    const auto entryOf = [](unsigned base) {
        // Cuts a single entry out of a written bundle by removing the start tag before it and the
        // end tag after it, which lets two entries of the same name be pasted under one header.
        QString entry = written(bundle(1, {point(1, QStringLiteral("p"), base)}));
        entry = entry.mid(entry.indexOf(QLatin1String("<metric_bundle_entry")));
        entry.chop(int(qstrlen("</metric_bundle>")));
        return entry;
    };
    // The bundle still holds "start" and "gather" from above; the summary below shows that reading
    // replaces the old contents. It also shows that the merged count comes from the attribute, 2,
    // and not from the entry's own count of 1.
    QVERIFY(::read(read, header + "num_merged='2' num_entries='2'>" + entryOf(1) + entryOf(9) + "</metric_bundle>",
                   &error));
    QCOMPARE(summary(read), QStringLiteral("merged=2 lowest=0; p: n=1 rank=1 [9,9] elements [18,18]"));
}

void SelfProfileTest::readErrors_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("error");
    QTest::newRow("another element") << "<bundle/>" << "Unexpected element bundle, was expecting metric_bundle";
    QTest::newRow("another bundle") << "<metric_bundle bundle_name='mpi_call_metrics'/>"
                                    << "Unexpected bundle_name 'mpi_call_metrics' for element metric_bundle, was "
                                       "expecting self_profile_points";
    // The count does not fit into 32 bits and no entry follows. Reading has to stop at the end tag
    // that stands where the first entry was expected.
    QTest::newRow("fewer entries than counted")
        << header + "num_merged='1' lowest_rank='0' num_entries='5000000000'></metric_bundle>"
        << "Unexpected element metric_bundle in self-profile datapoint, was expecting metric_bundle_entry";
    QTest::newRow("an entry of another type")
        << header + "num_entries='1'><metric_bundle_entry type='mpi_call_metric' name='x'/></metric_bundle>"
        << "Unexpected type 'mpi_call_metric' for element metric_bundle_entry in self-profile datapoint, was "
           "expecting self_profile_point";
    // This failure leaves the error text empty, so callers cannot rely on the text alone to detect
    // it; the return value decides.
    QTest::newRow("an entry short of statistics")
        << header + "num_entries='1'><metric_bundle_entry type='self_profile_point' name='x'>"
                    "<metric name='duration' num='0'/></metric_bundle_entry></metric_bundle>"
        << QString();
    QTest::newRow("cut short") << header + "num_entries='0'>" << "failed to read 'metric_bundle' end element";
}

void SelfProfileTest::readErrors()
{
    QFETCH(QString, xml);
    SelfProfileDatapointBundle bundle;
    QString error;
    QVERIFY(!read(bundle, xml, &error));
    QTEST(error, "error");
}

// Only one process's bundle takes new points, a bundle read from a reply
// included.
void SelfProfileTest::addState()
{
    SelfProfileDatapointBundle one(3);
    QVERIFY(one.add(point(3, QStringLiteral("p"), 1)));
    // A name already present is refused and the first value stays, as the minimum of "1" below
    // confirms. addAll() reports false for the repeated "p" yet still adds "q", which makes the
    // size 2.
    QVERIFY(!one.add(point(3, QStringLiteral("p"), 2)));
    QVERIFY(!one.addAll({point(3, QStringLiteral("q"), 1), point(3, QStringLiteral("p"), 1)}));
    QCOMPARE(one.value(QStringLiteral("p")).duration().min().toString(), QStringLiteral("1"));
    QCOMPARE(one.size(), 2);

    SelfProfileDatapointBundle empty;
    // A bundle of zero processes refuses points by throwing, unlike a repeated name, which merely
    // returns false.
    QCOMPARE(addCode(empty), 21023);
    // Merging even an empty bundle for rank 4 makes this one stand for two processes, and from
    // then on it is closed to new points.
    one.merge(SelfProfileDatapointBundle(4));
    QCOMPARE(addCode(one), 21023);

    SelfProfileDatapointBundle fromReply;
    QVERIFY(read(fromReply, header + "num_merged='1' lowest_rank='7' num_entries='0'/>", nullptr));
    // The accepted point has rank 0 while the bundle was read with rank 7, so the decision rests
    // on the merged count and not on matching ranks. Reading a count of 2 into the same object
    // closes it again.
    QCOMPARE(addCode(fromReply), 0);
    QVERIFY(read(fromReply, header + "num_merged='2' lowest_rank='7' num_entries='0'/>", nullptr));
    QCOMPARE(addCode(fromReply), 21023);
}

// The moc output is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
CORVETH_TEST_GUILESS_MAIN(SelfProfileTest)
#include "tst_selfprofile.moc"
