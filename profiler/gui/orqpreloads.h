#pragma once

// What the profiler preloads into the job it starts: the sampler library,
// an MPI wrapper library (the user's own, or one built on the far side)
// and the libraries the metric sources want. It probes the program's
// linkage, builds the wrapper when one is needed and fills the launch
// configuration's preload lists. Building the wrapper and reading the
// metric definitions both run in the background: startSession says that
// the start may go on, abortStartSession that it must stop.

#include "debugger/gui/kyrsamplerpreloads.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "portal/remotefileinfo.h"
#include "profiler/data/metricdefinitions.h"

class BackgroundTaskProgress;
class MainGUI;

class OrqPreloads : public KyrSamplerPreloads
{
    Q_OBJECT
    Q_DISABLE_COPY(OrqPreloads)

public:
    explicit OrqPreloads(QObject *owner);
    ~OrqPreloads() override;

    // The object a debugger session with the profiler's sampler uses.
    static KyrSamplerPreloads *create(QObject *parent);

    // Probes the program of the launch configuration for the start to come.
    void prepare();
    // True when the start may go on at once; false when a wrapper is being
    // built (a signal follows) or the start was refused (abortStartSession
    // was emitted).
    bool setUpMpiWrapper();
    // Fills the launch configuration's preload lists.
    void addPreloadsToLaunch(bool addSampler, bool addWrapper);
    QStringList wrapperLibraryPaths() const;

    bool isSamplerDynamicallyLinked(bool *known = nullptr) const;
    bool isWrapperDynamicallyLinked(bool *known = nullptr) const;
    bool isStaticallyLinked(bool *known = nullptr) const;
    QString pythonVersion() const { return mPythonVersion; }
    bool isSamplerStatic() const { return mSamplerStatic; }
    bool isWrapperStatic() const { return mWrapperStatic; }
    bool isStaticMpi() const { return mStaticMpi; }
    bool isShmem() const { return mShmem; }
    bool usedPrecompiledWrapper() const { return mUsedPrecompiledWrapper; }
    QStringList metricPreloads() const { return mMetricPreloads; }

    // The calls of a debugger session.
    void update() override { prepare(); }
    bool isReady() override { return setUpMpiWrapper(); }
    void prepareLaunch(bool addSampler, bool addWrapper) override { addPreloadsToLaunch(addSampler, addWrapper); }

    // Whether the wrapper is built for a Cray system.
    static bool isCray();

public slots:
    void defaultMetricDefinitionsLoaded(MetricDefinitions metricDefinitions) override;
    void mpiWrapperFinished(QVariant result, bool success);
    void resetReceivedDataFlags();

private:
    // Starts the wrapper build in the far side's wrapper directory.
    bool createMpiWrapper(bool cray, const QString &mpiExecutable, const QString &mpiName);
    // The wrapper directory inside the shared directory, made for the user
    // alone; empty when it cannot be made or others may write to it.
    QString wrapperDirectory();
    void showCritical(const QString &text);
    MainGUI *ownerGui() const;
    void addWrapperFile(const QString &path);

    QPointer<QObject> mOwner;
    QStringList mMetricPreloads;
    QPointer<BackgroundTaskProgress> mWrapperProgress;
    QList<RemoteFileInfo> mWrapperLibraries;
    bool mSamplerStatic = false;
    bool mWrapperStatic = false;
    bool mSamplerDynamic = false;
    bool mWrapperDynamic = false;
    bool mDynamicLinkageKnown = false;
    bool mMetricDefinitionsReceived = false;
    bool mWrapperReceived = false;
    bool mStaticLinked = false;
    bool mStaticLinkageKnown = false;
    bool mStaticMpi = false;
    bool mShmem = false;
    bool mUsedPrecompiledWrapper = false;
    QString mPythonVersion;
};
