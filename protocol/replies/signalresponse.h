#pragma once

// The backend reply "signal": the reason and the address of the signal or
// memory error that stopped a process. It travels inside a "stop" reply,
// which owns it, compares it when merging stops and shows its reason.
//
// A reason of "<unknown>" or "(null)" means there is none; for a memory error
// the reason is its kind ("free reuse", "buffer overflow", "buffer underrun",
// "null pointer" ...). The address is kept as the backend wrote it.

#include "protocol/replies/response.h"

#include <QString>

class SignalResponse : public Response
{
public:
    SignalResponse();
    ~SignalResponse() override;

    QString reason() const { return m_reason; }
    QString address() const { return m_address; }
    void setAddress(const QString &address) { m_address = address; }

    void readParam(const QString &name, const QString &value) override;
    QDomDocument *toDocument() const override;
    // True when the element is a "signal" reply (its parameters were read),
    // false for any other element (nothing read).
    bool fromDocument(QDomElement element) override;

private:
    QString m_reason;
    QString m_address;
};
