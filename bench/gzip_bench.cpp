// bench-libs: kyr-util ZLIB::ZLIB
//
// gzip::gzip and gzip::ungzip on a 50 MB generated profile-like XML buffer,
// each measured against a bare zlib deflate/inflate of the same bytes in the
// same iteration. The "ratio" counter is our time over the bare time (1.0 is
// as fast as zlib alone); the reported time is ours.

#include "libs/util/kyrgzip.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int XmlBytes = 50 * 1024 * 1024;

// Built on the first call and kept for the rest of the run, so both benchmarks work on identical
// bytes and pay for the generation once.
const QByteArray &xmlBuffer()
{
    static const QByteArray xml = [] {
        QByteArray text;
        // The loop stops only after a row has passed the limit. The 256 spare bytes hold that last
        // row, which is shorter than that, without a reallocation.
        text.reserve(XmlBytes + 256);
        text += "<?xml version=\"1.0\"?>\n<profile samples=\"1\">\n";
        unsigned seed = 12345;
        for (int i = 0; text.size() < XmlBytes; ++i) {
            // Unsigned arithmetic wraps, and the fixed seed gives the same buffer on every run.
            // The fields below take shifted bits because the lowest bits of such a generator
            // repeat after very few steps.
            seed = seed * 1103515245u + 12345u;
            // The rank runs through 0 to 4095 before the window advances: i = 5000 gives rank 904
            // in window 1.
            text += "  <sample rank=\"" + QByteArray::number(i % 4096) + "\" window=\""
                + QByteArray::number(i / 4096) + "\" fn=\"solver_step_" + QByteArray::number((seed >> 16) % 211)
                + "\" file=\"/home/user/src/solver" + QByteArray::number((seed >> 8) % 17)
                + ".c\" line=\"" + QByteArray::number((seed >> 4) % 5000) + "\"/>\n";
        }
        // Usually cuts a row short and leaves the profile element open, which is no matter to
        // gzip, as it sees only bytes.
        text.truncate(XmlBytes);
        return text;
    }();
    return xml;
}

const QByteArray &gzippedBuffer()
{
    static const QByteArray packed = gzip::gzip(xmlBuffer());
    return packed;
}

// The bare baseline: one deflate call into a buffer of the bound's size.
size_t bareDeflate(const QByteArray &in, QByteArray &out)
{
    // Zeroed fields make zlib use its own default allocation functions.
    z_stream stream = {};
    // 31 is the largest window, 15 bits, plus 16 to ask for a gzip header and trailer instead of
    // the zlib ones.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        std::abort();
    // The bound depends on the settings above, so it is asked for after the init. It guarantees
    // room for the whole stream, which lets a single Z_FINISH call reach Z_STREAM_END.
    out.resize(int(deflateBound(&stream, uLong(in.size()))));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    stream.avail_in = uInt(in.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        std::abort();
    // out keeps the size of the bound; only this many bytes at its start are compressed data.
    const size_t produced = stream.total_out;
    deflateEnd(&stream);
    return produced;
}

// The bare baseline: one inflate call into a buffer of the known size.
size_t bareInflate(const QByteArray &in, QByteArray &out, int expected)
{
    z_stream stream = {};
    if (inflateInit2(&stream, 31) != Z_OK)
        std::abort();
    // expected must be no less than the unpacked size, or inflate runs out of room before the
    // stream ends and the program aborts.
    out.resize(expected);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.constData()));
    stream.avail_in = uInt(in.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END)
        std::abort();
    const size_t produced = stream.total_out;
    inflateEnd(&stream);
    return produced;
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_Gzip(benchmark::State &state)
{
    const QByteArray &xml = xmlBuffer();
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        // A fresh output buffer each time, as ours has to allocate one.
        QByteArray bare;
        auto start = Clock::now();
        const size_t bareSize = bareDeflate(xml, bare);
        baseline += secondsSince(start);
        benchmark::DoNotOptimize(bareSize);

        start = Clock::now();
        const QByteArray packed = gzip::gzip(xml);
        const double elapsed = secondsSince(start);
        ours += elapsed;
        state.SetIterationTime(elapsed);
        if (packed.isEmpty())
            state.SkipWithError("gzip::gzip failed");
        benchmark::DoNotOptimize(packed.constData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    // The first call to gzippedBuffer() compresses the data once more, so it is made after the
    // timed loop.
    state.counters["compressed_MB"] = double(gzippedBuffer().size()) / (1024.0 * 1024.0);
}

void BM_Ungzip(benchmark::State &state)
{
    // Both buffers are fetched before the loop, so generating and packing them stays off the
    // clock. Both sides then unpack the same stream, the one gzip::gzip made.
    const QByteArray &xml = xmlBuffer();
    const QByteArray &packed = gzippedBuffer();
    double ours = 0;
    double baseline = 0;
    for (auto _ : state) {
        QByteArray bare;
        auto start = Clock::now();
        const size_t bareSize = bareInflate(packed, bare, xml.size());
        baseline += secondsSince(start);
        benchmark::DoNotOptimize(bareSize);

        start = Clock::now();
        const QByteArray unpacked = gzip::ungzip(packed);
        const double elapsed = secondsSince(start);
        ours += elapsed;
        state.SetIterationTime(elapsed);
        if (unpacked.size() != xml.size())
            state.SkipWithError("gzip::ungzip failed");
        benchmark::DoNotOptimize(unpacked.constData());
    }
    // Throughput counts unpacked bytes, as in BM_Gzip, so the two rates can be compared.
    state.SetBytesProcessed(int64_t(state.iterations()) * xml.size());
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
}

} // namespace

// A fixed count keeps the run short, as each iteration compresses the 50 MB twice, once per side.
BENCHMARK(BM_Gzip)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ungzip)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
