// bench-libs: corveth-debugger-gui
//
// The memory statistics window's collector over a large job: 10^3, 10^4 and 10^5
// "memory statistics" answers (one process each, default memory and one
// memkind table, the total table, the host's free memory; 8 processes a
// host, allocated bytes in a shuffled order) merged one by one with
// restrict 16, as the system model feeds them, until the collector has the
// 16 largest processes. Measured against std::partial_sort of the same
// processes' allocated totals (copied into a vector first) for the top 16,
// in the same iteration. The replies are read before the clock starts. The
// "ratio" counter is our time over the baseline's, both the thread's
// processor time; "ns_per_process" is ours per answer, flat when the merge
// is linear in the processes.

#include "bench/benchsupport.h"
#include "debugger/gui/memory/addmemorystats.h"
#include "protocol/replies/memorystatisticsresponse.h"
#include "protocol/replies/responsefactory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QExplicitlySharedDataPointer>
#include <QVector>

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <random>
#include <vector>

namespace {

constexpr int restrictCount = 16;

double statsThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

QString statsItem(const char *name, quint64 value)
{
    return QStringLiteral("<item><name>%1</name><value>%2</value></item>").arg(QLatin1String(name)).arg(value);
}

struct StatsAnswers
{
    QVector<QExplicitlySharedDataPointer<Response>> replies;
    std::vector<quint64> allocated; // by rank
};

const StatsAnswers &answersFor(int processes)
{
    static std::map<int, StatsAnswers> made;
    StatsAnswers &answers = made[processes];
    if (!answers.replies.isEmpty())
        return answers;
    std::vector<quint64> order(static_cast<size_t>(processes));
    for (int rank = 0; rank < processes; ++rank)
        order[size_t(rank)] = 4096 * (quint64(rank) + 1);
    std::shuffle(order.begin(), order.end(), std::mt19937(12345));
    answers.allocated = order;
    answers.replies.reserve(processes);
    for (int rank = 0; rank < processes; ++rank) {
        const quint64 bytes = order[size_t(rank)];
        const QString host = QStringLiteral("n%1").arg(rank / 8);
        const QString counters = statsItem("total allocated bytes", bytes) + statsItem("total freed bytes", bytes / 2)
            + statsItem("all alloc", 100 + rank % 7) + statsItem("all free", 50 + rank % 5);
        const QString free = statsItem("free system memory", 1 << 30);
        const QString text =
            QStringLiteral("<response name=\"memory statistics\" uid=\"7\" nodes=\"%1\">").arg(rank)
            + QStringLiteral("<statistics rank=\"%1\" host=\"%2\" memkind=\"\">").arg(rank).arg(host) + counters
            + free + QStringLiteral("<memkindtable rank=\"%1\" memkind=\"hbw\">").arg(rank)
            + statsItem("total allocated bytes", 64) + statsItem("all alloc", 1)
            + QStringLiteral("</memkindtable></statistics><statistics rank=\"*\" memkind=\"\">") + counters + free
            + QStringLiteral("</statistics><hostFreeMemory><host name=\"%1\" value=\"%2\"/></hostFreeMemory>"
                             "</response>")
                  .arg(host)
                  .arg(1 << 30);
        answers.replies.append(QExplicitlySharedDataPointer<Response>(ResponseFactory::createResponse(text)));
    }
    return answers;
}

void BM_MemoryStatisticsCollector(benchmark::State &state)
{
    const int processes = int(state.range(0));
    const StatsAnswers &answers = answersFor(processes);
    for (const auto &reply : answers.replies) {
        if (!dynamic_cast<MemoryStatisticsResponse *>(reply.data())) {
            state.SkipWithError("a reply did not read");
            return;
        }
    }
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        double t0 = statsThreadSeconds();
        quint64 smallestKept = 0;
        {
            AddMemoryStats collector(restrictCount, nullptr);
            collector.addExpectedProcesses(ProcessSet(0, processes));
            for (const auto &reply : answers.replies)
                collector.addResponse(nullptr, reply.data());
            const QVector<MemoryStatisticsResponse::StatisticsTable> kept = collector.merged().records();
            if (!collector.isComplete() || kept.size() != restrictCount) {
                state.SkipWithError("the collector did not keep 16 processes");
                break;
            }
            smallestKept = kept.last().item(QStringLiteral("total allocated bytes"));
        }
        const double oursNow = statsThreadSeconds() - t0;
        ours += oursNow;
        state.SetIterationTime(oursNow);

        t0 = statsThreadSeconds();
        std::vector<quint64> totals = answers.allocated;
        std::partial_sort(totals.begin(), totals.begin() + restrictCount, totals.end(), std::greater<quint64>());
        baseline += statsThreadSeconds() - t0;
        benchmark::DoNotOptimize(totals.data());
        if (totals[restrictCount - 1] != smallestKept) {
            state.SkipWithError("the collector kept other processes than the top 16");
            break;
        }
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["ns_per_process"] =
        state.iterations() > 0 ? ours * 1e9 / double(state.iterations()) / double(processes) : 0;
}
BENCHMARK(BM_MemoryStatisticsCollector)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
