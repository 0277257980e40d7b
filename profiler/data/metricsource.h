#pragma once

// Where metrics come from on the profiled side: the shared library the
// sampler loads, the libraries preloaded into the profiled processes, the
// functions that start and stop it, and typed data for it. Metrics name
// their source by its id. Read from the "source" elements of the metric
// definition files and sent to the backend in the variant map form.

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "profiler/data/metricdatavalue.h"

class QXmlStreamReader;
class QXmlStreamWriter;

class MetricSource
{
public:
    // An empty source, for containers.
    MetricSource() = default;
    MetricSource(const QString &id, const QString &sharedLibrary);
    virtual ~MetricSource();

    QString id() const { return mId; }
    // A path; a relative one may be resolved against the user's metric
    // definitions folder.
    QString sharedLibrary() const { return mSharedLibrary; }
    void setSharedLibrary(const QString &path) { mSharedLibrary = path; }
    QStringList preload() const { return mPreload; }
    void setPreload(const QStringList &paths) { mPreload = paths; }
    // The functions that start and stop the source.
    QString start() const { return mStart; }
    void setStart(const QString &function) { mStart = function; }
    QString stop() const { return mStop; }
    void setStop(const QString &function) { mStop = function; }
    MetricDataValue data() const { return mData; }
    void setData(const MetricDataValue &data) { mData = data; }

    // Reads the children of the "source" element the reader stands on (the
    // caller has taken its "id"), through to its end element. Unknown
    // children are skipped with a warning. False, with the error text, when
    // an element's end cannot be reached or the data is refused.
    bool readXml(QXmlStreamReader &reader, QString *errorText = nullptr);
    void writeXml(QXmlStreamWriter &writer) const;

    // "id", "sharedLibrary", "start", "stop" (texts), "preload" (string
    // list), "data/value" and "data/type". Missing keys give empty values.
    QVariantMap toVariantMap() const;
    static MetricSource fromVariantMap(const QVariantMap &map);

    bool operator==(const MetricSource &other) const { return toVariantMap() == other.toVariantMap(); }
    bool operator!=(const MetricSource &other) const { return !(*this == other); }

private:
    QString mId;
    QString mSharedLibrary;
    QStringList mPreload;
    QString mStart;
    QString mStop;
    MetricDataValue mData;
};
