#include "profiler/data/metricsource.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "protocol/replies/saxhandler.h"

// Reading the children of "source".
struct MetricSourceXml {
    static QString text(QXmlStreamReader &reader)
    {
        return reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }

    static void setIfNull(QString *errorText, const QString &text)
    {
        if (errorText && errorText->isNull())
            *errorText = text;
    }

    // Warns about the element the reader stands on and skips it; false, with
    // the helper's error text, when its end cannot be reached.
    static bool skipUnexpected(QXmlStreamReader &reader, QString *errorText)
    {
        const QString name = reader.name().toString();
        qWarning("Skipping unexpected element: %s", qPrintable(name));
        QString skipError;
        if (xmlReadEndElement(reader, name, &skipError))
            return true;
        setIfNull(errorText, skipError);
        return false;
    }
};

MetricSource::MetricSource(const QString &id, const QString &sharedLibrary) : mId(id), mSharedLibrary(sharedLibrary)
{
}

MetricSource::~MetricSource() = default;

bool MetricSource::readXml(QXmlStreamReader &reader, QString *errorText)
{
    using Xml = MetricSourceXml;
    mPreload.clear();
    while (xmlNextChildElement(reader)) {
        const QString name = reader.name().toString();
        if (name == QLatin1String("sharedLibrary")) {
            mSharedLibrary = Xml::text(reader);
        } else if (name == QLatin1String("preload")) {
            mPreload.append(Xml::text(reader));
        } else if (name == QLatin1String("functions")) {
            while (xmlNextChildElement(reader)) {
                if (reader.name() == QLatin1String("start"))
                    mStart = Xml::text(reader);
                else if (reader.name() == QLatin1String("stop"))
                    mStop = Xml::text(reader);
                else if (!Xml::skipUnexpected(reader, errorText))
                    return false;
            }
        } else if (name == QLatin1String("data")) {
            QString dataError;
            if (!mData.readXml(reader, &dataError)) {
                Xml::setIfNull(errorText, dataError);
                return false;
            }
        } else if (!Xml::skipUnexpected(reader, errorText)) {
            return false;
        }
    }
    return true;
}

void MetricSource::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("source"));
    writer.writeAttribute(QStringLiteral("id"), mId);
    writer.writeTextElement(QStringLiteral("sharedLibrary"), mSharedLibrary);
    for (const QString &path : mPreload)
        writer.writeTextElement(QStringLiteral("preload"), path);
    writer.writeStartElement(QStringLiteral("functions"));
    writer.writeTextElement(QStringLiteral("start"), mStart);
    writer.writeTextElement(QStringLiteral("stop"), mStop);
    writer.writeEndElement();
    mData.writeXml(writer);
    writer.writeEndElement();
}

QVariantMap MetricSource::toVariantMap() const
{
    QVariantMap map{{QStringLiteral("id"), mId},
                    {QStringLiteral("sharedLibrary"), mSharedLibrary},
                    {QStringLiteral("preload"), mPreload},
                    {QStringLiteral("start"), mStart},
                    {QStringLiteral("stop"), mStop}};
    mData.writeProperties(map);
    return map;
}

MetricSource MetricSource::fromVariantMap(const QVariantMap &map)
{
    MetricSource source(map.value(QStringLiteral("id")).toString(),
                        map.value(QStringLiteral("sharedLibrary")).toString());
    source.mPreload = map.value(QStringLiteral("preload")).toStringList();
    source.mStart = map.value(QStringLiteral("start")).toString();
    source.mStop = map.value(QStringLiteral("stop")).toString();
    source.mData.readProperties(map);
    return source;
}
