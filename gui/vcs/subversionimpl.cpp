#include "gui/vcs/subversionimpl.h"

namespace version_control {

namespace {

class SubversionPendingWorker : public SystemImpl::Worker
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

SubversionImpl::SubversionImpl() = default;
SubversionImpl::~SubversionImpl() = default;

SystemImpl::Worker *SubversionImpl::createWorker()
{
    return new SubversionPendingWorker();
}

bool SubversionImpl::isInstalled() { return false; }
bool SubversionImpl::isPathTracked(const QString &) { return false; }
void SubversionImpl::gatherInfoForFile(const QString &filePath) { startThread(filePath, AnnotationQuery, QStringList(), QString()); }
bool SubversionImpl::canGatherInfoForFile(const QString &) { return false; }
bool SubversionImpl::revisionIsValidAndCheckoutHasNoUncommittedChanges(const QString &, const QString &) { return false; }
void SubversionImpl::gatherCommitMessages(const QStringList &revisions, const QString &directory) { startThread(QString(), CommitMessagesQuery, revisions, directory); }
QStringList SubversionImpl::getFilesForRevision(const QString &, const QString &, bool) { return QStringList(); }
QString SubversionImpl::getRootDirectory(const QString &) { return QString(); }
QString SubversionImpl::getCurrentRevision(const QString &) { return QString(); }
BoolQStringQPair SubversionImpl::commit(const QString &, const QString &) { return BoolQStringQPair(false, QString()); }
BoolQStringQPair SubversionImpl::updateToLatestVersion(const QString &) { return BoolQStringQPair(false, QString()); }
BoolQStringQPair SubversionImpl::status(const QString &) { return BoolQStringQPair(false, QString()); }

} // namespace version_control

#include "moc_subversionimpl.cpp"
