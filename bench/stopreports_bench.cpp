// bench-libs: corveth-debugger-gui
//
// Reports of one breakpoint stop arriving rank by rank: 10^3, 10^4 and
// 3·10^4 reports (the argument), each
// from one rank of a 10^6-process job (ranks spread over the whole job in
// a shuffled order), all of the same kind and text, so that they merge into
// one stop report box, whose header and text are redrawn on every merge.
// Ours: SignalMessageBox::showStopMessage for each report (the logbook
// record, the look-up of the open box, the merge), then the box's text
// once redrawn (currentStopText, as the window's stop-reason query reads
// it). Baseline:
// the same ProcessSet unions alone.
//
// Counter "ratio" is our time over the baseline's; the reported time is ours.
// Counter "ranks" is the number of ranks of the merged box (and of the
// baseline's set).

#include "bench/guibenchsupport.h"
#include "debugger/gui/control/signalmessagebox.h"
#include "gui/logbookevent.h"

#include <QVector>

#include <algorithm>
#include <random>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

constexpr int jobSize = 1000000;
QVector<int> reportingRanks(int reportCount)
{
    QVector<int> ranks;
    ranks.reserve(reportCount);
    const int stride = jobSize / reportCount;
    std::mt19937 random(17);
    std::uniform_int_distribution<int> offset(0, stride - 1);
    for (int i = 0; i < reportCount; ++i)
        ranks.append(i * stride + offset(random));
    std::shuffle(ranks.begin(), ranks.end(), random);
    return ranks;
}

void BM_MergeStopReports(benchmark::State &state)
{
    const QVector<int> ranks = reportingRanks(int(state.range(0)));
    const QString text = QStringLiteral("<what> stopped at breakpoint 1 in solve (solver.c:120).");
    double ours = 0;
    double baseline = 0;
    int boxRanks = 0;
    int baselineRanks = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int rank : ranks)
            SignalMessageBox::showStopMessage(nullptr, ProcessSet(rank), -1, text, LogStop::UserDefinedBreakpoint,
                                              false);
        // The box's text as the user sees it once the burst has arrived.
        benchmark::DoNotOptimize(SignalMessageBox::currentStopText());
        ours += secondsSince(start);

        state.PauseTiming();
        const QList<SignalMessageBox *> boxes = SignalMessageBox::queuedBoxes();
        boxRanks = boxes.size() == 1 ? boxes.first()->ranks().size() : -1;
        qDeleteAll(boxes);
        state.ResumeTiming();

        start = Clock::now();
        ProcessSet merged;
        for (int rank : ranks)
            merged.unite(ProcessSet(rank));
        baseline += secondsSince(start);
        baselineRanks = merged.size();
        benchmark::DoNotOptimize(baselineRanks);
    }
    if (boxRanks != baselineRanks)
        state.SkipWithError("the reports did not merge into one box of every rank");
    state.counters["ranks"] = double(boxRanks);
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}

BENCHMARK(BM_MergeStopReports)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runGuiBenchmarks(argc, argv);
}
