/*
 * Holds a fixed array of statistics for one named measuring point, and builds, merges, reads and
 * writes it by position. The Statistic enum, the name table and the XML order are therefore one
 * shared sequence, and a change to one has to be made in the others.
 */
#include "profiler/data/selfprofiledatapoint.h"

#include "profiler/data/metricbundleenvelope.h"
#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Indexed by Statistic, so value 2, RssSelfDelta, gives "rss_self_delta". An enumerator added
// without a name here still compiles and leaves a null pointer in the last slot.
const char *const statisticNames[SelfProfileDatapoint::StatisticCount] = {
    "duration",         "rss_self_initial", "rss_self_delta", "rss_gdb_initial", "rss_gdb_delta",
    "rss_target_initial", "rss_target_delta", "sys_mem_final",  "sys_mem_used",    "num_elements",
};

QString selfProfilePointType()
{
    return QStringLiteral("self_profile_point");
}

} // namespace

QString SelfProfileDatapoint::statisticName(Statistic statistic)
{
    return QString::fromLatin1(statisticNames[statistic]);
}

SelfProfileDatapoint::SelfProfileDatapoint(int rank, const QString &name, const Values &values) : m_name(name)
{
    for (int i = 0; i < StatisticCount; ++i)
        m_statistics[i] = ScalarMetric(rank, statisticName(Statistic(i)), values[i]);
}

void SelfProfileDatapoint::merge(const SelfProfileDatapoint &other)
{
    // Differing names are not compared: this point keeps its own, so the caller has to pair the
    // points. If a merge below raises, the statistics before it stay merged.
    if (m_name.isEmpty())
        m_name = other.m_name;
    for (int i = 0; i < StatisticCount; ++i)
        m_statistics[i].merge(other.m_statistics[i]);
}

bool SelfProfileDatapoint::readXml(QXmlStreamReader &reader, QString *error)
{
    const QString element = MetricBundleNames::entry();
    if (reader.name() != element) {
        if (error) {
            *error = tr("Unexpected element %1 in self-profile datapoint, was expecting %2")
                         .arg(reader.name().toString(), element);
        }
        return false;
    }
    const QXmlStreamAttributes attributes = reader.attributes();
    const QString type = attributes.value(QLatin1String("type")).toString();
    if (type != selfProfilePointType()) {
        if (error) {
            *error = tr("Unexpected type '%1' for element %2 in self-profile datapoint, was expecting %3")
                         .arg(type, element, selfProfilePointType());
        }
        return false;
    }
    m_name = attributes.value(QLatin1String("name")).toString();
    // The elements are assigned by order, not matched by name. A failure at the fourth leaves the
    // name and the first three already overwritten, so a point whose reading returned false should
    // not be used.
    for (ScalarMetric &statistic : m_statistics) {
        xmlNextChildElement(reader);
        if (!statistic.readXml(reader))
            return false;
    }
    return xmlReadEndElement(reader, element, error);
}

void SelfProfileDatapoint::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(MetricBundleNames::entry());
    writer.writeAttribute(QStringLiteral("type"), selfProfilePointType());
    writer.writeAttribute(QStringLiteral("name"), m_name);
    for (const ScalarMetric &statistic : m_statistics)
        statistic.writeXml(writer);
    writer.writeEndElement();
}
