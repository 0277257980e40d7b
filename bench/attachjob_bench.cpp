// bench-libs: corveth-debugger-gui
//
// The attach dialog's job summary over jobs of 10^3 to 10^6 processes,
// each measured against a bare version of the same work in the same run:
//   - BM_EntriesForRanks: the entries of every other rank of a job whose
//     entries are listed in reverse rank order. Against a gather through a
//     plain vector indexed by rank (what a hand-written loop over ranks
//     0..n-1 would do).
//   - BM_CompressHostNames: the folded text of a job on as many hosts,
//     named cn000001 upwards with every tenth host missing. Against sorting
//     the same names and joining them with ", ".
// Counter "ratio": our time over the bare time; it stays flat from 10^3 to
// 10^6 when both grow alike.

#include "bench/benchsupport.h"
#include "debugger/gui/sessiondialogs/attachjob.h"
#include "debugger/gui/sessiondialogs/jobdisplay.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <vector>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

AttachJob jobOf(int size)
{
    AttachJob job;
    job.numProcesses = size;
    job.processes.reserve(size);
    for (int i = 0; i < size; ++i)
        job.processes.append(ProcTableEntry(1000 + i, 1, "p", "/bin/p", "h", QString(), size - 1 - i));
    return job;
}

ProcessSet everyOtherRank(int size)
{
    ProcessSet set;
    for (int rank = 0; rank < size; rank += 2)
        set.add(rank);
    return set;
}

AttachList gather(const AttachJob &job, const ProcessSet &ranks)
{
    std::vector<int> byRank(job.processes.size(), -1);
    for (int i = 0; i < job.processes.size(); ++i)
        byRank[job.processes.at(i).index()] = i;
    AttachList out;
    out.reserve(ranks.size());
    for (const int rank : ranks)
        out.append(job.processes.at(byRank[rank]));
    return out;
}

void BM_EntriesForRanks(benchmark::State &state)
{
    benchsupport::keepFreedMemory();
    const int size = int(state.range(0));
    const AttachJob job = jobOf(size);
    const ProcessSet ranks = everyOtherRank(size);
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        const AttachList ours = job.entriesForRanks(ranks);
        ratio.ours += secondsSince(start);
        start = Clock::now();
        const AttachList bare = gather(job, ranks);
        ratio.baseline += secondsSince(start);
        if (ours.size() != bare.size() || ours.last().pid() != bare.last().pid())
            state.SkipWithError("results differ");
    }
    ratio.report(state);
}

void BM_CompressHostNames(benchmark::State &state)
{
    benchsupport::keepFreedMemory();
    const int size = int(state.range(0));
    QSet<QString> hosts;
    for (int i = 1; i <= size + size / 9; ++i) {
        if (i % 10 != 0)
            hosts.insert(QStringLiteral("cn%1").arg(i, 6, 10, QLatin1Char('0')));
    }
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        const QString ours = JobDisplay::compressHostNames(hosts);
        ratio.ours += secondsSince(start);
        start = Clock::now();
        QStringList names(hosts.begin(), hosts.end());
        names.sort();
        const QString bare = names.join(QStringLiteral(", "));
        ratio.baseline += secondsSince(start);
        benchmark::DoNotOptimize(ours.constData());
        benchmark::DoNotOptimize(bare.constData());
    }
    ratio.report(state);
}

} // namespace

BENCHMARK(BM_EntriesForRanks)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressHostNames)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
