/*
 * Gives a run's values from the ArrayValues it holds or, while the blank count is above 0, as
 * empty strings made anew on each call. A blank run's m_values supplies just the separator and
 * quote flags, so the blank count has to be tested before m_values is asked for values.
 */
#include "protocol/replies/arrayrun.h"

ArrayRun::ArrayRun(const IndexVector &start, const IndexVector &end, const ArrayValues &values, bool columnOrder)
    : m_values(values), m_start(start), m_end(end), m_columnOrder(columnOrder)
{
}

ArrayRun::ArrayRun(const IndexVector &start, const IndexVector &end, int blankCount, bool columnOrder)
    : m_start(start), m_end(end), m_blankCount(blankCount), m_columnOrder(columnOrder)
{
}

QStringList ArrayRun::valueTexts() const
{
    if (m_blankCount > 0) {
        QStringList blanks;
        blanks.reserve(m_blankCount);
        for (int i = 0; i < m_blankCount; ++i)
            blanks.append(QString(QLatin1String("")));
        return blanks;
    }
    return m_values.values();
}

ArrayValues ArrayRun::slice(int position, int length) const
{
    if (m_blankCount > 0) {
        // Only the empty values asked for are made.
        const int first = qBound(0, position, m_blankCount);
        // With 4 blanks, position 3 and length 5 give first 3 and count 1; a position past the end
        // gives count 0.
        const int count = qBound(0, length, m_blankCount - first);
        QStringList blanks;
        blanks.reserve(count);
        for (int i = 0; i < count; ++i)
            blanks.append(QString(QLatin1String("")));
        return ArrayValues(blanks, m_values.commaSpace(), m_values.quoted());
    }
    return m_values.slice(position, length);
}
