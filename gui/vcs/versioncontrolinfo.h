#pragma once

// What the version-control services send back across the portal: the
// annotation of one file (Info), the commit messages by revision
// (StringMap) and the success-and-text pair of the synchronous calls
// (BoolQStringQPair).

#include "portal/portalcontainers.h"

#include <QDataStream>
#include <QDateTime>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>

namespace version_control {

// The annotation of one file: which revision last changed each line, the
// date of every revision, and the two newest revisions with their commit
// messages. Built by one worker thread, then only read.
struct Info
{
    Info() = default;
    Info(const Info &) = default;
    Info &operator=(const Info &) = default;
    virtual ~Info() = default;

    // Called once for each revision right after it was appended to
    // `revisions` (at `index`) and its date stored in `revisionDates`. On
    // equal dates the revision met first keeps its place.
    void noteRevisionDate(int index, const QDateTime &date);
    // The identifiers of the newest and the second newest revision, each
    // only when there is one.
    QStringList revisionsOfInterest() const;
    // The two messages from the map (empty where it has none).
    void setCommitMessages(const StringMap &messages);

    bool operator==(const Info &other) const;
    bool operator!=(const Info &other) const { return !(*this == other); }

    // Date of every revision, by identifier.
    QMap<QString, QDateTime> revisionDates;
    // Distinct revision identifiers in the order the file first meets them.
    QVector<QString> revisions;
    // Per line (entry 0 is line 1): index into `revisions`, or -1 for a line
    // of no committed revision.
    QVector<qint32> lineRevisions;
    qint32 oldestRevision = -1;
    qint32 newestRevision = -1;
    qint32 secondNewestRevision = -1;
    // The whole log output of the newest / second newest revision.
    QString newestCommitMessage;
    QString secondNewestCommitMessage;

private:
    QDateTime dateOf(int index) const;
};

// Registers "version_control::Info" (with its stream form), "StringMap" and
// "BoolQStringQPair" with the meta-type system. Once per process; safe to
// call from any thread.
void registerVersionControlTypes();

} // namespace version_control

// The eight members in order, each in Qt's own stream form (32-bit
// integers).
QDataStream &operator<<(QDataStream &stream, const version_control::Info &info);
// Bounded reads (a damaged count fails the stream); a stream that fails
// leaves `info` empty.
QDataStream &operator>>(QDataStream &stream, version_control::Info &info);

Q_DECLARE_METATYPE(version_control::Info)
