#pragma once

// Time-limited requests for an annotation record or for commit messages.
// Each job owns a fresh proxy (and so a far object of its own), sends one
// request through it and ends with the first of: its answer, a failure, or
// its time-out; then it deletes itself, and with it the proxy and the far
// object. The model or cache a job fills belongs to the manager: a job
// whose model or cache is gone by the time the answer arrives drops the
// answer and ends without a signal.

#include "gui/vcs/itemmodel.h"
#include "gui/vcs/commitmessagecache.h"
#include "gui/vcs/versioncontrolinfo.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace version_control {

class ItemModel;
class System;

class GatherJobBase : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(GatherJobBase)

public:
    ~GatherJobBase() override;

    // Starts the time-out (unless KYR_NO_TIMEOUT is enabled) and sends the
    // request. Called once, after the creator connected the signals.
    void start();

    System *system() const { return mSystem.get(); }
    int timeoutMilliseconds() const { return mTimer.interval(); }
    bool isTimerRunning() const { return mTimer.isActive(); }

signals:
    void failure(const QString &reason);
    void timeout();

protected:
    GatherJobBase(System *system, int timeoutMilliseconds);
    virtual void sendRequest() = 0;
    // Ends the job: stops the timer and schedules its deletion.
    void finish();

protected slots:
    void onTimeout();
    void onFailure(const QString &reason);

protected:
    std::unique_ptr<System> mSystem;
    QTimer mTimer;
    bool mFinished = false;
};

class GatherInfoJob : public GatherJobBase
{
    Q_OBJECT
    Q_DISABLE_COPY(GatherInfoJob)

public:
    GatherInfoJob(ItemModel *model, System *system, const QString &filePath);
    ~GatherInfoJob() override;

    QString filePath() const { return mFilePath; }

signals:
    void success(const QString &filePath);

public slots:
    void onAnnotationReady(const version_control::Info &info);

protected:
    void sendRequest() override;

private:
    QPointer<ItemModel> mModel;
    QString mFilePath;
};

class GatherCommitMessagesJob : public GatherJobBase
{
    Q_OBJECT
    Q_DISABLE_COPY(GatherCommitMessagesJob)

public:
    GatherCommitMessagesJob(const QStringList &revisions, const QString &directory, CommitMessageCache *cache,
                            System *system);
    ~GatherCommitMessagesJob() override;

public slots:
    void onCommitMessagesReady(const StringMap &commits);

protected:
    void sendRequest() override;

private:
    QStringList mRevisions;
    QString mDirectory;
    QPointer<CommitMessageCache> mCache;
};

} // namespace version_control
