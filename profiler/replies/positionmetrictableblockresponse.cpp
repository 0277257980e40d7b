/*
 * Carries one numbered block of a bundle between its XML form and a table, and adds further parts
 * of the same block to it. The name and number travel as attributes of the element, while the
 * entries are left to the table.
 */
#include "profiler/replies/positionmetrictableblockresponse.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

PositionMetricTableBlockResponse::PositionMetricTableBlockResponse()
    : ResponseAdaptor<PositionMetricTableBlockResponse>(QStringLiteral("orq"),
                                                        QStringLiteral("orq_send_position_metric_block_response"))
{
    setMergeAllRequired(true);
}

PositionMetricTableBlockResponse::~PositionMetricTableBlockResponse() = default;

bool PositionMetricTableBlockResponse::isBlank() const
{
    return m_bundleName.isEmpty() && m_blockNumber == -1 && m_table.isEmpty();
}

bool PositionMetricTableBlockResponse::mergeTyped(const Command *, PositionMetricTableBlockResponse *other)
{
    // Taking over the identity first makes the comparison below succeed: a blank response that
    // merges block 3 becomes block 3, and a later part of block 4 then returns false with the
    // table untouched.
    if (isBlank()) {
        m_bundleName = other->m_bundleName;
        m_blockNumber = other->m_blockNumber;
    }
    if (m_bundleName != other->m_bundleName || m_blockNumber != other->m_blockNumber)
        return false;
    m_table.merge(other->m_table, true);
    return true;
}

bool PositionMetricTableBlockResponse::readXml(QXmlStreamReader &reader, QString *errorText)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    m_bundleName = attributes.value(QLatin1String("bundle_name")).toString();
    // A missing or unreadable number gives 0, not the -1 of a blank response.
    m_blockNumber = attributes.value(QLatin1String("block_number")).toInt(nullptr, 10);
    xmlNextChildElement(reader);
    return m_table.readXml(reader, errorText);
}

void PositionMetricTableBlockResponse::writeBody(QXmlStreamWriter &writer) const
{
    if (!m_bundleName.isEmpty())
        writer.writeAttribute(QStringLiteral("bundle_name"), m_bundleName);
    writer.writeAttribute(QStringLiteral("block_number"), QString::number(m_blockNumber));
    m_table.writeXml(writer);
}
