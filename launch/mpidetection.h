#pragma once

// Finding out which MPI implementation a launch uses, and the checks the
// session launch service runs on the machine: the rule-based detection of
// a launcher command, the workload manager of a Cray system, the guess
// from the launchers on the PATH, and the attach host-list check.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace launch {
namespace internal {

class MPIVersion;

// Where the detection asks the machine. One process-wide instance; another
// may be installed in its place (tests do).
class EnvironmentProvider
{
public:
    // Runs a program to completion with its input closed; true when it
    // finished within the switch MPIEXEC_DETECTION_TIMEOUT (then both
    // outputs are replaced). A program still running then is killed and
    // timedOut set.
    virtual bool getCommandOutput(const QString &program, const QStringList &arguments, QByteArray &standardOutput,
                                  QByteArray &standardError, bool *timedOut) = 0;
    // The resolved path of an executable, or a null text.
    virtual QString findInPath(const QString &command) = 0;

    static EnvironmentProvider *instance();
    // Null returns to the machine itself.
    static void setInstance(EnvironmentProvider *provider);

protected:
    ~EnvironmentProvider() = default;
};

// The implementation whose rule scores best for the launcher command (a
// registry instance, not a copy), or null. The result is remembered per
// resolved launcher and accept-any flag; timedOut is written only by the
// call that ran the probes.
MPIVersion *detectFromLauncher(const QString &launcherCommand, bool *looksLikeMpi, bool acceptAnyName,
                               bool *timedOut);
// Forgets the remembered results (for tests and for a PATH that changed).
void clearDetectionCache();

// The workload manager a Cray system reports ("slurm", "pals", ...), or a
// null text.
QString crayWorkloadManager();
bool isCrayWorkloadManagerSlurm();
bool isCrayWorkloadManagerPals();

// The launcher of that file name, honouring the switch MPIRUN: a path, the
// switch's value itself, or null.
QString findLauncher(const QString &name);
// The configuration name the launchers on the PATH suggest, or null; the
// winner's score goes to score.
QString guessMpiName(int &score);
// The registry's implementation for the guessed name (kept for the life of
// the process), or for "none" when no candidate scored 100.
MPIVersion *guessMpiVersion();

// Open MPI's launcher refuses to run as root unless OMPI_ALLOW_RUN_AS_ROOT
// and OMPI_ALLOW_RUN_AS_ROOT_CONFIRM are both "1": whether this process
// runs as root without them in its environment, which its launches inherit.
bool openMpiRefusesThisUser();

// Whether an attach host-list file can be used; on false the message says
// why.
bool checkAttachHostList(const QString &listFileName, QString &message);

} // namespace internal
} // namespace launch
