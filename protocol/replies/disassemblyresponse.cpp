#include "protocol/replies/disassemblyresponse.h"

#include "protocol/replies/responsecreators.h"
#include "protocol/replies/saxhandler.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("disassembly", DisassemblyResponse)

namespace {

const bool disassemblyTypesRegistered = [] {
    qRegisterMetaType<DisassemblyResponse::Instruction>("DisassemblyResponse::Instruction");
    qRegisterMetaType<QList<DisassemblyResponse::Instruction>>("QList<DisassemblyResponse::Instruction>");
    return true;
}();

// "0x" (lower case) and hexadecimal digits.
bool parseInstructionAddress(const QString &text, quint64 *address)
{
    if (!text.startsWith(QLatin1String("0x")))
        return false;
    const QString digits = text.mid(2);
    for (const QChar c : digits) {
        if (!isxdigit(c.toLatin1()) || c.unicode() > 0x7f)
            return false;
    }
    bool ok = false;
    *address = digits.toULongLong(&ok, 16);
    return ok;
}

// Hexadecimal pieces separated by single blanks; each gives its low byte.
bool parseInstructionBytes(const QString &text, QByteArray *bytes)
{
    const QStringList pieces = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    for (const QString &piece : pieces) {
        bool ok = !piece.isEmpty();
        for (const QChar c : piece)
            ok = ok && c.unicode() < 0x80 && isxdigit(c.toLatin1());
        const quint64 value = ok ? piece.toULongLong(&ok, 16) : 0;
        if (!ok)
            return false;
        bytes->append(char(value & 0xff));
    }
    return true;
}

} // namespace

DisassemblyResponse::DisassemblyResponse()
    : Response(QStringLiteral("disassembly"))
{
}

DisassemblyResponse::~DisassemblyResponse() = default;

bool DisassemblyResponse::usesStreamReader() const
{
    return true;
}

bool DisassemblyResponse::readInstruction(QXmlStreamReader &reader, Instruction *instruction)
{
    while (xmlNextChildElement(reader)) {
        const QStringRef name = reader.name();
        if (name == QLatin1String("address")) {
            if (!parseInstructionAddress(reader.readElementText(), &instruction->address))
                return false;
        } else if (name == QLatin1String("symbol")) {
            instruction->symbol = reader.readElementText();
        } else if (name == QLatin1String("bytes")) {
            if (!parseInstructionBytes(reader.readElementText(), &instruction->bytes))
                return false;
        } else if (name == QLatin1String("name")) {
            instruction->name = reader.readElementText();
        } else if (name == QLatin1String("operands")) {
            instruction->operands = reader.readElementText();
        } else if (!xmlSkipToEndElement(reader)) {
            return false;
        }
        if (reader.hasError())
            return false;
    }
    return !reader.hasError() && reader.isEndElement();
}

bool DisassemblyResponse::readXml(QXmlStreamReader &reader, QString *)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    if (attributes.hasAttribute(QLatin1String("bits"))) {
        bool ok = false;
        m_bits = attributes.value(QLatin1String("bits")).toInt(&ok, 10);
        if (!ok)
            return false;
    }
    while (xmlNextChildElement(reader)) {
        if (reader.name() == QLatin1String("instruction")) {
            Instruction instruction;
            if (!readInstruction(reader, &instruction))
                return false;
            m_instructions.append(instruction);
        } else if (!xmlSkipToEndElement(reader)) {
            return false;
        }
    }
    return !reader.hasError();
}

void DisassemblyResponse::writeBody(QXmlStreamWriter &writer) const
{
    if (m_bits != 0)
        writer.writeAttribute(QStringLiteral("bits"), QString::number(m_bits));
    for (const Instruction &instruction : m_instructions) {
        writer.writeStartElement(QStringLiteral("instruction"));
        writer.writeTextElement(QStringLiteral("address"), QStringLiteral("0x") + QString::number(instruction.address, 16));
        if (!instruction.symbol.isEmpty())
            writer.writeTextElement(QStringLiteral("symbol"), instruction.symbol);
        if (!instruction.bytes.isEmpty()) {
            QStringList pieces;
            for (const char byte : instruction.bytes)
                pieces << QString::asprintf("%02x", unsigned(quint8(byte)));
            writer.writeTextElement(QStringLiteral("bytes"), pieces.join(QLatin1Char(' ')));
        }
        writer.writeTextElement(QStringLiteral("name"), instruction.name);
        if (!instruction.operands.isEmpty())
            writer.writeTextElement(QStringLiteral("operands"), instruction.operands);
        writer.writeEndElement();
    }
}
