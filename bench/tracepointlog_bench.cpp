// bench-libs: corveth-debugger-gui
//
// The tracepoint log taking in the backend's "tracepoints" messages through
// TracepointLogModel::addTracepoints (parse, merge into the rows, notify),
// against a bare QXmlStreamReader pass over the same message texts, in the
// same iteration:
// - BM_TracepointMessages: 2,000 messages of 64 hits each, every hit from
//   64 of 4,096 ranks with two recorded variables; each message's hits join
//   into one new row.
// - BM_OneTracepointManyRanks: one tracepoint passed by 10^5 ranks, each
//   rank's hit in a message of its own; all join one row.
// The "ratio" counter is our time over the baseline's.

#include "bench/guibenchsupport.h"
#include "debugger/gui/logbook/tracepointlogmodel.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

const char tracepointSparkData[] = "Aj/gAAAAAAAAP/gAAAAAAAABAAVAHAAAAAAAAEAiAAAAAAAAAQA=";

QString tracepointHit(const QString &nodes, int seq, int value)
{
    return QStringLiteral("<tracepoint nodes=\"%1\" id=\"3\" seq=\"%2\" time_last_updated=\"%3\">"
                          "<variable name=\"residual\"><ranges min=\"%4\" max=\"%5\" data=\"%6\"/></variable>"
                          "<variable name=\"i\"><ranges min=\"%2\" max=\"%2\" data=\"\"/></variable>"
                          "</tracepoint>")
        .arg(nodes)
        .arg(seq)
        .arg(qint64(1700000000000) + seq)
        .arg(value)
        .arg(value + 9)
        .arg(QLatin1String(tracepointSparkData));
}

QStringList blockMessages()
{
    QStringList messages;
    for (int m = 0; m < 2000; ++m) {
        QString body;
        for (int block = 0; block < 64; ++block)
            body += tracepointHit(QStringLiteral("%1-%2").arg(block * 64).arg(block * 64 + 63), m + 1, block);
        messages << QStringLiteral("<response name=\"tracepoints\">%1</response>").arg(body);
    }
    return messages;
}

QStringList rankMessages()
{
    QStringList messages;
    for (int rank = 0; rank < 100000; ++rank)
        messages << QStringLiteral("<response name=\"tracepoints\">%1</response>")
                        .arg(tracepointHit(QString::number(rank), 1, rank % 50));
    return messages;
}

void runTracepointMessages(benchmark::State &state, const QStringList &messages, int expectedRows)
{
    benchsupport::Ratio ratio;
    bool baselineFirst = true;
    for (auto _ : state) {
        auto baseline = [&] {
            const auto start = Clock::now();
            const qint64 tokens = benchsupport::xmlTokenPass(messages);
            ratio.baseline += secondsSince(start);
            benchmark::DoNotOptimize(tokens);
        };
        if (baselineFirst)
            baseline();
        TracepointLogModel model;
        const auto start = Clock::now();
        for (const QString &message : messages)
            model.addTracepoints(message);
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
        if (!baselineFirst)
            baseline();
        baselineFirst = !baselineFirst;
        if (model.rowCount() != expectedRows)
            state.SkipWithError("the hits did not merge into the expected rows");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * messages.size());
    ratio.report(state);
}

void BM_TracepointMessages(benchmark::State &state)
{
    static const QStringList messages = blockMessages();
    runTracepointMessages(state, messages, 2000);
}

void BM_OneTracepointManyRanks(benchmark::State &state)
{
    static const QStringList messages = rankMessages();
    runTracepointMessages(state, messages, 1);
}

} // namespace

BENCHMARK(BM_TracepointMessages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OneTracepointManyRanks)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    return benchsupport::runGuiBenchmarks(argc, argv);
}
