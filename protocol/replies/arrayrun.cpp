#include "protocol/replies/arrayrun.h"

ArrayRun::ArrayRun(const IndexVector &start, const IndexVector &end, const ArrayValueList &values, bool columnOrder)
    : m_values(values), m_start(start), m_end(end), m_columnOrder(columnOrder)
{
}

ArrayRun::ArrayRun(const IndexVector &start, const IndexVector &end, int blankCount, bool columnOrder)
    : m_start(start), m_end(end), m_blankCount(blankCount), m_columnOrder(columnOrder)
{
}
