/*
 * Tests merging, reading and writing of position metric tables, their bundles, metric errors,
 * footprint tables and metric groups. Small helpers build the XML, and the table fixtures are read
 * from it through the same readXml that is under test, so a reader fault shows up in the merge
 * tests as well. Results are mostly reduced to short strings such as "both:5 mine:3 theirs:2" and
 * compared whole. The truncation test passes its setting through an environment variable, which is
 * shared by the whole process and therefore cleared in cleanup.
 */
#include "common/syscalls.h"
#include "profiler/data/footprinthashtable.h"
#include "profiler/data/metricerror.h"
#include "profiler/data/metricgroup.h"
#include "profiler/data/positionmetrictables.h"
#include "protocol/replies/exception.h"
#include "testmain.h"

#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>

namespace {

// The hits statistic of `processes` processes with the given mean.
QString hits(int processes, int mean, int rank)
{
    // Since the processes agree on one value, min, max and mean coincide and the variance is 0:
    // hits(3, 2, 0) gives num 3, min 2, max 2, sum 6. The rank serves as both minRank and maxRank,
    // which lets a test see whose extreme survived a merge.
    return QStringLiteral("<metric name='num_hits' num='%1' min='%2' max='%2' minRank='%3' maxRank='%3' sum='%4' "
                          "exact='yes' mean='%2' var='0' M2='0'/>")
        .arg(processes)
        .arg(mean)
        .arg(rank)
        .arg(processes * mean);
}

QString entry(const QString &function, const QString &metric, const QString &extra = QString())
{
    // The three texts go into one arg() call, so a percent sign and digit inside one of them is
    // not taken for a placeholder of the next. The metric is inserted as markup, and extra takes
    // further attributes.
    return QStringLiteral("<metric_bundle_entry type='position_metric_table_entry' function='%1' %2>%3"
                          "</metric_bundle_entry>")
        .arg(function, extra, metric);
}

// A negative declared writes the true number of entries; tests pass another number to make
// num_entries disagree with the content. The table name is fixed at "refills", so two tables built
// here meet as the same table in a bundle. A lowestRank of -1 marks a table without data.
QString tableXml(int processes, int lowestRank, const QStringList &entries, int declared = -1)
{
    return QStringLiteral("<metric_bundle type='position_metric_table' display_name='Refills' name='refills' "
                          "brief_description='b' full_description='f' num_entries='%1' num_merged='%2' "
                          "lowest_rank='%3'>%4</metric_bundle>")
        .arg(declared < 0 ? entries.size() : declared)
        .arg(processes)
        .arg(lowestRank)
        .arg(entries.join(QString()));
}

// Moves to the root element, where the readers expect to start, and hands over to read.
// std::function takes both member functions such as &MetricError::readXml and free ones such as
// &readFootprintHashTable. Callers must name Record in angle brackets, as it cannot be deduced
// from a function pointer passed for a std::function.
template <typename Record>
bool readRecord(Record &record, const QString &xml, QString *error,
                std::function<bool(Record &, QXmlStreamReader &, QString *)> read)
{
    QXmlStreamReader reader(xml);
    reader.readNextStartElement();
    return read(record, reader, error);
}

bool readTable(PositionMetricTable &table, const QString &xml, QString *error = nullptr)
{
    QXmlStreamReader reader(xml);
    reader.readNextStartElement();
    return table.readXml(reader, error);
}

// A fixture that fails to parse aborts the program through qFatal, so it is not mistaken for a
// wrong merge result.
PositionMetricTable table(int processes, int lowestRank, const QStringList &entries)
{
    PositionMetricTable result;
    QString error;
    if (!readTable(result, tableXml(processes, lowestRank, entries), &error))
        qFatal("bad fixture: %s", qPrintable(error));
    return result;
}

template <typename Write>
QString written(Write write)
{
    QString text;
    QXmlStreamWriter writer(&text);
    write(writer);
    writer.writeEndDocument();
    return text.trimmed();
}

// "function:count" for every position, sorted.
QString counts(const PositionMetricTable &table)
{
    QStringList parts;
    for (const Position &position : table.positions())
        parts << QStringLiteral("%1:%2").arg(position.function).arg(table.metric(position).count());
    parts.sort();
    return parts.join(QLatin1Char(' '));
}

QString errorSummary(const MetricError &error)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(error.metricId())
        .arg(error.errorId())
        .arg(error.message(), error.rankList().toString())
        .arg(int(error.errorType()));
}

} // namespace

class MetricRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void tableMerge_data();
    void tableMerge();
    void tableEntries();
    void tableReading_data();
    void tableReading();
    void truncation_data();
    void truncation();
    void bundles();
    void metricErrors_data();
    void metricErrors();
    void unknownErrorType();
    void footprints();
    void footprintReading_data();
    void footprintReading();
    void metricGroups();
};

void MetricRecordsTest::cleanup()
{
    // QTest calls cleanup after each data row too. Without this, the value set for one truncation
    // row would still hold in the next and in later tests.
    sc_unsetenv("KYR_TRUNCATE_TORSAMP_TABLES");
}

void MetricRecordsTest::tableMerge_data()
{
    QTest::addColumn<bool>("fillMissing");
    QTest::addColumn<QString>("expected");
    // Filled, "mine" has 3 reports plus 2 zeros, "theirs" 2 plus 3 zeros, and "both" 3 plus 2 real
    // ones, which makes 5 in each case.
    QTest::newRow("filled with zeros") << true << "both:5 mine:5 theirs:5";
    QTest::newRow("as reported") << false << "both:5 mine:3 theirs:2";
}

// Three processes from rank 0 meet two from rank 4.
void MetricRecordsTest::tableMerge()
{
    QFETCH(bool, fillMissing);
    PositionMetricTable mine = table(3, 0, {entry("mine", hits(3, 2, 0)), entry("both", hits(3, 1, 1))});
    const PositionMetricTable theirs = table(2, 4, {entry("theirs", hits(2, 6, 4)), entry("both", hits(2, 1, 5))});
    mine.merge(theirs, fillMissing);
    QTEST(counts(mine), "expected");
    QCOMPARE(mine.lowestRank(), 0);
    QCOMPARE(mine.numMerged(), quint64(5));
    if (fillMissing) {
        // The zeros lie below the real values 2 and 6, so the minimum moves to the side that
        // lacked the position and is placed on that side's lowest rank: 4 for "mine", 0 for
        // "theirs".
        const ScalarMetric filled = mine.metric(Position(QStringLiteral("mine")));
        QCOMPARE(filled.minRank(), 4);  // the other side's zeros
        QCOMPARE(mine.metric(Position(QStringLiteral("theirs"))).minRank(), 0);
    }

    // A table without data takes everything; one without data adds nothing.
    PositionMetricTable fresh;
    // No zeros are added even with fillMissing on: the counts stay at 2, and name, lowest rank and
    // process number come from the other table.
    fresh.merge(theirs, fillMissing);
    QCOMPARE(counts(fresh), QStringLiteral("both:2 theirs:2"));
    QCOMPARE(fresh.name(), QStringLiteral("refills"));
    QCOMPARE(fresh.lowestRank(), 4);
    QCOMPARE(fresh.numMerged(), quint64(2));
    // The lowest rank of -1 makes the table empty although it lists an entry. Its three processes
    // must not be filled in as zeros either, or the counts would rise from 2 to 5.
    const PositionMetricTable noData = table(3, -1, {entry("ghost", hits(3, 9, 0))});
    QVERIFY(noData.isEmpty());
    fresh.merge(noData, fillMissing);
    QCOMPARE(counts(fresh), QStringLiteral("both:2 theirs:2"));
}

// The library rule and the cached largest mean.
void MetricRecordsTest::tableEntries()
{
    PositionMetricTable t = table(1, 0, {});
    const Position where(QStringLiteral("f"));
    const auto one = [](int value) { return ScalarMetric(0, QStringLiteral("num_hits"), MetricValue(value)); };
    // A new library is appended after ", " unless the joined text already contains it. The test is
    // on the text, not on list items: "libA" is found in "libA.so", and "so, lib" across the
    // separator in "libA.so, libB.so". An empty name adds nothing.
    const QStringList libraries{"", "libA.so", "libA.so", "libB.so", "libA", "so, lib"};
    const QStringList expected{"", "libA.so", "libA.so", "libA.so, libB.so", "libA.so, libB.so", "libA.so, libB.so"};
    for (int i = 0; i < libraries.size(); ++i) {
        t.addEntry(where, libraries.at(i), one(1));
        QCOMPARE(t.library(where), expected.at(i));
    }
    // An entry for another metric name is not merged into the position's num_hits statistic, so
    // the count stays at 6.
    t.addEntry(where, QString(), ScalarMetric(0, QStringLiteral("other"), MetricValue(1)));
    QCOMPARE(t.metric(where).count(), quint64(libraries.size()));

    PositionMetricTable means = table(1, 0, {});
    QVERIFY(means.maxMean().isUndefined());
    for (int mean : {3, 7, 5})
        means.addEntry(Position(QString::number(mean)), QString(), one(mean));
    QCOMPARE(means.maxMean().toDouble(), 7.0);
    // The position holding the maximum drops to (7 + 1) / 2 = 4, so the cached value has to fall
    // to 5, the next largest mean; a cache that could just rise would still say 7.
    means.addEntry(Position(QStringLiteral("7")), QString(), one(1));  // 7 and 1: mean 4
    QCOMPARE(means.maxMean().toDouble(), 5.0);
}

void MetricRecordsTest::tableReading_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("expected");
    const QString a = entry("a", hits(1, 2, 0));
    const QString b = entry("b", hits(1, 3, 0));
    QTest::newRow("fewer declared than present") << tableXml(1, 0, {a, b}, 1) << QString() << "a:1";
    // After the one entry the reader meets the table's end tag, whose name metric_bundle ends up
    // in the error.
    QTest::newRow("more declared than present")
        << tableXml(1, 0, {a}, 2) << "Unexpected element metric_bundle in PositionMetricTable, was expecting "
                                     "metric_bundle_entry"
        << QString();
    QTest::newRow("repeated position merges") << tableXml(1, 0, {a, a}) << QString() << "a:2";
    QTest::newRow("other type") << "<metric_bundle type='x'/>"
                                << "Unexpected element x in PositionMetricTable, was expecting position_metric_table"
                                << QString();
    QTest::newRow("entry of another type")
        << tableXml(1, 0, {"<metric_bundle_entry type='y'/>"})
        << "Unexpected element y in PositionMetricTable, was expecting position_metric_table_entry" << QString();
    QTest::newRow("statistic missing")
        << tableXml(1, 0, {"<metric_bundle_entry type='position_metric_table_entry'/>"})
        << "Not in a ScalarMetric XML element: \"metric_bundle_entry\"" << QString();
}

void MetricRecordsTest::tableReading()
{
    QFETCH(QString, xml);
    QFETCH(QString, error);
    QFETCH(QString, expected);
    PositionMetricTable t;
    QString text;
    QCOMPARE(readTable(t, xml, &text), error.isNull());
    QCOMPARE(text, error);
    if (error.isNull())
        QCOMPARE(counts(t), expected);
}

void MetricRecordsTest::truncation_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QString>("kept");
    QTest::newRow("unset: the default") << QByteArray() << "m3:1 m4:1";
    QTest::newRow("not a number: the default") << QByteArray("many") << "m3:1 m4:1";
    QTest::newRow("three") << QByteArray("3") << "m2:1 m3:1 m4:1";
    QTest::newRow("zero keeps one") << QByteArray("0") << "m4:1";
    QTest::newRow("negative keeps one") << QByteArray("-5") << "m4:1";
}

// The hottest entries stay.
void MetricRecordsTest::truncation()
{
    QFETCH(QByteArray, setting);
    if (!setting.isNull())
        sc_setenv("KYR_TRUNCATE_TORSAMP_TABLES", setting.constData(), 1);
    PositionMetricTable t = table(1, 0, {entry("m2", hits(1, 2, 0)), entry("m4", hits(1, 4, 0)),
                                          entry("m1", hits(1, 1, 0)), entry("m3", hits(1, 3, 0))});
    PositionMetricTables bundle;
    QVERIFY(bundle.insertTruncated(t, 2));
    QTEST(counts(bundle.table(QStringLiteral("refills"))), "kept");
    QVERIFY(!bundle.insertTruncated(t, 2));
}

void MetricRecordsTest::bundles()
{
    PositionMetricTables bundle(QStringLiteral("torsamp_position_metric_tables"));
    PositionMetricTable refills = table(1, 0, {entry("f", hits(1, 2, 0), "file='/src/a.c' line='0' library='l.so'")});
    QVERIFY(bundle.insert(refills));
    // With a single table in the bundle, index 0 is expected even for a name it does not have;
    // once the bundle is empty, at the end of this test, the answer is -1.
    QCOMPARE(bundle.indexOfTable(QStringLiteral("anything")), 0);
    // A second table of the same name is refused by insert; merge joins the two, without filling,
    // so f and g keep a count of 1.
    QVERIFY(!bundle.insert(table(1, 1, {entry("g", hits(1, 1, 1))})));
    bundle.merge(table(1, 1, {entry("g", hits(1, 1, 1))}));
    QCOMPARE(counts(bundle.table(QStringLiteral("refills"))), QStringLiteral("f:1 g:1"));
    QCOMPARE(bundle.entryCount(), 2);

    const QString text = written([&bundle](QXmlStreamWriter &w) { bundle.writeXml(w); });
    // The name must match the one in the XML; the default-named bundle below is refused for that
    // reason and keeps the table it had.
    PositionMetricTables again(QStringLiteral("torsamp_position_metric_tables"));
    QString error;
    QVERIFY2(readRecord<PositionMetricTables>(again, text, &error, &PositionMetricTables::readXml), qPrintable(error));
    QCOMPARE(again.tableNames(), QStringList{QStringLiteral("refills")});
    const PositionMetricTable back = again.table(QStringLiteral("refills"));
    QCOMPARE(counts(back), QStringLiteral("f:1 g:1"));
    const Position f = Position(QStringLiteral("f"), QStringLiteral("/src/a.c"), -1, -1, 0);
    QCOMPARE(back.library(f), QStringLiteral("l.so"));  // line 0 comes back as -1
    QCOMPARE(back.displayName(), QStringLiteral("Refills"));

    PositionMetricTables other;
    other.insert(refills);
    QVERIFY(!readRecord<PositionMetricTables>(other, text, &error, &PositionMetricTables::readXml));
    QCOMPARE(error, QStringLiteral("Unexpected element torsamp_position_metric_tables in PositionMetricTables, was "
                                   "expecting position_metric_tables"));
    QCOMPARE(other.tableNames(), QStringList{QStringLiteral("refills")});

    QVERIFY(readRecord<PositionMetricTables>(
        again, "<metric_bundle bundle_name='torsamp_position_metric_tables' num_entries='0'></metric_bundle>", &error,
        &PositionMetricTables::readXml));
    QVERIFY(again.isEmpty());
    QCOMPARE(again.indexOfTable(QStringLiteral("refills")), -1);
}

void MetricRecordsTest::metricErrors_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("rewritten");
    // Id, message and rank list are trimmed, and consecutive ranks collapse: 0,1,2,3,7 becomes
    // 0-3,7.
    QTest::newRow("ranges and blanks")
        << "<metric_error metric_id=' cycles ' error_id='12' error_type='metric_warning' message=' no counter '"
           " rank_list=' 0,1,2,3,7 '/>"
        << "cycles|12|no counter|0-3,7|3"
        << "<metric_error metric_id=\"cycles\" error_id=\"12\" error_type=\"metric_warning\" message=\"no counter\" "
           "rank_list=\"0-3,7\"/>";
    // The type reads as 0 but is written as metric_error, so a round trip does not keep it.
    QTest::newRow("vendor error comes back as error")
        << "<metric_error metric_id='m' error_id='1' error_type='morvane_metric_error' message='x' rank_list='4'/>"
        << "m|1|x|4|0"
        << "<metric_error metric_id=\"m\" error_id=\"1\" error_type=\"metric_error\" message=\"x\" "
           "rank_list=\"4\"/>";
    QTest::newRow("no type is an error")
        << "<metric_error metric_id='m' error_id='x' message='' rank_list=''/>" << "m|0|||1"
        << "<metric_error metric_id=\"m\" error_id=\"0\" error_type=\"metric_error\" message=\"\" rank_list=\"\"/>";
}

void MetricRecordsTest::metricErrors()
{
    QFETCH(QString, xml);
    MetricError record;
    QString error;
    QVERIFY2(readRecord<MetricError>(record, xml, &error, &MetricError::readXml), qPrintable(error));
    QTEST(errorSummary(record), "read");
    QTEST(written([&record](QXmlStreamWriter &w) { record.writeXml(w); }), "rewritten");
}

void MetricRecordsTest::unknownErrorType()
{
    // Reading reports the unknown type instead of throwing out of the reader.
    MetricError record;
    QString error;
    QVERIFY(!readRecord<MetricError>(record, "<metric_error metric_id='m' error_type='Metric_Error'/>", &error,
                                     &MetricError::readXml));
    QCOMPARE(error, QStringLiteral("Unknown xml string passed to stringToErrorType"));
    // The error pointer may be null; the failure is then told by the result alone.
    QVERIFY(!readRecord<MetricError>(record, "<metric_error metric_id='m' error_type='warning'/>", nullptr,
                                     &MetricError::readXml));

    try {
        MetricError::stringToErrorType(QStringLiteral("METRIC_ERROR"));
        QFAIL("an unknown type text was accepted");
    } catch (Exception *e) {
        // The exception is thrown as a pointer and owned by the catcher. The code is copied and
        // the object deleted before QCOMPARE, which returns from the function on a mismatch and
        // would leak it.
        const int code = e->firstCode();
        delete e;
        QCOMPARE(code, 21024);
    }

    // An element of another name is refused without a message, so the text of the earlier failure
    // has to be cleared first.
    error.clear();
    QVERIFY(!readRecord<MetricError>(record, "<metric/>", &error, &MetricError::readXml));
    QVERIFY(error.isEmpty());

    MetricError one(QStringLiteral("m"), 5, QStringLiteral("x"), 1, MetricError::METRIC_ERROR);
    one.addRanks(MetricError(QStringLiteral("m"), 5, QStringLiteral("x"), 2, MetricError::METRIC_ERROR));
    QCOMPARE(one.rankList().toString(), QStringLiteral("1-2"));
}

void MetricRecordsTest::footprints()
{
    QCOMPARE(footprintKey({}), quint64(14695981039346656037ULL));
    QCOMPARE(footprintKey({QStringLiteral("a")}), quint64(0xaf63dc4c8601ec8cULL));

    FootprintHashTable table;
    // Labels are hashed without a separator, so "ab" and "a" followed by "b" share a key. The
    // first list inserted stays, and the table still holds "ab".
    const quint64 joined = insertFootprint(table, {QStringLiteral("ab")});
    QCOMPARE(insertFootprint(table, {QStringLiteral("a"), QStringLiteral("b")}), joined);
    QCOMPARE(table.value(joined), QStringList{QStringLiteral("ab")});
    insertFootprint(table, {QStringLiteral("b"), QStringLiteral("c")});
    insertFootprint(table, {});
    QCOMPARE(countFootprintLabels(table), 3);
    // The top bit is set, so the key does not fit a signed 64-bit number and must be written and
    // read back as unsigned hexadecimal. The list repeats "outer" to show that duplicates and
    // order survive.
    const quint64 high = 0xfedcba9876543210ULL;
    table.insert(high, {QStringLiteral("outer"), QStringLiteral("inner"), QStringLiteral("outer")});

    const QString text = written([&table](QXmlStreamWriter &w) { writeFootprintHashTable(table, w); });
    QVERIFY(text.contains(QStringLiteral("hash=\"fedcba9876543210\" num_entries=\"3\"><label name=\"outer\"><label "
                                         "name=\"inner\">")));
    FootprintHashTable back;
    QString error;
    QVERIFY2(readRecord<FootprintHashTable>(back, text, &error, &readFootprintHashTable), qPrintable(error));
    QCOMPARE(back, table);

    FootprintHashTable target{{1, {QStringLiteral("mine")}}};
    mergeFootprintHashTables(target, {{1, {QStringLiteral("theirs")}}, {2, {QStringLiteral("new")}}});
    QCOMPARE(target, (FootprintHashTable{{1, {QStringLiteral("mine")}}, {2, {QStringLiteral("new")}}}));
    mergeFootprintHashTables(target, FootprintHashTable(target));
    QCOMPARE(target.size(), 2);
}

void MetricRecordsTest::footprintReading_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("error");
    QTest::newRow("other element") << "<footprints/>" << "Not in a footprints hash table XML element: \"footprints\"";
    QTest::newRow("other entry") << "<footprints_hash_table num_entries='1'><entry/></footprints_hash_table>"
                                 << "Not in a footprint XML element: \"entry\"";
    // After the first label the reader expects the second nested in it and meets the end tag of
    // "a" instead.
    QTest::newRow("labels as siblings")
        << "<footprints_hash_table num_entries='1'><footprint_hash_entry hash='1' num_entries='2'>"
           "<label name='a'/><label name='b'/></footprint_hash_entry></footprints_hash_table>"
        << "Not in a footprint label XML element: \"label\"";
    // One entry is missing, so the table's end tag is read in its place.
    QTest::newRow("fewer entries than declared")
        << "<footprints_hash_table num_entries='2'><footprint_hash_entry hash='1' num_entries='0'/>"
           "</footprints_hash_table>"
        << "Not in a footprint XML element: \"footprints_hash_table\"";
}

void MetricRecordsTest::footprintReading()
{
    QFETCH(QString, xml);
    QFETCH(QString, error);
    FootprintHashTable table;
    QString text;
    QVERIFY(!readRecord<FootprintHashTable>(table, xml, &text, &readFootprintHashTable));
    QCOMPARE(text, error);
}

void MetricRecordsTest::metricGroups()
{
    MetricGroup group(QStringLiteral("memory"), QStringLiteral("Memory"), QStringLiteral("Memory use"));
    // Order and duplicates are kept: rss stands twice in the XML below.
    for (const char *id : {"rss", "heap", "rss"})
        group.addMetricId(QString::fromLatin1(id));
    const QString text = written([&group](QXmlStreamWriter &w) { group.writeXml(w); });
    QCOMPARE(text, QStringLiteral("<metricGroup id=\"memory\"><displayName>Memory</displayName><description>Memory "
                                  "use</description><metric ref=\"rss\"/><metric ref=\"heap\"/><metric ref=\"rss\"/>"
                                  "</metricGroup>"));

    // The reader's caller has made the group from its id; an unknown child
    // is skipped whole and the rest is still read.
    MetricGroup read(QStringLiteral("memory"), QString(), QString());
    QString withUnknown = text;
    // The trailing space keeps the search from stopping at the metricGroup tag. The nested metric
    // must vanish with its parent; skipping the start tag alone would add not-a-member to the
    // group.
    withUnknown.insert(withUnknown.indexOf(QStringLiteral("<metric ")),
                       QStringLiteral("<future><metric ref=\"not-a-member\"/></future>"));
    QTest::ignoreMessage(QtWarningMsg, "Skipping unexpected element: future");
    QString error;
    QVERIFY(readRecord<MetricGroup>(read, withUnknown, &error, &MetricGroup::readXml));
    QCOMPARE(read.toVariantMap(), group.toVariantMap());
    QCOMPARE(MetricGroup::fromVariantMap(group.toVariantMap()).metricIds(), group.metricIds());

    MetricGroup empty(QStringLiteral("none"), QString(), QString());
    const QString emptyText = written([&empty](QXmlStreamWriter &w) { empty.writeXml(w); });
    QVERIFY(!emptyText.contains(QStringLiteral("<metric ")));
    QVERIFY(readRecord<MetricGroup>(empty, emptyText, &error, &MetricGroup::readXml));
    QVERIFY(empty.metricIds().isEmpty());

    MetricGroup broken(QStringLiteral("b"), QString(), QString());
    // The text breaks off inside the metric element, so its end tag cannot be read.
    QVERIFY(!readRecord<MetricGroup>(broken, "<metricGroup id='b'><metric ref='x'>", &error, &MetricGroup::readXml));
    QCOMPARE(error, QStringLiteral("failed to read 'metric' end element"));
}

CORVETH_TEST_GUILESS_MAIN(MetricRecordsTest)
#include "tst_metricrecords.moc"
