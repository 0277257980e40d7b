// bench-libs: corveth-debugger-gui
//
// The process model of a session of 10^3 to 10^6 processes, built and torn
// down as a session starts and ends, and the stack view's first tree.
//
// BM_BuildSession/order/N: N processes are created and each is bound to a
// master of its own (its rank set first, then VProcess::setVMaster, which
// enters it in the rank table and the set of all ranks), the ranks coming
// in rising, falling or shuffled order; then the model is torn down
// (processes and masters deleted, tables cleared). "build_ns_per_process"
// and "teardown_ns_per_process" are the two steps' times per process; the
// baseline makes and deletes N bare QObjects, each named by its path and
// filed by it in a QHash, and "ratio" sets build and teardown against it.
//
// BM_BindLiveSession/order/N: the same through the road of a live session:
// the N masters connect in rising order (children of the system model,
// filed by path), each learns its rank, and the system model binds them
// (VSystem2::makeVProcesses) in the order their initialisations came in:
// rising, falling or shuffled. Then torn down as above; the same baseline.
//
// BM_InstallStackTree/N: a stop of N processes whose stacks split the ranks
// interleaved (even ranks in one branch, odd ranks in the other, so that
// every frame below main holds N/2 ranges) installed in the stack view
// (KyrParallelStackView::setPsvData). "ns_per_process" is its time per
// process; the baseline counts the members of every frame's ranks, range by
// range: one pass over the ranges the view has to show.
//
// Times are the thread's processor time, so that waiting for a processor on
// a busy machine counts for neither side.

#include "bench/guibenchsupport.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "protocol/replies/kyrpsvmodelitem.h"

#include <benchmark/benchmark.h>

#include <QHash>
#include <QList>

#include <algorithm>
#include <ctime>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

namespace {

enum Order { Rising, Falling, Shuffled };

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::vector<int> ranksIn(Order order, int processes)
{
    std::vector<int> ranks(static_cast<size_t>(processes));
    std::iota(ranks.begin(), ranks.end(), 0);
    if (order == Falling)
        std::reverse(ranks.begin(), ranks.end());
    else if (order == Shuffled)
        std::shuffle(ranks.begin(), ranks.end(), std::mt19937(7));
    return ranks;
}

// What the tests' session fixture does: slot i gets the master of ranks[i].
void buildModel(VSystem2 &system, const std::vector<int> &ranks)
{
    VProcess::createProcesses(int(ranks.size()));
    for (size_t i = 0; i < ranks.size(); ++i) {
        auto *master = new VMaster(QStringLiteral("0.%1").arg(ranks[i]));
        master->setRank(ranks[i], false);
        system.addMaster(master);
        VProcess::setVMaster(vprocessAt(int(i)), master);
    }
}

void tearDownModel()
{
    VProcess::deleteAllProcesses();
    VMaster::clearTables();
}

// The masters connect in rising order, as children of the system model
// filed by their paths, and learn their ranks; the system model binds them
// in the order of `ranks`.
void bindLiveModel(VSystem2 &system, const std::vector<int> &ranks)
{
    std::vector<VMaster *> connected(ranks.size());
    for (size_t rank = 0; rank < ranks.size(); ++rank) {
        auto *master = new VMaster(QStringLiteral("0.%1").arg(rank));
        master->setParent(&system);
        system.addMaster(master);
        master->setRank(int(rank), false);
        connected[rank] = master;
    }
    QList<VMaster *> initialised;
    initialised.reserve(int(ranks.size()));
    for (int rank : ranks)
        initialised.append(connected[size_t(rank)]);
    system.makeVProcesses(initialised, false);
}

// Bare QObjects made, named by their paths, filed by them and deleted.
double baselineSeconds(const std::vector<int> &ranks)
{
    const double t0 = threadSeconds();
    {
        std::vector<std::unique_ptr<QObject>> objects;
        objects.reserve(ranks.size());
        QHash<QString, QObject *> byPath;
        for (int rank : ranks) {
            objects.push_back(std::make_unique<QObject>());
            const QString path = QStringLiteral("0.%1").arg(rank);
            objects.back()->setObjectName(path);
            byPath.insert(path, objects.back().get());
        }
        benchmark::DoNotOptimize(byPath.size());
    }
    return threadSeconds() - t0;
}

void runSession(benchmark::State &state, void (*build)(VSystem2 &, const std::vector<int> &))
{
    const auto order = Order(state.range(0));
    const int processes = int(state.range(1));
    const std::vector<int> ranks = ranksIn(order, processes);
    LaunchParams params;
    params.processCount = processes;
    double building = 0;
    double teardown = 0;
    double baseline = 0;
    for (auto _ : state) {
        double t0 = threadSeconds();
        double built = 0;
        {
            VSystem2 system(params);
            build(system, ranks);
            built = threadSeconds() - t0;
            building += built;
            if (VProcess::allProcesses().size() != processes || VMaster::fromRank(processes - 1) == nullptr
                || !VMaster::fromRank(processes - 1)->vprocess()) {
                state.SkipWithError("the model does not hold every process");
                break;
            }
            t0 = threadSeconds();
            tearDownModel();
        }
        const double tornDown = threadSeconds() - t0;
        teardown += tornDown;
        state.SetIterationTime(built + tornDown);
        baseline += baselineSeconds(ranks);
    }
    const double done = double(state.iterations()) * processes;
    state.counters["build_ns_per_process"] = building * 1e9 / done;
    state.counters["teardown_ns_per_process"] = teardown * 1e9 / done;
    state.counters["ratio"] = baseline > 0 ? (building + teardown) / baseline : 0;
    state.SetLabel(order == Rising ? "rising" : order == Falling ? "falling" : "shuffled");
}

void BM_BuildSession(benchmark::State &state)
{
    runSession(state, buildModel);
}
BENCHMARK(BM_BuildSession)
    ->ArgNames({"order", "processes"})
    ->ArgsProduct({{Rising, Falling, Shuffled}, {1000, 10000, 100000, 1000000}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_BindLiveSession(benchmark::State &state)
{
    runSession(state, bindLiveModel);
}
BENCHMARK(BM_BindLiveSession)
    ->ArgNames({"order", "processes"})
    ->ArgsProduct({{Rising, Falling, Shuffled}, {1000, 10000, 100000, 1000000}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// main, then two branches of interleaved ranks, each four frames deep.
std::unique_ptr<KyrPSVModelItem> interleavedTree(int processes)
{
    auto root = std::make_unique<KyrPSVModelItem>();
    KyrPSVModelItem *main = root->createChild(Position(QStringLiteral("main"), QStringLiteral("/src/main.c"), 10, -1, 0x401000));
    KyrPSVModelItem *branches[2] = {};
    for (int b = 0; b < 2; ++b) {
        KyrPSVModelItem *item = main;
        for (int level = 0; level < 4; ++level)
            item = item->createChild(Position(QStringLiteral("branch%1_frame%2").arg(b).arg(level),
                                              QStringLiteral("/src/solver.c"), 20 + 10 * level + b, -1,
                                              quint64(0x402000 + 0x100 * level + 0x10 * b)));
        branches[b] = item;
    }
    for (int rank = 0; rank < processes; ++rank) {
        main->addProcess(rank, 1, false, false);
        for (PSVModelItem *item = branches[rank % 2]; item != main; item = item->parent())
            static_cast<KyrPSVModelItem *>(item)->addProcess(rank, 1, false, false);
    }
    return root;
}

// The members of every frame's ranks, counted range by range.
qint64 countMembers(const PSVModelItem *item)
{
    qint64 members = 0;
    for (int i = 0; i < item->childCount(); ++i) {
        const auto *child = static_cast<const KyrPSVModelItem *>(item->child(i));
        const IntProcessMap &ranks = child->processes();
        for (auto r = ranks.rangesBegin(); r != ranks.rangesEnd(); ++r)
            members += r->second.end - r->first;
        members += countMembers(child);
    }
    return members;
}

void BM_InstallStackTree(benchmark::State &state)
{
    const int processes = int(state.range(0));
    VSystem2 system((LaunchParams()));
    buildModel(system, ranksIn(Rising, processes));
    const std::unique_ptr<KyrPSVModelItem> root = interleavedTree(processes);
    double ours = 0;
    double baseline = 0;
    {
        KyrParallelStackView view(nullptr);
        for (auto _ : state) {
            double t0 = threadSeconds();
            view.setPsvData(root.get(), true);
            const double installed = threadSeconds() - t0;
            ours += installed;
            state.SetIterationTime(installed);
            view.setPsvData(nullptr, true);

            t0 = threadSeconds();
            const qint64 members = countMembers(root.get());
            baseline += threadSeconds() - t0;
            if (members != 5 * qint64(processes)) {
                state.SkipWithError("the tree does not hold every process");
                break;
            }
        }
    }
    tearDownModel();
    state.counters["ns_per_process"] = ours * 1e9 / (double(state.iterations()) * processes);
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}
BENCHMARK(BM_InstallStackTree)
    ->ArgName("processes")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The stack view needs an application with a GUI.
    return benchsupport::runGuiBenchmarks(argc, argv);
}
