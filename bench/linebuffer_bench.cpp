// bench-libs: corveth-gui
//
// Rebuilding a source file's group markers from the merged stack tree after
// a stop: a synthetic tree of about 10^5 nodes, 20 frames deep, over 8,192
// ranks with one thread each, three quarters of its frames in the file.
// Ours: LineBuffer::clearGroupMarkers and rebuildGroupMarkers (depths, and
// the processes at each line). Baseline: a plain recursive walk over the
// same tree that computes the same depths into a vector by line, with no
// process sets.
//
// Counter "ratio" is our time over the bare time; the reported time is ours.

#include "bench/benchsupport.h"
#include "gui/sourceviews/linebuffer.h"
#include "protocol/replies/kyrpsvmodelitem.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

const QString benchFile = QStringLiteral("/src/solver/app.c");
const QString otherFile = QStringLiteral("/src/solver/util.c");
constexpr int treeDepth = 20;
constexpr int rankCount = 8192;
constexpr int pathCount = 6400;

struct SyntheticTree
{
    KyrPSVModelItem root;
    int items = 0;

    // Path p leaves path p / 2 at depth p % 10 and goes on alone to the
    // full depth; its leaf holds its share of the ranks, and every node on
    // the way counts them too.
    SyntheticTree()
    {
        std::vector<std::vector<KyrPSVModelItem *>> paths(pathCount);
        for (int p = 0; p < pathCount; ++p) {
            const int shared = p == 0 ? 0 : p % 10;
            std::vector<KyrPSVModelItem *> &path = paths[size_t(p)];
            KyrPSVModelItem *parent = &root;
            for (int d = 0; d < shared; ++d) {
                path.push_back(paths[size_t(p / 2)][size_t(d)]);
                parent = path.back();
            }
            for (int d = shared; d < treeDepth; ++d) {
                const QString &file = (p + d) % 4 == 0 ? otherFile : benchFile;
                parent = parent->createChild(Position(QStringLiteral("f%1").arg(d), file, 10 * d + p % 7 + 1, -1, 0));
                path.push_back(parent);
                ++items;
            }
            const int lo = int(qint64(p) * rankCount / pathCount);
            const int hi = int(qint64(p + 1) * rankCount / pathCount);
            for (KyrPSVModelItem *node : path) {
                for (int rank = lo; rank < hi; ++rank)
                    node->addProcess(rank, 1, true, false);
            }
        }
    }
};

int bareDepth(const PSVModelItem *item, const QString &file, std::vector<int> &depths)
{
    const auto *node = static_cast<const KyrPSVModelItem *>(item);
    int depth = 1;
    if (const int n = node->childCount()) {
        int smallestDepth = std::numeric_limits<int>::max();
        qint64 smallestThreads = std::numeric_limits<qint64>::max();
        for (int i = 0; i < n; ++i) {
            const PSVModelItem *child = node->child(i);
            smallestDepth = std::min(smallestDepth, bareDepth(child, file, depths));
            smallestThreads = std::min(smallestThreads, static_cast<const KyrPSVModelItem *>(child)->threadCount());
        }
        depth = smallestThreads < node->threadCount() ? 1 : smallestDepth + 1;
    }
    const Position &position = node->position();
    if (position.line > 0 && position.file.filePath() == file) {
        const size_t i = size_t(position.line - 1);
        if (depths.size() <= i)
            depths.resize(i + 50);
        int &entry = depths[i];
        if (entry == 0 || depth < entry)
            entry = depth;
    }
    return depth;
}

void BM_RebuildGroupMarkers(benchmark::State &state)
{
    static SyntheticTree tree;
    LineBuffer buffer(benchFile);
    std::vector<int> bare;
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        buffer.clearGroupMarkers();
        buffer.rebuildGroupMarkers(&tree.root);
        const double ours = secondsSince(start);

        start = Clock::now();
        bare.assign(bare.size(), 0);
        for (int i = 0, n = tree.root.childCount(); i < n; ++i)
            bareDepth(tree.root.child(i), benchFile, bare);
        ratio.baseline += secondsSince(start);
        ratio.ours += ours;
        benchmark::DoNotOptimize(bare.data());
        state.SetIterationTime(ours);
    }
    const LineDepths &depths = buffer.groupDepths();
    for (size_t i = 0; i < bare.size(); ++i) {
        if (bare[i] != (int(i) < depths.size() ? depths.at(int(i)) : 0)) {
            state.SkipWithError("the line buffer and the bare walk disagree");
            return;
        }
    }
    state.counters["items"] = tree.items;
    ratio.report(state);
}

} // namespace

BENCHMARK(BM_RebuildGroupMarkers)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
