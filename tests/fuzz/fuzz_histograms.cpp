// Metric histograms and per-sample metric ranges: the input's first byte
// picks the reader, the rest is its input. 0: a histogram's bins (the bytes
// behind its base64 text); 1: the metric ranges of a run (likewise); 2: a
// sample's histograms as XML ("shist"). Whatever reads is written and read
// back to the same form, and a sample's histograms merge with their copy;
// the histograms' own merge errors (Exception) are what bad input may raise
// there, anything else is a fault.

#include "fuzzsupport.h"
#include "profiler/data/samplehistogram.h"
#include "profiler/data/samplemetricranges.h"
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::Input input(data, size);
    const uint8_t reader = input.takeByte();
    const QByteArray rest = input.rest();
    switch (reader % 3) {
    case 0:
        histogramBins(rest);
        break;
    case 1:
        metricRanges(rest);
        break;
    default:
        sampleHistogram(QString::fromUtf8(rest));
        break;
    }
    return 0;
}
