/*
 * Owns a session's events and converts them to and from XML. add() sorts each event into the main
 * list or a separate list of snapshot events, depending on whether a snapshot is in progress.
 * Saving and copying use only the main list, while clear() deletes both. Reading creates an empty
 * event by element name, lets it read itself and passes it through add(), so loaded events are
 * sorted by the same rules as live ones.
 */
#include "gui/logbook.h"

#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "gui/logaddtracepoint.h"
#include "gui/logbookevent.h"
#include "gui/logbookxml.h"
#include "gui/logdata.h"
#include "gui/logoutput.h"
#include "gui/lograwoutput.h"
#include "gui/logtracepoints.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <utility>

namespace {

// The empty event of each element the logbook reads.
LogbookEvent *createLogbookEvent(const QStringRef &element)
{
    using Make = LogbookEvent *(*)();
    // Each name must equal the element name its event writes, or a saved event would be passed
    // over on reading. The whole name is compared, so "output-event" does not catch
    // "output-event-2".
    static const std::pair<const char *, Make> makers[] = {
        {"message-event", [] { return static_cast<LogbookEvent *>(new LogMessage(QString(), ProcessSet())); }},
        {"output-event", [] { return static_cast<LogbookEvent *>(new LogOutput); }},
        {"output-event-2", [] { return static_cast<LogbookEvent *>(new LogRawOutput); }},
        {"stop-event", [] { return static_cast<LogbookEvent *>(new LogStop(QString(), ProcessSet())); }},
        {"tracepoints-event", [] { return static_cast<LogbookEvent *>(new LogTracepoints); }},
        {"data-event", [] { return static_cast<LogbookEvent *>(new LogData); }},
        {"leaks-event", [] { return static_cast<LogbookEvent *>(new LogLeaks); }},
        {"add-tracepoint-event", [] { return static_cast<LogbookEvent *>(new LogAddTracepoint); }},
        {"edit-tracepoint-event", [] { return static_cast<LogbookEvent *>(new LogEditTracepoint); }},
    };
    for (const auto &maker : makers) {
        if (element == QLatin1String(maker.first))
            return maker.second();
    }
    return nullptr;
}

} // namespace

Logbook::Logbook() = default;

Logbook::~Logbook()
{
    clear();
}

// Takes ownership of the event; null is ignored. For example, a Snapshot message, a stop of type
// Snapshot, a CurrentStack data event and a ProgressPlay put the first in m_events and the other
// three in m_snapshotEvents.
void Logbook::add(LogbookEvent *event)
{
    if (!event)
        return;
    bool hold = false;
    if (const auto *message = dynamic_cast<const LogMessage *>(event)) {
        switch (message->kind()) {
        case LogMessage::ProgressPlay:
            // The play that ends a snapshot is held with it; any other play goes to the main list.
            hold = m_inSnapshot;
            m_inSnapshot = false;
            break;
        case LogMessage::Snapshot:
            m_inSnapshot = true;
            break;
        case LogMessage::Stop:
            if (!m_inSnapshot) {
                m_events.append(event);
                return;
            }
            if (const auto *stop = dynamic_cast<const LogStop *>(event); stop && stop->stopType() == LogStop::Snapshot)
                hold = true;
            else
                m_inSnapshot = false;
            break;
        default:
            break;
        }
    }
    if (m_inSnapshot) {
        if (const auto *data = dynamic_cast<const LogData *>(event); data && data->kind() == LogData::CurrentStack)
            hold = true;
    }
    (hold ? m_snapshotEvents : m_events).append(event);
}

void Logbook::clear()
{
    qDeleteAll(m_events);
    m_events.clear();
    qDeleteAll(m_snapshotEvents);
    m_snapshotEvents.clear();
}

void Logbook::copyFrom(const Logbook &other)
{
    // Copying onto itself would delete the events before they could be cloned.
    if (&other == this)
        return;
    clear();
    m_events.reserve(other.m_events.size());
    // Clones, because each logbook deletes its own events.
    for (const LogbookEvent *event : other.m_events)
        m_events.append(event->clone());
    // The hits name their tracepoints through this table; without it a copy
    // would show the ids.
    m_tracepointNames = other.m_tracepointNames;
}

// Records a name the first time an id is met and keeps it, so later changes to the breakpoint do
// not alter it. Without a model, id 7 is named "7".
void Logbook::ensureTracepointName(int id)
{
    if (m_tracepointNames.contains(id))
        return;
    const BreakpointModel *model = BreakpointModel::hasInstance() ? BreakpointModel::instance() : nullptr;
    m_tracepointNames.insert(id, model ? model->describeBreakpoint(id) : QString::number(id));
}

QString Logbook::toXml() const
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("logbook"));
    writer.writeStartElement(QStringLiteral("tracepoint-names"));
    for (auto it = m_tracepointNames.constBegin(); it != m_tracepointNames.constEnd(); ++it) {
        writer.writeStartElement(QStringLiteral("tracepoint"));
        // The id is written before the name because readTracepointNames() takes the attributes in
        // order and files a name under the id read so far.
        writer.writeAttribute(QStringLiteral("id"), QString::number(it.key()));
        writer.writeAttribute(QStringLiteral("name"), logbookSafeText(it.value()));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    for (const LogbookEvent *event : m_events)
        event->writeXml(writer);
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

QByteArray Logbook::toUtf8() const
{
    // The text's declaration names no encoding; a file's names UTF-8 so
    // that any reader decodes it alike.
    QString text = toXml();
    const QString plain = QStringLiteral("<?xml version=\"1.0\"?>");
    // Only this exact declaration is replaced; a text that starts otherwise is encoded unchanged.
    if (text.startsWith(plain))
        text.replace(0, plain.size(), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    return text.toUtf8();
}

bool Logbook::fromXml(const QString &text)
{
    QXmlStreamReader reader(text);
    return readDocument(reader);
}

// Here the reader works out the encoding from the bytes, while the QString overload gets text
// already decoded.
bool Logbook::fromXml(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    return readDocument(reader);
}

bool Logbook::readDocument(QXmlStreamReader &reader)
{
    clear();
    bool began = false;
    while (!reader.atEnd() && !reader.hasError()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartDocument) {
            began = true;
        } else if (token == QXmlStreamReader::StartElement) {
            // A document without a declaration begins with its first element.
            began = true;
            if (reader.name() == QLatin1String("tracepoint-names")) {
                readTracepointNames(reader);
            } else if (LogbookEvent *event = createLogbookEvent(reader.name())) {
                event->readXml(reader);
                add(event);
            }
        }
    }
    // On a parse error the result is false, but the events added before it stay in the logbook.
    return !reader.hasError() && began;
}

void Logbook::readTracepointNames(QXmlStreamReader &reader)
{
    m_tracepointNames.clear();
    forEachLogbookChild(reader, [&](const QStringRef &name) {
        if (name == QLatin1String("tracepoint")) {
            int id = -1;
            for (const QXmlStreamAttribute &attribute : reader.attributes()) {
                if (attribute.name() == QLatin1String("id"))
                    id = attribute.value().toInt(nullptr, 10);
                else if (attribute.name() == QLatin1String("name"))
                    m_tracepointNames.insert(id, attribute.value().toString());
            }
        }
        // Moves past the whole child, whatever its name, so that nothing nested in it is taken for
        // a sibling.
        reader.skipCurrentElement();
    });
}
