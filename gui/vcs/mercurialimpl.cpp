/*
 * Answers version-control questions about a Mercurial checkout by running hg and reading its exit
 * code or its output. Short questions run hg at once and return the answer, while annotations and
 * commit messages go to startThread, with createWorker supplying the MercurialImplWorker. Both
 * roads use the same Program, so hg runs under the same settings in each. A failed run gives false
 * or an empty value, except in commit, updateToLatestVersion and status, which pair a success flag
 * with the output text.
 */
#include "gui/vcs/mercurialimpl.h"

#include "gui/vcs/mercurialimplworker.h"
#include "gui/vcs/vcspaths.h"
#include "gui/vcs/vcsprogram.h"
#include "libs/util/pathstring.h"

namespace version_control {

namespace {

const Program &hgProgram()
{
    return MercurialImplWorker::program();
}

QString hgOutputTrimmed(const QStringList &arguments, const QString &directory)
{
    QString output;
    // A failed run and a run that prints nothing both give an empty string, so callers cannot tell
    // them apart.
    if (!runForOutput(hgProgram(), arguments, canonicalPath(directory), output))
        return QString();
    return output.trimmed();
}

} // namespace

MercurialImpl::MercurialImpl() = default;
MercurialImpl::~MercurialImpl() = default;

SystemImpl::Worker *MercurialImpl::createWorker()
{
    return new MercurialImplWorker();
}

bool MercurialImpl::isInstalled()
{
    return checkInstalled(hgProgram());
}

bool MercurialImpl::isPathTracked(const QString &path)
{
    const PathTarget target = pathTarget(path);
    if (!target.exists())
        return false;
    // hg id fails outside a repository, which is enough for a directory. A file is tried with hg
    // cat, which reads it from the checked-out revision, so a file that is added but not yet
    // committed counts as untracked.
    if (target.isDirectory)
        return runForExitCode(hgProgram(), {QStringLiteral("id")}, target.directory);
    return runForExitCode(hgProgram(), {QStringLiteral("cat"), QStringLiteral("--"), target.name}, target.directory);
}

void MercurialImpl::gatherInfoForFile(const QString &filePath)
{
    startThread(filePath, AnnotationQuery, QStringList(), QString());
}

bool MercurialImpl::canGatherInfoForFile(const QString &filePath)
{
    const QString canonical = canonicalPath(filePath);
    if (canonical.isEmpty())
        return false;
    QString output;
    // Annotations describe committed lines and would not line up with an edited file, so hg must
    // list no modified, added, removed or deleted state for it.
    return runForOutput(hgProgram(),
                        {QStringLiteral("st"), QStringLiteral("-mard"), QStringLiteral("-n"), QStringLiteral("--"),
                         canonical},
                        PathString(canonical).path(), output)
        && output.isEmpty();
}

bool MercurialImpl::revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                                      const QString &directory)
{
    // Checked before hg starts, because the revision goes on the command line as the value of -r.
    if (!isAcceptableRevision(revision))
        return false;
    return checkRevisionAndCleanCheckout(directory, hgProgram(), {QStringLiteral("-q"), QStringLiteral("log"), QStringLiteral("-r"), revision},
                                         {QStringLiteral("st"), QStringLiteral("-mard"), QStringLiteral("-n")});
}

void MercurialImpl::gatherCommitMessages(const QStringList &revisions, const QString &directory)
{
    startThread(QString(), CommitMessagesQuery, revisions, directory);
}

QStringList MercurialImpl::getFilesForRevision(const QString &revision, const QString &directory,
                                               bool onlyExistingFiles)
{
    if (!isAcceptableRevision(revision))
        return QStringList();
    QString output;
    // One name a line: names may hold spaces.
    if (!runForOutput(hgProgram(),
                      {QStringLiteral("log"), QStringLiteral("--template"), QStringLiteral("{join(files, \"\\n\")}"),
                       QStringLiteral("-r"), revision},
                      canonicalPath(directory), output))
        return QStringList();
    const QStringList names = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // hg names the files relative to the repository root, not to the directory asked about.
    return joinedToRoot(getRootDirectory(directory), names, onlyExistingFiles);
}

QString MercurialImpl::getRootDirectory(const QString &directory)
{
    return hgOutputTrimmed({QStringLiteral("root")}, directory);
}

QString MercurialImpl::getCurrentRevision(const QString &directory)
{
    // hg adds a plus sign to the id when the checkout has uncommitted changes, so the text is not
    // always a bare id.
    return hgOutputTrimmed({QStringLiteral("id"), QStringLiteral("-i")}, directory);
}

BoolQStringQPair MercurialImpl::commit(const QString &directory, const QString &message)
{
    QString output;
    const bool done = runCommit(hgProgram(), directory, message, output);
    return BoolQStringQPair(done, output);
}

BoolQStringQPair MercurialImpl::updateToLatestVersion(const QString &directory)
{
    QString output;
    const bool done = runUpdate(hgProgram(), directory, QStringLiteral("update"), output);
    return BoolQStringQPair(done, output);
}

BoolQStringQPair MercurialImpl::status(const QString &directory)
{
    QString output;
    const bool done = runForOutput(hgProgram(), {QStringLiteral("st"), QStringLiteral("-mard")}, directory, output);
    return BoolQStringQPair(done, output.trimmed());
}

} // namespace version_control

#include "moc_mercurialimpl.cpp"
