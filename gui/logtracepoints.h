#pragma once

// Tracepoint hits as one backend "tracepoints" reply brought them. The
// event owns its reply; an event read from a file without a "tracepoints"
// child has none (response() is null), and copies, writes and visits the
// same way as one with an empty reply, writing no "tracepoints" child.

#include "gui/logbookevent.h"

#include <memory>

class TracepointsResponse;

class LogTracepoints : public LogbookEvent
{
public:
    explicit LogTracepoints(const QString &xml);
    // The file reader's empty event: no reply until its child is read.
    LogTracepoints();
    LogTracepoints(const LogTracepoints &other);
    LogTracepoints &operator=(const LogTracepoints &other);
    ~LogTracepoints() override;

    LogbookEvent *clone() const override;
    void accept(Visitor &visitor) const override;
    void writeElements(QXmlStreamWriter &writer) const override;
    bool readElement(const QString &name, QXmlStreamReader &reader) override;

    // Null for an event read without a reply.
    TracepointsResponse *response() const { return m_response.get(); }

    // A new "tracepoints" reply parsed from the text.
    static std::unique_ptr<TracepointsResponse> parseTracepointsResponse(const QString &xml);

private:
    std::unique_ptr<TracepointsResponse> m_response;
};
