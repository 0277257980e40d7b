#include "protocol/replies/tracepointsresponse.h"

#include "protocol/replies/responsecreators.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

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

void TracepointsResponse::ownHits()
{
    if (m_hits.detach())
        rebuildPositions();
}

void TracepointsResponse::rebuildPositions()
{
    m_latest = CompactMap<int, HitList::iterator>();
    for (HitList::iterator it = m_hits.begin(); it != m_hits.end(); ++it)
        recordPosition(it->processes(), it);
}

void TracepointsResponse::recordPosition(const ProcessSet &processes, HitList::iterator position)
{
    for (auto it = processes.rangesBegin(); it != processes.rangesEnd(); ++it)
        m_latest.setRange(CompactMap<int, HitList::iterator>::Range(it->first, it->second), position);
}

TracepointsResponse::HitList::iterator TracepointsResponse::latestEntry(const ProcessSet &processes) const
{
    HitList::iterator latest;
    int latestIndex = -1;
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
            const int index = m_hits.indexOf(map->second.value);
            if (index > latestIndex) {
                latestIndex = index;
                latest = map->second.value;
            }
            if (mapEnd <= setEnd)
                ++map;
            else
                ++set;
        }
    }
    return latest;
}

int TracepointsResponse::latestPosition(const ProcessSet &processes) const
{
    const HitList::iterator latest = latestEntry(processes);
    return latest.isEnd() ? -1 : m_hits.indexOf(latest);
}

void TracepointsResponse::append(const TracepointResponse &hit)
{
    ownHits();
    HitList::iterator stored = m_hits.append(hit);
    if (fromLog())
        stored->markFromLog();
    const ProcessSet hitProcesses = stored->processes();
    recordPosition(hitProcesses, stored);
    ProcessSet all = processes();
    all.unite(hitProcesses);
    setProcesses(all);
}

bool TracepointsResponse::mergeHits(const Command *command, TracepointsResponse *other, QSet<int> &changed,
                                    bool recordChanges)
{
    if (!other || other == this)
        return true;
    ownHits();
    // A copy, so that a list may take in a list that shares its hits.
    const HitList incoming = other->m_hits;
    for (const TracepointResponse &hit : incoming) {
        TracepointResponse offered(hit);
        const ProcessSet hitProcesses = offered.processes();
        HitList::iterator position = latestEntry(hitProcesses);
        if (position.isEnd())
            position = m_hits.begin();
        else
            ++position;
        bool merged = false;
        for (; position != m_hits.end(); ++position) {
            if (position->mergeTracepoint(command, &offered)) {
                recordPosition(hitProcesses, position);
                if (recordChanges)
                    changed.insert(m_hits.indexOf(position));
                merged = true;
                break;
            }
        }
        if (!merged)
            append(offered);
    }
    if (hasProcesses())
        mergeFrom(*other);
    else
        setPath(QLatin1String(""));
    return true;
}

bool TracepointsResponse::merge(const Command *command, Response *other)
{
    auto *list = dynamic_cast<TracepointsResponse *>(other);
    if (!list || list == this)
        return false;
    QSet<int> unused;
    return mergeHits(command, list, unused, false);
}

TracepointsResponse::HitList::const_iterator TracepointsResponse::firstOpenPosition(const ProcessSet &expected)
{
    ownHits();
    // Does every expected rank have an entry? Both walk ascending ranges.
    auto map = m_latest.rangesBegin();
    for (auto set = expected.rangesBegin(); set != expected.rangesEnd(); ++set) {
        int next = set->first;
        while (next < set->second) {
            while (map != m_latest.rangesEnd() && map->second.end <= next)
                ++map;
            if (map == m_latest.rangesEnd() || map->first > next || map->second.value.isEnd())
                return m_hits.constBegin(); // a process that has not reported may merge anywhere
            next = map->second.end;
        }
    }
    HitList::iterator earliest;
    int earliestIndex = -1;
    for (auto it = m_latest.rangesBegin(); it != m_latest.rangesEnd(); ++it) {
        const int index = m_hits.indexOf(it->second.value);
        if (earliestIndex < 0 || index < earliestIndex) {
            earliestIndex = index;
            earliest = it->second.value;
        }
    }
    if (earliest.isEnd())
        return m_hits.constBegin();
    ++earliest;
    return earliest;
}

void TracepointsResponse::moveHit(HitList::iterator &position, TracepointsResponse &into)
{
    into.append(*position);
    position = m_hits.erase(position);
}

TracepointsResponse *TracepointsResponse::lookup(int timeoutMs, const ProcessSet &expected, bool *more)
{
    auto result = std::make_unique<TracepointsResponse>();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();

    HitList::iterator position = m_hits.toMutable(firstOpenPosition(expected));
    HitList::iterator it = m_hits.begin();
    while (it != position)
        moveHit(it, *result);

    // The last remaining hit that has waited out the time-out; the younger
    // hits before it go along with it.
    HitList::iterator lastDue;
    for (HitList::iterator scan = m_hits.begin(); scan != m_hits.end(); ++scan) {
        if (now - scan->msecsLastUpdated() >= qint64(timeoutMs))
            lastDue = scan;
    }
    if (!lastDue.isEnd()) {
        HitList::iterator stop = lastDue;
        ++stop;
        it = m_hits.begin();
        while (it != stop)
            moveHit(it, *result);
    }

    if (more)
        *more = !m_hits.isEmpty();
    if (result->hitCount() == 0)
        return nullptr;
    rebuildPositions();
    return result.release();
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
    const HitList shared = m_hits;
    for (const TracepointResponse &hit : shared) {
        writer.writeStartElement(QStringLiteral("tracepoint"));
        hit.writeElementBody(writer);
        writer.writeEndElement();
    }
}
