/*
 * Checks the text shown for a number that may be missing: an invalid value becomes "n/a" whatever
 * it holds, and a valid one is written out in plain or exponent form. The integer and
 * floating-point overloads each have a table of rows and a function that runs them.
 */
#include "gui/sourceviews/optionalnumbertext.h"
#include "testmain.h"

#include <QTest>

#include <limits>

class TestOptionalNumberText : public QObject
{
    Q_OBJECT

private slots:
    void wholeNumbers_data();
    void wholeNumbers();
    void realNumbers_data();
    void realNumbers();
};

void TestOptionalNumberText::wholeNumbers_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << true << "0";
    QTest::newRow("negative") << -5 << true << "-5";
    QTest::newRow("smallest") << std::numeric_limits<int>::min() << true << "-2147483648";
    // The 42 must not show through: the flag alone decides.
    QTest::newRow("missing") << 42 << false << "n/a";
}

void TestOptionalNumberText::wholeNumbers()
{
    QFETCH(int, value);
    QFETCH(bool, valid);
    // QTEST compares the result with the row's "text" column, so that column needs no QFETCH.
    QTEST(numberOrNotAvailable(value, valid), "text");
}

void TestOptionalNumberText::realNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("text");
    QTest::newRow("tenth") << 0.1 << true << "0.1";
    // Six significant digits are kept, so 12345678 is rounded to 1.23457e+07.
    QTest::newRow("large") << 12345678.0 << true << "1.23457e+07";
    QTest::newRow("small") << 0.00001234 << true << "1.234e-05";
    QTest::newRow("negative") << -2.5 << true << "-2.5";
    QTest::newRow("missing") << 3.0 << false << "n/a";
}

void TestOptionalNumberText::realNumbers()
{
    QFETCH(double, value);
    QFETCH(bool, valid);
    QTEST(numberOrNotAvailable(value, valid), "text");
}

CORVETH_TEST_MAIN(TestOptionalNumberText)
#include "tst_optionalnumbertext.moc"
