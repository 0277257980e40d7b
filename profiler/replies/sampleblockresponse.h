#pragma once

// One numbered block of the samples of a gather ("orq_sample_block_response"):
// up to block-size samples, the profiled ranks they cover and whether the
// gather also collects histograms. The parts of one block from several
// processes merge sample by sample.
//
// The response owns its samples; clearSamples() hands them over to whoever
// took the pointers from samples().
//
// On the side that merges blocks host by host, mergeFinished() turns each
// sample's thread data into per-core data and, while histograms are
// collected, keeps it in coreMetricsBlockStore() for the histogram block of
// the same number.

#include "common/processset.h"
#include "profiler/data/sample.h"
#include "protocol/replies/responseadaptor.h"

#include <QCoreApplication>
#include <QList>
#include <QVector>

#include <memory>
#include <vector>

// Per-core metric data of one block: one entry per sample, each one map per
// core.
using CoreMetricsBlock = QVector<QList<ScalarMetricMap>>;

// The process-wide per-core data by block number (created on first use).
// Not locked: writers and readers run on one thread.
QVector<CoreMetricsBlock> &coreMetricsBlockStore();

class SampleBlockResponse : public ResponseAdaptor<SampleBlockResponse>
{
    Q_DECLARE_TR_FUNCTIONS(SampleBlockResponse)

public:
    // The largest block number mergeFinished() stores, and the most samples
    // a block reserves room for ahead.
    static constexpr int maxBlockNumber = 1 << 20;
    static constexpr int maxReservedSamples = 4096;

    SampleBlockResponse();
    SampleBlockResponse(int blockSize, int blockNumber);
    ~SampleBlockResponse() override;

    // Appends and owns the sample. Exception 21001 when the block is full
    // (the caller keeps the sample).
    void addSample(Sample *sample);
    // Lets go of every sample without deleting it.
    void clearSamples();
    void setCollectingHistograms(bool collecting) { m_collectingHistograms = collecting; }

    int blockNumber() const { return m_blockNumber; }
    int blockSize() const { return m_blockSize; }
    // The samples, still owned by the response.
    QList<Sample *> samples() const;
    int sampleCount() const { return int(m_samples.size()); }
    ProcessSet profiledRanks() const { return m_profiledRanks; }
    bool collectingHistograms() const { return m_collectingHistograms; }

    bool mergeTyped(const Command *command, SampleBlockResponse *other) override;
    // Converts the samples' thread data to per-core data for `hostName`.
    // Exception 21010 when a sample keeps thread data; Exception 21002 for a
    // block number outside 0 ... maxBlockNumber.
    void mergeFinished(const QString &hostName);

    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    void reserveSamples(int count);

    int m_blockNumber = 0;
    int m_blockSize = 0;
    std::vector<std::unique_ptr<Sample>> m_samples;
    ProcessSet m_profiledRanks;
    bool m_collectingHistograms = false;
};
