// bench-libs: corveth-gui
//
// The program-output summary over 1 GiB of output arriving in 64 KiB
// texts of 80-character lines (the default capacities: 500 first and 500
// last lines), against a memchr scan for the line feeds of the same bytes,
// in the same iteration. The "ratio" counter is our time over the
// baseline's; "heldLines" is what the summary holds at the end (it stays
// at the capacities, however much output went in).

#include "bench/benchsupport.h"
#include "gui/iosummary.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <cstring>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

constexpr int chunkBytes = 64 * 1024;
constexpr qint64 totalBytes = qint64(1) << 30;

// 64 KiB of output lines; the last one runs on into the next chunk.
QByteArray outputChunk()
{
    QByteArray chunk;
    chunk.reserve(chunkBytes);
    for (int line = 0; chunk.size() < chunkBytes; ++line) {
        chunk += "step " + QByteArray::number(line) + ": residual 1.2345e-03, energy -7.2e+01 ";
        while (chunk.size() % 80 != 79)
            chunk += '.';
        chunk += '\n';
    }
    chunk.truncate(chunkBytes);
    return chunk;
}

qint64 memchrLines(const QByteArray &bytes)
{
    qint64 lines = 0;
    const char *at = bytes.constData();
    const char *end = at + bytes.size();
    while ((at = static_cast<const char *>(std::memchr(at, '\n', size_t(end - at))))) {
        ++lines;
        ++at;
    }
    return lines;
}

void BM_IOSummaryGigabyte(benchmark::State &state)
{
    const QByteArray bytes = outputChunk();
    const QString text = QString::fromLatin1(bytes);
    const int chunks = int(totalBytes / chunkBytes);

    benchsupport::Ratio ratio;
    qint64 held = 0;
    bool baselineFirst = true;
    for (auto _ : state) {
        auto baseline = [&] {
            const auto start = Clock::now();
            qint64 lines = 0;
            for (int i = 0; i < chunks; ++i)
                lines += memchrLines(bytes);
            ratio.baseline += secondsSince(start);
            benchmark::DoNotOptimize(lines);
        };
        if (baselineFirst)
            baseline();
        IOSummary summary;
        const auto start = Clock::now();
        for (int i = 0; i < chunks; ++i)
            summary.addText(text, 1);
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
        if (!baselineFirst)
            baseline();
        baselineFirst = !baselineFirst;
        held = summary.firstLines().size() + summary.lastLines().size();
        if (held != summary.prologueCapacity() + qint64(summary.epilogueCapacity()))
            state.SkipWithError("the summary does not hold its capacities");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * totalBytes);
    state.counters["heldLines"] = double(held);
    ratio.report(state);
}

} // namespace

BENCHMARK(BM_IOSummaryGigabyte)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
