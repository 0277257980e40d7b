// Metric histograms and per-sample metric ranges. An input that starts with
// "<" is XML: a histogram block reply (a "response" element, as the
// fixtures give it) or one sample's histograms ("shist"). Otherwise the
// first byte picks the reader of the rest: even, a histogram's bins (the
// bytes behind its base64 text); odd, the metric ranges of a run
// (likewise). Whatever reads is written and read back to the same form, and
// histograms merge with their copy; the histograms' own merge errors
// (Exception) are what bad input may raise there, anything else is a fault.

#include "fuzzsupport.h"
#include "profiler/data/samplehistogram.h"
#include "profiler/data/samplemetricranges.h"
#include "profiler/replies/histogramblockresponse.h"
#include "protocol/replies/exception.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

void histogramBins(const QByteArray &bytes)
{
    bool ok = false;
    const MetricHistogram histogram = MetricHistogram::decode(base64(bytes), &ok);
    if (!ok)
        return;
    const QString text = histogram.encode();
    if (MetricHistogram::decode(text, &ok).encode() != text || !ok)
        qFatal("histogram bins do not read back");
}

void metricRanges(const QByteArray &bytes)
{
    bool ok = false;
    const SampleMetricRanges ranges = SampleMetricRanges::fromBase64String(base64(bytes), &ok);
    const QString text = ranges.toBase64String();
    const SampleMetricRanges again = SampleMetricRanges::fromBase64String(text, &ok);
    if (!ok || again.toBase64String() != text)
        qFatal("metric ranges do not read back");
    ranges.restrictedTo(ranges.metricNames());
}

QString written(const SampleHistogram &histogram)
{
    QString text;
    QXmlStreamWriter writer(&text);
    histogram.writeXml(writer);
    return text;
}

bool readSampleHistogram(SampleHistogram &histogram, const QString &text)
{
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement())
        return false;
    QString error;
    return histogram.readXml(reader, &error);
}

void sampleHistogram(const QString &text)
{
    SampleHistogram histogram;
    if (!readSampleHistogram(histogram, text))
        return;
    const QString once = written(histogram);
    SampleHistogram again;
    if (!readSampleHistogram(again, once) || written(again) != once)
        qFatal("sample histograms do not read back");
    try {
        SampleHistogram copy(histogram);
        histogram.merge(copy);
        written(histogram);
    } catch (Exception *error) {
        delete error;
    }
}

// Parsed from the text and written back.
QExplicitlySharedDataPointer<HistogramBlockResponse> parsedBlock(const QString &text)
{
    QExplicitlySharedDataPointer<HistogramBlockResponse> block(new HistogramBlockResponse);
    if (!block->parse(text) || block->isEmpty())
        return {};
    return block;
}

void histogramBlock(const QString &text)
{
    const QExplicitlySharedDataPointer<HistogramBlockResponse> block = parsedBlock(text);
    if (!block)
        return;
    // The common header may settle on its second writing (a peer's
    // mergeAllRequired other than "yes" is written as no attribute, which
    // reads back as the reply's own default); the block's body may not.
    const QExplicitlySharedDataPointer<HistogramBlockResponse> again = parsedBlock(block->toString());
    const QString once = again ? again->toString() : QString();
    const QExplicitlySharedDataPointer<HistogramBlockResponse> third = parsedBlock(once);
    if (!third || third->toString() != once)
        qFatal("histogram block does not read back:\n%s", qPrintable(once));
    try {
        block->merge(nullptr, again.data());
        block->mergeFinished(QString());
        block->toString();
    } catch (Exception *error) {
        delete error;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    if (bytes.startsWith('<')) {
        const QString text = QString::fromUtf8(bytes);
        if (text.contains(QLatin1String("<response")))
            histogramBlock(text);
        else
            sampleHistogram(text);
        return 0;
    }
    FuzzSupport::Input input(data, size);
    if (input.takeByte() % 2 == 0)
        histogramBins(input.rest());
    else
        metricRanges(input.rest());
    return 0;
}
