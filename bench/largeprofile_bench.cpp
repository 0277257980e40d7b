// bench-libs: corveth-app ZLIB::ZLIB
//
// A profile at the scale the profiler exists for: 10^5 processes sampled in
// 100, 300 and 1,000 windows. Every window's CPU tree holds 700 call paths
// 20 to 50 frames deep that share their first frames as the paths of a real
// program do (about 5,000 nodes a window, about 1,900 distinct frames in
// all, MPI calls at the ends of some paths, sleeping samples on some, a
// tenth of the paths sampled only in every other stretch of 50 windows).
// The generator writes the profile once per size with the profile's own
// writer into a temporary folder.
//
// - BM_OpenLargeProfile/W: OrqMainGUI::openProfileFile until exploring has
//   started, against the floor of reading the file at all (one zlib inflate
//   and a bare QXmlStreamReader token pass over the XML, "ratio_floor");
//   ProfilerData::loadFromFile alone against the same floor
//   ("ratio_load_floor"). "bytes_per_node": the resident memory with the
//   profile open (its data, merged trees and views) above that of the empty
//   window, over the frame nodes of the windows' trees. Freed memory stays
//   in the heap, so the largest size gives the true figure.
// - BM_SelectAllLargeProfile/W: the open window's selection rebuilt over all
//   windows (ProfilerDataSelection::selectAll(true): every merged tree, the
//   views told), against a plain merge of the same windows' trees into
//   structs that find their children in a hash ("ratio"); "select_all_s".
//
// The ratio counters are our time over the baseline's, all measured in the
// same run.

#include "app/services.h"
#include "bench/benchsupport.h"
#include "bench/plainmerge.h"
#include "bench/profilerwindow.h"
#include "portal/portal.h"
#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"
#include "profiler/gui/orqmaingui.h"
#include "profiler/gui/profilerdataselection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <unistd.h>
#include <zlib.h>

namespace {

constexpr int Processes = 100000;
constexpr int Paths = 700;
constexpr int MinDepth = 20;
constexpr int MaxDepth = 50;
constexpr int Functions = 400;
constexpr int LinesPerFunction = 5;

// ---- The call paths, the same for every window ----------------------------

struct Frame
{
    QString function;
    QString file;
    int line = 0;
};

// One node of the program's call tree; a path ends at a node.
struct SkeletonNode
{
    int frame = 0;
    int parent = -1;
    std::vector<int> children;
};

struct Skeleton
{
    std::vector<Frame> frames;
    std::vector<SkeletonNode> nodes;
    // The node each path ends at, and the nodes from the top down to it.
    std::vector<int> pathEnds;
    std::vector<std::vector<int>> pathNodes;
    int distinctFrames = 0;
};

const char *const mpiCalls[] = {"MPI_Allreduce", "MPI_Waitall", "MPI_Send", "MPI_Recv", "MPI_Barrier", "MPI_Bcast"};

std::vector<Frame> framePool()
{
    std::vector<Frame> frames;
    for (int f = 0; f < Functions; ++f) {
        const QString function = QStringLiteral("solver::module_%1::%2_%3")
                                     .arg(f % 40)
                                     .arg(f % 3 == 0 ? QStringLiteral("update") : QStringLiteral("compute"))
                                     .arg(f);
        const QString file = QStringLiteral("/home/user/src/solver/module_%1/part_%2.cpp").arg(f % 40).arg(f % 7);
        for (int l = 0; l < LinesPerFunction; ++l)
            frames.push_back({function, file, 100 + 10 * f + l});
    }
    for (const char *call : mpiCalls)
        frames.push_back({QString::fromLatin1(call), QString(), 0});
    return frames;
}

int childWithFrame(Skeleton &skeleton, int parent, int frame)
{
    for (int child : skeleton.nodes[std::size_t(parent)].children) {
        if (skeleton.nodes[std::size_t(child)].frame == frame)
            return child;
    }
    skeleton.nodes.push_back({frame, parent, {}});
    const int made = int(skeleton.nodes.size()) - 1;
    skeleton.nodes[std::size_t(parent)].children.push_back(made);
    return made;
}

const Skeleton &skeleton()
{
    static const Skeleton made = [] {
        Skeleton s;
        s.frames = framePool();
        const int mpiFirst = Functions * LinesPerFunction;
        std::mt19937 random(47);
        const auto uniform = [&random](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        // Node 0 stands for the sample's root, node 1 is main.
        s.frames.push_back({QStringLiteral("main"), QStringLiteral("/home/user/src/solver/main.cpp"), 12});
        const int mainFrame = int(s.frames.size()) - 1;
        s.nodes.push_back({-1, -1, {}});
        s.nodes.push_back({mainFrame, 0, {}});
        s.nodes[0].children.push_back(1);
        std::vector<std::vector<int>> framesOf;
        for (int p = 0; p < Paths; ++p) {
            const int depth = uniform(MinDepth, MaxDepth);
            std::vector<int> frames;
            if (!framesOf.empty()) {
                // Share the first frames of an earlier path, then branch.
                const std::vector<int> &earlier = framesOf[std::size_t(uniform(0, int(framesOf.size()) - 1))];
                const int shared = std::max(1, std::min(int(earlier.size()) - 1, depth - uniform(3, 11)));
                frames.assign(earlier.begin(), earlier.begin() + shared);
            }
            while (int(frames.size()) < depth - 1)
                frames.push_back(uniform(0, mpiFirst - 1));
            frames.push_back(p % 7 == 0 ? mpiFirst + p % 6 : uniform(0, mpiFirst - 1));
            std::vector<int> nodes;
            int node = 1;
            for (int frame : frames) {
                node = childWithFrame(s, node, frame);
                nodes.push_back(node);
            }
            framesOf.push_back(std::vector<int>(frames.begin(), frames.end() - 1));
            s.pathEnds.push_back(node);
            s.pathNodes.push_back(nodes);
        }
        QSet<int> used;
        for (const SkeletonNode &node : s.nodes)
            used.insert(node.frame);
        s.distinctFrames = used.size() - 1;
        return s;
    }();
    return made;
}

// ---- One window's tree ----------------------------------------------------

struct Counts
{
    quint32 active = 0;
    quint32 sleeping = 0;
};

// The samples of every path in one window: 10^5 processes, one sample each,
// spread by weights that drift over the run.
std::vector<Counts> pathCounts(int window)
{
    std::vector<double> weights(Paths, 0.0);
    double sum = 0;
    for (int p = 0; p < Paths; ++p) {
        if (p % 10 == 3 && (window / 50 + p) % 2 == 1)
            continue;
        weights[std::size_t(p)] = (1.0 / (1 + p % 50)) * (1.0 + 0.3 * std::sin(window / 37.0 + p));
        sum += weights[std::size_t(p)];
    }
    std::vector<Counts> counts(Paths);
    quint32 given = 0;
    for (int p = 0; p < Paths; ++p) {
        const auto n = quint32(std::floor(Processes * weights[std::size_t(p)] / sum));
        // MPI waits sleep for half their samples.
        counts[std::size_t(p)].sleeping = p % 7 == 0 ? n / 2 : 0;
        counts[std::size_t(p)].active = n - counts[std::size_t(p)].sleeping;
        given += n;
    }
    counts[0].active += Processes - given;
    return counts;
}

void fillWindow(OrqPSVModelItem *root, int window)
{
    const Skeleton &s = skeleton();
    const std::vector<Counts> byPath = pathCounts(window);
    std::vector<Counts> byNode(s.nodes.size());
    for (int p = 0; p < Paths; ++p) {
        const Counts &c = byPath[std::size_t(p)];
        for (int node : s.pathNodes[std::size_t(p)]) {
            byNode[std::size_t(node)].active += c.active;
            byNode[std::size_t(node)].sleeping += c.sleeping;
        }
        byNode[1].active += c.active;
        byNode[1].sleeping += c.sleeping;
    }
    root->addSampleCounts(OrqPSVModelItem(Position(), Processes - byNode[1].sleeping, byNode[1].sleeping,
                                          Processes - byNode[1].sleeping, byNode[1].sleeping),
                          1);
    // Depth first over the skeleton, nodes without samples left out.
    std::vector<std::pair<int, OrqPSVModelItem *>> work{{1, root}};
    while (!work.empty()) {
        const auto [node, parent] = work.back();
        work.pop_back();
        const Counts &c = byNode[std::size_t(node)];
        if (c.active + c.sleeping == 0)
            continue;
        const Frame &f = s.frames[std::size_t(s.nodes[std::size_t(node)].frame)];
        auto item = std::make_unique<OrqPSVModelItem>(Position(f.function, f.file, f.line, -1, 0), c.active,
                                                      c.sleeping, c.active, c.sleeping);
        OrqPSVModelItem *made = item.get();
        parent->appendChild(std::move(item));
        const std::vector<int> &children = s.nodes[std::size_t(node)].children;
        for (auto it = children.crbegin(); it != children.crend(); ++it)
            work.emplace_back(*it, made);
    }
}

ScalarMetric uniform(const QString &name, qint64 value)
{
    ScalarMetric metric(0, name, MetricValue(value));
    metric.merge(ScalarMetric(Processes - 1, name, MetricValue(value)));
    return metric;
}

qint64 treeNodes(const PSVModelItem *item)
{
    qint64 n = 0;
    std::vector<const PSVModelItem *> work{item};
    while (!work.empty()) {
        const PSVModelItem *node = work.back();
        work.pop_back();
        ++n;
        for (int i = 0; i < node->childCount(); ++i)
            work.push_back(node->child(i));
    }
    return n;
}

struct BenchFile
{
    QTemporaryDir dir;
    QString path;
    qint64 nodes = 0;
    double writeSeconds = 0;

    explicit BenchFile(int windows)
    {
        ProfilerData::GatheredRun run;
        run.expectedSamples = windows;
        run.target = QStringLiteral("/home/user/src/solver/solver");
        run.targetProcs = Processes;
        run.nodes = Processes / 64;
        run.timestamp = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
        run.finishedTimestamp = run.timestamp.addSecs(windows);
        ProfilerData data(run);
        data.addWholeRunMetric(uniform(QStringLiteral("runtime_ms"), 1000LL * windows));
        data.addWholeRunMetric(uniform(QStringLiteral("num_samples"), windows));
        for (int w = 0; w < windows; ++w) {
            auto sample = std::make_unique<Sample>();
            fillWindow(sample->cpuTree(), w);
            nodes += treeNodes(sample->cpuTree()) - 1;
            data.addSample(sample.release());
        }
        path = dir.filePath(QStringLiteral("large.orq"));
        std::fprintf(stderr, "largeprofile_bench: %d windows, %lld nodes made; writing\n", windows, nodes);
        const auto start = benchsupport::Clock::now();
        if (!data.writeToFile(path))
            std::abort();
        writeSeconds = benchsupport::secondsSince(start);
    }
};

BenchFile &file(int windows)
{
    return benchsupport::madeOnce<BenchFile>(windows);
}

// The floor: the file read and inflated in pieces, each piece handed to a
// bare token pass as it comes (the document is larger than one byte array
// holds); the number of tokens.
qint64 readingFloor(const QString &path)
{
    return benchsupport::streamedInflateAndTokenPass(path).tokens;
}

double residentBytes()
{
    FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    long pages = 0;
    long resident = 0;
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) : 0;
}

// The profiler's window, which notes when exploring starts.
using Window = benchsupport::ExploringProfilerWindow;

// Made on first use, ended by main() while the application still runs.
std::unique_ptr<Window> theWindow;
// The resident memory once the window stood, before any profile.
double windowResident = 0;

Window &profilerWindow()
{
    if (!theWindow) {
        theWindow = std::make_unique<Window>();
        windowResident = residentBytes();
    }
    return *theWindow;
}

void BM_OpenLargeProfile(benchmark::State &state)
{
    const int windows = int(state.range(0));
    BenchFile &made = file(windows);
    Window &window = profilerWindow();
    if (!window.gui) {
        state.SkipWithError("no profiler window");
        return;
    }
    double floor = 0;
    double open = 0;
    double load = 0;
    double resident = 0;
    for (auto _ : state) {
        window.gui->endExplorePhase(false);
        auto start = benchsupport::Clock::now();
        if (!window.open(made.path)) {
            state.SkipWithError("exploring did not start");
            return;
        }
        const double ours = benchsupport::secondsSince(start);
        resident = residentBytes();
        window.gui->endExplorePhase(false);

        start = benchsupport::Clock::now();
        const auto profile = ProfilerData::loadFromFile(made.path);
        load += benchsupport::secondsSince(start);
        if (!profile || profile->numSampleWindows() != windows) {
            state.SkipWithError("loadFromFile failed");
            return;
        }

        start = benchsupport::Clock::now();
        benchmark::DoNotOptimize(readingFloor(made.path));
        floor += benchsupport::secondsSince(start);
        open += ours;
        state.SetIterationTime(ours);
    }
    const double n = double(state.iterations());
    state.counters["ratio_floor"] = floor > 0 ? open / floor : 0;
    state.counters["ratio_load_floor"] = floor > 0 ? load / floor : 0;
    state.counters["open_s"] = open / n;
    state.counters["load_s"] = load / n;
    state.counters["floor_s"] = floor / n;
    state.counters["nodes"] = double(made.nodes);
    state.counters["resident_MB"] = resident / (1 << 20);
    state.counters["bytes_per_node"] = made.nodes > 0 ? (resident - windowResident) / double(made.nodes) : 0;
    state.counters["distinct_frames"] = skeleton().distinctFrames;
    state.counters["write_s"] = made.writeSeconds;
    state.counters["cores"] = double(sysconf(_SC_NPROCESSORS_ONLN));
}

void BM_SelectAllLargeProfile(benchmark::State &state)
{
    const int windows = int(state.range(0));
    BenchFile &made = file(windows);
    Window &window = profilerWindow();
    if (!window.gui) {
        state.SkipWithError("no profiler window");
        return;
    }
    window.gui->endExplorePhase(false);
    if (!window.open(made.path) || !window.gui->selection() || !window.gui->selection()->profilerData()) {
        state.SkipWithError("exploring did not start");
        return;
    }
    ProfilerDataSelection *selection = window.gui->selection();
    const ProfilerData &profile = *selection->profilerData();
    std::fprintf(stderr, "largeprofile_bench: %d windows open; selecting all\n", windows);
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = benchsupport::Clock::now();
        selection->selectAll(true);
        const double ours = benchsupport::secondsSince(start);
        std::fprintf(stderr, "largeprofile_bench: select all %.2f s\n", ours);

        start = benchsupport::Clock::now();
        benchmark::DoNotOptimize(benchsupport::plainMerge(profile));
        ratio.baseline += benchsupport::secondsSince(start);
        ratio.ours += ours;
        state.SetIterationTime(ours);
    }
    ratio.report(state);
    state.counters["select_all_s"] = ratio.ours / double(state.iterations());
    state.counters["plain_merge_s"] = ratio.baseline / double(state.iterations());
    state.counters["cores"] = double(sysconf(_SC_NPROCESSORS_ONLN));
    window.gui->endExplorePhase(false);
}

} // namespace

BENCHMARK(BM_OpenLargeProfile)->Arg(100)->Arg(300)->Arg(1000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllLargeProfile)->Arg(100)->Arg(300)->Arg(1000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerProgramServices();
    Portal::localPortal(true);
    const int result = benchsupport::runBenchmarks(argc, argv);
    theWindow.reset();
    return result;
}
