#pragma once

// The far side of version control: the service that the portal creates for
// one system (Git, Mercurial, Subversion) and calls by slot name. Its
// synchronous slots run the system's program on the portal's thread; the
// two gather slots start a query thread (SystemImplThread) with a worker of
// the back end and answer later with exactly one of the query's two
// signals.
//
// Meta-method order of every back end (the portal and the remote daemon
// rely on it): the signals annotationReady, commitMessagesReady,
// gatherInfoFailed, gatherCommitMessagesFailed, then the slots isInstalled,
// isPathTracked, gatherInfoForFile, canGatherInfoForFile,
// revisionIsValidAndCheckoutHasNoUncommittedChanges, gatherCommitMessages,
// getFilesForRevision, getRootDirectory, getCurrentRevision, commit,
// updateToLatestVersion, status.

#include "gui/vcs/versioncontrolinfo.h"
#include "protocol/objectlooker.h"

#include <QString>
#include <QStringList>

namespace version_control {

class SystemImpl : public ObjectLooker
{
    Q_OBJECT

public:
    // One annotation or commit-message query of a back end, run on its own
    // thread. An empty error text means success; on failure the result is
    // empty.
    class Worker
    {
    public:
        virtual ~Worker() = default;
        virtual Info gatherInfo(const QString &filePath, QString &error) = 0;
        virtual StringMap gatherMessages(const QStringList &revisions, const QString &directory,
                                         QString &error) = 0;
    };

    explicit SystemImpl(QObject *parent = nullptr);
    ~SystemImpl() override;

    // The service slots; each back end declares them as slots.
    virtual bool isInstalled() = 0;
    virtual bool isPathTracked(const QString &path) = 0;
    virtual void gatherInfoForFile(const QString &filePath) = 0;
    virtual bool canGatherInfoForFile(const QString &filePath) = 0;
    virtual bool revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                                   const QString &directory) = 0;
    virtual void gatherCommitMessages(const QStringList &revisions, const QString &directory) = 0;
    virtual QStringList getFilesForRevision(const QString &revision, const QString &directory,
                                            bool onlyExistingFiles) = 0;
    virtual QString getRootDirectory(const QString &directory) = 0;
    virtual QString getCurrentRevision(const QString &directory) = 0;
    virtual BoolQStringQPair commit(const QString &directory, const QString &message) = 0;
    virtual BoolQStringQPair updateToLatestVersion(const QString &directory) = 0;
    virtual BoolQStringQPair status(const QString &directory) = 0;

    // The answers; each back end declares them as signals, so that the code
    // here can emit a back end's signals.
    virtual void annotationReady(const version_control::Info &info) = 0;
    virtual void commitMessagesReady(const StringMap &messages) = 0;
    virtual void gatherInfoFailed(const QString &error) = 0;
    virtual void gatherCommitMessagesFailed(const QString &error) = 0;

    // A new worker of the back end; the caller owns it.
    virtual Worker *createWorker() = 0;

public slots:
    void annotationReadyProxy(const version_control::Info &info);
    void commitMessagesReadyProxy(const StringMap &messages, QObject *thread);

protected:
    // Query modes of startThread.
    enum QueryMode { AnnotationQuery = 1, CommitMessagesQuery = 2 };

    // Starts one query on a thread of its own (no limit, no queue, no
    // cancellation); its answer comes back as this object's signal.
    void startThread(const QString &filePath, int mode, const QStringList &revisions, const QString &directory);

private:
    Q_DISABLE_COPY(SystemImpl)
};

} // namespace version_control
