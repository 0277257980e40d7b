#pragma once

// The client side of version control: the abstract proxy of one system's
// far service. Code holding a System can call any back end; each call names
// the far slot of the same name (see systemimpl.h for the far side). The
// concrete proxies Git, Mercurial and Subversion declare the four answers
// as signals; observers connect to them on the concrete proxy (by
// signature through a System pointer).
//
// A proxy without far object or portal answers every synchronous call with
// an invalid Maybe and every request with false, contacting nobody.

#include "gui/vcs/versioncontrolinfo.h"
#include "portal/portalobject.h"

#include <QString>
#include <QStringList>

namespace version_control {

enum SystemType { NoSystem = 0, GitSystem = 1, MercurialSystem = 2, SubversionSystem = 3 };

class System : public PortalObject
{
    Q_OBJECT

public:
    System(Portal *portal, QObject *parent);
    ~System() override;

    // Re-emits the four answers of the far object; ignores other signals.
    void dispatchSignal(const QString &signature, const QVariantList &arguments) override;

    virtual Maybe<bool> isInstalled() = 0;
    virtual Maybe<bool> isPathTracked(const QString &path) = 0;
    // Whether the request was delivered; answered by annotationReady or
    // gatherInfoFailed.
    virtual bool gatherInfoForFile(const QString &filePath) = 0;
    virtual Maybe<bool> canGatherInfoForFile(const QString &filePath) = 0;
    virtual Maybe<bool> revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                                          const QString &directory) = 0;
    // Whether the request was delivered; answered by commitMessagesReady or
    // gatherCommitMessagesFailed.
    virtual bool gatherCommitMessages(const QStringList &revisions, const QString &directory) = 0;
    virtual Maybe<QString> getRootDirectory(const QString &directory) = 0;
    virtual Maybe<QStringList> getFilesForRevision(const QString &revision, const QString &directory,
                                                   bool onlyExistingFiles) = 0;
    virtual Maybe<QString> getCurrentRevision(const QString &directory) = 0;
    virtual Maybe<BoolQStringQPair> commit(const QString &directory, const QString &message) = 0;
    virtual Maybe<BoolQStringQPair> status(const QString &directory) = 0;
    virtual Maybe<BoolQStringQPair> updateToLatestVersion(const QString &directory) = 0;

signals:
    // The far object's answers, as dispatchSignal re-emits them.
    void annotationReady(const version_control::Info &info);
    void commitMessagesReady(const StringMap &messages);
    void gatherInfoFailed(const QString &error);
    void gatherCommitMessagesFailed(const QString &error);

protected:
    // The calls of the far slots, shared by the concrete proxies.
    Maybe<bool> callIsInstalled();
    Maybe<bool> callIsPathTracked(const QString &path);
    bool callGatherInfoForFile(const QString &filePath);
    Maybe<bool> callCanGatherInfoForFile(const QString &filePath);
    Maybe<bool> callRevisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                                      const QString &directory);
    bool callGatherCommitMessages(const QStringList &revisions, const QString &directory);
    Maybe<QString> callGetRootDirectory(const QString &directory);
    Maybe<QStringList> callGetFilesForRevision(const QString &revision, const QString &directory,
                                               bool onlyExistingFiles);
    Maybe<QString> callGetCurrentRevision(const QString &directory);
    Maybe<BoolQStringQPair> callCommit(const QString &directory, const QString &message);
    Maybe<BoolQStringQPair> callStatus(const QString &directory);
    Maybe<BoolQStringQPair> callUpdateToLatestVersion(const QString &directory);

private:
    Q_DISABLE_COPY(System)
};

} // namespace version_control
