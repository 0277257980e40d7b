/*
 * Turns expressions containing "$name" variables into concrete texts or segments, and converts
 * between variable values and table positions. Names, minimums, maximums and axes are parallel
 * lists indexed by variable number. Variables that share an axis act as digits of one mixed-radix
 * number, each with its extent as the base. axisPositions() builds that number and
 * variableValues() takes it apart in the opposite order, so both need the same ranges, axes and
 * columnMajor. No state is kept between calls.
 */
#include "common/arrayindexvars.h"

namespace {

// Letters and digits are meant in the Unicode sense, so accented letters also continue a name.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

QString unescapeDollars(QString text)
{
    return text.replace(QLatin1String("$$"), QLatin1String("$"));
}

// extent = maximum - minimum + 1, in wrapping arithmetic.
quint64 extentOf(const QVector<qint64> &minimums, const QVector<qint64> &maximums, int k)
{
    // A range of -2 to 3 gives 6. The full 64-bit range wraps to 0, which variableValues() must
    // test for. A missing entry reads as 0, so a variable without a range has extent 1.
    return quint64(maximums.value(k)) - quint64(minimums.value(k)) + 1u;
}

} // namespace

QVector<int> indexVariableOccurrences(const QString &expression, const QString &name)
{
    QVector<int> found;
    const QString pattern = QLatin1Char('$') + name;
    int pos = expression.indexOf(pattern, 0, Qt::CaseSensitive);
    while (pos >= 0) {
        const int after = pos + pattern.size();
        // In "$i+$ij" the variable "i" is found at 0 only: the match at 3 is followed by "j".
        if (after >= expression.size() || !isNameChar(expression.at(after)))
            found.append(pos);
        pos = expression.indexOf(pattern, pos + 1, Qt::CaseSensitive);
    }
    return found;
}

void expandIndexVariable(QStringList &out, const QString &expression, const QString &name,
                         qint64 from, qint64 to)
{
    if (from > to)
        return;
    // The source expression is never modified, so the positions found once hold for every value.
    const QVector<int> occurrences = indexVariableOccurrences(expression, name);
    const int length = name.size() + 1;
    for (qint64 v = from;; ++v) {
        QString text;
        // A qint64 needs at most 20 characters with its sign, and the parentheses add two.
        text.reserve(expression.size() + occurrences.size() * 22);
        int copied = 0;
        for (int pos : occurrences) {
            text += expression.midRef(copied, pos - copied);
            // The parentheses keep the sign and precedence intact: "n-$i" with -1 becomes
            // "n-(-1)", not "n--1".
            text += QLatin1Char('(') + QString::number(v) + QLatin1Char(')');
            copied = pos + length;
        }
        text += expression.midRef(copied);
        out.append(unescapeDollars(text));
        if (v == to)
            break;  // also ends at the largest qint64 without overflowing
    }
}

void expandIndexVariables(QStringList &out, const QStringList &expressions, const QStringList &names,
                          const QVector<qint64> &minimums, const QVector<qint64> &maximums)
{
    if (names.isEmpty())
        return;
    QStringList current = expressions;
    // Each pass expands one variable in all texts of the pass before, so the count is multiplied
    // by each range's size. "a[$i][$j]" with both ranges 0 to 1 gives the index pairs 00, 01, 10,
    // 11. One reversed range leaves nothing.
    for (int k = 0; k < names.size(); ++k) {
        QStringList next;
        for (const QString &e : qAsConst(current))
            expandIndexVariable(next, e, names.at(k), minimums.value(k), maximums.value(k));
        current = next;
    }
    if (!current.isEmpty())
        out += current;
}

// With the single name "i", "a[$i]+$n" gives "a[" with variable 0, then "]+$n" with -1. The
// closing segment is always added, even when its text is empty.
QList<ExpressionSegment> splitAtIndexVariables(const QString &expression, const QStringList &names)
{
    QList<ExpressionSegment> segments;
    const int n = expression.size();
    int segmentStart = 0;
    int i = 0;
    while (i < n) {
        if (expression.at(i) != QLatin1Char('$') || i == n - 1) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < n && isNameChar(expression.at(end)))
            ++end;
        if (end == i + 1) {
            ++i;  // "$" not followed by a name
            continue;
        }
        const int k = names.indexOf(expression.mid(i + 1, end - i - 1));
        if (k >= 0) {
            ExpressionSegment segment;
            segment.text = unescapeDollars(expression.mid(segmentStart, i - segmentStart));
            segment.variable = k;
            segments.append(segment);
            segmentStart = end;
        }
        // An unknown name is skipped whole but stays in the pending literal, because segmentStart
        // has not moved.
        i = end;
    }
    ExpressionSegment last;
    last.text = unescapeDollars(expression.mid(segmentStart));
    last.variable = -1;
    segments.append(last);
    return segments;
}

// Each step multiplies the axis position by the variable's extent and adds its offset. With ranges
// 0 to 2 and 0 to 3 on one axis, values 2 and 1 give 2 * 4 + 1 = 9 by default, and 1 * 3 + 2 = 5
// in column-major order.
QVector<qint64> axisPositions(const QVector<qint64> &values, const QVector<qint64> &minimums,
                              const QVector<qint64> &maximums, const QVector<int> &axes,
                              int axisCount, bool columnMajor)
{
    QVector<qint64> positions(qMax(axisCount, 0), 0);
    const int count = axes.size();
    for (int step = 0; step < count; ++step) {
        const int k = columnMajor ? count - 1 - step : step;
        const int a = axes.at(k);
        if (a < 0 || a >= axisCount)
            continue;
        // Wrapping arithmetic: values outside their ranges give nonsense
        // positions, never undefined behaviour.
        const quint64 offset = quint64(values.value(k)) - quint64(minimums.value(k));
        positions[a] = qint64(quint64(positions.at(a)) * extentOf(minimums, maximums, k) + offset);
    }
    return positions;
}

QVector<qint64> variableValues(const QVector<qint64> &positions, const QVector<qint64> &minimums,
                               const QVector<qint64> &maximums, const QVector<int> &axes,
                               bool columnMajor)
{
    // A variable whose axis has no position keeps the value 0, whatever its minimum.
    QVector<qint64> values(axes.size(), 0);
    const int count = axes.size();
    for (int a = 0; a < positions.size(); ++a) {
        quint64 p = quint64(positions.at(a));
        for (int step = 0; step < count; ++step) {
            // The least significant digit comes off first, so this order is the reverse of
            // axisPositions(). Position 9 with extents 3 and 4 gives 9 % 4 = 1, then 9 / 4 = 2 for
            // the other variable.
            const int k = columnMajor ? step : count - 1 - step;
            if (axes.at(k) != a)
                continue;
            const quint64 extent = extentOf(minimums, maximums, k);
            // Without this test the remainder below would divide by zero.
            if (extent == 0)
                return QVector<qint64>();
            values[k] = qint64(quint64(minimums.value(k)) + p % extent);
            p /= extent;
        }
    }
    return values;
}

QString joinNumbers(const QVector<qint64> &numbers)
{
    QString text;
    for (int i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QString::number(numbers.at(i));
    }
    return text;
}
