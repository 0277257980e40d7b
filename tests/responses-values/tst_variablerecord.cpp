// Variable records: merged across processes, compared, collapsed, emptied
// and refilled as the views do, and the 24-bucket summary of their values.

#include "protocol/replies/statisticsresponse.h"
#include "protocol/replies/value.h"
#include "protocol/replies/variable.h"
#include "protocol/replies/variablesresponse.h"
#include "testmain.h"
#include "valuesfixtures.h"

#include <QTest>

using namespace ValuesFixtures;

namespace {

// "text[ranks]" for every value of the record, values by text first.
QString signature(const Variable &variable)
{
    // Puts values and members into one string, such as "1[0-1] 2[3] 10[2]", so that a single
    // comparison covers the texts, their order and who holds them. It works for ranks and threads
    // alike, as members() covers both.
    QStringList parts;
    for (const Value *value : variable.allValues())
        parts << QStringLiteral("%1[%2]").arg(value->text(), value->members().toString());
    return parts.join(QLatin1Char(' '));
}

Variable scalar(const QString &name, const QString &text, const ProcessSet &threads = ProcessSet())
{
    // The null children make this a plain value and not an aggregate, and the constructor creates
    // exactly the one value fetched on the next line.
    Variable variable(name, 0, QNaturalString(text), nullptr, QString(), QString(), 0, PointerNotPointer);
    auto *value = variable.allValues().first();
    value->setThreads(threads);
    return variable;
}

} // namespace

// Checks a variable as a container of values: merging groups members by value text, while views
// empty and refill the record. The summary spreads members over 24 buckets by their position in a
// process set, each bucket holding a numeric range or an error mark. signature() and scalar()
// serve the slots as a compact view of a record and as a quick way to build one.
class TestVariableRecord : public QObject
{
    Q_OBJECT

private slots:
    void mergeAnswers();
    void duplicateValueText();
    void aggregatesStaySideBySide();
    void notEqual_data();
    void notEqual();
    void collapse_data();
    void collapse();
    void takeAndClear();
    void logical_data();
    void logical();
    void fillBucket_data();
    void fillBucket();
    void buckets_data();
    void buckets();
    void fillSummary();
    void missingName();
    void wholeReply();
};

void TestVariableRecord::mergeAnswers()
{
    const auto merged = fromFixture<VariablesResponse>("variables_pointer_rank0.xml");
    const auto other = fromFixture<VariablesResponse>("variables_pointer_rank1.xml");
    QVERIFY(merged && other);
    QVERIFY(merged->merge(nullptr, other.data()));
    const Variable *n = merged->findVariable(QStringLiteral("n"));
    QVERIFY(n);
    // Natural order: 2 before 10.
    QCOMPARE(signature(*n), QStringLiteral("1[0-1] 2[3] 10[2]"));
    const QString xml = written(*n);
    QVERIFY(xml.indexOf(QLatin1String(">2<")) < xml.indexOf(QLatin1String(">10<")));
    Variable read;
    QVERIFY(readRecord(xml, &read));
    QCOMPARE(signature(read), signature(*n));
    // The tag of the record is not touched by merging its values.
    QCOMPARE(merged->findVariable(QStringLiteral("p"))->tag(), 4);
}

void TestVariableRecord::duplicateValueText()
{
    Variable variable;
    QVERIFY(readRecord(QStringLiteral("<variable><name>v</name><value ranks=\"0\"><scalar>1</scalar></value>"
                                      "<value ranks=\"5\"><scalar>1</scalar></value></variable>"),
                       &variable));
    // Reading does not merge: the second value with the text 1 replaces the first, so rank 0 is
    // gone and only rank 5 is left.
    QCOMPARE(signature(variable), QStringLiteral("1[5]"));
}

void TestVariableRecord::aggregatesStaySideBySide()
{
    const auto children = fromFixture<VariablesResponse>("variables_pointer_rank0.xml");
    Variable one(QStringLiteral("s"), 0, QNaturalString(QStringLiteral("{...}")), new VariablesResponse(*children),
                 QString(), QString(), 0, PointerNotPointer);
    Variable two(QStringLiteral("s"), 0, QNaturalString(QStringLiteral("{...}")), new VariablesResponse(*children),
                 QString(), QString(), 0, PointerNotPointer);
    // Text and children are equal on both sides, yet the aggregates are not folded into one, as
    // equal scalars would be. They are also kept apart from values(), which stays empty.
    QVERIFY(one.merge(two));
    QCOMPARE(int(one.aggregates().size()), 2);
    QVERIFY(one.values().empty());
}

void TestVariableRecord::notEqual_data()
{
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<bool>("notEqual");
    QTest::newRow("equal") << QStringLiteral("3") << QStringLiteral("3") << false;
    QTest::newRow("different") << QStringLiteral("3") << QStringLiteral("4") << true;
    // A record without a scalar is compared as if its text were empty, so it equals an empty text
    // and differs from any other.
    QTest::newRow("no scalar against empty") << QString() << QString(QLatin1String("")) << false;
    QTest::newRow("no scalar against text") << QString() << QStringLiteral("4") << true;
}

void TestVariableRecord::notEqual()
{
    QFETCH(QString, mine);
    QFETCH(QString, theirs);
    QFETCH(bool, notEqual);
    // A null column stands for a record with no value at all; an empty one would give a record
    // whose value has an empty text.
    Variable a = mine.isNull() ? Variable() : scalar(QStringLiteral("v"), mine);
    const Variable b = scalar(QStringLiteral("v"), theirs);
    a.mergeNotEqual(b);
    QCOMPARE(a.isNotEqual(), notEqual);
    // Once set it stays; the other's flag carries over.
    Variable c = scalar(QStringLiteral("v"), QStringLiteral("3"));
    Variable d = scalar(QStringLiteral("v"), QStringLiteral("3"));
    d.setNotEqual(true);
    // Both texts are 3, so the flag on c can only come from d and not from the comparison.
    c.mergeNotEqual(d);
    QVERIFY(c.isNotEqual());
}

void TestVariableRecord::collapse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("collapsed");
    // Dots mean that the text shows only part of the aggregate, so a placeholder takes its place.
    // An empty text gets the same placeholder, and a complete text is kept.
    QTest::newRow("dots") << QStringLiteral("{a = 1, ...}") << QStringLiteral("<aggregate value>");
    QTest::newRow("empty") << QString(QLatin1String("")) << QStringLiteral("<aggregate value>");
    QTest::newRow("plain") << QStringLiteral("{a = 1}") << QStringLiteral("{a = 1}");
}

void TestVariableRecord::collapse()
{
    QFETCH(QString, text);
    QFETCH(QString, collapsed);
    Variable variable(QStringLiteral("s"), 0, QNaturalString(text), new VariablesResponse, QString(), QString(), 0,
                      PointerNotPointer);
    variable.collapseAggregates();
    QCOMPARE(int(variable.aggregates().size()), 1);
    QCOMPARE(variable.aggregates().front()->text(), collapsed);
    // The children go in every row, also where the text stays as it was.
    QVERIFY(!variable.aggregates().front()->hasChildren());
}

void TestVariableRecord::takeAndClear()
{
    Variable source = scalar(QStringLiteral("v"), QStringLiteral("5"), ProcessSet(1));
    source.setStatistics(std::make_unique<StatisticsResponse>());
    source.setChanged(true);
    source.fillBucket(3);
    Variable target = scalar(QStringLiteral("w"), QStringLiteral("9"));
    target.setTag(7);
    // The old value 9 is deleted first, so the signature below shows only what was taken over.
    target.deleteValues();
    target.takeValuesFrom(source);
    QCOMPARE(signature(target), QStringLiteral("5[1]"));
    // Name and tag identify the target and stay, while values, statistics, changed flag and
    // summary come from the source.
    QCOMPARE(target.name(), QStringLiteral("w"));
    QCOMPARE(target.tag(), 7);
    QVERIFY(target.isChanged());
    QVERIFY(target.statistics());
    QVERIFY(target.summary().buckets().at(3).minMaxSet);
    // The values are moved, not copied: the source ends up without values and statistics.
    QVERIFY(!source.hasValues());
    QVERIFY(!source.statistics());
    QCOMPARE(target.threads(), ProcessSet(1));

    target.clear();
    QVERIFY(target.name().isNull());
    QCOMPARE(target.tag(), 0);
    QVERIFY(!target.hasValues());
    QVERIFY(target.summary().buckets().isEmpty());
    // Clearing drops the buckets but leaves the lowest text of the summary, here the 5 taken over
    // from the source.
    QCOMPARE(target.summary().minText(), QStringLiteral("5"));
}

void TestVariableRecord::logical_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("logical");
    QTest::addColumn<int>("number");
    QTest::newRow("true") << QStringLiteral("true") << true << 1;
    QTest::newRow(".TRUE.") << QStringLiteral(".TRUE.") << true << 1;
    QTest::newRow("FALSE") << QStringLiteral("FALSE") << true << 0;
    QTest::newRow(".false.") << QStringLiteral(".false.") << true << 0;
    QTest::newRow("yes") << QStringLiteral("yes") << false << 0;
}

void TestVariableRecord::logical()
{
    QFETCH(QString, text);
    QFETCH(bool, logical);
    QFETCH(int, number);
    // Starts at -1 so that the row "yes" proves that the number is set to 0 even when the text is
    // refused.
    int value = -1;
    QCOMPARE(Variable::logicalValue(text, &value), logical);
    QCOMPARE(value, number);
}

void TestVariableRecord::fillBucket_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal") << QStringLiteral("-2.5") << true << -2.5;
    // Only the leading number is used, 0x1f = 31; the remark behind it does not turn the bucket
    // into an error.
    QTest::newRow("hex with comment") << QStringLiteral("0x1f <buffer>") << true << 31.0;
    QTest::newRow("logical") << QStringLiteral(".true.") << true << 1.0;
    QTest::newRow("word") << QStringLiteral("pending") << false << 0.0;
}

void TestVariableRecord::fillBucket()
{
    QFETCH(QString, text);
    QFETCH(bool, number);
    QFETCH(double, value);
    Variable variable = scalar(QStringLiteral("v"), text);
    variable.fillBucket(5);
    // Filling one bucket creates all 24, so the others can be read by index and are simply unset.
    QCOMPARE(variable.summary().buckets().size(), 24);
    const SummaryBucket &bucket = variable.summary().buckets().at(5);
    QCOMPARE(bucket.minMaxSet, number);
    // For a record with a value the two marks exclude each other: a number sets the range, any
    // other text sets the error.
    QCOMPARE(bucket.errors, !number);
    if (number)
        QCOMPARE(bucket.min, value);
    // The texts are kept as they were given, even where no number could be read from them.
    QCOMPARE(variable.summary().minText(), text);
    QCOMPARE(variable.summary().maxText(), text);

    // A record without values marks its bucket as an error; a bucket
    // outside 0 to 23 changes nothing.
    Variable empty;
    empty.fillBucket(0);
    QVERIFY(empty.summary().buckets().at(0).errors);
    Variable outside = scalar(QStringLiteral("v"), text);
    outside.fillBucket(24);
    QVERIFY(outside.summary().buckets().isEmpty());
}

void TestVariableRecord::buckets_data()
{
    QTest::addColumn<QString>("all");
    QTest::addColumn<QList<int>>("members");
    QTest::addColumn<QList<int>>("buckets");
    // A bucket is the member's position in the set times 24, divided by the size and rounded down:
    // 50 * 24 / 100 = 12 and 99 * 24 / 100 = 23.
    QTest::newRow("hundred") << QStringLiteral("0-99") << QList<int>{ 0, 50, 99 } << QList<int>{ 0, 12, 23 };
    QTest::newRow("ten") << QStringLiteral("0-9") << QList<int>{ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }
                         << QList<int>{ 0, 2, 4, 7, 9, 12, 14, 16, 19, 21 };
    // The position counts and not the member's number: 20 is second of three, so 1 * 24 / 3 = 8.
    // 25 is not in the set and gives -1.
    QTest::newRow("gaps") << QStringLiteral("10,20,30") << QList<int>{ 10, 20, 30, 25 } << QList<int>{ 0, 8, 16, -1 };
}

void TestVariableRecord::buckets()
{
    QFETCH(QString, all);
    QFETCH(QList<int>, members);
    QFETCH(QList<int>, buckets);
    const ProcessSet set(all);
    for (int i = 0; i < members.size(); ++i)
        QCOMPARE(Variable::bucketOf(members.at(i), set), buckets.at(i));
}

void TestVariableRecord::fillSummary()
{
    // The first value belongs to threads 0 to 4 and the second to 5 to 9. The third belongs to 10,
    // 11 and 99, of which 99 lies outside the set summarised below.
    Variable variable = scalar(QStringLiteral("v"), QStringLiteral("3"), ProcessSet(0, 5));
    Variable more = scalar(QStringLiteral("v"), QStringLiteral("7"), ProcessSet(5, 10));
    Variable word = scalar(QStringLiteral("v"), QStringLiteral("n/a"), ProcessSet(QStringLiteral("10-11,99")));
    QVERIFY(variable.merge(more));
    QVERIFY(variable.merge(word));
    variable.fillSummary(ProcessSet(0, 12));
    const QVector<SummaryBucket> &buckets = variable.summary().buckets();
    QCOMPARE(buckets.size(), 24);
    QCOMPARE(buckets.at(0).min, 3.0);            // member 0
    // With 12 members each position moves on by two buckets: member 6 falls in bucket 12 and
    // member 11 in bucket 22, while odd buckets such as 1 stay unset.
    QCOMPARE(buckets.at(Variable::bucketOf(6, ProcessSet(0, 12))).max, 7.0);
    QVERIFY(buckets.at(Variable::bucketOf(11, ProcessSet(0, 12))).errors);
    QVERIFY(!buckets.at(1).minMaxSet);           // no member falls there
    QCOMPARE(variable.summary().minText(), QStringLiteral("3"));
    // The text "n/a" marks its bucket as an error but does not take part in the lowest and highest
    // texts.
    QCOMPARE(variable.summary().maxText(), QStringLiteral("7"));
}

void TestVariableRecord::missingName()
{
    Variable variable;
    QVERIFY(readRecord(QStringLiteral("<variable><tag>x</tag></variable>"), &variable));
    QVERIFY(variable.name().isNull());
    // A tag that is not a number reads as 0 without failing the record.
    QCOMPARE(variable.tag(), 0);
    // The name element is written even for a null name.
    QVERIFY(written(variable).contains(QLatin1String("<name")));
}

void TestVariableRecord::wholeReply()
{
    const auto reply = fromFixture<VariablesResponse>("variables_pointer_rank1.xml");
    QVERIFY(reply);
    // Rank 2 of 0-3 falls in bucket 12 of every record.
    reply->fillBucket(2, ProcessSet(0, 4));
    const Variable *p = reply->findVariable(QStringLiteral("p"));
    const Variable *n = reply->findVariable(QStringLiteral("n"));
    // The pointer text 0x602010 is read as hexadecimal, so addresses are summarised like other
    // numbers.
    QCOMPARE(p->summary().buckets().at(12).min, double(0x602010));
    QCOMPARE(n->summary().buckets().at(12).min, 1.0);
    // A rank outside the set fills nothing.
    reply->fillBucket(9, ProcessSet(0, 4));
    // Bucket 0 is looked at because a missing member must not be taken for position 0.
    QVERIFY(!n->summary().buckets().at(0).minMaxSet);

    // Summaries over the threads of all records.
    Variable threaded = scalar(QStringLiteral("t"), QStringLiteral("4"), ProcessSet(0, 2));
    VariablesResponse threads;
    threads.appendVariable(new Variable(threaded));
    // No set is passed, so the threads of the records make it up: 0 and 1 here, which puts thread
    // 1 in bucket 1 * 24 / 2 = 12.
    threads.fillSummary();
    QCOMPARE(threads.variableAt(0)->summary().buckets().at(12).max, 4.0);
    QCOMPARE(threads.variableAt(0)->summary().minText(), QStringLiteral("4"));
}

CORVETH_TEST_GUILESS_MAIN(TestVariableRecord)
#include "tst_variablerecord.moc"
