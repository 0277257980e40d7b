#pragma once

// The backend reply "init started": the first reply of each backend master
// at session start, with the backend's version and the target's process id.
// Read element by element (only the attributes of the response element);
// its count says how many processes it stands for.

#include "protocol/replies/response.h"

#include <QString>

class InitStartedResponse : public Response
{
public:
    // The front end's own backend version, target pid 0, count 1.
    InitStartedResponse();
    ~InitStartedResponse() override;

    QString backendVersion() const { return m_backendVersion; }
    int targetPid() const { return m_targetPid; }
    void setTargetPid(int pid) { m_targetPid = pid; }

    // "targetpid" (decimal, 0 when absent or not a number) and
    // "backend_version" (empty when absent).
    void readAttributes(const QString &elementName, const SaxAttributes &attributes) override;
    // Only replies of the same backend version merge; differing target pids
    // leave 0; both paths are cleared and the headers merge.
    bool merge(const Command *command, Response *other) override;
    // "targetpid" when not 0, then "backend_version".
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    QString m_backendVersion;
    int m_targetPid = 0;
};
