// Number lists and the records of array replies: the two conversions, runs
// and blocks with their copies, and a recorded array reply read and written
// back.

#include "datafixtures.h"
#include "protocol/replies/arrayresponse.h"
#include "protocol/replies/numberlist.h"
#include "testmain.h"

#include <QTest>

#include <limits>

using namespace DataFixtures;

// Makes the vector type known to Qt's meta-type system, which the addColumn and QFETCH of
// readNumbers go through.
Q_DECLARE_METATYPE(IndexVector)

class TestArrayResponse : public QObject
{
    Q_OBJECT

private slots:
    void writeNumbers();
    // The _data suffix ties this slot to readNumbers: QTest runs it first, then calls readNumbers
    // once for each row.
    void readNumbers_data();
    void readNumbers();
    void allBitsSet();
    void runsAndBlocks();
    void arrayReply();
};

void TestArrayResponse::writeNumbers()
{
    QCOMPARE(numberListToString(BoundVector{ 3, -1, 12 }), QStringLiteral("3,-1,12"));
    QCOMPARE(numberListToString(BoundVector{}), QString());
    QCOMPARE(numberListToString(IndexVector{ 7 }), QStringLiteral("7"));
    // 5000000000 lies above 4294967295, the largest 32-bit number, so a conversion cut to 32 bits
    // would give 705032704 instead.
    QCOMPARE(numberListToString(IndexVector{ Q_UINT64_C(5000000000) }), QStringLiteral("5000000000"));
    bool all = false;
    QCOMPARE(numberListFromString<IndexVector>(QStringLiteral("5000000000"), &all), IndexVector{ Q_UINT64_C(5000000000) });
    QVERIFY(all);
    // Every vector reads back as written.
    const BoundVector bounds{ std::numeric_limits<qint64>::min(), -7, 0, std::numeric_limits<qint64>::max() };
    QCOMPARE(numberListFromString<BoundVector>(numberListToString(bounds), &all), bounds);
    QVERIFY(all);
}

void TestArrayResponse::readNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<IndexVector>("numbers");
    QTest::addColumn<bool>("allConverted");
    // An empty piece still takes a place as 0, so the 3 stays third; only the flag tells it from a
    // written 0.
    QTest::newRow("empty piece") << QStringLiteral("1,,3") << IndexVector{ 1, 0, 3 } << false;
    QTest::newRow("trailing comma") << QStringLiteral("1,2,") << IndexVector{ 1, 2, 0 } << false;
    // Empty text counts as one empty piece, so it gives a single 0 and not the empty vector that
    // is written as the same text.
    QTest::newRow("empty text") << QString() << IndexVector{ 0 } << false;
    QTest::newRow("blank after comma") << QStringLiteral("4, 5") << IndexVector{ 4, 5 } << true;
    // This is 2^63, one above the largest qint64. It would fit an unsigned element, yet it is
    // refused: the accepted range is the signed one, for index vectors too.
    QTest::newRow("out of range") << QStringLiteral("9223372036854775808") << IndexVector{ 0 } << false;
    // Only decimal digits count, so the 0x prefix spoils its piece, while the pieces after it are
    // still read.
    QTest::newRow("not a number") << QStringLiteral("0x10,2") << IndexVector{ 0, 2 } << false;
}

void TestArrayResponse::readNumbers()
{
    QFETCH(QString, text);
    QFETCH(IndexVector, numbers);
    QFETCH(bool, allConverted);
    // Starts as the opposite of the expected flag, so a reader that never sets it fails the
    // comparison below.
    bool all = !allConverted;
    QCOMPARE(numberListFromString<IndexVector>(text, &all), numbers);
    QCOMPARE(all, allConverted);
    QCOMPARE(numberListFromString<IndexVector>(text), numbers);
}

void TestArrayResponse::allBitsSet()
{
    const quint64 none = std::numeric_limits<quint64>::max();
    // Index elements are written as signed numbers, so 18446744073709551615 becomes -1; reading -1
    // into an index vector sets all 64 bits again.
    QCOMPARE(numberListToString(IndexVector{ none, 2 }), QStringLiteral("-1,2"));
    QCOMPARE(numberListFromString<IndexVector>(QStringLiteral("-1")), IndexVector{ none });
    QCOMPARE(numberListFromString<BoundVector>(QStringLiteral("-1")), BoundVector{ -1 });
}

void TestArrayResponse::runsAndBlocks()
{
    // A run of three blank cells, (0,0) to (0,2) with both ends included. It carries a count and
    // no value text.
    const ArrayRun blank(IndexVector{ 0, 0 }, IndexVector{ 0, 2 }, 3, true);
    QCOMPARE(blank.blankCount(), 3);
    QCOMPARE(blank.values().cachedCount(), 0);
    QVERIFY(blank.values().text().isNull());
    QVERIFY(blank.columnOrder());

    // The two flags are the ", " separator and quoting, in this order.
    const ArrayValues values(QStringLiteral("1, 2, 3"), true, false);
    QCOMPARE(values.count(), 3);
    const ArrayRun run(IndexVector{ 1, 0 }, IndexVector{ 1, 2 }, values, false);
    // -1 means that the values have not been counted, unlike the 0 of the blank run, where there
    // is nothing to count.
    QCOMPARE(run.values().cachedCount(), -1);
    const ArrayRun copy(run);
    QCOMPARE(copy.start(), run.start());
    QCOMPARE(copy.end(), run.end());
    QCOMPARE(copy.blankCount(), 0);
    QCOMPARE(copy.columnOrder(), false);
    // Copying must not force a count; the copy works it out from the text when count() is called.
    QCOMPARE(copy.values().cachedCount(), -1);
    QCOMPARE(copy.values().count(), 3);
    QCOMPARE(ArrayValues(QStringLiteral("1,2"), true, false).count(), 1);  // ", " is the separator
    // A quote inside a value is doubled, so b"c is packed as "b""c" and its end stays
    // recognizable.
    QCOMPARE(ArrayValues(QStringList{ QStringLiteral("a"), QStringLiteral("b\"c") }, false, true).packedText(),
             QStringLiteral("\"a\",\"b\"\"c\""));

    ArrayBlock block(2, IndexVector{ 0, 0 }, IndexVector{ 1, 2 });
    block.addRun(blank);
    ArrayBlock copied(block);
    copied.addRun(run);
    // The run added to the copy must not show up in the block it was copied from.
    QCOMPARE(block.runs().size(), 1);
    QCOMPARE(copied.runs().size(), 2);
    QCOMPARE(copied.rank(), 2);
}

void TestArrayResponse::arrayReply()
{
    QExplicitlySharedDataPointer<ArrayResponse> reply = fromFixture<ArrayResponse>("array_rank0.xml");
    QVERIFY(reply && !reply->isEmpty());
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    QCOMPARE(reply->origin(), (IndexVector{ 0, 0 }));
    QCOMPARE(reply->extents(), (IndexVector{ 2, 3 }));
    QCOMPARE(reply->evaluatedMins(), (BoundVector{ 0, -1 }));
    QCOMPARE(reply->evaluatedMaxs(), (BoundVector{ 1, Q_INT64_C(5000000000) }));
    QVERIFY(!reply->zColumnMajor());
    QCOMPARE(reply->visible().size(), 2);
    QCOMPARE(reply->visible().at(1).toString(), QStringLiteral("0-2"));
    QCOMPARE(reply->blocks().size(), 2);
    const ArrayBlock &first = reply->blocks().at(0);
    // The end corner is inclusive: extents of 2 and 3 from origin 0 end at index (1,2).
    QCOMPARE(first.to(), (IndexVector{ 1, 2 }));
    QCOMPARE(first.runs().size(), 2);
    QCOMPARE(first.runs().at(0).values().text(), QStringLiteral("1,2,3"));
    QCOMPARE(first.runs().at(0).values().count(), 3);
    QCOMPARE(first.runs().at(1).blankCount(), 3);
    const ArrayRun &quoted = reply->blocks().at(1).runs().at(0);
    QCOMPARE(reply->blocks().at(1).rank(), 1);
    QVERIFY(quoted.values().quoted() && quoted.values().commaSpace() && quoted.columnOrder());
    // The text is kept packed, with its quotes and doubled quotes, and the comma in "a, b" belongs
    // to a value.
    QCOMPARE(quoted.values().text(), QStringLiteral("\"a, b\", \"c\"\"d\""));

    const QString text = reply->toString();
    QVERIFY(text.contains(QStringLiteral("evaluatedmaxs=\"1,5000000000\"")));
    QVERIFY(text.contains(QStringLiteral("zcolumnmajor=\"no\"")));
    // Blank cells are written as the count b alone, without value text.
    QVERIFY(text.contains(QStringLiteral("<e s=\"1,0\" e=\"1,2\" b=\"3\"/>")));
    QExplicitlySharedDataPointer<ArrayResponse> back = roundTrip(*reply);
    QVERIFY(back);
    QCOMPARE(back->toString(), text);
    QCOMPARE(back->blocks().at(1).runs().at(0).values().text(), quoted.values().text());
}

CORVETH_TEST_GUILESS_MAIN(TestArrayResponse)
#include "tst_arrayresponse.moc"
