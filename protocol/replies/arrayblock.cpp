#include "protocol/replies/arrayblock.h"

ArrayBlock::ArrayBlock(int rank, const IndexVector &from, const IndexVector &to)
    : m_from(from), m_to(to), m_rank(rank)
{
}
