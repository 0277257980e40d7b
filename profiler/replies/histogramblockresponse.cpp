/*
 * Stores, merges and serialises the histograms of one block, and folds in the per-core values kept
 * elsewhere for the same samples. Parts from different hosts are combined by mergeTyped().
 * mergeFinished() then takes the block's entry from the shared core metrics store, builds a
 * scratch response from it and sends that through the same merge. It empties the entry afterwards
 * so that the values are not counted again, which means the store must be filled before
 * mergeFinished() runs.
 */
#include "profiler/replies/histogramblockresponse.h"

#include "profiler/replies/sampleblockresponse.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/saxhandler.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The one-value histograms of a sample's per-core statistics, merged into
// the first core's, over the ranges of the block's histogram of the sample.
SampleHistogram coreHistograms(const QList<ScalarMetricMap> &cores, const SampleHistogram &ranges,
                               const SampleHistogram &first, int numBins)
{
    if (cores.isEmpty())
        return SampleHistogram();
    // A copy, so that building histograms here does not alter the caller's per-core data.
    ScalarMetricMap base = cores.first();
    // The union over all cores, because a metric may be missing from the first core and present on
    // a later one.
    QSet<QString> names;
    for (const ScalarMetricMap &core : cores) {
        for (auto it = core.constBegin(); it != core.constEnd(); ++it)
            names.insert(it.key());
    }
    const auto initHistogram = [&](ScalarMetric &metric, const QString &name) {
        // Every core gets the bin count and the minimum and maximum of the block's own histogram,
        // so that the results can be merged with each other and with the block.
        const MetricHistogram range = ranges.histogram(name);
        metric.initHistogram(numBins, metric.minRank(), range.min(), range.max());
    };
    // The index operator adds an entry for a name that the first core lacks, so the merge below
    // has a target for every name.
    for (const QString &name : names)
        initHistogram(base[name], name);
    for (int i = 1; i < cores.size(); ++i) {
        for (const QString &name : names) {
            ScalarMetric metric = cores.at(i).value(name);
            // A core without a usable value for this metric must not add to the histogram.
            if (!metric.isValid())
                continue;
            initHistogram(metric, name);
            base[name].merge(metric);
        }
    }
    // The first sample's metrics are entered empty, then overwritten where cores have values, so
    // this order must stay. If the first sample has A and B and the cores have B and C, the result
    // holds an empty A and filled B and C.
    QMap<QString, MetricHistogram> histograms;
    for (const QString &name : first.metricNames())
        histograms.insert(name, MetricHistogram());
    for (const QString &name : names)
        histograms.insert(name, base.value(name).histogram());
    return SampleHistogram(histograms);
}

} // namespace

HistogramBlockResponse::HistogramBlockResponse() : HistogramBlockResponse(0, 0, 0) {}

HistogramBlockResponse::HistogramBlockResponse(int blockSize, int blockNumber, int numBins)
    : ResponseAdaptor(QStringLiteral("orq"), responseName())
{
    // A negative size raises the exception even here, since the empty list already has size 0.
    setBlockSize(blockSize);
    setBlockNumber(blockNumber);
    setNumBins(numBins);
    setMergeAllRequired(true);
}

HistogramBlockResponse::~HistogramBlockResponse() = default;

void HistogramBlockResponse::reserveHistograms(qint64 expected)
{
    // The cap is applied before the cast, so a huge count cannot overflow the int: 1000000
    // reserves 4096. Zero and negative counts reserve nothing.
    if (expected > 0)
        m_histograms.reserve(int(qMin<qint64>(expected, maxReservedHistograms)));
}

void HistogramBlockResponse::setBlockSize(int blockSize)
{
    // A size equal to the number held is accepted. The exception is thrown as a pointer, so a
    // handler has to catch Exception *.
    if (blockSize < m_histograms.size()) {
        throw new Exception(21019, QStringLiteral("Unable to resize HistogramBlockResponse. Currently stored "
                                                  "histograms do not fit"));
    }
    m_blockSize = blockSize;
    reserveHistograms(blockSize);
}

void HistogramBlockResponse::addHistogram(const SampleHistogram &histogram)
{
    if (m_histograms.size() >= m_blockSize)
        throw new Exception(21019, QStringLiteral("HistogramBlockResponse is full"));
    m_histograms.append(histogram);
}

bool HistogramBlockResponse::mergeTyped(const Command *, HistogramBlockResponse *other)
{
    // Everything is compared before the first merge, so a mismatch changes nothing. The equal
    // counts also keep the index into the other list in range below.
    if (other->m_blockNumber != m_blockNumber || other->m_blockSize != m_blockSize
        || other->m_numBins != m_numBins || other->m_histograms.size() != m_histograms.size())
        return false;
    for (int i = 0; i < m_histograms.size(); ++i)
        m_histograms[i].merge(other->m_histograms.at(i));
    return true;
}

void HistogramBlockResponse::mergeFinished(const QString &)
{
    // A block the store does not hold reads as no samples; the store is
    // only read here, never grown.
    QVector<CoreMetricsBlock> &store = coreMetricsBlockStore();
    const bool stored = m_blockNumber >= 0 && m_blockNumber < store.size();
    const CoreMetricsBlock samples = stored ? store.at(m_blockNumber) : CoreMetricsBlock();
    // Keeps the index into m_histograms in range. The scratch response shares number, size and
    // bins with this one, so the merge takes effect only when the counts are equal as well.
    if (samples.size() <= m_histograms.size()) {
        HistogramBlockResponse scratch(m_blockSize, m_blockNumber, m_numBins);
        // value(0) gives a default histogram when the block is empty, where first() would not be
        // allowed.
        const SampleHistogram first = m_histograms.value(0);
        for (int i = 0; i < samples.size(); ++i)
            scratch.addHistogram(coreHistograms(samples.at(i), m_histograms.at(i), first, m_numBins));
        mergeTyped(nullptr, &scratch);
    }
    // The entry is emptied rather than removed, because the other blocks are found by their index.
    if (stored)
        store[m_blockNumber] = CoreMetricsBlock();
}

bool HistogramBlockResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    // toInt() gives 0 for a missing or malformed attribute, so such input is read as 0 and not
    // reported.
    m_blockSize = attributes.value(QLatin1String("block_size")).toInt();
    m_blockNumber = attributes.value(QLatin1String("block_number")).toInt();
    m_numBins = attributes.value(QLatin1String("num_bins")).toInt();
    // The announced count only sizes the room reserved ahead, within what
    // the block can hold.
    const qint64 announced = attributes.value(QLatin1String("num_histograms")).toLongLong();
    // With 100000 announced and a block size of 64, room for 64 is reserved. A negative block size
    // counts as 0.
    reserveHistograms(qMin<qint64>(announced, qMax(m_blockSize, 0)));

    while (xmlNextChildElement(reader)) {
        const QString child = reader.name().toString();
        if (child == QLatin1String("shist")) {
            SampleHistogram histogram;
            if (!histogram.readXml(reader, errorText)) {
                // A message set by the nested reader is more precise and is kept; the general one
                // only fills a gap. errorText may be null.
                if (errorText && errorText->isNull())
                    *errorText = tr("failed to read child sample histogram element");
                return false;
            }
            m_histograms.append(histogram);
            continue;
        }
        if (!xmlReadEndElement(reader, child, errorText)) {
            if (errorText && errorText->isNull())
                *errorText = tr("failed to read %1 end element").arg(reader.name().toString());
            return false;
        }
    }
    return true;
}

void HistogramBlockResponse::writeBody(QXmlStreamWriter &writer) const
{
    // The attributes must be written before the first child, as the stream writer accepts them
    // only directly after the start element.
    writer.writeAttribute(QStringLiteral("block_size"), QString::number(m_blockSize));
    writer.writeAttribute(QStringLiteral("block_number"), QString::number(m_blockNumber));
    writer.writeAttribute(QStringLiteral("num_bins"), QString::number(m_numBins));
    writer.writeAttribute(QStringLiteral("num_histograms"), QString::number(m_histograms.size()));
    for (const SampleHistogram &histogram : m_histograms)
        histogram.writeXml(writer);
}
