/*
 * Forwards Mercurial operations to a far object: the constructor has it created by class name,
 * each operation passes its arguments unchanged to the matching call helper, and the destructor
 * releases it. Most answers are a Maybe, which can come back without a value, so callers must test
 * it or supply a default.
 */
#include "gui/vcs/mercurialproxy.h"

// The far object is created from this text, so it must stay equal to the qualified name of the
// implementing class.
const char *const Mercurial::farClassName = "version_control::MercurialImpl";

Mercurial::Mercurial(Portal *portal, QObject *parent) : System(portal, parent)
{
    createFarObject(farClassName);
}

Mercurial::~Mercurial()
{
    releaseFarObject();
}

Maybe<bool> Mercurial::isInstalled()
{
    return callIsInstalled();
}

Maybe<bool> Mercurial::isPathTracked(const QString &path)
{
    return callIsPathTracked(path);
}

// The bool does not carry the annotation, which is gathered on a query thread at the far side.
bool Mercurial::gatherInfoForFile(const QString &filePath)
{
    return callGatherInfoForFile(filePath);
}

Maybe<bool> Mercurial::canGatherInfoForFile(const QString &filePath)
{
    return callCanGatherInfoForFile(filePath);
}

Maybe<bool> Mercurial::revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                                     const QString &directory)
{
    return callRevisionIsValidAndCheckoutHasNoUncommittedChanges(revision, directory);
}

bool Mercurial::gatherCommitMessages(const QStringList &revisions, const QString &directory)
{
    return callGatherCommitMessages(revisions, directory);
}

Maybe<QStringList> Mercurial::getFilesForRevision(const QString &revision, const QString &directory,
                                              bool onlyExistingFiles)
{
    return callGetFilesForRevision(revision, directory, onlyExistingFiles);
}

Maybe<QString> Mercurial::getRootDirectory(const QString &directory)
{
    return callGetRootDirectory(directory);
}

Maybe<QString> Mercurial::getCurrentRevision(const QString &directory)
{
    return callGetCurrentRevision(directory);
}

Maybe<BoolQStringQPair> Mercurial::commit(const QString &directory, const QString &message)
{
    return callCommit(directory, message);
}

Maybe<BoolQStringQPair> Mercurial::updateToLatestVersion(const QString &directory)
{
    return callUpdateToLatestVersion(directory);
}

Maybe<BoolQStringQPair> Mercurial::status(const QString &directory)
{
    return callStatus(directory);
}

#include "moc_mercurialproxy.cpp"
