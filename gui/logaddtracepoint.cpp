/*
 * Stores a tracepoint's place and id as child elements of a logbook message. Writing and reading
 * both let LogMessage handle its own children first. The edit event inherits all of this and
 * differs in kind, icon and element name.
 */
#include "gui/logaddtracepoint.h"

#include "gui/logbookxml.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

LogAddTracepoint::LogAddTracepoint(const QString &function, const QString &file, int line, int tracepointId,
                                   const QString &text, const ProcessSet &ranks)
    : LogMessage(AddTracepoint, text, ranks), m_function(function), m_file(file), m_line(line),
      m_tracepointId(tracepointId)
{
    setElementName(QStringLiteral("add-tracepoint-event"));
}

LogAddTracepoint::LogAddTracepoint() : LogAddTracepoint(QString(), QString(), 0, -1, QString(), ProcessSet()) {}

LogbookEvent *LogAddTracepoint::clone() const
{
    return new LogAddTracepoint(*this);
}

void LogAddTracepoint::accept(Visitor &visitor) const
{
    visitor.visit(this);
}

void LogAddTracepoint::writeElements(QXmlStreamWriter &writer) const
{
    LogMessage::writeElements(writer);
    writer.writeTextElement(QStringLiteral("function"), logbookSafeText(m_function));
    writer.writeTextElement(QStringLiteral("file"), logbookSafeText(m_file));
    writer.writeTextElement(QStringLiteral("line"), QString::number(m_line));
    writer.writeTextElement(QStringLiteral("tracepoint-id"), QString::number(m_tracepointId));
}

bool LogAddTracepoint::readElement(const QString &name, QXmlStreamReader &reader)
{
    if (LogMessage::readElement(name, reader))
        return true;
    // Stays true for the text elements. A number that does not parse, such as "0x1F" in base 10,
    // stores 0 and makes the result false, as an unknown name does.
    bool ok = true;
    if (name == QLatin1String("function"))
        m_function = logbookElementText(reader);
    else if (name == QLatin1String("file"))
        m_file = logbookElementText(reader);
    else if (name == QLatin1String("line"))
        m_line = logbookElementText(reader).trimmed().toInt(&ok, 10);
    else if (name == QLatin1String("tracepoint-id"))
        m_tracepointId = logbookElementText(reader).trimmed().toInt(&ok, 10);
    else
        return false;
    return ok;
}

LogEditTracepoint::LogEditTracepoint(const QString &function, const QString &file, int line, int tracepointId,
                                     const QString &text, const ProcessSet &ranks)
    : LogAddTracepoint(function, file, line, tracepointId, text, ranks)
{
    becomeEdit();
}

LogEditTracepoint::LogEditTracepoint()
{
    becomeEdit();
}

// The base constructor has already set the add kind and element name, so each constructor must
// call this; otherwise the event would be saved, and read back, as an added tracepoint.
void LogEditTracepoint::becomeEdit()
{
    setKind(EditTracepoint);
    updateIcon();
    setElementName(QStringLiteral("edit-tracepoint-event"));
}

// Needed although the base has a clone(): that one would copy an edit event into a plain
// LogAddTracepoint.
LogbookEvent *LogEditTracepoint::clone() const
{
    return new LogEditTracepoint(*this);
}

void LogEditTracepoint::accept(Visitor &visitor) const
{
    visitor.visit(this);
}
