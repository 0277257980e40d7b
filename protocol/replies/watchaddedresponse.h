#pragma once

// "watch added": the backend's answer, per process, to setting a
// watchpoint. Read and written in the document form: "id" and "success"
// are required; "hardware", "pin address", "pin type" and "error" may
// follow. Merged replies whose pins differ show "<multiple addresses>" and
// "<multiple types>".

#include "protocol/replies/response.h"

class WatchAddedResponse : public Response
{
public:
    WatchAddedResponse();
    ~WatchAddedResponse() override;

    int id() const { return m_id; }
    bool success() const { return m_success; }
    bool hardware() const { return m_hardware; }
    QString pinAddress() const { return m_pinAddress; }
    QString pinType() const { return m_pinType; }
    QString error() const { return m_error; }

    bool merge(const Command *command, Response *other) override;
    QDomDocument *toDocument() const override;
    bool fromDocument(QDomElement element) override;

private:
    int m_id = -1;
    bool m_success = false;
    QString m_pinAddress;
    QString m_pinType;
    QString m_error;
    bool m_hardware = false;
};
