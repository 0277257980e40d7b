#pragma once

// Shared pieces of the stream benchmarks: a clock, the way a ratio counter
// is reported, and reply text that looks like what the backend sends.

#include "platform/processinfo.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QXmlStreamReader>

#include <chrono>
#include <map>
#include <memory>
#include <climits>
#include <cstdlib>

#include <malloc.h>
#include <zlib.h>

namespace benchsupport {

// The fixture of one size, made the first time a benchmark asks for it and
// kept for the rest of the run.
template <typename Fixture>
Fixture &madeOnce(int size)
{
    static std::map<int, std::unique_ptr<Fixture>> made;
    std::unique_ptr<Fixture> &entry = made[size];
    if (!entry)
        entry = std::make_unique<Fixture>(size);
    return *entry;
}

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Our time and the baseline's time, summed over the iterations of one run.
struct Ratio
{
    double ours = 0;
    double baseline = 0;

    void report(benchmark::State &state) const
    {
        state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    }
};

// Large blocks come from the heap and freed memory stays there, so that a
// block freed by one pass serves the next instead of arriving as fresh
// pages. A benchmark then measures its own work, not the kernel's page
// faults, which both sides of a ratio pay alike and whose cost differs a
// hundredfold between machines (a virtual machine under load is the worst).
inline void keepFreedMemory()
{
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
}

// The baseline of the reply benchmarks: a bare QXmlStreamReader pass over
// every text; the number of tokens read.
template <typename Texts>
qint64 xmlTokenPass(const Texts &texts)
{
    qint64 tokens = 0;
    for (const auto &text : texts) {
        QXmlStreamReader reader(text);
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
    }
    return tokens;
}

// main() of a benchmark program.
inline int runBenchmarks(int argc, char **argv)
{
    keepFreedMemory();
    // As the program does at start-up.
    PlatformProcess::fitThreadPoolToUsableCores();
    PlatformProcess::joinFreedBlocksAtOnce();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A memory usage reply of about `bytes` bytes as the backend writes it
// (indented elements, numbers, addresses, symbol names and paths, one path
// with a non-ASCII letter in every 900 bytes or so), with no frame marker
// in it. The same text for the same size.
inline QByteArray replyText(int bytes)
{
    QByteArray text;
    text.reserve(bytes + 2048);
    text += "<response name=\"memory usage\" command=\"memory\" uid=\"41\" nodes=\"0-511\">\n";
    auto sizeAndCount = [&text](const char *indent, quint64 size, quint32 count) {
        text += indent;
        text += "<size>" + QByteArray::number(size) + "</size>\n";
        text += indent;
        text += "<count>" + QByteArray::number(count) + "</count>\n";
    };
    for (int row = 0; text.size() < bytes; ++row) {
        const QByteArray n = QByteArray::number(row);
        text += "    <memoryusage rank=\"" + n + "\">\n        <total>\n";
        sizeAndCount("            ", 1048576 + quint64(row) * 4099, quint32(row % 977));
        text += "        </total>\n        <other>\n";
        sizeAndCount("            ", 4096 + quint64(row) * 17, quint32(row % 13));
        text += "        </other>\n        <item>\n"
                "            <key>0x7f3a2c" + QByteArray::number(row * 40961, 16) + "</key>\n"
                "            <prettyaddress>compute_flux_" + n + " (/home/user/src/l\xc3\xb6ser/flux.c:"
                + QByteArray::number(row % 1200) + ")</prettyaddress>\n";
        sizeAndCount("            ", quint64(row) * 64, quint32(row % 31));
        text += "            <cumulativeSize>" + QByteArray::number(quint64(row) * 128) + "</cumulativeSize>\n"
                "            <cumulativeCount>" + QByteArray::number(row % 61) + "</cumulativeCount>\n"
                "            <memkind>default</memkind>\n"
                "            <backtraceitems>\n                <item>\n";
        sizeAndCount("                    ", quint64(row) * 64, quint32(row % 31));
        text += "                    <backtrace>\n"
                "                        <line>main (/home/user/src/solver/main.c:42)</line>\n"
                "                        <line>solve_step&lt;double&gt; (/home/user/src/solver/step.cpp:" + n
                + ")</line>\n"
                "                    </backtrace>\n                </item>\n            </backtraceitems>\n"
                "        </item>\n    </memoryusage>\n";
    }
    text += "</response>\n";
    return text;
}

// The bytes cut into reads of `pieceSize` bytes, as a pipe or socket
// delivers them.
inline QList<QByteArray> cutIntoReads(const QByteArray &bytes, int pieceSize)
{
    QList<QByteArray> pieces;
    pieces.reserve(bytes.size() / pieceSize + 1);
    for (int i = 0; i < bytes.size(); i += pieceSize)
        pieces.append(bytes.mid(i, pieceSize));
    return pieces;
}

// Exactly `bytes` bytes of that text, cut back to a character boundary
// and padded with spaces.
inline QByteArray replyTextOfSize(int bytes)
{
    QByteArray text = replyText(bytes);
    int cut = qMin(bytes, text.size());
    while (cut > 0 && cut < text.size() && (uchar(text.at(cut)) & 0xC0) == 0x80)
        --cut;
    text.truncate(cut);
    if (text.size() < bytes)
        text.append(QByteArray(bytes - text.size(), ' '));
    return text;
}

// The profiler's replies: a metric element over `ranks` processes that
// all hold `value`.
inline QString profilerMetric(const QString &name, qint64 value, int ranks)
{
    return QStringLiteral("<metric name=\"%1\" num=\"%2\" min=\"%3\" max=\"%3\" minRank=\"0\" maxRank=\"%4\" "
                          "sum=\"%5\" exact=\"yes\" mean=\"%3\" var=\"0\" M2=\"0\"/>")
        .arg(name)
        .arg(ranks)
        .arg(value)
        .arg(ranks - 1)
        .arg(value * ranks);
}

// The call chains of a sample's CPU tree: `chains` chains of `depth`
// nested frames, each chain on its share of `ranks`. Every element comes
// after `indent` and before `lineEnd` (a log holds one a line).
inline QString cpuTreeChains(int chains, int depth, int ranks, const QString &indent = QString(),
                             const QString &lineEnd = QString())
{
    QString text;
    for (int chain = 0; chain < chains; ++chain) {
        for (int level = 0; level < depth; ++level)
            text += indent
                    + QStringLiteral("<node function=\"solver_step_%1_%2\" file=\"/src/solver/step%2.c\" line=\"%3\" "
                                     "active_cores=\"%4\">")
                          .arg(chain)
                          .arg(level)
                          .arg(10 + level)
                          .arg(ranks / chains)
                    + lineEnd;
        for (int level = 0; level < depth; ++level)
            text += indent + QStringLiteral("</node>") + lineEnd;
    }
    return text;
}

// One plain zlib inflate of a gzip member whose unpacked size is known: the
// floor of reading a packed file.
inline QByteArray bareInflate(const QByteArray &packed, qint64 size)
{
    QByteArray out(int(size), Qt::Uninitialized);
    z_stream stream = {};
    inflateInit2(&stream, 31);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END)
        std::abort();
    inflateEnd(&stream);
    return out;
}

// The floor of reading a packed profile too large for one byte array: the
// file read and inflated in 1 MiB pieces, each piece handed to a bare
// QXmlStreamReader token pass as it comes.
struct StreamedPass
{
    qint64 tokens = 0;
    qint64 xmlBytes = 0;
};

inline StreamedPass streamedInflateAndTokenPass(const QString &path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        std::abort();
    z_stream stream = {};
    inflateInit2(&stream, 31);
    QByteArray packed;
    QByteArray piece(1 << 20, Qt::Uninitialized);
    QXmlStreamReader reader;
    StreamedPass pass;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (stream.avail_in == 0) {
            packed = in.read(1 << 20);
            if (packed.isEmpty())
                std::abort();
            stream.next_in = reinterpret_cast<Bytef *>(packed.data());
            stream.avail_in = uInt(packed.size());
        }
        stream.next_out = reinterpret_cast<Bytef *>(piece.data());
        stream.avail_out = uInt(piece.size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            std::abort();
        const int got = piece.size() - int(stream.avail_out);
        pass.xmlBytes += got;
        reader.addData(QByteArray(piece.constData(), got));
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                break;
            ++pass.tokens;
        }
    }
    inflateEnd(&stream);
    return pass;
}

} // namespace benchsupport
