/*
 * Holds a block of owned samples, fills it from XML or by addSample, and merges it with the same
 * block from other processes by position. A merge checks all samples before it changes one. After
 * the merges, mergeFinished converts the samples in place and may store the result process-wide
 * under the block number.
 */
#include "profiler/replies/sampleblockresponse.h"

#include "libs/util/pathstring.h"
#include "protocol/replies/exception.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <optional>

QVector<CoreMetricsBlock> &coreMetricsBlockStore()
{
    static QVector<CoreMetricsBlock> store;
    return store;
}

SampleBlockResponse::SampleBlockResponse()
    : ResponseAdaptor<SampleBlockResponse>(QStringLiteral("orq"), QStringLiteral("orq_sample_block_response"))
{
    setMergeAllRequired(true);
}

SampleBlockResponse::SampleBlockResponse(int blockSize, int blockNumber) : SampleBlockResponse()
{
    // The size must be set before room is reserved, because reserveSamples limits the room by it.
    m_blockSize = blockSize;
    m_blockNumber = blockNumber;
    reserveSamples(blockSize);
}

SampleBlockResponse::~SampleBlockResponse() = default;

// A count that comes with the block is only a hint: room is made for at most
// what the block can hold, never more than maxReservedSamples, and not at
// all for a negative count.
void SampleBlockResponse::reserveSamples(int count)
{
    // With a block size of 8000, a count of 10000 reserves 4096 places; with a block size of 100,
    // it reserves 100. A count of -5 stays the smallest value and reserves nothing.
    const int room = std::min({count, std::max(m_blockSize, 0), maxReservedSamples});
    if (room > 0)
        m_samples.reserve(size_t(room));
}

void SampleBlockResponse::addSample(Sample *sample)
{
    // A response made without a block size has size 0 and so refuses every sample added this way.
    if (int(m_samples.size()) >= m_blockSize)
        throw new Exception(21001, QStringLiteral("SampleBlockResponse is full"));
    m_samples.emplace_back(sample);
}

void SampleBlockResponse::clearSamples()
{
    // Each pointer has to be released first, since clearing the vector alone would delete the
    // samples that someone else now owns.
    for (std::unique_ptr<Sample> &sample : m_samples)
        (void)sample.release();
    m_samples.clear();
}

QList<Sample *> SampleBlockResponse::samples() const
{
    QList<Sample *> list;
    list.reserve(int(m_samples.size()));
    for (const std::unique_ptr<Sample> &sample : m_samples)
        list.append(sample.get());
    return list;
}

bool SampleBlockResponse::mergeTyped(const Command *, SampleBlockResponse *other)
{
    // Samples are paired by their index, so both blocks must hold equally many. On a mismatch
    // nothing has changed yet.
    if (other->m_blockNumber != m_blockNumber || other->m_blockSize != m_blockSize
        || other->m_samples.size() != m_samples.size())
        return false;
    // A block whose counts cannot be added is refused whole, before any of
    // its samples changes.
    for (size_t i = 0; i < m_samples.size(); ++i) {
        const QString problem = m_samples[i]->mergeProblem(*other->m_samples[i]);
        if (!problem.isEmpty())
            throw new Exception(21025, QStringLiteral("Cannot merge sample %1 of sample block %2: %3")
                                           .arg(i)
                                           .arg(m_blockNumber)
                                           .arg(problem));
    }
    // Only the samples are merged; the profiled ranks and the histogram setting stay those of this
    // response.
    for (size_t i = 0; i < m_samples.size(); ++i)
        m_samples[i]->merge(*other->m_samples[i]);
    return true;
}

void SampleBlockResponse::mergeFinished(const QString &hostName)
{
    // The number becomes an index into the store and decides how far it grows, so it is checked
    // before any sample is converted.
    if (m_blockNumber < 0 || m_blockNumber > maxBlockNumber)
        throw new Exception(21002, QStringLiteral("Invalid sample block number %1 on host %2.")
                                       .arg(m_blockNumber)
                                       .arg(hostName));
    QVector<CoreMetricsBlock> &store = coreMetricsBlockStore();
    CoreMetricsBlock block(int(m_samples.size()));
    for (size_t i = 0; i < m_samples.size(); ++i) {
        // The conversion also runs when no histograms are collected, because it changes the sample
        // itself; only its result is then dropped. If a later sample fails, the earlier ones stay
        // converted, but the store is untouched.
        block[int(i)] = m_samples[i]->convertThreadsToCores(hostName, m_profiledRanks);
        if (m_samples[i]->hasThreadBacktraces())
            throw new Exception(21010,
                                QStringLiteral("Failed to merge ThreadBacktraces inside a Sample on host %1.").arg(hostName));
    }
    if (!m_collectingHistograms)
        return;
    // Blocks may arrive in any order: block 5 in a store of 2 entries makes it 6 long, with
    // entries 2 to 4 empty until their blocks come.
    if (store.size() <= m_blockNumber)
        store.resize(m_blockNumber + 1);
    // A block stored earlier under the same number is replaced.
    store[m_blockNumber] = std::move(block);
}

bool SampleBlockResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    m_blockSize = attributes.value(QLatin1String("block_size")).toInt(nullptr, 10);
    m_blockNumber = attributes.value(QLatin1String("block_number")).toInt(nullptr, 10);
    const int expected = attributes.value(QLatin1String("num_samples")).toInt(nullptr, 10);
    m_profiledRanks = ProcessSet(attributes.value(QLatin1String("profiled_ranks")).toString());
    m_collectingHistograms = attributes.value(QLatin1String("collecting_histograms")).toInt(nullptr, 10) != 0;

    // Equal function and file names inside the samples share one copy.
    std::optional<InternStringCache> interning;
    // A cache that already exists is used as it is. Otherwise one is made here, and it lasts until
    // this method returns, so all samples of the block share it.
    if (!InternStringCache::hasCache())
        interning.emplace();
    // This relies on the block size read above. A missing sample count gives 0 and reserves
    // nothing; the samples are still read.
    reserveSamples(expected);

    while (xmlNextChildElement(reader)) {
        if (reader.name() == QLatin1String("sample")) {
            auto sample = std::make_unique<Sample>();
            if (!sample->readXml(reader, errorText)) {
                // The sample's own message is kept if it left one. The failed sample is deleted on
                // return, while those read before it stay in the block.
                if (errorText && errorText->isNull())
                    *errorText = tr("failed to read child sample element");
                return false;
            }
            m_samples.push_back(std::move(sample));
        } else if (!xmlSkipToEndElement(reader)) {
            if (errorText)
                *errorText = tr("failed to read %1 end element").arg(reader.name().toString());
            return false;
        }
    }
    return true;
}

void SampleBlockResponse::writeBody(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("block_size"), QString::number(m_blockSize));
    writer.writeAttribute(QStringLiteral("block_number"), QString::number(m_blockNumber));
    // This is the number of samples present, which may be smaller than the block size.
    writer.writeAttribute(QStringLiteral("num_samples"), QString::number(m_samples.size()));
    writer.writeAttribute(QStringLiteral("profiled_ranks"), m_profiledRanks.toString());
    writer.writeAttribute(QStringLiteral("collecting_histograms"),
                          m_collectingHistograms ? QStringLiteral("1") : QStringLiteral("0"));
    // The order matters, since merging pairs samples by their position in the block.
    for (const std::unique_ptr<Sample> &sample : m_samples)
        sample->writeXml(writer);
}
