#pragma once

// The thread of one version-control query: it runs the back end's worker
// once (annotation, mode 1; commit messages, mode 2), emits the result or
// the failure and deletes the worker. Made by SystemImpl::startThread,
// which connects its signals (queued) and deletes it once it has finished.

#include "gui/vcs/systemimpl.h"

#include <QThread>

#include <memory>

class SystemImplThread : public QThread
{
    Q_OBJECT

public:
    SystemImplThread(version_control::SystemImpl::Worker *worker, const QString &filePath, int mode,
                     const QStringList &revisions, const QString &directory);
    ~SystemImplThread() override;

signals:
    void annotationReady(const version_control::Info &info);
    void commitsReady(const StringMap &messages, QObject *thread);
    void gatherInfoFailed(const QString &error);
    void gatherCommitMessagesFailed(const QString &error);

protected:
    void run() override;

private:
    Q_DISABLE_COPY(SystemImplThread)

    std::unique_ptr<version_control::SystemImpl::Worker> worker;
    QString filePath;
    int mode = 0;
    QStringList revisions;
    QString directory;
};
