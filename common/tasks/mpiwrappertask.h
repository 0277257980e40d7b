#pragma once

// Obtains an MPI wrapper library for the MPI implementation of a profiled
// job: a shared library that the profiler loads into the MPI program beside
// its sampler. Runs on the side of the portal that holds the installation
// and the wrapper directory, in three stages:
//   1. wrapper files that earlier runs on this host left behind for
//      processes that are gone are removed from wrapperDir;
//   2. unless the WRAPPER_COMPILE switch is on, the installation's
//      copy_precompiled_wrapper script copies a ready-made wrapper;
//   3. when that yields nothing, the installation's build_wrapper script
//      compiles one. Its failures end the task with a reason for the user.
//
// The result is a map: "wrapperLib" (the library path) and "usedPrecompiled"
// (true when it was copied), or an empty map when no library came out of a
// run that did not fail (no installation given, cancelled, or a fake
// launcher without a precompiled wrapper).

#include <QString>
#include <QStringList>
#include <QVariant>

#include "common/tasks/backgroundtask.h"

class QProcess;

class MPIWrapperTask : public BackgroundTask
{
    Q_OBJECT
    Q_PROPERTY(QString wrapperDir MEMBER mWrapperDir)
    Q_PROPERTY(QString kyrDir MEMBER mKyrDir)
    Q_PROPERTY(QString micDir MEMBER mMicDir)
    Q_PROPERTY(bool isCray MEMBER mIsCray)
    Q_PROPERTY(QString mpiExecutable MEMBER mMpiExecutable)
    Q_PROPERTY(QString mpiName MEMBER mMpiName)

public:
    Q_INVOKABLE MPIWrapperTask();
    ~MPIWrapperTask() override;

    QVariant doTask() override;

private:
    // The library path (null when none) and whether it was precompiled.
    QString buildWrapper(bool *usedPrecompiled);
    // "success", or an empty text when the task was cancelled meanwhile.
    QString cleanUpOldWrappers(const QString &hostName);
    // The copied library, or null.
    QString copyPrecompiledWrapper(const QString &hostName);
    // The compiled library, or null when cancelled; aborts the task on
    // every failure.
    QString compileWrapper(const QString &hostName);
    // Runs one of the installation's scripts in `process` and waits for it;
    // "success" when the wait is over, null when cancelled or (for the copy
    // script) when the script could not be started.
    QString runWrapperScript(QProcess &process, const QString &script, const QStringList &arguments);

    // Whether both scripts get "--cray": a Cray job whose MPI is not OpenMPI.
    bool wantsCrayArgument() const;
    QString scriptPath(const QString &name) const;

    QString mWrapperDir;
    QString mKyrDir;
    QString mMicDir; // kept; nothing reads it
    bool mIsCray = false;
    QString mMpiExecutable;
    QString mMpiName;
};
