// bench-libs: corveth-profiler-workflow
//
// BM_SessionReplies: the replies of a gathering of a 10^4-process job
// through the backend session: 100 sample blocks of 10 samples (each a CPU
// tree of 200 frames) and 10^5 progress replies, each made into its reply
// object by ResponseFactory::createResponse and handed to
// ProfilerSystem::responseReceived, into a session whose profile was made
// from a play reply of 1,000 samples. The baseline, in the same iteration,
// is ResponseFactory::createResponse of the same texts alone. "ratio" is
// our time over the baseline's: what the session adds to reading the
// replies.

#include "bench/benchsupport.h"
#include "profiler/replies/orqresponsefactoryplugin.h"
#include "profiler/replies/profilerplayresponse.h"
#include "profiler/workflow/profilersystem.h"
#include "protocol/replies/responsefactory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QExplicitlySharedDataPointer>
#include <QStringList>

#include <memory>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

constexpr int ranks = 10000;
constexpr int blocks = 100;
constexpr int blockSize = 10;
constexpr int chains = 10;
constexpr int depth = 20;
// Should stay a multiple of blocks: replyTexts() shares these out by integer division, 100000 /
// 100 = 1000 a block, and a remainder would be dropped.
constexpr int progressReplies = 100000;

QString metric(const QString &name, qint64 value)
{
    return benchsupport::profilerMetric(name, value, ranks);
}

// One text serves for every sample of every block, so the samples differ in nothing, and the cost
// of building the text stays out of the timings.
QString sampleText()
{
    QString text = QStringLiteral("<sample new=\"1\" num_hosts=\"8\" active_cores=\"%1\">").arg(ranks);
    text += metric(QStringLiteral("cycles"), 1000);
    text += benchsupport::cpuTreeChains(chains, depth, ranks);
    return text + QStringLiteral("</sample>");
}

// Each block comes after its own share of progress replies, so the session gets the two kinds
// interleaved: 100 runs of 1,000 progress replies and one block, 100,100 texts in all.
QStringList replyTexts()
{
    QStringList texts;
    const QString sample = sampleText();
    const int progressPerBlock = progressReplies / blocks;
    for (int block = 0; block < blocks; ++block) {
        for (int i = 0; i < progressPerBlock; ++i)
            texts << QStringLiteral("<response rns=\"orq\" name=\"orq_progress_response\" nodes=\"%1\" stopped=\"0\" "
                                    "analysing=\"0\" finished=\"0\" progress=\"%2\"/>")
                         .arg(i % ranks)
                         .arg(i % 100);
        // A marker that occurs twice is filled in both places by one arg(): %1 gives "0-9999" for
        // nodes and profiled_ranks, and %2 keeps num_samples equal to block_size. Blocks are
        // numbered from 0.
        QString text = QStringLiteral("<response rns=\"orq\" name=\"orq_sample_block_response\" nodes=\"0-%1\" "
                                      "mergeAllRequired=\"yes\" block_size=\"%2\" block_number=\"%3\" "
                                      "num_samples=\"%2\" profiled_ranks=\"0-%1\" collecting_histograms=\"0\">")
                           .arg(ranks - 1)
                           .arg(blockSize)
                           .arg(block);
        for (int i = 0; i < blockSize; ++i)
            text += sample;
        texts << text + QStringLiteral("</response>");
    }
    return texts;
}

// The session must have had its play reply before the sample blocks arrive. The sample count
// announced here is blocks * blockSize, so it follows the blocks that replyTexts() makes.
std::unique_ptr<ProfilerSystem> playedSession()
{
    auto system = std::make_unique<ProfilerSystem>(QStringLiteral("/work/solver"), ranks, 8, ProfilerSystem::MpiUsed,
                                                   0, 1, MetricDefinitions(), 0, 0, false, false, false, QString(),
                                                   ProcessSet(), QStringLiteral("node01"));
    // The last arg() takes both metrics at once, so a percent sign in the first could not be
    // mistaken for the marker of the second.
    QExplicitlySharedDataPointer<Response> play(ResponseFactory::createResponse(
        QStringLiteral("<response rns=\"orq\" name=\"orq_play_response\" nodes=\"0-%1\" stop_reason=\"1\">%2%3"
                       "</response>")
            .arg(ranks - 1)
            .arg(metric(QStringLiteral("num_samples"), blocks * blockSize), metric(QStringLiteral("runtime_ms"), 9000))));
    system->processCompletePlayResponse(nullptr, play.data());
    return system;
}

void BM_SessionReplies(benchmark::State &state)
{
    const QStringList texts = replyTexts();
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        // A new session for each iteration, so that no samples carry over from the last one. It is
        // made before the clock starts and destroyed after the second reading, outside both sums.
        std::unique_ptr<ProfilerSystem> system = playedSession();
        auto start = Clock::now();
        for (const QString &text : texts) {
            // Reading the text and releasing the reply are timed here as in the baseline loop,
            // which leaves responseReceived as the difference between the two.
            QExplicitlySharedDataPointer<Response> reply(ResponseFactory::createResponse(text));
            system->responseReceived(reply.data());
        }
        ratio.ours += secondsSince(start);
        start = Clock::now();
        for (const QString &text : texts) {
            QExplicitlySharedDataPointer<Response> reply(ResponseFactory::createResponse(text));
            benchmark::DoNotOptimize(reply.data());
        }
        ratio.baseline += secondsSince(start);
    }
    ratio.report(state);
}

// The reported time is that of the whole iteration, with the making of the session and the
// baseline loop in it; only the ratio sets the two loops apart.
BENCHMARK(BM_SessionReplies)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // Set before the QApplication is constructed, which is when the platform is chosen; a value
    // already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerResponseFactoryPlugin(responseFactoryPlugins(), new OrqResponseFactoryPlugin);
    return benchsupport::runBenchmarks(argc, argv);
}
