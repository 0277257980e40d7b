#pragma once

// Expands base directories into every directory below them, depth first,
// each real directory once: symbolic links to directories are followed,
// hidden directories are skipped. The result lists the paths as the walk
// formed them, in visiting order.

#include "common/tasks/backgroundtask.h"

#include <QSet>
#include <QString>
#include <QStringList>

class ListSourceDirsTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QStringList baseDirs MEMBER mBaseDirs)

public:
    Q_INVOKABLE ListSourceDirsTask();
    ~ListSourceDirsTask() override;

    QVariant doTask() override;

private:
    void walk(const QString &directory, float start, float share);

    QStringList mBaseDirs;
    QSet<QString> mVisited;
    QStringList mResult;
    int mVisitCount = 0;
};
