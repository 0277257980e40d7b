/*
 * Forwards every Subversion request to the matching call helper of the System base class, which
 * passes it to the far object. The constructor creates that object and the destructor releases it,
 * so the calls in between have a target as long as the portal lives. Synchronous calls return
 * their Maybe unchanged; the two gather requests return only a bool, and their results arrive
 * later as signals.
 */
#include "gui/vcs/subversionproxy.h"

const char *const Subversion::farClassName = "version_control::SubversionImpl";

Subversion::Subversion(Portal *portal, QObject *parent) : System(portal, parent)
{
    // Runs after the base constructor, which has by then registered the version control types that
    // calls and answers carry.
    createFarObject(farClassName);
}

Subversion::~Subversion()
{
    // Done in this destructor's body, while the base parts that hold the connection still exist.
    releaseFarObject();
}

Maybe<bool> Subversion::isInstalled()
{
    return callIsInstalled();
}

Maybe<bool> Subversion::isPathTracked(const QString &path)
{
    return callIsPathTracked(path);
}

bool Subversion::gatherInfoForFile(const QString &filePath)
{
    return callGatherInfoForFile(filePath);
}

Maybe<bool> Subversion::canGatherInfoForFile(const QString &filePath)
{
    return callCanGatherInfoForFile(filePath);
}

Maybe<bool> Subversion::revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                                     const QString &directory)
{
    return callRevisionIsValidAndCheckoutHasNoUncommittedChanges(revision, directory);
}

bool Subversion::gatherCommitMessages(const QStringList &revisions, const QString &directory)
{
    return callGatherCommitMessages(revisions, directory);
}

Maybe<QStringList> Subversion::getFilesForRevision(const QString &revision, const QString &directory,
                                              bool onlyExistingFiles)
{
    return callGetFilesForRevision(revision, directory, onlyExistingFiles);
}

Maybe<QString> Subversion::getRootDirectory(const QString &directory)
{
    return callGetRootDirectory(directory);
}

Maybe<QString> Subversion::getCurrentRevision(const QString &directory)
{
    return callGetCurrentRevision(directory);
}

Maybe<BoolQStringQPair> Subversion::commit(const QString &directory, const QString &message)
{
    return callCommit(directory, message);
}

Maybe<BoolQStringQPair> Subversion::updateToLatestVersion(const QString &directory)
{
    return callUpdateToLatestVersion(directory);
}

Maybe<BoolQStringQPair> Subversion::status(const QString &directory)
{
    return callStatus(directory);
}

#include "moc_subversionproxy.cpp"
