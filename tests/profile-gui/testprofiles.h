#pragma once

// Small profiles for the profiler window tests, written by the profile's
// own writer from a run gathered as the workflow gathers one: four
// processes on one node over four sample windows, of three kinds:
//
//   CpuOnly        one thread per process (no thread activity);
//   GpuNoKernels   the same with GPU profiling on and CUDA used, but no
//                  kernel recorded;
//   OpenMpRegions  a main thread and three OpenMP threads per process, all
//                  in one OpenMP region;
//   SleepingWorkers a main thread and a worker thread per process computing
//                  (the main thread in a function of its own, setup, in the
//                  first window), and two more worker threads asleep; the
//                  nodes report 16 cores each, so a process may be given up
//                  to 16 of them.
//
// The program's sources (main.c, compute.c) are written beside the profile
// and its frames name them, so that the code viewer can show them.
// Needs the local portal installed (the writer goes through it).

#include "profiler/data/metricdefinitions.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"
#include "profiler/data/scalarmetric.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QXmlStreamReader>

#include <functional>
#include <memory>

namespace TestProfiles {

enum Kind { CpuOnly, GpuNoKernels, OpenMpRegions, SleepingWorkers };

inline QString kindName(Kind kind)
{
    switch (kind) {
    case GpuNoKernels:
        return QStringLiteral("gpu");
    case OpenMpRegions:
        return QStringLiteral("openmp");
    case SleepingWorkers:
        return QStringLiteral("workers");
    default:
        return QStringLiteral("cpu");
    }
}

constexpr int processes = 4;
constexpr int windows = 4;

inline bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) == text.toUtf8().size();
}

inline bool writeSources(const QString &dir)
{
    return writeText(dir + QStringLiteral("/main.c"),
                     QStringLiteral("#include <stdio.h>\n\nvoid compute(double *a, int n);\n\n"
                                    "int main(void)\n{\n    static double a[1 << 20];\n"
                                    "    for (int step = 0; step < 100; ++step)\n        compute(a, 1 << 20);\n"
                                    "    printf(\"%f\\n\", a[0]);\n    return 0;\n}\n"))
           && writeText(dir + QStringLiteral("/compute.c"),
                        QStringLiteral("#include <math.h>\n\nvoid compute(double *a, int n)\n{\n"
                                       "#pragma omp parallel for\n    for (int i = 0; i < n; ++i)\n"
                                       "        a[i] = sqrt(a[i] + i);\n}\n"));
}

// Metric definitions from the text of a "metricdefinitions" element.
inline MetricDefinitions readDefinitions(const QString &text)
{
    QXmlStreamReader reader(text);
    reader.readNextStartElement();
    MetricDefinitions result;
    result.readXml(reader, nullptr);
    return result;
}

inline MetricDefinitions definitions()
{
    const QString text = QStringLiteral(
        "<metricdefinitions version=\"1.1\">"
        "<metric id=\"cycles\"><enabled>default_yes</enabled><units>cycles</units>"
        "<display><displayName>CPU cycles</displayName><colour>green</colour></display></metric>"
        "<metric id=\"memory_usage\"><enabled>default_yes</enabled><units>bytes</units>"
        "<display><displayName>Memory usage</displayName><colour>purple</colour></display></metric>"
        "<metricGroup id=\"defaultGroup\"><displayName>Overview</displayName><metric ref=\"cycles\"/>"
        "<metric ref=\"memory_usage\"/></metricGroup>"
        "<metricGroup id=\"all\"><displayName>All metrics</displayName><metric ref=\"cycles\"/>"
        "<metric ref=\"memory_usage\"/></metricGroup>"
        "</metricdefinitions>");
    return readDefinitions(text);
}

// The test profiles' metrics with their colours, and groups that also show
// the big glyphs of the application and of the main thread, as the
// profiler's own definitions do (the panel's rows come from the groups
// other than the default one).
inline MetricDefinitions definitionsWithActivityRows()
{
    const QString text = QStringLiteral(
        "<metricdefinitions version=\"1.1\">"
        "<metric id=\"cycles\"><enabled>default_yes</enabled><units>cycles</units>"
        "<display><displayName>CPU cycles</displayName><colour>green</colour></display></metric>"
        "<metric id=\"memory_usage\"><enabled>default_yes</enabled><units>bytes</units>"
        "<display><displayName>Memory usage</displayName><colour>purple</colour></display></metric>"
        "<metricGroup id=\"defaultGroup\"><displayName>Overview</displayName>"
        "<metric ref=\"bigglyph_core_usage\"/><metric ref=\"bigglyph_main_thread\"/>"
        "<metric ref=\"cycles\"/><metric ref=\"memory_usage\"/></metricGroup>"
        "<metricGroup id=\"all\"><displayName>All metrics</displayName>"
        "<metric ref=\"bigglyph_core_usage\"/><metric ref=\"bigglyph_main_thread\"/><metric ref=\"cycles\"/>"
        "<metric ref=\"memory_usage\"/></metricGroup>"
        "</metricdefinitions>");
    return readDefinitions(text);
}

inline QString metricXml(const QString &name, qint64 low, qint64 high)
{
    return QStringLiteral("<metric name=\"%1\" num=\"%2\" min=\"%3\" max=\"%4\" minRank=\"0\" maxRank=\"%5\" "
                          "sum=\"%6\" exact=\"yes\" mean=\"%7\" var=\"0\" M2=\"0\"/>")
        .arg(name)
        .arg(processes)
        .arg(low)
        .arg(high)
        .arg(processes - 1)
        .arg((low + high) * processes / 2)
        .arg((low + high) / 2);
}

// The CPU tree of one window: each process's one sample is in compute's
// loop, except for one process that writes output in every other window.
inline QString cpuTree(Kind kind, const QString &dir, int window)
{
    const QString main = dir + QStringLiteral("/main.c");
    const QString compute = dir + QStringLiteral("/compute.c");
    if (kind == SleepingWorkers) {
        // The main threads set up in the first window and compute after it.
        const bool settingUp = window == 0;
        return QStringLiteral("<sample new=\"1\" num_hosts=\"1\" active_cores=\"%1\" sleeping_cores=\"%2\" "
                              "active_main_threads=\"%3\" sleeping_main_threads=\"0\">"
                              "<node function=\"main\" file=\"%4\" line=\"9\" library=\"app\" special=\"main\" "
                              "active_cores=\"%3\" active_main_threads=\"%3\">"
                              "<node function=\"%6\" file=\"%7\" line=\"7\" library=\"app\" active_cores=\"%3\" "
                              "active_main_threads=\"%3\"/></node>"
                              "<node function=\"start_thread\" file=\"\" line=\"0\" library=\"libc.so.6\" "
                              "special=\"thread\" active_cores=\"%3\" sleeping_cores=\"%2\">"
                              "<node function=\"compute\" file=\"%5\" line=\"7\" library=\"app\" active_cores=\"%3\"/>"
                              "<node function=\"pthread_cond_wait\" file=\"\" line=\"0\" library=\"libc.so.6\" "
                              "sleeping_cores=\"%2\"/></node>%8%9</sample>")
            .arg(2 * processes)
            .arg(2 * processes)
            .arg(processes)
            .arg(main, compute, settingUp ? QStringLiteral("setup") : QStringLiteral("compute"),
                 settingUp ? main : compute)
            .arg(metricXml(QStringLiteral("cycles"), 1000 + 100 * window, 1400 + 100 * window),
                 metricXml(QStringLiteral("memory_usage"), 8 << 20, (9 << 20) + window * 4096));
    }
    if (kind != OpenMpRegions) {
        const int writing = window % 2;
        return QStringLiteral("<sample new=\"1\" num_hosts=\"1\" active_cores=\"%1\" sleeping_cores=\"0\" "
                              "active_main_threads=\"%1\" sleeping_main_threads=\"0\">"
                              "<node function=\"main\" file=\"%2\" line=\"9\" library=\"app\" special=\"main\" "
                              "active_cores=\"%1\" active_main_threads=\"%1\">"
                              "<node function=\"compute\" file=\"%3\" line=\"7\" library=\"app\" active_cores=\"%4\" "
                              "active_main_threads=\"%4\"/>"
                              "%5</node>%6%7</sample>")
            .arg(processes)
            .arg(main, compute)
            .arg(processes - writing)
            .arg(writing ? QStringLiteral("<node function=\"printf\" file=\"\" line=\"0\" library=\"libc.so.6\" "
                                          "active_cores=\"1\" active_main_threads=\"1\"/>")
                         : QString(),
                 metricXml(QStringLiteral("cycles"), 1000 + 100 * window, 1400 + 100 * window),
                 metricXml(QStringLiteral("memory_usage"), 8 << 20, (9 << 20) + window * 4096));
    }
    // Per process: the main thread in the region, three OpenMP threads.
    const int mainThreads = processes;
    const int workers = 3 * processes;
    return QStringLiteral("<sample new=\"1\" num_hosts=\"1\" active_cores=\"%1\" sleeping_cores=\"0\" "
                          "active_main_threads=\"%2\" sleeping_main_threads=\"0\">"
                          "<node function=\"main\" file=\"%3\" line=\"9\" library=\"app\" special=\"main\" active_cores=\"%2\" "
                          "active_main_threads=\"%2\">"
                          "<node function=\"compute._omp_fn.0\" file=\"%4\" line=\"5\" library=\"app\" special=\"omp\" "
                          "active_cores=\"%2\" active_main_threads=\"%2\">"
                          "<node function=\"compute._omp_fn.0\" file=\"%4\" line=\"7\" library=\"app\" "
                          "active_cores=\"%2\" active_main_threads=\"%2\"/>"
                          "</node></node>"
                          "<node function=\"gomp_thread_start\" file=\"\" line=\"0\" library=\"libgomp.so.1\" "
                          "special=\"omp_thread\" active_cores=\"%5\" active_main_threads=\"0\">"
                          "<node function=\"compute._omp_fn.0\" file=\"%4\" line=\"5\" library=\"app\" special=\"omp\" "
                          "active_cores=\"%5\" active_main_threads=\"0\">"
                          "<node function=\"compute._omp_fn.0\" file=\"%4\" line=\"7\" library=\"app\" "
                          "active_cores=\"%5\" active_main_threads=\"0\"/>"
                          "</node></node>%6%7</sample>")
        .arg(mainThreads + workers)
        .arg(mainThreads)
        .arg(main, compute)
        .arg(workers)
        .arg(metricXml(QStringLiteral("cycles"), 4000 + 100 * window, 4400 + 100 * window),
             metricXml(QStringLiteral("memory_usage"), 8 << 20, (9 << 20) + window * 4096));
}

inline ScalarMetric wholeRun(const QString &name, const QList<qint64> &values)
{
    ScalarMetric metric(0, name, MetricValue(values.value(0)));
    for (int rank = 1; rank < values.size(); ++rank)
        metric.merge(ScalarMetric(rank, name, MetricValue(values.at(rank))));
    return metric;
}

// The CPU tree of one window of a wide program: main calls `width`
// functions on lines of their own, each of them `width` more, and each of
// those `width` kernels; every kernel holds one core's sample, shared by the
// four processes' main threads, in a leaf of its own below it where
// `kernelsCall` is true. width^3 kernels in all.
inline QString wideTree(const QString &dir, int width, bool kernelsCall = false)
{
    const QString compute = dir + QStringLiteral("/compute.c");
    const int leaves = width * width * width;
    QString text;
    text.reserve(leaves * 110);
    const auto node = [&compute](const QString &function, int line, int cores) {
        return QStringLiteral("<node function=\"%1\" file=\"%2\" line=\"%3\" library=\"app\" active_cores=\"%4\" "
                              "active_main_threads=\"%4\">")
            .arg(function, compute)
            .arg(line)
            .arg(cores);
    };
    text += QStringLiteral("<sample new=\"1\" num_hosts=\"1\" active_cores=\"%1\" sleeping_cores=\"0\" "
                           "active_main_threads=\"%1\" sleeping_main_threads=\"0\">")
                .arg(leaves);
    text += QStringLiteral("<node function=\"main\" file=\"%1\" line=\"9\" library=\"app\" special=\"main\" "
                           "active_cores=\"%2\" active_main_threads=\"%2\">")
                .arg(dir + QStringLiteral("/main.c"))
                .arg(leaves);
    for (int a = 0; a < width; ++a) {
        text += node(QStringLiteral("stage_%1").arg(a), 10 + a, width * width);
        for (int b = 0; b < width; ++b) {
            text += node(QStringLiteral("step_%1").arg(b), 1000 + b, width);
            for (int c = 0; c < width; ++c) {
                text += node(QStringLiteral("kernel_%1").arg(c), 2000 + c, 1);
                if (kernelsCall)
                    text += node(QStringLiteral("update"), 3000, 1) + QStringLiteral("</node>");
                text += QStringLiteral("</node>");
            }
            text += QStringLiteral("</node>");
        }
        text += QStringLiteral("</node>");
    }
    text += QStringLiteral("</node>") + metricXml(QStringLiteral("cycles"), 1000, 1400)
        + metricXml(QStringLiteral("memory_usage"), 8 << 20, 9 << 20) + QStringLiteral("</sample>");
    return text;
}

// The profile of that kind as the workflow gathers it; null with the
// reason in `error` when a sample does not read. `metricDefinitions`, when
// given, stands in for definitions(); `windowCount` windows (four unless
// given); the program's one line of output unless `withOutput` is false;
// each window's tree made by `tree` where given.
inline std::unique_ptr<ProfilerData> gather(Kind kind, const QString &dir, QString *error,
                                            const MetricDefinitions *metricDefinitions = nullptr,
                                            int windowCount = windows, bool withOutput = true,
                                            const std::function<QString(int)> &tree = {})
{
    ProfilerData::GatheredRun run;
    run.expectedSamples = windowCount;
    run.target = dir + QStringLiteral("/app");
    run.targetProcs = processes;
    run.nodes = 1;
    run.timestamp = QDateTime(QDate(2026, 3, 1), QTime(9, 30, 0), Qt::UTC);
    run.samplerStartOffset = 1;
    run.finishedTimestamp = run.timestamp.addSecs(70);
    run.metricDefinitions = metricDefinitions ? *metricDefinitions : definitions();
    run.launchHost = QStringLiteral("login1");
    run.gpuProfilingEnabled = kind == GpuNoKernels;
    run.cudaUsed = kind == GpuNoKernels;
    if (kind == OpenMpRegions) {
        run.ompNumThreadsValues = {QStringLiteral("4")};
        run.hasRegions = ProfilerData::HasRegions::Yes;
        run.ompRuntimes = {OmpRuntime::GCC};
    }
    IOSummary output;
    if (withOutput)
        output.addText(QStringLiteral("app: %1 steps\n").arg(100), 1);
    run.ioSummary = output;
    auto profile = std::make_unique<ProfilerData>(run);
    profile->addWholeRunMetric(wholeRun(QStringLiteral("runtime_ms"), {65400, 65000, 64800, 65100}));
    profile->addWholeRunMetric(wholeRun(QStringLiteral("num_samples"), {1000, 1000, 1000, 1000}));
    profile->addWholeRunMetric(wholeRun(QStringLiteral("interval_measured"), {20000000, 20000000, 20000000, 20000000}));
    if (kind == SleepingWorkers)
        profile->addWholeRunMetric(wholeRun(QStringLiteral("num_cores_per_node"), {16, 16, 16, 16}));
    for (int window = 0; window < windowCount; ++window) {
        QXmlStreamReader reader(tree ? tree(window) : cpuTree(kind, dir, window));
        reader.readNextStartElement();
        auto sample = std::make_unique<Sample>();
        if (!sample->readXml(reader, error))
            return nullptr;
        profile->addSample(sample.release());
    }
    profile->addDisabledMetricErrors();
    profile->setSystemArch(QStringLiteral("x86_64"), MetricDefinitions::Unknown);
    profile->setCommandLine(QStringLiteral("mpirun -n 4 ./app"));
    profile->addFile(dir + QStringLiteral("/main.c"));
    profile->addFile(dir + QStringLiteral("/compute.c"));
    return profile;
}

// Writes the sources and the profile of that kind into `dir` (which must
// exist); the profile's path, or an empty text with the reason in `error`.
inline QString write(Kind kind, const QString &dir, QString *error)
{
    if (!writeSources(dir)) {
        *error = QStringLiteral("cannot write the sources into %1").arg(dir);
        return QString();
    }
    const std::unique_ptr<ProfilerData> profile = gather(kind, dir, error);
    if (!profile)
        return QString();
    const QString path = QDir(dir).filePath(QStringLiteral("app_%1.orq").arg(kindName(kind)));
    if (!profile->writeToFile(path)) {
        *error = QStringLiteral("the writer failed for %1").arg(path);
        return QString();
    }
    return path;
}

// The sources and a CpuOnly profile of `windowCount` windows of wide trees
// (wideTree, the kernels calling a leaf where `kernelsCall` is true) into
// `dir`; the profile's path, or an empty text with the reason in `error`.
inline QString writeWide(const QString &dir, int width, int windowCount, QString *error, bool kernelsCall = false)
{
    if (!writeSources(dir)) {
        *error = QStringLiteral("cannot write the sources into %1").arg(dir);
        return QString();
    }
    const QString tree = wideTree(dir, width, kernelsCall);
    const std::unique_ptr<ProfilerData> profile =
        gather(CpuOnly, dir, error, nullptr, windowCount, true, [&tree](int) { return tree; });
    if (!profile)
        return QString();
    const QString path = QDir(dir).filePath(QStringLiteral("app_wide.orq"));
    if (!profile->writeToFile(path)) {
        *error = QStringLiteral("the writer failed for %1").arg(path);
        return QString();
    }
    return path;
}

// Each kind into a folder of its own under `root`, its path at
// `profiles[kind]`; false with the reason in `error` when one is not written.
inline bool writeEachKind(const QString &root, QString (&profiles)[3], QString *error)
{
    for (Kind kind : {CpuOnly, GpuNoKernels, OpenMpRegions}) {
        const QString dir = QDir(root).filePath(kindName(kind));
        if (!QDir().mkpath(dir)) {
            *error = QStringLiteral("cannot make %1").arg(dir);
            return false;
        }
        profiles[kind] = write(kind, dir, error);
        if (profiles[kind].isEmpty())
            return false;
    }
    return true;
}

} // namespace TestProfiles
