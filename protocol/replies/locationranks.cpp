#include "protocol/replies/locationranks.h"

void LocationRanks::add(int location, const ProcessSet &ranks)
{
    auto found = m_map.find(location);
    if (found == m_map.end())
        m_map.insert(location, ranks);
    else
        found->unite(ranks);
}

void LocationRanks::addAll(const LocationRanks &other)
{
    for (auto it = other.m_map.constBegin(); it != other.m_map.constEnd(); ++it)
        add(it.key(), it.value());
}

bool LocationRanks::hasPointer() const
{
    if (m_map.size() > 1)
        return true;
    return m_map.size() == 1 && m_map.firstKey() != PointerNotInScope;
}
