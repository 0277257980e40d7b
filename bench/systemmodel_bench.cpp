// bench-libs: corveth-debugger-model
//
// The system model's reply road and idle recount.
//
// BM_RepliesThroughTheModel: 100000 recorded "status" replies, one per
// process of one pending "get status" command, through
// VSystem2::receiveMessage (parsed once, matched to the uid, struck off and
// counted by the command's action). Baseline: a bare QXmlStreamReader token
// loop over the same texts in the same iteration.
//
// BM_IdleRecount: the idle watcher's recount with 10000 pending commands
// (one process each). Baseline: one ProcessSet union of the same sets.
//
// The "ratio" counter is our time over the baseline's; the reported time
// is ours.

#include "bench/benchsupport.h"
#include "debugger/model/action.h"
#include "debugger/model/idlewatcher.h"
#include "debugger/model/vsystem2.h"
#include "protocol/commands/command.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>
#include <QXmlStreamReader>

#include <chrono>
#include <memory>

namespace {

constexpr int ReplyCount = 100000;
constexpr int PendingCount = 10000;

using benchsupport::secondsSince;

QStringList statusReplies(int uid)
{
    QStringList list;
    list.reserve(ReplyCount);
    const QString pattern = QStringLiteral("<response name=\"status\" command=\"get status\" uid=\"%1\" nodes=\"%2\">\n"
                                           "  <parameter name=\"state\" type=\"int\">2</parameter>\n"
                                           "  <parameter name=\"thread\" type=\"int\">1</parameter>\n"
                                           "</response>\n");
    for (int rank = 0; rank < ReplyCount; ++rank)
        list.append(pattern.arg(uid).arg(rank));
    return list;
}

void BM_RepliesThroughTheModel(benchmark::State &state)
{
    VSystem2 system((LaunchParams()));
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto *action = new Action;
        Command command(QStringLiteral("get status"), QStringLiteral("debugger"), action);
        command.setResponseRequired(true);
        command.setProcesses(ProcessSet(0, ReplyCount));
        system.sendCommand(command);
        const QStringList texts = statusReplies(command.uid());
        bool completed = false;
        QObject::connect(action, &Action::actionCompleted, [&completed] { completed = true; });
        state.ResumeTiming();

        auto t0 = std::chrono::steady_clock::now();
        for (const QString &text : texts)
            system.receiveMessage(text);
        ours += secondsSince(t0);
        if (!completed || system.pendingProcessCount() != 0) {
            state.SkipWithError("the replies did not complete the command");
            break;
        }

        t0 = std::chrono::steady_clock::now();
        const qint64 tokens = benchsupport::xmlTokenPass(texts);
        baseline += secondsSince(t0);
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["replies"] = ReplyCount;
}
BENCHMARK(BM_RepliesThroughTheModel)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IdleRecount(benchmark::State &state)
{
    VSystem2 system((LaunchParams()));
    std::vector<std::unique_ptr<Command>> commands;
    QList<ProcessSet> sets;
    for (int rank = 0; rank < PendingCount; ++rank) {
        commands.emplace_back(new Command(QStringLiteral("get status"), QStringLiteral("debugger")));
        commands.back()->setResponseRequired(true);
        commands.back()->setProcess(rank * 2);
        system.sendCommand(commands.back().get());
        sets.append(ProcessSet(rank * 2));
    }
    IdleWatcher watcher;
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        watcher.updateNow();
        ours += secondsSince(t0);
        if (watcher.busyCount() != PendingCount) {
            state.SkipWithError("the recount missed pending processes");
            break;
        }
        t0 = std::chrono::steady_clock::now();
        ProcessSet all;
        for (const ProcessSet &set : sets)
            all.unite(set);
        baseline += secondsSince(t0);
        benchmark::DoNotOptimize(all.size());
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["pending"] = PendingCount;
}
BENCHMARK(BM_IdleRecount)->Unit(benchmark::kMicrosecond)->Iterations(20);

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    // The launch side is absent here: its warnings are not measured.
    qInstallMessageHandler(quiet);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
