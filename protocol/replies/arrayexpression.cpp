/*
 * Turns an expression template into concrete expressions by giving values to dimension numbers and
 * writing them in place of the placeholders. An index vector or a preview cell number first
 * becomes a hash from dimension to value, and substitute() then builds the text from that hash.
 * The split into distributed and local dimensions follows from the dimension count, the
 * distributed count and the column-major flag, and the cell and shape methods rest on it. Bounds
 * can be replaced later by the evaluated ones of an answer, which changes the extents and so the
 * cell numbering.
 */
#include "protocol/replies/arrayexpression.h"

#include "common/arrayindexvars.h"
#include "protocol/replies/arrayresponse.h"

namespace {

// Decides where a placeholder name ends: in "$i+1" the "+" stops it, so the name is "i".
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

} // namespace

// Leaves the bound vectors empty, so dimensionCount() is 0 and isValid() stays false even with a
// text.
ArrayExpression::ArrayExpression(const QString &expression)
    : m_expression(expression)
{
}

// The size of zMins alone sets the dimension count; the other lists are matched to it by position.
ArrayExpression::ArrayExpression(const QString &expression, const QStringList &replacees,
                                 int distributedDimensionCount, const QVector<qint64> &zMins,
                                 const QVector<qint64> &zMaxs, const QVector<int> &axes, bool zColumnMajor,
                                 const QStringList &zMinExpressionsIndependent,
                                 const QStringList &zMaxExpressionsIndependent,
                                 const QString &zMinExpressionDependent, const QString &zMaxExpressionDependent)
    : m_expression(expression),
      m_replacees(replacees),
      m_distributedDimensionCount(distributedDimensionCount),
      m_zMins(zMins),
      m_zMaxs(zMaxs),
      m_axes(axes),
      m_zColumnMajor(zColumnMajor),
      m_zMinExpressionsIndependent(zMinExpressionsIndependent),
      m_zMaxExpressionsIndependent(zMaxExpressionsIndependent),
      m_zMinExpressionDependent(zMinExpressionDependent),
      m_zMaxExpressionDependent(zMaxExpressionDependent)
{
}

qint64 ArrayExpression::extent(int i) const
{
    if (i < 0 || i >= m_zMins.size() || i >= m_zMaxs.size())
        return 0;
    // Both bounds are inclusive: 1 to 10 gives 10, and an upper bound one below the lower gives 0.
    return m_zMaxs.at(i) - m_zMins.at(i) + 1;
}

int ArrayExpression::firstDistributedDimension() const
{
    // With 3 dimensions of which 1 is distributed, column major gives the range 2 to 3 and row
    // major 0 to 1, the end being exclusive.
    return m_zColumnMajor ? dimensionCount() - m_distributedDimensionCount : 0;
}

int ArrayExpression::distributedDimensionEnd() const
{
    return m_zColumnMajor ? dimensionCount() : m_distributedDimensionCount;
}

bool ArrayExpression::isDistributedDimension(int i) const
{
    return i >= firstDistributedDimension() && i < distributedDimensionEnd();
}

int ArrayExpression::firstLocalDimension() const
{
    // The local range is the complement of the distributed one, so both pairs of methods must
    // change together.
    return m_zColumnMajor ? 0 : m_distributedDimensionCount;
}

int ArrayExpression::localDimensionEnd() const
{
    return m_zColumnMajor ? dimensionCount() - m_distributedDimensionCount : dimensionCount();
}

int ArrayExpression::axisCount() const
{
    // Starting at -1 makes the result 0 without axes. Gaps count too: axes 0 and 2 give 3.
    int largest = -1;
    for (int axis : m_axes)
        largest = qMax(largest, axis);
    return largest + 1;
}

QString ArrayExpression::shape(int from, int to) const
{
    QStringList extents;
    // Extents of 4 and 8 give "4x8"; an empty range gives an empty string.
    for (int i = from; i < to; ++i)
        extents.append(QString::number(extent(i)));
    return extents.join(QLatin1Char('x'));
}

QString ArrayExpression::distributedShape() const
{
    return shape(firstDistributedDimension(), distributedDimensionEnd());
}

QString ArrayExpression::localShape() const
{
    return shape(firstLocalDimension(), localDimensionEnd());
}

bool ArrayExpression::hasIndependentBoundExpressions() const
{
    return !m_zMinExpressionsIndependent.isEmpty() || !m_zMaxExpressionsIndependent.isEmpty();
}

QVector<qint64> ArrayExpression::indexToAxisPositions(const QVector<qint64> &index, int axisCount) const
{
    return axisPositions(index, m_zMins, m_zMaxs, m_axes, axisCount, m_zColumnMajor);
}

QVector<qint64> ArrayExpression::axisPositionsToIndex(const QVector<qint64> &positions) const
{
    return variableValues(positions, m_zMins, m_zMaxs, m_axes, m_zColumnMajor);
}

QString ArrayExpression::substitute(const QHash<int, qint64> &values, bool keepUnvalued) const
{
    // Starts empty but not null, because a null result is how callers learn that a value was
    // missing.
    QString result(QLatin1String(""));
    for (const ExpressionSegment &segment : splitAtIndexVariables(m_expression, m_replacees)) {
        result += segment.text;
        if (segment.variable < 0)
            continue;
        const auto found = values.constFind(segment.variable);
        if (found != values.constEnd())
            result += QString::number(*found);
        else if (keepUnvalued)
            result += QLatin1Char('$') + m_replacees.value(segment.variable);
        else
            return QString();
    }
    return result;
}

QString ArrayExpression::expressionForIndex(const QVector<qint64> &index) const
{
    QHash<int, qint64> values;
    // The position in the vector is the dimension number. Entries whose dimension has no
    // placeholder in the text have no effect.
    for (int i = 0; i < index.size(); ++i)
        values.insert(i, index.at(i));
    return substitute(values);
}

int ArrayExpression::lastLocalDimensionOnAxis(int axis) const
{
    int found = -1;
    for (int i = firstLocalDimension(); i < localDimensionEnd(); ++i) {
        // A later match overwrites an earlier one, so with several local dimensions on one axis
        // the last wins; -1 means none.
        if (m_axes.value(i, -1) == axis)
            found = i;
    }
    return found;
}

QString ArrayExpression::expressionForCell(qint64 cell) const
{
    if (!isValid())
        return QString();
    // A placeholder outside the three dimensions chosen by cellValues() has no value, which makes
    // the whole result null.
    return substitute(cellValues(cell));
}

QString ArrayExpression::blockExpressionForCell(qint64 cell) const
{
    if (!isValid())
        return QString();
    return substitute(cellValues(cell), true);
}

// Splits a cell number into offsets with X running fastest, then Y, then Z. With extents of 4 on Y
// and 8 on X, cell 45 gives Z 45 / 32 = 1, remainder 13, then Y 13 / 8 = 1 and X 5. Lower bounds
// are not added.
QHash<int, qint64> ArrayExpression::cellValues(qint64 cell) const
{
    const int y = lastLocalDimensionOnAxis(0);
    const int x = lastLocalDimensionOnAxis(1);
    const int z = lastLocalDimensionOnAxis(2);
    const qint64 ex = x >= 0 ? extent(x) : 1;
    const qint64 ey = y >= 0 ? extent(y) : 1;
    QHash<int, qint64> values;
    qint64 n = cell;
    if (z >= 0) {
        // Extents of 0 would make the divisor 0, so it is kept at 1 or more; the row size below
        // does the same.
        const qint64 plane = ey * ex < 2 ? 1 : ey * ex;
        values.insert(z, n / plane);
        n %= plane;
    }
    if (y >= 0) {
        const qint64 row = ex < 2 ? 1 : ex;
        values.insert(y, n / row);
        n %= row;
    }
    // X takes what is left without a check against its extent, so a cell number past the preview
    // gives an offset past the dimension.
    if (x >= 0)
        values.insert(x, n);
    return values;
}

QStringList ArrayExpression::placeholderNames(const QString &expression)
{
    QStringList names;
    const int n = expression.size();
    for (int i = 0; i < n; ++i) {
        if (expression.at(i) != QLatin1Char('$'))
            continue;
        if (i + 1 < n && expression.at(i + 1) == QLatin1Char('$')) {
            ++i;  // "$$" is a literal "$"
            continue;
        }
        int end = i + 1;
        while (end < n && isNameChar(expression.at(end)))
            ++end;
        // A "$" with no name character after it adds nothing. Repeated names are listed as often
        // as they occur.
        if (end > i + 1)
            names.append(expression.mid(i + 1, end - i - 1));
        // The loop's own increment then lands on the character after the name, so in "$a$b" the
        // second "$" is still seen.
        i = end - 1;
    }
    return names;
}

void ArrayExpression::applyBoundsTo(ArrayResponse *response) const
{
    if (response)
        response->setBounds(m_zMins, m_zMaxs);
}

bool ArrayExpression::takeEvaluatedBounds(const ArrayResponse &response)
{
    const QVector<qint64> &mins = response.evaluatedMins();
    const QVector<qint64> &maxs = response.evaluatedMaxs();
    // Checked before either vector is touched, so the two bounds change together or not at all and
    // the dimension count stays the same.
    if (mins.isEmpty() || mins.size() != maxs.size() || mins.size() != dimensionCount())
        return false;
    m_zMins = mins;
    m_zMaxs = maxs;
    return true;
}

bool ArrayExpression::operator==(const ArrayExpression &other) const
{
    return m_expression == other.m_expression && m_replacees == other.m_replacees
           && m_distributedDimensionCount == other.m_distributedDimensionCount && m_zMins == other.m_zMins
           && m_zMaxs == other.m_zMaxs && m_axes == other.m_axes && m_zColumnMajor == other.m_zColumnMajor
           && m_zMinExpressionsIndependent == other.m_zMinExpressionsIndependent
           && m_zMaxExpressionsIndependent == other.m_zMaxExpressionsIndependent
           && m_zMinExpressionDependent == other.m_zMinExpressionDependent
           && m_zMaxExpressionDependent == other.m_zMaxExpressionDependent;
}
