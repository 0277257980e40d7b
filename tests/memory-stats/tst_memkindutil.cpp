// The value-axis labels of the memory charts: the step chosen for a
// maximum, the minor step, the labels' values and their decimals.

#include "debugger/gui/memory/memkindutil.h"
#include "testmain.h"

#include <QLocale>
#include <QTest>

// The data rows pair a maximum with the steps and labels expected from axisAnnotations; the other
// tests cover maxima that yield no labels, and the process label.
class TestMemkindUtil : public QObject
{
    Q_OBJECT

private slots:
    // The expected labels use a decimal point and no group separators ("1000", "0.25"), so the
    // default locale is fixed before the first row runs.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void annotations_data();
    void annotations();
    void belowOneLeavesTheStepsAlone();
    void processesLabel();
};

void TestMemkindUtil::annotations_data()
{
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("step");
    QTest::addColumn<double>("subStep");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("1000") << 1000.0 << 100.0 << 25.0
                          << QStringList{"0", "100", "200", "300", "400", "500", "600", "700", "800", "900", "1000"};
    QTest::newRow("500") << 500.0 << 50.0 << 10.0
                         << QStringList{"0", "50", "100", "150", "200", "250", "300", "350", "400", "450", "500"};
    QTest::newRow("35") << 35.0 << 5.0 << 1.0 << QStringList{"0", "5", "10", "15", "20", "25", "30", "35"};
    // The labels run to the first multiple of the step that covers the maximum: 1000 falls short
    // of 1023.5, so 1100 follows.
    QTest::newRow("1023.5: the last label passes the maximum")
        << 1023.5 << 100.0 << 25.0
        << QStringList{"0", "100", "200", "300", "400", "500", "600", "700", "800", "900", "1000", "1100"};
    QTest::newRow("12345") << 12345.0 << 2000.0 << 500.0
                           << QStringList{"0", "2000", "4000", "6000", "8000", "10000", "12000", "14000"};
    QTest::newRow("1.5: one decimal")
        << 1.5 << 0.2 << 0.05 << QStringList{"0.0", "0.2", "0.4", "0.6", "0.8", "1.0", "1.2", "1.4", "1.6"};
    QTest::newRow("1: the smallest maximum, step 0.1")
        << 1.0 << 0.1 << 0.025
        << QStringList{"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0", "1.1"};
    QTest::newRow("2.5: two decimals")
        << 2.5 << 0.25 << 0.05
        << QStringList{"0.00", "0.25", "0.50", "0.75", "1.00", "1.25", "1.50", "1.75", "2.00", "2.25", "2.50"};
}

void TestMemkindUtil::annotations()
{
    QFETCH(double, maximum);
    QFETCH(double, step);
    QFETCH(double, subStep);
    QFETCH(QStringList, labels);

    // Both steps start at -1, which no row expects, so a step that is not written shows up as a
    // mismatch.
    double gotStep = -1;
    double gotSubStep = -1;
    const QMap<double, QString> annotations = MemkindUtil::axisAnnotations(maximum, gotStep, gotSubStep);
    QCOMPARE(gotStep, step);
    QCOMPARE(gotSubStep, subStep);
    QCOMPARE(annotations.values(), labels);
    // The labels sit on multiples of the step, from 0.
    const QList<double> values = annotations.keys();
    // Multiples of 0.1 or 0.2 are not exact in binary, so the tolerance is a small fraction of the
    // step. The label lookup stays in range because the lists were compared first.
    for (int i = 0; i < values.size(); ++i)
        QVERIFY2(qAbs(values.at(i) - i * step) < step * 1e-9, qPrintable(labels.at(i)));
}

void TestMemkindUtil::belowOneLeavesTheStepsAlone()
{
    // NaN fails every ordered comparison and infinity has no last multiple, so both stand beside
    // the plain values below one.
    for (double maximum : {0.5, 0.0, -3.0, qQNaN(), qInf()}) {
        double step = 7;
        double subStep = 3;
        QVERIFY(MemkindUtil::axisAnnotations(maximum, step, subStep).isEmpty());
        QCOMPARE(step, 7.0);
        QCOMPARE(subStep, 3.0);
    }
}

void TestMemkindUtil::processesLabel()
{
    QCOMPARE(MemkindUtil::processesLabel(true), QStringLiteral("processes,"));
    QCOMPARE(MemkindUtil::processesLabel(false), QStringLiteral("processes"));
}

CORVETH_TEST_GUILESS_MAIN(TestMemkindUtil)
#include "tst_memkindutil.moc"
