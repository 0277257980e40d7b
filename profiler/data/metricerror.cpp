#include "profiler/data/metricerror.h"

#include "protocol/replies/exception.h"
#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const char *const unknownTypeText = "Unknown xml string passed to stringToErrorType";

// The type of a "error_type" text; false for a text no type has.
bool parseErrorType(const QString &text, MetricError::ErrorType *type)
{
    struct Entry
    {
        const char *text;
        MetricError::ErrorType type;
    };
    static const Entry entries[] = {
        {"", MetricError::METRIC_ERROR},
        {"metric_error", MetricError::METRIC_ERROR},
        {"metric_warning", MetricError::METRIC_WARNING},
        {"morvane_metric_error", MetricError::MORVANE_METRIC_ERROR},
        {"morvane_metric_warning", MetricError::MORVANE_METRIC_WARNING},
    };
    for (const Entry &entry : entries) {
        if (text == QLatin1String(entry.text)) {
            *type = entry.type;
            return true;
        }
    }
    return false;
}

} // namespace

MetricError::MetricError(const QString &metricId, int errorId, const QString &message, const ProcessSet &ranks,
                         ErrorType type)
    : m_metricId(metricId), m_errorId(errorId), m_message(message), m_rankList(ranks), m_errorType(type)
{
}

MetricError::MetricError(const QString &metricId, int errorId, const QString &message, int rank, ErrorType type)
    : m_metricId(metricId), m_errorId(errorId), m_message(message), m_errorType(type)
{
    m_rankList.add(rank);
}

QString MetricError::errorTypeToString(ErrorType type)
{
    switch (type) {
    case MORVANE_METRIC_ERROR:
    case METRIC_ERROR:
        return QStringLiteral("metric_error");
    case MORVANE_METRIC_WARNING:
        return QStringLiteral("morvane_metric_warning");
    case METRIC_WARNING:
        return QStringLiteral("metric_warning");
    }
    throw new Exception(21024, QStringLiteral("Unknown MetricError::ErrorType passed to errorTypeToString"));
}

MetricError::ErrorType MetricError::stringToErrorType(const QString &text)
{
    ErrorType type = METRIC_ERROR;
    if (!parseErrorType(text, &type))
        throw new Exception(21024, QString::fromLatin1(unknownTypeText));
    return type;
}

bool MetricError::readXml(QXmlStreamReader &reader, QString *error)
{
    if (reader.name() != QLatin1String("metric_error"))
        return false;
    const QXmlStreamAttributes attributes = reader.attributes();
    m_metricId = attributes.value(QLatin1String("metric_id")).trimmed().toString();
    m_errorId = attributes.value(QLatin1String("error_id")).toInt();
    // An unknown type ends this record's reading, not the reader's caller.
    if (!parseErrorType(attributes.value(QLatin1String("error_type")).toString(), &m_errorType)) {
        if (error)
            *error = QString::fromLatin1(unknownTypeText);
        return false;
    }
    m_message = attributes.value(QLatin1String("message")).trimmed().toString();
    m_rankList.parse(attributes.value(QLatin1String("rank_list")).trimmed().toString());
    return xmlReadEndElement(reader, QStringLiteral("metric_error"), error);
}

void MetricError::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeEmptyElement(QStringLiteral("metric_error"));
    writer.writeAttribute(QStringLiteral("metric_id"), m_metricId);
    writer.writeAttribute(QStringLiteral("error_id"), QString::number(m_errorId));
    writer.writeAttribute(QStringLiteral("error_type"), errorTypeToString(m_errorType));
    writer.writeAttribute(QStringLiteral("message"), m_message);
    writer.writeAttribute(QStringLiteral("rank_list"), m_rankList.toString());
}
