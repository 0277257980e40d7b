#include "gui/logoutput.h"

#include "gui/logbookxml.h"

#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

LogOutput::LogOutput(const QString &prefix, const OutputBlock &block)
    : LogbookEvent(block.ranks()), m_prefix(prefix), m_block(block)
{
    setElementName(QStringLiteral("output-event"));
}

LogOutput::LogOutput() : LogOutput(QString(), OutputBlock()) {}

LogbookEvent *LogOutput::clone() const
{
    return new LogOutput(*this);
}

void LogOutput::accept(Visitor &visitor) const
{
    visitor.visit(this);
}

void LogOutput::writeAttributes(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeAttributes(writer);
    writer.writeAttribute(QStringLiteral("prefix"), logbookSafeText(m_prefix));
}

void LogOutput::writeElements(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeElements(writer);
    m_block.writeXml(writer);
}

void LogOutput::readAttributes(const QXmlStreamAttributes &attributes)
{
    LogbookEvent::readAttributes(attributes);
    m_prefix = attributes.value(QLatin1String("prefix")).toString();
}

bool LogOutput::readElement(const QString &name, QXmlStreamReader &reader)
{
    if (LogbookEvent::readElement(name, reader))
        return true;
    if (name != QLatin1String("block"))
        return false;
    m_block.readXml(reader);
    return true;
}
