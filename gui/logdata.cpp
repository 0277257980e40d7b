#include "gui/logdata.h"

#include "gui/logbookxml.h"
#include "gui/variableofflinemap.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QPixmap>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const char *const logDataWords[] = {"Unknown", "Stacks", "CurrentStack", "Locals", "Evaluate", "VariablesForStacks"};
const char *const logDataTitles[] = {QT_TRANSLATE_NOOP("LogData", "Unknown"),
                                     QT_TRANSLATE_NOOP("LogData", "Stacks"),
                                     QT_TRANSLATE_NOOP("LogData", "Current Stack"),
                                     QT_TRANSLATE_NOOP("LogData", "Locals"),
                                     QT_TRANSLATE_NOOP("LogData", "Evaluate"),
                                     QT_TRANSLATE_NOOP("LogData", "Variables for Stacks")};
constexpr int logDataKindCount = int(sizeof logDataWords / sizeof *logDataWords);

bool logDataKindInTable(int kind)
{
    return kind >= 0 && kind < logDataKindCount;
}

void writeOfflineMap(QXmlStreamWriter &writer, const VariableOfflineMap &map)
{
    writer.writeStartElement(QStringLiteral("map"));
    for (const auto &entry : map.entries()) {
        writer.writeStartElement(QStringLiteral("value"));
        writer.writeAttribute(QStringLiteral("key"), logbookSafeText(entry.first));
        // A leaf's value is its text; without it an evaluated expression
        // would reopen from a file with no values at all.
        if (entry.second.entries().isEmpty())
            writer.writeTextElement(QStringLiteral("string"), logbookSafeText(entry.second.text()));
        else
            writeOfflineMap(writer, entry.second);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

QVariant readLogDataList(QXmlStreamReader &reader)
{
    QVariantList list;
    forEachLogbookChild(reader, [&](const QStringRef &name) { list << LogData::readValue(name.toString(), reader); });
    return list;
}

QVariant readLogDataMap(QXmlStreamReader &reader)
{
    QVariantMap map;
    QString key;
    // A "value" element names the key of the values inside it; the values
    // are read wherever they stand below the map.
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (reader.name() == QLatin1String("value")) {
                key = reader.attributes().value(QLatin1String("key")).toString();
                ++depth;
                continue;
            }
            const QVariant value = LogData::readValue(reader.name().toString(), reader);
            if (value.isValid())
                map.insert(key, value);
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 0)
                break;
            --depth;
        } else if (token == QXmlStreamReader::Invalid) {
            break;
        }
    }
    return map;
}

} // namespace

LogData::LogData()
{
    setElementName(QStringLiteral("data-event"));
}

LogData::LogData(int kind, const QVariant &value, const ProcessSet &ranks)
    : LogbookEvent(ranks), m_kind(kind), m_value(value)
{
    setElementName(QStringLiteral("data-event"));
}

LogbookEvent *LogData::clone() const
{
    return new LogData(*this);
}

void LogData::accept(Visitor &visitor) const
{
    visitor.visit(this);
}

QString LogData::kindTitle() const
{
    return kindTitle(m_kind);
}

QString LogData::kindName(int kind)
{
    return QString::fromLatin1(logDataWords[logDataKindInTable(kind) ? kind : Unknown]);
}

QString LogData::kindTitle(int kind)
{
    return QCoreApplication::translate("LogData", logDataTitles[logDataKindInTable(kind) ? kind : Unknown]);
}

void LogData::writeAttributes(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeAttributes(writer);
    writer.writeAttribute(QStringLiteral("type"), QString::number(m_kind));
}

void LogData::writeElements(QXmlStreamWriter &writer) const
{
    LogbookEvent::writeElements(writer);
    writer.writeStartElement(kindName(m_kind));
    writeValue(writer, m_value);
    writer.writeEndElement();
}

void LogData::readAttributes(const QXmlStreamAttributes &attributes)
{
    LogbookEvent::readAttributes(attributes);
    m_kind = attributes.value(QLatin1String("type")).toInt(nullptr, 10);
}

bool LogData::readElement(const QString &name, QXmlStreamReader &reader)
{
    if (LogbookEvent::readElement(name, reader))
        return true;
    bool known = false;
    for (const char *word : logDataWords)
        known = known || name == QLatin1String(word);
    if (!known)
        return false;
    forEachLogbookChild(reader, [&](const QStringRef &child) { m_value = readValue(child.toString(), reader); });
    return true;
}

void LogData::writeValue(QXmlStreamWriter &writer, const QVariant &value)
{
    const int type = value.userType();
    if (type == QMetaType::QString) {
        writer.writeTextElement(QStringLiteral("string"), logbookSafeText(value.toString()));
    } else if (type == QMetaType::QPixmap) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        value.value<QPixmap>().save(&buffer, "PNG");
        writer.writeTextElement(QStringLiteral("pixmap"), QString::fromLatin1(png.toBase64()));
    } else if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        writer.writeStartElement(QStringLiteral("list"));
        for (const QVariant &item : value.toList())
            writeValue(writer, item);
        writer.writeEndElement();
    } else if (type == QMetaType::QVariantMap) {
        writer.writeStartElement(QStringLiteral("map"));
        const QVariantMap map = value.toMap();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            writer.writeStartElement(QStringLiteral("value"));
            writer.writeAttribute(QStringLiteral("key"), logbookSafeText(it.key()));
            writeValue(writer, it.value());
            writer.writeEndElement();
        }
        writer.writeEndElement();
    } else if (type == qMetaTypeId<VariableOfflineMap>()) {
        writeOfflineMap(writer, value.value<VariableOfflineMap>());
    }
}

QVariant LogData::readValue(const QString &name, QXmlStreamReader &reader)
{
    if (name == QLatin1String("string"))
        return logbookElementText(reader);
    if (name == QLatin1String("pixmap")) {
        QPixmap pixmap;
        pixmap.loadFromData(QByteArray::fromBase64(logbookElementText(reader).toLatin1()), "PNG");
        return pixmap;
    }
    if (name == QLatin1String("list"))
        return readLogDataList(reader);
    if (name == QLatin1String("map"))
        return readLogDataMap(reader);
    reader.skipCurrentElement();
    return QVariant();
}
