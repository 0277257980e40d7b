// bench-libs: corveth-protocol
//
// Frame reading cost: 64 MiB of frames pushed through XmlReader in 4 KiB
// pieces, against a bare baseline over the same bytes held contiguously (one
// QByteArray::indexOf pass for the end markers plus QString::fromUtf8 of each
// body). The counter "ratio" is reader time / baseline time; it must stay
// flat as the body size grows (the reader scans each byte once, however the
// data arrives).

#include "protocol/stream/xmlframing.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>

namespace {

constexpr int totalBytes = 64 * 1024 * 1024;
constexpr int pieceSize = 4096;

QByteArray makeStream(int bodySize)
{
    QByteArray body;
    body.reserve(bodySize);
    body += "<response id=\"1\">";
    const QByteArray text = QByteArray("value \xc3\xa4\xe2\x82\xac; ");
    while (body.size() + text.size() + 11 < bodySize)
        body += text;
    while (body.size() + 11 < bodySize)
        body += ' ';
    body += "</response>";
    QByteArray stream;
    stream.reserve(totalBytes + bodySize + 64);
    while (stream.size() < totalBytes)
        stream += "<KYR_MESSAGE>" + body + "</KYR_MESSAGE>";
    return stream;
}

qint64 baselinePass(const QByteArray &stream)
{
    qint64 chars = 0;
    int from = 0;
    for (;;) {
        const int end = stream.indexOf("</KYR_MESSAGE>", from);
        if (end < 0)
            break;
        const int start = from + 13;
        chars += QString::fromUtf8(stream.constData() + start, end - start).size();
        from = end + 14;
    }
    return chars;
}

qint64 readerPass(const QList<QByteArray> &pieces)
{
    qint64 chars = 0;
    XmlReader reader;
    for (const QByteArray &piece : pieces) {
        reader.putBytes(piece);
        while (reader.hasMessage())
            chars += reader.nextMessage().size();
    }
    return chars;
}

void BM_XmlReader(benchmark::State &state)
{
    const int bodySize = int(state.range(0));
    const QByteArray stream = makeStream(bodySize);
    QList<QByteArray> pieces;
    for (int i = 0; i < stream.size(); i += pieceSize)
        pieces << stream.mid(i, pieceSize);

    double readerSeconds = 0;
    double baselineSeconds = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const qint64 expected = baselinePass(stream);
        const auto t1 = std::chrono::steady_clock::now();
        const qint64 got = readerPass(pieces);
        const auto t2 = std::chrono::steady_clock::now();
        if (got != expected) {
            state.SkipWithError("reader and baseline disagree");
            break;
        }
        const double reader = std::chrono::duration<double>(t2 - t1).count();
        baselineSeconds += std::chrono::duration<double>(t1 - t0).count();
        readerSeconds += reader;
        state.SetIterationTime(reader);
    }
    state.counters["ratio"] = baselineSeconds > 0 ? readerSeconds / baselineSeconds : 0;
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}

} // namespace

BENCHMARK(BM_XmlReader)->Arg(1024)->Arg(1024 * 1024)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
