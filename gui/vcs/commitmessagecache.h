#pragma once

// The commit messages already known for one working copy, by revision
// identifier. The manager owns one per repository root and shares it among
// the annotation models of that root; gather jobs fill it. It is a QObject
// so that a job or model still holding it after the manager has cleared
// its caches sees it gone instead of writing into freed memory.

#include <QHash>
#include <QObject>
#include <QString>

namespace version_control {

class CommitMessageCache : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(CommitMessageCache)

public:
    explicit CommitMessageCache(QObject *parent = nullptr) : QObject(parent) {}
    ~CommitMessageCache() override = default;

    QHash<QString, QString> messages;
};

} // namespace version_control
