#pragma once

// Program output as the backend's output reply brought it: where it came
// from, its channel, the bytes and, when the backend decoded them, the
// text. XML: attributes "source" and "channel"; "raw" (Base64) and
// "decoded" (CDATA), each only when not empty.

#include "gui/logbookevent.h"

#include <QByteArray>

class LogRawOutput : public LogbookEvent
{
public:
    LogRawOutput(const ProcessSet &ranks, const QString &source, const QString &channel, const QByteArray &raw,
                 const QString &decoded);
    // The file reader's empty event.
    LogRawOutput();

    LogbookEvent *clone() const override;
    void accept(Visitor &visitor) const override;
    void writeAttributes(QXmlStreamWriter &writer) const override;
    void writeElements(QXmlStreamWriter &writer) const override;
    void readAttributes(const QXmlStreamAttributes &attributes) override;
    bool readElement(const QString &name, QXmlStreamReader &reader) override;

    QString source() const { return m_source; }
    QString channel() const { return m_channel; }
    QByteArray rawBytes() const { return m_raw; }
    QString decodedText() const { return m_decoded; }
    // The raw bytes with every byte outside 0x20-0x7F but "\n" as "?".
    QByteArray printableBytes() const;
    // The decoded text, or else the printable bytes.
    QString text() const;

private:
    QString m_source;
    QString m_channel;
    QByteArray m_raw;
    QString m_decoded;
};
