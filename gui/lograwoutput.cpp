#include "gui/lograwoutput.h"

#include "gui/logbookxml.h"
#include "protocol/replies/outputresponse.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

LogRawOutput::LogRawOutput(const ProcessSet &ranks, const QString &source, const QString &channel,
                           const QByteArray &raw, const QString &decoded)
    : LogbookEvent(ranks), m_source(source), m_channel(channel), m_raw(raw), m_decoded(decoded)
{
    setElementName(QStringLiteral("output-event-2"));
}

LogRawOutput::LogRawOutput() : LogRawOutput(ProcessSet(), QString(), QString(), QByteArray(), QString()) {}

LogbookEvent *LogRawOutput::clone() const
{
    return new LogRawOutput(*this);
}

void LogRawOutput::accept(Visitor &visitor) const
{
    visitor.visit(this);
}

QByteArray LogRawOutput::printableBytes() const
{
    return printableAscii(m_raw);
}

QString LogRawOutput::text() const
{
    return m_decoded.isEmpty() ? QString::fromLatin1(printableBytes()) : m_decoded;
}

void LogRawOutput::writeAttributes(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeAttributes(writer);
    writer.writeAttribute(QStringLiteral("source"), logbookSafeText(m_source));
    writer.writeAttribute(QStringLiteral("channel"), logbookSafeText(m_channel));
}

void LogRawOutput::writeElements(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeElements(writer);
    if (!m_raw.isEmpty())
        writer.writeTextElement(QStringLiteral("raw"), QString::fromLatin1(m_raw.toBase64()));
    if (!m_decoded.isEmpty()) {
        writer.writeStartElement(QStringLiteral("decoded"));
        // The writer splits the section where the text holds "]]>".
        writer.writeCDATA(logbookSafeText(m_decoded));
        writer.writeEndElement();
    }
}

void LogRawOutput::readAttributes(const QXmlStreamAttributes &attributes)
{
    LogbookEvent::readAttributes(attributes);
    // Where the output came from is part of the report: a reopened
    // logbook keeps the program's output apart from the launcher's.
    m_source = attributes.value(QLatin1String("source")).toString();
    m_channel = attributes.value(QLatin1String("channel")).toString();
}

bool LogRawOutput::readElement(const QString &name, QXmlStreamReader &reader)
{
    if (LogbookEvent::readElement(name, reader))
        return true;
    if (name == QLatin1String("raw")) {
        m_raw = QByteArray::fromBase64(logbookElementText(reader).toLatin1());
        return true;
    }
    if (name == QLatin1String("decoded")) {
        m_decoded = logbookElementText(reader);
        return true;
    }
    return false;
}
