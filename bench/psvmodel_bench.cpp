// bench-libs: corveth-debugger-gui
//
// Installing a merged stack tree of 10^3, 10^4 and 10^5 frames (ten calls
// per frame, a few hundred function names) in the stack-tree model, as the
// stack view does after every stop: ParallelStackViewModel::setRootItem with
// the function column and measuring on, as the view installs it ("ratio");
// the same install followed by the function column's widest text, the
// measuring pass a view that asks for it pays ("ratio_measured"); and with
// measuring turned off ("ratio_unmeasured"); against a plain recursive count
// of the same tree's frames.
//
// Times are the thread's processor time.

#include "bench/guibenchsupport.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "protocol/replies/kyrpsvmodelitem.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetrics>

#include <ctime>
#include <memory>

namespace {


double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void addCalls(KyrPSVModelItem *item, int depth, int *made, int path, int TreeFrames)
{
    if (depth == 5)
        return;
    for (int call = 0; call < 10 && *made < TreeFrames; ++call) {
        ++*made;
        const int id = (path * 10 + call) % 300;
        KyrPSVModelItem *child = item->createChild(
            Position(QStringLiteral("solver_step_%1").arg(id), QStringLiteral("/home/user/src/solver/module_%1.c").arg(id % 40),
                     10 + id % 900, -1, quint64(0x401000) + quint64(id) * 48));
        child->addProcess(path % 4096, 1, false, false);
        addCalls(child, depth + 1, made, path * 10 + call + 1, TreeFrames);
    }
}

int countFrames(const PSVModelItem *item)
{
    int frames = 0;
    for (int i = 0; i < item->childCount(); ++i)
        frames += 1 + countFrames(item->child(i));
    return frames;
}

void BM_SetRootItem(benchmark::State &state)
{
    const int TreeFrames = int(state.range(0));
    KyrPSVModelItem root;
    int made = 0;
    addCalls(&root, 0, &made, 0, TreeFrames);
    const QFontMetrics metrics(QApplication::font());
    ParallelStackViewModel measuring;
    ParallelStackViewModel unmeasured;
    unmeasured.setMeasureColumnWidths(false);
    double ours = 0;
    double oursMeasured = 0;
    double oursUnmeasured = 0;
    double baseline = 0;
    for (auto _ : state) {
        double t0 = threadSeconds();
        measuring.setRootItem(&root, true, metrics);
        const double oursNow = threadSeconds() - t0;
        ours += oursNow;
        state.SetIterationTime(oursNow);
        if (measuring.rowCount() != root.childCount()) {
            state.SkipWithError("the tree was not installed");
            break;
        }
        measuring.setRootItem(nullptr, true, metrics);

        t0 = threadSeconds();
        measuring.setRootItem(&root, true, metrics);
        benchmark::DoNotOptimize(measuring.numberWidth(0));
        oursMeasured += threadSeconds() - t0;
        measuring.setRootItem(nullptr, true, metrics);

        t0 = threadSeconds();
        unmeasured.setRootItem(&root, true, metrics);
        oursUnmeasured += threadSeconds() - t0;
        unmeasured.setRootItem(nullptr, true, metrics);

        t0 = threadSeconds();
        const int frames = countFrames(&root);
        baseline += threadSeconds() - t0;
        benchmark::DoNotOptimize(frames);
        if (frames != TreeFrames) {
            state.SkipWithError("the tree has the wrong size");
            break;
        }
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["ratio_measured"] = baseline > 0 ? oursMeasured / baseline : 0;
    state.counters["ratio_unmeasured"] = baseline > 0 ? oursUnmeasured / baseline : 0;
    state.counters["frames"] = TreeFrames;
}
BENCHMARK(BM_SetRootItem)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    // Font metrics need an application with a GUI.
    return benchsupport::runGuiBenchmarks(argc, argv);
}
