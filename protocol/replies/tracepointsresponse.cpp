#include "protocol/replies/tracepointsresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("tracepoints", TracepointsResponse)

TracepointsResponse::TracepointsResponse()
    : Response(QStringLiteral("tracepoints"))
{
}

TracepointsResponse::~TracepointsResponse() = default;

bool TracepointsResponse::usesStreamReader() const
{
    return true;
}

void TracepointsResponse::recordPosition(const ProcessSet &processes, int position)
{
    for (auto it = processes.rangesBegin(); it != processes.rangesEnd(); ++it)
        m_latest.setRange(CompactMap<int, int>::Range(it->first, it->second), position + 1);
}

int TracepointsResponse::latestPosition(const ProcessSet &processes) const
{
    int latest = -1;
    auto set = processes.rangesBegin();
    auto map = m_latest.rangesBegin();
    // Both walk their ranges in ascending order.
    while (set != processes.rangesEnd() && map != m_latest.rangesEnd()) {
        const int setStart = set->first;
        const int setEnd = set->second;
        const int mapStart = map->first;
        const int mapEnd = map->second.end;
        if (mapEnd <= setStart) {
            ++map;
        } else if (setEnd <= mapStart) {
            ++set;
        } else {
            latest = qMax(latest, map->second.value - 1);
            if (mapEnd <= setEnd)
                ++map;
            else
                ++set;
        }
    }
    return latest;
}

void TracepointsResponse::append(const TracepointResponse &hit)
{
    m_hits.push_back(hit);
    TracepointResponse &stored = m_hits.back();
    if (fromLog())
        stored.markFromLog();
    const ProcessSet hitProcesses = stored.processes();
    recordPosition(hitProcesses, int(m_hits.size()) - 1);
    ProcessSet all = processes();
    all.unite(hitProcesses);
    setProcesses(all);
}

bool TracepointsResponse::merge(const Command *command, Response *other)
{
    auto *list = dynamic_cast<TracepointsResponse *>(other);
    if (!list || list == this)
        return false;
    // A copy, so that a list may take in a list that shares its hits.
    const std::vector<TracepointResponse> incoming = list->m_hits;
    for (const TracepointResponse &hit : incoming) {
        TracepointResponse offered(hit);
        const ProcessSet hitProcesses = offered.processes();
        bool merged = false;
        for (int i = latestPosition(hitProcesses) + 1; i < int(m_hits.size()); ++i) {
            if (m_hits[i].mergeTracepoint(command, &offered)) {
                recordPosition(hitProcesses, i);
                merged = true;
                break;
            }
        }
        if (!merged)
            append(offered);
    }
    if (hasProcesses())
        mergeFrom(*list);
    else
        setPath(QLatin1String(""));
    return true;
}

bool TracepointsResponse::readXml(QXmlStreamReader &reader, QString *)
{
    reader.readNext();
    for (;;) {
        while (!reader.isStartElement()) {
            const QXmlStreamReader::TokenType token = reader.tokenType();
            if (token == QXmlStreamReader::NoToken || token == QXmlStreamReader::Invalid
                || token == QXmlStreamReader::EndDocument)
                return true;
            reader.readNext();
        }
        if (reader.qualifiedName() != QLatin1String("tracepoint"))
            return true;
        TracepointResponse hit;
        QString ignored;
        // Leaves the reader on the next start element after the hit.
        hit.readXml(reader, &ignored);
        append(hit);
    }
}

void TracepointsResponse::writeBody(QXmlStreamWriter &writer) const
{
    for (const TracepointResponse &hit : m_hits) {
        writer.writeStartElement(QStringLiteral("tracepoint"));
        hit.writeElementBody(writer);
        writer.writeEndElement();
    }
}
