#pragma once

// The backend reply "output": output of the debugged job or of a program
// around it (the MPI launcher's output is forwarded as source "mpirun"),
// for one channel ("output" or "error"), as the bytes produced and, when
// the producer decoded them, as text. The system model also builds such
// replies itself for the output the launch side forwards. Output replies
// are handed on one per process; they do not merge.
//
// XML: attributes "source" and "channel" on the response element, then
// <raw> (Base64) and <decoded> (one CDATA section), each only when not
// empty. DebugOutputResponse ("debug output") adds <command name="..."/>
// and <input> (CDATA), and marks itself debug="yes".

#include "protocol/replies/outputline.h"
#include "protocol/replies/response.h"

#include <QByteArray>
#include <QList>
#include <QString>

class OutputResponse : public Response
{
public:
    explicit OutputResponse(const QString &name = QStringLiteral("output"));
    ~OutputResponse() override;

    // The decoded text loses the characters XML cannot carry.
    void setOutput(const QString &source, const QString &channel, const QByteArray &raw, const QString &decoded);
    QString source() const { return m_source; }
    QString channel() const { return m_channel; }
    QByteArray raw() const { return m_raw; }
    QString decoded() const { return m_decoded; }

    // The text (decoded, or else the raw bytes made printable) cut after
    // every "\n", for the reply's processes without the "no process" rank.
    QList<OutputLine> lines() const;

    bool usesStreamReader() const override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    void writeBody(QXmlStreamWriter &writer) const override;

    // Reads one child element of the response element; the reader stands
    // on its start element and ends on its end element.
    virtual bool readChild(QXmlStreamReader &reader);

private:
    QString m_source;
    QString m_channel;
    QByteArray m_raw;
    QString m_decoded;
};

class DebugOutputResponse : public OutputResponse
{
public:
    DebugOutputResponse();
    ~DebugOutputResponse() override;

    // Null when the reply names none.
    QString commandName() const { return m_commandName; }
    void setCommandName(const QString &name) { m_commandName = name; }
    // Null when the reply carries none.
    QString input() const { return m_input; }
    void setInput(const QString &input) { m_input = input; }

    void writeBody(QXmlStreamWriter &writer) const override;
    bool readChild(QXmlStreamReader &reader) override;

private:
    QString m_commandName;
    QString m_input;
};

// The characters of `text` that XML text may hold: TAB, LINE FEED,
// U+0020-U+D7FF, U+E000-U+FFFD and valid surrogate pairs; the rest (CR, the
// other control characters, U+FFFE, U+FFFF, lone surrogates) are dropped.
QString xmlSafeText(const QString &text);
// A copy of `bytes` with every byte outside 0x20-0x7F other than "\n"
// replaced by "?".
QByteArray printableAscii(const QByteArray &bytes);
