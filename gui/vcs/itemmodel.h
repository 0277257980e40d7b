#pragma once

// The version-control annotation of one source file as the code views read
// it: a list model whose row n stands for line n (row 0 for no line), with
// queries for each line's revision, date and commit message. The messages
// live in the commit-message cache of the file's working copy, shared with
// the other files there; the model adds the two messages its record brings
// and otherwise only reads the cache.

#include "gui/vcs/commitmessagecache.h"
#include "gui/vcs/versioncontrolinfo.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QPair>
#include <QPointer>
#include <QStringList>
#include <QVector>

namespace version_control {

class ItemModel : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY(ItemModel)

public:
    explicit ItemModel(CommitMessageCache *commitMessages, QObject *parent = nullptr);
    ~ItemModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    bool hasInfo() const { return mHasInfo; }
    QString revisionOfLine(int line) const;
    QDateTime dateOfLine(int line) const;
    QDateTime oldestDate() const;
    QDateTime newestDate() const;
    bool isLineUncommitted(int line) const;
    bool hasCommitMessage(int line) const;
    QString commitMessageOfLine(int line) const;
    QStringList revisions() const;
    // The runs of consecutive lines the revision last changed, each as
    // (first line, line after the last), in line order.
    QVector<QPair<int, int>> lineBlocksForRevision(const QString &revision) const;

    void setInfo(const Info &info);

signals:
    void infoSet();

private:
    int lineCount() const { return mRecord.lineRevisions.size(); }
    QDateTime dateOfRevisionIndex(int index) const;

    Info mRecord;
    QPointer<CommitMessageCache> mCommitMessages;
    bool mHasInfo = false;
};

} // namespace version_control
