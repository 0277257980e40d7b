/*
 * Builds, merges and serializes the record of one MPI function: four statistics and two histograms
 * created at a common rank. Single-process records and all-zero records are made here, merge()
 * folds another record in member by member, and writeXml() and readXml() carry the result as one
 * XML element. The children are taken one after another, so the reading order in readXml() must
 * follow the writing order in writeXml(). The statistic names are shared constants, because
 * statistics of different names do not merge.
 */
#include "profiler/data/mpicallmetric.h"

#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString bundleEntryElement = QStringLiteral("metric_bundle_entry");
const QString entryType = QStringLiteral("mpi_call_metric");
const QString numCallsName = QStringLiteral("num_calls");
const QString bytesSentName = QStringLiteral("bytes_sent");
const QString bytesRecvName = QStringLiteral("bytes_recv");
const QString timeSecsName = QStringLiteral("time_secs");
const QString msgSizeHistName = QStringLiteral("mpi_msg_size_hist");
const QString callTimeHistName = QStringLiteral("mpi_call_time_hist");

void setEntryError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

MpiCallMetric::MpiCallMetric(int rank, const QString &name, const MetricValue &numCalls,
                             const MetricValue &bytesSent, const MetricValue &bytesRecv,
                             const MetricValue &timeSecs, const std::vector<quint64> &msgSizeLimits,
                             const std::vector<quint64> &msgSizeCounts, const std::vector<quint64> &msgSizeTotals,
                             const std::vector<double> &callTimeLimits, const std::vector<quint64> &callTimeCounts,
                             const std::vector<double> &callTimeTotals)
    : m_name(name)
    , m_numCalls(rank, numCallsName, numCalls)
    , m_bytesSent(rank, bytesSentName, bytesSent)
    , m_bytesRecv(rank, bytesRecvName, bytesRecv)
    , m_timeSecs(rank, timeSecsName, timeSecs)
    , m_msgSizeHist(rank, msgSizeHistName, msgSizeLimits, msgSizeCounts, msgSizeTotals)
    , m_callTimeHist(rank, callTimeHistName, callTimeLimits, callTimeCounts, callTimeTotals)
{
}

MpiCallMetric MpiCallMetric::zero(int rank, const QString &name, int processes)
{
    MpiCallMetric metric;
    metric.m_name = name;
    metric.m_numCalls = PlainStatistic::zeros(rank, numCallsName, processes);
    metric.m_bytesSent = PlainStatistic::zeros(rank, bytesSentName, processes);
    metric.m_bytesRecv = PlainStatistic::zeros(rank, bytesRecvName, processes);
    metric.m_timeSecs = PlainStatistic::zeros(rank, timeSecsName, processes);
    // Default-constructed histograms stand at rank 0, so they are replaced by ones at the given
    // rank; no limits or counts are passed to them.
    metric.m_msgSizeHist = MessageSizeHistogram(rank);
    metric.m_callTimeHist = CallTimeHistogram(rank);
    return metric;
}

void MpiCallMetric::merge(const MpiCallMetric &other)
{
    // Lets a record without a name take over that of the first one merged in. A name already set
    // is kept, whatever the other record is called.
    if (m_name.isEmpty())
        m_name = other.m_name;
    m_numCalls.merge(other.m_numCalls);
    m_bytesSent.merge(other.m_bytesSent);
    m_bytesRecv.merge(other.m_bytesRecv);
    m_timeSecs.merge(other.m_timeSecs);
    m_msgSizeHist.merge(other.m_msgSizeHist);
    m_callTimeHist.merge(other.m_callTimeHist);
}

// Expects the reader on the entry's start element. The members are overwritten one by one, so
// after a failure part-way the object can hold a mixture of new and old figures.
bool MpiCallMetric::readXml(QXmlStreamReader &reader, QString *error)
{
    const QString element = reader.name().toString();
    if (element != bundleEntryElement) {
        setEntryError(error, QStringLiteral("Unexpected element %1 in MPI call metric, was expecting %2")
                            .arg(element, bundleEntryElement));
        return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    const QString type = attributes.value(QLatin1String("type")).toString();
    if (type != entryType) {
        setEntryError(error, QStringLiteral("Unexpected type '%1' for element %2 in MPI call metric, was expecting %3")
                            .arg(type, bundleEntryElement, entryType));
        return false;
    }
    m_name = attributes.value(QLatin1String("name")).toString();

    // Only the first statistic reports its failure in words.
    const auto readStatistic = [&reader](PlainStatistic &statistic, QString *error) {
        xmlNextChildElement(reader);
        // The XML form belongs to ScalarMetric, so the statistic goes out to a copy and comes back
        // from it. The copy is stored even when the read failed.
        ScalarMetric metric = statistic.toScalarMetric();
        const bool read = metric.readXml(reader, error);
        statistic = PlainStatistic(metric);
        return read;
    };
    if (!readStatistic(m_numCalls, error))
        return false;
    for (PlainStatistic *statistic : {&m_bytesSent, &m_bytesRecv, &m_timeSecs}) {
        if (!readStatistic(*statistic, nullptr))
            return false;
    }

    // The histograms are optional but come as a pair: an entry that ends after the four statistics
    // is accepted and leaves the histograms as they were, while one with the first must have the
    // second.
    if (xmlNextChildElement(reader)) {
        if (!m_msgSizeHist.readXml(reader, error))
            return false;
        xmlNextChildElement(reader);
        if (!m_callTimeHist.readXml(reader, error))
            return false;
    }
    // Without histograms, the search for another child can already have stopped on the entry's end
    // tag, and then there is nothing left to consume.
    if (reader.isEndElement() && reader.name() == bundleEntryElement)
        return true;
    return xmlReadEndElement(reader, bundleEntryElement, error);
}

void MpiCallMetric::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(bundleEntryElement);
    writer.writeAttribute(QStringLiteral("type"), entryType);
    writer.writeAttribute(QStringLiteral("name"), m_name);
    for (const PlainStatistic *statistic : {&m_numCalls, &m_bytesSent, &m_bytesRecv, &m_timeSecs})
        statistic->toScalarMetric().writeXml(writer);
    m_msgSizeHist.writeXml(writer);
    m_callTimeHist.writeXml(writer);
    writer.writeEndElement();
}
