/*
 * Converts a metric between its fields, the XML of a "metric" element and a flat variant map. To
 * read XML, readXml() loops over the child elements and looks each name up in a table of reader
 * functions; a "display" child is handed to readDisplayXml(), which works the same way with a
 * table of its own. A reader function has to leave the stream at the end of its element, because
 * the loop goes on from there. A false result stops the reading and leaves the fields read so far
 * in the metric. The map form is driven by two tables of keys and member pointers that both
 * directions share.
 */
#include "profiler/data/metric.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <vector>

#include "protocol/replies/saxhandler.h"

// The fields as the variant map names them.
struct Metric::Fields {
    // Pairs a map key with a pointer to a member, so one loop can read or write that field on
    // whichever metric the pointer is applied to.
    struct TextField {
        const char *key;
        QString Metric::*field;
    };

    struct FlagField {
        const char *key;
        bool Metric::*field;
    };

    // Both toVariantMap() and fromVariantMap() walk this table, and operator== compares the
    // resulting maps. A text field that is neither listed here nor handled by hand in those two
    // would be lost on the way through the map and ignored in comparisons.
    static const std::vector<TextField> &texts()
    {
        static const std::vector<TextField> fields{
            {"type", &Metric::mType},
            {"units", &Metric::mUnits},
            {"displayName", &Metric::mDisplayName},
            {"displayUnits", &Metric::mDisplayUnits},
            {"dataType", &Metric::mDataType},
            {"description", &Metric::mDescription},
            {"sourceId", &Metric::mSourceId},
            {"functionName", &Metric::mFunctionName},
            {"initFunctionName", &Metric::mInitFunctionName},
            {"customData", &Metric::mCustomData},
            {"domain", &Metric::mDomain},
            {"enabled", &Metric::mEnabled},
            {"colour", &Metric::mColour},
            {"widgetColour", &Metric::mWidgetColour},
            {"rel_integral", &Metric::mRelIntegral},
            {"file", &Metric::mConfigFile},
            {"env", &Metric::mConfigEnv},
        };
        return fields;
    }

    // Flags share one map with the texts, so their keys must differ: "enabled" holds the mode as
    // text, "enabled_value" the current state, which may have been switched away from the mode's
    // default.
    static const std::vector<FlagField> &flags()
    {
        static const std::vector<FlagField> fields{
            {"divideBySampleTime", &Metric::mDivideBySampleTime},
            {"backfill", &Metric::mBackfill},
            {"sparse", &Metric::mSparse},
            {"onePerNode", &Metric::mOnePerNode},
            {"enabled_value", &Metric::mEnabledValue},
            {"autoDisplayFactor", &Metric::mAutoDisplayFactor},
            {"bytesInSI", &Metric::mBytesInSI},
            {"normalizePercentagesToCoresPerProcess", &Metric::mNormalizePercentagesToCoresPerProcess},
            {"clampPercentages", &Metric::mClampPercentages},
            {"accumulate", &Metric::mAccumulate},
        };
        return fields;
    }
};

// Reading the children of "metric" and "display".
struct Metric::Xml {
    using ChildReader = bool (*)(Metric &, QXmlStreamReader &, QString *);

    // Moves the reader on to the element's end. Nested elements add their text instead of raising
    // a stream error: "a" followed by a child holding "b" gives "ab".
    static QString elementText(QXmlStreamReader &reader)
    {
        return reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }

    // Keeps the first error when several are met. The test is for null, not for empty, so a caller
    // has to pass a null string to receive a message; a null pointer means no text is wanted.
    static void setIfNull(QString *errorText, const QString &text)
    {
        if (errorText && errorText->isNull())
            *errorText = text;
    }

    static QString boolText(bool value)
    {
        return value ? QStringLiteral("true") : QStringLiteral("false");
    }

    // Rounds to six significant digits and switches to an exponent for large or small values:
    // 1234567 gives "1.23457e+06" and 0.000001 gives "1e-06". Equality of metrics also works on
    // this text.
    static QString factorText(double factor)
    {
        return QString::number(factor, 'g', 6);
    }

    // Warns about an element nobody expects and skips it; false (with the
    // helper's error text) when its end cannot be reached.
    static bool skipUnexpected(QXmlStreamReader &reader, const char *prefix, QString *errorText)
    {
        // Copied before the reader moves on, because the reader only hands out a view of the name;
        // the copy is needed again to find the matching end.
        const QString name = reader.name().toString();
        qWarning("%s%s:%d: Skipping unexpected element: %s", prefix, qPrintable(xmlReaderFileName(reader)),
                 int(reader.lineNumber()), qPrintable(name));
        QString skipError;
        if (xmlReadEndElement(reader, name, &skipError))
            return true;
        setIfNull(errorText, skipError);
        return false;
    }

    // Reads a "true" or "false" text into the flag; false, with the error text,
    // for any other text.
    static bool readFlagText(const QString &text, const QString &name, bool &flag, QString *errorText)
    {
        // A separate text is used because parseBoolText() overwrites the one it is given, while an
        // earlier message in errorText must stay. The match is exact, so "True" or "1" fails and
        // leaves the flag as it was.
        QString error;
        switch (Metric::parseBoolText(text, name, &error)) {
        case 1:
            flag = true;
            return true;
        case 0:
            flag = false;
            return true;
        default:
            setIfNull(errorText, error);
            return false;
        }
    }

    // There is one table per level. "type", for example, is known only inside "display"; directly
    // under "metric" it is skipped with a warning.
    static const QHash<QString, ChildReader> &metricChildren();
    static const QHash<QString, ChildReader> &displayChildren();

    // Children that hold a plain text, a "true"/"false" flag named as the
    // element, or an unsigned number (0 when it does not parse).
    template <QString Metric::*field>
    static bool text(Metric &metric, QXmlStreamReader &reader, QString *)
    {
        metric.*field = elementText(reader);
        return true;
    }

    // Taking the member as a template argument makes each instance a plain function that fits
    // ChildReader and can be stored in the tables, which a capturing lambda could not.
    template <bool Metric::*field>
    static bool flag(Metric &metric, QXmlStreamReader &reader, QString *errorText)
    {
        const QString name = reader.name().toString();
        return readFlagText(elementText(reader), name, metric.*field, errorText);
    }

    template <quint32 Metric::*field>
    static bool count(Metric &metric, QXmlStreamReader &reader, QString *)
    {
        // An empty, negative or non-numeric text is no error here: the resulting 0 replaces the
        // default of 3 figures or 2 places.
        metric.*field = elementText(reader).toUInt();
        return true;
    }

    // Sets the mode and the state together: "default_no" is stored as the mode and turns the state
    // off. The state is assigned directly because setEnabled() would judge by the mode held
    // before. An unknown mode changes neither and fails without a message.
    static bool readEnabled(Metric &metric, QXmlStreamReader &reader, QString *)
    {
        const QString mode = elementText(reader);
        if (mode == QLatin1String("always") || mode == QLatin1String("default_yes"))
            metric.mEnabledValue = true;
        else if (mode == QLatin1String("never") || mode == QLatin1String("default_no"))
            metric.mEnabledValue = false;
        else
            return false;
        metric.mEnabled = mode;
        return true;
    }

    static bool readDomain(Metric &metric, QXmlStreamReader &reader, QString *errorText)
    {
        // Stored before it is checked, so after a failure the metric holds the refused text.
        metric.mDomain = elementText(reader);
        if (domainKinds().contains(metric.mDomain))
            return true;
        setIfNull(errorText, tr("The following is not a valid custom metric domain: %1").arg(metric.mDomain));
        return false;
    }

    // The attributes of "source"; its children are read by the caller as
    // children of the metric.
    static bool readSourceAttributes(Metric &metric, QXmlStreamReader &reader, QString *errorText)
    {
        // The reader stays on the start of "source", so that readXml() can go on to the children
        // inside it. Backfill is accepted only as a child element, and as an attribute it ends the
        // reading.
        const QXmlStreamAttributes attributes = reader.attributes();
        if (attributes.hasAttribute(QLatin1String("backfill"))) {
            setIfNull(errorText, tr("Invalid backfill attribute"));
            return false;
        }
        // A missing attribute reads as an empty text and replaces the earlier value for these
        // three. The flag and the custom data below change only when their attribute is present.
        metric.mSourceId = attributes.value(QLatin1String("ref")).toString().trimmed();
        metric.mFunctionName = attributes.value(QLatin1String("functionName")).toString().trimmed();
        metric.mInitFunctionName = attributes.value(QLatin1String("initFunctionName")).toString().trimmed();
        // Attribute text is not trimmed before this test, unlike element text, so "true" with a
        // space beside it is refused.
        if (attributes.hasAttribute(QLatin1String("divideBySampleTime"))
            && !readFlagText(attributes.value(QLatin1String("divideBySampleTime")).toString(),
                             QStringLiteral("divideBySampleTime"), metric.mDivideBySampleTime, errorText))
            return false;
        if (attributes.hasAttribute(QLatin1String("customData")))
            metric.mCustomData = attributes.value(QLatin1String("customData")).toString();
        return true;
    }

    static bool readConfigFile(Metric &metric, QXmlStreamReader &reader, QString *errorText)
    {
        const QXmlStreamAttributes attributes = reader.attributes();
        if (attributes.hasAttribute(QLatin1String("file")))
            metric.mConfigFile = attributes.value(QLatin1String("file")).toString();
        if (attributes.hasAttribute(QLatin1String("env"))) {
            // The name of the variable is kept, not the path, and only if the path exists at this
            // moment. An unset or empty variable is passed over silently, a path that does not
            // exist gives a warning, and neither fails the reading.
            const QString variable = attributes.value(QLatin1String("env")).toString();
            const QString path = QFile::decodeName(qgetenv(variable.toLocal8Bit().constData()));
            if (!path.isEmpty()) {
                if (QFile::exists(path))
                    metric.mConfigEnv = variable;
                else
                    qWarning("%s:%d: configFile attribute '%s' invalid: file '%s' not found",
                             qPrintable(xmlReaderFileName(reader)), int(reader.lineNumber()), "env",
                             qPrintable(path));
            }
        }
        // Everything of use is in the attributes, but the element still has to be finished so that
        // the loop continues with its next sibling.
        if (xmlSkipToEndElement(reader))
            return true;
        setIfNull(errorText, tr("failed to read configFile end element"));
        return false;
    }

    static bool readRel(Metric &metric, QXmlStreamReader &reader, QString *errorText)
    {
        const QXmlStreamAttributes attributes = reader.attributes();
        const QString type = attributes.value(QLatin1String("type")).toString().trimmed();
        const QString name = attributes.value(QLatin1String("name")).toString().trimmed();
        // An unknown type sets the error text without failing, so callers must go by the returned
        // value and not by whether a text is set.
        if (type == QLatin1String("integral"))
            metric.mRelIntegral = name;
        else
            setIfNull(errorText, tr("unknown rel type '%1'").arg(type));
        if (xmlSkipToEndElement(reader))
            return true;
        setIfNull(errorText, tr("failed to read rel end element"));
        return false;
    }

    static bool readColour(Metric &metric, QXmlStreamReader &reader, QString *)
    {
        metric.mColour = elementText(reader);
        // The plain colour serves as the widget colour until one is given. Either order works: an
        // earlier non-empty "widgetColour" is kept here, and a later one overwrites this fallback.
        if (metric.mWidgetColour.isEmpty())
            metric.mWidgetColour = metric.mColour;
        return true;
    }

    static bool readData(Metric &metric, QXmlStreamReader &reader, QString *errorText)
    {
        // The data reader gets a fresh text, so that a message already in errorText is not
        // replaced.
        QString error;
        if (metric.mData.readXml(reader, &error))
            return true;
        setIfNull(errorText, error);
        return false;
    }
};

const QHash<QString, Metric::Xml::ChildReader> &Metric::Xml::metricChildren()
{
    // Built on the first call and shared by all metrics. The readers hold no state and receive the
    // metric as an argument.
    static const QHash<QString, ChildReader> readers{
        {QStringLiteral("display"),
         [](Metric &m, QXmlStreamReader &r, QString *e) { return m.readDisplayXml(r, e); }},
        {QStringLiteral("enabled"), &readEnabled},
        {QStringLiteral("units"),
         [](Metric &m, QXmlStreamReader &r, QString *) {
             // Display units follow the units until a later "displayUnits" replaces them. If
             // "display" comes first, its units are overwritten here.
             m.mUnits = elementText(r);
             m.mDisplayUnits = m.mUnits;
             return true;
         }},
        {QStringLiteral("derivative"),
         [](Metric &m, QXmlStreamReader &r, QString *) {
             // Only the number 1 has an effect. Any other text, 0 included, leaves the flag alone
             // and so does not undo a "divideBySampleTime" set by "source".
             if (elementText(r).toInt(nullptr, 10) == 1)
                 m.mDivideBySampleTime = true;
             return true;
         }},
        {QStringLiteral("dataType"), &text<&Metric::mDataType>},
        {QStringLiteral("domain"), &readDomain},
        {QStringLiteral("sparse"), &flag<&Metric::mSparse>},
        {QStringLiteral("backfill"), &flag<&Metric::mBackfill>},
        {QStringLiteral("data"), &readData},
        {QStringLiteral("onePerNode"), &flag<&Metric::mOnePerNode>},
        {QStringLiteral("configFile"), &readConfigFile},
    };
    return readers;
}

const QHash<QString, Metric::Xml::ChildReader> &Metric::Xml::displayChildren()
{
    static const QHash<QString, ChildReader> readers{
        {QStringLiteral("description"), &text<&Metric::mDescription>},
        {QStringLiteral("type"), &text<&Metric::mType>},
        {QStringLiteral("displayName"), &text<&Metric::mDisplayName>},
        {QStringLiteral("displayFactor"),
         [](Metric &m, QXmlStreamReader &r, QString *) {
             // A text that is not a number gives 0, not the default factor of 1.
             m.mDisplayFactor = elementText(r).toDouble();
             return true;
         }},
        {QStringLiteral("displayUnits"), &text<&Metric::mDisplayUnits>},
        {QStringLiteral("autoDisplayFactor"), &flag<&Metric::mAutoDisplayFactor>},
        {QStringLiteral("significantFigures"), &count<&Metric::mSignificantFigures>},
        {QStringLiteral("decimalPlaces"), &count<&Metric::mDecimalPlaces>},
        {QStringLiteral("colour"), &readColour},
        {QStringLiteral("widgetColour"), &text<&Metric::mWidgetColour>},
        {QStringLiteral("bytesInSI"), &flag<&Metric::mBytesInSI>},
        {QStringLiteral("normalizePercentagesToCoresPerProcess"), &flag<&Metric::mNormalizePercentagesToCoresPerProcess>},
        {QStringLiteral("accumulate"), &flag<&Metric::mAccumulate>},
        {QStringLiteral("clampPercentages"), &flag<&Metric::mClampPercentages>},
        {QStringLiteral("rel"), &readRel},
    };
    return readers;
}

QString xmlReaderFileName(const QXmlStreamReader &reader)
{
    // The cast gives null both for another kind of device and for a reader that was fed its text
    // directly and has no device.
    if (const QFile *file = qobject_cast<const QFile *>(reader.device()))
        return file->fileName();
    return QStringLiteral("<unknown>");
}

Metric::Metric() : Metric(QString(), 0) {}

Metric::Metric(const QString &id, int index) : mIndex(index), mId(id) {}

Metric::~Metric() = default;

void Metric::setEnabled(bool on)
{
    // Refused requests are dropped silently, so a caller who needs the outcome has to ask
    // enabledValue(). The mode itself is not changed.
    if (on && isNeverDisplayed())
        return;
    if (!on && isAlwaysEnabled())
        return;
    mEnabledValue = on;
}

QString Metric::configFilePath() const
{
    // The variable is looked up anew on each call, so a change after reading takes effect. While a
    // variable is named, configFile is not used, even if the variable is now empty.
    if (!mConfigEnv.isEmpty())
        return QFile::decodeName(qgetenv(mConfigEnv.toLocal8Bit().constData()));
    return mConfigFile;
}

const QMap<QString, int> &Metric::domainKinds()
{
    // The numbers matter to readXml(), which takes 0 to mean that backfilling is allowed.
    static const QMap<QString, int> kinds{{QStringLiteral("time"), 0}, {QStringLiteral("single_value"), 1}};
    return kinds;
}

int Metric::parseBoolText(const QString &text, const QString &name, QString *errorText)
{
    // The result has three values and must not be used as a bool: the 2 for a bad text would count
    // as true.
    if (text == QLatin1String("true"))
        return 1;
    if (text == QLatin1String("false"))
        return 0;
    // Both values go into one arg() call, so a "%1" or "%2" inside the refused text is not itself
    // replaced.
    if (errorText)
        *errorText = tr("%1 value '%2' unexpected, accepted values are 'true' or 'false'").arg(name, text);
    return 2;
}

bool Metric::readXml(QXmlStreamReader &reader, QString *errorText)
{
    // Only these three fields are reset. The others keep what the metric held when they have no
    // child, which for a new metric is the default. The id is not read here.
    mDisplayUnits = QString();
    mDivideBySampleTime = false;
    mBackfill = false;

    // A "source" element is no boundary: its children count as children of
    // the metric, and its end is passed over.
    int sourceDepth = 0;
    // Take a "source" holding "data", followed by "units". "source" raises the depth to 1, "data"
    // is read as usual, and the end of "source" brings the depth back to 0 without ending the
    // loop. "units" is then read, and the end of "metric" breaks out. A stream error leaves no end
    // element to match, so it breaks out too.
    for (;;) {
        if (!xmlNextChildElement(reader)) {
            if (sourceDepth > 0 && reader.isEndElement() && reader.name() == QLatin1String("source")) {
                --sourceDepth;
                continue;
            }
            break;
        }
        const QString name = reader.name().toString();
        if (name == QLatin1String("source")) {
            if (!Xml::readSourceAttributes(*this, reader, errorText))
                return false;
            ++sourceDepth;
            continue;
        }
        // A name that is not in the table gives a null pointer, which selects the skipping branch
        // below.
        const Xml::ChildReader read = Xml::metricChildren().value(name);
        if (read ? !read(*this, reader, errorText) : !Xml::skipUnexpected(reader, "", errorText))
            return false;
    }

    // Checked after the loop because "backfill" and "domain" may come in either order. Without a
    // "domain" child the default "time" passes, "single_value" has the number 1 and fails, and an
    // unknown domain counts as 1 as well.
    if (mBackfill && domainKinds().value(mDomain, 1) != 0) {
        Xml::setIfNull(errorText, tr("Backfilling can only be used in conjunction with the time domain."));
        return false;
    }
    // With neither a "units" nor a "displayUnits" child, the display units come from the units the
    // metric already had.
    if (mDisplayUnits.isNull())
        mDisplayUnits = mUnits;
    return true;
}

bool Metric::readDisplayXml(QXmlStreamReader &reader, QString *errorText)
{
    // Nothing is reset first, so fields without a child keep their values, including display units
    // just taken from "units".
    while (xmlNextChildElement(reader)) {
        const Xml::ChildReader read = Xml::displayChildren().value(reader.name().toString());
        if (read ? !read(*this, reader, errorText) : !Xml::skipUnexpected(reader, "Orq: ", errorText))
            return false;
    }
    return true;
}

void Metric::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("metric"));
    writer.writeAttribute(QStringLiteral("id"), mId);

    // The mode is saved, not the current state: a "default_yes" metric that was switched off is on
    // again when read back.
    writer.writeTextElement(QStringLiteral("enabled"), mEnabled);
    // Has to come before "display", because reading "units" overwrites the display units.
    writer.writeTextElement(QStringLiteral("units"), mUnits);
    writer.writeTextElement(QStringLiteral("dataType"), mDataType);
    writer.writeTextElement(QStringLiteral("domain"), mDomain);
    writer.writeTextElement(QStringLiteral("sparse"), Xml::boolText(mSparse));
    writer.writeTextElement(QStringLiteral("onePerNode"), Xml::boolText(mOnePerNode));
    writer.writeTextElement(QStringLiteral("backfill"), Xml::boolText(mBackfill));

    // The data is nested inside "source", although readXml() treats it as a child of the metric.
    // The sample time flag goes out as an attribute here, never as "derivative".
    writer.writeStartElement(QStringLiteral("source"));
    writer.writeAttribute(QStringLiteral("ref"), mSourceId);
    writer.writeAttribute(QStringLiteral("functionName"), mFunctionName);
    if (!mInitFunctionName.isEmpty())
        writer.writeAttribute(QStringLiteral("initFunctionName"), mInitFunctionName);
    writer.writeAttribute(QStringLiteral("divideBySampleTime"), Xml::boolText(mDivideBySampleTime));
    writer.writeAttribute(QStringLiteral("customData"), mCustomData);
    mData.writeXml(writer);
    writer.writeEndElement();

    writer.writeStartElement(QStringLiteral("display"));
    writer.writeTextElement(QStringLiteral("type"), mType);
    writer.writeTextElement(QStringLiteral("displayName"), mDisplayName);
    writer.writeTextElement(QStringLiteral("description"), mDescription);
    // Written ahead of "widgetColour" on purpose: in the other order, reading the colour would
    // fill in a widget colour that had been saved as empty.
    writer.writeTextElement(QStringLiteral("colour"), mColour);
    writer.writeTextElement(QStringLiteral("significantFigures"), QString::number(mSignificantFigures));
    writer.writeTextElement(QStringLiteral("decimalPlaces"), QString::number(mDecimalPlaces));
    writer.writeTextElement(QStringLiteral("displayFactor"), Xml::factorText(mDisplayFactor));
    writer.writeTextElement(QStringLiteral("displayUnits"), mDisplayUnits);
    writer.writeTextElement(QStringLiteral("autoDisplayFactor"), Xml::boolText(mAutoDisplayFactor));
    writer.writeTextElement(QStringLiteral("bytesInSI"), Xml::boolText(mBytesInSI));
    writer.writeTextElement(QStringLiteral("normalizePercentagesToCoresPerProcess"),
                            Xml::boolText(mNormalizePercentagesToCoresPerProcess));
    writer.writeTextElement(QStringLiteral("clampPercentages"), Xml::boolText(mClampPercentages));
    writer.writeTextElement(QStringLiteral("accumulate"), Xml::boolText(mAccumulate));
    writer.writeTextElement(QStringLiteral("widgetColour"), mWidgetColour);
    // Attributes may still follow writeEmptyElement(), which stays open for them until the next
    // item is written.
    if (!mRelIntegral.isEmpty()) {
        writer.writeEmptyElement(QStringLiteral("rel"));
        writer.writeAttribute(QStringLiteral("type"), QStringLiteral("integral"));
        writer.writeAttribute(QStringLiteral("name"), mRelIntegral);
    }
    // "display" must be closed before "configFile", which is known only as a child of the metric
    // and would be skipped inside "display".
    writer.writeEndElement();

    if (!mConfigEnv.isEmpty() || !mConfigFile.isEmpty()) {
        writer.writeEmptyElement(QStringLiteral("configFile"));
        if (!mConfigEnv.isEmpty())
            writer.writeAttribute(QStringLiteral("env"), mConfigEnv);
        if (!mConfigFile.isEmpty())
            writer.writeAttribute(QStringLiteral("file"), mConfigFile);
    }

    writer.writeEndElement();
}

QVariantMap Metric::toVariantMap() const
{
    QVariantMap map;
    map.insert(QStringLiteral("index"), QString::number(mIndex));
    map.insert(QStringLiteral("id"), mId);
    // The member pointer is applied after the dot, so this reads the member that text.field points
    // to. The flag loops work the same way.
    for (const Fields::TextField &text : Fields::texts())
        map.insert(QLatin1String(text.key), this->*text.field);
    for (const Fields::FlagField &flag : Fields::flags())
        map.insert(QLatin1String(flag.key), this->*flag.field);
    map.insert(QStringLiteral("significantFigures"), QString::number(mSignificantFigures));
    map.insert(QStringLiteral("decimalPlaces"), QString::number(mDecimalPlaces));
    map.insert(QStringLiteral("displayFactor"), Xml::factorText(mDisplayFactor));
    // The data adds its own keys to the same map, so no key used above may collide with them.
    mData.writeProperties(map);
    return map;
}

Metric Metric::fromVariantMap(const QVariantMap &map)
{
    // An index that is missing or not a number becomes 0. Mode and domain are not checked on this
    // path, unlike in readXml().
    Metric metric(map.value(QStringLiteral("id")).toString(), int(map.value(QStringLiteral("index")).toUInt()));
    for (const Fields::TextField &text : Fields::texts())
        metric.*text.field = map.value(QLatin1String(text.key)).toString();
    // The state is restored from its own key and not derived from the mode, so a metric switched
    // by the user keeps its state through the map.
    for (const Fields::FlagField &flag : Fields::flags())
        metric.*flag.field = map.value(QLatin1String(flag.key)).toBool();
    metric.mSignificantFigures = map.value(QStringLiteral("significantFigures")).toUInt();
    metric.mDecimalPlaces = map.value(QStringLiteral("decimalPlaces")).toUInt();
    metric.mDisplayFactor = map.value(QStringLiteral("displayFactor")).toDouble();
    metric.mData.readProperties(map);
    return metric;
}
