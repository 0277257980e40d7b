#include "profiler/data/metric.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>

#include "protocol/replies/saxhandler.h"

namespace {

const char *const keyIndex = "index";
const char *const keyId = "id";
const char *const keyDisplayName = "displayName";
const char *const keyDescription = "description";
const char *const keyEnabled = "enabled";
const char *const keyEnabledValue = "enabled_value";

// Children of "metric" and of "display" that hold what this record does not
// keep: passed over without a warning.
const QSet<QString> &otherMetricChildren()
{
    static const QSet<QString> names{
        QStringLiteral("units"),  QStringLiteral("derivative"), QStringLiteral("dataType"),
        QStringLiteral("domain"), QStringLiteral("sparse"),     QStringLiteral("backfill"),
        QStringLiteral("data"),   QStringLiteral("onePerNode"), QStringLiteral("configFile")};
    return names;
}

const QSet<QString> &otherDisplayChildren()
{
    static const QSet<QString> names{QStringLiteral("type"),
                                     QStringLiteral("displayFactor"),
                                     QStringLiteral("displayUnits"),
                                     QStringLiteral("autoDisplayFactor"),
                                     QStringLiteral("significantFigures"),
                                     QStringLiteral("decimalPlaces"),
                                     QStringLiteral("colour"),
                                     QStringLiteral("widgetColour"),
                                     QStringLiteral("bytesInSI"),
                                     QStringLiteral("normalizePercentagesToCoresPerProcess"),
                                     QStringLiteral("accumulate"),
                                     QStringLiteral("clampPercentages"),
                                     QStringLiteral("rel")};
    return names;
}

QString elementText(QXmlStreamReader &reader)
{
    return reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
}

// Warns about an element nobody expects and skips it; false (with the
// helper's error text) when its end cannot be reached.
bool skipUnexpected(QXmlStreamReader &reader, const char *prefix, QString *errorText)
{
    const QString name = reader.name().toString();
    qWarning("%s%s:%d: Skipping unexpected element: %s", prefix, qPrintable(xmlReaderFileName(reader)),
             int(reader.lineNumber()), qPrintable(name));
    QString skipError;
    if (xmlReadEndElement(reader, name, &skipError))
        return true;
    if (errorText && errorText->isNull())
        *errorText = skipError;
    return false;
}

} // namespace

QString xmlReaderFileName(const QXmlStreamReader &reader)
{
    if (const QFile *file = qobject_cast<const QFile *>(reader.device()))
        return file->fileName();
    return QStringLiteral("<unknown>");
}

Metric::Metric() : Metric(QString(), 0) {}

Metric::Metric(const QString &id, int index)
    : mIndex(index), mId(id), mEnabled(QStringLiteral("default_yes")), mEnabledValue(true)
{
}

Metric::~Metric() = default;

void Metric::setEnabled(bool on)
{
    if (on && isNeverDisplayed())
        return;
    if (!on && isAlwaysEnabled())
        return;
    mEnabledValue = on;
}

bool Metric::readXml(QXmlStreamReader &reader, QString *errorText)
{
    // A "source" element is no boundary: its children count as children of
    // the metric.
    int sourceDepth = 0;
    for (;;) {
        if (!xmlNextChildElement(reader)) {
            if (sourceDepth > 0 && reader.isEndElement() && reader.name() == QLatin1String("source")) {
                --sourceDepth;
                continue;
            }
            break;
        }
        const QString name = reader.name().toString();
        if (name == QLatin1String("display")) {
            if (!readDisplayXml(reader, errorText))
                return false;
        } else if (name == QLatin1String("enabled")) {
            const QString mode = elementText(reader);
            if (mode == QLatin1String("always") || mode == QLatin1String("default_yes"))
                mEnabledValue = true;
            else if (mode == QLatin1String("never") || mode == QLatin1String("default_no"))
                mEnabledValue = false;
            else
                return false;
            mEnabled = mode;
        } else if (name == QLatin1String("source")) {
            ++sourceDepth;
        } else if (otherMetricChildren().contains(name)) {
            if (!xmlSkipToEndElement(reader))
                break;
        } else if (!skipUnexpected(reader, "", errorText)) {
            return false;
        }
    }
    return true;
}

bool Metric::readDisplayXml(QXmlStreamReader &reader, QString *errorText)
{
    while (xmlNextChildElement(reader)) {
        const QString name = reader.name().toString();
        if (name == QLatin1String("description")) {
            mDescription = elementText(reader);
        } else if (name == QLatin1String("displayName")) {
            mDisplayName = elementText(reader);
        } else if (otherDisplayChildren().contains(name)) {
            if (!xmlSkipToEndElement(reader))
                break;
        } else if (!skipUnexpected(reader, "Orq: ", errorText)) {
            return false;
        }
    }
    return true;
}

QVariantMap Metric::toVariantMap() const
{
    QVariantMap map = mOtherFields;
    map.insert(QLatin1String(keyIndex), QString::number(mIndex));
    map.insert(QLatin1String(keyId), mId);
    map.insert(QLatin1String(keyDisplayName), mDisplayName);
    map.insert(QLatin1String(keyDescription), mDescription);
    map.insert(QLatin1String(keyEnabled), mEnabled);
    map.insert(QLatin1String(keyEnabledValue), mEnabledValue);
    return map;
}

Metric Metric::fromVariantMap(const QVariantMap &map)
{
    Metric metric(map.value(QLatin1String(keyId)).toString(), int(map.value(QLatin1String(keyIndex)).toUInt()));
    metric.mDisplayName = map.value(QLatin1String(keyDisplayName)).toString();
    metric.mDescription = map.value(QLatin1String(keyDescription)).toString();
    metric.mEnabled = map.value(QLatin1String(keyEnabled)).toString();
    metric.mEnabledValue = map.value(QLatin1String(keyEnabledValue)).toBool();
    metric.mOtherFields = map;
    for (const char *key : {keyIndex, keyId, keyDisplayName, keyDescription, keyEnabled, keyEnabledValue})
        metric.mOtherFields.remove(QLatin1String(key));
    return metric;
}
