#pragma once

// "signals": the signals that the debugged programs' system knows, in the
// stream form as one <signal shortName=".." description=".."
// defaultDisposition=".."/> per signal. Not merged.

#include "protocol/replies/response.h"
#include "protocol/replies/targetsignal.h"

#include <QList>

class SignalsResponse : public Response
{
public:
    SignalsResponse();
    ~SignalsResponse() override;

    QList<Signal> signalList() const { return m_signals; }
    void setSignalList(const QList<Signal> &list) { m_signals = list; }

    // Takes every <signal> element at any depth; always true.
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool usesStreamReader() const override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    QList<Signal> m_signals;
};
