/*
 * Answers version-control questions about a Subversion checkout by running svn and reading its
 * exit code, its plain text or, for the files of a revision, its XML log. Root, URL and current
 * revision come from the lines of svn info. Annotations and commit messages go to startThread,
 * with createWorker supplying the worker. Log paths start at the repository root, so
 * getFilesForRevision needs both getRootDirectory and repositoryPathOfCheckout to turn them into
 * local files.
 */
#include "gui/vcs/subversionimpl.h"

#include "gui/vcs/subversionimplworker.h"
#include "gui/vcs/subversionsaxhandlers.h"
#include "gui/vcs/vcspaths.h"
#include "gui/vcs/vcsprogram.h"
#include "libs/util/pathstring.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace version_control {

namespace {

const Program &svnProgram()
{
    return SubversionImplWorker::program();
}

// Keeps svn from prompting, for a password for instance, and then waiting for an answer.
const QString SvnNonInteractive = QStringLiteral("--non-interactive");

// The rest of the first line of "svn info" (run at the path) that begins
// with the prefix, untrimmed; empty when the run fails or no line does.
QString svnInfoField(const QString &prefix, const QString &path)
{
    QString output;
    if (!runForOutput(svnProgram(), {QStringLiteral("info")}, canonicalPath(path), output))
        return QString();
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // Matching at the line's start keeps the prefix "URL: " from finding the "Relative URL: "
        // line. The prefix "Revision: " on the line "Revision: 42" gives 42.
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return QString();
}

// The highest directory of the unbroken chain of directories holding
// ".svn" from `directory` upwards; the directory itself when it holds none.
QString svnHighestWorkingCopyDirectory(const QString &directory)
{
    // Older working copies hold a .svn in every directory, so the top is found by climbing. With
    // .svn in /w and /w/a but not in /, a start at /w/a ends with /w.
    QDir current(directory);
    QString highest = directory;
    while (current.exists(QStringLiteral(".svn"))) {
        highest = current.absolutePath();
        // The file system root has no parent, and without this stop the loop would test the same
        // directory for ever.
        if (current.isRoot() || !current.cdUp())
            break;
    }
    return highest;
}

} // namespace

SubversionImpl::SubversionImpl() = default;
SubversionImpl::~SubversionImpl() = default;

SystemImpl::Worker *SubversionImpl::createWorker()
{
    return new SubversionImplWorker();
}

bool SubversionImpl::isInstalled()
{
    return checkInstalled(svnProgram(), {SvnNonInteractive});
}

bool SubversionImpl::isPathTracked(const QString &path)
{
    const PathTarget target = pathTarget(path);
    if (!target.exists())
        return false;
    return runForExitCode(svnProgram(),
                          {SvnNonInteractive, QStringLiteral("info"), QStringLiteral("--"),
                           SubversionImplWorker::pathArgument(target.name)},
                          target.directory);
}

void SubversionImpl::gatherInfoForFile(const QString &filePath)
{
    const QString canonical = canonicalPath(filePath);
    // When the path has no canonical form the name as given is passed, so the query still has a
    // file to name.
    startThread(canonical.isEmpty() ? filePath : canonical, AnnotationQuery, QStringList(), QString());
}

bool SubversionImpl::canGatherInfoForFile(const QString &filePath)
{
    const QString canonical = canonicalPath(filePath);
    if (canonical.isEmpty())
        return false;
    QString output;
    // Without -q, svn st also lists an unversioned file, so such a file is refused just as a
    // changed one is.
    return runForOutput(svnProgram(),
                        {SvnNonInteractive, QStringLiteral("st"), QStringLiteral("--"),
                         SubversionImplWorker::pathArgument(canonical)},
                        PathString(canonical).path(), output)
        && output.isEmpty();
}

bool SubversionImpl::revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &revision,
                                                                       const QString &directory)
{
    if (!isAcceptableRevision(revision))
        return false;
    // With -q unversioned files are left out, so stray build products do not make the checkout
    // count as changed.
    return checkRevisionAndCleanCheckout(directory, svnProgram(), {SvnNonInteractive, QStringLiteral("log"), QStringLiteral("-r"), revision},
                                         {SvnNonInteractive, QStringLiteral("st"), QStringLiteral("-q")});
}

void SubversionImpl::gatherCommitMessages(const QStringList &revisions, const QString &directory)
{
    startThread(QString(), CommitMessagesQuery, revisions, directory);
}

QString SubversionImpl::repositoryPathOfCheckout(const QString &directory)
{
    // Both fields are read at the top of the working copy, so the path is that of the whole
    // checkout and not of a subdirectory. With repository root R and URL R/trunk/my%20app the
    // result is "trunk/my app"; a checkout of the repository root gives an empty path.
    const QString root = getRootDirectory(directory);
    const QString url = svnInfoField(QStringLiteral("URL: "), root);
    const QString repositoryRoot = svnInfoField(QStringLiteral("Repository Root: "), root);
    // Cutting by length relies on the URL beginning with the repository root.
    QString path = url.mid(repositoryRoot.size());
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    // The log names paths as they are; info prints them percent-encoded.
    return QUrl::fromPercentEncoding(path.toUtf8());
}

QStringList SubversionImpl::getFilesForRevision(const QString &revision, const QString &directory,
                                                bool onlyExistingFiles)
{
    if (!isAcceptableRevision(revision))
        return QStringList();
    const QString canonical = canonicalPath(directory);
    // Kept as bytes, because XML states its own encoding and the parser does the decoding.
    QByteArray output;
    QString failure;
    if (!runForOutputBytes(svnProgram(), {QStringLiteral("log"), QStringLiteral("-v"), QStringLiteral("--xml"), QStringLiteral("-r"), revision},
                           canonical, output, failure))
        return QStringList();
    SubversionLogSaxHandler handler;
    if (!parseSubversionXml(output, handler, true))
        return QStringList();
    const QString root = getRootDirectory(canonical);
    const QString prefix = repositoryPathOfCheckout(canonical);
    QStringList names;
    for (const QString &path : qAsConst(handler.paths))
        names << SubversionImplWorker::checkoutRelativePath(path, prefix);
    return joinedToRoot(root, names, onlyExistingFiles);
}

QString SubversionImpl::getRootDirectory(const QString &directory)
{
    const QString canonical = canonicalPath(directory);
    const QString root = svnInfoField(QStringLiteral("Working Copy Root Path: "), canonical);
    // An empty root for an existing directory means that svn info gave no such line, so the .svn
    // directories are searched instead. Without a canonical path there is nowhere to start
    // climbing.
    if (!root.isEmpty() || canonical.isEmpty())
        return root;
    return svnHighestWorkingCopyDirectory(canonical);
}

QString SubversionImpl::getCurrentRevision(const QString &directory)
{
    // This is the revision of the directory itself, which committing files inside it does not
    // raise until the next update.
    return svnInfoField(QStringLiteral("Revision: "), canonicalPath(directory));
}

BoolQStringQPair SubversionImpl::commit(const QString &directory, const QString &message)
{
    QString output;
    const bool done = runCommit(svnProgram(), directory, message, output);
    return BoolQStringQPair(done, output);
}

BoolQStringQPair SubversionImpl::updateToLatestVersion(const QString &directory)
{
    QString output;
    const bool done = runUpdate(svnProgram(), directory, QStringLiteral("update"), output);
    return BoolQStringQPair(done, output);
}

BoolQStringQPair SubversionImpl::status(const QString &directory)
{
    QString output;
    // Unversioned files are left out here too, so an empty text does not mean that the directory
    // holds none.
    const bool done = runForOutput(svnProgram(), {SvnNonInteractive, QStringLiteral("st"), QStringLiteral("-q")}, directory, output);
    return BoolQStringQPair(done, output.trimmed());
}

} // namespace version_control

#include "moc_subversionimpl.cpp"
