#pragma once

// "breakpoint added" (and, through TracepointAddedResponse, "tracepoint
// added"): the backend's answer, per process, to setting a breakpoint.
//
// Read and written in the document form: the parameters "id" and
// "success" are required; "undefined", "filename", "line", "function",
// "error" and a nested "condition added" reply ("condition", type
// "condition") may follow. The reply name the class checks and writes is
// the one it was constructed with.

#include "protocol/replies/conditionaddedresponse.h"
#include "protocol/replies/response.h"

#include <memory>

class BreakpointAddedResponse : public Response
{
public:
    explicit BreakpointAddedResponse(const QString &replyName);
    ~BreakpointAddedResponse() override;

    const QString &replyName() const { return m_replyName; }
    int id() const { return m_id; }
    bool success() const { return m_success; }
    bool undefined() const { return m_undefined; }
    QString fileName() const { return m_fileName; }
    // Used with fileName() only when at least 1.
    int line() const { return m_line; }
    // Null when the backend named no function.
    QString function() const { return m_function; }
    QString error() const { return m_error; }
    // The condition set together with the breakpoint, or null.
    ConditionAddedResponse *condition() const { return m_condition.get(); }

    // Merges when success, id, line, undefined, the function and the nested
    // condition replies agree; file name and error stay this reply's.
    bool merge(const Command *command, Response *other) override;
    QDomDocument *toDocument() const override;
    bool fromDocument(QDomElement element) override;

private:
    bool readCondition(const QDomElement &parameter);

    QString m_replyName;
    QString m_fileName;
    QString m_error;
    QString m_function;
    bool m_success = false;
    int m_id = -1;
    int m_line = 0;
    bool m_undefined = false;
    std::unique_ptr<ConditionAddedResponse> m_condition;
};
