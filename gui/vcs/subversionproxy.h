#pragma once

// The client proxy of the far service "version_control::SubversionImpl" (see
// system.h): each call goes to the far slot of the same name, and the far
// object's answers come back as this proxy's signals.

#include "gui/vcs/system.h"

class Subversion : public version_control::System
{
    Q_OBJECT

public:
    static const char *const farClassName;

    // Creates the far object on the portal, which must be alive.
    Subversion(Portal *portal, QObject *parent);
    // Destroys the far object while the portal lives.
    ~Subversion() override;

public slots:
    Maybe<bool> isInstalled() override;
    Maybe<bool> isPathTracked(const QString &path) override;
    bool gatherInfoForFile(const QString &filePath) override;
    Maybe<bool> canGatherInfoForFile(const QString &filePath) override;
    Maybe<bool> revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                                  const QString &directory) override;
    bool gatherCommitMessages(const QStringList &revisions, const QString &directory) override;
    Maybe<QStringList> getFilesForRevision(const QString &revision, const QString &directory,
                                           bool onlyExistingFiles) override;
    Maybe<QString> getRootDirectory(const QString &directory) override;
    Maybe<QString> getCurrentRevision(const QString &directory) override;
    Maybe<BoolQStringQPair> commit(const QString &directory, const QString &message) override;
    Maybe<BoolQStringQPair> updateToLatestVersion(const QString &directory) override;
    Maybe<BoolQStringQPair> status(const QString &directory) override;

private:
    Q_DISABLE_COPY(Subversion)
};
