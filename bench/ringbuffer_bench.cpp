// bench-libs: kyr-util
//
// The byte queue of the stream readers: frames of XML arriving in pipe-sized
// pieces are appended, the frame end is searched with indexOf and the frame
// is cut out. Measured against a flat QByteArray doing the same work in the
// same iteration (append, indexOf, left + remove). A second case searches a
// 4 MB buffer for a pattern with kyrFindByteArray against memmem. The
// "ratio" counter is our time over the bare time; the reported time is ours.

#include "libs/util/bytesearch.h"
#include "libs/util/kyrringbuffer.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>

#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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

void BM_FindByteArray(benchmark::State &state)
{
    const int needleLength = int(state.range(0));
    QByteArray haystack(4 * 1024 * 1024, 'a');
    for (int i = 0; i < haystack.size(); i += 97)
        haystack[i] = 'b';
    QByteArray needle(needleLength, 'a');
    needle[needleLength - 1] = 'c';
    haystack.replace(haystack.size() - needleLength, needleLength, needle);

    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const void *bare = memmem(haystack.constData(), size_t(haystack.size()), needle.constData(),
                                  size_t(needle.size()));
        baseline += secondsSince(start);
        benchmark::DoNotOptimize(bare);

        start = Clock::now();
        const int hit = kyrFindByteArray(haystack.constData(), haystack.size(), 0, needle.constData(),
                                         needle.size());
        const double elapsed = secondsSince(start);
        ours += elapsed;
        state.SetIterationTime(elapsed);
        if (hit != haystack.size() - needleLength)
            state.SkipWithError("pattern not found where it is");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * haystack.size());
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}

} // namespace

BENCHMARK(BM_RingBufferFrames)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindByteArray)->Arg(4)->Arg(16)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
