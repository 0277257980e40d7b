/*
 * Turns a raw queue record into a message and moves messages to and from XML. The constructor
 * copies the numbers and joins the record's text lines. toElement() writes and fromDocument()
 * reads the same element names, the integer ones through the shared intFields table. When reading,
 * children may come in any order, unknown ones are passed over, and a field whose child is missing
 * keeps the value it had.
 */
#include "protocol/replies/queuedmessage.h"

#include <QDomDocument>
#include <QDomElement>

#include <cstring>

namespace {

// The integer fields after "pointer", in the order they are written.
struct IntField
{
    const char *element;
    int QueuedMessage::*field;
};

// Serves both directions: a new entry is written and read with no further code, and the order here
// is the order in the XML.
const IntField intFields[] = {
    { "from_local_rank", &QueuedMessage::fromLocalRank },
    { "from_global_rank", &QueuedMessage::fromGlobalRank },
    { "to_local_rank", &QueuedMessage::toLocalRank },
    { "to_global_rank", &QueuedMessage::toGlobalRank },
    { "tag", &QueuedMessage::tag },
    { "length", &QueuedMessage::length },
    { "status", &QueuedMessage::status },
    { "actual_local_rank", &QueuedMessage::actualLocalRank },
    { "actual_global_rank", &QueuedMessage::actualGlobalRank },
    { "actual_tag", &QueuedMessage::actualTag },
    { "actual_length", &QueuedMessage::actualLength },
    { "system_buffer", &QueuedMessage::systemBuffer },
};

// Gives 31 for both "0x1f" and "31"; text that is no number, or too large for 64 bits, gives 0.
quint64 readPointer(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return trimmed.mid(2).toULongLong(nullptr, 16);
    return trimmed.toULongLong(nullptr, 10);
}

QString pointerText(quint64 pointer)
{
    return QStringLiteral("0x") + QString::number(pointer, 16);
}

void appendTextElement(QDomDocument &document, QDomElement &parent, const QString &name, const QString &text)
{
    QDomElement element = document.createElement(name);
    element.appendChild(document.createTextNode(text));
    parent.appendChild(element);
}

} // namespace

// The sender's ranks come from the caller, global before local, which is the reverse of the member
// order; two swapped ints would compile unnoticed.
QueuedMessage::QueuedMessage(const PendingOperationRecord &record, int messageType, const QString &communicatorName,
                             int fromGlobal, int fromLocal)
    : pointer(quint64(quint32(record.bufferAddress))),
      communicator(communicatorName),
      type(messageType),
      fromLocalRank(fromLocal),
      fromGlobalRank(fromGlobal),
      toLocalRank(record.toLocalRank),
      toGlobalRank(record.toGlobalRank),
      tag(record.tag),
      length(record.length),
      status(record.status),
      systemBuffer(record.systemBuffer)
{
    // The actual values are taken only for a status above Pending; otherwise they keep their
    // default of 0.
    if (record.status > 0) {
        actualLocalRank = record.actualLocalRank;
        actualGlobalRank = record.actualGlobalRank;
        actualTag = record.actualTag;
        actualLength = record.actualLength;
    }
    QString lines;
    for (const auto &line : record.lines) {
        // A line may fill all 64 bytes without a terminating zero, so the length is bounded by
        // strnlen() rather than found by the conversion.
        const QString piece = QString::fromLocal8Bit(line, int(strnlen(line, PendingOperationRecord::LineLength)));
        // The first empty line ends the text, even if later ones are filled: "a", "b", "", "c"
        // gives "a b" once the last space is trimmed.
        if (piece.isEmpty())
            break;
        lines += piece + QLatin1Char(' ');
    }
    text = lines.trimmed();
}

QString QueuedMessage::statusText() const
{
    switch (status) {
    case Pending:
        return tr("Pending");
    case Matched:
        return tr("Matched");
    case Complete:
        return tr("Complete");
    default:
        return tr("Invalid status");
    }
}

// Not translated, unlike statusText(), because toElement() writes these words and fromDocument()
// compares against them.
QString QueuedMessage::typeName(int type)
{
    switch (type) {
    case Send:
        return QStringLiteral("Send");
    case Receive:
        return QStringLiteral("Receive");
    case Unexpected:
        return QStringLiteral("Unexpected");
    default:
        return QStringLiteral("Unknown");
    }
}

bool QueuedMessage::fromDocument(const QDomElement &element)
{
    if (element.tagName() != QLatin1String("message"))
        return false;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString name = child.tagName();
        const QString value = child.text();
        if (name == QLatin1String("type")) {
            const QByteArray word = value.toLatin1();
            // Any other word is taken as Unexpected, so a type written as "Unknown" does not come
            // back as its old number.
            type = word == "Send" ? Send : word == "Receive" ? Receive : Unexpected;
        } else if (name == QLatin1String("communicator")) {
            communicator = value;
        } else if (name == QLatin1String("text")) {
            text = value;
        } else if (name == QLatin1String("pointer")) {
            pointer = readPointer(value);
        } else {
            for (const IntField &field : intFields) {
                if (name == QLatin1String(field.element)) {
                    // Text that is no decimal int sets the field to 0 and does not fail the read.
                    this->*field.field = value.toInt(nullptr, 10);
                    break;
                }
            }
        }
    }
    return true;
}

QDomElement QueuedMessage::toElement(QDomDocument &document) const
{
    QDomElement message = document.createElement(QStringLiteral("message"));
    appendTextElement(document, message, QStringLiteral("type"), typeName(type));
    appendTextElement(document, message, QStringLiteral("communicator"), communicator);
    appendTextElement(document, message, QStringLiteral("text"), text);
    appendTextElement(document, message, QStringLiteral("pointer"), pointerText(pointer));
    for (const IntField &field : intFields)
        appendTextElement(document, message, QLatin1String(field.element), QString::number(this->*field.field));
    return message;
}

// The caller owns the returned document and has to delete it.
QDomDocument *QueuedMessage::toDocument() const
{
    auto *document = new QDomDocument;
    document->appendChild(toElement(*document));
    return document;
}
