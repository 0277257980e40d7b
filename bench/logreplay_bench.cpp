// bench-libs: corveth-profiler-workflow
//
// BM_LoadLogFile: ProfilerSystemLogLoader::loadLogFile of a generated
// communications log of one profiling session of 10^4 processes and 1,000
// samples (100 sample blocks of 10), each sample a CPU tree written one
// element a line as the log holds it, with progress replies and debug
// records in between that the replay passes over. The argument is the
// frames of each sample's tree: 170 gives a log of about 20 MB, 850 one of
// about 90 MB, 1,700 one of about 185 MB. The log is made once per argument
// in a temporary folder. The baseline, in the same iteration, is a bare
// QXmlStreamReader token pass over the same file, reading every element's
// attributes ("ratio" is our time over its time; ours reads the sample
// blocks on the global thread pool, the token pass is one thread's);
// "ratio_readline" is our time over a plain QTextStream::readLine pass, and
// "ns_per_byte" ours per byte of the file.

#include "bench/benchsupport.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/replies/orqresponsefactoryplugin.h"
#include "profiler/workflow/profilersystemlogloader.h"
#include "protocol/replies/responsefactory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>
#include <QXmlStreamReader>

#include <memory>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

constexpr int ranks = 10000;
constexpr int samples = 1000;
constexpr int blockSize = 10;
constexpr int chains = 10;

QString metric(const QString &name, qint64 value)
{
    return QStringLiteral("  ") + benchsupport::profilerMetric(name, value, ranks) + QStringLiteral("\n");
}

QString header()
{
    QString text = QStringLiteral("<all_communications>\n");
    text += QStringLiteral("<command time=\"1.0\" uid=\"1\" name=\"init\" target=\"treeserver\" nodes=\"0-%1\">\n"
                           " <parameter type=\"QString\" name=\"target\">/work/solver</parameter>\n</command>\n")
                .arg(ranks - 1);
    text += QStringLiteral("<command time=\"1.1\" uid=\"2\" name=\"orq_play\" target=\"profiler\" response=\"yes\" "
                           "nodes=\"0-%1\">\n"
                           " <parameter type=\"int\" name=\"numSamples\">2000</parameter>\n"
                           " <parameter type=\"QString\" name=\"samplerType\">SharedSampler</parameter>\n"
                           " <parameter type=\"QString\" name=\"wrapperType\">SharedWrapper</parameter>\n"
                           " <parameter type=\"QString\" name=\"staticLinked\">no</parameter>\n"
                           "</command>\n")
                .arg(ranks - 1);
    text += QStringLiteral("<response time=\"2.0\" rns=\"orq\" name=\"orq_play_response\" command=\"orq_play\" "
                           "uid=\"2\" nodes=\"0-%1\" mergeAllRequired=\"yes\" stop_reason=\"1\" interrupted=\"no\">\n")
                .arg(ranks - 1);
    text += metric(QStringLiteral("num_samples"), samples) + metric(QStringLiteral("runtime_ms"), 100000);
    text += QStringLiteral("</response>\n");
    text += QStringLiteral("<response time=\"2.1\" rns=\"orq\" name=\"orq_send_samples_response\" "
                           "command=\"orq_send_samples\" uid=\"4\" nodes=\"0-%1\" mergeAllRequired=\"yes\">\n")
                .arg(ranks - 1);
    return text + metric(QStringLiteral("num_samples"), samples) + QStringLiteral("</response>\n");
}

QString sampleText(int frames)
{
    QString text = QStringLiteral("  <sample new=\"1\" num_hosts=\"8\" active_cores=\"%1\">\n").arg(ranks);
    text += metric(QStringLiteral("cycles"), 1000);
    const int depth = std::max(frames / chains, 1);
    text += benchsupport::cpuTreeChains(chains, depth, ranks, QStringLiteral("   "), QStringLiteral("\n"));
    return text + QStringLiteral("  </sample>\n");
}

// The log for `frames` frames a sample, written once per run.
QString logFor(int frames)
{
    static QTemporaryDir dir;
    static QMap<int, QString> made;
    if (made.contains(frames))
        return made.value(frames);
    const QString path = dir.filePath(QStringLiteral("session-%1.log").arg(frames));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(header().toUtf8());
    const QByteArray sample = sampleText(frames).toUtf8();
    for (int block = 0; block < samples / blockSize; ++block) {
        file.write(QStringLiteral("<response time=\"3.%1\" rns=\"orq\" name=\"orq_progress_response\" nodes=\"0-%2\" "
                                  "stopped=\"0\" analysing=\"0\" finished=\"0\" progress=\"%1\"/>\n"
                                  "<debug time=\"3.%1\" type=\"debug\">gathering block %1</debug>\n")
                       .arg(block)
                       .arg(ranks - 1)
                       .toUtf8());
        file.write(QStringLiteral("<response time=\"4.%1\" rns=\"orq\" name=\"orq_sample_block_response\" "
                                  "nodes=\"0-%2\" mergeAllRequired=\"yes\" block_size=\"%3\" block_number=\"%1\" "
                                  "num_samples=\"%3\" profiled_ranks=\"0-%2\" collecting_histograms=\"0\">\n")
                       .arg(block)
                       .arg(ranks - 1)
                       .arg(blockSize)
                       .toUtf8());
        for (int i = 0; i < blockSize; ++i)
            file.write(sample);
        file.write("</response>\n");
    }
    file.write(QStringLiteral("<response time=\"5.0\" rns=\"orq\" name=\"orq_metric_errors_response\" "
                              "command=\"orq_metric_errors\" uid=\"5\" nodes=\"0-%1\" mergeAllRequired=\"yes\">\n"
                              "</response>\n")
                   .arg(ranks - 1)
                   .toUtf8());
    file.close();
    made.insert(frames, path);
    return path;
}

qint64 readLinePass(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QTextStream stream(&file);
    qint64 characters = 0;
    QString line;
    while (stream.readLineInto(&line))
        characters += line.size();
    return characters;
}

// Every token of the file up to its end (the log's root element is left
// open); the characters read.
qint64 tokenPass(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QXmlStreamReader reader(&file);
    qint64 attributes = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            attributes += reader.attributes().size();
    }
    benchmark::DoNotOptimize(attributes);
    return reader.characterOffset();
}

void BM_LoadLogFile(benchmark::State &state)
{
    const QString path = logFor(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("the log could not be written");
        return;
    }
    benchsupport::Ratio ratio;
    double readLine = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        QString error;
        std::unique_ptr<ProfilerData> profile(ProfilerSystemLogLoader::loadLogFile(path, nullptr, &error));
        ratio.ours += secondsSince(start);
        if (!profile || profile->numSampleWindows() != samples) {
            state.SkipWithError(qPrintable(QStringLiteral("the replay failed: %1").arg(error)));
            return;
        }
        start = Clock::now();
        const qint64 tokens = tokenPass(path);
        ratio.baseline += secondsSince(start);
        // The token pass must read the whole file to be the floor.
        if (tokens < QFile(path).size() * 9 / 10) {
            state.SkipWithError("the token pass stopped early");
            return;
        }
        start = Clock::now();
        benchmark::DoNotOptimize(readLinePass(path));
        readLine += secondsSince(start);
    }
    ratio.report(state);
    const double bytes = double(QFile(path).size());
    state.counters["ratio_readline"] = readLine > 0 ? ratio.ours / readLine : 0;
    state.counters["ns_per_byte"] = ratio.ours / double(state.iterations()) / bytes * 1e9;
    state.counters["MB"] = bytes / 1e6;
}

BENCHMARK(BM_LoadLogFile)->Arg(170)->Arg(850)->Arg(1700)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerResponseFactoryPlugin(responseFactoryPlugins(), new OrqResponseFactoryPlugin);
    return benchsupport::runBenchmarks(argc, argv);
}
