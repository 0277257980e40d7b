// Array requests and array definitions: extents, distributed and local
// dimensions, axis positions and placeholder substitution, all with 64-bit
// indices; the "array definition" reply read and written back.

#include "datafixtures.h"
#include "protocol/replies/arraydefinitionresponse.h"
#include "protocol/replies/arrayexpression.h"
#include "protocol/replies/arrayresponse.h"
#include "testmain.h"

#include <QTest>

using namespace DataFixtures;

namespace ArrayExpressionTest {

// Spares the tests the four trailing constructor arguments, passed empty here. The bounds are
// inclusive, and axes gives each dimension an axis code: 0 for Y, 1 for X and 2 for Z.
ArrayExpression expression(const QString &text, const QStringList &replacees, int distributed,
                           const QVector<qint64> &mins, const QVector<qint64> &maxs, const QVector<int> &axes,
                           bool columnMajor = false)
{
    return ArrayExpression(text, replacees, distributed, mins, maxs, axes, columnMajor, {}, {}, QString(), QString());
}

} // namespace ArrayExpressionTest

using namespace ArrayExpressionTest;

class TestArrayExpression : public QObject
{
    Q_OBJECT

private slots:
    void extentsAndShapes();
    void distributedDimensions();
    void axisPositions();
    void substitution();
    void cellExpressions();
    void indicesBeyond32Bits();
    void definitionReply();
    void definitionEdges();
};

void TestArrayExpression::extentsAndShapes()
{
    const ArrayExpression e = expression(QStringLiteral("a($i,$j)"), { QStringLiteral("i"), QStringLiteral("j") }, 1,
                                         { 1, 0 }, { 4, 9 }, { 0, 1 });
    // Both bounds count, so the extents are 4 - 1 + 1 = 4 and 9 - 0 + 1 = 10. A dimension that
    // doesn't exist, past the end or negative, has extent 0 instead of being an error.
    QCOMPARE(e.extent(0), qint64(4));
    QCOMPARE(e.extent(1), qint64(10));
    QCOMPARE(e.extent(2), qint64(0));
    QCOMPARE(e.extent(-1), qint64(0));
    QCOMPARE(e.dimensionCount(), 2);
    QCOMPARE(e.localDimensionCount(), 1);
    QCOMPARE(e.distributedShape(), QStringLiteral("4"));
    QCOMPARE(e.localShape(), QStringLiteral("10"));
    QCOMPARE(e.axisCount(), 2);
    QVERIFY(e.isValid());
    QVERIFY(e.isOnYAxis(0) && e.isOnXAxis(1) && !e.isOnZAxis(1));
    QVERIFY(!ArrayExpression(QStringLiteral("a")).isValid());
    QCOMPARE(ArrayExpression(QStringLiteral("a")).axisCount(), 0);
    QVERIFY(!e.hasIndependentBoundExpressions());

    // The array request's bounds go to the array reply that answers it.
    ArrayResponse reply;
    e.applyBoundsTo(&reply);
    QCOMPARE(reply.lowerBounds(), (QVector<qint64>{ 1, 0 }));
    QCOMPARE(reply.upperBounds(), (QVector<qint64>{ 4, 9 }));

    // The other way: the bounds an answer evaluated (a staggered array's)
    // become the request's; an answer without a pair per dimension
    // changes nothing.
    ArrayExpression staggered = e;
    ArrayResponse evaluated;
    // Refused first with no bounds at all, then with one pair for two dimensions; the comparison
    // with e below shows that neither attempt left a partial change.
    QVERIFY(!staggered.takeEvaluatedBounds(evaluated));
    evaluated.setEvaluatedRange({ 2 }, { 3 });
    QVERIFY(!staggered.takeEvaluatedBounds(evaluated));
    QCOMPARE(staggered, e);
    evaluated.setEvaluatedRange({ 2, -5 }, { 3, Q_INT64_C(6000000000) });
    QVERIFY(staggered.takeEvaluatedBounds(evaluated));
    QCOMPARE(staggered.zMins(), (QVector<qint64>{ 2, -5 }));
    QCOMPARE(staggered.zMaxs(), (QVector<qint64>{ 3, Q_INT64_C(6000000000) }));
    // 6000000000 - (-5) + 1: extents follow the bounds just taken, while the placeholder names
    // stay as they were.
    QCOMPARE(staggered.extent(1), Q_INT64_C(6000000006));
    QCOMPARE(staggered.replacees(), e.replacees());
}

void TestArrayExpression::distributedDimensions()
{
    const QVector<qint64> mins{ 0, 0, 0 };
    const QVector<qint64> maxs{ 1, 2, 3 };
    // The extents are 2, 3 and 4. In row major order the distributed dimensions are the first
    // ones, here dimension 0, and the local ones run from firstLocalDimension up to but not
    // including localDimensionEnd.
    const ArrayExpression rowMajor = expression(QStringLiteral("a"), {}, 1, mins, maxs, { 0, 1, 2 });
    QVERIFY(rowMajor.isDistributedDimension(0));
    QVERIFY(!rowMajor.isDistributedDimension(1) && !rowMajor.isDistributedDimension(2));
    QCOMPARE(rowMajor.firstLocalDimension(), 1);
    QCOMPARE(rowMajor.localDimensionEnd(), 3);
    QCOMPARE(rowMajor.localShape(), QStringLiteral("3x4"));

    // Column major turns this round: the last dimension is distributed, so the local ones are 0
    // and 1 and the distributed shape is the last extent, 4.
    const ArrayExpression columnMajor = expression(QStringLiteral("a"), {}, 1, mins, maxs, { 0, 1, 2 }, true);
    QVERIFY(columnMajor.isDistributedDimension(2));
    QVERIFY(!columnMajor.isDistributedDimension(0));
    QCOMPARE(columnMajor.firstLocalDimension(), 0);
    QCOMPARE(columnMajor.localDimensionEnd(), 2);
    QCOMPARE(columnMajor.distributedShape(), QStringLiteral("4"));
}

void TestArrayExpression::axisPositions()
{
    // Two dimensions on the X axis, extents 3 and 4.
    const ArrayExpression e = expression(QStringLiteral("a"), {}, 0, { 10, 20 }, { 12, 23 }, { 1, 1 });
    const QVector<qint64> index{ 11, 22 };
    // The result holds one position per axis, Y first and X second. Offsets from the lower bounds
    // are 1 and 2; the first dimension is the more significant, so X is 1 * 4 + 2 = 6, and Y, with
    // no dimension on it, stays 0.
    const QVector<qint64> positions = e.indexToAxisPositions(index, 2);
    QCOMPARE(positions, (QVector<qint64>{ 0, 1 * 4 + 2 }));
    QCOMPARE(e.axisPositionsToIndex(positions), index);
    // Column major: the last dimension is the most significant.
    const ArrayExpression c = expression(QStringLiteral("a"), {}, 0, { 10, 20 }, { 12, 23 }, { 1, 1 }, true);
    // Here the second offset is multiplied by the first extent: 2 * 3 + 1 = 7. The conversion back
    // must use the same order to return 11 and 22.
    QCOMPARE(c.indexToAxisPositions(index, 2), (QVector<qint64>{ 0, 2 * 3 + 1 }));
    QCOMPARE(c.axisPositionsToIndex(c.indexToAxisPositions(index, 2)), index);
    // An empty dimension has no index.
    const ArrayExpression empty = expression(QStringLiteral("a"), {}, 0, { 5 }, { 4 }, { 1 });
    // Bounds 5 to 4 give extent 4 - 5 + 1 = 0, so even position 0 has no match, and callers have
    // to check for an empty index.
    QVERIFY(empty.axisPositionsToIndex({ 0, 0 }).isEmpty());
}

void TestArrayExpression::substitution()
{
    const ArrayExpression e = expression(QStringLiteral("a($i,$j)"), { QStringLiteral("i"), QStringLiteral("j") }, 0,
                                         { 0, 0 }, { 9, 9 }, { 0, 1 });
    QCOMPARE(e.expressionForIndex({ 3, 7 }), QStringLiteral("a(3,7)"));
    QVERIFY(e.expressionForIndex({ 3 }).isNull());
    // A doubled dollar stands for a plain one, so $$ becomes $ and only $i takes a value.
    const ArrayExpression dollars = expression(QStringLiteral("cost$$ + $i"), { QStringLiteral("i") }, 0, { 0 }, { 1 }, { 1 });
    QCOMPARE(dollars.expressionForIndex({ 1 }), QStringLiteral("cost$ + 1"));
    // The same escape hides j here: $$ is used up as a literal dollar and the j after it is plain
    // text. Names may hold digits and underscores, and they come back in order of appearance.
    QCOMPARE(ArrayExpression::placeholderNames(QStringLiteral("x($i) + y($$j, $k_2)")),
             (QStringList{ QStringLiteral("i"), QStringLiteral("k_2") }));
    QVERIFY(ArrayExpression::placeholderNames(QStringLiteral("a$ + $")).isEmpty());
}

void TestArrayExpression::cellExpressions()
{
    // One distributed dimension, then local dimensions on Z, Y and X with
    // extents 2, 3 and 4: cell 17 = 1 * 12 + 1 * 4 + 1.
    const ArrayExpression e = expression(QStringLiteral("a[$p][$z][$y][$x]"),
                                         { QStringLiteral("p"), QStringLiteral("z"), QStringLiteral("y"), QStringLiteral("x") },
                                         1, { 0, 0, 0, 0 }, { 7, 1, 2, 3 }, { 0, 2, 0, 1 });
    // The distributed dimension has no value in a preview cell.
    QVERIFY(e.expressionForCell(17).isNull());
    // No dimension is distributed now, so each placeholder gets a value. Cell 17 splits into 1 *
    // 12 + 1 * 4 + 1; the values are offsets from 0, without the lower bound 5 added.
    const ArrayExpression local = expression(QStringLiteral("a[$z][$y][$x]"),
                                             { QStringLiteral("z"), QStringLiteral("y"), QStringLiteral("x") }, 0,
                                             { 5, 5, 5 }, { 6, 7, 8 }, { 2, 0, 1 });
    QCOMPARE(local.expressionForCell(17), QStringLiteral("a[1][1][1]"));
    QCOMPARE(local.expressionForCell(3), QStringLiteral("a[0][0][3]"));
    QVERIFY(ArrayExpression(QString()).expressionForCell(0).isNull());
}

void TestArrayExpression::indicesBeyond32Bits()
{
    // Bounds, extents, positions, shapes and substituted indices past 2^31
    // and 2^32 keep every bit.
    const qint64 big = Q_INT64_C(6000000000);
    const ArrayExpression e = expression(QStringLiteral("a($i,$j)"), { QStringLiteral("i"), QStringLiteral("j") }, 1,
                                         { -big, 0 }, { big, Q_INT64_C(4294967296) }, { 0, 1 });
    QCOMPARE(e.extent(0), 2 * big + 1);
    QCOMPARE(e.extent(1), Q_INT64_C(4294967297));
    QCOMPARE(e.distributedShape(), QStringLiteral("12000000001"));
    QCOMPARE(e.localShape(), QStringLiteral("4294967297"));
    const QVector<qint64> index{ big - 1, Q_INT64_C(4294967295) };
    QCOMPARE(e.expressionForIndex(index), QStringLiteral("a(5999999999,4294967295)"));
    const QVector<qint64> positions = e.indexToAxisPositions(index, 2);
    // The first position is (big - 1) - (-big) = 2 * big - 1 = 11999999999. The second index keeps
    // its value, as its lower bound is 0; it would turn into -1 if it passed through a 32-bit int.
    QCOMPARE(positions, (QVector<qint64>{ 2 * big - 1, Q_INT64_C(4294967295) }));
    QCOMPARE(e.axisPositionsToIndex(positions), index);
    const ArrayExpression wide = expression(QStringLiteral("b[$x]"), { QStringLiteral("x") }, 0, { 0 },
                                            { Q_INT64_C(9000000000) }, { 1 });
    // 8589934593 is 2^33 + 1, so a cell number cut to 32 bits would show up as b[1].
    QCOMPARE(wide.expressionForCell(Q_INT64_C(8589934593)), QStringLiteral("b[8589934593]"));
}

void TestArrayExpression::definitionReply()
{
    QExplicitlySharedDataPointer<ArrayDefinitionResponse> reply =
        fromFixture<ArrayDefinitionResponse>("array_definition.xml");
    QVERIFY(reply && !reply->isEmpty());
    QCOMPARE(reply->uid(), 80);
    const ArrayDefinition d = reply->definition();
    QCOMPARE(d.dimensionCount, 3);
    QCOMPARE(d.depth, 1);
    QCOMPARE(d.baseType, QStringLiteral("std::vector<int>"));
    QCOMPARE(d.arrayType, int(ArrayDefinition::FortranArray));
    QVERIFY(d.valid);
    QCOMPARE(d.dimensions[0].lowerBound, qint64(1));
    QCOMPARE(d.dimensions[1].lowerBound, qint64(-3));
    QCOMPARE(d.dimensions[1].upperBound, Q_INT64_C(6000000000));
    QVERIFY(d.dimensions[1].distributed);
    // An unbounded dimension is held as a marker value and written as "*", which the check on the
    // text below confirms.
    QCOMPARE(d.dimensions[2].upperBound, ArrayDefinition::Unbounded);
    // Entry 3 lies past the dimension count of 3: the storage is larger than the count, and an
    // unused entry holds the upper bound -1.
    QCOMPARE(d.dimensions[3].upperBound, qint64(-1));

    // The name leads the start tag and no attribute holds a raw ">", so
    // that the factory finds the name whatever the attribute order.
    const QString text = reply->toString();
    QVERIFY2(text.trimmed().startsWith(QStringLiteral("<response name=\"array definition\"")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("base_type=\"std::vector&lt;int&gt;\"")));
    QVERIFY(text.contains(QStringLiteral("ub=\"*\"")));
    QVERIFY(text.contains(QStringLiteral("ub=\"6000000000\"")));
    QVERIFY(text.contains(QStringLiteral("uid=\"80\"")));
    QExplicitlySharedDataPointer<ArrayDefinitionResponse> back = roundTrip(*reply);
    QVERIFY2(back, qPrintable(text));
    QVERIFY(back->definition() == d);
}

void TestArrayExpression::definitionEdges()
{
    // An unknown array type leaves the type alone and writes back empty;
    // more than 30 dimensions are cut to 30.
    QString dimensions;
    // Dimension i gets upper bound i, so the check on entry 29 below shows that the first 30 are
    // the ones kept.
    for (int i = 0; i < 32; ++i)
        dimensions += QStringLiteral("<dimension lb=\"0\" ub=\"%1\"/>").arg(i);
    QExplicitlySharedDataPointer<ArrayDefinitionResponse> reply = fromText<ArrayDefinitionResponse>(
        QStringLiteral("<response name=\"array definition\" dimensions=\"32\" array_type=\"Pascal\" valid=\"0\">"
                       "<dimensions>%1</dimensions></response>").arg(dimensions));
    QVERIFY(reply);
    ArrayDefinition d = reply->definition();
    QCOMPARE(d.arrayType, int(ArrayDefinition::CArray));
    QVERIFY(!d.valid);
    QCOMPARE(d.dimensions[29].upperBound, qint64(29));
    const QString text = reply->toString();
    QVERIFY(text.contains(QStringLiteral("dimensions=\"30\"")));
    // The space after the name keeps the enclosing dimensions element out of the count.
    QCOMPARE(text.count(QStringLiteral("<dimension ")), 30);

    // d is a copy, so a change reaches the reply only through setDefinition. No type name belongs
    // to 7, hence the empty attribute.
    d.arrayType = 7;
    reply->setDefinition(d);
    QVERIFY(reply->toString().contains(QStringLiteral("array_type=\"\"")));
}

CORVETH_TEST_GUILESS_MAIN(TestArrayExpression)
#include "tst_arrayexpression.moc"
