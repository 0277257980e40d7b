#pragma once

// "success": whether a request without a reply of its own worked, and the
// backend's error text when it did not. Read element by element.

#include "protocol/replies/response.h"

class SuccessResponse : public Response
{
public:
    SuccessResponse() : Response(QStringLiteral("success")) {}
    ~SuccessResponse() override;

    bool success() const { return m_success; }
    QString error() const { return m_error; }

    void readParam(const QString &name, const QString &value) override;

private:
    bool m_success = false;
    QString m_error;
};
