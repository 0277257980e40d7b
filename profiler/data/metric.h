#pragma once

// One metric definition of the profiler: its id, how it is shown and
// whether it is enabled. Metrics are read from the "metric" elements of the
// metric definition files and kept in MetricDefinitions, which the portal
// carries in its variant map form.
//
// This record holds the identity, the display name and description, and
// the enabling mode with the current state. The other entries of a
// metric's variant map form are carried along unchanged; the other child
// elements of a "metric" element are passed over when it is read.

#include <QCoreApplication>
#include <QString>
#include <QVariantMap>

class QXmlStreamReader;

class Metric
{
    Q_DECLARE_TR_FUNCTIONS(Metric)

public:
    // An empty metric (no id, index 0), for containers.
    Metric();
    // A new metric: enabling mode "default_yes" (enabled), empty texts.
    Metric(const QString &id, int index);
    virtual ~Metric();

    QString id() const { return mId; }
    int index() const { return mIndex; }
    void setIndex(int index) { mIndex = index; }
    QString displayName() const { return mDisplayName; }
    void setDisplayName(const QString &text) { mDisplayName = text; }
    // May hold "<br>" line breaks.
    QString description() const { return mDescription; }
    void setDescription(const QString &text) { mDescription = text; }

    // The enabling mode: "always", "default_yes", "default_no" or "never".
    QString enabled() const { return mEnabled; }
    // The current state; a newly read metric's state is its mode's default.
    bool isEnabledByDefault() const { return mEnabledValue; }
    bool enabledValue() const { return mEnabledValue; }
    // Switching on is ignored for "never", switching off for "always".
    void setEnabled(bool on);

    // Exact, case-sensitive tests of the enabling mode.
    bool isAlwaysEnabled() const { return mEnabled == QLatin1String("always"); }
    bool isDefaultYes() const { return mEnabled == QLatin1String("default_yes"); }
    bool isDefaultNo() const { return mEnabled == QLatin1String("default_no"); }
    bool isNeverDisplayed() const { return mEnabled == QLatin1String("never"); }

    // Reads the children of the "metric" element the reader stands on
    // (through to its end element). False on a bad child; the error text is
    // set only while it is still null (an unknown enabling mode sets none).
    // A stream error ends the reading with true: the caller checks the
    // reader.
    bool readXml(QXmlStreamReader &reader, QString *errorText = nullptr);
    // The same for a "display" element.
    bool readDisplayXml(QXmlStreamReader &reader, QString *errorText = nullptr);

    // The variant map form: "index" (decimal text), "id", "displayName",
    // "description", "enabled" (the mode) and "enabled_value" (bool), plus
    // the entries this record does not interpret, as they came.
    QVariantMap toVariantMap() const;
    // A missing key gives an empty text, 0 or false (not the values of a
    // new metric).
    static Metric fromVariantMap(const QVariantMap &map);

    bool operator==(const Metric &other) const { return toVariantMap() == other.toVariantMap(); }
    bool operator!=(const Metric &other) const { return !(*this == other); }

private:
    int mIndex = 0;
    QString mId;
    QString mDisplayName;
    QString mDescription;
    QString mEnabled;
    bool mEnabledValue = true;
    QVariantMap mOtherFields;
};

// The name of the file a reader reads, or "<unknown>" when it does not read
// from a file; for warnings about definition files.
QString xmlReaderFileName(const QXmlStreamReader &reader);
