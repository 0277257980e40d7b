#pragma once

// The words the debugger's message catalogues put into their texts: the
// current tool's product name, the target program, the host of the current
// portal, and the launcher and programming-model words of the job's MPI
// description (the running session's when it has a valid one, else the
// configured one), each with the fallback the catalogues show when there is
// no valid description. Also the suite's own names and addresses that the
// texts quote.
//
// Nothing is cached: every catalogue call computes the values it needs
// afresh, before it looks at the code. GUI thread only.

#include "portal/mpiversioninfo.h"

#include <QString>

class MessageContext
{
public:
    // Every value below, computed now.
    static MessageContext current();

    // The current tool's product name ("Tavik Kyr" in the debugger); the
    // suite name while no tool is current.
    static QString currentProductName();
    // The target program of the launch configuration; empty without one.
    static QString currentProgramPath();
    // The host name of the current portal ("localhost" for the local one).
    static QString currentRemoteHost();
    // The session's description when it is valid, else the configured one
    // (which may be invalid too).
    static MPIVersionInfo currentMpiDescription();

    // The values that come from one MPI description, with the fallbacks of
    // an invalid one.
    static QString launcherCommandOf(const MPIVersionInfo &mpi);      // "mpiexec"
    static QString launcherNameOf(const MPIVersionInfo &mpi);         // "mpirun"
    static QString modelNameOf(const MPIVersionInfo &mpi);            // "MPI"
    static QString ranksTermOf(const MPIVersionInfo &mpi);            // "MPI rank"
    static QString defaultLauncherOf(const MPIVersionInfo &mpi);      // "mpirun"
    static QString defaultLauncherNameOf(const MPIVersionInfo &mpi);  // "unknown"
    static QString mpiDisplayNameOf(const MPIVersionInfo &mpi);       // "unknown"

    // The suite's constants: "Tavik Corveth", "the Tavik Corveth support
    // team", the support e-mail address, the third environment prefix
    // "MORVANE_", and the translated name of the options dialog.
    static QString suiteName();
    static QString supportTeam();
    static QString supportAddress();
    static QString environmentPrefix();
    static QString optionsDialogName();

    QString productName;
    QString programPath;
    QString remoteHost;
    MPIVersionInfo mpi;
    QString launcherCommand;
    QString launcherName;
    QString modelName;
    QString ranksTerm;
    QString defaultLauncher;
    QString defaultLauncherName;
    QString mpiDisplayName;
};
