#include "gui/vcs/gitimpl.h"

#include "gui/vcs/gitimplworker.h"
#include "gui/vcs/vcspaths.h"
#include "gui/vcs/vcsprogram.h"

namespace version_control {

namespace {

const Program &gitProgram()
{
    return GitImplWorker::program();
}

// Standard output trimmed, or an empty text when the run fails.
QString gitOutputTrimmed(const QStringList &arguments, const QString &directory)
{
    QString output;
    if (!runForOutput(gitProgram(), arguments, canonicalPath(directory), output))
        return QString();
    return output.trimmed();
}

} // namespace

GitImpl::GitImpl() = default;
GitImpl::~GitImpl() = default;

SystemImpl::Worker *GitImpl::createWorker()
{
    return new GitImplWorker();
}

bool GitImpl::isInstalled()
{
    return checkInstalled(gitProgram());
}

bool GitImpl::isPathTracked(const QString &path)
{
    const PathTarget target = pathTarget(path);
    if (!target.exists())
        return false;
    return runForExitCode(gitProgram(),
                          {QStringLiteral("--no-pager"), QStringLiteral("ls-files"), QStringLiteral("--error-unmatch"),
                           QStringLiteral("--"), target.name},
                          target.directory);
}

void GitImpl::gatherInfoForFile(const QString &filePath)
{
    startThread(filePath, AnnotationQuery, QStringList(), QString());
}

bool GitImpl::canGatherInfoForFile(const QString &)
{
    return true;
}

bool GitImpl::revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision, const QString &directory)
{
    if (!isAcceptableRevision(revision))
        return false;
    return checkRevisionAndCleanCheckout(directory, gitProgram(),
                                         {QStringLiteral("--no-pager"), QStringLiteral("log"), QStringLiteral("-1"),
                                          QStringLiteral("--end-of-options"), revision, QStringLiteral("--"),
                                          QStringLiteral(".")},
                                         {QStringLiteral("--no-pager"), QStringLiteral("status"), QStringLiteral("-suno")});
}

void GitImpl::gatherCommitMessages(const QStringList &revisions, const QString &directory)
{
    startThread(QString(), CommitMessagesQuery, revisions, directory);
}

QStringList GitImpl::getFilesForRevision(const QString &revision, const QString &directory, bool onlyExistingFiles)
{
    if (!isAcceptableRevision(revision))
        return QStringList();
    QString output;
    if (!runForOutput(gitProgram(),
                      {QStringLiteral("--no-pager"), QStringLiteral("show"), QStringLiteral("--pretty=format:"),
                       QStringLiteral("--name-only"), QStringLiteral("-r"), QStringLiteral("--end-of-options"), revision,
                       QStringLiteral("--")},
                      canonicalPath(directory), output))
        return QStringList();
    const QStringList names = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return joinedToRoot(getRootDirectory(directory), names, onlyExistingFiles);
}

QString GitImpl::getRootDirectory(const QString &directory)
{
    return gitOutputTrimmed({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")}, directory);
}

QString GitImpl::getCurrentRevision(const QString &directory)
{
    return gitOutputTrimmed({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("HEAD")}, directory);
}

BoolQStringQPair GitImpl::commit(const QString &directory, const QString &message)
{
    QString output;
    const bool done = runCommit(gitProgram(), directory, message, output, {QStringLiteral("-a")});
    return BoolQStringQPair(done, output);
}

BoolQStringQPair GitImpl::updateToLatestVersion(const QString &directory)
{
    QString output;
    const bool done = runUpdate(gitProgram(), directory, QStringLiteral("pull"), output);
    return BoolQStringQPair(done, output);
}

BoolQStringQPair GitImpl::status(const QString &directory)
{
    QString output;
    const bool done = runForOutput(gitProgram(), {QStringLiteral("status"), QStringLiteral("-suno")}, directory, output);
    return BoolQStringQPair(done, output.trimmed());
}

} // namespace version_control

#include "moc_gitimpl.cpp"
