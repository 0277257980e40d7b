#pragma once

// For each pointer location, the processes whose pointer value points
// there. Iterated in ascending location order.

#include "common/processset.h"
#include "protocol/replies/pointerlocation.h"

#include <QMap>

class LocationRanks
{
public:
    typedef QMap<int, ProcessSet> Map;

    // Unites `ranks` into the set stored under `location`.
    void add(int location, const ProcessSet &ranks);
    void addAll(const LocationRanks &other);
    // The stored set, or an empty one.
    ProcessSet ranks(int location) const { return m_map.value(location); }
    // More than one location, or one other than "not in scope".
    bool hasPointer() const;

    const Map &map() const { return m_map; }
    bool isEmpty() const { return m_map.isEmpty(); }

    bool operator==(const LocationRanks &other) const { return m_map == other.m_map; }

private:
    Map m_map;
};
