#pragma once

// Small readers and writers shared by the logbook's event kinds.

#include "protocol/replies/outputresponse.h"

#include <QString>
#include <QStringRef>
#include <QXmlStreamReader>

// The text of the element on which the reader stands (that of any child
// elements included, so that a foreign child raises no error); ends on its
// end tag.
inline QString logbookElementText(QXmlStreamReader &reader)
{
    return reader.readElementText(QXmlStreamReader::IncludeChildElements);
}

// Calls `onChild` with the name of every child element of the element on
// which the reader stands; `onChild` reads the child through its end tag.
// Ends on the element's own end tag, or where the reader met an error.
template <typename OnChild>
void forEachLogbookChild(QXmlStreamReader &reader, OnChild onChild)
{
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement)
            onChild(reader.name());
        else if (token == QXmlStreamReader::EndElement || token == QXmlStreamReader::Invalid)
            return;
    }
}

// A text as an XML document can carry it: characters that XML cannot hold
// (control characters other than tab and line feed) are left out, so that
// a written logbook always reads back.
inline QString logbookSafeText(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != 0x09 && u != 0x0A) || (u >= 0xD800 && u < 0xE000) || u >= 0xFFFE)
            return xmlSafeText(text);
    }
    return text;
}
