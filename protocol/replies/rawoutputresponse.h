#pragma once

// The backend reply "raw output": what the debugger printed on its output
// and error channels for a raw debugger command, as Latin-1 bytes. Replies
// of many processes with identical text merge into one.
//
// XML: <output> and <error> children, each one CDATA section, written only
// when not empty.

#include "common/processset.h"
#include "protocol/replies/response.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One line of raw output, its line break included.
struct RawOutputLine
{
    ProcessSet processes;
    QString channel;  // "output" or "error"
    QString text;
};

class RawOutputResponse : public Response
{
public:
    RawOutputResponse();
    ~RawOutputResponse() override;

    const QByteArray &output() const { return m_output; }
    const QByteArray &error() const { return m_error; }
    void setOutput(const QByteArray &output, const QByteArray &error);
    // The output channel's lines, then the error channel's.
    QList<RawOutputLine> lines() const;

    // Only replies of byte-for-byte equal texts merge.
    bool merge(const Command *command, Response *other) override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool usesStreamReader() const override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    void appendLines(QList<RawOutputLine> *lines, const QString &channel, const QByteArray &text) const;

    QByteArray m_output;
    QByteArray m_error;
};
