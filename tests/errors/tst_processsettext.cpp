/*
 * Checks how processSetToString() turns a set of process numbers into text: ranges, the length
 * limit, line wrapping, the stride wording and the total. A table of rows feeds one test body,
 * which calls the function twice per row, with and without the truncation flag. A limit or width
 * of 0 in the table leaves the text uncut and on one line. A separate test covers a set with an
 * elided total, whose text comes from the set itself whatever limit, width or stride is asked for.
 */
#include "gui/processsettext.h"
#include "testmain.h"

#include <QTest>

namespace {

// "0,4,...,44" style sets: count members from first, step apart.
ProcessSet spaced(int first, int step, int count)
{
    ProcessSet set;
    for (int i = 0; i < count; ++i)
        set.add(first + i * step);
    return set;
}

} // namespace

class TestProcessSetText : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void elidedSetKeepsItsOwnForm();
};

// Each row streams its values in the order of the addColumn() calls and text() fetches them by
// name, so a new column has to be added in all three places.
void TestProcessSetText::text_data()
{
    QTest::addColumn<ProcessSet>("set");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("wrapWidth");
    QTest::addColumn<bool>("useStride");
    QTest::addColumn<bool>("withTotal");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("truncated");

    const ProcessSet mixed(QStringLiteral("0-3,7"));
    QTest::newRow("empty") << ProcessSet() << 0 << 0 << true << true << "" << false;
    QTest::newRow("ranges and single") << mixed << 0 << 0 << false << false << "0-3,7" << false;
    // The limit is met once the text, commas included, is as long as maxLength: 0-3,7 has 5
    // characters, so limit 5 cuts the 7 and limit 6 keeps it. The total counts members, not
    // pieces: 0, 1, 2, 3 and 7 make 5.
    QTest::newRow("cut at the limit") << mixed << 5 << 0 << false << false << "0-3,..." << true;
    QTest::newRow("cut with total") << mixed << 5 << 0 << false << true << "0-3,... (5 total)" << true;
    QTest::newRow("limit not reached") << mixed << 6 << 0 << false << true << "0-3,7" << false;
    // The first piece is not exempt: 0-3 is 3 characters long, so at limit 3 only the dots remain.
    QTest::newRow("first piece reaches limit") << mixed << 3 << 0 << false << true << "... (5 total)" << true;

    QTest::newRow("stride of 12") << spaced(0, 4, 12) << 0 << 0 << true << false << "every 4th from 0 to 44" << false;
    QTest::newRow("stride off") << spaced(0, 4, 12) << 0 << 0 << false << false
                                << "0,4,8,12,16,20,24,28,32,36,40,44" << false;
    // One extra member breaks the even spacing, so the list form comes back and 0 and 1 merge into
    // a range.
    ProcessSet uneven = spaced(0, 4, 12);
    uneven.add(1);
    QTest::newRow("not evenly spaced") << uneven << 0 << 0 << true << false
                                       << "0-1,4,8,12,16,20,24,28,32,36,40,44" << false;
    // Eleven evenly spaced members get the stride wording; ten, in the next row, are still listed.
    QTest::newRow("11 members") << spaced(0, 2, 11) << 0 << 0 << true << false << "every 2nd from 0 to 20" << false;
    QTest::newRow("10 members") << spaced(0, 2, 10) << 0 << 0 << true << false << "0,2,4,6,8,10,12,14,16,18"
                                << false;
    // Steps ending in 11, 12 or 13 take th, so 111 and 212 do too; otherwise a last digit of 1, 2
    // or 3 gives st, nd or rd, as for 21, 22 and 103.
    QTest::newRow("suffix 11") << spaced(5, 11, 11) << 0 << 0 << true << false << "every 11th from 5 to 115"
                               << false;
    QTest::newRow("suffix 12") << spaced(0, 12, 12) << 0 << 0 << true << false << "every 12th from 0 to 132"
                               << false;
    QTest::newRow("suffix 13") << spaced(0, 13, 11) << 0 << 0 << true << false << "every 13th from 0 to 130"
                               << false;
    QTest::newRow("suffix 111") << spaced(0, 111, 11) << 0 << 0 << true << false
                                << "every 111th from 0 to 1110" << false;
    QTest::newRow("suffix 212") << spaced(0, 212, 11) << 0 << 0 << true << false
                                << "every 212th from 0 to 2120" << false;
    QTest::newRow("suffix 21") << spaced(0, 21, 11) << 0 << 0 << true << false << "every 21st from 0 to 210"
                               << false;
    QTest::newRow("suffix 22") << spaced(0, 22, 11) << 0 << 0 << true << false << "every 22nd from 0 to 220"
                               << false;
    QTest::newRow("suffix 103") << spaced(0, 103, 11) << 0 << 0 << true << false
                                << "every 103rd from 0 to 1030" << false;
    QTest::newRow("suffix 3") << spaced(1, 3, 11) << 0 << 0 << true << false << "every 3rd from 1 to 31" << false;
    // The stride text has 22 characters, yet limit 5 does not cut it, no total is added and the
    // flag stays false.
    QTest::newRow("stride beats the limit") << spaced(0, 4, 12) << 5 << 0 << true << true
                                            << "every 4th from 0 to 44" << false;

    // Commas do not count towards the line width.
    QTest::newRow("wrapped") << ProcessSet(QStringLiteral("0,2,4,6,8,10")) << 0 << 3 << false << false
                             << "0,2,4,\n6,8,\n10" << false;
    // A piece wider than the line stays whole, and as the first piece it gets no line break before
    // it.
    QTest::newRow("wide first piece") << ProcessSet(QStringLiteral("100-200,300")) << 0 << 3 << false << false
                                      << "100-200,\n300" << false;
    QTest::newRow("negative ranks") << ProcessSet(QStringLiteral("-3--1,2")) << 0 << 0 << false << false
                                    << "-3--1,2" << false;
}

void TestProcessSetText::text()
{
    QFETCH(ProcessSet, set);
    QFETCH(int, maxLength);
    QFETCH(int, wrapWidth);
    QFETCH(bool, useStride);
    QFETCH(bool, withTotal);
    QFETCH(QString, expected);
    QFETCH(bool, truncated);

    // Starting from the opposite of the expected value makes the check fail if the function leaves
    // the flag unwritten.
    bool wasTruncated = !truncated;
    QCOMPARE(processSetToString(set, maxLength, wrapWidth, useStride, &wasTruncated, withTotal), expected);
    QCOMPARE(wasTruncated, truncated);
    // The flag is optional.
    QCOMPARE(processSetToString(set, maxLength, wrapWidth, useStride, nullptr, withTotal), expected);
}

void TestProcessSetText::elidedSetKeepsItsOwnForm()
{
    ProcessSet set(QStringLiteral("0-3"));
    set.setElidedTotal(1000, true, false);
    // Starts as true, so the check below proves that the flag is cleared even though a limit of 2
    // is passed.
    bool truncated = true;
    const QString text = processSetToString(set, 2, 1, true, &truncated, true);
    QCOMPARE(text, set.toDisplayString(true));
    QVERIFY(text.contains(QLatin1String("1000")));
    QVERIFY(!truncated);
    QCOMPARE(processSetToString(set, 0, 0, false, nullptr, false), set.toDisplayString(false));
}

CORVETH_TEST_GUILESS_MAIN(TestProcessSetText)
#include "tst_processsettext.moc"
