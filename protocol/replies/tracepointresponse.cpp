#include "protocol/replies/tracepointresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("tracepoint", TracepointResponse)

TracepointResponse::TracepointResponse()
    : Response(QStringLiteral("tracepoint"))
{
}

TracepointResponse::~TracepointResponse() = default;

bool TracepointResponse::isComplete() const
{
    return true;
}

bool TracepointResponse::usesStreamReader() const
{
    return true;
}

bool TracepointResponse::merge(const Command *command, Response *other)
{
    auto *hit = dynamic_cast<TracepointResponse *>(other);
    if (!hit || hit == this)
        return false;
    return mergeTracepoint(command, hit);
}

bool TracepointResponse::mergeTracepoint(const Command *, TracepointResponse *other)
{
    if (!other || other == this || m_id != other->m_id || m_seq != other->m_seq)
        return false;
    if (processes().intersects(other->processes()))
        return false;
    for (const TracepointValues::Entry &value : other->m_variables)
        m_variables[value.name].merge(value.summary);
    if (m_msecsLastUpdated < other->m_msecsLastUpdated)
        m_msecsLastUpdated = other->m_msecsLastUpdated;
    mergeFrom(*other);
    return true;
}

bool TracepointResponse::readXml(QXmlStreamReader &reader, QString *)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    setProcesses(ProcessSet(attributes.value(QLatin1String("nodes")).toString()));
    m_id = attributes.value(QLatin1String("id")).toInt(nullptr, 10);
    m_seq = attributes.value(QLatin1String("seq")).toInt(nullptr, 10);
    const QStringRef time = attributes.value(QLatin1String("time_last_updated"));
    if (!time.isEmpty())
        m_msecsLastUpdated = time.toLongLong(nullptr, 10);
    else
        m_msecsLastUpdated = QDateTime::currentMSecsSinceEpoch();
    m_variables.clear();

    QXmlStreamReader::TokenType token = reader.readNext();
    while (token != QXmlStreamReader::NoToken && token != QXmlStreamReader::Invalid
           && token != QXmlStreamReader::EndDocument) {
        if (token == QXmlStreamReader::StartElement) {
            if (reader.qualifiedName() != QLatin1String("variable"))
                break;
            readVariable(reader);
            // A variable without its "ranges" element leaves the reader on
            // the next start element (another variable, or the next hit of
            // a list): look at that one before reading on.
            if (reader.isStartElement() && reader.qualifiedName() != QLatin1String("ranges")) {
                token = reader.tokenType();
                continue;
            }
        }
        token = reader.readNext();
    }
    return true;
}

void TracepointResponse::readVariable(QXmlStreamReader &reader)
{
    QString name = reader.attributes().value(QLatin1String("name")).toString();
    if (name.isNull())
        name = QLatin1String("");
    ValueSummary summary;
    summary.readXml(reader);
    m_variables.insert(name, summary);
}

void TracepointResponse::writeBody(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("nodes"), processes().toString());
    writer.writeAttribute(QStringLiteral("id"), QString::number(m_id));
    writer.writeAttribute(QStringLiteral("seq"), QString::number(m_seq));
    if (fromLog())
        writer.writeAttribute(QStringLiteral("time_last_updated"),
                              QString::number(m_msecsLastUpdated));
    // In the record's order, which a saved logbook read back keeps.
    for (const TracepointValues::Entry &value : m_variables) {
        writer.writeStartElement(QStringLiteral("variable"));
        writer.writeAttribute(QStringLiteral("name"), value.name);
        value.summary.writeXml(writer);
        writer.writeEndElement();
    }
}

void TracepointResponse::writeElementBody(QXmlStreamWriter &writer) const
{
    TracepointResponse::writeBody(writer);
}

QString TracepointResponse::toString() const
{
    // The header as the base writes it, less "nodes", which the body writes.
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("response"));
    writer.writeAttribute(QStringLiteral("name"), name());
    if (!rns().isEmpty())
        writer.writeAttribute(QStringLiteral("rns"), rns());
    if (!command().isEmpty())
        writer.writeAttribute(QStringLiteral("command"), command());
    if (uid() >= 0)
        writer.writeAttribute(QStringLiteral("uid"), QString::number(uid()));
    if (tag() != 0)
        writer.writeAttribute(QStringLiteral("tag"), QString::number(tag()));
    if (!hasProcesses() && !path().isEmpty())
        writer.writeAttribute(QStringLiteral("path"), path());
    if (more())
        writer.writeAttribute(QStringLiteral("more"), QStringLiteral("yes"));
    if (mergeAllRequired())
        writer.writeAttribute(QStringLiteral("mergeAllRequired"), QStringLiteral("yes"));
    if (hasTargetPath())
        writer.writeAttribute(QStringLiteral("targetpath"), targetPath());
    if (!target().isNull())
        writer.writeAttribute(QStringLiteral("target"), target());
    if (count() != 0)
        writer.writeAttribute(QStringLiteral("count"), QString::number(count()));
    writeBody(writer);
    writer.writeEndElement();
    text += QLatin1Char('\n');
    return text;
}
