// bench-libs: corveth-protocol
//
// Stops of a large job: 100000 recorded stop replies (one per process, all
// the same breakpoint event) read through the reply factory's element-by-
// element road and merged into one stop. The processes hold every other rank
// (0, 2, 4, ...), so the merged set is 100000 separate ranges and every merge
// adds a range instead of widening one. Measured against a bare
// QXmlStreamReader token loop over the same texts in the same iteration. The
// "ratio" counter is our time over the bare time, both the thread's processor
// time; the reported time is ours.

#include "bench/benchsupport.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/replies/statusresponse.h"
#include "protocol/replies/stopresponse.h"

#include <benchmark/benchmark.h>

#include <QExplicitlySharedDataPointer>
#include <QStringList>
#include <QXmlStreamReader>

#include <ctime>
#include <iterator>

namespace {

constexpr int ReplyCount = 100000;

// A stop reply as the backend sends it for one process.
const char *const stopTemplate =
    "<response name=\"stop\" command=\"continue\" uid=\"12\" nodes=\"%1\">\n"
    "  <response name=\"position\" address=\"0x401136\" file=\"/src/solver/a.c\" line=\"7\" is_function=\"1\""
    " function=\"main\" object=\"/home/user/bin/solver\"/>\n"
    "  <response name=\"status\">\n"
    "    <parameter name=\"state\" type=\"int\">2</parameter>\n"
    "    <parameter name=\"breakpoints\" type=\"QList&lt;int&gt;\">1</parameter>\n"
    "    <parameter name=\"thread\" type=\"int\">%2</parameter>\n"
    "  </response>\n"
    "  <parameter name=\"deleted_watches\" type=\"int list\"></parameter>\n"
    "  <parameter name=\"language\" type=\"QString\">c</parameter>\n"
    "  <parameter name=\"symbols changed\" type=\"bool\">no</parameter>\n"
    "  <parameter name=\"cuda context event\" type=\"bool\">no</parameter>\n"
    "</response>\n";

const QStringList &replies()
{
    static const QStringList texts = [] {
        QStringList list;
        list.reserve(ReplyCount);
        const QString pattern = QString::fromLatin1(stopTemplate);
        for (int rank = 0; rank < ReplyCount; ++rank)
            list.append(pattern.arg(2 * rank).arg(rank % 8 + 1));
        return list;
    }();
    return texts;
}

// The processor time of this thread, so that waiting for a processor on a
// busy machine counts for neither road.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double secondsSince(double start)
{
    return threadSeconds() - start;
}

void BM_StopRepliesMerged(benchmark::State &state)
{
    const QStringList &texts = replies();
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        double t0 = threadSeconds();
        QExplicitlySharedDataPointer<StopResponse> merged;
        int refused = 0;
        for (const QString &text : texts) {
            QExplicitlySharedDataPointer<Response> reply(ResponseFactory::createResponse(text));
            auto *stop = dynamic_cast<StopResponse *>(reply.data());
            if (!stop)
                continue;
            if (!merged)
                merged = QExplicitlySharedDataPointer<StopResponse>(stop);
            else if (!merged->merge(nullptr, stop))
                ++refused;
        }
        const double oursNow = secondsSince(t0);
        ours += oursNow;
        state.SetIterationTime(oursNow);
        const ProcessSet processes = merged ? merged->processes() : ProcessSet();
        if (refused != 0 || processes.size() != ReplyCount
            || std::distance(processes.rangesBegin(), processes.rangesEnd()) != ReplyCount) {
            state.SkipWithError("the stops did not merge into one");
            break;
        }
        benchmark::DoNotOptimize(merged->processes().size());

        t0 = threadSeconds();
        const qint64 tokens = benchsupport::xmlTokenPass(texts);
        baseline += secondsSince(t0);
        benchmark::DoNotOptimize(tokens);
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["replies"] = ReplyCount;
    state.counters["ranges"] = ReplyCount;
}
BENCHMARK(BM_StopRepliesMerged)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
