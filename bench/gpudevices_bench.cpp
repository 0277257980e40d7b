// bench-libs: corveth-debugger-gui
//
// The GPU Devices view over a large job: 16,384 one-rank "gpu devices"
// replies (each rank with one device of the same kind, so they merge into
// one entry whose ranks grow to the whole job) handed one by one to a
// GetGpuDeviceAction, which merges each into its collected reply and has
// the actor rebuild the view's tree once the pass ends. The ranks arrive in
// order (Arg 0) or shuffled (Arg 1: the rank set is fragmented until the
// last replies). Measured against the bare core of the same work in the
// same iteration: one std::map from the device's attributes (without
// "ranks", as name and value pairs) to a ProcessSet, each reply's rank united into its entry. The
// replies are read before the clock starts. "ratio" is our time over the
// baseline's (thread processor time); "ns_per_reply" is ours per reply.

#include "bench/guibenchsupport.h"
#include "debugger/gui/gpu/getgpudeviceaction.h"
#include "debugger/gui/gpu/gpudeviceactor.h"
#include "debugger/gui/gpu/gpudeviceview.h"
#include "protocol/commands/command.h"
#include "protocol/replies/gpudeviceresponse.h"
#include "protocol/replies/responsefactory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTreeWidget>

#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int gpuBenchRanks = 16384;

double gpuBenchThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::vector<std::unique_ptr<GpuDeviceResponse>> gpuBenchReplies(bool shuffled)
{
    std::vector<int> ranks(gpuBenchRanks);
    for (int i = 0; i < gpuBenchRanks; ++i)
        ranks[size_t(i)] = i;
    if (shuffled)
        std::shuffle(ranks.begin(), ranks.end(), std::mt19937(20261219));
    std::vector<std::unique_ptr<GpuDeviceResponse>> replies;
    replies.reserve(ranks.size());
    for (int rank : ranks) {
        const QString text = QStringLiteral("<response name=\"gpu devices\" command=\"get gpu devices\" uid=\"1\" "
                                            "nodes=\"%1\"><device ids=\"0-3\" ranks=\"%1\" name=\"Tavik A100\" "
                                            "sm_type=\"sm_80\" sms=\"108\" warps=\"64\" lanes=\"32\" "
                                            "registers=\"255\" threads=\"2048\" cores=\"6912\"/></response>")
                                 .arg(rank);
        replies.emplace_back(dynamic_cast<GpuDeviceResponse *>(ResponseFactory::createResponse(text)));
        if (!replies.back())
            replies.clear();
    }
    return replies;
}

void BM_GpuDeviceReplies(benchmark::State &state)
{
    const auto replies = gpuBenchReplies(state.range(0) != 0);
    if (replies.size() != size_t(gpuBenchRanks)) {
        state.SkipWithError("the replies were not read");
        return;
    }
    const Command command(QStringLiteral("get gpu devices"), QStringLiteral("debugger"));
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        GpuDeviceView view;
        auto action = std::make_unique<GetGpuDeviceAction>(view.actor());
        double t0 = gpuBenchThreadSeconds();
        for (const auto &reply : replies)
            action->handleResponse(const_cast<Command *>(&command), reply.get());
        // The replies of one read arrive in one pass of the event loop; the
        // tree is rebuilt when it returns.
        QCoreApplication::processEvents();
        const double oursNow = gpuBenchThreadSeconds() - t0;
        ours += oursNow;
        state.SetIterationTime(oursNow);

        t0 = gpuBenchThreadSeconds();
        std::map<std::vector<std::pair<QString, QString>>, ProcessSet> merged;
        for (const auto &reply : replies)
            for (int i = 0; i < reply->deviceCount(); ++i) {
                const GpuDeviceResponse::Attributes attributes = reply->attributesWithoutRanks(i);
                std::vector<std::pair<QString, QString>> key;
                key.reserve(size_t(attributes.size()));
                for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
                    key.emplace_back(it.key(), it.value());
                merged[key].unite(reply->deviceRanks(i));
            }
        baseline += gpuBenchThreadSeconds() - t0;
        benchmark::DoNotOptimize(merged.size());

        QTreeWidgetItem *top = view.tree()->topLevelItem(0);
        if (view.tree()->topLevelItemCount() != 1 || merged.size() != 1
            || top->text(0) != QStringLiteral("Ranks 0-%1").arg(gpuBenchRanks - 1)
            || merged.begin()->second.count() != gpuBenchRanks) {
            state.SkipWithError("the view did not merge the replies into one entry");
            break;
        }
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["ns_per_reply"] =
        state.iterations() > 0 ? ours * 1e9 / double(state.iterations()) / double(gpuBenchRanks) : 0;
}
// One iteration each: the 16,384 replies of the fixture are built once.
BENCHMARK(BM_GpuDeviceReplies)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runGuiBenchmarks(argc, argv);
}
