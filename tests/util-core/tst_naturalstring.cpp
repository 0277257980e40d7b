#include "libs/util/qnaturalstring.h"
#include "testmain.h"

#include <QTest>
#include <QMap>

#include <algorithm>

// Friend of QNaturalString: reads its number cache.
class tst_NaturalString : public QObject
{
    Q_OBJECT

    static bool cached(const QNaturalString &s) { return s.m_numberValid; }
    // Means something only once cached() has answered true for the same string, so the test checks
    // that first.
    static double cachedNumber(const QNaturalString &s) { return s.m_number; }

private slots:
    void order_data();
    void order();
    void sortMixed();
    void toDoubleCache();
    void mapKeys();
};

void tst_NaturalString::order_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign"); // of compare(a, b)

    QTest::newRow("unsigned by value") << "2" << "10" << -1;
    QTest::newRow("signed by value") << "-5" << "3" << -1;
    // 2^64 - 1 does not fit a signed 64-bit integer; read as one it would wrap to -1 and sort
    // before 1.
    QTest::newRow("unsigned 64-bit max") << "18446744073709551615" << "1" << 1;
    // As doubles both sides round to 9007199254740992 (2^53) and would compare equal, so this row
    // needs an exact integer comparison.
    QTest::newRow("64-bit exact") << "9007199254740993" << "9007199254740992" << 1;
    QTest::newRow("signed 64-bit exact") << "-9007199254740993" << "-9007199254740992" << -1;
    QTest::newRow("fraction before integer") << "1.5" << "2" << -1;
    QTest::newRow("integer before fraction") << "2" << "2.5" << -1;
    QTest::newRow("exponent equals integer") << "1e3" << "1000" << 0;
    QTest::newRow("exponent after 999") << "1e3" << "999" << 1;
    QTest::newRow("number before text") << "12" << "abc" << -1;
    QTest::newRow("text after number") << "abc" << "12" << 1;
    // A NaN is neither less nor greater than a number, which comes out as 0 here, so order() also
    // expects == to hold.
    QTest::newRow("nan equals number") << "nan" << "3" << 0;
    QTest::newRow("complex real part") << "1 + 2 * I" << "0.5 + 9 * I" << 1;
    QTest::newRow("complex imaginary part") << "1 + 2 * I" << "1 + 3 * I" << -1;
    QTest::newRow("complex equal values") << "1 + 2 * I" << "1.0 + 2 * I" << 0;
    QTest::newRow("complex negative exponent") << "-1e2 + 0 * I" << "-99 + 0 * I" << -1;
    QTest::newRow("complex before text") << "1 + 2 * I" << "abc" << -1;
    // The kind decides before the value: 7 sorts first although its value exceeds the real part 1.
    QTest::newRow("number before complex") << "7" << "1 + 2 * I" << -1;
    // The blanks belong to the complex form. Without them the string ranks as text, and text
    // follows complex numbers.
    QTest::newRow("complex without blanks is text") << "1+2*I" << "1 + 2 * I" << 1;
    QTest::newRow("pair by real part") << "(2,0)" << "(1,5)" << 1;
    QTest::newRow("pair by imaginary part") << "(1,2)" << "(1,3)" << -1;
    QTest::newRow("plus form before pair") << "9 + 9 * I" << "(1,1)" << -1;
    QTest::newRow("pair before text") << "(1,2)" << "abc" << -1;
    QTest::newRow("pair with blank is text") << "(1, 2)" << "(1,2)" << 1;
    QTest::newRow("texts in locale order") << "apple" << "banana" << -1;
    QTest::newRow("equal texts") << "same" << "same" << 0;
}

void tst_NaturalString::order()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const QNaturalString na(a);
    const QNaturalString nb(b);
    const int result = QNaturalString::compare(na, nb);
    // Reduces the result to -1, 0 or 1, so that compare() may return any magnitude: 7 gives 1 - 0
    // = 1.
    QCOMPARE((result > 0) - (result < 0), sign);
    const int reverse = QNaturalString::compare(nb, na);
    QCOMPARE((reverse > 0) - (reverse < 0), -sign);
    QCOMPARE(na == nb, sign == 0);
    QCOMPARE(na != nb, sign != 0);
    QCOMPARE(na < nb, sign < 0);
    QCOMPARE(na <= nb, sign <= 0);
    QCOMPARE(na > nb, sign > 0);
    QCOMPARE(na >= nb, sign >= 0);
}

void tst_NaturalString::sortMixed()
{
    QList<QNaturalString> values;
    for (const char *text : {"zeta", "(1,2)", "10", "1 + 1 * I", "-3", "2.5", "2", "alpha", "1e1"})
        values << QNaturalString(QLatin1String(text));
    std::stable_sort(values.begin(), values.end());
    QStringList texts;
    for (const QNaturalString &v : values)
        texts << v.text();
    // "10" and "1e1" are equivalent and keep their input order.
    QCOMPARE(texts, (QStringList{"-3", "2", "2.5", "10", "1e1", "1 + 1 * I", "(1,2)", "alpha", "zeta"}));
}

void tst_NaturalString::toDoubleCache()
{
    QNaturalString text(QStringLiteral("abc"));
    bool ok = true;
    QCOMPARE(text.toDouble(&ok), 0.0);
    QVERIFY(!ok);
    ok = true;
    QCOMPARE(text.toDouble(&ok), 0.0);
    QVERIFY(!ok);
    QVERIFY(!cached(text));

    const QNaturalString number(QStringLiteral("2.5"));
    QVERIFY(!cached(number));
    QCOMPARE(number.toDouble(&ok), 2.5);
    QVERIFY(ok);
    QVERIFY(cached(number));
    QCOMPARE(number.toDouble(nullptr), 2.5);

    // A copy carries the parsed number; so does an assignment.
    const QNaturalString copy(number);
    QVERIFY(cached(copy));
    QCOMPARE(cachedNumber(copy), 2.5);
    QNaturalString assigned;
    assigned = number;
    QVERIFY(cached(assigned));

    // Comparison fills the caches of both sides.
    QNaturalString x(QStringLiteral("1.25"));
    QNaturalString y(QStringLiteral("3.5"));
    QVERIFY(x < y);
    QVERIFY(cached(x));
    QVERIFY(cached(y));
}

void tst_NaturalString::mapKeys()
{
    // QMap sorts its keys by operator<. Compared as plain text, "10" and "100" would come before
    // "9".
    QMap<QNaturalString, int> map;
    for (int v : {100, 9, 10, -1})
        map.insert(QNaturalString(QString::number(v)), v);
    QCOMPARE(map.values(), (QList<int>{-1, 9, 10, 100}));
    QCOMPARE(map.value(QNaturalString(QStringLiteral("10"))), 10);
}

CORVETH_TEST_GUILESS_MAIN(tst_NaturalString)
#include "tst_naturalstring.moc"
