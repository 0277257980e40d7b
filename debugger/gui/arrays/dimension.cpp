/*
 * Holds the range, bound expressions and display of one dimension and converts lists of them.
 * fromDefinition turns a backend definition into named dimensions and a subscripted text, and
 * buildArrayExpression turns edited dimensions into the request value. A bound is either a number
 * or an expression; setting an expression puts a mark in the number, and setRange returns both
 * bounds to numbers.
 */
#include "debugger/gui/arrays/dimension.h"

#include "protocol/replies/arraydefinition.h"
#include "protocol/replies/arrayexpression.h"

#include <QCoreApplication>
#include <QRegExp>
#include <QStringList>
#include <QVector>

namespace {

// The last index of `count` elements from `first`, held within 64 bits.
qint64 dimensionLastOf(qint64 first, qint64 count)
{
    // No elements gives an empty range ending just before its start: 0 with a count of 0 ends at
    // -1. At the smallest 64-bit value there is nothing lower, so the start itself is returned.
    if (count <= 0)
        return first == std::numeric_limits<qint64>::min() ? first : first - 1;
    // Compared by subtraction because the sum itself could overflow. An ordinary case such as 1
    // with a count of 4 ends at 4.
    if (first > std::numeric_limits<qint64>::max() - (count - 1))
        return std::numeric_limits<qint64>::max();
    return first + (count - 1);
}

} // namespace

Dimension::Dimension(const QString &name, bool distributed, qint64 from, qint64 to)
    : m_name(name), m_from(from), m_to(to), m_distributed(distributed)
{
}

Dimension::~Dimension() = default;

void Dimension::setRange(qint64 from, qint64 to)
{
    m_from = from;
    m_to = to;
    // Leftover expressions would take precedence, as buildArrayExpression uses the numbers only
    // when both texts are empty.
    m_fromExpression.clear();
    m_toExpression.clear();
}

void Dimension::setFromExpression(const QString &expression)
{
    m_fromExpression = expression;
    // The mark is the largest value here and the smallest for the upper bound, so a range with a
    // mark normally reads as reversed, and code testing to >= from skips it.
    m_from = FromExpressionMark;
}

void Dimension::setToExpression(const QString &expression)
{
    m_toExpression = expression;
    m_to = ToExpressionMark;
}

bool Dimension::fromExpressionUsesPlaceholder() const
{
    return !m_fromExpression.isEmpty() && expressionUsesPlaceholder(m_fromExpression);
}

bool Dimension::toExpressionUsesPlaceholder() const
{
    return !m_toExpression.isEmpty() && expressionUsesPlaceholder(m_toExpression);
}

QString Dimension::defaultName(int n, bool distributed)
{
    // Past 'z' the letters wrap round to 'a'..'h'; beyond those the "dim" form.
    int code = (distributed ? 'p' : 'i') + n;
    // Local names run from "i" for 0 to "z" for 17, "a" for 18 and "h" for 25, then "dim26".
    // Distributed ones reach "z" at 10 and "h" at 18, then "dim19". A negative number gets the
    // "dim" form as well.
    bool letter = n >= 0;
    if (code > 'z') {
        code -= 26;
        letter = code <= 'h';
    }
    if (!letter)
        return QCoreApplication::translate("Dimension", "dim%1").arg(n);
    return QString(QChar(code));
}

bool Dimension::expressionUsesPlaceholder(const QString &expression)
{
    static const QRegExp pattern(QStringLiteral("(^|\\W)\\$(dim\\d+|[a-z])(\\W|$)"), Qt::CaseSensitive,
                                 QRegExp::RegExp);
    // A QRegExp stores the captures of its last match in itself, so matching is done on a copy and
    // the shared pattern stays unchanged.
    QRegExp matcher(pattern);
    return matcher.indexIn(expression) >= 0;
}

ArrayExpression Dimension::buildArrayExpression(const QString &expression, const QList<const Dimension *> &dimensions,
                                                bool columnMajor)
{
    QStringList replacees;
    QVector<qint64> zMins;
    QVector<qint64> zMaxs;
    QVector<int> axes;
    int distributed = 0;
    QStringList minIndependent;
    QStringList maxIndependent;
    QString minDependent;
    QString maxDependent;
    for (const Dimension *dimension : dimensions) {
        replacees.append(dimension->name());
        axes.append(dimension->display());
        if (dimension->isDistributed())
            ++distributed;
        // Plain numbers go straight into the request. One expression is enough to send the
        // dimension down the other path, with both its bounds.
        if (dimension->fromExpression().isEmpty() && dimension->toExpression().isEmpty()) {
            zMins.append(dimension->from());
            zMaxs.append(dimension->to());
            continue;
        }
        // Placeholder numbers keep zMins and zMaxs parallel to the names and stop the marks from
        // reaching the request. The real bounds travel as texts.
        zMins.append(0);
        zMaxs.append(std::numeric_limits<qint64>::max());
        // One bound with a placeholder makes the pair dependent: "$i" to "n" gives "$i" as the
        // dependent minimum and "n" as the dependent maximum.
        if (dimension->fromExpressionUsesPlaceholder() || dimension->toExpressionUsesPlaceholder()) {
            minDependent = dimension->fromExpression();
            maxDependent = dimension->toExpression();
        } else {
            // An empty bound goes in as an empty text, keeping the lists in step.
            minIndependent.append(dimension->fromExpression().isNull() ? QStringLiteral("")
                                                                       : dimension->fromExpression());
            maxIndependent.append(dimension->toExpression().isNull() ? QStringLiteral("")
                                                                     : dimension->toExpression());
        }
    }
    return ArrayExpression(expression, replacees, distributed, zMins, zMaxs, axes, columnMajor, minIndependent,
                           maxIndependent, minDependent, maxDependent);
}

QString Dimension::formatString(const QList<const Dimension *> &dimensions)
{
    QStringList parts;
    for (const Dimension *dimension : dimensions)
        parts.append(QLatin1Char('$') + dimension->name());
    return parts.join(QLatin1String(", "));
}

QString Dimension::exampleString(const QList<const Dimension *> &dimensions)
{
    QStringList parts;
    for (int k = 0; k < dimensions.size(); ++k) {
        const Dimension *dimension = dimensions.at(k);
        // Position k shows k + 1 unless that lies past the upper bound, when the lower bound
        // stands in: ranges 0..9 and 0..0 give "1, 0".
        const qint64 number = k + 1 > dimension->to() ? dimension->from() : qint64(k + 1);
        parts.append(QString::number(number));
    }
    return parts.join(QLatin1String(", "));
}

QList<Dimension> Dimension::fromDefinition(const ArrayDefinition &definition, const QString &array,
                                           int processCount, QString *text)
{
    QList<Dimension> dimensions;
    // Set before the checks, so that each early return leaves the bare array name.
    if (text)
        *text = array;
    // A reply never fills more than the record's slots.
    const int count = qBound(0, definition.dimensionCount, ArrayDefinition::MaxDimensions);
    if (!definition.valid || count == 0)
        return dimensions;
    // Relies on the known types being numbered without a gap from CArray to StlVector.
    if (definition.arrayType < ArrayDefinition::CArray || definition.arrayType > ArrayDefinition::StlVector) {
        qWarning("MDArrayActor::fillBounds : unrecognised array type (%d)", definition.arrayType);
        return dimensions;
    }
    const bool fortran = definition.arrayType == ArrayDefinition::FortranArray;
    QString subscripted = array;
    qint64 remaining = processCount;
    int distributed = 0;
    int local = 0;
    for (int k = 0; k < count; ++k) {
        const ArrayDimension &slot = definition.dimensions[size_t(k)];
        const qint64 lower = slot.lowerBound;
        qint64 upper = slot.upperBound;
        // With 8 processes and a first distributed range of 0..3, 2 remain, so an unbounded second
        // one starting at 0 becomes 0..1. If none remain, its range is empty.
        if (upper == ArrayDefinition::Unbounded)
            upper = slot.distributed ? dimensionLastOf(lower, remaining) : lower;
        if (slot.distributed) {
            // Unsigned, so that no pair of reported bounds overflows; a
            // range of 2^64 elements wraps to 0 and leaves nothing.
            if (upper >= lower) {
                const quint64 size = quint64(upper) - quint64(lower) + 1;
                remaining = size == 0 ? 0 : qint64(quint64(remaining) / size);
            }
            // A distributed dimension stands for processes, so it gets no subscript in the text.
            // It is counted apart from the local ones, whose names still start at "i".
            dimensions.append(Dimension(defaultName(distributed, true), true, lower, upper));
            ++distributed;
            continue;
        }
        const QString name = defaultName(local, false);
        dimensions.append(Dimension(name, false, lower, upper));
        if (fortran)
            subscripted += (local == 0 ? QStringLiteral("(") : QStringLiteral(", ")) + QLatin1Char('$') + name;
        else
            subscripted += QStringLiteral("[$") + name + QLatin1Char(']');
        ++local;
    }
    // Closes the one bracket the first local dimension opened. With distributed dimensions alone
    // nothing was opened, and the text stays the bare name.
    if (fortran && local > 0)
        subscripted += QLatin1Char(')');
    if (text)
        *text = subscripted;
    return dimensions;
}
