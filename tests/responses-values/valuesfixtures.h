#pragma once

// The recorded replies of these tests, under tests/fixtures/responses-values,
// read through the reply factory with the helpers of replyfixtures.h.

#include "replyfixtures.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace ValuesFixtures {

inline QString text(const char *name)
{
    return ReplyReading::fixtureText(QStringLiteral("responses-values"), QString::fromLatin1(name));
}

template <typename T>
QExplicitlySharedDataPointer<T> fromFixture(const char *name)
{
    return ReplyReading::fromText<T>(text(name));
}

using ReplyReading::roundTrip;

// The XML text that a record writes with its writeXml().
template <typename T>
QString written(const T &record)
{
    QString xml;
    QXmlStreamWriter writer(&xml);
    record.writeXml(writer);
    return xml;
}

// A record of type T read with its readXml() from `xml` (its element first).
template <typename T>
bool readRecord(const QString &xml, T *record, QString *errorText = nullptr)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    QString error;
    const bool ok = record->readXml(reader, &error);
    if (errorText)
        *errorText = error;
    return ok;
}

} // namespace ValuesFixtures
