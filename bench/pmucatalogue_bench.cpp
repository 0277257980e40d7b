// bench-libs: corveth-profiler-data
//
// BM_LoadEventCatalogue: the catalogue of one CPU (the kernel-provided
//   events, an events directory of 12 files of 250 events each written one
//   member a line as the installed catalogues are, and the two files of
//   architecture-standard events) through loadEventCatalogue; against one
//   QJsonDocument::fromJson pass over the same files, read from disk the
//   same way. The "ratio" counter is our time over the baseline's.

#include "bench/benchsupport.h"
#include "profiler/data/pmueventcatalogue.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <QTemporaryDir>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

// Writes a temporary tree of generated event files, then times the catalogue loader on it against
// a bare JSON parse. Catalogue's constructor fills the tree through writeBytes and records the
// path of each JSON file, and baselinePass reads that same list. One untimed load has to give the
// expected event count and architecture before the loop starts; each iteration then times the
// baseline first and the loader second.
const int kFiles = 12;
const int kEventsPerFile = 250;
const char *const kCpuId = "GenuineIntel-6-55-4";

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The file number goes into each EventName, so names stay distinct across files. Codes repeat
// after 200 events but the UMask differs: event 0 has code 0x10 with mask 0x0, event 200 has code
// 0x10 with mask 0xc8.
QByteArray eventFile(int file, int count, bool archStd)
{
    QByteArray json = "[\n";
    for (int i = 0; i < count; ++i) {
        json += "    {\n";
        // Only multiples of 4 reach the modulo, so the names run STD_EVENT_0, 4, up to 36, all
        // among the 40 that standardFile(40) writes.
        if (archStd && i % 4 == 0)
            json += "        \"ArchStdEvent\": \"STD_EVENT_" + QByteArray::number(i % 40) + "\",\n";
        json += "        \"EventCode\": \"0x" + QByteArray::number(0x10 + i % 200, 16) + "\",\n"
                "        \"UMask\": \"0x" + QByteArray::number(i % 256, 16) + "\",\n"
                "        \"EventName\": \"FILE" + QByteArray::number(file) + "_EVENT_" + QByteArray::number(i) + ".ANY\",\n"
                "        \"SampleAfterValue\": \"2000003\",\n"
                "        \"CounterMask\": \"" + QByteArray::number(i % 3) + "\",\n"
                "        \"BriefDescription\": \"Counts the number of events of kind " + QByteArray::number(i) + "\",\n"
                "        \"PublicDescription\": \"Counts the number of events of kind " + QByteArray::number(i)
                + " on this core, including those that were speculatively executed and later discarded.\"\n";
        // JSON allows no comma after the last element, so the final object closes without one.
        json += i + 1 < count ? "    },\n" : "    }\n";
    }
    return json + "]\n";
}

QByteArray standardFile(int count)
{
    QByteArray json = "[\n";
    for (int i = 0; i < count; ++i)
        json += "    {\n        \"EventName\": \"STD_EVENT_" + QByteArray::number(i) + "\",\n        \"EventCode\": \"0x"
                + QByteArray::number(i, 16) + "\",\n        \"BriefDescription\": \"Standard event\"\n    }"
                + (i + 1 < count ? ",\n" : "\n");
    return json + "]\n";
}

struct Catalogue
{
    // Deletes the tree when destroyed, so the Catalogue must outlive every load and baseline pass.
    QTemporaryDir dir;
    QStringList files; // every file a load reads

    Catalogue()
    {
        const QString root = dir.path();
        // The pattern covers the family and model part of kCpuId and points to skylakex, the
        // directory the event files go into. This path is not added to files, so the baseline
        // doesn't parse it.
        writeBytes(root + "/gpl/linux/x86/mapfile.csv",
                   "Family-model,Version,Filename,EventType\nGenuineIntel-6-5[[:xdigit:]],v1,skylakex,core\n");
        files << root + "/probe/kernel_provided_events.json";
        writeBytes(files.last(), eventFile(99, 20, false));
        for (int file = 0; file < kFiles; ++file) {
            files << root + QStringLiteral("/gpl/linux/x86/skylakex/file%1.json").arg(file, 2, 10, QLatin1Char('0'));
            writeBytes(files.last(), eventFile(file, kEventsPerFile, file % 2 == 0));
        }
        files << root + "/gpl/linux/tavikx64/recommended.json" << root + "/gpl/linux/tavikx64/common-and-microarch.json";
        // Both paths are already in the list, so the second to last is recommended.json. Its 20
        // names also occur among the 40 of the other file.
        writeBytes(files.at(files.size() - 2), standardFile(20));
        writeBytes(files.last(), standardFile(40));
    }
};

qint64 baselinePass(const QStringList &files)
{
    qint64 values = 0;
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Adds up top-level array elements: 20 + 3000 + 60 = 3080 when every file opens.
        values += QJsonDocument::fromJson(file.readAll()).array().size();
    }
    return values;
}

void BM_LoadEventCatalogue(benchmark::State &state)
{
    const Catalogue catalogue;
    const QDir root(catalogue.dir.path());
    PmuArchitecture architecture = PmuArchitectureUnknown;
    // The expected size is 20 + 12 * 250 = 3020; the 60 standard entries are not counted as events
    // of their own.
    if (loadEventCatalogue(root, kCpuId, false, architecture).size() != 20 + kFiles * kEventsPerFile
        || architecture != PmuArchitectureX86) {
        state.SkipWithError("the catalogue did not load");
        return;
    }
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        benchmark::DoNotOptimize(baselinePass(catalogue.files));
        ratio.baseline += secondsSince(start);

        start = Clock::now();
        benchmark::DoNotOptimize(loadEventCatalogue(root, kCpuId, false, architecture));
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        // UseManualTime takes the iteration's time from here, which keeps the baseline pass out of
        // the reported figure.
        state.SetIterationTime(elapsed);
    }
    ratio.report(state);
}

} // namespace

BENCHMARK(BM_LoadEventCatalogue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
