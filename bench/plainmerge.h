#pragma once

// The baseline of the merged-tree benchmarks: the CPU trees of every window
// of a profile merged plainly into one tree of structs that find their
// children in a hash keyed by frame and add up the sample counts, with no
// per-window records, categories or finishing passes.

#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"

#include <QHash>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace benchsupport {

struct PlainKey
{
    QString function;
    QString file;
    int line;
    quint64 address;
    bool operator==(const PlainKey &other) const
    {
        return address == other.address && line == other.line && function == other.function && file == other.file;
    }
};

inline uint qHash(const PlainKey &key, uint seed = 0)
{
    return ::qHash(key.function, seed) ^ ::qHash(key.address, seed) ^ uint(key.line) * 2654435761u;
}

struct PlainNode
{
    SampleCounts counts;
    std::vector<std::unique_ptr<PlainNode>> children;
    QHash<PlainKey, PlainNode *> lookup;
};

// The nodes visited (every node of every window's tree).
inline qint64 plainMerge(const ProfilerData &profile)
{
    PlainNode root;
    qint64 visited = 0;
    std::vector<std::pair<PlainNode *, const PSVModelItem *>> work;
    for (Sample *sample : profile.samples()) {
        work.emplace_back(&root, sample->cpuTree());
        while (!work.empty()) {
            const auto [node, item] = work.back();
            work.pop_back();
            node->counts += static_cast<const OrqPSVModelItem *>(item)->sampleCounts();
            ++visited;
            for (int i = 0; i < item->childCount(); ++i) {
                const PSVModelItem *child = item->child(i);
                const Position &at = child->position();
                const PlainKey key{at.function, at.file.filePath(), at.line, at.address};
                PlainNode *&match = node->lookup[key];
                if (!match) {
                    node->children.push_back(std::make_unique<PlainNode>());
                    match = node->children.back().get();
                }
                work.emplace_back(match, child);
            }
        }
    }
    return visited;
}

} // namespace benchsupport
