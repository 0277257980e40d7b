// bench-libs: corveth-protocol
//
// The merged stack tree of a large job.
//
// BM_ReadTree: a "parallel stack model" reply of 50,000 frames (six calls
// per frame, six levels, a few hundred function names, process maps on
// every node) read through the tree's own reader, against a bare
// QXmlStreamReader token pass over the same text.
//
// BM_MergeOneRankTrees: the replies of 1,000 processes, each the tree of one
// rank (four threads, 16 frames deep, in a few hundred distinct frames),
// merged into one; against one read of the merged tree's text through the
// same reader. Merging visits every frame of every reply and reading visits
// every frame of the result once, so "ratio_per_frame" sets the time per
// frame visited against the time per frame read.
//
// BM_BuildFromStacks/N: the stacks of N processes (one thread each, 16
// frames from 382 distinct frames; neighbouring ranks share stacks in runs
// of 16) added to one tree by the reply's builder, as after a stop of N
// processes; against the same walk over a bare tree of structs that keep
// their ranks as runs appended in order. "ns_per_frame" shows that the cost grows with the frames alone.
//
// Times are the thread's processor time, so that waiting for a processor on
// a busy machine counts for neither side.

#include "bench/benchsupport.h"
#include "libs/util/pathstring.h"
#include "protocol/replies/kyrpsvmodelitem.h"
#include "protocol/replies/psvresponse.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/replies/threadresponse.h"
#include "protocol/replies/threadsresponse.h"

#include <benchmark/benchmark.h>

#include <QExplicitlySharedDataPointer>
#include <QStringList>
#include <QXmlStreamReader>

#include <ctime>
#include <memory>
#include <vector>

namespace {

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// ------------------------------------------------------------ reply texts

QString functionName(int id)
{
    return QStringLiteral("solver_step_%1").arg(id);
}

QString fileName(int id)
{
    return QStringLiteral("/home/user/src/solver/module_%1.c").arg(id % 40);
}

// One frame element's attributes, as the backend writes them.
QString frameAttributes(int id, const QString &processes)
{
    return QStringLiteral("function=\"%1\" file=\"%2\" line=\"%3\" address=\"%4\" processes=\"%5\"")
        .arg(functionName(id), fileName(id))
        .arg(10 + id % 900)
        .arg(quint64(0x401000) + quint64(id) * 48)
        .arg(processes);
}

// A tree of `limit` frames, six calls per frame, depth first.
void appendFrames(QString &text, int depth, int *made, int limit, int path)
{
    if (depth == 6)
        return;
    for (int call = 0; call < 6 && *made < limit; ++call) {
        ++*made;
        const int id = (path * 6 + call) % 300;
        const int first = (path * 6 + call) * 4 % 4096;
        text += QStringLiteral("<node %1>").arg(frameAttributes(id, QStringLiteral("%1-%2=1").arg(first).arg(first + 3)));
        appendFrames(text, depth + 1, made, limit, path * 6 + call + 1);
        text += QStringLiteral("</node>");
    }
}

QString largeTreeText(int frames)
{
    QString text = QStringLiteral("<response name=\"parallel stack model\" command=\"get parallel stack model\" "
                                  "uid=\"9\" nodes=\"0-4095\" processes=\"0-4095=1\">");
    int made = 0;
    appendFrames(text, 0, &made, frames, 0);
    text += QStringLiteral("</response>");
    return text;
}

constexpr int StackDepth = 16;
constexpr int Patterns = 64;

// The frame at `level` (0 outermost) of stack pattern `pattern`: the
// patterns share their outer frames and part at the inner ones, 382
// distinct frames in all.
int frameId(int level, int pattern)
{
    const int branches = qMin(Patterns, 1 << (level / 2));
    return level * Patterns + pattern % branches;
}

// The one-rank reply of `rank`: four threads of four stack patterns.
QString oneRankText(int rank)
{
    QString text = QStringLiteral("<response name=\"parallel stack model\" command=\"get parallel stack model\" "
                                  "uid=\"9\" nodes=\"%1\" processes=\"%1=4\">")
                       .arg(rank);
    const QString single = QStringLiteral("%1=1").arg(rank);
    for (int thread = 0; thread < 4; ++thread) {
        const int pattern = (rank * 4 + thread) % Patterns;
        for (int level = 0; level < StackDepth; ++level)
            text += QStringLiteral("<node %1>").arg(frameAttributes(frameId(level, pattern), single));
        for (int level = 0; level < StackDepth; ++level)
            text += QStringLiteral("</node>");
    }
    text += QStringLiteral("</response>");
    return text;
}

// A "threads" reply of one thread per stack pattern, innermost frame first.
QString patternThreadsText()
{
    QString text = QStringLiteral("<response name=\"threads\" command=\"get threads\" uid=\"3\" nodes=\"0\" active=\"0\">");
    for (int pattern = 0; pattern < Patterns; ++pattern) {
        text += QStringLiteral("<response name=\"thread\" gid=\"%1\" id=\"%1\" architecture=\"x86_64\">"
                               "<response name=\"stack\" frame=\"0\">")
                    .arg(pattern + 1);
        for (int level = StackDepth - 1; level >= 0; --level) {
            const int id = frameId(level, pattern);
            text += QStringLiteral("<response name=\"position\" function=\"%1\" file=\"%2\" line=\"%3\" "
                                   "address=\"0x%4\" is_function=\"1\"/>")
                        .arg(functionName(id), fileName(id))
                        .arg(10 + id % 900)
                        .arg(quint64(0x401000) + quint64(id) * 48, 0, 16);
        }
        text += QStringLiteral("</response></response>");
    }
    text += QStringLiteral("</response>");
    return text;
}

// Reads a reply's tree through the root's reader; the frames read.
int readTree(const QString &text, KyrPSVModelItem *root)
{
    QXmlStreamReader reader(text);
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
    }
    QString error;
    if (!root->readXml(reader, &error) || reader.hasError())
        return -1;
    int frames = 0;
    std::vector<PSVModelItem *> pending{ root };
    while (!pending.empty()) {
        PSVModelItem *item = pending.back();
        pending.pop_back();
        frames += item->childCount();
        for (PSVModelItem *child : item->children())
            pending.push_back(child);
    }
    return frames;
}

// ------------------------------------------------------------ benchmarks

void BM_ReadTree(benchmark::State &state)
{
    InternStringCache cache;
    const QString text = largeTreeText(50000);
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        double t0 = threadSeconds();
        auto root = std::make_unique<KyrPSVModelItem>();
        const int frames = readTree(text, root.get());
        root.reset();
        const double oursNow = threadSeconds() - t0;
        ours += oursNow;
        state.SetIterationTime(oursNow);
        if (frames != 50000) {
            state.SkipWithError("the tree did not read whole");
            break;
        }

        t0 = threadSeconds();
        benchmark::DoNotOptimize(benchsupport::xmlTokenPass(QStringList{ text }));
        baseline += threadSeconds() - t0;
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["frames"] = 50000;
    state.counters["bytes"] = text.size();
}
BENCHMARK(BM_ReadTree)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_MergeOneRankTrees(benchmark::State &state)
{
    constexpr int Ranks = 1000;
    InternStringCache cache;
    QStringList texts;
    for (int rank = 0; rank < Ranks; ++rank)
        texts.append(oneRankText(rank));
    double ours = 0;
    double baseline = 0;
    qint64 framesMerged = 0;
    qint64 framesRead = 0;
    for (auto _ : state) {
        std::vector<QExplicitlySharedDataPointer<PSVResponse>> replies;
        replies.reserve(Ranks);
        for (const QString &text : texts)
            replies.emplace_back(dynamic_cast<PSVResponse *>(ResponseFactory::createResponse(text)));

        double t0 = threadSeconds();
        PSVResponse *merged = replies.front().data();
        for (int i = 1; i < Ranks; ++i)
            merged->merge(nullptr, replies[size_t(i)].data());
        const double oursNow = threadSeconds() - t0;
        ours += oursNow;
        state.SetIterationTime(oursNow);
        framesMerged += qint64(Ranks) * 4 * StackDepth;
        const QString mergedText = merged->toString();
        if (merged->rootItem()->processCount() != Ranks) {
            state.SkipWithError("the trees did not merge into one");
            break;
        }
        replies.clear();

        t0 = threadSeconds();
        auto root = std::make_unique<KyrPSVModelItem>();
        const int frames = readTree(mergedText, root.get());
        root.reset();
        baseline += threadSeconds() - t0;
        framesRead += frames;
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["ratio_per_frame"] =
        baseline > 0 && framesMerged > 0 ? (ours / double(framesMerged)) / (baseline / double(framesRead)) : 0;
    state.counters["merged_frames"] = double(framesRead) / double(state.iterations());
}
BENCHMARK(BM_MergeOneRankTrees)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The baseline's tree: a frame, its calls and its ranks as runs of
// (first, last, threads), extended at the end as the ranks come in order.
struct BareFrame
{
    const QString *function = nullptr;
    int line = 0;
    struct Run
    {
        int first;
        int last;
        int threads;
    };
    std::vector<Run> ranks;
    std::vector<std::unique_ptr<BareFrame>> calls;

    void count(int rank)
    {
        if (!ranks.empty() && ranks.back().last + 1 == rank && ranks.back().threads == 1)
            ranks.back().last = rank;
        else
            ranks.push_back({ rank, rank, 1 });
    }
};

void BM_BuildFromStacks(benchmark::State &state)
{
    const int processes = int(state.range(0));
    InternStringCache cache;
    QExplicitlySharedDataPointer<ThreadsResponse> threads(
        dynamic_cast<ThreadsResponse *>(ResponseFactory::createResponse(patternThreadsText())));
    if (!threads || threads->count() != Patterns) {
        state.SkipWithError("the stack patterns did not read");
        return;
    }
    // The baseline walks the same frames, outermost first.
    std::vector<std::vector<std::pair<QString, int>>> bareStacks(Patterns);
    for (int pattern = 0; pattern < Patterns; ++pattern) {
        for (int level = 0; level < StackDepth; ++level) {
            const int id = frameId(level, pattern);
            bareStacks[size_t(pattern)].emplace_back(functionName(id), 10 + id % 900);
        }
    }
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        double t0 = threadSeconds();
        auto reply = std::make_unique<PSVResponse>();
        for (int rank = 0; rank < processes; ++rank) {
            const int pattern = (rank / 16) % Patterns;
            reply->addThread(rank, 0, *threads->at(pattern), false, false);
        }
        const int counted = reply->rootItem()->processCount();
        reply.reset();
        const double oursNow = threadSeconds() - t0;
        ours += oursNow;
        state.SetIterationTime(oursNow);
        if (counted != processes) {
            state.SkipWithError("the processes were not all counted");
            break;
        }

        t0 = threadSeconds();
        auto bare = std::make_unique<BareFrame>();
        for (int rank = 0; rank < processes; ++rank) {
            BareFrame *node = bare.get();
            for (const auto &frame : bareStacks[size_t((rank / 16) % Patterns)]) {
                BareFrame *next = nullptr;
                for (const auto &call : node->calls) {
                    if (call->line == frame.second && *call->function == frame.first) {
                        next = call.get();
                        break;
                    }
                }
                if (!next) {
                    node->calls.push_back(std::make_unique<BareFrame>());
                    next = node->calls.back().get();
                    next->function = &frame.first;
                    next->line = frame.second;
                }
                next->count(rank);
                node = next;
            }
        }
        benchmark::DoNotOptimize(bare->calls.size());
        bare.reset();
        baseline += threadSeconds() - t0;
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["ns_per_frame"] = ours * 1e9 / (double(state.iterations()) * double(processes) * StackDepth);
}
BENCHMARK(BM_BuildFromStacks)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
