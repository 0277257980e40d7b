#pragma once

// Packs the backend files that the compute nodes need into one tarball,
// passing the archiver's status and progress on and turning its failures
// into abort reports.

#include "common/tasks/backgroundtask.h"

#include <QString>
#include <QStringList>

class Tar;

class BuildTarballTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QString tarballFileName MEMBER mTarballFileName)
    Q_PROPERTY(bool needSystemLibs MEMBER mNeedSystemLibs)
    Q_PROPERTY(bool needsBackendTarball MEMBER mNeedsBackendTarball)
    Q_PROPERTY(QStringList extraLibs MEMBER mExtraLibs)
    Q_PROPERTY(QString KYRPath MEMBER mKyrPath)

public:
    Q_INVOKABLE BuildTarballTask();
    ~BuildTarballTask() override;

    QVariant doTask() override;
    // Stops the archiver first, then the base's cancel.
    void cancel() override;

public slots:
    void error(const QString &message);

private:
    QString mTarballFileName;
    bool mNeedSystemLibs = false;
    QStringList mExtraLibs;
    QString mKyrPath;
    bool mErrorSeen = false;
    bool mNeedsBackendTarball = false;
    QString mErrorMessage;
    Tar *mArchiver = nullptr; // child of this task
};
