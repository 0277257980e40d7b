// bench-libs: corveth-profiler-replies
//
// BM_SampleBlockReply: a sample-block reply of 100 windows, each a CPU tree
// of 2,000 frames (20 call chains of 100 frames) counted over 10^4 ranks,
// made into its reply object by ResponseFactory::createResponse with the
// profiler's plug-in registered. The baseline, in the same iteration, is a
// bare QXmlStreamReader pass over the same text that reads every token and
// its attributes. "ratio" is factory time over baseline time.

#include "bench/benchsupport.h"
#include "profiler/replies/orqresponsefactoryplugin.h"
#include "profiler/replies/sampleblockresponse.h"
#include "protocol/replies/responsefactory.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QXmlStreamReader>

#include <memory>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

constexpr int windows = 100;
constexpr int chains = 20;
constexpr int depth = 100;
constexpr int ranks = 10000;

QString replyText()
{
    QString sample;
    sample += QStringLiteral("<sample new=\"1\" num_hosts=\"1\" active_cores=\"%1\">").arg(ranks);
    sample += benchsupport::cpuTreeChains(chains, depth, ranks);
    sample += QStringLiteral("</sample>");
    QString text = QStringLiteral("<response rns=\"orq\" name=\"orq_sample_block_response\" uid=\"3\" nodes=\"0-%1\" "
                                  "block_size=\"%2\" block_number=\"0\" num_samples=\"%2\" profiled_ranks=\"0-%1\" "
                                  "collecting_histograms=\"0\">")
                       .arg(ranks - 1)
                       .arg(windows);
    for (int i = 0; i < windows; ++i)
        text += sample;
    return text + QStringLiteral("</response>");
}

qint64 tokenPass(const QString &text)
{
    QXmlStreamReader reader(text);
    qint64 seen = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            seen += reader.attributes().size();
    }
    return seen;
}

int factoryPass(const QString &text)
{
    std::unique_ptr<Response> reply(ResponseFactory::createResponse(text));
    auto *block = dynamic_cast<SampleBlockResponse *>(reply.get());
    return block && !block->isEmpty() ? block->sampleCount() : -1;
}

void BM_SampleBlockReply(benchmark::State &state)
{
    static const bool registered = [] {
        registerResponseFactoryPlugin(responseFactoryPlugins(), new OrqResponseFactoryPlugin);
        return true;
    }();
    Q_UNUSED(registered);
    static const QString text = replyText();
    if (factoryPass(text) != windows) {
        state.SkipWithError("the reply did not read");
        return;
    }
    tokenPass(text);

    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(tokenPass(text));
        ratio.baseline += secondsSince(start);
        start = Clock::now();
        const int samples = factoryPass(text);
        const double ours = secondsSince(start);
        ratio.ours += ours;
        state.SetIterationTime(ours);
        if (samples != windows) {
            state.SkipWithError("the reply did not read");
            break;
        }
    }
    ratio.report(state);
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size() * 2);
}

BENCHMARK(BM_SampleBlockReply)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
