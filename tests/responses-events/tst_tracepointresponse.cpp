// Tracepoint hits and lists: value summaries (their Base64 ranges, merge and
// malformed data), hits read and written in both places they live, merging
// hits of one pass across processes, and the list merge.

#include "protocol/replies/tracepointresponse.h"
#include "protocol/replies/tracepointsresponse.h"
#include "protocol/replies/valuesummary.h"
#include "replyfixtures.h"
#include "testmain.h"

#include <QDataStream>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace ReplyFixtures;

// These pointers never detach, so a call through one, such as markFromLog() or merge(), changes
// the very object that later checks read.
typedef QExplicitlySharedDataPointer<TracepointResponse> HitPtr;
typedef QExplicitlySharedDataPointer<TracepointsResponse> ListPtr;

namespace {

// One entry of the binary data inside a ranges element, in the field order in which rangesData()
// streams it. Streamed, it takes 19 bytes: one for the index, eight for each double and one for
// each flag.
struct Record
{
    // Narrowed to qint8 when streamed, so values must lie within -128 to 127. That leaves room for
    // indexes no bucket has, such as -1 and 24, which the malformed data rows use.
    int index;
    double min;
    double max;
    // Independent of the error flag: a record may carry numbers, an error, or both at once.
    bool set;
    bool error;
};

// Builds the data attribute by hand, apart from the code under test, so that a wrong field order
// or width in the reader shows up as a mismatch. An empty list gives empty text.
QString rangesData(const QList<Record> &records)
{
    QByteArray bytes;
    // The stream's default byte order and double precision are part of the expected format.
    // Changing either here makes the reader see other numbers.
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (const Record &r : records)
        stream << qint8(r.index) << r.min << r.max << r.set << r.error;
    return QString::fromLatin1(bytes.toBase64());
}

// Gets a summary the way a reply does, by parsing a variable element. The data text goes in
// unescaped, which holds for Base64 and for the deliberately bad text used below, as neither
// contains XML markup.
ValueSummary summary(const QString &min, const QString &max, const QString &data)
{
    // The texts need escaping because values like "<error>" would otherwise open a tag. Passing
    // the three arguments in one arg() call keeps a percent sign in one of them from being taken
    // for a placeholder.
    const QString text = QStringLiteral("<variable><ranges min=\"%1\" max=\"%2\" data=\"%3\"/></variable>")
                             .arg(min.toHtmlEscaped(), max.toHtmlEscaped(), data);
    QXmlStreamReader reader(text);
    // readXml() expects the reader to stand on the variable's start tag and moves on to the ranges
    // element itself, so exactly these two steps come first.
    reader.readNext(); // start of document
    reader.readNext(); // <variable>
    ValueSummary s;
    s.readXml(reader);
    return s;
}

// Writes without starting a document, so the result is the bare ranges element and can be compared
// as a whole string.
QString writtenRanges(const ValueSummary &s)
{
    QString text;
    QXmlStreamWriter writer(&text);
    s.writeXml(writer);
    return text;
}

// Reduces a summary to the buckets that hold numbers or an error, keyed by index in ascending
// order. A summary without buckets and one whose buckets are unfilled both give an empty map, so
// tests that care about the difference check buckets().size() as well.
QMap<int, SummaryBucket> filled(const ValueSummary &s)
{
    QMap<int, SummaryBucket> map;
    for (int i = 0; i < s.buckets().size(); ++i) {
        if (s.buckets()[i].minMaxSet || s.buckets()[i].errors)
            map.insert(i, s.buckets()[i]);
    }
    return map;
}

SummaryBucket bucket(double min, double max, bool set, bool error)
{
    SummaryBucket b;
    b.min = min;
    b.max = max;
    b.minMaxSet = set;
    b.errors = error;
    return b;
}

// Puts a hit on one line as id/seq@processes:names. Pass 3 of tracepoint 5 on process 0 with
// variables x and y reads "5/3@0:x,y". Values and times are left out and must be compared
// separately.
QString hitSummary(const TracepointResponse &hit)
{
    QStringList names = hit.variables().keys();
    // keys() comes in the order of the record, so sorting makes the line independent of it. The
    // order itself is checked in hitTextIsWellFormed().
    names.sort();
    return QStringLiteral("%1/%2@%3:%4").arg(hit.id()).arg(hit.seq()).arg(hit.processes().toString(), names.join(','));
}

// Keeps the hits in list order, which the merge tests rely on to tell a joined hit from an
// appended one.
QStringList listSummary(const TracepointsResponse &list)
{
    QStringList lines;
    for (const TracepointResponse &hit : list.hits())
        lines << hitSummary(hit);
    return lines;
}

} // namespace

// Has to stand outside the unnamed namespace, because the macro specializes a Qt template and
// needs global scope.
Q_DECLARE_METATYPE(SummaryBucket)

class TestTracepointResponse : public QObject
{
    Q_OBJECT

private slots:
    void summaryRoundTrip();
    void summaryWithoutEntries();
    void summaryReadStopsAtOtherElement();
    // Qt Test pairs a slot with its rows by the _data suffix, so the two names must change
    // together.
    void summaryMalformedData_data();
    void summaryMalformedData();
    void summaryMerge();
    void summaryMergeWithEmpty();

    void hitReply();
    void hitTime_data();
    void hitTime();
    void hitTextIsWellFormed();
    void hitFromLogKeepsItsTime();
    void hitMerge();
    void hitMergeRefused();

    void listRead();
    void listMalformed();
    void listRoundTrip();
    void listMerge();
    void listMergeKeepsProcessOrder();
};

void TestTracepointResponse::summaryRoundTrip()
{
    // Indexes 0 and 23 are the two ends of the valid range. The records cover numbers alone, an
    // error alone and both together.
    const QString data = rangesData({{0, -1.5, 2, true, false}, {7, 0, 0, false, true}, {23, 1e300, 1e301, true, true}});
    const ValueSummary s = summary("-1.5", "1e301", data);
    QCOMPARE(s.buckets().size(), ValueSummary::BucketCount);
    QCOMPARE(s.minText(), QStringLiteral("-1.5"));
    QCOMPARE(s.maxText(), QStringLiteral("1e301"));
    const QMap<int, SummaryBucket> expected{
        {0, bucket(-1.5, 2, true, false)}, {7, bucket(0, 0, false, true)}, {23, bucket(1e300, 1e301, true, true)}};
    QCOMPARE(filled(s), expected);
    // Equality with the input text means that unfilled buckets are skipped and records come out in
    // ascending index order. Input in another order would not survive this comparison.
    QCOMPARE(s.dataText(), data);

    const QString text = writtenRanges(s);
    QCOMPARE(text, QStringLiteral("<ranges min=\"-1.5\" max=\"1e301\" data=\"%1\"/>").arg(data));
    QCOMPARE(summary("-1.5", "1e301", s.dataText()), s);
}

void TestTracepointResponse::summaryWithoutEntries()
{
    // A summary never read has no buckets and null texts, while one read from empty attributes has
    // the full set of unfilled buckets and texts that are empty but not null.
    ValueSummary empty;
    QVERIFY(empty.buckets().isEmpty());
    QVERIFY(empty.minText().isNull());
    QCOMPARE(writtenRanges(empty), QStringLiteral("<ranges min=\"\" max=\"\" data=\"\"/>"));
    const ValueSummary read = summary("", "", "");
    QCOMPARE(read.buckets().size(), ValueSummary::BucketCount);
    QVERIFY(filled(read).isEmpty());
    QVERIFY(!read.minText().isNull());
}

void TestTracepointResponse::summaryReadStopsAtOtherElement()
{
    // The ranges element after the foreign one must not be searched for. The reader has to stay on
    // "other" so that the caller can still handle that element.
    QXmlStreamReader reader(QStringLiteral("<variable><other min=\"1\"/><ranges min=\"2\"/></variable>"));
    reader.readNext();
    reader.readNext();
    ValueSummary s;
    s.readXml(reader);
    QVERIFY(s.buckets().isEmpty());
    QVERIFY(s.minText().isNull());
    QVERIFY(reader.isStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("other"));

    // Malformed text ends the reading quietly.
    QXmlStreamReader broken(QStringLiteral("<variable></wrong>"));
    broken.readNext();
    broken.readNext();
    s.readXml(broken);
    QVERIFY(broken.hasError());
    QVERIFY(s.buckets().isEmpty());
}

void TestTracepointResponse::summaryMalformedData_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("kept");

    // Holds one whole record for bucket 1 and the first 9 of the 19 bytes of a record for bucket
    // 4. The whole one is kept and the rest is dropped with a warning, hence one kept bucket.
    QByteArray cut;
    {
        QDataStream stream(&cut, QIODevice::WriteOnly);
        stream << qint8(1) << 1.0 << 1.0 << true << false << qint8(4) << 2.0;
    }
    QTest::newRow("not Base64") << "@@ not base64 @@" << "not Base64" << 0;
    QTest::newRow("record cut short") << QString::fromLatin1(cut.toBase64()) << "ends inside a record" << 1;
    // The valid record for bucket 1 stands before the bad one and must survive it, so one bucket
    // is kept.
    QTest::newRow("index beyond the buckets")
        << rangesData({{1, 1, 1, true, false}, {24, 5, 5, true, false}}) << "names bucket 24" << 1;
    QTest::newRow("negative index") << rangesData({{-1, 5, 5, true, false}}) << "names bucket -1" << 0;
}

void TestTracepointResponse::summaryMalformedData()
{
    QFETCH(QString, data);
    QFETCH(QString, warning);
    // Must be registered before the summary is parsed. It also acts as a check, since Qt Test
    // fails a test whose expected message does not arrive. The text is escaped to match literally,
    // anywhere in the warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    const ValueSummary s = summary("1", "5", data);
    QCOMPARE(s.buckets().size(), ValueSummary::BucketCount);
    QTEST(filled(s).size(), "kept");
    // Bad data costs buckets but not the min and max texts, which come from attributes of their
    // own.
    QCOMPARE(s.minText(), QStringLiteral("1"));
}

void TestTracepointResponse::summaryMerge()
{
    // Bucket 2 is in both summaries, 3 in the receiver and 5 in the other. Bucket 2 merges 1 to 2
    // with 0.5 to 1.5 and so becomes 0.5 to 2, while 3 and 5 are carried over unchanged.
    ValueSummary a = summary("1", "2", rangesData({{2, 1, 2, true, false}, {3, 0, 0, false, true}}));
    const ValueSummary b = summary("0.5", "9", rangesData({{2, 0.5, 1.5, true, false}, {5, 7, 9, true, false}}));
    a.merge(b);
    QCOMPARE(a.minText(), QStringLiteral("0.5"));
    QCOMPARE(a.maxText(), QStringLiteral("9"));
    const QMap<int, SummaryBucket> expected{
        {2, bucket(0.5, 2, true, false)}, {3, bucket(0, 0, false, true)}, {5, bucket(7, 9, true, false)}};
    QCOMPARE(filled(a), expected);

    // A summary inside the receiver's range changes no text.
    ValueSummary wide = a;
    wide.merge(summary("3", "4", rangesData({{4, 3, 4, true, false}})));
    QCOMPARE(wide.minText(), QStringLiteral("0.5"));
    QCOMPARE(wide.maxText(), QStringLiteral("9"));
    // Buckets 2, 3 and 5 from before plus the new bucket 4: the data is merged even when the texts
    // stay.
    QCOMPARE(filled(wide).size(), 4);

    // Error-only summaries bound nothing: their texts are taken only when
    // the receiver has no numbers either.
    ValueSummary errors = summary("<error>", "<error>", rangesData({{0, 0, 0, false, true}}));
    errors.merge(summary("7", "8", rangesData({{1, 7, 8, true, false}})));
    QCOMPARE(errors.minText(), QStringLiteral("7"));
    QCOMPARE(errors.maxText(), QStringLiteral("8"));
    QCOMPARE(filled(errors).size(), 2);
}

void TestTracepointResponse::summaryMergeWithEmpty()
{
    const ValueSummary full = summary("1", "2", rangesData({{2, 1, 2, true, false}}));
    ValueSummary receiver = full;
    // Merging in a summary that was never read must leave the receiver equal to what it was, texts
    // included.
    receiver.merge(ValueSummary());
    QCOMPARE(receiver, full);

    ValueSummary empty;
    empty.merge(full);
    // The receiver starts without buckets, so merge() has to create the full set before it can
    // take over bucket 2.
    QCOMPARE(empty.buckets().size(), ValueSummary::BucketCount);
    QCOMPARE(empty, full);

    // A new summary takes the texts of one without numbers too.
    const ValueSummary text = summary("abc", "abd", QString());
    ValueSummary fresh;
    fresh.merge(text);
    QCOMPARE(fresh, text);
    // Once it has texts of its own, texts without numbers do not replace them.
    ValueSummary other = summary("x", "y", QString());
    other.merge(text);
    QCOMPARE(other.minText(), QStringLiteral("x"));
}

void TestTracepointResponse::hitReply()
{
    // Taken before parsing, so that a hit without a time of its own must fall between this moment
    // and the check below.
    const QDateTime before = QDateTime::currentDateTime();
    HitPtr hit = fromFixture<TracepointResponse>(QStringLiteral("tracepoint_hit_rank2.xml"));
    QVERIFY(hit);
    QVERIFY(!hit->isEmpty());
    QCOMPARE(hit->uid(), 77);
    QCOMPARE(hit->command(), QStringLiteral("tracepoint hits"));
    QCOMPARE(hit->processes().toString(), QStringLiteral("2"));
    QCOMPARE(hit->id(), 5);
    QCOMPARE(hit->seq(), 3);
    QCOMPARE(hit->variables().size(), 2);
    // The later of two variables of one name wins.
    QCOMPARE(hit->variables().value("a").minText(), QStringLiteral("8"));
    // Bucket 10 alone shows that the later variable replaced the earlier one instead of being
    // merged with it.
    QCOMPARE(filled(hit->variables().value("a")).keys(), QList<int>({10}));
    QCOMPARE(filled(hit->variables().value("b")).value(23), bucket(4, 4, true, true));
    QVERIFY(hit->timeLastUpdated() >= before);
    QVERIFY(hit->timeLastUpdated() <= QDateTime::currentDateTime());
    QVERIFY(hit->isComplete());

    // Without "id" and "seq" both read as 0.
    HitPtr bare = fromText<TracepointResponse>(QStringLiteral("<response name=\"tracepoint\"/>"));
    QCOMPARE(bare->id(), 0);
    QCOMPARE(bare->seq(), 0);
    QVERIFY(bare->processes().isEmpty());
    QVERIFY(bare->variables().isEmpty());
}

void TestTracepointResponse::hitTime_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<qint64>("msecs"); // -1: the time of reading
    // Each attribute brings its own leading space, because hitTime() inserts it directly after the
    // id attribute. The absent case then adds nothing at all.
    QTest::newRow("given") << " time_last_updated=\"250\"" << qint64(250);
    QTest::newRow("empty") << " time_last_updated=\"\"" << qint64(-1);
    // Text that is no number reads as 0, the start of the epoch, whereas an empty attribute counts
    // as missing and gives the time of reading.
    QTest::newRow("not a number") << " time_last_updated=\"soon\"" << qint64(0);
    QTest::newRow("absent") << "" << qint64(-1);
}

void TestTracepointResponse::hitTime()
{
    QFETCH(QString, attribute);
    QFETCH(qint64, msecs);
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    HitPtr hit = fromText<TracepointResponse>(QStringLiteral("<response name=\"tracepoint\" id=\"1\"%1/>").arg(attribute));
    QVERIFY(hit);
    if (msecs >= 0)
        QCOMPARE(hit->timeLastUpdated().toMSecsSinceEpoch(), msecs);
    else
        QVERIFY(hit->timeLastUpdated().toMSecsSinceEpoch() >= before);
}

void TestTracepointResponse::hitTextIsWellFormed()
{
    HitPtr hit = fromFixture<TracepointResponse>(QStringLiteral("tracepoint_hit_rank2.xml"));
    const QString text = hit->toString();
    // Attributes may not repeat within an XML tag, so a second "nodes" written on the same element
    // would end this loop with an error.
    QXmlStreamReader check(text);
    while (!check.atEnd())
        check.readNext();
    QVERIFY2(!check.hasError(), qPrintable(check.errorString() + "\n" + text));
    QCOMPARE(text.count("nodes="), 1);
    // A hit not marked as coming from a log leaves its time out. Reading the text again therefore
    // gives a new time, and the times are not compared here.
    QVERIFY(!text.contains("time_last_updated"));

    HitPtr again = fromText<TracepointResponse>(text);
    QVERIFY(again);
    QCOMPARE(hitSummary(*again), hitSummary(*hit));
    QCOMPARE(again->uid(), 77);
    QCOMPARE(again->command(), hit->command());
    QCOMPARE(again->variables(), hit->variables());
    // The variables are written, and read back, in the record's order (a
    // name met twice keeps its first place): ten names in an order neither
    // sorted nor a hash table's.
    const QStringList names = {"my_rank", "x", "tag", "dest", "source", "p", "i", "message", "argc", "y"};
    QString body;
    // The extra "x" at the end makes eleven elements of ten names. It must update the second entry
    // and not move it to the end.
    for (const QString &each : names + QStringList{"x"})
        body += QStringLiteral("<variable name=\"%1\"><ranges min=\"1\" max=\"1\"/></variable>").arg(each);
    HitPtr many = fromText<TracepointResponse>(
        QStringLiteral("<response name=\"tracepoint\" nodes=\"0\" id=\"1\">%1</response>").arg(body));
    QVERIFY(many);
    QCOMPARE(many->variables().keys(), names);
    const QString manyText = many->toString();
    QStringList written;
    // Relies on the name being the first attribute written on a variable element. Matches come in
    // text order, so the captured list is the written order.
    QRegularExpression name(QStringLiteral("<variable name=\"([^\"]*)\""));
    for (auto match = name.globalMatch(manyText); match.hasNext();)
        written << match.next().captured(1);
    QCOMPARE(written, names);
    QCOMPARE(fromText<TracepointResponse>(manyText)->variables(), many->variables());

    // Without processes the body's empty "nodes" is the only one too.
    TracepointResponse empty;
    empty.setPath(QStringLiteral("1.2"));
    const QString emptyText = empty.toString();
    QCOMPARE(emptyText.count("nodes=\"\""), 1);
    QVERIFY(emptyText.contains("path=\"1.2\""));
}

void TestTracepointResponse::hitFromLogKeepsItsTime()
{
    HitPtr hit = fromFixture<TracepointResponse>(QStringLiteral("tracepoint_hit_from_log.xml"));
    QCOMPARE(hit->timeLastUpdated().toMSecsSinceEpoch(), qint64(250));
    // Marking the hit after reading is enough: the mark decides what toString() writes, and the
    // time was already read.
    hit->markFromLog();
    const QString text = hit->toString();
    QVERIFY(text.contains("time_last_updated=\"250\""));
    HitPtr again = fromText<TracepointResponse>(text);
    QCOMPARE(again->timeLastUpdated().toMSecsSinceEpoch(), qint64(250));
    QCOMPARE(again->processes().toString(), QStringLiteral("4-5"));
}

void TestTracepointResponse::hitMerge()
{
    ListPtr list0 = fromFixture<TracepointsResponse>(QStringLiteral("tracepoints_two_hits_rank0.xml"));
    ListPtr list1 = fromFixture<TracepointsResponse>(QStringLiteral("tracepoints_one_hit_rank1.xml"));
    TracepointResponse a = list0->hits().at(0);
    TracepointResponse b = list1->hits().at(0);
    // Five seconds after a's own time, so the expected result does not depend on how quickly the
    // two fixtures were parsed.
    const QDateTime later = a.timeLastUpdated().addSecs(5);
    // Make b the later hit through its text form.
    HitPtr laterB = fromText<TracepointResponse>(
        b.toString().replace("nodes=\"1\"", QStringLiteral("nodes=\"1\" time_last_updated=\"%1\"").arg(later.toMSecsSinceEpoch())));
    QVERIFY(a.merge(nullptr, laterB.data()));
    QCOMPARE(a.processes().toString(), QStringLiteral("0-1"));
    QCOMPARE(a.timeLastUpdated(), later);
    QCOMPARE(a.variables().keys().size(), 3); // x, y and z
    const ValueSummary x = a.variables().value("x");
    QCOMPARE(x.minText(), QStringLiteral("0.5"));
    QCOMPARE(x.maxText(), QStringLiteral("9"));
    // The same bucket rule as for single summaries, now reached through the hit: the lower minimum
    // and the higher maximum win.
    QCOMPARE(filled(x).value(2), bucket(0.5, 2, true, false));
    // A variable only the other hit has keeps its texts, numbers or not.
    QCOMPARE(a.variables().value("z").minText(), QStringLiteral("abc"));
    QCOMPARE(a.variables().value("z").maxText(), QStringLiteral("abc"));

    // A further hit from process 1 is refused and changes nothing.
    const QString before = a.toString();
    QVERIFY(!a.merge(nullptr, &b));
    QCOMPARE(a.toString(), before);
}

void TestTracepointResponse::hitMergeRefused()
{
    ListPtr list0 = fromFixture<TracepointsResponse>(QStringLiteral("tracepoints_two_hits_rank0.xml"));
    TracepointResponse pass3 = list0->hits().at(0);
    TracepointResponse pass4 = list0->hits().at(1);
    // Both hits come from process 0, which alone would be a reason to refuse. Moving this one to
    // process 7 leaves the different seq as the cause.
    pass4.setProcess(7);
    QVERIFY(!pass3.mergeTracepoint(nullptr, &pass4)); // another seq
    // Same seq 3 and a process not yet present, so the id, 6 against 5, is what prevents the
    // merge.
    HitPtr otherId = fromText<TracepointResponse>(QStringLiteral("<response name=\"tracepoint\" nodes=\"8\" id=\"6\" seq=\"3\"/>"));
    QVERIFY(!pass3.merge(nullptr, otherId.data()));
    QCOMPARE(pass3.processes().toString(), QStringLiteral("0"));
}

void TestTracepointResponse::listRead()
{
    ListPtr list = fromFixture<TracepointsResponse>(QStringLiteral("tracepoints_two_hits_rank0.xml"));
    QVERIFY(list);
    QVERIFY(!list->isEmpty());
    QCOMPARE(listSummary(*list), QStringList({"5/3@0:x,y", "5/4@0:x"}));
    QCOMPARE(list->processes().toString(), QStringLiteral("0"));
    const ValueSummary y = list->hits().at(0).variables().value("y");
    QCOMPARE(y.minText(), QStringLiteral("<error>"));
    QCOMPARE(filled(y).value(0), bucket(0, 0, false, true));
}

void TestTracepointResponse::listMalformed()
{
    // Bad range data warns and keeps what it can; a variable without its
    // ranges element neither swallows the next variable nor the next hit;
    // reading stops at the first element that is no tracepoint.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not Base64"));
    // Each expected warning is used up by one message, so the three registrations stand for three
    // separate faults in the fixture.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("ends inside a record"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("names bucket 24"));
    ListPtr list = fromFixture<TracepointsResponse>(QStringLiteral("tracepoints_malformed_ranges.xml"));
    QVERIFY(list);
    QVERIFY(!list->isEmpty());
    // The three hits share id and seq and differ by process. They stay apart because reading a
    // list does not merge its hits.
    QCOMPARE(listSummary(*list), QStringList({"1/0@0:after,beyond,cut,noranges,notbase64", "1/0@1:lost", "1/0@2:"}));
    const TracepointResponse &first = list->hits().at(0);
    QVERIFY(filled(first.variables().value("notbase64")).isEmpty());
    QCOMPARE(filled(first.variables().value("cut")).keys(), QList<int>({1}));
    QCOMPARE(filled(first.variables().value("beyond")).keys(), QList<int>({1}));
    // Without a ranges element nothing was read, so there are no buckets at all, unlike
    // "notbase64", whose buckets exist but are unfilled.
    QVERIFY(first.variables().value("noranges").buckets().isEmpty());
    QCOMPARE(filled(first.variables().value("after")).keys(), QList<int>({1}));
    // Process 3 has no hit in the list, so this set cannot have been gathered from the hits.
    QCOMPARE(list->processes().toString(), QStringLiteral("0-3")); // from the reply's header
}

void TestTracepointResponse::listRoundTrip()
{
    ListPtr list = fromFixture<TracepointsResponse>(QStringLiteral("tracepoints_two_hits_rank0.xml"));
    const QString text = list->toString();
    ListPtr again = fromText<TracepointsResponse>(text);
    QVERIFY(again);
    QCOMPARE(listSummary(*again), listSummary(*list));
    // The summaries compared above omit the values, so these are compared hit by hit. That
    // comparison also guarantees that both lists are equally long, which keeps at(i) in range.
    for (int i = 0; i < list->hitCount(); ++i)
        QCOMPARE(again->hits().at(i).variables(), list->hits().at(i).variables());

    // A list rebuilt from a log marks its hits, which then keep their times.
    TracepointsResponse logged;
    // Set before parse(), so that the hits created while reading take over the mark.
    logged.markFromLog();
    QVERIFY(logged.parse(text));
    QVERIFY(logged.hits().at(0).fromLog());
    const qint64 time = logged.hits().at(1).timeLastUpdated().toMSecsSinceEpoch();
    const QString loggedText = logged.toString();
    // One time for each of the two hits and none for the list itself.
    QCOMPARE(loggedText.count("time_last_updated="), 2);
    TracepointsResponse relogged;
    relogged.markFromLog();
    QVERIFY(relogged.parse(loggedText));
    QCOMPARE(relogged.hits().at(1).timeLastUpdated().toMSecsSinceEpoch(), time);
}

void TestTracepointResponse::listMerge()
{
    ListPtr all = fromFixture<TracepointsResponse>(QStringLiteral("tracepoints_two_hits_rank0.xml"));
    ListPtr rank1 = fromFixture<TracepointsResponse>(QStringLiteral("tracepoints_one_hit_rank1.xml"));
    QVERIFY(all->merge(nullptr, rank1.data()));
    // The hit of process 1 has id 5 and seq 3, so it joins the first hit and adds its variable z.
    // The hit of pass 4 stays as it was.
    QCOMPARE(listSummary(*all), QStringList({"5/3@0-1:x,y,z", "5/4@0:x"}));
    QCOMPARE(all->processes().toString(), QStringLiteral("0-1"));

    // Process 1's next pass may not merge into its own hit; it joins the
    // hit of pass 4 after it, and a hit nobody takes is appended.
    ListPtr next = fromText<TracepointsResponse>(QStringLiteral(
        "<response name=\"tracepoints\" nodes=\"1\"><tracepoint nodes=\"1\" id=\"5\" seq=\"4\"/>"
        "<tracepoint nodes=\"1\" id=\"9\" seq=\"0\"/></response>"));
    QVERIFY(all->merge(nullptr, next.data()));
    QCOMPARE(listSummary(*all), QStringList({"5/3@0-1:x,y,z", "5/4@0-1:x", "9/0@1:"}));
}

void TestTracepointResponse::listMergeKeepsProcessOrder()
{
    // When a process's latest hit is the last one, its next hit is appended
    // even though an earlier hit of the same pass exists.
    TracepointsResponse list;
    // The list starts empty, so both hits are appended in order. Process 3 then has its latest hit
    // at the end of the list.
    ListPtr first = fromText<TracepointsResponse>(QStringLiteral(
        "<response name=\"tracepoints\"><tracepoint nodes=\"0\" id=\"1\" seq=\"1\"/>"
        "<tracepoint nodes=\"2-3\" id=\"1\" seq=\"2\"/></response>"));
    QVERIFY(list.merge(nullptr, first.data()));
    // Processes 3 and 4 find no hit after the one that already holds process 3, so theirs is
    // appended. Process 5 is in no hit yet, so the search starts at the front and it joins the
    // first hit, giving "0,5".
    ListPtr late = fromText<TracepointsResponse>(QStringLiteral(
        "<response name=\"tracepoints\"><tracepoint nodes=\"3-4\" id=\"1\" seq=\"1\"/>"
        "<tracepoint nodes=\"5\" id=\"1\" seq=\"1\"/></response>"));
    QVERIFY(list.merge(nullptr, late.data()));
    QCOMPARE(listSummary(list), QStringList({"1/1@0,5:", "1/2@2-3:", "1/1@3-4:"}));
    // Neither reply names processes on its root element, so this set comes from the hits
    // themselves.
    QCOMPARE(list.processes().toString(), QStringLiteral("0,2-5"));
    QVERIFY(list.path().isEmpty());
}

// The test class is defined in this source file, so the moc output must be included after it.
// Without that include the class's meta-object code would be missing at link time.
CORVETH_TEST_GUILESS_MAIN(TestTracepointResponse)
#include "tst_tracepointresponse.moc"
