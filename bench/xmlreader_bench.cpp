// bench-libs: corveth-protocol
//
// Frame reading cost over frame sizes and read sizes.
//
// BM_XmlReader/<frame bytes>/<read bytes>: a stream of frames of that size
// (one frame when it is larger than 32 MiB, else 32 MiB of them) is pushed
// through XmlReader in reads of that size, and every message is taken. The
// baseline, in the same iteration, holds the same bytes contiguously and
// does the least a reader must do: one QByteArray::indexOf pass for the end
// markers and QString::fromUtf8 of each body. The bodies are reply XML with
// a non-ASCII letter every few hundred bytes.
//
// BM_XmlReaderOneFrame/<frame bytes>/<read bytes>: the same for a single
// frame of 1 to 64 MiB, so that a cost paid once per frame (or per reader)
// shows at the sizes where a stream of frames would hide it.
//
// The "ratio" counter is reader time over baseline time. It stays flat
// across frame and read sizes when the reader is linear in its bytes; the
// reported time is the reader's.

#include "bench/benchsupport.h"
#include "protocol/stream/xmlframing.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

constexpr int streamBytes = 32 * 1024 * 1024;

// The stream of one configuration, kept while the benchmark runs it.
struct Input
{
    int frameSize = 0;
    int readSize = 0;
    int frames = 0;
    QByteArray stream;
    QList<QByteArray> reads;
};

// `frames` 0: as many as fill streamBytes, at least one.
const Input &inputFor(int frameSize, int readSize, int frames = 0)
{
    static std::unique_ptr<Input> input;
    if (frames == 0)
        frames = qMax(1, streamBytes / frameSize);
    if (input && input->frameSize == frameSize && input->readSize == readSize && input->frames == frames)
        return *input;
    input.reset(); // frees the previous stream first
    input = std::make_unique<Input>();
    input->frameSize = frameSize;
    input->readSize = readSize;
    input->frames = frames;
    const QByteArray frame = XmlFraming::startMarker
        + benchsupport::replyTextOfSize(frameSize - XmlFraming::startMarkerSize - XmlFraming::endMarkerSize)
        + XmlFraming::endMarker;
    input->stream.reserve(frames * frame.size());
    for (int i = 0; i < frames; ++i)
        input->stream += frame;
    input->reads = benchsupport::cutIntoReads(input->stream, readSize);
    return *input;
}

struct Tally
{
    qint64 messages = 0;
    qint64 chars = 0;
    bool operator==(const Tally &o) const { return messages == o.messages && chars == o.chars; }
};

Tally baselinePass(const QByteArray &stream)
{
    Tally tally;
    int from = 0;
    for (;;) {
        const int end = stream.indexOf(XmlFraming::endMarker, from);
        if (end < 0)
            break;
        const int start = from + XmlFraming::startMarkerSize;
        const QString body = QString::fromUtf8(stream.constData() + start, end - start);
        ++tally.messages;
        tally.chars += body.size();
        from = end + XmlFraming::endMarkerSize;
    }
    return tally;
}

Tally readerPass(const QList<QByteArray> &reads)
{
    Tally tally;
    XmlReader reader;
    for (const QByteArray &piece : reads) {
        reader.putBytes(piece);
        while (reader.hasMessage()) {
            const QString body = reader.nextMessage();
            ++tally.messages;
            tally.chars += body.size();
        }
    }
    return tally;
}

void runReaderAgainstBaseline(benchmark::State &state, const Input &input)
{
    // One untimed pass of each, so that both find their memory in the heap.
    if (!(readerPass(input.reads) == baselinePass(input.stream))) {
        state.SkipWithError("reader and baseline disagree");
        return;
    }

    benchsupport::Ratio ratio;
    bool baselineFirst = true;
    for (auto _ : state) {
        Tally expected;
        auto baseline = [&] {
            const auto start = Clock::now();
            expected = baselinePass(input.stream);
            ratio.baseline += secondsSince(start);
        };
        if (baselineFirst)
            baseline();
        const auto start = Clock::now();
        const Tally got = readerPass(input.reads);
        const double reader = secondsSince(start);
        ratio.ours += reader;
        state.SetIterationTime(reader);
        if (!baselineFirst)
            baseline();
        baselineFirst = !baselineFirst;
        if (!(got == expected)) {
            state.SkipWithError("reader and baseline disagree");
            break;
        }
    }
    ratio.report(state);
    state.SetBytesProcessed(int64_t(state.iterations()) * input.stream.size());
}

void BM_XmlReader(benchmark::State &state)
{
    runReaderAgainstBaseline(state, inputFor(int(state.range(0)), int(state.range(1))));
}

void BM_XmlReaderOneFrame(benchmark::State &state)
{
    runReaderAgainstBaseline(state, inputFor(int(state.range(0)), int(state.range(1)), 1));
}

void frameAndReadSizes(benchmark::internal::Benchmark *b)
{
    for (int frame : {64, 1024, 64 * 1024, 1024 * 1024, 4 * 1024 * 1024, 16 * 1024 * 1024, 64 * 1024 * 1024}) {
        for (int read : {4 * 1024, 64 * 1024})
            b->Args({frame, read});
    }
}

void oneFrameSizes(benchmark::internal::Benchmark *b)
{
    for (int frame : {1024 * 1024, 4 * 1024 * 1024, 16 * 1024 * 1024, 64 * 1024 * 1024}) {
        for (int read : {4 * 1024, 64 * 1024})
            b->Args({frame, read});
    }
}

} // namespace

BENCHMARK(BM_XmlReader)->Apply(frameAndReadSizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlReaderOneFrame)->Apply(oneFrameSizes)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
