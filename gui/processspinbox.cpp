/*
 * Holds a spin box's value to the members of a rank set that may have gaps. The base class knows
 * one unbroken range, so updateRange() gives it the span from the first to the last rank, while
 * stepBy() and validate() deal with the gaps inside. All is no separate flag but the value one
 * below the first rank, so a change of the ranks or of the All setting has to pass through
 * updateRange().
 */
#include "gui/processspinbox.h"

#include <algorithm>

ProcessSpinBox::ProcessSpinBox(QWidget *parent) : QSpinBox(parent)
{
    updateRange();
}

void ProcessSpinBox::setRanks(const ProcessSet &ranks)
{
    // Read before the range moves: with ranks 4-7 All is 3, and under new ranks 0-3 that same 3
    // would be an ordinary rank.
    const bool wasAll = isAll();
    m_ranks = ranks;
    updateRange();
    if (wasAll)
        setValue(minimum());
}

void ProcessSpinBox::setAllEnabled(bool enabled)
{
    m_allEnabled = enabled;
    setSpecialValueText(enabled ? m_allText : QString());
    updateRange();
}

void ProcessSpinBox::setAllText(const QString &text)
{
    m_allText = text;
    if (m_allEnabled)
        setSpecialValueText(text);
}

void ProcessSpinBox::updateRange()
{
    const int first = m_ranks.isEmpty() ? 0 : m_ranks.first();
    const int last = m_ranks.isEmpty() ? 0 : m_ranks.last();
    setRange(m_allEnabled ? first - 1 : first, last);
}

int ProcessSpinBox::nextMember(int rank) const
{
    const auto next = m_ranks.lowerBound(rank + 1);
    return next == m_ranks.end() ? rank : *next;
}

int ProcessSpinBox::previousMember(int rank) const
{
    // The last range that begins below the rank holds the member before it.
    const auto ranges = std::make_pair(m_ranks.rangesBegin(), m_ranks.rangesEnd());
    auto after = std::lower_bound(ranges.first, ranges.second, rank,
                                  [](const auto &range, int value) { return range.first < value; });
    if (after == ranges.first)
        return rank;
    --after;
    // Ranges are half-open. With ranks 0-3 and 7 held as [0,4) and [7,8), rank 7 gives min(6, 3) =
    // 3 and rank 2 gives min(1, 3) = 1.
    return std::min(rank - 1, after->second - 1);
}

void ProcessSpinBox::stepBy(int steps)
{
    if (m_ranks.isEmpty())
        return;
    int rank = value();
    if (isAll()) {
        if (steps <= 0)
            return;
        rank = m_ranks.first();
        --steps;
    } else {
        // A value standing in a gap first moves up to the next member, and the steps count from
        // there.
        const auto start = m_ranks.lowerBound(rank);
        if (start == m_ranks.end())
            return;
        rank = *start;
    }
    for (; steps > 0; --steps) {
        const int next = nextMember(rank);
        if (next == rank)
            break;
        rank = next;
    }
    for (; steps < 0; ++steps) {
        const int previous = previousMember(rank);
        if (previous == rank)
            break;
        rank = previous;
    }
    // Steps left over at the first rank lead on to All: with ranks 0-1, three steps down from 1
    // reach 0 and then All, while one step stays on 0.
    if (m_allEnabled && steps < 0)
        rank = minimum();
    if (rank != value())
        setValue(rank);
}

QValidator::State ProcessSpinBox::validate(QString &text, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(text, pos);
    if (state != QValidator::Acceptable)
        return state;
    return m_ranks.contains(valueFromText(text)) ? QValidator::Acceptable : QValidator::Invalid;
}
