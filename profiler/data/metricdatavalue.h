#pragma once

// The typed configuration data of a metric definition or a metric source:
// a text that is either plain text or an unsigned 64-bit number in decimal.
// Read and written as the "data" child element of the definition files, and
// kept in property maps under "data/value" and "data/type".

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

class QByteArray;
class QXmlStreamReader;
class QXmlStreamWriter;

class MetricDataValue
{
public:
    enum Kind { Invalid = 0, Text = 1, UInt64 = 2 };

    // An empty text.
    MetricDataValue() = default;
    explicit MetricDataValue(const QString &text) : m_text(text) {}
    // The decimal text of the number.
    explicit MetricDataValue(quint64 value) { setUInt64(value); }

    void setText(const QString &text);
    void setUInt64(quint64 value);

    QString text() const { return m_text; }
    int kind() const { return m_kind; }
    // An empty value is not written at all.
    bool isEmpty() const { return m_text.isEmpty(); }

    // "text", "uint64"; any other kind is "invalid". Reading compares exactly
    // and gives Invalid for anything else.
    static QString kindToString(int kind);
    static int kindFromString(const QString &name);

    // Reads the "data" element the reader stands on, through to its end.
    // False, with the error text when one is given, on a missing or unknown
    // "type" attribute and on a number that does not parse; what was read
    // stays in the value.
    bool readXml(QXmlStreamReader &reader, QString *errorText = nullptr);
    // Nothing for an empty value; otherwise a "data" element with the
    // attribute "type" and the text as its content.
    void writeXml(QXmlStreamWriter &writer) const;

    // The text from "data/value" and the kind from "data/type" (Invalid when
    // missing). Always true.
    bool readProperties(const QVariantMap &map);
    void writeProperties(QVariantMap &map) const;

    // The raw bytes: the text in Latin-1, or the number's eight bytes in the
    // machine's byte order; nothing for an invalid value.
    QByteArray toByteArray() const;

    bool operator==(const MetricDataValue &other) const
    {
        return m_kind == other.m_kind && m_text == other.m_text;
    }
    bool operator!=(const MetricDataValue &other) const { return !(*this == other); }

private:
    QString m_text;
    int m_kind = Text;
};
