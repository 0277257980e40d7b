// The rules of array viewer dimensions: default names, the placeholder
// scan and the placeholder test of bound expressions, the request value
// built from dimensions in display order, the example strings, and the
// dimensions and subscripts written for a definition the backend reported.

#include "debugger/gui/arrays/dimension.h"
#include "protocol/replies/arraydefinition.h"
#include "protocol/replies/arrayexpression.h"
#include "testmain.h"

#include <QTest>

#include <limits>

namespace {

// Stands for "use the number of entries". It has to differ from the counts the data rows pass on
// purpose, among them -3 and 1000.
const int dimensionTestSlotCount = -100;

// "lb:ub" per dimension, "*" for no upper bound, ":d" for a distributed one.
ArrayDefinition dimensionTestDefinition(int type, const QStringList &entries, int count, bool valid)
{
    ArrayDefinition definition;
    definition.valid = valid;
    definition.arrayType = type;
    definition.dimensionCount = count != dimensionTestSlotCount ? count : entries.size();
    // The loop stops at the end of the entries or of the slots, whichever comes first, and does
    // not look at dimensionCount. A stated count of 1000 is therefore stored without a write past
    // the last slot.
    for (int k = 0; k < entries.size() && k < ArrayDefinition::MaxDimensions; ++k) {
        const QStringList parts = entries.at(k).split(QLatin1Char(':'));
        ArrayDimension &slot = definition.dimensions[size_t(k)];
        slot.lowerBound = parts.value(0).toLongLong();
        // toLongLong keeps bounds such as -6000000000 that do not fit in 32 bits. A missing third
        // part reads as an empty string, so the slot is then not distributed.
        slot.upperBound = parts.value(1) == QLatin1String("*") ? ArrayDefinition::Unbounded : parts.value(1).toLongLong();
        slot.distributed = parts.value(2) == QLatin1String("d");
    }
    return definition;
}

// "name:from..to" per dimension, "*" marking distributed ones.
QString describeDimensions(const QList<Dimension> &dimensions)
{
    QStringList parts;
    // An empty list gives an empty string, which is what the data rows for unusable definitions
    // expect.
    for (const Dimension &d : dimensions)
        parts << QStringLiteral("%1%2:%3..%4").arg(d.isDistributed() ? QStringLiteral("*") : QString(), d.name())
                     .arg(d.from()).arg(d.to());
    return parts.join(QLatin1Char(' '));
}

// The pointers refer to the elements of the caller's list, so they hold while that list lives and
// is not resized or detached. The tests make a fresh set for each call.
QList<const Dimension *> pointersTo(const QList<Dimension> &dimensions)
{
    QList<const Dimension *> pointers;
    for (const Dimension &d : dimensions)
        pointers << &d;
    return pointers;
}

} // namespace

// These tests work on plain values, without a session or an event loop. Most slots come in pairs,
// where the _data slot fills the table and the slot of the same name runs once per row of it.
class TestDimension : public QObject
{
    Q_OBJECT

private slots:
    void defaultNames_data();
    void defaultNames();
    void placeholderScan_data();
    void placeholderScan();
    void placeholderTest_data();
    void placeholderTest();
    void expressionBoundsKeepTheirMarks();
    void requestFromDimensions();
    void exampleStrings();
    void dimensionsFromDefinition_data();
    void dimensionsFromDefinition();
};

// Local names start at i and wrap after z: index 17 is z, 18 is a and 25 is h, which uses up the
// 26 letters. Distributed names start at p and stop after h as well, so they have 19 letters: 10
// is z, 11 is a and 18 is h. Past the letters the index itself goes into the name, as in dim26 and
// dim19.
void TestDimension::defaultNames_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<bool>("distributed");
    QTest::addColumn<QString>("name");
    QTest::newRow("first local") << 0 << false << "i";
    QTest::newRow("local 17") << 17 << false << "z";
    QTest::newRow("local 18 wraps") << 18 << false << "a";
    QTest::newRow("local 25") << 25 << false << "h";
    QTest::newRow("local 26") << 26 << false << "dim26";
    QTest::newRow("local 27") << 27 << false << "dim27";
    QTest::newRow("local 100") << 100 << false << "dim100";
    QTest::newRow("first distributed") << 0 << true << "p";
    QTest::newRow("distributed 10") << 10 << true << "z";
    QTest::newRow("distributed 11 wraps") << 11 << true << "a";
    QTest::newRow("distributed 18") << 18 << true << "h";
    QTest::newRow("distributed 19") << 19 << true << "dim19";
}

void TestDimension::defaultNames()
{
    QFETCH(int, n);
    QFETCH(bool, distributed);
    QFETCH(QString, name);
    QCOMPARE(Dimension::defaultName(n, distributed), name);
}

void TestDimension::placeholderScan_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("C") << "tables[$i][$j]" << QStringList{"i", "j"};
    QTest::newRow("Fortran") << "a($i,$j)" << QStringList{"i", "j"};
    // A repeated name is reported once per occurrence, so the list follows the text and is not a
    // set.
    QTest::newRow("twice") << "a[$i][$i]" << QStringList{"i", "i"};
    QTest::newRow("alone") << "$k" << QStringList{"k"};
    QTest::newRow("escaped at the end") << "cost$$" << QStringList();
    // The first "$" takes the second with it as an escape, so the "i" behind them is plain text.
    QTest::newRow("escaped before a name") << "a[$$i]" << QStringList();
    QTest::newRow("no name") << "a[$]" << QStringList();
    QTest::newRow("last character") << "x$" << QStringList();
    QTest::newRow("underscore") << "a[$_x1]" << QStringList{"_x1"};
    // A name may begin with a digit here, although the default names do not.
    QTest::newRow("digits") << "a[$1]" << QStringList{"1"};
    // The letters are given as UTF-8 bytes. The scan has to go by Unicode letters: an ASCII test
    // would find no name at this "$".
    QTest::newRow("unicode letters") << QString::fromUtf8("a[$\xc3\xa9t\xc3\xa9]") << QStringList{QString::fromUtf8("\xc3\xa9t\xc3\xa9")};
}

void TestDimension::placeholderScan()
{
    QFETCH(QString, expression);
    QFETCH(QStringList, names);
    QCOMPARE(ArrayExpression::placeholderNames(expression), names);
}

// This test is narrower than the scan above. It accepts "$" followed by one lower-case letter or
// by dim and digits, the two shapes defaultName produces, and rejects a "$" that follows a word
// character. So "$ij" and "$I" fail here.
void TestDimension::placeholderTest_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("uses");
    QTest::newRow("letter") << "$i" << true;
    QTest::newRow("after an operator") << "n-$j" << true;
    QTest::newRow("dim form") << "a[$dim26]" << true;
    QTest::newRow("in parentheses") << "($k)" << true;
    QTest::newRow("after a word character") << "x$i" << false;
    QTest::newRow("two letters") << "$ij" << false;
    QTest::newRow("capital") << "$I" << false;
    QTest::newRow("dim without digits") << "$dim" << false;
    QTest::newRow("longer word") << "$dimension" << false;
    QTest::newRow("plain number") << "n-1" << false;
}

void TestDimension::placeholderTest()
{
    QFETCH(QString, expression);
    QFETCH(bool, uses);
    QCOMPARE(Dimension::expressionUsesPlaceholder(expression), uses);
    Dimension dimension(QStringLiteral("k"));
    // The lower bound keeps no expression, so the last check shows that the two bounds are
    // examined separately.
    dimension.setToExpression(expression);
    QCOMPARE(dimension.toExpressionUsesPlaceholder(), uses);
    QVERIFY(!dimension.fromExpressionUsesPlaceholder());
}

void TestDimension::expressionBoundsKeepTheirMarks()
{
    Dimension dimension(QStringLiteral("i"), false, 3, 7);
    // A display of -1 means that no axis has been assigned yet.
    QCOMPARE(dimension.display(), -1);
    dimension.setFromExpression(QStringLiteral("lo"));
    dimension.setToExpression(QStringLiteral("hi"));
    // A bound given as an expression has no number, so from() returns the largest value and to()
    // the smallest. The 3 and 7 given at construction no longer show. Setting a numeric range
    // clears both expressions and ends this state.
    QCOMPARE(dimension.from(), std::numeric_limits<qint64>::max());
    QCOMPARE(dimension.to(), std::numeric_limits<qint64>::min());
    dimension.setRange(1, 2);
    QVERIFY(dimension.fromExpression().isEmpty() && dimension.toExpression().isEmpty());
    QCOMPARE(dimension.from(), qint64(1));
    QCOMPARE(dimension.to(), qint64(2));
}

void TestDimension::requestFromDimensions()
{
    // One distributed, one numeric, two with independent bound expressions
    // (one of them with an empty lower bound) and two that depend on a
    // placeholder, of which the last wins.
    QList<Dimension> dimensions;
    dimensions << Dimension(QStringLiteral("p"), true, 0, 3);
    dimensions << Dimension(QStringLiteral("i"), false, -2, Q_INT64_C(5000000000));
    Dimension independent(QStringLiteral("j"));
    independent.setFromExpression(QStringLiteral("0"));
    independent.setToExpression(QStringLiteral("n-1"));
    Dimension upperOnly(QStringLiteral("k"));
    upperOnly.setToExpression(QStringLiteral("m"));
    Dimension dependentFirst(QStringLiteral("l"));
    dependentFirst.setFromExpression(QStringLiteral("0"));
    dependentFirst.setToExpression(QStringLiteral("$i"));
    Dimension dependentLast(QStringLiteral("m"));
    dependentLast.setFromExpression(QStringLiteral("$j+1"));
    dependentLast.setToExpression(QStringLiteral("len"));
    dimensions << independent << upperOnly << dependentFirst << dependentLast;
    // Alternating displays 0 and 1 let the axes check below show that each value is carried over
    // in order.
    for (int k = 0; k < dimensions.size(); ++k)
        dimensions[k].setDisplay(k % 2);

    const ArrayExpression request =
        Dimension::buildArrayExpression(QStringLiteral("a[$p][$i][$j][$k][$l][$m]"), pointersTo(dimensions), false);
    QCOMPARE(request.expression(), QStringLiteral("a[$p][$i][$j][$k][$l][$m]"));
    QCOMPARE(request.replacees(), (QStringList{"p", "i", "j", "k", "l", "m"}));
    QCOMPARE(request.distributedDimensionCount(), 1);
    const qint64 open = std::numeric_limits<qint64>::max();
    // In the request an expression bound is written as 0 for the minimum and the largest value for
    // the maximum, not with the marks Dimension itself uses. The bounds of p and i stay numeric,
    // the second past 32 bits.
    QCOMPARE(request.zMins(), (QVector<qint64>{0, -2, 0, 0, 0, 0}));
    QCOMPARE(request.zMaxs(), (QVector<qint64>{3, Q_INT64_C(5000000000), open, open, open, open}));
    QCOMPARE(request.axes(), (QVector<int>{0, 1, 0, 1, 0, 1}));
    // The independent lists have one entry each for j and k. The missing lower bound of k stays as
    // an empty string; leaving it out would shift later entries against the list of upper bounds.
    QCOMPARE(request.zMinExpressionsIndependent(), (QStringList{"0", ""}));
    QCOMPARE(request.zMaxExpressionsIndependent(), (QStringList{"n-1", "m"}));
    // The request has room for one dependent pair. A placeholder in either bound moves both there,
    // so "len" goes along with "$j+1", and the "0" and "$i" of the earlier dimension are gone.
    QCOMPARE(request.zMinExpressionDependent(), QStringLiteral("$j+1"));
    QCOMPARE(request.zMaxExpressionDependent(), QStringLiteral("len"));
    QVERIFY(!request.zColumnMajor());
    QVERIFY(request.isValid());

    QVERIFY(Dimension::buildArrayExpression(QStringLiteral("a[$i]"), {}, true).zColumnMajor());
    // A valid request needs both dimensions and a text; each of these two lacks one of them.
    QVERIFY(!Dimension::buildArrayExpression(QStringLiteral("a[$i]"), {}, false).isValid());
    QVERIFY(!Dimension::buildArrayExpression(QString(), pointersTo(dimensions), false).isValid());
}

void TestDimension::exampleStrings()
{
    QList<Dimension> dimensions{Dimension(QStringLiteral("i"), false, 0, 9), Dimension(QStringLiteral("j"), false, 0, 9),
                                Dimension(QStringLiteral("k"), false, 0, 9)};
    QCOMPARE(Dimension::formatString(pointersTo(dimensions)), QStringLiteral("$i, $j, $k"));
    // The example for a dimension is its position counted from 1, as long as that number does not
    // exceed the upper bound.
    QCOMPARE(Dimension::exampleString(pointersTo(dimensions)), QStringLiteral("1, 2, 3"));
    // A number past the upper bound gives way to the lower bound.
    dimensions[1].setRange(5, 1);
    // Position 2 is past the upper bound 1 of the second dimension, giving 5, and position 3 is
    // past 2 in the third, giving -4.
    dimensions[2].setRange(-4, 2);
    QCOMPARE(Dimension::exampleString(pointersTo(dimensions)), QStringLiteral("1, 5, -4"));
    QVERIFY(Dimension::formatString({}).isEmpty());
}

// The type column holds array type numbers: 0, 2 and 3 write square brackets, 1 writes parentheses
// and 7 is not recognised. Distributed dimensions appear in the resulting list but get no
// subscript in the text.
void TestDimension::dimensionsFromDefinition_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("processes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dimensions");
    const int all = dimensionTestSlotCount;
    QTest::newRow("C, first distributed") << 0 << QStringList{"0:7:d", "0:9", "0:4"} << all << true << 8
                                          << "arr[$i][$j]" << "*p:0..7 i:0..9 j:0..4";
    QTest::newRow("Fortran, first distributed") << 1 << QStringList{"0:7:d", "1:10", "1:20"} << all << true << 8
                                                << "arr($i, $j)" << "*p:0..7 i:1..10 j:1..20";
    QTest::newRow("only distributed") << 1 << QStringList{"0:3:d"} << all << true << 4 << "arr" << "*p:0..3";
    QTest::newRow("pointer writes C subscripts") << 2 << QStringList{"0:2"} << all << true << 1 << "arr[$i]"
                                                 << "i:0..2";
    QTest::newRow("vector writes C subscripts") << 3 << QStringList{"0:2"} << all << true << 1 << "arr[$i]"
                                                << "i:0..2";
    // With 8 processes the first distributed dimension starts at 3 and ends at 3 + 8 - 1 = 10.
    // Nothing remains to divide, so the second gets 0..0. An unbounded local dimension shrinks to
    // its lower bound, 5..5.
    QTest::newRow("unbounded distributed share the processes")
        << 0 << QStringList{"3:*:d", "0:*:d", "5:*"} << all << true << 8 << "arr[$i]" << "*p:3..10 *q:0..0 i:5..5";
    QTest::newRow("bounds past 32 bits") << 0 << QStringList{"-6000000000:6000000000"} << all << true << 1
                                         << "arr[$i]" << "i:-6000000000..6000000000";
    QTest::newRow("invalid") << 0 << QStringList{"0:1"} << all << false << 1 << "arr" << "";
    QTest::newRow("no dimensions") << 0 << QStringList{} << all << true << 1 << "arr" << "";
    QTest::newRow("unknown array type") << 7 << QStringList{"0:1"} << all << true << 1 << "arr" << "";
    // A count past the record's 30 slots reads the 30 and no further.
    QStringList thirty;
    QStringList names;
    QString subscripts = QStringLiteral("arr");
    // Each upper bound equals its index, so a slot read twice or skipped would show. The names run
    // from i through h and then from dim26 to dim29.
    for (int k = 0; k < ArrayDefinition::MaxDimensions; ++k) {
        thirty << QStringLiteral("0:%1").arg(k);
        const QString name = Dimension::defaultName(k, false);
        names << QStringLiteral("%1:0..%2").arg(name).arg(k);
        subscripts += QStringLiteral("[$") + name + QLatin1Char(']');
    }
    QTest::newRow("count above 30") << 0 << thirty << 1000 << true << 1 << subscripts << names.join(QLatin1Char(' '));
    // A negative count is treated like zero even though the slots hold usable bounds.
    QTest::newRow("negative count") << 0 << thirty << -3 << true << 1 << "arr" << "";
}

void TestDimension::dimensionsFromDefinition()
{
    QFETCH(int, type);
    QFETCH(QStringList, entries);
    QFETCH(int, count);
    QFETCH(bool, valid);
    QFETCH(int, processes);
    QFETCH(QString, text);
    QFETCH(QString, dimensions);
    // Registered for this type alone, because an expected message that does not arrive fails the
    // test.
    if (type == 7)
        QTest::ignoreMessage(QtWarningMsg, "MDArrayActor::fillBounds : unrecognised array type (7)");
    // Starts empty, so the bare "arr" expected for unusable definitions shows that the text is
    // written in those cases too.
    QString written;
    const QList<Dimension> made = Dimension::fromDefinition(dimensionTestDefinition(type, entries, count, valid),
                                                            QStringLiteral("arr"), processes, &written);
    QCOMPARE(written, text);
    QCOMPARE(describeDimensions(made), dimensions);
}

// The .moc file is included after the class because moc's output for a Q_OBJECT class in a source
// file needs the full declaration first.
CORVETH_TEST_MAIN(TestDimension)
#include "tst_dimension.moc"
