// Array replies: answers of two processes read through the reply factory
// and merged into one, cut to the requested window; packed runs of values;
// array definitions written and read back.

#include "protocol/replies/arraydefinitionresponse.h"
#include "protocol/replies/arrayresponse.h"
#include "testmain.h"
#include "valuesfixtures.h"

#include <QTest>

#include <limits>

using namespace ValuesFixtures;

// Checks array replies by building ArrayResponse objects from XML text or by hand and comparing
// their windows, blocks, runs and index corners with expected values. Slots ending in _data fill a
// table, and the slot of the same name without that ending runs once per row, taking its values by
// column name with QFETCH. The merge tests read two parts, change the first by merging the second
// into it, and look at the result as short range text. Several tests then pass the reply through
// roundTrip, so writing and reading are checked along with the values. Declaring the metatype lets
// IndexVector be a column type in those tables.
Q_DECLARE_METATYPE(IndexVector)

namespace {

// Fills the window into a fixture that is a template: the placeholders for origin and extent are
// replaced before the text is parsed. Parts meant for one merge are given the same origin and
// extent. Callers test the returned pointer before they use it.
QExplicitlySharedDataPointer<ArrayResponse> part(const char *fixture, int origin, int extent)
{
    QString xml = text(fixture);
    xml.replace(QLatin1String("{origin}"), QString::number(origin));
    xml.replace(QLatin1String("{extent}"), QString::number(extent));
    return ReplyFixtures::fromText<ArrayResponse>(xml);
}

// Turns the blocks into text such as "2-4 5-7" in the order in which blocks() lists them, so one
// comparison checks number, bounds and order. Just the first dimension is shown.
QString blockRanges(const ArrayResponse &reply)
{
    QStringList ranges;
    for (const ArrayBlock &block : reply.blocks())
        ranges << QStringLiteral("%1-%2").arg(block.from().value(0)).arg(block.to().value(0));
    return ranges.join(QLatin1Char(' '));
}

} // namespace

class TestArrayReplies : public QObject
{
    Q_OBJECT

private slots:
    void mergeWindow_data();
    void mergeWindow();
    void mergeIntoEmpty();
    void mergeWithoutVisible();
    void packedValues_data();
    void countOfAPackedText_data();
    void countOfAPackedText();
    void packedValues();
    void blankRun();
    void runSlices();
    void largeIndices();
    void indicesWithoutBlocks();
    void definition();
};

// The two parts together cover indices 0 to 9 in the blocks 0-1, 2-4, 5-7 and 8-9. With origin 8
// and extent 5 just 8 and 9 lie at or above the origin, so the row expects the last five indices,
// 5-9.
void TestArrayReplies::mergeWindow_data()
{
    QTest::addColumn<int>("origin");
    QTest::addColumn<int>("extent");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("blocks");
    QTest::addColumn<IndexVector>("lowest");
    QTest::addColumn<IndexVector>("highest");
    // Expected as the highest index wherever the visible range reaches 9, the end of the data. A
    // window that stops earlier gives a real number, as 6 in the first row.
    const quint64 none = std::numeric_limits<quint64>::max();
    // Origin 2 and extent 5 ask for 2 to 6. Block 5-7 stays because 5 and 6 are visible, while 0-1
    // and 8-9 do not touch the window.
    QTest::newRow("window inside") << 2 << 5 << QStringLiteral("2-6") << QStringLiteral("2-4 5-7")
                                   << IndexVector{ 2 } << IndexVector{ 6 };
    // Too few indices at or above the origin: the last ones stay.
    QTest::newRow("window at the end") << 8 << 5 << QStringLiteral("5-9") << QStringLiteral("5-7 8-9")
                                       << IndexVector{ 5 } << IndexVector{ none };
    // An extent beyond the ten indices is cut to what is there, so nothing is dropped.
    QTest::newRow("window larger") << 0 << 20 << QStringLiteral("0-9") << QStringLiteral("0-1 2-4 5-7 8-9")
                                   << IndexVector{ 0 } << IndexVector{ none };
}

void TestArrayReplies::mergeWindow()
{
    QFETCH(int, origin);
    QFETCH(int, extent);
    QFETCH(QString, visible);
    QFETCH(QString, blocks);
    QFETCH(IndexVector, lowest);
    QFETCH(IndexVector, highest);
    const auto merged = part("array_part_rank0.xml", origin, extent);
    const auto other = part("array_part_rank1.xml", origin, extent);
    QVERIFY(merged && other);
    // The merge changes the object it is called on; the other part is passed as a plain pointer
    // and stays owned by its shared pointer.
    QVERIFY(merged->merge(nullptr, other.data()));
    QCOMPARE(merged->visible().value(0).toString(), visible);
    // Blocks wholly outside what stays visible are dropped, the others kept
    // whole.
    QCOMPARE(blockRanges(*merged), blocks);
    QCOMPARE(merged->processes(), ProcessSet(0, 2));
    QCOMPARE(merged->lowestIndices(), lowest);
    QCOMPARE(merged->highestIndices(), highest);

    // The cut window has to survive writing: the reread reply must show the same kept blocks, not
    // the ones read from the fixtures.
    const auto again = roundTrip(*merged);
    QVERIFY(again);
    QCOMPARE(blockRanges(*again), blocks);
    QCOMPARE(again->visible(), merged->visible());
    QVERIFY(again->zColumnMajor());
}

// A default-constructed reply works as the start of a merge: it takes window, column order, blocks
// and processes from the first answer. For origin 0 and extent 5 these are the blocks 0-1 and 2-4.
void TestArrayReplies::mergeIntoEmpty()
{
    ArrayResponse merged;
    const auto answer = part("array_part_rank0.xml", 0, 5);
    QVERIFY(merged.merge(nullptr, answer.data()));
    QCOMPARE(blockRanges(merged), QStringLiteral("0-1 2-4"));
    QCOMPARE(merged.origin(), IndexVector{ 0 });
    QCOMPARE(merged.extents(), IndexVector{ 5 });
    QVERIFY(merged.zColumnMajor());
    // Everything but the evaluated range.
    QVERIFY(merged.evaluatedMins().isEmpty());
    QVERIFY(merged.evaluatedMaxs().isEmpty());
    QCOMPARE(merged.processes(), ProcessSet(0));

    // An empty answer only adds its header.
    ArrayResponse empty;
    // This reply has neither blocks nor a visible range, and merging it still succeeds. That
    // differs from mergeWithoutVisible, where an answer that does carry blocks is refused.
    empty.setProcesses(ProcessSet(7));
    QVERIFY(merged.merge(nullptr, &empty));
    QCOMPARE(blockRanges(merged), QStringLiteral("0-1 2-4"));
    QCOMPARE(merged.processes(), ProcessSet(QStringLiteral("0,7")));
}

// A refused merge must leave its target as it was, so blocks and processes are compared after the
// call has returned false.
void TestArrayReplies::mergeWithoutVisible()
{
    const auto merged = part("array_part_rank0.xml", 0, 5);
    QString xml = text("array_part_rank1.xml");
    // The element is removed by its exact text. If the fixture spelled it differently, it would
    // stay in and the merge would not be refused. The placeholders are filled here because part()
    // gives no access to the text.
    xml.replace(QLatin1String("<visible index=\"0\">5-9</visible>"), QString());
    xml.replace(QLatin1String("{origin}"), QLatin1String("0")).replace(QLatin1String("{extent}"), QLatin1String("5"));
    const auto other = ReplyFixtures::fromText<ArrayResponse>(xml);
    QVERIFY(merged && other);
    QVERIFY(!merged->merge(nullptr, other.data()));
    QCOMPARE(blockRanges(*merged), QStringLiteral("0-1 2-4"));
    QCOMPARE(merged->processes(), ProcessSet(0));
}

void TestArrayReplies::packedValues_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QStringList>("values");
    // The separator inside the first quoted piece belongs to the value, and the doubled quote in
    // the second stands for one: the results are a,b and c"d.
    QTest::newRow("quoted") << QStringLiteral("<e s=\"0\" e=\"1\" q=\"&quot;\">\"a,b\",\"c\"\"d\"</e>")
                            << QStringList({ QStringLiteral("a,b"), QStringLiteral("c\"d") });
    QTest::newRow("comma space") << QStringLiteral("<e s=\"0\" e=\"2\" d=\", \">1, 2, 3</e>")
                                 << QStringList({ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") });
    // Two separators in a row enclose an empty value. Dropping it would leave two values for the
    // three indices 0 to 2 and shift the last one.
    QTest::newRow("empty piece") << QStringLiteral("<e s=\"0\" e=\"2\">1,,3</e>")
                                 << QStringList({ QStringLiteral("1"), QString(), QStringLiteral("3") });
    // A run over the single index 0 has one value even without text. QString treats null and empty
    // as equal, so either form matches.
    QTest::newRow("no text") << QStringLiteral("<e s=\"0\" e=\"0\"/>") << QStringList({ QString() });
}

void TestArrayReplies::packedValues()
{
    QFETCH(QString, element);
    QFETCH(QStringList, values);
    const auto reply = ReplyFixtures::fromText<ArrayResponse>(
        QStringLiteral("<response name=\"array\" origin=\"0\" extents=\"3\"><visible index=\"0\">0-2</visible>"
                       "<block from=\"0\" to=\"2\" rank=\"0\">%1</block></response>")
            .arg(element));
    QVERIFY(reply);
    QCOMPARE(reply->blocks().size(), 1);
    QCOMPARE(reply->blocks().first().runs().size(), 1);
    // valueTexts() and valueCount() are asked of the same run, as the split values and the
    // reported number must agree.
    const ArrayRun run = reply->blocks().first().runs().first();
    QCOMPARE(run.valueTexts(), values);
    QCOMPARE(run.valueCount(), values.size());
    // Written and read again, the same values.
    const auto again = roundTrip(*reply);
    QCOMPARE(again->blocks().first().runs().first().valueTexts(), values);
}

// The count of a packed text, asked before its values are split out: a
// separator inside a quoted value is part of the value.
void TestArrayReplies::countOfAPackedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("commaSpace");
    QTest::addColumn<bool>("quoted");
    QTest::addColumn<int>("count");
    QTest::newRow("plain") << QStringLiteral("1,2,3") << false << false << 3;
    QTest::newRow("comma space") << QStringLiteral("1, 2") << true << false << 2;
    QTest::newRow("quoted commas") << QStringLiteral("\"a,b\",\"c\"") << false << true << 2;
    QTest::newRow("quoted comma space") << QStringLiteral("\"x, y\", \"z\"") << true << true << 2;
    // Doubled quotes do not end the value, so the comma after "hi" is not counted. The closing
    // pair of quotes is an empty second value, which makes 2.
    QTest::newRow("doubled quotes") << QStringLiteral("\"say \"\"hi, there\"\"\",\"\"") << false << true << 2;
    // All three commas lie between the quotes; counting separators alone would give 4.
    QTest::newRow("one quoted") << QStringLiteral("\",,,\"") << false << true << 1;
}

void TestArrayReplies::countOfAPackedText()
{
    QFETCH(QString, text);
    QFETCH(bool, commaSpace);
    QFETCH(bool, quoted);
    QFETCH(int, count);
    // This object is asked just for its count. The values are split from a second one, so the two
    // results are reached separately and must match.
    const ArrayValues values(text, commaSpace, quoted);
    QCOMPARE(values.count(), count);
    QCOMPARE(ArrayValues(text, commaSpace, quoted).values().size(), count);
}

void TestArrayReplies::blankRun()
{
    const auto reply = ReplyFixtures::fromText<ArrayResponse>(QStringLiteral(
        "<response name=\"array\"><block from=\"0\" to=\"3\" rank=\"2\"><e s=\"0\" e=\"3\" b=\"4\"/></block></response>"));
    QVERIFY(reply);
    const ArrayRun run = reply->blocks().first().runs().first();
    QCOMPARE(run.valueTexts(), QStringList({ QString(), QString(), QString(), QString() }));
    const QString written = reply->toString();
    // The run must be written back as a count of blanks. The leading space in the next check makes
    // it look for an attribute named m, not for a name that ends in m.
    QVERIFY(written.contains(QLatin1String("b=\"4\"")));
    QVERIFY(!written.contains(QLatin1String(" m=")));
    QVERIFY(written.contains(QLatin1String("zcolumnmajor=\"no\"")));
}

void TestArrayReplies::runSlices()
{
    // The first argument of slice() is a position within the run and the second a number of
    // values: slice(1, 2) gives b and c. Asking for ten from position 0 gives the four there are.
    const ArrayRun run(IndexVector{ 0 }, IndexVector{ 3 }, ArrayValues(QStringLiteral("a,b,c,d"), false, false), false);
    QCOMPARE(run.slice(1, 2).values(), QStringList({ QStringLiteral("b"), QStringLiteral("c") }));
    QCOMPARE(run.slice(0, 10).packedText(), QStringLiteral("a,b,c,d"));
    // A blank run makes only the empty values asked for.
    const ArrayRun blanks(IndexVector{ 0 }, IndexVector{ 9 }, 10, false);
    // Ten blanks have positions 0 to 9, so five asked for from 8 are cut to two. A start past the
    // end, such as 12, gives an empty list.
    QCOMPARE(blanks.slice(8, 5).values(), QStringList({ QString(), QString() }));
    QCOMPARE(blanks.slice(12, 5).values(), QStringList());
    // Packing quotes every value and doubles inner quotes.
    const ArrayValues quoted(QStringList({ QStringLiteral("x,y"), QStringLiteral("\"") }), true, true);
    // The lone quote character becomes four: an opening one, the doubled character and a closing
    // one.
    QCOMPARE(quoted.packedText(), QStringLiteral("\"x,y\", \"\"\"\""));
    QCOMPARE(ArrayValues(quoted.packedText(), true, true).values(), quoted.items());
}

void TestArrayReplies::largeIndices()
{
    ArrayResponse reply;
    // 3000000000 is above 2147483647, the largest signed 32-bit number, so a step through int on
    // the way to the text would spoil it.
    reply.setWindow(IndexVector{ Q_UINT64_C(3000000000) }, IndexVector{ 1 });
    QVERIFY(reply.toString().contains(QLatin1String("origin=\"3000000000\"")));
    // A dimension number far beyond any array's is passed over.
    const auto read = ReplyFixtures::fromText<ArrayResponse>(
        QStringLiteral("<response name=\"array\" origin=\"0\"><visible index=\"2000000000\">1</visible>"
                       "<visible index=\"0\">0</visible></response>"));
    QVERIFY(read);
    // The list holds the entry for dimension 0 alone. Growing it to fit the other number would
    // need 2000000001 entries.
    QCOMPARE(read->visible().size(), 1);
}

void TestArrayReplies::indicesWithoutBlocks()
{
    ArrayResponse reply;
    reply.setWindow(IndexVector{ 4, 5 }, IndexVector{ 2, 2 });
    // With a window but no visible range, the lowest index is 0 and the highest the largest
    // quint64 in each dimension. The round brackets matter: IndexVector(2, 0) is two zeros, while
    // braces would list the values 2 and 0.
    QCOMPARE(reply.lowestIndices(), IndexVector(2, 0));
    QCOMPARE(reply.highestIndices(), IndexVector(2, std::numeric_limits<quint64>::max()));
    // Without a window, the corners of the blocks.
    ArrayResponse corners;
    corners.addBlock(ArrayBlock(0, IndexVector{ 3, 1 }, IndexVector{ 4, 8 }));
    corners.addBlock(ArrayBlock(1, IndexVector{ 1, 2 }, IndexVector{ 9, 2 }));
    // Each dimension is taken by itself: the lowest are min(3, 1) and min(1, 2), the highest
    // max(4, 9) and max(8, 2), so a corner can mix two blocks. The extra brackets keep the macro
    // from splitting its arguments at the comma inside the braces.
    QCOMPARE(corners.lowestIndices(), (IndexVector{ 1, 1 }));
    QCOMPARE(corners.highestIndices(), (IndexVector{ 9, 8 }));
}

void TestArrayReplies::definition()
{
    const auto reply = fromFixture<ArrayDefinitionResponse>("array_definition_unbounded.xml");
    QVERIFY(reply);
    const ArrayDefinition d = reply->definition();
    QCOMPARE(d.dimensionCount, 2);
    QCOMPARE(d.depth, 1);
    QCOMPARE(d.baseType, QStringLiteral("std::vector<int>"));
    QCOMPARE(d.arrayType, int(ArrayDefinition::FortranArray));
    QVERIFY(d.valid);
    // An open upper bound is held as a special value and written as an asterisk, which the check
    // on the written text below confirms.
    QCOMPARE(d.dimensions[0].upperBound, ArrayDefinition::Unbounded);
    QVERIFY(d.dimensions[0].distributed);
    // Lower bounds may be negative, hence the signed type, unlike the unsigned indices of the
    // blocks.
    QCOMPARE(d.dimensions[1].lowerBound, qint64(-2));
    QVERIFY(!d.dimensions[1].distributed);
    QVERIFY(reply->toString().contains(QLatin1String("ub=\"*\"")));
    const auto again = roundTrip(*reply);
    QVERIFY(again);
    QCOMPARE(again->definition(), d);
}

// The moc file included next is needed because the class with Q_OBJECT is defined in a source file
// and not in a header.
CORVETH_TEST_GUILESS_MAIN(TestArrayReplies)
#include "tst_arrayreplies.moc"
