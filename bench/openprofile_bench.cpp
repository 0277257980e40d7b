// bench-libs: corveth-app ZLIB::ZLIB
//
// Opening a large profile in the profiler's window: 100, 300 and 1,000
// windows sampled from 10^5 processes, each window's CPU tree a few dozen
// frames, written once per run in a temporary folder with the profile's own
// writer.
//
// - BM_OpenProfileFile/W: OrqMainGUI::openProfileFile until exploring has
//   started (the loading page, the merged trees of all windows, the metric
//   rows, the docks and the summary), against ProfilerData::loadFromFile of
//   the same file alone ("ratio"). Both also against the floor of reading
//   the file at all: one zlib inflate of its bytes and a bare
//   QXmlStreamReader token pass over the XML ("ratio_floor" for the whole
//   open, "ratio_load_floor" for loadFromFile alone).
//
// The ratio counters are our time over the baseline's, all measured in the
// same iteration.

#include "app/services.h"
#include "bench/benchsupport.h"
#include "bench/profilerwindow.h"
#include "portal/portal.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"
#include "profiler/gui/orqmaingui.h"

#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <cstdio>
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

using Window = benchsupport::ProfilerWindow;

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

// Made on first use, ended by main() while the application still runs.
std::unique_ptr<Window> theWindow;

Window &profilerWindow()
{
    if (!theWindow)
        theWindow = std::make_unique<Window>();
    return *theWindow;
}

void BM_OpenProfileFile(benchmark::State &state)
{
    const int windows = int(state.range(0));
    BenchFiles &made = files(windows);
    OrqMainGUI *gui = profilerWindow().gui;
    if (!gui) {
        state.SkipWithError("no profiler window");
        return;
    }
    bool explored = false;
    QObject::connect(gui, &OrqMainGUI::explorePhaseStarted, gui, [&explored] { explored = true; });
    benchsupport::Ratio ratio;
    double floor = 0;
    for (auto _ : state) {
        explored = false;
        auto start = benchsupport::Clock::now();
        if (!gui->openProfileFile(made.profile)) {
            state.SkipWithError("openProfileFile failed");
            return;
        }
        QElapsedTimer limit;
        limit.start();
        while (!explored && limit.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const double ours = benchsupport::secondsSince(start);
        if (!explored) {
            state.SkipWithError("exploring did not start");
            return;
        }
        gui->endExplorePhase(false);

        start = benchsupport::Clock::now();
        const auto profile = ProfilerData::loadFromFile(made.profile);
        const double baseline = benchsupport::secondsSince(start);
        if (!profile || profile->numSampleWindows() != windows) {
            state.SkipWithError("loadFromFile failed");
            return;
        }

        start = benchsupport::Clock::now();
        benchmark::DoNotOptimize(readingFloor(made.profile));
        floor += benchsupport::secondsSince(start);
        ratio.ours += ours;
        ratio.baseline += baseline;
        state.SetIterationTime(ours);
    }
    ratio.report(state);
    state.counters["ratio_floor"] = floor > 0 ? ratio.ours / floor : 0;
    state.counters["ratio_load_floor"] = floor > 0 ? ratio.baseline / floor : 0;
    state.counters["open_s"] = ratio.ours / state.iterations();
    state.counters["load_s"] = ratio.baseline / state.iterations();
    state.counters["floor_s"] = floor / state.iterations();
}

} // namespace

BENCHMARK(BM_OpenProfileFile)->Arg(100)->Arg(300)->Arg(1000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerProgramServices();
    Portal::localPortal(true);
    const int result = benchsupport::runBenchmarks(argc, argv);
    theWindow.reset();
    return result;
}
