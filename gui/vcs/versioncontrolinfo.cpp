/*
 * Keeps the ranking of an annotation's revisions by date, and moves an annotation through a data
 * stream. While it is built, noteRevisionDate updates the oldest and the two newest indexes;
 * revisionsOfInterest then names the revisions whose messages setCommitMessages picks from a map.
 * The reading operator accepts an annotation whole or not at all.
 */
#include "gui/vcs/versioncontrolinfo.h"

#include "common/wirestream.h"
#include "portal/portal.h"
#include "portal/portaltypes.h"

#include <mutex>

namespace version_control {

QDateTime Info::dateOf(int index) const
{
    // value() tolerates a bad index or a missing identifier and yields an invalid date.
    return revisionDates.value(revisions.value(index));
}

void Info::noteRevisionDate(int index, const QDateTime &date)
{
    // The strict comparisons let the earlier entry win a tie. Days 3, 5, 4 at indexes 0, 1, 2:
    // index 0 becomes oldest and newest; index 1 becomes newest and pushes 0 to second; index 2 is
    // not newer than day 5 but beats day 3, so it becomes second.
    if (oldestRevision == -1 || date < dateOf(oldestRevision))
        oldestRevision = index;
    if (newestRevision == -1 || dateOf(newestRevision) < date) {
        // The old newest must move down before it is overwritten.
        secondNewestRevision = newestRevision;
        newestRevision = index;
    } else if (secondNewestRevision == -1 || dateOf(secondNewestRevision) < date) {
        secondNewestRevision = index;
    }
}

QStringList Info::revisionsOfInterest() const
{
    QStringList result;
    if (newestRevision != -1)
        result << revisions.value(newestRevision);
    if (secondNewestRevision != -1)
        result << revisions.value(secondNewestRevision);
    return result;
}

void Info::setCommitMessages(const StringMap &messages)
{
    // Without such a revision the stored message is left untouched.
    if (newestRevision != -1)
        newestCommitMessage = messages.value(revisions.value(newestRevision));
    if (secondNewestRevision != -1)
        secondNewestCommitMessage = messages.value(revisions.value(secondNewestRevision));
}

bool Info::operator==(const Info &other) const
{
    return revisionDates == other.revisionDates && revisions == other.revisions
        && lineRevisions == other.lineRevisions && oldestRevision == other.oldestRevision
        && newestRevision == other.newestRevision && secondNewestRevision == other.secondNewestRevision
        && newestCommitMessage == other.newestCommitMessage
        && secondNewestCommitMessage == other.secondNewestCommitMessage;
}

void registerVersionControlTypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Portal::registerValueTypes(); // "StringMap", "BoolQStringQPair"
        PortalTypes::registerStreamableType<Info>("version_control::Info");
        PortalTypes::addWireTypeName("version_control::Info");
    });
}

} // namespace version_control

QDataStream &operator<<(QDataStream &stream, const version_control::Info &info)
{
    // The reading operator takes the members in this same order; change both together.
    stream << info.revisionDates << info.revisions << info.lineRevisions << info.oldestRevision
           << info.newestRevision << info.secondNewestRevision << info.newestCommitMessage
           << info.secondNewestCommitMessage;
    return stream;
}

namespace {

// Qt's map form, each date through the wire's checked reader (a zone name
// from outside is looked at before Qt's reader opens anything by it).
void readInfoRevisionDates(QDataStream &stream, QMap<QString, QDateTime> &dates)
{
    quint32 count = 0;
    stream >> count;
    // The count comes from the stream and reserves no memory; a count that is too large ends when
    // the data runs out.
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString key;
        QVariant date;
        stream >> key;
        if (stream.status() != QDataStream::Ok || !Wire::load(stream, QMetaType::QDateTime, &date))
            break;
        dates.insert(key, date.toDateTime());
    }
}

// The invariants the readers of an annotation rely on: every index is -1
// or names a revision, and every revision has a date.
bool isConsistentInfo(const version_control::Info &info)
{
    const int count = info.revisions.size();
    // With 3 revisions, -1 to 2 are valid; with none, just -1.
    const auto valid = [count](qint32 index) { return index >= -1 && index < count; };
    if (!valid(info.oldestRevision) || !valid(info.newestRevision) || !valid(info.secondNewestRevision))
        return false;
    for (qint32 index : info.lineRevisions) {
        if (!valid(index))
            return false;
    }
    for (const QString &revision : info.revisions) {
        if (!info.revisionDates.contains(revision))
            return false;
    }
    return true;
}

} // namespace

QDataStream &operator>>(QDataStream &stream, version_control::Info &info)
{
    // Reads into a local object, so `info` never holds a half-read annotation.
    version_control::Info read;
    readInfoRevisionDates(stream, read.revisionDates);
    Wire::read(stream, read.revisions);
    Wire::read(stream, read.lineRevisions);
    stream >> read.oldestRevision >> read.newestRevision >> read.secondNewestRevision;
    stream >> read.newestCommitMessage >> read.secondNewestCommitMessage;
    // Data that reads well but breaks the invariants is marked corrupt, so the next line empties
    // `info` and the caller sees the failure in the stream status.
    if (stream.status() == QDataStream::Ok && !isConsistentInfo(read))
        stream.setStatus(QDataStream::ReadCorruptData);
    info = stream.status() == QDataStream::Ok ? read : version_control::Info();
    return stream;
}
