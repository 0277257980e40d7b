/*
 * Stands in for the Git service whose object lives at the far end of the portal. The constructor
 * has that object created by class name, the operations pass their arguments on unchanged to the
 * matching call function, and the destructor releases the object. Operations that return a Maybe
 * can come back without a value, which callers must check before they use the answer.
 */
#include "gui/vcs/gitproxy.h"

// Must stay equal to the qualified name of the service class, since the far object is created from
// this string.
const char *const Git::farClassName = "version_control::GitImpl";

Git::Git(Portal *portal, QObject *parent) : System(portal, parent)
{
    // Comes before any operation, so that the calls have a far object to address.
    createFarObject(farClassName);
}

Git::~Git()
{
    // Pairs with the creation in the constructor.
    releaseFarObject();
}

Maybe<bool> Git::isInstalled()
{
    return callIsInstalled();
}

Maybe<bool> Git::isPathTracked(const QString &path)
{
    return callIsPathTracked(path);
}

bool Git::gatherInfoForFile(const QString &filePath)
{
    return callGatherInfoForFile(filePath);
}

Maybe<bool> Git::canGatherInfoForFile(const QString &filePath)
{
    return callCanGatherInfoForFile(filePath);
}

Maybe<bool> Git::revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                                     const QString &directory)
{
    return callRevisionIsValidAndCheckoutHasNoUncommittedChanges(revision, directory);
}

bool Git::gatherCommitMessages(const QStringList &revisions, const QString &directory)
{
    return callGatherCommitMessages(revisions, directory);
}

Maybe<QStringList> Git::getFilesForRevision(const QString &revision, const QString &directory,
                                              bool onlyExistingFiles)
{
    return callGetFilesForRevision(revision, directory, onlyExistingFiles);
}

Maybe<QString> Git::getRootDirectory(const QString &directory)
{
    return callGetRootDirectory(directory);
}

Maybe<QString> Git::getCurrentRevision(const QString &directory)
{
    return callGetCurrentRevision(directory);
}

Maybe<BoolQStringQPair> Git::commit(const QString &directory, const QString &message)
{
    return callCommit(directory, message);
}

Maybe<BoolQStringQPair> Git::updateToLatestVersion(const QString &directory)
{
    return callUpdateToLatestVersion(directory);
}

Maybe<BoolQStringQPair> Git::status(const QString &directory)
{
    return callStatus(directory);
}

#include "moc_gitproxy.cpp"
