/*
 * Files child indexes by a mixed frame key and chains those with equal keys through m_next, in the
 * order they were added.
 */
#include "protocol/replies/childindex.h"

#include <QHash>
#include <QString>

quint64 ChildIndex::frameKey(const QString &function, int line, int column, quint64 address) const
{
    // The quint32 casts keep a negative column from spreading its sign into the line's half.
    const quint64 place = (quint64(quint32(line)) << 32) | quint32(column);
    // Mixed to 64 bits, so that nearby lines and addresses spread over the
    // table.
    quint64 key = quint64(qHash(function)) ^ (place * 0x9e3779b97f4a7c15ull);
    if (m_withAddress)
        key ^= (address + 0x632be59bd9b4e019ull) * 0xbf58476d1ce4e5b9ull;
    key ^= key >> 29;
    return key;
}

void ChildIndex::add(quint64 key, quint32 index)
{
    m_next.resize(size_t(index) + 1, End);
    const auto [it, inserted] = m_chains.try_emplace(key, Chain{index, index});
    if (!inserted) {
        // Keys A, B, A at indexes 0, 1, 2 set m_next[0] to 2; the new last entry keeps End.
        m_next[it->second.last] = index;
        it->second.last = index;
    }
}

quint32 ChildIndex::first(quint64 key) const
{
    const auto it = m_chains.find(key);
    return it == m_chains.end() ? End : it->second.first;
}
