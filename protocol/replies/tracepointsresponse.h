#pragma once

// The backend reply "tracepoints": an ordered list of tracepoint hits with
// the union of their processes.
//
// Each hit is written as a <tracepoint> element carrying the hit's body.
// Taking in another list (merge) offers each incoming hit to the hits that
// come after the latest hit already holding any of its processes, so that a
// process's hits stay in the order it reported them, and appends it when
// none accepts it.

#include "common/processmap.h"
#include "protocol/replies/response.h"
#include "protocol/replies/tracepointresponse.h"

#include <vector>

class TracepointsResponse : public Response
{
public:
    TracepointsResponse();
    ~TracepointsResponse() override;

    const std::vector<TracepointResponse> &hits() const { return m_hits; }
    int hitCount() const { return int(m_hits.size()); }

    // Appends a copy of the hit (marked as read from a log when this list
    // is), records it as the latest hit of its processes and unites its
    // processes into the list's.
    void append(const TracepointResponse &hit);
    // Position of the latest hit holding any of the processes, or -1.
    int latestPosition(const ProcessSet &processes) const;

    bool merge(const Command *command, Response *other) override;
    // Reads one hit per <tracepoint> element and stops at the first other
    // start element. Always true.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool usesStreamReader() const override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    void recordPosition(const ProcessSet &processes, int position);

    std::vector<TracepointResponse> m_hits;
    // Rank -> 1 + position of the rank's latest hit (0: none).
    CompactMap<int, int> m_latest;
};
