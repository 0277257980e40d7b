#pragma once

// One metric definition of the profiler: what the metric is called and how
// it is shown, which source produces it and through which functions, in
// which domain it is sampled, and whether it is enabled. Metrics are read
// from the "metric" elements of the metric definition files, kept in
// MetricDefinitions and sent to the backend in their variant map form.

#include <QCoreApplication>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include "profiler/data/metricdatavalue.h"

class QXmlStreamReader;
class QXmlStreamWriter;

class Metric
{
    Q_DECLARE_TR_FUNCTIONS(Metric)

public:
    // An empty metric (no id, index 0), for containers.
    Metric();
    // A new metric: domain "time", enabling mode "default_yes" (enabled), 3
    // significant figures, 2 decimal places, display factor 1, bytes in SI
    // units, percentages clamped; empty texts and false flags otherwise.
    Metric(const QString &id, int index);
    virtual ~Metric();

    QString id() const { return mId; }
    int index() const { return mIndex; }
    void setIndex(int index) { mIndex = index; }

    QString type() const { return mType; }
    void setType(const QString &text) { mType = text; }
    QString units() const { return mUnits; }
    void setUnits(const QString &text) { mUnits = text; }
    QString displayName() const { return mDisplayName; }
    void setDisplayName(const QString &text) { mDisplayName = text; }
    QString displayUnits() const { return mDisplayUnits; }
    void setDisplayUnits(const QString &text) { mDisplayUnits = text; }
    QString dataType() const { return mDataType; }
    void setDataType(const QString &text) { mDataType = text; }
    // May hold "<br>" line breaks.
    QString description() const { return mDescription; }
    void setDescription(const QString &text) { mDescription = text; }

    // The source (by its id) and the functions of it that sample the metric.
    QString sourceId() const { return mSourceId; }
    void setSourceId(const QString &text) { mSourceId = text; }
    QString functionName() const { return mFunctionName; }
    void setFunctionName(const QString &text) { mFunctionName = text; }
    QString initFunctionName() const { return mInitFunctionName; }
    void setInitFunctionName(const QString &text) { mInitFunctionName = text; }
    QString customData() const { return mCustomData; }
    void setCustomData(const QString &text) { mCustomData = text; }
    bool divideBySampleTime() const { return mDivideBySampleTime; }
    void setDivideBySampleTime(bool on) { mDivideBySampleTime = on; }

    // "time" or "single_value" (see domainKinds()).
    QString domain() const { return mDomain; }
    // Backfilling is allowed in the time domain only.
    bool isBackfill() const { return mBackfill; }
    void setBackfill(bool on) { mBackfill = on; }
    bool sparse() const { return mSparse; }
    void setSparse(bool on) { mSparse = on; }
    bool onePerNode() const { return mOnePerNode; }
    void setOnePerNode(bool on) { mOnePerNode = on; }

    // The enabling mode: "always", "default_yes", "default_no" or "never".
    QString enabled() const { return mEnabled; }
    // The current state; a newly read metric's state is its mode's default.
    bool enabledValue() const { return mEnabledValue; }
    bool isEnabledByDefault() const { return mEnabledValue; }
    // Switching on is ignored for "never", switching off for "always".
    void setEnabled(bool on);

    // Exact, case-sensitive tests of the enabling mode.
    bool isAlwaysEnabled() const { return mEnabled == QLatin1String("always"); }
    bool isDefaultYes() const { return mEnabled == QLatin1String("default_yes"); }
    bool isDefaultNo() const { return mEnabled == QLatin1String("default_no"); }
    bool isNeverDisplayed() const { return mEnabled == QLatin1String("never"); }

    // What the metric views make of the value.
    quint32 significantFigures() const { return mSignificantFigures; }
    void setSignificantFigures(quint32 figures) { mSignificantFigures = figures; }
    quint32 decimalPlaces() const { return mDecimalPlaces; }
    void setDecimalPlaces(quint32 places) { mDecimalPlaces = places; }
    double displayFactor() const { return mDisplayFactor; }
    void setDisplayFactor(double factor) { mDisplayFactor = factor; }
    bool autoDisplayFactor() const { return mAutoDisplayFactor; }
    void setAutoDisplayFactor(bool on) { mAutoDisplayFactor = on; }
    QString colour() const { return mColour; }
    void setColour(const QString &text) { mColour = text; }
    QString widgetColour() const { return mWidgetColour; }
    void setWidgetColour(const QString &text) { mWidgetColour = text; }
    bool bytesInSI() const { return mBytesInSI; }
    void setBytesInSI(bool on) { mBytesInSI = on; }
    bool normalizePercentagesToCoresPerProcess() const { return mNormalizePercentagesToCoresPerProcess; }
    void setNormalizePercentagesToCoresPerProcess(bool on) { mNormalizePercentagesToCoresPerProcess = on; }
    bool clampPercentages() const { return mClampPercentages; }
    void setClampPercentages(bool on) { mClampPercentages = on; }
    bool accumulate() const { return mAccumulate; }
    void setAccumulate(bool on) { mAccumulate = on; }
    // The id of the metric that is this one's running total over time.
    QString relIntegral() const { return mRelIntegral; }
    void setRelIntegral(const QString &id) { mRelIntegral = id; }

    // A configuration file for the sampler: a path, or the name of an
    // environment variable that holds one.
    QString configFile() const { return mConfigFile; }
    void setConfigFile(const QString &path) { mConfigFile = path; }
    QString configEnv() const { return mConfigEnv; }
    void setConfigEnv(const QString &name) { mConfigEnv = name; }
    // The path in the configEnv variable when one is named, else configFile.
    QString configFilePath() const;

    MetricDataValue data() const { return mData; }
    void setData(const MetricDataValue &data) { mData = data; }

    // {"time": 0, "single_value": 1}.
    static const QMap<QString, int> &domainKinds();

    // 1 for "true", 0 for "false", 2 for anything else (then the error text,
    // when given, names the field and the text).
    static int parseBoolText(const QString &text, const QString &name, QString *errorText = nullptr);

    // Reads the children of the "metric" element the reader stands on
    // (through to its end element). False on a bad child; the error text is
    // set only while it is still null (an unknown enabling mode sets none).
    // A stream error ends the reading: the caller checks the reader.
    bool readXml(QXmlStreamReader &reader, QString *errorText = nullptr);
    // The same for a "display" element.
    bool readDisplayXml(QXmlStreamReader &reader, QString *errorText = nullptr);
    // One "metric" element; its index is not part of it.
    void writeXml(QXmlStreamWriter &writer) const;

    // Every field under its own key: "index", "significantFigures" and
    // "decimalPlaces" as decimal texts, "displayFactor" as text with 6
    // significant digits, flags as booleans, the data as "data/value" and
    // "data/type".
    QVariantMap toVariantMap() const;
    // A missing key gives an empty text, 0 or false (not the values of a
    // new metric).
    static Metric fromVariantMap(const QVariantMap &map);

    bool operator==(const Metric &other) const { return toVariantMap() == other.toVariantMap(); }
    bool operator!=(const Metric &other) const { return !(*this == other); }

private:
    struct Xml;
    struct Fields;
    friend struct Xml;
    friend struct Fields;

    int mIndex = 0;
    QString mId;
    QString mType;
    QString mUnits;
    QString mDisplayName;
    QString mDisplayUnits;
    QString mDataType;
    QString mDescription;
    QString mSourceId;
    QString mFunctionName;
    QString mInitFunctionName;
    QString mCustomData;
    bool mDivideBySampleTime = false;
    QString mDomain = QStringLiteral("time");
    bool mBackfill = false;
    bool mSparse = false;
    bool mOnePerNode = false;
    QString mEnabled = QStringLiteral("default_yes");
    bool mEnabledValue = true;
    quint32 mSignificantFigures = 3;
    quint32 mDecimalPlaces = 2;
    double mDisplayFactor = 1.0;
    bool mAutoDisplayFactor = false;
    QString mColour;
    QString mWidgetColour;
    bool mBytesInSI = true;
    bool mNormalizePercentagesToCoresPerProcess = false;
    bool mClampPercentages = true;
    bool mAccumulate = false;
    QString mRelIntegral;
    QString mConfigFile;
    QString mConfigEnv;
    MetricDataValue mData;
};

// The name of the file a reader reads, or "<unknown>" when it does not read
// from a file; for warnings about definition files.
QString xmlReaderFileName(const QXmlStreamReader &reader);
