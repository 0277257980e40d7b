// bench-libs: corveth-profiler-profile ZLIB::ZLIB
//
// Loading and saving a large profile file: 10, 100 and 400 windows over
// 10^4 ranks (10^6 samples a window), each window's CPU tree a few thousand
// frames (3, 30 and 120 MB of XML), made once per run in a temporary folder.
//
// - BM_LoadFromFile: ProfilerData::loadFromFile of the packed file, against
//   reading the same file, a plain zlib inflate of its bytes and a bare
//   QXmlStreamReader pass over the XML.
// - BM_WriteToFile: writeToFile of the loaded profile, against a bare
//   QXmlStreamWriter pass writing the same elements, a zlib deflate at the
//   same level and writing the bytes to a file.
//
// The "ratio" counter is our time over the baseline's, both measured in the
// same iteration.

#include "benchsupport.h"
#include "libs/util/kyrgzip.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "profiler/data/profile/profilefilewriter.h"
#include "profiler/data/profile/profilerdata.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// With these sizes one window holds 1 + 12 + 144 + 2304 = 2461 frames. The leaf counts divide
// Ranks by the 2304 leaves, so changing one constant also shifts the counts in window().
constexpr int Ranks = 10000;
// Frames of each window's tree: 12 functions under main, each with 12
// callees, each with 16 leaf lines (about 2,500 frames).
constexpr int Calls = 12;
constexpr int Callees = 12;
constexpr int Leaves = 16;

// Only opens the element: the caller appends the matching closing tag after any children. The
// arguments go into the attributes unescaped, so they must hold no quotes, ampersands or angle
// brackets.
QByteArray frame(const QByteArray &function, int line, int cores, const QByteArray &file)
{
    return "<node function=\"" + function + "\" file=\"/src/app/" + file + "\" line=\"" + QByteArray::number(line)
           + "\" library=\"app\" active_cores=\"" + QByteArray::number(cores) + "\" active_main_threads=\""
           + QByteArray::number(cores) + "\">";
}

// One window: every rank sampled once, spread over the leaves.
QByteArray window(int index)
{
    QByteArray text = "<sample new=\"1\" num_hosts=\"100\" active_cores=\"" + QByteArray::number(Ranks)
                      + "\" active_main_threads=\"" + QByteArray::number(Ranks) + "\">";
    text += frame("main", 10, Ranks, "main.c");
    const int leaves = Calls * Callees * Leaves;
    for (int c = 0; c < Calls; ++c) {
        // Integer division rounds down, so the children of a frame never add up to more than the
        // frame itself: 12 * 833 = 9996 under main and 12 * 69 = 828 under each phase.
        const int callCores = Ranks / Calls;
        text += frame("phase_" + QByteArray::number(c), 20 + c, callCores, "phase.c");
        for (int d = 0; d < Callees; ++d) {
            const int calleeCores = callCores / Callees;
            text += frame("kernel_" + QByteArray::number(c) + "_" + QByteArray::number(d), 100 + d, calleeCores,
                          "kernel" + QByteArray::number(d) + ".c");
            for (int l = 0; l < Leaves; ++l) {
                // The base is 10000 / 2304 = 4, and the modulo term adds -1, 0 or 1, so a leaf
                // gets 3 to 5 cores. The 16 leaves of a callee sum to 63, 64 or 65, within its 69.
                // The floor of 1 matters only if Ranks is made small against the number of leaves.
                const int cores = std::max(1, Ranks / leaves + ((index + l) % 3) - 1);
                // The leaf keeps its caller's function name and differs by line. Lines shift with
                // the window, so windows 0 to 6 differ and window 7 uses the lines of window 0
                // again.
                text += frame("kernel_" + QByteArray::number(c) + "_" + QByteArray::number(d), 200 + l + index % 7,
                              cores, "kernel" + QByteArray::number(d) + ".c");
                text += "</node>";
            }
            text += "</node>";
        }
        text += "</node>";
    }
    text += "</node></sample>\n";
    return text;
}

// numSamples must match the number of windows appended, since BM_LoadFromFile compares the loaded
// count with it.
QByteArray document(int windows)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE profile SYSTEM \"profile.dtd\">\n"
                     "<profile numSamples=\"" + QByteArray::number(windows) + "\" target=\"/home/user/app\" targetProcs=\""
                     + QByteArray::number(Ranks) + "\" nodes=\"100\" timestamp=\"2026-03-01T09:30:00Z\">\n"
                     "<orq_build_info version=\"1\" orq_file_version=\"13\" orq_file_version_oldest_compatible=\"13\"/>\n"
                     "<architecture_info systemArch=\"x86_64\" processorType=\"Unknown\"/>\n"
                     "<gpu_profiling enabled=\"no\" pcSampling=\"no\" memcpyAnalysis=\"no\" cudaUsed=\"no\" rocmUsed=\"no\"/>\n"
                     "<omp_metadata has_regions=\"no\" runtime=\"\"/>\n<allsamples>\n";
    for (int w = 0; w < windows; ++w)
        xml += window(w);
    xml += "</allsamples>\n<metricdefinitions version=\"1.1\"><metric id=\"cycles\"/></metricdefinitions>\n</profile>\n";
    return xml;
}

// The generated file of one size, made once per run.
struct BenchFiles
{
    // Deletes the folder and its contents when destroyed, so this object has to outlive every use
    // of the paths made from it.
    QTemporaryDir dir;
    QString packed;
    // Size before packing: it is passed to the bare inflate and is the base of the per-megabyte
    // counters.
    qint64 xmlBytes = 0;
    int windows = 0;

    explicit BenchFiles(int windowCount) : windows(windowCount)
    {
        const QByteArray xml = document(windows);
        xmlBytes = xml.size();
        packed = dir.filePath(QStringLiteral("large.orq"));
        QFile file(packed);
        // The file is local to the constructor, so its destructor flushes and closes it before a
        // benchmark can open the path.
        if (!file.open(QIODevice::WriteOnly) || file.write(gzip::gzip(xml)) <= 0)
            std::abort();
    }
};

BenchFiles &files(int windows)
{
    return benchsupport::madeOnce<BenchFiles>(windows);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

QByteArray bareDeflate(const QByteArray &in)
{
    z_stream stream = {};
    // 31 is 15 + 16: the largest window, with a gzip header and trailer instead of the zlib ones.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream, as the bound depends on its settings. With that
    // much room one Z_FINISH call can take the whole input, so no loop is needed. Leaving the
    // buffer uninitialised keeps a needless fill out of the timed baseline.
    QByteArray out(int(deflateBound(&stream, uLong(in.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    stream.avail_in = uInt(in.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        std::abort();
    // The buffer was sized for the worst case, so it is cut to the bytes really produced.
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// The elements of a document, for the bare writer to write again.
struct Token
{
    QXmlStreamReader::TokenType type;
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
};

std::vector<Token> tokens(const QByteArray &xml)
{
    std::vector<Token> list;
    QXmlStreamReader reader(xml);
    // Whitespace-only text is dropped because the writer makes its own indentation. The document
    // start and the DOCTYPE are dropped too. Names and text are copied, as the reader's views do
    // not outlast the next read.
    while (!reader.atEnd()) {
        const auto type = reader.readNext();
        if (type == QXmlStreamReader::StartElement)
            list.push_back({type, reader.name().toString(), reader.attributes(), QString()});
        else if (type == QXmlStreamReader::EndElement)
            list.push_back({type, QString(), {}, QString()});
        else if (type == QXmlStreamReader::Characters && !reader.isWhitespace())
            list.push_back({type, QString(), {}, reader.text().toString()});
    }
    return list;
}

QByteArray bareWrite(const std::vector<Token> &list)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter writer(&buffer);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    for (const Token &token : list) {
        if (token.type == QXmlStreamReader::StartElement) {
            writer.writeStartElement(token.name);
            writer.writeAttributes(token.attributes);
        } else if (token.type == QXmlStreamReader::EndElement) {
            // Closes the innermost open element, which is why end tokens carry no name and the
            // list must keep document order.
            writer.writeEndElement();
        } else {
            writer.writeCharacters(token.text);
        }
    }
    writer.writeEndDocument();
    return bytes;
}

void BM_LoadFromFile(benchmark::State &state)
{
    BenchFiles &made = files(int(state.range(0)));
    const int windows = made.windows;
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = benchsupport::Clock::now();
        auto profile = ProfilerData::loadFromFile(made.packed);
        // The clock is read before the result is checked, so the check is not counted.
        const double ours = benchsupport::secondsSince(start);
        if (!profile || profile->numSampleWindows() != windows) {
            state.SkipWithError("loadFromFile failed");
            return;
        }
        // Frees the profile between the two timed spans, so its teardown counts in neither.
        profile.reset();

        start = benchsupport::Clock::now();
        const QByteArray xml = benchsupport::bareInflate(readAll(made.packed), made.xmlBytes);
        QXmlStreamReader reader(xml);
        qint64 count = 0;
        while (!reader.atEnd()) {
            reader.readNext();
            ++count;
        }
        const double baseline = benchsupport::secondsSince(start);
        benchmark::DoNotOptimize(count);
        ratio.ours += ours;
        ratio.baseline += baseline;
        state.SetIterationTime(ours);
    }
    ratio.report(state);
    state.counters["xml_MB"] = double(made.xmlBytes) / (1 << 20);
    // ratio.ours is the sum over all iterations, hence the division: 6 s over 3 iterations of a 40
    // MB document gives 50 ms per MB.
    state.counters["ms_per_MB"] = ratio.ours * 1000 / state.iterations() / (double(made.xmlBytes) / (1 << 20));
}

void BM_WriteToFile(benchmark::State &state)
{
    BenchFiles &made = files(int(state.range(0)));
    const auto profile = ProfilerData::loadFromFile(made.packed);
    if (!profile) {
        state.SkipWithError("loadFromFile failed");
        return;
    }
    // Taken from the writer's own document, not the generated XML, so both sides write the same
    // elements. Building the list stays outside the timed loop.
    const std::vector<Token> list = tokens(ProfileFileWriter::document(*profile));
    const QString ourFile = made.dir.filePath(QStringLiteral("ours.orq"));
    const QString bareFile = made.dir.filePath(QStringLiteral("bare.orq"));
    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = benchsupport::Clock::now();
        if (!profile->writeToFile(ourFile)) {
            state.SkipWithError("writeToFile failed");
            return;
        }
        const double ours = benchsupport::secondsSince(start);

        start = benchsupport::Clock::now();
        const QByteArray packed = bareDeflate(bareWrite(list));
        QFile file(bareFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(packed) != packed.size())
            std::abort();
        // Closing flushes what QFile still buffers, so this has to happen before the clock is
        // read.
        file.close();
        const double baseline = benchsupport::secondsSince(start);
        ratio.ours += ours;
        ratio.baseline += baseline;
        state.SetIterationTime(ours);
    }
    ratio.report(state);
}

} // namespace

// The argument is the window count read through state.range(0). With manual time, only what
// SetIterationTime receives is reported, so the baseline shows up solely in the ratio.
BENCHMARK(BM_LoadFromFile)->Arg(10)->Arg(100)->Arg(400)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteToFile)->Arg(10)->Arg(100)->Arg(400)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must come first;
    // offscreen lets the run work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerPortalServices();
    Portal::localPortal(true);
    // Warnings go to stderr, apart from the results that the benchmark library prints to stdout by
    // default.
    ProfileFileWriter::setWarningPresenter([](const QString &text) { std::fprintf(stderr, "%s\n", qPrintable(text)); });
    benchsupport::keepFreedMemory();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
