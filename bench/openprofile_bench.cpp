// bench-libs: corveth-app ZLIB::ZLIB
//
// Opening a large profile in the profiler's window: 100, 300 and 1,000
// windows sampled from 10^5 processes, each window's CPU tree a few dozen
// frames, written once per run in a temporary folder with the profile's own
// writer.
//
// - BM_OpenProfileFile/W: OrqMainGUI::openProfileFile until exploring has
//   started (the loading page, the merged trees of all windows, the metric
//   rows, the docks and the summary), against ProfilerData::loadFromFile of
//   the same file alone ("ratio"). Both also against the floor of reading
//   the file at all: one zlib inflate of its bytes and a bare
//   QXmlStreamReader token pass over the XML ("ratio_floor" for the whole
//   open, "ratio_load_floor" for loadFromFile alone).
//
// The ratio counters are our time over the baseline's, all measured in the
// same iteration.

#include "app/services.h"
#include "bench/benchsupport.h"
#include "bench/profilerwindow.h"
#include "bench/smallprofile.h"
#include "portal/portal.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/orqmaingui.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using smallprofile::BenchFiles;
using smallprofile::files;
using smallprofile::readingFloor;

using Window = benchsupport::ProfilerWindow;

// Made on first use, ended by main() while the application still runs.
std::unique_ptr<Window> theWindow;

Window &profilerWindow()
{
    if (!theWindow)
        theWindow = std::make_unique<Window>();
    return *theWindow;
}

void BM_OpenProfileFile(benchmark::State &state)
{
    const int windows = int(state.range(0));
    BenchFiles &made = files(windows);
    OrqMainGUI *gui = profilerWindow().gui;
    if (!gui) {
        state.SkipWithError("no profiler window");
        return;
    }
    bool explored = false;
    QObject::connect(gui, &OrqMainGUI::explorePhaseStarted, gui, [&explored] { explored = true; });
    benchsupport::Ratio ratio;
    double floor = 0;
    for (auto _ : state) {
        explored = false;
        auto start = benchsupport::Clock::now();
        if (!gui->openProfileFile(made.profile)) {
            state.SkipWithError("openProfileFile failed");
            return;
        }
        QElapsedTimer limit;
        limit.start();
        while (!explored && limit.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const double ours = benchsupport::secondsSince(start);
        if (!explored) {
            state.SkipWithError("exploring did not start");
            return;
        }
        gui->endExplorePhase(false);

        start = benchsupport::Clock::now();
        const auto profile = ProfilerData::loadFromFile(made.profile);
        const double baseline = benchsupport::secondsSince(start);
        if (!profile || profile->numSampleWindows() != windows) {
            state.SkipWithError("loadFromFile failed");
            return;
        }

        start = benchsupport::Clock::now();
        benchmark::DoNotOptimize(readingFloor(made.profile));
        floor += benchsupport::secondsSince(start);
        ratio.ours += ours;
        ratio.baseline += baseline;
        state.SetIterationTime(ours);
    }
    ratio.report(state);
    state.counters["ratio_floor"] = floor > 0 ? ratio.ours / floor : 0;
    state.counters["ratio_load_floor"] = floor > 0 ? ratio.baseline / floor : 0;
    state.counters["open_s"] = ratio.ours / state.iterations();
    state.counters["load_s"] = ratio.baseline / state.iterations();
    state.counters["floor_s"] = floor / state.iterations();
}

} // namespace

BENCHMARK(BM_OpenProfileFile)->Arg(100)->Arg(300)->Arg(1000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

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
