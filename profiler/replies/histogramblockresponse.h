#pragma once

// The metric histograms of one numbered block of samples: one
// SampleHistogram per sample of the block, in sample order. The backend
// sends a run's histograms in the same blocks as its samples; the block's
// parts from the job's hosts merge sample by sample.
//
//     <response rns="orq" name="orq_histogram_block_response" ...
//               block_size="64" block_number="3" num_bins="10" num_histograms="2">
//       <shist ignore_sample="false"><mhist name="..." min=".." max=".." histogram="..."/></shist>
//       ...
//     </response>
//
// On the merging side mergeFinished() turns the per-core data that the
// sample block of the same number left in coreMetricsBlockStore() into
// histograms and merges them in.

#include "profiler/data/samplehistogram.h"
#include "protocol/replies/responseadaptor.h"

#include <QCoreApplication>
#include <QVector>

class HistogramBlockResponse : public ResponseAdaptor<HistogramBlockResponse>
{
    Q_DECLARE_TR_FUNCTIONS(HistogramBlockResponse)

public:
    static QString responseName() { return QStringLiteral("orq_histogram_block_response"); }

    // Room reserved ahead for the histograms of one block, however large a
    // block the peer announces; the list grows past it as histograms come.
    static constexpr int maxReservedHistograms = 4096;

    HistogramBlockResponse();
    HistogramBlockResponse(int blockSize, int blockNumber, int numBins);
    ~HistogramBlockResponse() override;

    int blockNumber() const { return m_blockNumber; }
    int blockSize() const { return m_blockSize; }
    int numBins() const { return m_numBins; }
    const QVector<SampleHistogram> &histograms() const { return m_histograms; }

    // Raises Exception 21019 when fewer than the histograms held.
    void setBlockSize(int blockSize);
    void setBlockNumber(int blockNumber) { m_blockNumber = blockNumber; }
    void setNumBins(int numBins) { m_numBins = numBins; }
    // Appends a copy; raises Exception 21019 when the block is full.
    void addHistogram(const SampleHistogram &histogram);

    // Merges the histograms of the same block (number, size, bins and
    // count), sample by sample; false leaves both as they were.
    bool mergeTyped(const Command *command, HistogramBlockResponse *other) override;
    // The per-host completion on the merging side; the host is not used.
    void mergeFinished(const QString &hostName);

    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    void reserveHistograms(qint64 expected);

    int m_blockNumber = 0;
    int m_blockSize = 0;
    int m_numBins = 0;
    QVector<SampleHistogram> m_histograms;
};
