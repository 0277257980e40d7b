/*
 * Answers questions about single lines from one Info record, in which lineRevisions holds an index
 * into revisions for each line and revisionDates is keyed by the revision's name. Line numbers
 * start at 1 while the record's vectors start at 0, so lookups shift by one. setInfo replaces the
 * record, passes its two commit messages to the shared cache and then emits infoSet; until then
 * the record has no lines.
 */
#include "gui/vcs/itemmodel.h"

namespace version_control {

ItemModel::ItemModel(CommitMessageCache *commitMessages, QObject *parent)
    : QAbstractListModel(parent), mCommitMessages(commitMessages)
{
}

ItemModel::~ItemModel() = default;

int ItemModel::rowCount(const QModelIndex &parent) const
{
    // One row more than there are lines, for row 0; a valid parent has no children because this is
    // a flat list.
    return parent.isValid() ? 0 : lineCount() + 1;
}

QVariant ItemModel::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole && index.row() > 0 && index.row() < rowCount())
        return true;
    return QVariant();
}

QString ItemModel::revisionOfLine(int line) const
{
    if (line < 1 || line > lineCount())
        return QString();
    const int revision = mRecord.lineRevisions.at(line - 1);
    if (revision < 0 || revision >= mRecord.revisions.size())
        return QString();
    return mRecord.revisions.at(revision);
}

QDateTime ItemModel::dateOfLine(int line) const
{
    if (line < 1 || line > lineCount())
        return QDateTime();
    return mRecord.revisionDates.value(revisionOfLine(line));
}

QDateTime ItemModel::dateOfRevisionIndex(int index) const
{
    if (index < 0 || index >= mRecord.revisions.size())
        return QDateTime();
    return mRecord.revisionDates.value(mRecord.revisions.at(index));
}

QDateTime ItemModel::oldestDate() const
{
    return dateOfRevisionIndex(mRecord.oldestRevision);
}

QDateTime ItemModel::newestDate() const
{
    return dateOfRevisionIndex(mRecord.newestRevision);
}

bool ItemModel::isLineUncommitted(int line) const
{
    return line > 0 && line < rowCount() && mRecord.lineRevisions.at(line - 1) == -1;
}

bool ItemModel::hasCommitMessage(int line) const
{
    return mCommitMessages && mCommitMessages->messages.contains(revisionOfLine(line));
}

QString ItemModel::commitMessageOfLine(int line) const
{
    const QString revision = revisionOfLine(line);
    if (revision.isEmpty() || !mCommitMessages)
        return QString();
    return mCommitMessages->messages.value(revision);
}

QStringList ItemModel::revisions() const
{
    QStringList list;
    list.reserve(mRecord.revisions.size());
    for (const QString &revision : mRecord.revisions)
        list.append(revision);
    return list;
}

QVector<QPair<int, int>> ItemModel::lineBlocksForRevision(const QString &revision) const
{
    QVector<QPair<int, int>> blocks;
    const int wanted = mRecord.revisions.indexOf(revision);
    // An unknown revision gives -1, which would otherwise match the uncommitted lines below.
    if (wanted < 0)
        return blocks;
    bool open = false;
    const int lines = lineCount();
    for (int line = 1; line <= lines; ++line) {
        // With lineRevisions {0, 1, 1, 0}, index 1 gives the block (2, 4) and index 0 the blocks
        // (1, 2) and (4, 5).
        const bool ours = mRecord.lineRevisions.at(line - 1) == wanted;
        if (ours && !open) {
            blocks.append(qMakePair(line, 0));
            open = true;
        } else if (!ours && open) {
            blocks.last().second = line;
            open = false;
        }
    }
    // A run that reaches the last line meets no foreign line to close it.
    if (open)
        blocks.last().second = lines + 1;
    return blocks;
}

void ItemModel::setInfo(const Info &info)
{
    mRecord = info;
    if (mCommitMessages) {
        const auto keep = [this](int index, const QString &message) {
            if (index < 0 || index >= mRecord.revisions.size())
                return;
            const QString &revision = mRecord.revisions.at(index);
            // A message already cached by another file of the working copy is kept.
            if (!mCommitMessages->messages.contains(revision))
                mCommitMessages->messages.insert(revision, message);
        };
        keep(mRecord.newestRevision, mRecord.newestCommitMessage);
        keep(mRecord.secondNewestRevision, mRecord.secondNewestCommitMessage);
    }
    // Set before the signal, so that receivers already see hasInfo() as true.
    mHasInfo = true;
    emit infoSet();
}

} // namespace version_control

#include "moc_itemmodel.cpp"
