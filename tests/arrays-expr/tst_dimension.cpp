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

struct DefinitionSlot
{
    qint64 lower;
    qint64 upper;
    bool distributed;
};

ArrayDefinition dimensionTestDefinition(int type, const QList<DefinitionSlot> &entries,
                                         int count = std::numeric_limits<int>::min())
{
    ArrayDefinition definition;
    definition.valid = true;
    definition.arrayType = type;
    definition.dimensionCount = count != std::numeric_limits<int>::min() ? count : entries.size();
    for (int k = 0; k < entries.size() && k < ArrayDefinition::MaxDimensions; ++k) {
        definition.dimensions[size_t(k)].lowerBound = entries.at(k).lower;
        definition.dimensions[size_t(k)].upperBound = entries.at(k).upper;
        definition.dimensions[size_t(k)].distributed = entries.at(k).distributed;
    }
    return definition;
}

// "name:from..to" per dimension, "*" marking distributed ones.
QString describeDimensions(const QList<Dimension> &dimensions)
{
    QStringList parts;
    for (const Dimension &d : dimensions)
        parts << QStringLiteral("%1%2:%3..%4").arg(d.isDistributed() ? QStringLiteral("*") : QString(), d.name())
                     .arg(d.from()).arg(d.to());
    return parts.join(QLatin1Char(' '));
}

QList<const Dimension *> pointersTo(const QList<Dimension> &dimensions)
{
    QList<const Dimension *> pointers;
    for (const Dimension &d : dimensions)
        pointers << &d;
    return pointers;
}

} // namespace

Q_DECLARE_METATYPE(ArrayDefinition)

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
    QTest::newRow("twice") << "a[$i][$i]" << QStringList{"i", "i"};
    QTest::newRow("alone") << "$k" << QStringList{"k"};
    QTest::newRow("escaped at the end") << "cost$$" << QStringList();
    QTest::newRow("escaped before a name") << "a[$$i]" << QStringList();
    QTest::newRow("no name") << "a[$]" << QStringList();
    QTest::newRow("last character") << "x$" << QStringList();
    QTest::newRow("underscore") << "a[$_x1]" << QStringList{"_x1"};
    QTest::newRow("digits") << "a[$1]" << QStringList{"1"};
    QTest::newRow("unicode letters") << QString::fromUtf8("a[$\xc3\xa9t\xc3\xa9]") << QStringList{QString::fromUtf8("\xc3\xa9t\xc3\xa9")};
}

void TestDimension::placeholderScan()
{
    QFETCH(QString, expression);
    QFETCH(QStringList, names);
    QCOMPARE(ArrayExpression::placeholderNames(expression), names);
}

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
    dimension.setToExpression(expression);
    QCOMPARE(dimension.toExpressionUsesPlaceholder(), uses);
    QVERIFY(!dimension.fromExpressionUsesPlaceholder());
}

void TestDimension::expressionBoundsKeepTheirMarks()
{
    Dimension dimension(QStringLiteral("i"), false, 3, 7);
    QCOMPARE(dimension.display(), -1);
    dimension.setFromExpression(QStringLiteral("lo"));
    dimension.setToExpression(QStringLiteral("hi"));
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
    for (int k = 0; k < dimensions.size(); ++k)
        dimensions[k].setDisplay(k % 2);

    const ArrayExpression request =
        Dimension::buildArrayExpression(QStringLiteral("a[$p][$i][$j][$k][$l][$m]"), pointersTo(dimensions), false);
    QCOMPARE(request.expression(), QStringLiteral("a[$p][$i][$j][$k][$l][$m]"));
    QCOMPARE(request.replacees(), (QStringList{"p", "i", "j", "k", "l", "m"}));
    QCOMPARE(request.distributedDimensionCount(), 1);
    const qint64 open = std::numeric_limits<qint64>::max();
    QCOMPARE(request.zMins(), (QVector<qint64>{0, -2, 0, 0, 0, 0}));
    QCOMPARE(request.zMaxs(), (QVector<qint64>{3, Q_INT64_C(5000000000), open, open, open, open}));
    QCOMPARE(request.axes(), (QVector<int>{0, 1, 0, 1, 0, 1}));
    QCOMPARE(request.zMinExpressionsIndependent(), (QStringList{"0", ""}));
    QCOMPARE(request.zMaxExpressionsIndependent(), (QStringList{"n-1", "m"}));
    QCOMPARE(request.zMinExpressionDependent(), QStringLiteral("$j+1"));
    QCOMPARE(request.zMaxExpressionDependent(), QStringLiteral("len"));
    QVERIFY(!request.zColumnMajor());
    QVERIFY(request.isValid());

    QVERIFY(Dimension::buildArrayExpression(QStringLiteral("a[$i]"), {}, true).zColumnMajor());
    QVERIFY(!Dimension::buildArrayExpression(QStringLiteral("a[$i]"), {}, false).isValid());
    QVERIFY(!Dimension::buildArrayExpression(QString(), pointersTo(dimensions), false).isValid());
}

void TestDimension::exampleStrings()
{
    QList<Dimension> dimensions{Dimension(QStringLiteral("i"), false, 0, 9), Dimension(QStringLiteral("j"), false, 0, 9),
                                Dimension(QStringLiteral("k"), false, 0, 9)};
    QCOMPARE(Dimension::formatString(pointersTo(dimensions)), QStringLiteral("$i, $j, $k"));
    QCOMPARE(Dimension::exampleString(pointersTo(dimensions)), QStringLiteral("1, 2, 3"));
    // A number past the upper bound gives way to the lower bound.
    dimensions[1].setRange(5, 1);
    dimensions[2].setRange(-4, 2);
    QCOMPARE(Dimension::exampleString(pointersTo(dimensions)), QStringLiteral("1, 5, -4"));
    QVERIFY(Dimension::formatString({}).isEmpty());
}

void TestDimension::dimensionsFromDefinition_data()
{
    QTest::addColumn<ArrayDefinition>("definition");
    QTest::addColumn<int>("processes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("dimensions");
    const qint64 open = ArrayDefinition::Unbounded;
    QTest::newRow("C, first distributed")
        << dimensionTestDefinition(ArrayDefinition::CArray, {{0, 7, true}, {0, 9, false}, {0, 4, false}}) << 8
        << "arr[$i][$j]" << "*p:0..7 i:0..9 j:0..4";
    QTest::newRow("Fortran, first distributed")
        << dimensionTestDefinition(ArrayDefinition::FortranArray, {{0, 7, true}, {1, 10, false}, {1, 20, false}}) << 8
        << "arr($i, $j)" << "*p:0..7 i:1..10 j:1..20";
    QTest::newRow("only distributed")
        << dimensionTestDefinition(ArrayDefinition::FortranArray, {{0, 3, true}}) << 4 << "arr" << "*p:0..3";
    QTest::newRow("pointer and vector write C subscripts")
        << dimensionTestDefinition(ArrayDefinition::StlVector, {{0, 2, false}}) << 1 << "arr[$i]" << "i:0..2";
    QTest::newRow("unbounded distributed share the processes")
        << dimensionTestDefinition(ArrayDefinition::CArray, {{3, open, true}, {0, open, true}, {5, open, false}}) << 8
        << "arr[$i]" << "*p:3..10 *q:0..0 i:5..5";
    QTest::newRow("invalid") << [] {
        ArrayDefinition d = dimensionTestDefinition(ArrayDefinition::CArray, {{0, 1, false}});
        d.valid = false;
        return d;
    }() << 1 << "arr" << "";
    QTest::newRow("no dimensions") << dimensionTestDefinition(ArrayDefinition::CArray, {}) << 1 << "arr" << "";
    QTest::newRow("unknown array type")
        << dimensionTestDefinition(7, {{0, 1, false}}) << 1 << "arr" << "";
    // A count past the record's 30 slots reads the 30 and no further.
    QList<DefinitionSlot> thirty;
    for (int k = 0; k < ArrayDefinition::MaxDimensions; ++k)
        thirty << DefinitionSlot{0, k, false};
    QStringList names;
    QString subscripts = QStringLiteral("arr");
    for (int k = 0; k < ArrayDefinition::MaxDimensions; ++k) {
        const QString name = Dimension::defaultName(k, false);
        names << QStringLiteral("%1:0..%2").arg(name).arg(k);
        subscripts += QStringLiteral("[$") + name + QLatin1Char(']');
    }
    QTest::newRow("count above 30") << dimensionTestDefinition(ArrayDefinition::CArray, thirty, 1000) << 1
                                    << subscripts << names.join(QLatin1Char(' '));
    QTest::newRow("negative count") << dimensionTestDefinition(ArrayDefinition::CArray, thirty, -3) << 1 << "arr"
                                    << "";
}

void TestDimension::dimensionsFromDefinition()
{
    QFETCH(ArrayDefinition, definition);
    QFETCH(int, processes);
    QFETCH(QString, text);
    QFETCH(QString, dimensions);
    if (definition.arrayType == 7)
        QTest::ignoreMessage(QtWarningMsg, "MDArrayActor::fillBounds : unrecognised array type (7)");
    QString written;
    const QList<Dimension> made = Dimension::fromDefinition(definition, QStringLiteral("arr"), processes, &written);
    QCOMPARE(written, text);
    QCOMPARE(describeDimensions(made), dimensions);
}

CORVETH_TEST_MAIN(TestDimension)
#include "tst_dimension.moc"
