// The shape of the tree that the topology file describes: the root host on
// top, every other host below a parent, at most `degree` children a node and
// at most `depth` levels.

#include "launch/topologyfile.h"

#include "common/envswitches.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

#include <cmath>

namespace launch {
namespace internal {

namespace {

quint32 topologyAutomaticDepth(quint32 hosts)
{
    if (hosts < (1u << 6))
        return 1;
    if (hosts < (1u << 10))
        return 2;
    if (hosts < (1u << 14))
        return 3;
    if (hosts < (1u << 19))
        return 4;
    return 5;
}

// The smallest degree whose depth-th power reaches the number of hosts;
// the floating-point root is corrected so that exact powers stay exact.
quint32 topologyDegree(quint32 hosts, quint32 depth)
{
    if (hosts == 0)
        return 0;
    auto power = [depth](quint64 base) {
        quint64 result = 1;
        for (quint32 i = 0; i < depth && result < (quint64(1) << 32); ++i)
            result *= base;
        return result;
    };
    quint64 degree = quint64(std::ceil(std::pow(double(hosts), 1.0 / double(depth))));
    while (degree > 1 && power(degree - 1) >= hosts)
        --degree;
    while (power(degree) < hosts)
        ++degree;
    return quint32(degree);
}

quint32 topologyDepthFor(quint32 hosts, qint32 requested)
{
    quint32 depth = topologyAutomaticDepth(hosts);
    if (requested > 0)
        depth = quint32(requested);
    const QByteArray variable = envSwitchName("TREE_DEPTH");
    if (envIsSet(variable)) {
        bool ok = false;
        const uint value = envString(variable).toUInt(&ok);
        depth = ok && value > 0 ? value : 1;
    }
    return depth;
}

// The places of the hosts met so far in one flat table (open addressing,
// kept at most half full), so that counting the hosts of a large job does
// not allocate and free one node a host.
class HostPlaces
{
public:
    static constexpr size_t Empty = ~size_t(0);

    // The slot of the host with `hash` for which `same(place)` holds, or the
    // empty slot where it goes, to be filled before the next call.
    template <typename Same>
    size_t &slot(uint hash, Same same)
    {
        if (2 * (m_filled + 1) > m_slots.size())
            grow();
        const size_t mask = m_slots.size() - 1;
        for (size_t i = start(hash);; i = (i + 1) & mask) {
            Slot &s = m_slots[i];
            if (s.place == Empty) {
                s.hash = hash;
                ++m_filled;
                return s.place;
            }
            if (s.hash == hash && same(s.place))
                return s.place;
        }
    }

private:
    struct Slot
    {
        uint hash;
        size_t place;
    };

    // The first slot tried for `hash`: its bits spread over the table's
    // (the low bits of a string hash alone make long runs of neighbouring
    // names, such as addresses that differ in their last digits, and a
    // search walks a whole run).
    size_t start(uint hash) const
    {
        return size_t((quint64(hash) * Q_UINT64_C(0x9E3779B97F4A7C15)) >> (64 - m_bits));
    }

    void grow()
    {
        std::vector<Slot> old(std::max<size_t>(16, 2 * m_slots.size()), Slot{0, Empty});
        old.swap(m_slots);
        m_bits = 0;
        while ((size_t(1) << m_bits) < m_slots.size())
            ++m_bits;
        const size_t mask = m_slots.size() - 1;
        for (const Slot &s : old) {
            if (s.place == Empty)
                continue;
            size_t i = start(s.hash);
            while (m_slots[i].place != Empty)
                i = (i + 1) & mask;
            m_slots[i] = s;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_filled = 0;
    int m_bits = 0;
};

} // namespace

TopologyResult TopologyFile::create(const AttachList &processTable, const QString &rootHost, bool resolve)
{
    // The hosts in the order they are first met (a table of their places
    // finds a host met before), then sorted by name once.
    std::vector<std::pair<QString, qint32>> others;
    qint32 rootProcs = 0;
    HostPlaces seen;
    for (const ProcTableEntry &process : processTable) {
        const QString &host = process.host();
        if (host == rootHost) {
            ++rootProcs;
            continue;
        }
        const uint hash = qHash(host);
        size_t &place = seen.slot(hash, [&](size_t index) { return others[index].first == host; });
        if (place != HostPlaces::Empty) {
            ++others[place].second;
            continue;
        }
        place = others.size();
        others.emplace_back(host, 1);
    }
    std::sort(others.begin(), others.end(),
              [](const std::pair<QString, qint32> &a, const std::pair<QString, qint32> &b) { return a.first < b.first; });

    std::vector<HostEntry> hosts;
    hosts.reserve(others.size() + 1);
    hosts.emplace_back();
    hosts.back().hostName = rootHost;
    hosts.back().procs = rootProcs;

    const quint32 depth = topologyDepthFor(quint32(others.size()), m_depth);
    const quint32 degree = topologyDegree(quint32(others.size()), depth);

    quint32 k = 0;
    for (auto &host : others) {
        // The parent is an entry made before this one (k / degree <= k).
        const QString parent = hosts[k / degree].hostName;
        hosts.emplace_back();
        HostEntry &entry = hosts.back();
        entry.hostName = std::move(host.first);
        entry.procs = host.second;
        entry.parent = parent;
        ++k;
    }
    TopologyParameters parameters;
    parameters.depth = qint32(depth);
    parameters.degree = qint32(degree);
    parameters.resolveHostNames = resolve;
    return writeHosts(std::move(hosts), parameters, m_receiver);
}

} // namespace internal
} // namespace launch
