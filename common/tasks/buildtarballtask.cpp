#include "common/tasks/buildtarballtask.h"

#include "libs/util/tararchiver.h"
#include "protocol/backendtarball.h"

using Progress1 = void (BackgroundTask::*)(int);

BuildTarballTask::BuildTarballTask() : mArchiver(new Tar(this))
{
    connect(mArchiver, &Tar::status, this, &BackgroundTask::statusTextUpdate);
    connect(mArchiver, &Tar::progress, this, static_cast<Progress1>(&BackgroundTask::progressUpdate));
    connect(mArchiver, &Tar::error, this, &BuildTarballTask::error);
}

BuildTarballTask::~BuildTarballTask() = default;

void BuildTarballTask::cancel()
{
    mArchiver->cancel();
    BackgroundTask::cancel();
}

void BuildTarballTask::error(const QString &message)
{
    mErrorMessage = message;
    mErrorSeen = true;
}

QVariant BuildTarballTask::doTask()
{
    if (!mNeedsBackendTarball)
        return QVariant();

    QString failure;
    bool failed = false;
    try {
        createBackendTarball(mTarballFileName, mNeedSystemLibs, mArchiver, mExtraLibs, mKyrPath, true, 1);
    } catch (const QString &text) {
        failure = text;
        failed = true;
    }
    if (failed)
        abortTask(tr("Could not create a tarball of the backend files required on the compute nodes:\n%1")
                      .arg(failure),
                  QString());
    if (mErrorSeen)
        abortTask(mErrorMessage, QString());
    return QVariant();
}

#include "moc_buildtarballtask.cpp"
