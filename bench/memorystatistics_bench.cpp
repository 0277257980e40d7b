// bench-libs: corveth-debugger-gui
//
// The memory statistics window's collector over a large job: 10^3 to 10^6
// "memory statistics" answers (one process each, default memory and one
// memkind table, the total table, the host's free memory; 8 processes a
// host, allocated bytes in a shuffled order) merged one by one with
// restrict 16, as the system model feeds them, until the collector has the
// 16 largest processes. Measured against std::partial_sort of the same
// processes' allocated totals (copied into a vector first) for the top 16,
// in the same iteration. The replies are made before the clock starts, read
// from one answer's document changed for each process (a few checked
// against the replies their texts give). The "ratio" counter is our time
// over the baseline's, both the thread's processor time; "ns_per_process"
// is ours per answer, flat when the merge is linear in the processes.
// BM_MemoryStatisticsAsRead merges each answer soon after it is made, as the
// program does, instead of 10^6 answers made before the clock starts.

#include "bench/benchsupport.h"
#include "debugger/gui/memory/addmemorystats.h"
#include "protocol/replies/memorystatisticsresponse.h"
#include "protocol/replies/responsefactory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QExplicitlySharedDataPointer>
#include <QVector>

#include <algorithm>
#include <ctime>
#include <functional>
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

// The answer of one process as the backend sends it.
QString answerText(int rank, quint64 bytes)
{
    const QString host = QStringLiteral("n%1").arg(rank / 8);
    const QString counters = statsItem("total allocated bytes", bytes) + statsItem("total freed bytes", bytes / 2)
        + statsItem("all alloc", 100 + rank % 7) + statsItem("all free", 50 + rank % 5);
    const QString free = statsItem("free system memory", 1 << 30);
    return QStringLiteral("<response name=\"memory statistics\" uid=\"7\" nodes=\"%1\">").arg(rank)
        + QStringLiteral("<statistics rank=\"%1\" host=\"%2\" memkind=\"\">").arg(rank).arg(host) + counters + free
        + QStringLiteral("<memkindtable rank=\"%1\" memkind=\"hbw\">").arg(rank)
        + statsItem("total allocated bytes", 64) + statsItem("all alloc", 1)
        + QStringLiteral("</memkindtable></statistics><statistics rank=\"*\" memkind=\"\">") + counters + free
        + QStringLiteral("</statistics><hostFreeMemory><host name=\"%1\" value=\"%2\"/></hostFreeMemory>"
                         "</response>")
              .arg(host)
              .arg(1 << 30);
}

// One answer's document, read once and changed in place for each process:
// the reply is then read from it as the document road reads a parsed text,
// which at 10^6 answers takes seconds instead of minutes of parsing.
class AnswerDocument
{
public:
    AnswerDocument()
    {
        m_document.setContent(answerText(0, 0));
        m_root = m_document.documentElement();
        const QDomElement process = m_root.firstChildElement(QStringLiteral("statistics"));
        m_process = process;
        m_kind = process.firstChildElement(QStringLiteral("memkindtable"));
        m_host = m_root.firstChildElement(QStringLiteral("hostFreeMemory")).firstChildElement(QStringLiteral("host"));
        for (const QDomElement &table : {process, process.nextSiblingElement(QStringLiteral("statistics"))}) {
            QDomElement item = table.firstChildElement(QStringLiteral("item"));
            for (int counter = 0; counter < 4; ++counter, item = item.nextSiblingElement(QStringLiteral("item")))
                m_values[counter].append(item.firstChildElement(QStringLiteral("value")).firstChild().toText());
        }
    }

    Response *answer(int rank, quint64 bytes)
    {
        const QString rankText = QString::number(rank);
        const QString host = QStringLiteral("n%1").arg(rank / 8);
        m_root.setAttribute(QStringLiteral("nodes"), rankText);
        m_process.setAttribute(QStringLiteral("rank"), rankText);
        m_process.setAttribute(QStringLiteral("host"), host);
        m_kind.setAttribute(QStringLiteral("rank"), rankText);
        m_host.setAttribute(QStringLiteral("name"), host);
        const quint64 values[4] = {bytes, bytes / 2, quint64(100 + rank % 7), quint64(50 + rank % 5)};
        for (int counter = 0; counter < 4; ++counter) {
            const QString value = QString::number(values[counter]);
            for (QDomText &text : m_values[counter])
                text.setData(value);
        }
        Response *reply = ResponseFactory::createByName(QStringLiteral("memory statistics"));
        reply->fromDomElement(m_root);
        return reply;
    }

private:
    QDomDocument m_document;
    QDomElement m_root;
    QDomElement m_process;
    QDomElement m_kind;
    QDomElement m_host;
    // The four counters' texts, in the process table and in the total.
    QVector<QDomText> m_values[4];
};

// Each process's allocated bytes, in a shuffled order.
std::vector<quint64> shuffledTotals(int processes)
{
    std::vector<quint64> order(static_cast<size_t>(processes));
    for (int rank = 0; rank < processes; ++rank)
        order[size_t(rank)] = 4096 * (quint64(rank) + 1);
    std::shuffle(order.begin(), order.end(), std::mt19937(12345));
    return order;
}

struct StatsAnswers
{
    explicit StatsAnswers(int processes)
    {
        const std::vector<quint64> order = shuffledTotals(processes);
        allocated = order;
        replies.reserve(processes);
        AnswerDocument document;
        for (int rank = 0; rank < processes; ++rank)
            replies.append(QExplicitlySharedDataPointer<Response>(document.answer(rank, order[size_t(rank)])));
        // The answers read from the document are those the texts give.
        for (int rank : {0, 1, processes / 2, processes - 1}) {
            const QExplicitlySharedDataPointer<Response> read(
                ResponseFactory::createResponse(answerText(rank, order[size_t(rank)])));
            if (!read || read->toString() != replies.at(rank)->toString())
                made = false;
        }
    }

    QVector<QExplicitlySharedDataPointer<Response>> replies;
    std::vector<quint64> allocated; // by rank
    bool made = true;
};

// The smallest total of the 16 processes the collector kept; false, with the
// benchmark's error given, when it did not keep 16.
bool smallestKept(benchmark::State &state, const AddMemoryStats &collector, quint64 &smallest)
{
    const QVector<MemoryStatisticsResponse::StatisticsTable> kept = collector.merged().records();
    if (!collector.isComplete() || kept.size() != restrictCount) {
        state.SkipWithError("the collector did not keep 16 processes");
        return false;
    }
    smallest = kept.last().item(QStringLiteral("total allocated bytes"));
    return true;
}

// The baseline, std::partial_sort of the same totals for the top 16, timed
// into `baseline`; false, with the error given, when its 16th is not the
// smallest the collector kept.
bool baselineAgrees(benchmark::State &state, const std::vector<quint64> &allocated, quint64 kept, double &baseline)
{
    const double t0 = statsThreadSeconds();
    std::vector<quint64> totals = allocated;
    std::partial_sort(totals.begin(), totals.begin() + restrictCount, totals.end(), std::greater<quint64>());
    baseline += statsThreadSeconds() - t0;
    benchmark::DoNotOptimize(totals.data());
    if (totals[restrictCount - 1] != kept) {
        state.SkipWithError("the collector kept other processes than the top 16");
        return false;
    }
    return true;
}

void setCounters(benchmark::State &state, double ours, double baseline, int processes)
{
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["ns_per_process"] =
        state.iterations() > 0 ? ours * 1e9 / double(state.iterations()) / double(processes) : 0;
}

void BM_MemoryStatisticsCollector(benchmark::State &state)
{
    const int processes = int(state.range(0));
    const StatsAnswers &answers = benchsupport::madeOnce<StatsAnswers>(processes);
    if (!answers.made) {
        state.SkipWithError("the answers made differ from those read from their texts");
        return;
    }
    for (const auto &reply : answers.replies) {
        if (!dynamic_cast<MemoryStatisticsResponse *>(reply.data())) {
            state.SkipWithError("a reply did not read");
            return;
        }
    }
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        const double t0 = statsThreadSeconds();
        quint64 kept = 0;
        {
            AddMemoryStats collector(restrictCount, nullptr);
            collector.addExpectedProcesses(ProcessSet(0, processes));
            for (const auto &reply : answers.replies)
                collector.addResponse(nullptr, reply.data());
            if (!smallestKept(state, collector, kept))
                break;
        }
        const double oursNow = statsThreadSeconds() - t0;
        ours += oursNow;
        state.SetIterationTime(oursNow);
        if (!baselineAgrees(state, answers.allocated, kept, baseline))
            break;
    }
    setCounters(state, ours, baseline, processes);
}
BENCHMARK(BM_MemoryStatisticsCollector)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseManualTime();

// The same merge with each answer merged while it is fresh, as the system
// model merges an answer once it is read: the answers are made a thousand
// at a time with the clock stopped, then merged, so that the merge reads
// replies still in the cache instead of 10^6 replies made long before.
void BM_MemoryStatisticsAsRead(benchmark::State &state)
{
    constexpr int batch = 1000;
    const int processes = int(state.range(0));
    if (!benchsupport::madeOnce<StatsAnswers>(batch).made) {
        state.SkipWithError("the answers made differ from those read from their texts");
        return;
    }
    const std::vector<quint64> allocated = shuffledTotals(processes);
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        AnswerDocument document;
        QVector<QExplicitlySharedDataPointer<Response>> fresh;
        fresh.reserve(batch);
        double oursNow = 0;
        quint64 kept = 0;
        {
            AddMemoryStats collector(restrictCount, nullptr);
            collector.addExpectedProcesses(ProcessSet(0, processes));
            for (int first = 0; first < processes; first += batch) {
                fresh.clear();
                for (int rank = first; rank < std::min(processes, first + batch); ++rank)
                    fresh.append(QExplicitlySharedDataPointer<Response>(document.answer(rank, allocated[size_t(rank)])));
                const double t0 = statsThreadSeconds();
                for (const auto &reply : fresh)
                    collector.addResponse(nullptr, reply.data());
                oursNow += statsThreadSeconds() - t0;
            }
            const double t0 = statsThreadSeconds();
            const bool agreed = smallestKept(state, collector, kept);
            oursNow += statsThreadSeconds() - t0;
            if (!agreed)
                break;
        }
        ours += oursNow;
        state.SetIterationTime(oursNow);
        if (!baselineAgrees(state, allocated, kept, baseline))
            break;
    }
    setCounters(state, ours, baseline, processes);
}
BENCHMARK(BM_MemoryStatisticsAsRead)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
