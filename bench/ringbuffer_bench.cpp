// bench-libs: kyr-util
//
// The byte queue of the stream readers and its searches, each measured
// against a flat baseline over the same bytes in the same iteration. The
// "ratio" counter is our time over the baseline's; the reported time is
// ours.
//
// BM_RingBufferFrames: frames of XML arriving in pipe-sized pieces are
//   appended, the frame end is searched with indexOf and the frame is cut
//   out; the baseline does the same with one flat QByteArray (append,
//   indexOf, left + remove).
// BM_FindByteArray/<needle length>: kyrFindByteArray over 4 MiB of reply
//   XML for a needle that occurs only at its end (the frame markers, and the
//   4-byte start of the end marker, whose "</" is everywhere in XML),
//   against glibc's memmem.
// BM_FindChar: kyrFindChar over the same text for a byte only at its end,
//   against memchr.
// BM_RingBufferIndexOf/<chunk size>: the end marker searched once across
//   4 MiB held as chunks of that size, against memmem over the flat text.
// BM_RingBufferResumedSearch/<read size>: the frame reader's pattern: the
//   text arrives in reads of that size and after each one the end marker is
//   searched from where the previous search stopped; against one memmem
//   pass over the flat text. Linear when the ratio stays flat.

#include "bench/benchsupport.h"
#include "libs/util/bytesearch.h"
#include "libs/util/kyrringbuffer.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>

#include <cstring>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

// A stream of frames, each a few kilobytes of XML ending in a marker,
// cut into 4096-byte pieces as a pipe delivers them.
const QList<QByteArray> &pieces()
{
    static const QList<QByteArray> list = [] {
        QByteArray stream;
        for (int frame = 0; frame < 2000; ++frame) {
            stream += "<reply id=\"" + QByteArray::number(frame) + "\">";
            for (int i = 0; i < 40 + frame % 60; ++i)
                stream += "<item rank=\"" + QByteArray::number(i) + "\" value=\"abcdefgh\"/>";
            stream += "</reply>";
            stream.append("\0\0\0\0", 4);
        }
        QList<QByteArray> out;
        for (int i = 0; i < stream.size(); i += 4096)
            out.append(stream.mid(i, 4096));
        return out;
    }();
    return list;
}

const QByteArray kMarker("\0\0\0\0", 4);

int frameLoopRing()
{
    KyrRingBuffer buffer(4096);
    int frames = 0;
    for (const QByteArray &piece : pieces()) {
        buffer.append(piece);
        for (;;) {
            const int end = buffer.indexOf(kMarker, 0);
            if (end < 0)
                break;
            const QByteArray frame = buffer.mid(0, end);
            benchmark::DoNotOptimize(frame.constData());
            buffer.free(end + kMarker.size());
            ++frames;
        }
    }
    return frames;
}

int frameLoopFlat()
{
    QByteArray buffer;
    int frames = 0;
    for (const QByteArray &piece : pieces()) {
        buffer.append(piece);
        for (;;) {
            const int end = buffer.indexOf(kMarker, 0);
            if (end < 0)
                break;
            const QByteArray frame = buffer.left(end);
            benchmark::DoNotOptimize(frame.constData());
            buffer.remove(0, end + kMarker.size());
            ++frames;
        }
    }
    return frames;
}

void BM_RingBufferFrames(benchmark::State &state)
{
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const int bareFrames = frameLoopFlat();
        baseline += secondsSince(start);

        start = Clock::now();
        const int frames = frameLoopRing();
        const double elapsed = secondsSince(start);
        ours += elapsed;
        state.SetIterationTime(elapsed);
        if (frames != bareFrames)
            state.SkipWithError("frame counts differ");
    }
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}

const QByteArray kEndMarker("</KYR_MESSAGE>");
constexpr int kTextSize = 4 * 1024 * 1024;

// Reply XML with `needle` appended once at its end.
QByteArray textEndingIn(const QByteArray &needle)
{
    QByteArray text = benchsupport::replyText(kTextSize - needle.size());
    text.truncate(kTextSize - needle.size());
    return text + needle;
}

QByteArray needleOfLength(int length)
{
    switch (length) {
    case 4:
        return QByteArrayLiteral("</KY");
    case 13:
        return QByteArrayLiteral("<KYR_MESSAGE>");
    default:
        return kEndMarker;
    }
}

void BM_FindByteArray(benchmark::State &state)
{
    const QByteArray needle = needleOfLength(int(state.range(0)));
    const QByteArray haystack = textEndingIn(needle);
    const int expected = haystack.size() - needle.size();

    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        const void *bare = memmem(haystack.constData(), size_t(haystack.size()), needle.constData(),
                                  size_t(needle.size()));
        ratio.baseline += secondsSince(start);
        benchmark::DoNotOptimize(bare);

        start = Clock::now();
        const int hit = kyrFindByteArray(haystack.constData(), haystack.size(), 0, needle.constData(),
                                         needle.size());
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
        if (hit != expected || static_cast<const char *>(bare) != haystack.constData() + expected)
            state.SkipWithError("pattern not found where it is");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * haystack.size());
    ratio.report(state);
}

void BM_FindChar(benchmark::State &state)
{
    const QByteArray haystack = textEndingIn(QByteArray(1, '\x01'));
    const int expected = haystack.size() - 1;

    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        const void *bare = memchr(haystack.constData(), 1, size_t(haystack.size()));
        ratio.baseline += secondsSince(start);
        benchmark::DoNotOptimize(bare);

        start = Clock::now();
        const int hit = kyrFindChar(haystack.constData(), haystack.size(), '\x01', 0);
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
        if (hit != expected)
            state.SkipWithError("byte not found where it is");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * haystack.size());
    ratio.report(state);
}

void BM_RingBufferIndexOf(benchmark::State &state)
{
    const QByteArray text = textEndingIn(kEndMarker);
    KyrRingBuffer buffer(4096);
    for (const QByteArray &piece : benchsupport::cutIntoReads(text, int(state.range(0))))
        buffer.append(piece);
    const int expected = text.size() - kEndMarker.size();

    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        const void *bare = memmem(text.constData(), size_t(text.size()), kEndMarker.constData(),
                                  size_t(kEndMarker.size()));
        ratio.baseline += secondsSince(start);
        benchmark::DoNotOptimize(bare);

        start = Clock::now();
        const int hit = buffer.indexOf(kEndMarker, 0);
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
        if (hit != expected)
            state.SkipWithError("marker not found where it is");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
    ratio.report(state);
}

void BM_RingBufferResumedSearch(benchmark::State &state)
{
    const QByteArray text = textEndingIn(kEndMarker);
    const QList<QByteArray> reads = benchsupport::cutIntoReads(text, int(state.range(0)));
    const int expected = text.size() - kEndMarker.size();
    const int keep = kEndMarker.size() - 1;

    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        const void *bare = memmem(text.constData(), size_t(text.size()), kEndMarker.constData(),
                                  size_t(kEndMarker.size()));
        ratio.baseline += secondsSince(start);
        benchmark::DoNotOptimize(bare);

        start = Clock::now();
        KyrRingBuffer buffer(4096);
        int searchFrom = 0;
        int hit = -1;
        for (const QByteArray &piece : reads) {
            buffer.append(piece);
            if (buffer.size() - searchFrom < kEndMarker.size())
                continue;
            hit = buffer.indexOf(kEndMarker, searchFrom);
            if (hit >= 0)
                break;
            searchFrom = qMax(0, buffer.size() - keep);
        }
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
        if (hit != expected)
            state.SkipWithError("marker not found where it is");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
    ratio.report(state);
}

} // namespace

BENCHMARK(BM_RingBufferFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindByteArray)->Arg(4)->Arg(13)->Arg(14)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindChar)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RingBufferIndexOf)->Arg(4096)->Arg(65536)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RingBufferResumedSearch)->Arg(4096)->Arg(65536)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
