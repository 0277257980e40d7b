/*
 * Holds the two output texts as bytes and converts them to and from text as Latin-1, in which each
 * byte is one character, so that no byte value is lost on the way. readXml() and writeBody() carry
 * them through the XML, lines() splits them for display by line, and merge() joins the headers of
 * replies whose texts are equal.
 */
#include "protocol/replies/rawoutputresponse.h"

#include "protocol/replies/responsecreators.h"
#include "protocol/replies/saxhandler.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("raw output", RawOutputResponse)

RawOutputResponse::RawOutputResponse()
    : Response(QStringLiteral("raw output"))
{
}

RawOutputResponse::~RawOutputResponse() = default;

void RawOutputResponse::setOutput(const QByteArray &output, const QByteArray &error)
{
    m_output = output;
    m_error = error;
}

void RawOutputResponse::appendLines(QList<RawOutputLine> *lines, const QString &channel,
                                    const QByteArray &text) const
{
    const QString all = QString::fromLatin1(text);
    int start = 0;
    // Each piece keeps its line break, and a last piece without one still counts: "a\nb" gives
    // "a\n" and "b", while "a\n" gives one line and an empty text none.
    while (start < all.size()) {
        const int end = all.indexOf(QLatin1Char('\n'), start);
        const int next = end < 0 ? all.size() : end + 1;
        lines->append(RawOutputLine{processes(), channel, all.mid(start, next - start)});
        start = next;
    }
}

QList<RawOutputLine> RawOutputResponse::lines() const
{
    QList<RawOutputLine> result;
    appendLines(&result, QStringLiteral("output"), m_output);
    appendLines(&result, QStringLiteral("error"), m_error);
    return result;
}

bool RawOutputResponse::merge(const Command *, Response *other)
{
    auto *that = dynamic_cast<RawOutputResponse *>(other);
    // Nothing has been changed when this refuses, so both replies can still be used separately.
    if (!that || that->m_output != m_output || that->m_error != m_error)
        return false;
    mergeFrom(*that);
    return true;
}

bool RawOutputResponse::usesStreamReader() const
{
    return true;
}

bool RawOutputResponse::readXml(QXmlStreamReader &reader, QString *)
{
    while (xmlNextChildElement(reader)) {
        // Each branch must leave the reader on the child's end element, as readElementText() does,
        // for the loop to go on with the next sibling.
        if (reader.name() == QLatin1String("output"))
            m_output = reader.readElementText().toLatin1();
        else if (reader.name() == QLatin1String("error"))
            m_error = reader.readElementText().toLatin1();
        else if (!xmlSkipToEndElement(reader))
            return false;
    }
    return true;
}

void RawOutputResponse::writeBody(QXmlStreamWriter &writer) const
{
    // An empty channel has no element, and reading such a reply leaves that channel's bytes as
    // they were.
    if (!m_output.isEmpty()) {
        writer.writeStartElement(QStringLiteral("output"));
        writer.writeCDATA(QString::fromLatin1(m_output));
        writer.writeEndElement();
    }
    if (!m_error.isEmpty()) {
        writer.writeStartElement(QStringLiteral("error"));
        writer.writeCDATA(QString::fromLatin1(m_error));
        writer.writeEndElement();
    }
}
