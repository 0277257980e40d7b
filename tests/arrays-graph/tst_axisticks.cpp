// The axes of the 3-D view without a display: ticks at 1, 2 or 5 times a
// power of ten, integral index axes that start at 0 or above, and the two
// rounding helpers.

#include <QTest>

#include "debugger/gui/arrays/graph/axisticks.h"
#include "testmain.h"

#include <cfloat>
#include <limits>
#include <vector>

Q_DECLARE_METATYPE(std::vector<float>)

class TestAxisTicks : public QObject
{
    Q_OBJECT

private slots:
    void ticks_data();
    void ticks();
    void rounding_data();
    void rounding();
    void floatLimits();
};

void TestAxisTicks::ticks_data()
{
    QTest::addColumn<float>("lo");
    QTest::addColumn<float>("hi");
    QTest::addColumn<bool>("integral");
    QTest::addColumn<float>("start");
    QTest::addColumn<float>("end");
    QTest::addColumn<std::vector<float>>("ticks");

    QTest::newRow("indices 7..9") << 7.0f << 9.0f << true << 5.0f << 9.0f << std::vector<float>{5, 6, 7, 8, 9};
    QTest::newRow("values -7..-2") << -7.0f << -2.0f << false << -10.0f << -2.0f
                                   << std::vector<float>{-10, -8, -6, -4, -2};
    // An integral axis whose data start below 0 starts at 0.
    QTest::newRow("integral from -3") << -3.0f << 4.0f << true << 0.0f << 4.0f << std::vector<float>{0, 1, 2, 3, 4};
    // One column at index 0: a single tick.
    QTest::newRow("single index") << 0.0f << 0.0f << true << 0.0f << 0.0f << std::vector<float>{0};
    QTest::newRow("bars over 0..3") << 0.0f << 4.0f << true << 0.0f << 4.0f << std::vector<float>{0, 1, 2, 3, 4};
    QTest::newRow("wide indices") << 0.0f << 100.0f << true << 0.0f << 100.0f
                                  << std::vector<float>{0, 20, 40, 60, 80, 100};
}

void TestAxisTicks::ticks()
{
    QFETCH(float, lo);
    QFETCH(float, hi);
    QFETCH(bool, integral);
    QFETCH(float, start);
    QFETCH(float, end);
    QFETCH(std::vector<float>, ticks);

    const AxisTicks axis = AxisTicks::forRange(lo, hi, 5, integral);
    QCOMPARE(axis.start, start);
    QCOMPARE(axis.end, end);
    QCOMPARE(int(axis.ticks.size()), int(ticks.size()));
    for (size_t i = 0; i < ticks.size(); ++i)
        QVERIFY2(qFuzzyCompare(axis.ticks[i] + 1, ticks[i] + 1), qPrintable(QString::number(axis.ticks[i])));
}

void TestAxisTicks::rounding_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<bool>("up");
    QTest::addColumn<float>("nice");
    QTest::addColumn<float>("oneDigit");

    QTest::newRow("0") << 0.0f << true << 0.0f << 0.0f;
    QTest::newRow("7 down") << 7.0f << false << 5.0f << 7.0f;
    QTest::newRow("7 up") << 7.0f << true << 10.0f << 7.0f;
    QTest::newRow("-7 down") << -7.0f << false << -10.0f << -7.0f;
    QTest::newRow("-7 up") << -7.0f << true << -5.0f << -7.0f;
    QTest::newRow("340 down") << 340.0f << false << 200.0f << 300.0f;
    QTest::newRow("340 up") << 340.0f << true << 500.0f << 400.0f;
    QTest::newRow("1.6 up") << 1.6f << true << 2.0f << 2.0f;
    QTest::newRow("-0.034 down") << -0.034f << false << -0.05f << -0.04f;
}

void TestAxisTicks::rounding()
{
    QFETCH(float, x);
    QFETCH(bool, up);
    QFETCH(float, nice);
    QFETCH(float, oneDigit);
    QVERIFY2(qFuzzyCompare(niceRound(x, up) + 1, nice + 1), qPrintable(QString::number(niceRound(x, up))));
    QVERIFY2(qFuzzyCompare(roundOneDigit(x, up) + 1, oneDigit + 1), qPrintable(QString::number(roundOneDigit(x, up))));
}

void TestAxisTicks::floatLimits()
{
    // A single infinite element stretches the axis to the float limits;
    // the sum of the two limits is beyond the float range, and rounding it
    // leaves it as it is instead of reading an undefined integer.
    const float inf = std::numeric_limits<float>::infinity();
    QCOMPARE(roundOneDigit(inf, true), inf);
    QCOMPARE(niceRound(-inf, false), -inf);
    const AxisTicks axis = AxisTicks::forRange(-FLT_MAX, FLT_MAX, 5, false);
    QVERIFY(axis.start < -1e38f);
    QVERIFY(axis.ticks.size() <= 6);
}

CORVETH_TEST_APPLESS_MAIN(TestAxisTicks)
#include "tst_axisticks.moc"
