#pragma once

// The session's model of the debugged job, in the part the start-up
// handlers rely on: the process-wide instance, the number of processes the
// session starts, the hidden master of a debugged MPI starter, the
// start-up signals and the one road on which commands leave for the
// backend. The message road, the process model and the shutdown come with
// the rest of the system model.

#include "common/processset.h"
#include "config/startuphandler.h"
#include "launch/values/launchparams.h"
#include "portal/mpiversioninfo.h"

#include <QObject>

class Command;
class InitStartedResponse;
class InitSucceededResponse;
class VMaster;

class VSystem2 : public QObject, public StartupSystem
{
    Q_OBJECT

public:
    // Becomes the process-wide instance.
    explicit VSystem2(const LaunchParams &params, QObject *parent = nullptr);
    ~VSystem2() override;

    // The session's system model; null outside a session.
    static VSystem2 *instance();

    // The number of processes the session starts.
    int expectedProcessCount() const override { return m_params.processCount; }

    // The hidden master of the MPI starter process, once an init-succeeded
    // reply has marked it; null before. Not owned.
    VMaster *starterMaster() const { return m_starterMaster; }
    void setStarterMaster(VMaster *master) { m_starterMaster = master; }
    StartupMaster *startupStarterMaster() const override;

    // Records and sends one command; the caller keeps the command.
    virtual void sendCommand(Command *command);

    // The MPI description of the session's launch.
    MPIVersionInfo mpiVersionInfo() const { return m_mpiVersionInfo; }
    void setMpiVersionInfo(const MPIVersionInfo &info) { m_mpiVersionInfo = info; }
    // True once the session has made its process models.
    bool isStartupComplete() const { return m_startupComplete; }
    void setStartupComplete(bool complete) { m_startupComplete = complete; }
    bool isManualLaunch() const { return m_manualLaunch; }
    void setManualLaunch(bool manual) { m_manualLaunch = manual; }
    // The session's target program; empty when unknown.
    QString programName() const { return m_programName; }
    void setProgramName(const QString &name) { m_programName = name; }
    // The far side's user connection details; empty when it gives none.
    QString userConnectionDetails() const { return m_userConnectionDetails; }
    void setUserConnectionDetails(const QString &details) { m_userConnectionDetails = details; }
    // Whether the far side names a UPC debugging assistant library; the
    // default while it cannot tell.
    bool hasUdaPluginLibrary(bool defaultValue) const { return m_udaKnown ? m_udaPluginLibrary : defaultValue; }
    void setUdaPluginLibrary(bool present) { m_udaKnown = true; m_udaPluginLibrary = present; }
    // Fixed when the session starts.
    bool isMpc() const { return m_mpc; }
    void setMpc(bool mpc) { m_mpc = mpc; }
    bool isQuiescing() const { return m_quiescing; }
    bool isExceptionBeingShown() const { return m_exceptionBeingShown; }
    // The handler the main GUI gives at session start (not owned).
    QObject *stringExceptionHandler() const { return m_stringExceptionHandler; }
    void setStringExceptionHandler(QObject *handler) { m_stringExceptionHandler = handler; }

public slots:
    // Marks the model as quiescing; the launch side is asked to quiesce the
    // job once the model talks to it.
    void quiesce();
    void criticalError(ProcessRankSet ranks);
    void setExceptionBeingShown(bool shown) { m_exceptionBeingShown = shown; }

signals:
    // A critical error was reported for these processes.
    void criticalErrorReported(ProcessRankSet ranks);
    void initStarted(InitStartedResponse *isr);
    void initCompleted(InitSucceededResponse *isr);
    void allDone();

private:
    LaunchParams m_params;
    VMaster *m_starterMaster = nullptr;
    MPIVersionInfo m_mpiVersionInfo;
    QString m_programName;
    QString m_userConnectionDetails;
    QObject *m_stringExceptionHandler = nullptr;
    bool m_startupComplete = false;
    bool m_manualLaunch = false;
    bool m_udaKnown = false;
    bool m_udaPluginLibrary = false;
    bool m_mpc = false;
    bool m_quiescing = false;
    bool m_exceptionBeingShown = false;
};

// A session exists and its MPI description's family is "openmpi".
bool isOpenMpiSession();
