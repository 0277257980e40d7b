// bench-libs: corveth-protocol
//
// Frame reading cost over frame sizes and read sizes.
//
// BM_XmlReader/<frame bytes>/<read bytes>/<text>: a stream of frames of that size
// (one frame when it is larger than 32 MiB, else 32 MiB of them) is pushed
// through XmlReader in reads of that size, and every message is taken. The
// baseline, in the same iteration, holds the same bytes contiguously and
// does the least a reader must do: one QByteArray::indexOf pass for the end
// markers and QString::fromUtf8 of each body. <text> 0: the bodies are
// reply XML with a non-ASCII letter every few hundred bytes; 1: reply XML
// whose names and paths are dense in two-, three- and four-byte sequences
// (about two thirds of the bytes are in them).
//
// BM_XmlReaderOneFrame/<frame bytes>/<read bytes>/<text>: the same for a single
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

// Reply XML whose texts are mostly multi-byte characters, `bytes` long,
// cut back to a character boundary and padded with spaces.
QByteArray multiByteTextOfSize(int bytes)
{
    QByteArray text;
    text.reserve(bytes + 512);
    text += "<response name=\"stacks\" command=\"stack\" uid=\"7\">\n";
    for (int row = 0; text.size() < bytes; ++row) {
        const QByteArray n = QByteArray::number(row);
        text += "  <frame rank=\"" + n + "\">"
                "<function>\xd0\xbf\xd0\xbe\xd1\x82\xd0\xbe\xd0\xba_\xd1\x80\xd0\xb0\xd1\x81\xd1\x87\xd1\x91\xd1\x82_"
                + n
                + "</function><file>/home/\xe5\xb1\xb1\xe7\x94\xb0/\xe6\x95\xb0\xe5\x80\xa4\xe8\xa8\x88\xe7\xae\x97/"
                  "\xce\xb1\xce\xbb\xce\xb3\xcf\x8c\xcf\x81\xce\xb9\xce\xb8\xce\xbc\xce\xbf\xcf\x82"
                  "\xf0\x9f\x98\x80\xf0\x9d\x9b\x91.c</file>"
                  "<text>\xe2\x80\x9c\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f \xe2\x82\xac\xe2\x80\x9d "
                  "\xe4\xb8\xad\xe6\x96\x87\xe6\xb5\x8b\xe8\xaf\x95\xd7\xa2\xd7\x91\xd7\xa8\xd7\x99\xd7\xaa</text></frame>\n";
    }
    int cut = qMin(bytes, text.size());
    while (cut > 0 && cut < text.size() && (uchar(text.at(cut)) & 0xC0) == 0x80)
        --cut;
    text.truncate(cut);
    if (text.size() < bytes)
        text.append(QByteArray(bytes - text.size(), ' '));
    return text;
}

// The stream of one configuration, kept while the benchmark runs it.
struct Input
{
    int frameSize = 0;
    int readSize = 0;
    int frames = 0;
    bool multiByte = false;
    QByteArray stream;
    QList<QByteArray> reads;
};

// `frames` 0: as many as fill streamBytes, at least one.
const Input &inputFor(int frameSize, int readSize, bool multiByte, int frames = 0)
{
    static std::unique_ptr<Input> input;
    if (frames == 0)
        frames = qMax(1, streamBytes / frameSize);
    if (input && input->frameSize == frameSize && input->readSize == readSize && input->frames == frames
        && input->multiByte == multiByte)
        return *input;
    input.reset(); // frees the previous stream first
    input = std::make_unique<Input>();
    input->frameSize = frameSize;
    input->readSize = readSize;
    input->frames = frames;
    input->multiByte = multiByte;
    const int bodySize = frameSize - XmlFraming::startMarkerSize - XmlFraming::endMarkerSize;
    const QByteArray frame = XmlFraming::startMarker
        + (multiByte ? multiByteTextOfSize(bodySize) : benchsupport::replyTextOfSize(bodySize))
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
    runReaderAgainstBaseline(state, inputFor(int(state.range(0)), int(state.range(1)), state.range(2) != 0));
}

void BM_XmlReaderOneFrame(benchmark::State &state)
{
    runReaderAgainstBaseline(state, inputFor(int(state.range(0)), int(state.range(1)), state.range(2) != 0, 1));
}

void frameAndReadSizes(benchmark::internal::Benchmark *b)
{
    for (int text : {0, 1}) {
        for (int frame : {64, 1024, 16 * 1024, 64 * 1024, 1024 * 1024, 4 * 1024 * 1024, 16 * 1024 * 1024,
                          64 * 1024 * 1024}) {
            for (int read : {4 * 1024, 64 * 1024})
                b->Args({frame, read, text});
        }
    }
}

void oneFrameSizes(benchmark::internal::Benchmark *b)
{
    for (int text : {0, 1}) {
        for (int frame : {1024 * 1024, 4 * 1024 * 1024, 16 * 1024 * 1024, 64 * 1024 * 1024}) {
            for (int read : {4 * 1024, 64 * 1024})
                b->Args({frame, read, text});
        }
    }
}

} // namespace

BENCHMARK(BM_XmlReader)->Apply(frameAndReadSizes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XmlReaderOneFrame)->Apply(oneFrameSizes)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
