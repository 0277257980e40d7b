// bench-libs: corveth-profiler-data
//
// A profile's samples.
//
// BM_ReadHostBlock: one tree server's block of samples, 100 windows of 256
// sampled threads each, every thread a 40-frame backtrace (a few hundred
// distinct frames), read sample by sample with Sample::readXml; against a
// bare QXmlStreamReader token pass over the same text.
//
// BM_ReadAndConvertHostBlock: the same reading, then convertThreadsToCores
// on every sample (64 cores); against the same bare pass.
//
// BM_MergeHosts/H: one window from H hosts (10, 100 and 1,000) of 100 ranks each (10^5
// ranks), each host's converted sample a CPU tree of a few hundred distinct
// frames with per-frame counts and two metrics, merged into one with
// Sample::merge; against one read of the merged sample's text with
// Sample::readXml. Merging visits every frame of every host's tree and
// reading visits every frame of the result once, so "ratio_per_frame" sets
// the time per frame merged against the time per frame read.
//
// Times are the thread's processor time, so that waiting for a processor on
// a busy machine counts for neither side.

#include "bench/benchsupport.h"
#include "libs/util/pathstring.h"
#include "profiler/data/sample.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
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

constexpr int Windows = 100;
constexpr int Threads = 256;
constexpr int Depth = 40;
constexpr int Cores = 64;
constexpr int Patterns = 64;

// The frame at `level` of stack pattern `pattern`: the patterns share their
// outer frames and part further in, a few hundred distinct frames in all.
QString frameAttributes(int level, int pattern, int spread = 4)
{
    const int branches = qMin(Patterns, 1 << (level / spread));
    const int id = level * Patterns + pattern % branches;
    return QStringLiteral("function=\"solver_step_%1\" file=\"/home/user/src/solver/module_%2.c\" line=\"%3\"")
        .arg(id)
        .arg(id % 40)
        .arg(10 + id % 900);
}

QString metricElement(const QString &name, qint64 value, int rank)
{
    return QStringLiteral("<metric name=\"%1\" num=\"1\" min=\"%2\" max=\"%2\" minRank=\"%3\" maxRank=\"%3\" "
                          "sum=\"%2\" exact=\"yes\" mean=\"%2\" var=\"0\" M2=\"0\"/>")
        .arg(name)
        .arg(value)
        .arg(rank);
}

QString hostBlockText()
{
    QString text = QStringLiteral("<block>");
    for (int window = 0; window < Windows; ++window) {
        text += QStringLiteral("<sample new=\"1\">");
        for (int thread = 0; thread < Threads; ++thread) {
            const int pattern = (window + thread) % Patterns;
            const bool sleeping = thread % 5 == 4;
            text += QStringLiteral("<thread type=\"%1\" tid=\"%2\" host=\"node001\" pid=\"%3\" rank=\"%4\" "
                                   "lcores=\"%5\" rcores=\"%6\" cputime=\"%7\" sleep=\"%8\" footprint=\"%9\">")
                        .arg(thread % 8 == 0 ? "main" : "openmp")
                        .arg(1000 + thread)
                        .arg(4000 + thread / 8)
                        .arg(thread / 8)
                        .arg(Cores)
                        .arg(Cores / 2)
                        .arg(1000 + (thread * 37) % 500)
                        .arg(sleeping ? "yes" : "no")
                        .arg(1 + pattern % 7);
            for (int level = 0; level < Depth; ++level)
                text += QStringLiteral("<node %1>").arg(frameAttributes(level, pattern));
            for (int level = 0; level < Depth; ++level)
                text += QStringLiteral("</node>");
            text += metricElement(QStringLiteral("cycles"), 1000 + thread, thread / 8);
            text += QStringLiteral("</thread>");
        }
        text += QStringLiteral("</sample>");
    }
    text += QStringLiteral("</block>");
    return text;
}

// Reads every sample of a block; null when one fails.
std::vector<std::unique_ptr<Sample>> readBlock(const QString &text)
{
    std::vector<std::unique_ptr<Sample>> samples;
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    while (reader.readNextStartElement()) {
        auto sample = std::make_unique<Sample>();
        QString error;
        if (!sample->readXml(reader, &error))
            return {};
        samples.push_back(std::move(sample));
    }
    return samples;
}

void readBlockBenchmark(benchmark::State &state, bool convert)
{
    benchsupport::keepFreedMemory();
    InternStringCache cache;
    const QString text = hostBlockText();
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        double t0 = threadSeconds();
        std::vector<std::unique_ptr<Sample>> samples = readBlock(text);
        if (convert) {
            QRandomGenerator random(5);
            for (auto &sample : samples)
                sample->convertThreadsToCores(QStringLiteral("node001"), ProcessSet(), random);
        }
        const double oursNow = threadSeconds() - t0;
        ours += oursNow;
        state.SetIterationTime(oursNow);
        if (samples.size() != size_t(Windows) || (convert && samples.back()->hasThreadBacktraces())) {
            state.SkipWithError("the block did not read whole");
            break;
        }
        samples.clear();

        t0 = threadSeconds();
        benchmark::DoNotOptimize(benchsupport::xmlTokenPass(QStringList{text}));
        baseline += threadSeconds() - t0;
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["bytes"] = text.size();
}

void BM_ReadHostBlock(benchmark::State &state)
{
    readBlockBenchmark(state, false);
}
BENCHMARK(BM_ReadHostBlock)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_ReadAndConvertHostBlock(benchmark::State &state)
{
    readBlockBenchmark(state, true);
}
BENCHMARK(BM_ReadAndConvertHostBlock)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

constexpr int RanksPerHost = 100;
constexpr int HostDepth = 16;

// One host's converted sample of the window: the stacks of its ranks (one
// pattern each) as a tree with per-frame core counts.
QString hostSampleText(int host)
{
    struct Frame
    {
        QString attributes;
        int cores = 0;
        std::vector<std::unique_ptr<Frame>> children;
    };
    Frame root;
    for (int r = 0; r < RanksPerHost; ++r) {
        const int pattern = (host * RanksPerHost + r) % Patterns;
        Frame *frame = &root;
        ++frame->cores;
        for (int level = 0; level < HostDepth; ++level) {
            const QString attributes = frameAttributes(level, pattern, 2);
            Frame *next = nullptr;
            for (auto &child : frame->children) {
                if (child->attributes == attributes)
                    next = child.get();
            }
            if (!next) {
                frame->children.push_back(std::make_unique<Frame>());
                next = frame->children.back().get();
                next->attributes = attributes;
            }
            frame = next;
            ++frame->cores;
        }
    }
    QString text = QStringLiteral("<sample new=\"1\" num_hosts=\"1\" ignore_sample=\"false\" active_cores=\"%1\">")
                       .arg(root.cores);
    std::vector<std::pair<const Frame *, size_t>> open{{&root, 0}};
    while (!open.empty()) {
        auto &[frame, next] = open.back();
        if (next < frame->children.size()) {
            const Frame *child = frame->children[next++].get();
            text += QStringLiteral("<node %1 active_cores=\"%2\">").arg(child->attributes).arg(child->cores);
            open.emplace_back(child, 0);
            continue;
        }
        open.pop_back();
        if (!open.empty())
            text += QStringLiteral("</node>");
    }
    text += metricElement(QStringLiteral("cycles"), 1000 + host, host * RanksPerHost);
    text += metricElement(QStringLiteral("time"), 7 + host % 3, host * RanksPerHost);
    text += QStringLiteral("</sample>");
    return text;
}

int frameCount(const PSVModelItem &root)
{
    int frames = 0;
    std::vector<const PSVModelItem *> pending{&root};
    while (!pending.empty()) {
        const PSVModelItem *item = pending.back();
        pending.pop_back();
        frames += item->childCount();
        for (const PSVModelItem *child : item->children())
            pending.push_back(child);
    }
    return frames;
}

bool readSample(Sample &sample, const QString &text)
{
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    QString error;
    return sample.readXml(reader, &error) && !reader.hasError();
}

void BM_MergeHosts(benchmark::State &state)
{
    benchsupport::keepFreedMemory();
    InternStringCache cache;
    const int hostCount = int(state.range(0));
    std::vector<Sample> hosts(static_cast<size_t>(hostCount));
    qint64 hostFrames = 0;
    for (int host = 0; host < hostCount; ++host) {
        if (!readSample(hosts[size_t(host)], hostSampleText(host))) {
            state.SkipWithError("a host's sample did not read");
            return;
        }
        hostFrames += frameCount(*hosts[size_t(host)].cpuTree());
    }
    double ours = 0;
    double baseline = 0;
    qint64 framesMerged = 0;
    qint64 framesRead = 0;
    for (auto _ : state) {
        double t0 = threadSeconds();
        Sample merged(hosts.front());
        for (int host = 1; host < hostCount; ++host)
            merged.merge(hosts[size_t(host)]);
        const double oursNow = threadSeconds() - t0;
        ours += oursNow;
        state.SetIterationTime(oursNow);
        framesMerged += hostFrames;
        if (merged.numHosts() != hostCount || merged.cpuTree()->sampleCounts().activeCores != quint64(hostCount * RanksPerHost)) {
            state.SkipWithError("the samples did not merge into one");
            break;
        }
        const QString text = merged.toXmlString();

        t0 = threadSeconds();
        Sample again;
        const bool read = readSample(again, text);
        baseline += threadSeconds() - t0;
        if (!read) {
            state.SkipWithError("the merged sample did not read");
            break;
        }
        framesRead += frameCount(*again.cpuTree());
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["ratio_per_frame"] =
        baseline > 0 && framesMerged > 0 ? (ours / double(framesMerged)) / (baseline / double(framesRead)) : 0;
    state.counters["merged_frames"] = double(framesRead) / double(state.iterations());
    state.counters["host_frames"] = double(hostFrames);
}
BENCHMARK(BM_MergeHosts)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
