/*
 * Holds one typed configuration value as a text plus a kind, and moves it between XML, property
 * maps and raw bytes. A number stays in its decimal text throughout; toByteArray() alone turns it
 * into binary. Both ways of reading get the kind through kindFromString(), but only readXml()
 * refuses an unknown kind or a malformed number, so a value filled by readProperties() may hold
 * either.
 */
#include "profiler/data/metricdatavalue.h"

#include <QByteArray>
#include <QObject>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstring>

// The names of the element and its parts. Messages always name the element
// "data", whatever element the reader stands on.
struct MetricDataValueNames {
    static QString element() { return QStringLiteral("data"); }
    static QString type() { return QStringLiteral("type"); }
    static QString valueKey() { return QStringLiteral("data/value"); }
    static QString typeKey() { return QStringLiteral("data/type"); }
};

void MetricDataValue::setText(const QString &text)
{
    m_text = text;
    m_kind = Text;
}

void MetricDataValue::setUInt64(quint64 value)
{
    // Plain base 10 is the form that readXml() and toByteArray() parse back.
    m_text = QString::number(value, 10);
    m_kind = UInt64;
}

QString MetricDataValue::kindToString(int kind)
{
    switch (kind) {
    case Text:
        return QStringLiteral("text");
    case UInt64:
        return QStringLiteral("uint64");
    default:
        return QStringLiteral("invalid");
    }
}

int MetricDataValue::kindFromString(const QString &name)
{
    if (name == QLatin1String("uint64"))
        return UInt64;
    if (name == QLatin1String("text"))
        return Text;
    return Invalid;
}

bool MetricDataValue::readXml(QXmlStreamReader &reader, QString *errorText)
{
    using Names = MetricDataValueNames;
    const auto fail = [errorText](const QString &text) {
        if (errorText)
            *errorText = text;
        return false;
    };

    const QXmlStreamAttributes attributes = reader.attributes();
    if (!attributes.hasAttribute(Names::type()))
        return fail(QObject::tr("Must provide a '%1' attribute to the <%2> element")
                        .arg(Names::type(), Names::element()));
    const QString typeName = attributes.value(Names::type()).toString();
    // The kind is replaced before it is checked, so after an unknown type the value is Invalid but
    // still holds its earlier text.
    m_kind = kindFromString(typeName);
    if (m_kind == Invalid)
        return fail(QObject::tr("Invalid value for <%1> '%2' attribute: %3")
                        .arg(Names::element(), Names::type(), typeName));
    // Trimming lets the text stand on an indented line of its own. operator== compares the stored
    // text, so leftover blanks would make equal values differ. A nested element puts the reader
    // into its error state.
    m_text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement).trimmed();
    if (m_kind == UInt64) {
        bool ok = false;
        // Parsed only as a check: empty content, "12x" and 18446744073709551616 (2^64) fail, while
        // "007" passes and keeps its zeros.
        m_text.toULongLong(&ok, 10);
        if (!ok)
            return fail(QObject::tr("<%1> element value '%2' cannot be converted to a uint64")
                            .arg(Names::element(), m_text));
    }
    return true;
}

void MetricDataValue::writeXml(QXmlStreamWriter &writer) const
{
    if (isEmpty())
        return;
    writer.writeStartElement(MetricDataValueNames::element());
    writer.writeAttribute(MetricDataValueNames::type(), kindToString(m_kind));
    writer.writeCharacters(m_text);
    writer.writeEndElement();
}

bool MetricDataValue::readProperties(const QVariantMap &map)
{
    m_text = map.value(MetricDataValueNames::valueKey()).toString();
    m_kind = kindFromString(map.value(MetricDataValueNames::typeKey()).toString());
    return true;
}

void MetricDataValue::writeProperties(QVariantMap &map) const
{
    map.insert(MetricDataValueNames::valueKey(), m_text);
    map.insert(MetricDataValueNames::typeKey(), kindToString(m_kind));
}

QByteArray MetricDataValue::toByteArray() const
{
    switch (m_kind) {
    case Text:
        return m_text.toLatin1();
    case UInt64: {
        // Text that does not parse gives 0 here. On a little-endian machine 258 becomes the bytes
        // 02 01 and six zero bytes.
        const quint64 value = m_text.toULongLong(nullptr, 10);
        QByteArray bytes(int(sizeof value), '\0');
        std::memcpy(bytes.data(), &value, sizeof value);
        return bytes;
    }
    default:
        return QByteArray();
    }
}
