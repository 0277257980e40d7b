// bench-libs: corveth-protocol
//
// Writing messages, each measured against a bare baseline that produces the
// same bytes or text in the same iteration. The "ratio" counter is our time
// over the baseline's; the reported time is ours.
//
// BM_Frame/<message bytes>: XmlFraming::frame of reply XML (a non-ASCII
//   letter every few hundred bytes). Baseline: QString::toUtf8 of the same
//   message, the encoding that any frame writer has to do; the markers add
//   27 bytes.
// BM_ReplyToString: Response::toString of a memory usage reply whose text
//   is about 1 MiB (rows of allocation sites with backtraces). Baseline: a
//   QXmlStreamWriter writing the same elements from the same values, as the
//   reply's own text is checked to be.

#include "bench/benchsupport.h"
#include "protocol/replies/memoryusageresponse.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/stream/xmlframing.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QExplicitlySharedDataPointer>
#include <QString>
#include <QXmlStreamWriter>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

// Both sides are timed by hand inside one iteration, so the frame and its baseline see the same
// message under the same machine conditions. Building the message and checking its size happen
// before the loop and reach neither clock.
void BM_Frame(benchmark::State &state)
{
    const QString message = QString::fromUtf8(benchsupport::replyTextOfSize(int(state.range(0))));
    // Counted in encoded bytes, because message.size() counts UTF-16 units and falls short as soon
    // as a letter needs two bytes. A message of 4096 encoded bytes gives 4096 + 27 = 4123.
    const int expectedSize = XmlFraming::startMarkerSize + message.toUtf8().size() + XmlFraming::endMarkerSize;
    if (XmlFraming::frame(message).size() != expectedSize) {
        state.SkipWithError("frame has the wrong size");
        return;
    }

    benchsupport::Ratio ratio;
    // The two sides swap order each iteration, so neither one keeps the advantage of running
    // second on warm caches and recently freed memory.
    bool baselineFirst = true;
    for (auto _ : state) {
        auto baseline = [&] {
            const auto start = Clock::now();
            const QByteArray bare = message.toUtf8();
            ratio.baseline += secondsSince(start);
            // Without a use of the result the compiler could drop the conversion and the baseline
            // would measure nothing.
            benchmark::DoNotOptimize(bare.constData());
        };
        if (baselineFirst)
            baseline();
        const auto start = Clock::now();
        const QByteArray framed = XmlFraming::frame(message);
        // Read once, so the ratio and the reported time rest on the same figure and the checks
        // further down stay outside it.
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
        if (!baselineFirst)
            baseline();
        baselineFirst = !baselineFirst;
        if (framed.size() != expectedSize || !framed.endsWith(XmlFraming::endMarker))
            state.SkipWithError("frame has the wrong bytes");
    }
    // Widened before the multiplication: with 16 MiB messages, 128 iterations already exceed what
    // a 32-bit int holds. The markers count as processed bytes too.
    state.SetBytesProcessed(int64_t(state.iterations()) * expectedSize);
    ratio.report(state);
}

// The reply's text as a bare writer makes it from the values the reply
// holds.
void writeSizeAndCount(QXmlStreamWriter &writer, const QString &name, quint64 size, quint32 count)
{
    writer.writeStartElement(name);
    writer.writeTextElement(QStringLiteral("size"), QString::number(size));
    writer.writeTextElement(QStringLiteral("count"), QString::number(count));
    writer.writeEndElement();
}

// The caller passes the element name because usage items and memkind items share this layout and
// differ only in their outer tag. The order of the children matters, since the result is compared
// with the reply's own text character by character.
void writeUsageItem(QXmlStreamWriter &writer, const QString &element, const MemoryUsageResponse::UsageItem &item)
{
    writer.writeStartElement(element);
    writer.writeTextElement(QStringLiteral("key"), item.key);
    writer.writeTextElement(QStringLiteral("prettyaddress"), item.prettyAddress);
    writer.writeTextElement(QStringLiteral("size"), QString::number(item.size));
    writer.writeTextElement(QStringLiteral("count"), QString::number(item.count));
    writer.writeTextElement(QStringLiteral("cumulativeSize"), QString::number(item.cumulativeSize));
    writer.writeTextElement(QStringLiteral("cumulativeCount"), QString::number(item.cumulativeCount));
    writer.writeTextElement(QStringLiteral("memkind"), item.memkind);
    // An item without backtraces gets no backtraceitems element; opening and closing one here
    // would leave an empty tag in the text.
    if (!item.backtraces.isEmpty()) {
        writer.writeStartElement(QStringLiteral("backtraceitems"));
        for (const MemoryUsageResponse::BacktraceItem &trace : item.backtraces) {
            writer.writeStartElement(QStringLiteral("item"));
            writer.writeTextElement(QStringLiteral("size"), QString::number(trace.size));
            writer.writeTextElement(QStringLiteral("count"), QString::number(trace.count));
            writer.writeStartElement(QStringLiteral("backtrace"));
            for (const QString &line : trace.frames)
                writer.writeTextElement(QStringLiteral("line"), line);
            // writeEndElement takes no name and closes the innermost open element: first
            // backtrace, then item, and after the loop backtraceitems. A missing or extra call
            // would shift the nesting of everything that follows.
            writer.writeEndElement();
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

QString bareReplyText(const MemoryUsageResponse &reply)
{
    QString text;
    QXmlStreamWriter writer(&text);
    // Has to be set before the first element. The line breaks and indentation it adds are part of
    // the text that is compared and timed.
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("response"));
    writer.writeAttribute(QStringLiteral("name"), QStringLiteral("memory usage"));
    writer.writeAttribute(QStringLiteral("command"), reply.command());
    writer.writeAttribute(QStringLiteral("uid"), QString::number(reply.uid()));
    writer.writeAttribute(QStringLiteral("nodes"), reply.processes().toString());
    for (const MemoryUsageRow &row : reply.items()) {
        writer.writeStartElement(QStringLiteral("memoryusage"));
        writer.writeAttribute(QStringLiteral("rank"), QString::number(row.rank));
        writeSizeAndCount(writer, QStringLiteral("total"), row.totalSize, row.totalCount);
        writeSizeAndCount(writer, QStringLiteral("other"), row.otherSize, row.otherCount);
        for (const MemoryUsageResponse::UsageItem &item : row.usageItems)
            writeUsageItem(writer, QStringLiteral("item"), item);
        for (const MemoryUsageResponse::UsageItem &item : row.memkindItems)
            writeUsageItem(writer, QStringLiteral("memkinditem"), item);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    // Closing the last element leaves no line break behind it, so one is appended straight to the
    // string once the writer has nothing more to write. BM_ReplyToString compares this character
    // as well.
    text += QLatin1Char('\n');
    return text;
}

void BM_ReplyToString(benchmark::State &state)
{
    const QString source = QString::fromUtf8(benchsupport::replyText(1024 * 1024));
    // Parsing happens once, outside the clocks. The shared pointer keeps the reply alive for the
    // whole function, which the plain pointer taken from it below relies on.
    QExplicitlySharedDataPointer<Response> parsed(ResponseFactory::createResponse(source));
    const auto *reply = dynamic_cast<const MemoryUsageResponse *>(parsed.data());
    // The cast yields null for a missing reply or one of another type, so that test has to come
    // first. The full text comparison is made only here; the loop compares just the lengths, which
    // is enough once the two writers are known to agree on this unchanging reply.
    if (!reply || reply->isEmpty() || bareReplyText(*reply) != reply->toString()) {
        state.SkipWithError("the bare writer does not write the reply's text");
        return;
    }

    benchsupport::Ratio ratio;
    qint64 chars = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const QString bare = bareReplyText(*reply);
        ratio.baseline += secondsSince(start);

        start = Clock::now();
        const QString text = reply->toString();
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
        chars += text.size();
        if (text.size() != bare.size())
            state.SkipWithError("texts differ");
    }
    // A QString holds two bytes per UTF-16 unit, so the throughput is that of the text in memory:
    // 1,000,000 characters count as 2,000,000 bytes, whatever their UTF-8 size.
    state.SetBytesProcessed(chars * 2);
    ratio.report(state);
}

} // namespace

// Manual time makes the library use the value given to SetIterationTime; otherwise the reported
// time would include the baseline and the checks.
BENCHMARK(BM_Frame)->Arg(64)->Arg(4096)->Arg(1024 * 1024)->Arg(16 * 1024 * 1024)->UseManualTime()->Unit(
    benchmark::kMicrosecond);
BENCHMARK(BM_ReplyToString)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchsupport::runBenchmarks(argc, argv);
}
