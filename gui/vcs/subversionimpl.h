#pragma once

// The Subversion service of the far side: it runs "svn" and reads its
// output (its worker annotates from the XML praise output). The portal
// creates it by the name "version_control::SubversionImpl".

#include "gui/vcs/systemimpl.h"

namespace version_control {

class SubversionImpl : public SystemImpl
{
    Q_OBJECT

public:
    SubversionImpl();
    ~SubversionImpl() override;

    Worker *createWorker() override;

signals:
    void annotationReady(const version_control::Info &info) override;
    void commitMessagesReady(const StringMap &messages) override;
    void gatherInfoFailed(const QString &error) override;
    void gatherCommitMessagesFailed(const QString &error) override;

public slots:
    bool isInstalled() override;
    bool isPathTracked(const QString &path) override;
    void gatherInfoForFile(const QString &filePath) override;
    bool canGatherInfoForFile(const QString &filePath) override;
    bool revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                           const QString &directory) override;
    void gatherCommitMessages(const QStringList &revisions, const QString &directory) override;
    QStringList getFilesForRevision(const QString &revision, const QString &directory,
                                    bool onlyExistingFiles) override;
    QString getRootDirectory(const QString &directory) override;
    QString getCurrentRevision(const QString &directory) override;
    BoolQStringQPair commit(const QString &directory, const QString &message) override;
    BoolQStringQPair updateToLatestVersion(const QString &directory) override;
    BoolQStringQPair status(const QString &directory) override;

private:
    Q_DISABLE_COPY(SubversionImpl)

    // The checkout's folder in the repository ("trunk" for a checkout of
    // .../trunk), from the info of its root.
    QString repositoryPathOfCheckout(const QString &directory);
};

} // namespace version_control
