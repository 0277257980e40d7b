// bench-libs: corveth-gui
//
// The logbook's XML: Logbook::toXml and Logbook::fromXml of 10^5 events
// (progress and info messages, signal stops, program output, current
// stacks, in turn), against a bare QXmlStreamWriter that writes the same
// elements from the same values and a bare QXmlStreamReader pass that reads
// every attribute and text of the same document, in the same iteration.
// The "ratio" counter is our time over the baseline's.

#include "bench/guibenchsupport.h"
#include "gui/logbook.h"
#include "gui/logbookevent.h"
#include "gui/logdata.h"
#include "gui/lograwoutput.h"

#include <benchmark/benchmark.h>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

constexpr int eventCount = 100000;

LogbookEvent *sessionEvent(int i)
{
    const ProcessSet ranks(i % 64, i % 64 + 3);
    switch (i % 5) {
    case 0:
        return new LogMessage(LogMessage::ProgressPlay, QStringLiteral("Play"), ranks);
    case 1:
        return new LogMessage(LogMessage::Info, QStringLiteral("Saved file '/home/u/src/solve%1.c'.").arg(i), ranks);
    case 2: {
        auto *stop = new LogStop(QStringLiteral("<what> received signal SIGSEGV in solve (solve.c:%1)").arg(i), ranks);
        stop->setStopType(LogStop::Signal);
        return stop;
    }
    case 3:
        return new LogRawOutput(ranks, QStringLiteral("program"), QStringLiteral("output"),
                                QByteArray("iteration ") + QByteArray::number(i) + " residual 1.5e-3\n",
                                QStringLiteral("iteration %1 residual 1.5e-3\n").arg(i));
    default:
        return new LogData(LogData::CurrentStack, QStringLiteral("main (main.c:10)\n  solve (solve.c:%1)").arg(i),
                           ranks);
    }
}

// The same document from the events' values, by hand.
QString bareWrite(const Logbook &book)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("logbook"));
    writer.writeEmptyElement(QStringLiteral("tracepoint-names"));
    for (const LogbookEvent *event : book.events()) {
        writer.writeStartElement(event->elementName());
        writer.writeAttribute(QStringLiteral("time"), QString::number(event->msecsSinceEpoch()));
        writer.writeAttribute(QStringLiteral("ranks"), event->ranks().toString());
        if (const auto *message = dynamic_cast<const LogMessage *>(event)) {
            writer.writeAttribute(QStringLiteral("type"), LogMessage::kindName(message->kind()));
            const auto *stop = dynamic_cast<const LogStop *>(event);
            if (stop)
                writer.writeAttribute(QStringLiteral("stop-reason"), LogStop::kindName(stop->stopType()));
            writer.writeTextElement(QStringLiteral("text"), message->text());
            writer.writeTextElement(QStringLiteral("details"), message->details());
            if (stop) {
                writer.writeTextElement(QStringLiteral("thread-unique-id"), QString::number(stop->threadUniqueId()));
                writer.writeTextElement(QStringLiteral("thread-name"), stop->threadName());
            }
        } else if (const auto *output = dynamic_cast<const LogRawOutput *>(event)) {
            writer.writeAttribute(QStringLiteral("source"), output->source());
            writer.writeAttribute(QStringLiteral("channel"), output->channel());
            writer.writeTextElement(QStringLiteral("raw"), QString::fromLatin1(output->rawBytes().toBase64()));
            writer.writeStartElement(QStringLiteral("decoded"));
            writer.writeCDATA(output->decodedText());
            writer.writeEndElement();
        } else if (const auto *data = dynamic_cast<const LogData *>(event)) {
            writer.writeAttribute(QStringLiteral("type"), QString::number(data->kind()));
            writer.writeStartElement(LogData::kindName(data->kind()));
            writer.writeTextElement(QStringLiteral("string"), data->value().toString());
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

// Every attribute value and text of the document, read once.
qint64 bareRead(const QString &text)
{
    QXmlStreamReader reader(text);
    qint64 characters = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            for (const QXmlStreamAttribute &attribute : reader.attributes())
                characters += attribute.value().toString().size();
        } else if (reader.isCharacters()) {
            characters += reader.text().toString().size();
        }
    }
    return reader.hasError() ? -1 : characters;
}

void BM_LogbookXml(benchmark::State &state)
{
    Logbook book;
    for (int i = 0; i < eventCount; ++i)
        book.add(sessionEvent(i));
    const QString expected = book.toXml();
    if (bareWrite(book) != expected) {
        state.SkipWithError("the bare writer makes another document");
        return;
    }

    benchsupport::Ratio ratio;
    bool baselineFirst = true;
    for (auto _ : state) {
        auto baseline = [&] {
            const auto start = Clock::now();
            const QString text = bareWrite(book);
            const qint64 read = bareRead(text);
            ratio.baseline += secondsSince(start);
            benchmark::DoNotOptimize(read);
        };
        if (baselineFirst)
            baseline();
        const auto start = Clock::now();
        const QString text = book.toXml();
        Logbook opened;
        const bool ok = opened.fromXml(text);
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
        if (!baselineFirst)
            baseline();
        baselineFirst = !baselineFirst;
        if (!ok || opened.count() != eventCount)
            state.SkipWithError("the logbook did not read back whole");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * eventCount);
    ratio.report(state);
}

} // namespace

BENCHMARK(BM_LogbookXml)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return benchsupport::runGuiBenchmarks(argc, argv);
}
