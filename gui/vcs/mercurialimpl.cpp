#include "gui/vcs/mercurialimpl.h"

namespace version_control {

namespace {

class MercurialPendingWorker : public SystemImpl::Worker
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

MercurialImpl::MercurialImpl() = default;
MercurialImpl::~MercurialImpl() = default;

SystemImpl::Worker *MercurialImpl::createWorker()
{
    return new MercurialPendingWorker();
}

bool MercurialImpl::isInstalled() { return false; }
bool MercurialImpl::isPathTracked(const QString &) { return false; }
void MercurialImpl::gatherInfoForFile(const QString &filePath) { startThread(filePath, AnnotationQuery, QStringList(), QString()); }
bool MercurialImpl::canGatherInfoForFile(const QString &) { return false; }
bool MercurialImpl::revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &, const QString &) { return false; }
void MercurialImpl::gatherCommitMessages(const QStringList &revisions, const QString &directory) { startThread(QString(), CommitMessagesQuery, revisions, directory); }
QStringList MercurialImpl::getFilesForRevision(const QString &, const QString &, bool) { return QStringList(); }
QString MercurialImpl::getRootDirectory(const QString &) { return QString(); }
QString MercurialImpl::getCurrentRevision(const QString &) { return QString(); }
BoolQStringQPair MercurialImpl::commit(const QString &, const QString &) { return BoolQStringQPair(false, QString()); }
BoolQStringQPair MercurialImpl::updateToLatestVersion(const QString &) { return BoolQStringQPair(false, QString()); }
BoolQStringQPair MercurialImpl::status(const QString &) { return BoolQStringQPair(false, QString()); }

} // namespace version_control

#include "moc_mercurialimpl.cpp"
