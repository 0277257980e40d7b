/*
 * Writes a set of ranks as text in one of three forms: the set's own display text when its members
 * are elided, a stride phrase for many evenly spaced single ranks, or a comma-separated list of
 * ranges. processSetToString tries them in that order, and an empty set gives an empty text. The
 * length and width limits apply to the list form alone.
 */
#include "gui/processsettext.h"

#include <QCoreApplication>

#include <iterator>

namespace {

// English ordinal: 1st, 2nd, 3rd, 4th, and 11th, 12th, 13th (also 111th,
// 212th) for the teens.
QString ordinal(qint64 n)
{
    const qint64 magnitude = n < 0 ? -n : n;
    const qint64 digit = magnitude % 10;
    const bool teen = magnitude % 100 >= 11 && magnitude % 100 <= 13;
    const char *suffix = teen ? "th" : digit == 1 ? "st" : digit == 2 ? "nd" : digit == 3 ? "rd" : "th";
    return QString::number(n) + QLatin1String(suffix);
}

// Every range holds one member and all lie one step apart.
bool isEvenlySpaced(const ProcessSet &set, qint64 *step)
{
    auto it = set.rangesBegin();
    const auto end = set.rangesEnd();
    if (it == end)
        return false;
    qint64 previous = it->first;
    qint64 spacing = 0;
    bool first = true;
    for (; it != end; ++it) {
        // A range ends one past its last member, so rank 7 alone runs from 7 to 8.
        if (qint64(it->second) - qint64(it->first) != 1)
            return false;
        if (first) {
            first = false;
            continue;
        }
        const qint64 gap = qint64(it->first) - previous;
        // 0 means no gap measured yet: for 0, 4, 8 the first gap sets 4 and the second must equal
        // it. A lone range leaves 0, so the result is false.
        if (spacing == 0)
            spacing = gap;
        else if (gap != spacing)
            return false;
        previous = it->first;
    }
    *step = spacing;
    return spacing > 0;
}

} // namespace

QString processSetToString(const ProcessSet &set, int maxLength, int wrapWidth, bool useStride, bool *truncated,
                           bool withTotal)
{
    if (truncated)
        *truncated = false;
    if (set.isEmpty())
        return QString();
    if (set.hasElidedTotal())
        return set.toDisplayString(withTotal);

    const auto rangeCount = std::distance(set.rangesBegin(), set.rangesEnd());
    qint64 step = 0;
    if (useStride && rangeCount > 10 && isEvenlySpaced(set, &step)) {
        return QStringLiteral("every %1 from %2 to %3")
            .arg(ordinal(step), QString::number(set.first()), QString::number(set.last()));
    }

    QString text;
    int lineLength = 0;
    for (auto it = set.rangesBegin(); it != set.rangesEnd(); ++it) {
        if (!text.isEmpty())
            text += QLatin1Char(',');
        QString piece = QString::number(it->first);
        if (qint64(it->second) - qint64(it->first) > 1)
            piece += QLatin1Char('-') + QString::number(it->second - 1);

        // The text already ends in its comma here. With maxLength 6, the ranges 0-3, 7 and 9 give
        // "0-3,7,...", since 6 + 1 reaches the limit; the dots may go past it.
        if (maxLength != 0 && text.size() + piece.size() >= maxLength) {
            text += QLatin1String("...");
            if (truncated)
                *truncated = true;
            if (withTotal) {
                text += QLatin1Char(' ')
                    + QCoreApplication::translate("processSetToString", "(%0 total)").arg(set.size());
            }
            break;
        }
        // The break follows the comma. With wrapWidth 4 the ranges 0-3, 7 and 9 count 3, then 4,
        // and 9 would make 5, so it starts a new line.
        if (wrapWidth != 0 && lineLength > 0 && lineLength + piece.size() > wrapWidth) {
            text += QLatin1Char('\n');
            lineLength = 0;
        }
        lineLength += piece.size();
        text += piece;
    }
    return text;
}
