#include "gui/vcs/gatherjobs.h"

#include "common/envswitches.h"
#include "gui/vcs/itemmodel.h"
#include "gui/vcs/system.h"

namespace version_control {

namespace {
const int gatherInfoTimeoutMs = 30000;
const int gatherCommitMessagesTimeoutMs = 60000;
} // namespace

GatherJobBase::GatherJobBase(System *system, int timeoutMilliseconds) : QObject(nullptr), mSystem(system)
{
    mTimer.setSingleShot(true);
    mTimer.setInterval(timeoutMilliseconds);
    connect(&mTimer, &QTimer::timeout, this, &GatherJobBase::onTimeout);
}

GatherJobBase::~GatherJobBase() = default;

void GatherJobBase::start()
{
    if (!envSwitchEnabled("NO_TIMEOUT"))
        mTimer.start();
    sendRequest();
}

void GatherJobBase::finish()
{
    mTimer.stop();
    mFinished = true;
    deleteLater();
}

void GatherJobBase::onTimeout()
{
    if (mFinished)
        return;
    finish();
    emit timeout();
}

void GatherJobBase::onFailure(const QString &reason)
{
    if (mFinished)
        return;
    finish();
    emit failure(reason);
}

GatherInfoJob::GatherInfoJob(ItemModel *model, System *system, const QString &filePath)
    : GatherJobBase(system, gatherInfoTimeoutMs), mModel(model), mFilePath(filePath)
{
    if (mSystem) {
        connect(mSystem.get(), &System::annotationReady, this, &GatherInfoJob::onAnnotationReady);
        connect(mSystem.get(), &System::gatherInfoFailed, this, &GatherInfoJob::onFailure);
    }
}

GatherInfoJob::~GatherInfoJob() = default;

void GatherInfoJob::sendRequest()
{
    const Maybe<bool> can = mSystem ? mSystem->canGatherInfoForFile(mFilePath) : Maybe<bool>();
    if (!can.isValid()) {
        onFailure(QStringLiteral("Vedavo Devoze connection lost."));
        return;
    }
    if (!can.value()) {
        onFailure(QStringLiteral("Version control information cannot be obtained for files with uncommitted "
                                 "changes using this version control system."));
        return;
    }
    mSystem->gatherInfoForFile(mFilePath);
}

void GatherInfoJob::onAnnotationReady(const Info &info)
{
    if (mFinished)
        return;
    finish();
    // The manager cleared its caches while the far side worked: the record
    // has no model to go to any more, and nobody waits for it.
    if (!mModel)
        return;
    mModel->setInfo(info);
    emit success(mFilePath);
}

GatherCommitMessagesJob::GatherCommitMessagesJob(const QStringList &revisions, const QString &directory,
                                                 CommitMessageCache *cache, System *system)
    : GatherJobBase(system, gatherCommitMessagesTimeoutMs), mRevisions(revisions), mDirectory(directory),
      mCache(cache)
{
    if (mSystem) {
        connect(mSystem.get(), &System::commitMessagesReady, this, &GatherCommitMessagesJob::onCommitMessagesReady);
        connect(mSystem.get(), &System::gatherCommitMessagesFailed, this, &GatherCommitMessagesJob::onFailure);
    }
}

GatherCommitMessagesJob::~GatherCommitMessagesJob() = default;

void GatherCommitMessagesJob::sendRequest()
{
    if (mSystem)
        mSystem->gatherCommitMessages(mRevisions, mDirectory);
}

void GatherCommitMessagesJob::onCommitMessagesReady(const StringMap &commits)
{
    if (mFinished)
        return;
    finish();
    if (!mCache)
        return;
    for (auto it = commits.cbegin(); it != commits.cend(); ++it)
        mCache->messages.insert(it.key(), it.value());
}

} // namespace version_control

#include "moc_gatherjobs.cpp"
