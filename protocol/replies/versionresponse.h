#pragma once

// "debugger version": the backend's verdict on the debugger's version. A
// text (empty when all is well) and whether the mismatch is fatal, read and
// written in the document form as the parameters "text" (QString) and
// "fatal" (bool).

#include "protocol/replies/response.h"

class VersionResponse : public Response
{
public:
    VersionResponse();
    ~VersionResponse() override;

    QString text() const { return m_text; }
    bool isFatal() const { return m_fatal; }

    QDomDocument *toDocument() const override;
    bool fromDocument(QDomElement element) override;

private:
    QString m_text;
    bool m_fatal = false;
};
