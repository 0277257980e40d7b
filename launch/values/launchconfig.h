#pragma once

// The launch settings that travel between the front end and the launch
// services: PersistentLaunchConfig holds what lives in the configuration
// files, LaunchConfig adds the launch-time state of one session. Both sides
// of a portal write and read the same stream form.

#include <QDataStream>
#include <QMetaType>
#include <QMap>
#include <QString>
#include <QStringList>

#include "common/proctableentry.h"

// A field with its accessor and setter.
#define CORVETH_LAUNCH_FIELD(Type, name, setter)                                                                      \
public:                                                                                                                \
    const Type &name() const { return m_##name; }                                                                      \
    void setter(const Type &value) { m_##name = value; }                                                               \
                                                                                                                       \
private:                                                                                                               \
    Type m_##name;

class PersistentLaunchConfig
{
public:
    typedef QMap<QString, bool> NodeMap;
    typedef QMap<QString, QString> VariableMap;

    PersistentLaunchConfig() { reset(); }
    PersistentLaunchConfig(const PersistentLaunchConfig &other) = default;
    PersistentLaunchConfig &operator=(const PersistentLaunchConfig &other) = default;
    virtual ~PersistentLaunchConfig();

    // Every field back to its default.
    void reset();

    CORVETH_LAUNCH_FIELD(QString, application, setApplication)
    CORVETH_LAUNCH_FIELD(QString, arguments, setArguments)
    CORVETH_LAUNCH_FIELD(bool, mpiEnabled, setMpiEnabled)
    CORVETH_LAUNCH_FIELD(QString, mpiName, setMpiName)
    CORVETH_LAUNCH_FIELD(bool, overrideMpiRun, setOverrideMpiRun)
    CORVETH_LAUNCH_FIELD(QString, mpiRun, setMpiRun)
    CORVETH_LAUNCH_FIELD(QStringList, mpiArguments, setMpiArguments)
    CORVETH_LAUNCH_FIELD(QString, commWorld, setCommWorld)
    // Host name to whether the host is enabled; it crosses the portal under
    // the name "HostInfoMap".
    CORVETH_LAUNCH_FIELD(NodeMap, nodeMap, setNodeMap)
    CORVETH_LAUNCH_FIELD(QString, inputFile, setInputFile)
    CORVETH_LAUNCH_FIELD(bool, inputFileEnabled, setInputFileEnabled)
    CORVETH_LAUNCH_FIELD(bool, queueUsed, setQueueUsed)
    CORVETH_LAUNCH_FIELD(QString, queueTemplateFile, setQueueTemplateFile)
    CORVETH_LAUNCH_FIELD(VariableMap, queueTemplateVariables, setQueueTemplateVariables)
    CORVETH_LAUNCH_FIELD(QString, queueSubmitCommand, setQueueSubmitCommand)
    CORVETH_LAUNCH_FIELD(QString, queueCancelCommand, setQueueCancelCommand)
    CORVETH_LAUNCH_FIELD(QString, queueDisplayCommand, setQueueDisplayCommand)
    CORVETH_LAUNCH_FIELD(QString, queueJobRegExp, setQueueJobRegExp)
    CORVETH_LAUNCH_FIELD(bool, specifyNumProcs, setSpecifyNumProcs)
    CORVETH_LAUNCH_FIELD(bool, specifyNumNodes, setSpecifyNumNodes)
    CORVETH_LAUNCH_FIELD(bool, specifyProcsPerNode, setSpecifyProcsPerNode)
    CORVETH_LAUNCH_FIELD(qint32, procsPerNode, setProcsPerNode)
    CORVETH_LAUNCH_FIELD(bool, submitScalar, setSubmitScalar)
    CORVETH_LAUNCH_FIELD(bool, useSessionCookies, setUseSessionCookies)
    CORVETH_LAUNCH_FIELD(QString, sharedDirectory, setSharedDirectory)
    CORVETH_LAUNCH_FIELD(bool, useFindArch, setUseFindArch)
    CORVETH_LAUNCH_FIELD(bool, useCudaSoftwarePreemption, setUseCudaSoftwarePreemption)
    CORVETH_LAUNCH_FIELD(bool, mpirunIsScript, setMpirunIsScript)
    CORVETH_LAUNCH_FIELD(bool, copyFiles, setCopyFiles)

public:
    bool operator==(const PersistentLaunchConfig &other) const;
    bool operator!=(const PersistentLaunchConfig &other) const { return !(*this == other); }
};

class LaunchConfig : public PersistentLaunchConfig
{
public:
    LaunchConfig();
    LaunchConfig(const LaunchConfig &other) = default;
    // Takes the launch-time state only: every field LaunchConfig declares,
    // and useCudaSoftwarePreemption. The other persistent fields stay.
    LaunchConfig &operator=(const LaunchConfig &other);
    // A configuration about to vanish (a result handed back through a
    // portal) is taken whole, persistent fields included.
    LaunchConfig(LaunchConfig &&other) = default;
    LaunchConfig &operator=(LaunchConfig &&other);
    ~LaunchConfig() override;

    // The persistent part to its defaults, the launch-time state cleared;
    // the delayed preloads are kept.
    void reset();
    // Clears the preload libraries and their companions.
    void clearPreloads();

    CORVETH_LAUNCH_FIELD(QString, expressMpiRun, setExpressMpiRun)
    CORVETH_LAUNCH_FIELD(QStringList, expressMpiArguments, setExpressMpiArguments)
    CORVETH_LAUNCH_FIELD(bool, expressLaunchMode, setExpressLaunchMode)
    CORVETH_LAUNCH_FIELD(bool, attachModeEnabled, setAttachModeEnabled)
    CORVETH_LAUNCH_FIELD(bool, manualLaunchModeEnabled, setManualLaunchModeEnabled)
    CORVETH_LAUNCH_FIELD(bool, coreModeEnabled, setCoreModeEnabled)
    CORVETH_LAUNCH_FIELD(bool, externalLaunchMode, setExternalLaunchMode)
    CORVETH_LAUNCH_FIELD(AttachList, attachList, setAttachList)
    CORVETH_LAUNCH_FIELD(bool, singleProcessMode, setSingleProcessMode)
    CORVETH_LAUNCH_FIELD(QStringList, delayedPreloads, setDelayedPreloads)
    CORVETH_LAUNCH_FIELD(QStringList, preloadLibraries, setPreloadLibraries)
    CORVETH_LAUNCH_FIELD(QStringList, preloadCompanions, setPreloadCompanions)
    CORVETH_LAUNCH_FIELD(bool, metaSession, setMetaSession)
    CORVETH_LAUNCH_FIELD(bool, dryRun, setDryRun)
    CORVETH_LAUNCH_FIELD(bool, forwardStdin, setForwardStdin)
    CORVETH_LAUNCH_FIELD(qint32, offlineFrames, setOfflineFrames)

public:
    // The job goes through a job queue: queue submission is on and the
    // session neither attaches, nor opens a core file, nor is launched by
    // hand.
    bool isQueueSubmission() const
    {
        return queueUsed() && !attachModeEnabled() && !coreModeEnabled() && !manualLaunchModeEnabled();
    }

    // Mode 0 the configured launcher and its arguments, mode 1 the
    // express-launch pair, mode 2 the express pair when express launch is
    // on and else the configured pair; other modes empty.
    QString mpiRun(int mode) const;
    QStringList mpiArguments(int mode) const;
    using PersistentLaunchConfig::mpiArguments;
    using PersistentLaunchConfig::mpiRun;
    // The program's argument text split into words.
    QStringList programArguments() const;
    bool isMpiJob() const;
    // useSessionCookies and the switch NO_SESSION_COOKIE not enabled.
    bool sessionCookiesEnabled() const;
    // The launcher arguments (express launch) or the program arguments
    // hold the marker "%morvane_python_debug%" as a word of its own.
    bool usesPythonDebugTrace() const;
    // The path that replaces the trace marker on this installation.
    static QString pythonDebugTracePath();
    // Replaces the trace marker and expands %NAME% references in the
    // program, arguments, launchers, input file, queue texts and template
    // values; a shared directory of "~" becomes the home directory, and the
    // shared directory is made canonical when it exists. Run once on the
    // launch side.
    void expand();

    bool operator==(const LaunchConfig &other) const;
    bool operator!=(const LaunchConfig &other) const { return !(*this == other); }

private:
    void resetLaunchState();
};

#undef CORVETH_LAUNCH_FIELD

// The 29 persistent fields, then the 16 launch-time fields, in the fixed
// order both sides use (input file flag before its name, preload libraries
// before the delayed preloads). A stream that fails part-way leaves the
// configuration unchanged.
QDataStream &operator<<(QDataStream &stream, const LaunchConfig &config);
QDataStream &operator>>(QDataStream &stream, LaunchConfig &config);

Q_DECLARE_METATYPE(LaunchConfig)
