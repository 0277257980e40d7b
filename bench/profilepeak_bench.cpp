// bench-libs: corveth-profiler-profile
//
// Writing and reading back a profile of millions of frame nodes, each side
// in a process of its own, with the peak memory (getrusage) beside the
// memory the profile itself holds once it is built or read (the resident
// size at that moment). The windows' trees are a few thousand frames each
// with long function names and paths, so that 5·10^6 nodes make more than
// 2 GiB of XML (the most one byte array holds).
//
// - BM_WriteAndReadBack/N: N frame nodes written with writeToFile, then read
//   with loadFromFile. Counters: xml_MB (the document's size), tree_MB (the
//   written profile's resident size before the write), write_peak_MB,
//   read_tree_MB (resident once read), read_peak_MB, and the peaks above
//   the trees (write_over_MB, read_over_MB): what the write and the read
//   hold besides the profile.
//
// Not a ratio: the point is that a profile past 2 GiB of text is written
// and read at all, and that the text is never held whole.

#include "libs/util/gzipstream.h"
#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "profiler/data/profile/profilefilewriter.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Each window: main, 10 phases, 10 kernels each, 49 lines each.
constexpr int Phases = 10;
constexpr int Kernels = 10;
constexpr int Lines = 49;
constexpr int NodesPerWindow = 1 + Phases + Phases * Kernels + Phases * Kernels * Lines;
constexpr int Processes = 10000;

QString longName(const QString &stem)
{
    // About 300 characters, as templated C++ names come out.
    return stem + QStringLiteral("_for_the_block_structured_solver_with_a_rather_long_qualified_signature_that_"
                                 "names_its_element_type_its_allocator_its_traits_and_its_policy_classes_as_a_"
                                 "demangled_template_instantiation_does_when_the_library_was_built_with_every_"
                                 "option_of_the_build_system_turned_on");
}

QString frame(const QString &function, const QString &file, int line, int cores)
{
    return QStringLiteral("<node function=\"%1\" file=\"/home/user/projects/large-simulation/src/solver/"
                          "block-structured/kernels/%2\" line=\"%3\" library=\"libsolver.so\" active_cores=\"%4\" "
                          "active_main_threads=\"%4\">")
        .arg(function, file)
        .arg(line)
        .arg(cores);
}

QString window(int index)
{
    QString text = QStringLiteral("<sample new=\"1\" num_hosts=\"100\" active_cores=\"%1\" active_main_threads=\"%1\">")
                       .arg(Processes);
    text += frame(QStringLiteral("main"), QStringLiteral("main.c"), 10, Processes);
    for (int p = 0; p < Phases; ++p) {
        text += frame(longName(QStringLiteral("phase_%1").arg(p)), QStringLiteral("phase.c"), 20 + p, Processes / Phases);
        for (int k = 0; k < Kernels; ++k) {
            const QString kernel = longName(QStringLiteral("kernel_%1_%2").arg(p).arg(k));
            const QString file = QStringLiteral("kernel%1.c").arg(k);
            text += frame(kernel, file, 100 + k, Processes / Phases / Kernels);
            for (int l = 0; l < Lines; ++l)
                text += frame(kernel, file, 200 + l + index % 7, 2) + QStringLiteral("</node>");
            text += QStringLiteral("</node>");
        }
        text += QStringLiteral("</node>");
    }
    return text + QStringLiteral("</node></sample>");
}

double residentMB()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

double peakMB()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024; // kilobytes on Linux
}

// The child that builds and writes: "tree_MB peak_MB seconds".
int writeChild(int nodes, const QString &path)
{
    const int windows = std::max(1, nodes / NodesPerWindow);
    ProfilerData::GatheredRun run;
    run.expectedSamples = windows;
    run.target = QStringLiteral("/home/user/projects/large-simulation/bin/solver");
    run.targetProcs = Processes;
    run.nodes = 100;
    run.timestamp = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    run.finishedTimestamp = run.timestamp.addSecs(windows);
    auto data = std::make_unique<ProfilerData>(run);
    // The names and paths share one copy, as when a profile is read.
    const InternStringCache interning;
    for (int w = 0; w < windows; ++w) {
        QXmlStreamReader reader(window(w));
        reader.readNextStartElement();
        auto sample = std::make_unique<Sample>();
        if (!sample->readXml(reader, nullptr))
            return 2;
        data->addSample(sample.release());
    }
    const double tree = residentMB();
    QElapsedTimer timer;
    timer.start();
    if (!data->writeToFile(path))
        return 3;
    std::printf("%f %f %f\n", tree, peakMB(), timer.elapsed() / 1000.0);
    return 0;
}

// The child that reads back: "tree_MB peak_MB seconds windows".
int readChild(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const auto profile = ProfilerData::loadFromFile(path);
    if (!profile)
        return 4;
    const double seconds = timer.elapsed() / 1000.0;
    std::printf("%f %f %f %d\n", residentMB(), peakMB(), seconds, profile->numSampleWindows());
    return 0;
}

QList<double> runChild(const QStringList &arguments, QString *failure)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        *failure = QStringLiteral("child %1 failed (exit %2)").arg(arguments.join(QLatin1Char(' '))).arg(child.exitCode());
        return {};
    }
    QList<double> values;
    for (const QByteArray &word : child.readAllStandardOutput().simplified().split(' '))
        values << word.toDouble();
    return values;
}

// The document's size, inflated in pieces.
qint64 xmlSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    GzipInputDevice inflater(&file);
    inflater.open(QIODevice::ReadOnly);
    static char scratch[1 << 20];
    qint64 total = 0;
    for (qint64 n; (n = inflater.read(scratch, sizeof scratch)) > 0;)
        total += n;
    return inflater.finished() ? total : -1;
}

void BM_WriteAndReadBack(benchmark::State &state)
{
    const int nodes = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("large.orq"));
    QList<double> written;
    QList<double> read;
    for (auto _ : state) {
        QString failure;
        written = runChild({QStringLiteral("--write-child"), QString::number(nodes), path}, &failure);
        if (written.size() < 3) {
            state.SkipWithError(qPrintable(failure));
            return;
        }
        read = runChild({QStringLiteral("--read-child"), path}, &failure);
        if (read.size() < 4) {
            state.SkipWithError(qPrintable(failure));
            return;
        }
        state.SetIterationTime(written.at(2) + read.at(2));
    }
    state.counters["nodes"] = double(std::max(1, nodes / NodesPerWindow) * NodesPerWindow);
    state.counters["xml_MB"] = double(xmlSize(path)) / (1 << 20);
    state.counters["orq_MB"] = double(QFileInfo(path).size()) / (1 << 20);
    state.counters["tree_MB"] = written.at(0);
    state.counters["write_peak_MB"] = written.at(1);
    state.counters["write_over_MB"] = written.at(1) - written.at(0);
    state.counters["write_s"] = written.at(2);
    state.counters["read_tree_MB"] = read.at(0);
    state.counters["read_peak_MB"] = read.at(1);
    state.counters["read_over_MB"] = read.at(1) - read.at(0);
    state.counters["read_s"] = read.at(2);
}

} // namespace

BENCHMARK(BM_WriteAndReadBack)
    ->Arg(500000)
    ->Arg(2000000)
    ->Arg(5000000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerPortalServices();
    Portal::localPortal(true);
    ProfileFileWriter::setWarningPresenter([](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--write-child"))
        return writeChild(arguments.at(2).toInt(), arguments.at(3));
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--read-child"))
        return readChild(arguments.at(2));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
