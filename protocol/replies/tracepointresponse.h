#pragma once

// One hit of a tracepoint: which tracepoint (id), which pass (seq), the
// processes that produced it, each recorded variable's value summarised
// across those processes, and when its values were last updated.
//
// It is the backend reply "tracepoint" (read through parse() with a stream
// reader) and the element type of the "tracepoints" reply, which reads and
// writes each hit as a <tracepoint> element with readXml() and
// writeElementBody(). Hits of one tracepoint and one seq from disjoint
// processes merge into one hit.
//
// The body lies on the element that carries it: attributes "nodes", "id",
// "seq" (and "time_last_updated", milliseconds since the epoch, for hits
// rebuilt from a saved log), then one <variable name=".."> per variable
// holding the summary's <ranges> element, written in the order they were
// read.

#include "protocol/replies/response.h"
#include "protocol/replies/tracepointvalues.h"

#include <QDateTime>
#include <QString>

class TracepointResponse : public Response
{
public:
    TracepointResponse();
    TracepointResponse(const TracepointResponse &other) = default;
    ~TracepointResponse() override;

    int id() const { return m_id; }
    int seq() const { return m_seq; }
    // In the order of the record's <variable> elements.
    const TracepointValues &variables() const { return m_variables; }
    // When the values were last updated, in local time (made when asked:
    // the hit keeps milliseconds since the epoch, so that reading and
    // merging many hits makes no time-zone look-ups).
    QDateTime timeLastUpdated() const { return QDateTime::fromMSecsSinceEpoch(m_msecsLastUpdated); }
    qint64 msecsLastUpdated() const { return m_msecsLastUpdated; }

    // The text form, with "nodes" written once (by the body) so that the
    // start tag stays well formed.
    QString toString() const override;
    bool merge(const Command *command, Response *other) override;
    bool isComplete() const override;
    // Reads the body; the reader stands on the element that carries it and
    // is left on the first start element after the hit's variables (or at
    // the end of the input). Always true.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool usesStreamReader() const override;
    void writeBody(QXmlStreamWriter &writer) const override;
    // The same as writeBody(); the "tracepoints" reply calls it inside each
    // <tracepoint> element.
    virtual void writeElementBody(QXmlStreamWriter &writer) const;
    // Merges a hit of the same tracepoint and seq from processes disjoint
    // from this hit's; false (nothing changed) otherwise.
    virtual bool mergeTracepoint(const Command *command, TracepointResponse *other);

    // Reads one <variable> element into the table.
    void readVariable(QXmlStreamReader &reader);

private:
    int m_id = -1;
    int m_seq = 0;
    TracepointValues m_variables;
    qint64 m_msecsLastUpdated = 0;
};
