#include "gui/logtracepoints.h"

#include "gui/logbookxml.h"
#include "protocol/replies/tracepointsresponse.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

LogTracepoints::LogTracepoints(const QString &xml) : m_response(parseTracepointsResponse(xml))
{
    setElementName(QStringLiteral("tracepoints-event"));
}

LogTracepoints::LogTracepoints()
{
    setElementName(QStringLiteral("tracepoints-event"));
}

LogTracepoints::LogTracepoints(const LogTracepoints &other) : LogbookEvent(other)
{
    if (other.m_response)
        m_response = parseTracepointsResponse(other.m_response->toString());
}

LogTracepoints &LogTracepoints::operator=(const LogTracepoints &other)
{
    if (this != &other) {
        LogbookEvent::operator=(other);
        m_response = other.m_response ? parseTracepointsResponse(other.m_response->toString()) : nullptr;
    }
    return *this;
}

LogTracepoints::~LogTracepoints() = default;

std::unique_ptr<TracepointsResponse> LogTracepoints::parseTracepointsResponse(const QString &xml)
{
    auto response = std::make_unique<TracepointsResponse>();
    // The event's hits keep the time they were hit through copies and
    // logbook files: the text form carries it only for a logged reply.
    response->markFromLog();
    response->parse(xml);
    return response;
}

LogbookEvent *LogTracepoints::clone() const
{
    return new LogTracepoints(*this);
}

void LogTracepoints::accept(Visitor &visitor) const
{
    visitor.visit(this);
}

void LogTracepoints::writeElements(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeElements(writer);
    if (!m_response)
        return;
    writer.writeStartElement(QStringLiteral("tracepoints"));
    writer.writeCDATA(logbookSafeText(m_response->toString()));
    writer.writeEndElement();
}

bool LogTracepoints::readElement(const QString &name, QXmlStreamReader &reader)
{
    if (LogbookEvent::readElement(name, reader))
        return true;
    if (name != QLatin1String("tracepoints"))
        return false;
    m_response = parseTracepointsResponse(logbookElementText(reader));
    return true;
}
