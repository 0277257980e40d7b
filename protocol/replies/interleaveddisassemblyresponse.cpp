#include "protocol/replies/interleaveddisassemblyresponse.h"

#include "protocol/replies/responsecreators.h"
#include "protocol/replies/saxhandler.h"

#include <QRegExp>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("interleaved disassembly", InterleavedDisassemblyResponse)

InterleavedDisassemblyResponse::InterleavedDisassemblyResponse()
    : Response(QStringLiteral("interleaved disassembly"))
{
}

InterleavedDisassemblyResponse::~InterleavedDisassemblyResponse() = default;

bool InterleavedDisassemblyResponse::usesStreamReader() const
{
    return true;
}

void InterleavedDisassemblyResponse::appendLine(const QString &line)
{
    if (line.isEmpty())
        return;
    m_text += line;
    m_text += QLatin1Char('\n');
}

QString InterleavedDisassemblyResponse::lineAddressText(const QString &line)
{
    QRegExp pattern(QStringLiteral("(\\s*)?(=>\\s?)?((\\s*)?((0x[0-9a-f]+)?[\\d]*)*)"), Qt::CaseSensitive,
                    QRegExp::RegExp);
    if (pattern.indexIn(line, 0) < 0)
        return QString();
    return pattern.cap(3).simplified().remove(QLatin1Char(' '));
}

quint64 InterleavedDisassemblyResponse::parseAddress(const QString &text)
{
    QString digits = text;
    digits.remove(QStringLiteral("0x"));
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok, 16);
    return ok ? value : 0;
}

bool InterleavedDisassemblyResponse::readXml(QXmlStreamReader &reader, QString *)
{
    while (xmlNextChildElement(reader)) {
        if (reader.name() == QLatin1String("instruction"))
            appendLine(reader.readElementText());
        else if (reader.name() == QLatin1String("filename"))
            m_filename = reader.readElementText();
        else if (!xmlSkipToEndElement(reader))
            return false;
    }
    return !reader.hasError();
}

void InterleavedDisassemblyResponse::writeBody(QXmlStreamWriter &writer) const
{
    writer.writeTextElement(QStringLiteral("filename"), m_filename);
    const QStringList lines = m_text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        writer.writeTextElement(QStringLiteral("instruction"), line);
}
