#pragma once

// "condition added": the backend's answer, per process, to setting a
// breakpoint's condition. Read and written in the document form with the
// parameters "old breakpoint" and "condition success" (both "int",
// required) and "error" (QString).

#include "protocol/replies/response.h"

class ConditionAddedResponse : public Response
{
public:
    ConditionAddedResponse();
    ~ConditionAddedResponse() override;

    int oldBreakpoint() const { return m_oldBreakpoint; }
    bool conditionSuccess() const { return m_conditionSuccess != 0; }
    QString error() const { return m_error; }

    // Merges when the breakpoint and the verdict agree; the error is not
    // compared.
    bool merge(const Command *command, Response *other) override;
    QDomDocument *toDocument() const override;
    bool fromDocument(QDomElement element) override;

private:
    QString m_error;
    int m_oldBreakpoint = -1;
    int m_conditionSuccess = 0;
};
