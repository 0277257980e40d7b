#include "profiler/data/mpicallmetricbundle.h"

#include "protocol/replies/exception.h"
#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString bundleElement = QStringLiteral("metric_bundle");
const QString bundleName = QStringLiteral("mpi_call_metrics");

void setBundleError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

bool MpiCallMetricBundle::add(const MpiCallMetric &metric)
{
    if (m_lowestRank < 0 || m_numMerged != 1) {
        throw new Exception(21017, QStringLiteral("Invalid state in which to add an MPI call metric: "
                                                  "mLowestRank=%1 mNumMerged=%2")
                                       .arg(m_lowestRank)
                                       .arg(m_numMerged));
    }
    if (m_entries.contains(metric.name()))
        return false;
    m_entries.insert(metric.name(), metric);
    return true;
}

void MpiCallMetricBundle::merge(const MpiCallMetricBundle &other)
{
    if (other.m_lowestRank < 0 || other.m_numMerged == 0)
        return;
    // Both name sets are taken before any entry changes.
    QStringList onlyHere;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (!other.m_entries.contains(it.key()))
            onlyHere.append(it.key());
    }
    QStringList onlyThere;
    for (auto it = other.m_entries.cbegin(); it != other.m_entries.cend(); ++it) {
        if (!m_entries.contains(it.key()))
            onlyThere.append(it.key());
    }

    // The other's processes never called what only this bundle has.
    for (const QString &name : qAsConst(onlyHere))
        m_entries[name].merge(MpiCallMetric::zero(other.m_lowestRank, name, int(other.m_numMerged)));

    if (m_lowestRank < 0) {
        for (auto it = other.m_entries.cbegin(); it != other.m_entries.cend(); ++it)
            m_entries.insert(it.key(), it.value());
    } else {
        for (const QString &name : qAsConst(onlyThere))
            m_entries.insert(name, MpiCallMetric::zero(m_lowestRank, name, int(m_numMerged)));
        for (auto it = other.m_entries.cbegin(); it != other.m_entries.cend(); ++it)
            m_entries[it.key()].merge(it.value());
    }

    if (!(m_lowestRank >= 0 && m_lowestRank < other.m_lowestRank))
        m_lowestRank = other.m_lowestRank;
    m_numMerged += other.m_numMerged;
}

QSet<QString> MpiCallMetricBundle::names() const
{
    QSet<QString> result;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        result.insert(it.key());
    return result;
}

bool MpiCallMetricBundle::readXml(QXmlStreamReader &reader, QString *error)
{
    const QString element = reader.name().toString();
    if (element != bundleElement) {
        setBundleError(error, QStringLiteral("Unexpected element %1, was expecting %2").arg(element, bundleElement));
        return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    const QString kind = attributes.value(QLatin1String("bundle_name")).toString();
    if (kind != bundleName) {
        setBundleError(error, QStringLiteral("Unexpected bundle_name '%1' for element %2, was expecting %3")
                            .arg(kind, bundleElement, bundleName));
        return false;
    }
    m_numMerged = attributes.value(QLatin1String("num_merged")).toULongLong();
    m_lowestRank = attributes.value(QLatin1String("lowest_rank")).toInt();
    m_entries.clear();

    // The count only bounds the loop: a count beyond the entries present
    // ends at the first missing one.
    const int count = attributes.value(QLatin1String("num_entries")).toInt();
    for (int i = 0; i < count; ++i) {
        xmlNextChildElement(reader);
        MpiCallMetric metric;
        if (!metric.readXml(reader, error))
            return false;
        m_entries.insert(metric.name(), metric);
    }
    return xmlReadEndElement(reader, bundleElement, error);
}

void MpiCallMetricBundle::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(bundleElement);
    writer.writeAttribute(QStringLiteral("bundle_name"), bundleName);
    writer.writeAttribute(QStringLiteral("num_merged"), QString::number(m_numMerged));
    writer.writeAttribute(QStringLiteral("lowest_rank"), QString::number(m_lowestRank));
    writer.writeAttribute(QStringLiteral("num_entries"), QString::number(m_entries.size()));
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        it.value().writeXml(writer);
    writer.writeEndElement();
}
