#include "gui/vcs/gitimpl.h"

namespace version_control {

namespace {

class GitPendingWorker : public SystemImpl::Worker
{
public:
    Info gatherInfo(const QString &, QString &error) override
    {
        error = QStringLiteral("Not available.");
        return Info();
    }
    StringMap gatherMessages(const QStringList &, const QString &, QString &error) override
    {
        error = QStringLiteral("Not available.");
        return StringMap();
    }
};

} // namespace

GitImpl::GitImpl() = default;
GitImpl::~GitImpl() = default;

SystemImpl::Worker *GitImpl::createWorker()
{
    return new GitPendingWorker();
}

bool GitImpl::isInstalled() { return false; }
bool GitImpl::isPathTracked(const QString &) { return false; }
void GitImpl::gatherInfoForFile(const QString &filePath) { startThread(filePath, AnnotationQuery, QStringList(), QString()); }
bool GitImpl::canGatherInfoForFile(const QString &) { return false; }
bool GitImpl::revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &, const QString &) { return false; }
void GitImpl::gatherCommitMessages(const QStringList &revisions, const QString &directory) { startThread(QString(), CommitMessagesQuery, revisions, directory); }
QStringList GitImpl::getFilesForRevision(const QString &, const QString &, bool) { return QStringList(); }
QString GitImpl::getRootDirectory(const QString &) { return QString(); }
QString GitImpl::getCurrentRevision(const QString &) { return QString(); }
BoolQStringQPair GitImpl::commit(const QString &, const QString &) { return BoolQStringQPair(false, QString()); }
BoolQStringQPair GitImpl::updateToLatestVersion(const QString &) { return BoolQStringQPair(false, QString()); }
BoolQStringQPair GitImpl::status(const QString &) { return BoolQStringQPair(false, QString()); }

} // namespace version_control

#include "moc_gitimpl.cpp"
