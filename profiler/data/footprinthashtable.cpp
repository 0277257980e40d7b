/*
 * Builds, merges, reads and writes the table that leads from a footprint's key back to its labels.
 * Keys made here come from footprintKey(), while a table read from XML keeps the keys stated in
 * the file without computing them again. Inserting and merging leave a present key alone, whereas
 * reading replaces it. The reader is driven by the counts that the writer stores, so both
 * functions must agree on element names, attribute names and nesting.
 */
#include "profiler/data/footprinthashtable.h"

#include "protocol/replies/saxhandler.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

const QString tableElement = QStringLiteral("footprints_hash_table");
const QString entryElement = QStringLiteral("footprint_hash_entry");
const QString labelElement = QStringLiteral("label");
// Used on two elements: on the table it counts the entries, on an entry it counts the labels.
const QString entryCountAttribute = QStringLiteral("num_entries");

// Returns false so that a caller can report and leave in one statement; a null error pointer drops
// the text.
bool failWith(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// One entry: its labels, each nested in the one before.
bool readFootprintEntry(FootprintHashTable &table, QXmlStreamReader &reader, QString *error)
{
    if (!reader.isStartElement() || reader.name() != entryElement) {
        return failWith(error, FootprintHashTableTexts::tr("Not in a footprint XML element: \"%1\"")
                                   .arg(reader.name().toString()));
    }
    // Taken before the reader moves on, because reader.attributes() speaks of the current element
    // only.
    const QXmlStreamAttributes attributes = reader.attributes();
    const int labelCount = attributes.value(entryCountAttribute).toInt();
    const quint64 key = attributes.value(QLatin1String("hash")).toULongLong(nullptr, 16);
    QStringList labels;
    for (int i = 0; i < labelCount; ++i) {
        xmlNextChildElement(reader);
        if (!reader.isStartElement() || reader.name() != labelElement) {
            return failWith(error, FootprintHashTableTexts::tr("Not in a footprint label XML element: \"%1\"")
                                       .arg(reader.name().toString()));
        }
        labels.append(reader.attributes().value(QLatin1String("name")).toString());
    }
    // The labels are nested, so their end tags follow one another after the innermost: for "a" and
    // "b" two label ends come before the end of the entry.
    for (int i = 0; i < labelCount; ++i) {
        if (!xmlReadEndElement(reader, labelElement, error))
            return false;
    }
    // Stored before the entry's own end tag is checked, so an entry that fails just there is
    // already in the table.
    table.insert(key, labels);
    return xmlReadEndElement(reader, entryElement, error);
}

} // namespace

quint64 footprintKey(const QStringList &labels)
{
    quint64 hash = 14695981039346656037ULL;
    for (const QString &label : labels) {
        const QByteArray bytes = label.toUtf8();
        for (const char byte : bytes) {
            // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would otherwise be
            // sign-extended and flip the upper 56 bits too.
            hash ^= quint8(byte);
            hash *= 1099511628211ULL;
        }
    }
    return hash;
}

quint64 insertFootprint(FootprintHashTable &table, const QStringList &labels)
{
    const quint64 key = footprintKey(labels);
    if (!table.contains(key))
        table.insert(key, labels);
    return key;
}

void mergeFootprintHashTables(FootprintHashTable &target, const FootprintHashTable &source)
{
    for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
        if (!target.contains(it.key()))
            target.insert(it.key(), it.value());
    }
}

int countFootprintLabels(const FootprintHashTable &table)
{
    QSet<QString> labels;
    for (const QStringList &entry : table)
        for (const QString &label : entry)
            labels.insert(label);
    return labels.size();
}

// The reader must stand on the table's start element, and on success it has consumed the matching
// end element. A missing count reads as 0 and gives no entries.
bool readFootprintHashTable(FootprintHashTable &table, QXmlStreamReader &reader, QString *error)
{
    if (reader.name() != tableElement) {
        return failWith(error, FootprintHashTableTexts::tr("Not in a footprints hash table XML element: \"%1\"")
                                   .arg(reader.name().toString()));
    }
    const int entryCount = reader.attributes().value(entryCountAttribute).toInt();
    for (int i = 0; i < entryCount; ++i) {
        xmlNextChildElement(reader);
        if (!readFootprintEntry(table, reader, error))
            return false;
    }
    return xmlReadEndElement(reader, tableElement, error);
}

void writeFootprintHashTable(const FootprintHashTable &table, QXmlStreamWriter &writer)
{
    writer.writeStartElement(tableElement);
    writer.writeAttribute(entryCountAttribute, QString::number(table.size()));
    // In the order of the keys, not of the hash: a table read back is
    // written as it was.
    QList<quint64> keys = table.keys();
    std::sort(keys.begin(), keys.end());
    for (const quint64 key : qAsConst(keys)) {
        const QStringList labels = table.value(key);
        writer.writeStartElement(entryElement);
        writer.writeAttribute(QStringLiteral("hash"), QString::number(key, 16));
        writer.writeAttribute(entryCountAttribute, QString::number(labels.size()));
        for (const QString &label : labels) {
            writer.writeStartElement(labelElement);
            writer.writeAttribute(QStringLiteral("name"), label);
        }
        // Closed only after all labels have been opened; closing each one inside the loop above
        // would make them siblings, which readFootprintEntry() does not accept.
        for (int i = 0; i < labels.size(); ++i)
            writer.writeEndElement();
        writer.writeEndElement();
    }
    writer.writeEndElement();
}
