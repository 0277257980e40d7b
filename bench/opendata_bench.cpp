// bench-libs: corveth-profiler-profile corveth-config ZLIB::ZLIB
//
// The data side of opening a large profile, without the window: the same
// files as openprofile_bench (100, 300 and 1,000 windows sampled from 10^5
// processes, each window's CPU tree 41 frames), written once per run with
// the profile's own writer.
//
// - BM_OpenProfileData/W: ProfilerData::loadFromFile with a progress
//   object, then the first buildCpuTree over all windows with the derived
//   trees and a progress object of its own, as the window asks for them;
//   against the floor of reading the file at all, one zlib inflate of its
//   bytes and a bare QXmlStreamReader token pass over the XML
//   ("ratio_floor"; "ratio_load_floor" for the load alone). "load_s",
//   "build_s" and "floor_s" are the parts' times.
//
// All measured in the same iteration.

#include "bench/benchsupport.h"
#include "common/tasks/progressobject.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include <zlib.h>

namespace {

constexpr int Processes = 100000;
constexpr int Calls = 8;
constexpr int Lines = 4;

QString frame(const QString &function, const QString &file, int line, int cores, const QString &special = QString())
{
    return QStringLiteral("<node function=\"%1\" file=\"/src/app/%2\" line=\"%3\" library=\"app\"%4 active_cores=\"%5\" "
                          "active_main_threads=\"%5\">")
        .arg(function, file)
        .arg(line)
        .arg(special.isEmpty() ? QString() : QStringLiteral(" special=\"%1\"").arg(special))
        .arg(cores);
}

// One window: every process sampled once, spread over the lines.
QString window(int index)
{
    QString text = QStringLiteral("<sample new=\"1\" num_hosts=\"1000\" active_cores=\"%1\" active_main_threads=\"%1\">")
                       .arg(Processes);
    text += frame(QStringLiteral("main"), QStringLiteral("main.c"), 10, Processes, QStringLiteral("main"));
    for (int c = 0; c < Calls; ++c) {
        const int callCores = Processes / Calls;
        text += frame(QStringLiteral("phase_%1").arg(c), QStringLiteral("phase.c"), 20 + c, callCores);
        for (int l = 0; l < Lines; ++l) {
            text += frame(QStringLiteral("phase_%1").arg(c), QStringLiteral("phase.c"), 100 + l + (index + c) % 5,
                          callCores / Lines);
            text += QStringLiteral("</node>");
        }
        text += QStringLiteral("</node>");
    }
    return text + QStringLiteral("</node></sample>");
}

ScalarMetric uniform(const QString &name, qint64 value)
{
    ScalarMetric metric(0, name, MetricValue(value));
    metric.merge(ScalarMetric(Processes - 1, name, MetricValue(value)));
    return metric;
}

struct BenchFiles
{
    QTemporaryDir dir;
    QString profile;

    explicit BenchFiles(int windows)
    {
        ProfilerData::GatheredRun run;
        run.expectedSamples = windows;
        run.target = QStringLiteral("/src/app/app");
        run.targetProcs = Processes;
        run.nodes = 1000;
        run.timestamp = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
        run.finishedTimestamp = run.timestamp.addSecs(1000);
        ProfilerData data(run);
        data.addWholeRunMetric(uniform(QStringLiteral("runtime_ms"), 1000000));
        data.addWholeRunMetric(uniform(QStringLiteral("num_samples"), windows));
        for (int w = 0; w < windows; ++w) {
            QXmlStreamReader reader(window(w));
            reader.readNextStartElement();
            auto sample = std::make_unique<Sample>();
            if (!sample->readXml(reader, nullptr))
                std::abort();
            data.addSample(sample.release());
        }
        profile = dir.filePath(QStringLiteral("large.orq"));
        if (!data.writeToFile(profile))
            std::abort();
    }
};

BenchFiles &files(int windows)
{
    return benchsupport::madeOnce<BenchFiles>(windows);
}

// The floor: the file read, inflated in one go and passed over token by
// token; the number of tokens.
qint64 readingFloor(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    const QByteArray packed = file.readAll();
    // The gzip trailer's length (the document is under 4 GiB here).
    const uchar *end = reinterpret_cast<const uchar *>(packed.constData()) + packed.size();
    const quint32 size = quint32(end[-4]) | quint32(end[-3]) << 8 | quint32(end[-2]) << 16 | quint32(end[-1]) << 24;
    const QByteArray xml = benchsupport::bareInflate(packed, size);
    QXmlStreamReader reader(xml);
    qint64 tokens = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        ++tokens;
    }
    return tokens;
}

struct Trees
{
    std::unique_ptr<MultiSamplePSVModelRootItem> cpu;
    std::unique_ptr<MultiSamplePSVModelRootItem> ompRegions;
    std::unique_ptr<MultiSamplePSVModelRootItem> functions;
};

Trees firstBuild(const ProfilerData &profile)
{
    MultiSamplePSVModelProgress progress;
    MultiSamplePSVModelRootItem *ompRegions = nullptr;
    MultiSamplePSVModelRootItem *functions = nullptr;
    Trees trees;
    trees.cpu.reset(profile.buildCpuTree(nullptr, 0, 1, 0, profile.numSampleWindows() - 1, &ompRegions, &functions,
                                         nullptr, &progress));
    trees.ompRegions.reset(ompRegions);
    trees.functions.reset(functions);
    return trees;
}

void BM_OpenProfileData(benchmark::State &state)
{
    const int windows = int(state.range(0));
    BenchFiles &made = files(windows);
    double load = 0;
    double build = 0;
    double floor = 0;
    for (auto _ : state) {
        auto start = benchsupport::Clock::now();
        ProgressObject loading(QStringLiteral("Loading"), QStringLiteral("Loading..."));
        const auto profile = ProfilerData::loadFromFile(made.profile, &loading);
        const double loaded = benchsupport::secondsSince(start);
        if (!profile || profile->numSampleWindows() != windows) {
            state.SkipWithError("loadFromFile failed");
            return;
        }
        start = benchsupport::Clock::now();
        Trees trees = firstBuild(*profile);
        const double built = benchsupport::secondsSince(start);
        if (!trees.cpu || !trees.functions) {
            state.SkipWithError("buildCpuTree gave no tree");
            return;
        }

        start = benchsupport::Clock::now();
        benchmark::DoNotOptimize(readingFloor(made.profile));
        floor += benchsupport::secondsSince(start);
        load += loaded;
        build += built;
        state.SetIterationTime(loaded + built);
    }
    const double n = double(state.iterations());
    state.counters["ratio_floor"] = floor > 0 ? (load + build) / floor : 0;
    state.counters["ratio_load_floor"] = floor > 0 ? load / floor : 0;
    state.counters["load_s"] = load / n;
    state.counters["build_s"] = build / n;
    state.counters["floor_s"] = floor / n;
}

} // namespace

BENCHMARK(BM_OpenProfileData)->Arg(100)->Arg(300)->Arg(1000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
