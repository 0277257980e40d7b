/*
 * Checks the functions that find and replace index variables such as $i in an expression, and
 * those that convert between the variables' values and positions on display axes. Names, minimums,
 * maximums and axes are parallel lists, with one entry per variable. positionsAndValues goes both
 * ways: axisPositions turns values into positions, and variableValues must turn these back into
 * the values.
 */
#include "common/arrayindexvars.h"
#include "testmain.h"

#include <QTest>

#include <limits>

typedef QVector<qint64> Numbers;

class TestArrayIndexVars : public QObject
{
    Q_OBJECT

private slots:
    void occurrences_data();
    void occurrences();
    void expandOne_data();
    void expandOne();
    void expandAll();
    void split_data();
    void split();
    void positionsAndValues_data();
    void positionsAndValues();
    void zeroExtent();
    void joinNumbersText();
};

void TestArrayIndexVars::occurrences_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVector<int>>("positions");

    // The dollar at 0 begins the longer name ii, so only the one at 4 counts. Positions are those
    // of the dollar sign.
    QTest::newRow("longer name skipped") << "$ii+$i" << "i" << QVector<int>{4};
    QTest::newRow("at end") << "a[$i]" << "i" << QVector<int>{2};
    QTest::newRow("several") << "$i*$i-$i_2" << "i" << QVector<int>{0, 3};
    // The search does not treat $$ as a pair: the second dollar, at 1, begins the variable.
    QTest::newRow("after dollar") << "$$i" << "i" << QVector<int>{1};
    QTest::newRow("case sensitive") << "$I+$i" << "i" << QVector<int>{3};
    QTest::newRow("digit continues name") << "$i1" << "i" << QVector<int>{};
    QTest::newRow("none") << "x[3]" << "i" << QVector<int>{};
}

void TestArrayIndexVars::occurrences()
{
    QFETCH(QString, expression);
    QFETCH(QString, name);
    QTEST(indexVariableOccurrences(expression, name), "positions");
}

void TestArrayIndexVars::expandOne_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QStringList>("expected");

    // Each value is put in parentheses, so a negative one stays a single operand beside an
    // operator.
    QTest::newRow("two values") << "a[$i][$i_2]" << qint64(0) << qint64(1)
                                << QStringList{"a[(0)][$i_2]", "a[(1)][$i_2]"};
    QTest::newRow("escaped dollar") << "$$i" << qint64(5) << qint64(5) << QStringList{"$(5)"};
    // A $$ that does not lead into the variable shrinks to one dollar in the result.
    QTest::newRow("literal dollars") << "p$$q[$i]" << qint64(-1) << qint64(-1)
                                     << QStringList{"p$q[(-1)]"};
    QTest::newRow("empty range") << "a[$i]" << qint64(3) << qint64(2) << QStringList{};
    // There is one result per value in the range, even when the results are all alike.
    QTest::newRow("no occurrence") << "a[3]" << qint64(0) << qint64(1) << QStringList{"a[3]", "a[3]"};
    // A loop that steps its counter past the upper end would overflow qint64 here, so the end must
    // be noticed before the step.
    QTest::newRow("largest value") << "$i" << std::numeric_limits<qint64>::max()
                                   << std::numeric_limits<qint64>::max()
                                   << QStringList{"(9223372036854775807)"};
}

void TestArrayIndexVars::expandOne()
{
    QFETCH(QString, expression);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    // The entry already in the list shows that results are appended and earlier content is kept.
    QStringList out{QStringLiteral("kept")};
    expandIndexVariable(out, expression, QStringLiteral("i"), from, to);
    QCOMPARE(out.takeFirst(), QStringLiteral("kept"));
    QTEST(out, "expected");
}

void TestArrayIndexVars::expandAll()
{
    QStringList out;
    // Ranges go by index: i runs from 0 to 1 and j from 5 to 6, which makes 2 * 2 = 4 texts.
    expandIndexVariables(out, {QStringLiteral("m[$i][$j]")}, {QStringLiteral("i"), QStringLiteral("j")},
                         {0, 5}, {1, 6});
    // The first variable varies slowest.
    QCOMPARE(out, (QStringList{"m[(0)][(5)]", "m[(0)][(6)]", "m[(1)][(5)]", "m[(1)][(6)]"}));

    QStringList none{QStringLiteral("x")};
    // With no variables nothing is appended, not even the expression itself.
    expandIndexVariables(none, {QStringLiteral("p$$q")}, {}, {}, {});
    QCOMPARE(none, QStringList{"x"});

    QStringList empty;
    expandIndexVariables(empty, {QStringLiteral("a[$i]")}, {QStringLiteral("i")}, {4}, {3});
    QVERIFY(empty.isEmpty());
}

void TestArrayIndexVars::split_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QVector<int>>("variables");

    // A segment holds literal text and the index in names of the variable after it. The last
    // segment has no variable and carries -1, so n occurrences give n + 1 segments.
    QTest::newRow("one variable") << "x[$i]+$n" << QStringList{"i"} << QStringList{"x[", "]+$n"}
                                  << QVector<int>{0, -1};
    QTest::newRow("no variables") << "p$$q" << QStringList{} << QStringList{"p$q"} << QVector<int>{-1};
    QTest::newRow("two variables") << "a[$j][$i]" << QStringList{"i", "j"}
                                   << QStringList{"a[", "][", "]"} << QVector<int>{1, 0, -1};
    // The text after the last variable is kept as a segment even when it is empty.
    QTest::newRow("longer name is literal") << "$ii+$i" << QStringList{"i"}
                                            << QStringList{"$ii+", ""} << QVector<int>{0, -1};
    QTest::newRow("trailing dollar") << "a$" << QStringList{"i"} << QStringList{"a$"}
                                     << QVector<int>{-1};
    QTest::newRow("escaped dollar before variable") << "$$i" << QStringList{"i"}
                                                    << QStringList{"$", ""} << QVector<int>{0, -1};
    QTest::newRow("first equal name wins") << "$k" << QStringList{"k", "k"} << QStringList{"", ""}
                                           << QVector<int>{0, -1};
}

void TestArrayIndexVars::split()
{
    QFETCH(QString, expression);
    QFETCH(QStringList, names);
    QFETCH(QStringList, texts);
    QFETCH(QVector<int>, variables);

    const QList<ExpressionSegment> segments = splitAtIndexVariables(expression, names);
    QStringList gotTexts;
    QVector<int> gotVariables;
    for (const ExpressionSegment &s : segments) {
        gotTexts << s.text;
        gotVariables << s.variable;
    }
    QCOMPARE(gotTexts, texts);
    QCOMPARE(gotVariables, variables);
}

void TestArrayIndexVars::positionsAndValues_data()
{
    QTest::addColumn<Numbers>("values");
    QTest::addColumn<Numbers>("minimums");
    QTest::addColumn<Numbers>("maximums");
    QTest::addColumn<QVector<int>>("axes");
    QTest::addColumn<int>("axisCount");
    QTest::addColumn<bool>("columnMajor");
    QTest::addColumn<Numbers>("positions");

    // The extents are 3 (0 to 2) and 2 (10 to 11), and both values lie 1 above their minimum. The
    // last variable varies fastest, so the position is 1 * 2 + 1 = 3.
    QTest::newRow("row-major shared axis") << Numbers{1, 11} << Numbers{0, 10} << Numbers{2, 11}
                                           << QVector<int>{0, 0} << 1 << false << Numbers{3};
    // Now the first variable varies fastest, and the same values give 1 + 1 * 3 = 4.
    QTest::newRow("column-major shared axis") << Numbers{1, 11} << Numbers{0, 10} << Numbers{2, 11}
                                              << QVector<int>{0, 0} << 1 << true << Numbers{4};
    // The first variable is on axis 1 with 4 - 1 = 3, the second on axis 0 with -2 + 5 = 3.
    QTest::newRow("two axes") << Numbers{4, -2} << Numbers{1, -5} << Numbers{9, 5}
                              << QVector<int>{1, 0} << 2 << false << Numbers{3, 3};
    QTest::newRow("axis out of range ignored") << Numbers{2, 7} << Numbers{0, 0} << Numbers{9, 9}
                                               << QVector<int>{0, 3} << 1 << false << Numbers{2};
    // The position is 5000000000 * 10 + 3, which needs 64-bit arithmetic throughout.
    QTest::newRow("64-bit extents") << Numbers{5000000000LL, 3} << Numbers{0, 0}
                                    << Numbers{9999999999LL, 9} << QVector<int>{0, 0} << 1 << false
                                    << Numbers{50000000003LL};
}

void TestArrayIndexVars::positionsAndValues()
{
    QFETCH(Numbers, values);
    QFETCH(Numbers, minimums);
    QFETCH(Numbers, maximums);
    QFETCH(QVector<int>, axes);
    QFETCH(int, axisCount);
    QFETCH(bool, columnMajor);
    QFETCH(Numbers, positions);

    QCOMPARE(axisPositions(values, minimums, maximums, axes, axisCount, columnMajor), positions);
    // Variables whose axes exist come back; the others read as 0.
    Numbers expected = values;
    // Changes the expectation for variables without an axis: in the row with axis 3 and one axis,
    // the 7 is lost and comes back as 0.
    for (int k = 0; k < axes.size(); ++k) {
        if (axes.at(k) >= axisCount)
            expected[k] = 0;
    }
    QCOMPARE(variableValues(positions, minimums, maximums, axes, columnMajor), expected);
}

void TestArrayIndexVars::zeroExtent()
{
    // The range 5 to 4 has an extent of 4 - 5 + 1 = 0. A position cannot be divided by that, so
    // the whole result is empty.
    QCOMPARE(variableValues({3}, {5, 0}, {4, 9}, {0, 0}, false), Numbers{});
    // A variable on an axis without a position keeps 0 and is not checked.
    QCOMPARE(variableValues({3}, {0, 5}, {9, 4}, {0, 1}, false), (Numbers{3, 0}));
}

void TestArrayIndexVars::joinNumbersText()
{
    QCOMPARE(joinNumbers({-1, 0, 7}), QStringLiteral("-1,0,7"));
    QCOMPARE(joinNumbers({}), QString());
    // The lowest qint64 has no positive counterpart, so its digits cannot be had by negating it
    // first.
    QCOMPARE(joinNumbers({std::numeric_limits<qint64>::min()}), QStringLiteral("-9223372036854775808"));
}

CORVETH_TEST_GUILESS_MAIN(TestArrayIndexVars)
#include "tst_arrayindexvars.moc"
