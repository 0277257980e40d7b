/*
 * Pins down the colours given to groups by number and the lighter and faded shades derived from
 * them. The group functions are checked against exact values and against each other, and the
 * derivations are then checked alone on colours that are not group colours.
 */
#include "gui/groupcolours.h"

#include "testmain.h"

#include <QtTest>

class TestGroupColours : public QObject
{
    Q_OBJECT

private slots:
    void groupColours();
    void derivedColours_data();
    void derivedColours();
};

void TestGroupColours::groupColours()
{
    QCOMPARE(groupColor(0), QColor(163, 163, 163));
    QCOMPARE(groupColor(1), QColor::fromHsv(230, 80, 255));
    QCOMPARE(groupColor(7).hsvHue(), 95);
    // Group 0 has a grey of its own and the colours repeat from group 8 on, so 1 to 7 form the
    // cycle. Negative numbers fall back to the grey.
    QCOMPARE(groupColor(8), groupColor(1));
    QCOMPARE(groupColor(-3), groupColor(0));
    // Hue stays, saturation 80 becomes a quarter, 20, and value 255 / 1.2 = 212.5 is cut to 212.
    QCOMPARE(fadedGroupColor(1), QColor::fromHsv(230, 20, 212));
    QCOMPARE(lighterGroupColor(1), lighterColor(groupColor(1)));
    QCOMPARE(groupColor(3).alpha(), 255);
}

void TestGroupColours::derivedColours_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QColor>("lighter");
    QTest::addColumn<QColor>("faded");
    // Lightening scales the value by 10/9: 240 would give 266 and stops at 255, while 90 in the
    // next row gives 100.
    QTest::newRow("value 240 is capped") << QColor::fromHsv(10, 90, 240) << QColor::fromHsv(10, 70, 255)
                                         << QColor::fromHsv(10, 22, 200);
    QTest::newRow("value 90") << QColor::fromHsv(200, 9, 90) << QColor::fromHsv(200, 7, 100)
                              << QColor::fromHsv(200, 2, 75);
}

void TestGroupColours::derivedColours()
{
    QFETCH(QColor, colour);
    QFETCH(QColor, lighter);
    QFETCH(QColor, faded);
    QCOMPARE(lighterColor(colour), lighter);
    QCOMPARE(fadedColor(colour), faded);
}

CORVETH_TEST_MAIN(TestGroupColours)
#include "tst_groupcolours.moc"
