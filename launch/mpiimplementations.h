#pragma once

// The MPI, UPC, Co-Array Fortran and job-launcher families that the launch
// services drive, one class each.

#include "launch/mpiversion.h"

#include <QVersionNumber>

namespace launch {
namespace internal {

#define CORVETH_MPI_CLONE(Class)                                                                                       \
    MPIVersion *clone() const override { return new Class(*this); }

// The three-way preload setting of a launcher that may or may not take
// preload settings; Auto until a probe decides it.
class PreloadMode
{
public:
    enum Mode { Force = 0, Alternate = 1, Disable = 2, Auto = 3 };

    void parse(const QString &text, Mode defaultMode);
    void decide(Mode result);
    bool isAuto() const { return m_mode == Auto; }
    bool isForce() const { return is(Force); }
    bool isAlternate() const { return is(Alternate); }
    bool isDisable() const { return is(Disable); }
    Mode mode() const { return m_mode; }

private:
    bool is(Mode value) const { return m_mode == Auto ? m_defaultMode == value : m_mode == value; }

    Mode m_mode = Auto;
    Mode m_defaultMode = Disable;
    bool m_undecided = true;
};

class NoMPI : public MPIVersion
{
public:
    NoMPI();
    CORVETH_MPI_CLONE(NoMPI)
    bool startExecution(SshProcess *process, LaunchContextImpl *context, const LaunchParams &params,
                        const QStringList &launcherArguments, const QStringList &programArguments,
                        const QStringList &extraTargetEnvironment, const QString &program,
                        const QStringList &backendArguments) override;
    QString family(const LaunchConfig *) const override { return QStringLiteral("none"); }
    bool targetIsLauncher() const override { return true; }
    QStringList buildArguments(const LaunchConfig *config, const LaunchParams &params,
                               const QStringList &launcherArguments, const QStringList &programArguments,
                               const QStringList &extraTargetEnvironment, const QString &program,
                               const QStringList &backendArguments, bool toolMode) const override;
    void addJobSizeArguments(const LaunchConfig *, int, int, int, QStringList &) const override {}
    bool isMpi() const override { return false; }
    bool supportsPreload(const LaunchConfig *) const override { return true; }
};

class GenericMPI : public MPIVersion
{
public:
    GenericMPI();
    GenericMPI(const QString &displayName, const QString &name, const QString &shortName, const QString &symbol)
        : MPIVersion(displayName, name, shortName, symbol)
    {
    }
    CORVETH_MPI_CLONE(GenericMPI)
    QString family(const LaunchConfig *) const override;
    QStringList messageQueueLibraries() const override { return { QStringLiteral("tvmpich") }; }
    bool startsBackendAsProgram() const override { return !flagged(); }
    bool isProcTableNeeded() const override { return flagged(); }
    bool hasExperimentalProcTableSupport() const override { return flagged(); }
    bool ensuresOneBackendPerHost() const override { return flagged(); }
    bool supportsExpressLaunch() const override { return flagged(); }

private:
    static bool flagged();
};

class BerkeleyUPC : public GenericMPI
{
public:
    BerkeleyUPC();
    CORVETH_MPI_CLONE(BerkeleyUPC)
    QStringList debuggedLauncherArguments(const LaunchConfig *, const QStringList &launcherArguments,
                                          const QStringList &) const override
    {
        return QStringList(QStringLiteral("-tv")) + launcherArguments;
    }
    QStringList buildArguments(const LaunchConfig *config, const LaunchParams &params,
                               const QStringList &launcherArguments, const QStringList &programArguments,
                               const QStringList &extraTargetEnvironment, const QString &program,
                               const QStringList &backendArguments, bool toolMode) const override;
    QString defaultLauncher() const override { return QStringLiteral("upcrun"); }
    QString processCountArgument() const override { return QStringLiteral("-n"); }
    QString processesPerNodeArgument() const override { return QStringLiteral("-cpus-per-node"); }
    bool isMpi() const override { return false; }
    bool isUpc() const override { return true; }
    DetectionRule detectionRule() const override;
};

class MVAPICH2 : public GenericMPI
{
public:
    MVAPICH2();
    CORVETH_MPI_CLONE(MVAPICH2)
    bool jobSizeArgumentsFirst() const override { return true; }
    DetectionRule detectionRule() const override;
};

class MPICH2Base : public MPIVersion
{
public:
    MPICH2Base(const QString &displayName, const QString &name, const QString &shortName)
        : MPIVersion(displayName, name, shortName, QStringLiteral("0x44000000"))
    {
    }
    QString family(const LaunchConfig *) const override { return QStringLiteral("generic"); }
    QStringList messageQueueLibraries() const override { return { QStringLiteral("tvmpich2") }; }
    QString defaultLauncher() const override { return QStringLiteral("mpiexec"); }
    QStringList processCountArguments() const override;
    QStringList mpmdSeparators() const override;
    DetectionRule detectionRule() const override;
};

class MPICH2 : public MPICH2Base
{
public:
    MPICH2();
    CORVETH_MPI_CLONE(MPICH2)
    DetectionRule detectionRule() const override;
};

class MPICH3 : public MPICH2Base
{
public:
    MPICH3();
    CORVETH_MPI_CLONE(MPICH3)
};

class MPICH2MPMDBase : public MPICH2Base
{
public:
    using MPICH2Base::MPICH2Base;
    QString family(const LaunchConfig *) const override;
    bool usesDirectLaunch() const override { return true; }
    bool attachesThroughLauncher() const override { return !useSshStartup(); }
    bool ensuresOneBackendPerHost() const override { return !useSshStartup(); }
    void setupPreload(const LaunchConfig *config, QStringList &launcherArguments) const override;
    void addJobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                             QStringList &launcherArguments) const override;
    bool supportsPreload(const LaunchConfig *) const override { return true; }
};

// The MPMD (hydra) members differ in identity and detection rule only.
class MPICH2MPMD : public MPICH2MPMDBase
{
public:
    MPICH2MPMD();
    CORVETH_MPI_CLONE(MPICH2MPMD)
    QString defaultLauncher() const override { return QStringLiteral("mpiexec.hydra"); }
    DetectionRule detectionRule() const override;
};

class MPICH3MPMD : public MPICH2MPMDBase
{
public:
    MPICH3MPMD();
    CORVETH_MPI_CLONE(MPICH3MPMD)
    QString defaultLauncher() const override { return QStringLiteral("mpiexec.hydra"); }
    DetectionRule detectionRule() const override;
};

class MPICH4MPMD : public MPICH2MPMDBase
{
public:
    MPICH4MPMD();
    CORVETH_MPI_CLONE(MPICH4MPMD)
    QString defaultLauncher() const override { return QStringLiteral("mpiexec.hydra"); }
    DetectionRule detectionRule() const override;
};

class IntelMPI : public MPICH2Base
{
public:
    IntelMPI();
    CORVETH_MPI_CLONE(IntelMPI)
    QStringList messageQueueLibraries() const override;
    QString defaultLauncher() const override { return QStringLiteral("mpirun"); }
    DetectionRule detectionRule() const override;
};

class IntelMPIMPD : public MPICH2Base
{
public:
    IntelMPIMPD();
    CORVETH_MPI_CLONE(IntelMPIMPD)
    QStringList messageQueueLibraries() const override;
    QString defaultLauncher() const override { return QStringLiteral("mpiexec"); }
    DetectionRule detectionRule() const override;
};

class IntelMPIMPMD : public MPICH2MPMDBase
{
public:
    IntelMPIMPMD();
    CORVETH_MPI_CLONE(IntelMPIMPMD)
    QStringList messageQueueLibraries() const override;
    QString defaultLauncher() const override { return QStringLiteral("mpiexec.hydra"); }
    DetectionRule detectionRule() const override;
};

class ParastationMPI : public MPIVersion
{
public:
    ParastationMPI();
    CORVETH_MPI_CLONE(ParastationMPI)
    QString family(const LaunchConfig *) const override { return QStringLiteral("generic"); }
    QStringList messageQueueLibraries() const override { return { QStringLiteral("tvmpich") }; }
    QString defaultLauncher() const override { return QStringLiteral("mpiexec"); }
};

class OpenMPI : public MPIVersion
{
public:
    OpenMPI();
    OpenMPI(const QString &displayName, const QString &name, const QString &shortName);
    CORVETH_MPI_CLONE(OpenMPI)
    QString family(const LaunchConfig *config) const override;
    QStringList messageQueueLibraries() const override { return { QStringLiteral("ompitv") }; }
    bool usesDirectLaunch() const override { return true; }
    QStringList debuggedLauncherArguments(const LaunchConfig *config, const QStringList &launcherArguments,
                                          const QStringList &backendArguments) const override;
    QStringList buildArguments(const LaunchConfig *config, const LaunchParams &params,
                               const QStringList &launcherArguments, const QStringList &programArguments,
                               const QStringList &extraTargetEnvironment, const QString &program,
                               const QStringList &backendArguments, bool toolMode) const override;
    bool ensuresOneBackendPerHost() const override { return true; }
    QString launcherWrapper(const LaunchConfig *config) const override;
    QString launcherCommand(const LaunchConfig *config) const override;
    void setupPreload(const LaunchConfig *config, QStringList &launcherArguments) const override;
    void addJobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                             QStringList &launcherArguments) const override;
    void setupEnvironment(const LaunchConfig *config, QStringList &environment,
                          const QStringList &backendArguments) const override;
    QStringList jobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                 const QStringList &backendArguments,
                                 const QStringList &launcherArguments) const override;
    QString processesPerNodeArgument() const override;
    QStringList processCountArguments() const override;
    QStringList mpmdSeparators() const override;
    bool supportsPreload(const LaunchConfig *) const override { return true; }
    DetectionRule detectionRule() const override;
    QString formatProcessesPerNode(int count) const override;
    virtual bool usesPmix(const LaunchConfig *config) const;

    // The packed version (major * 65536 + minor * 256 + patch), 0 until
    // probed; setVersion stands in for a probe.
    int version() const { return m_version; }
    void setVersion(int version) const { m_version = version; }
    void probeVersion(const LaunchConfig *config) const;
    QStringList launchAgentArguments(const LaunchConfig *config, const QStringList &backendArguments) const;

protected:
    OpenMPI(const OpenMPI &other);
    // The agent option and the agent command line; the daemon is looked
    // for under OPAL_PREFIX first when asked.
    QStringList agentArguments(const QStringList &backendArguments, const LaunchConfig *config,
                               bool useOpalPrefix) const;

    mutable int m_version = 0;
    bool m_bullx = false;
};

class BullxMPI : public OpenMPI
{
public:
    BullxMPI();
    CORVETH_MPI_CLONE(BullxMPI)
    DetectionRule detectionRule() const override;
    bool usesPmix(const LaunchConfig *) const override { return false; }
};

class IBMSpectrumMPI : public OpenMPI
{
public:
    IBMSpectrumMPI();
    CORVETH_MPI_CLONE(IBMSpectrumMPI)
    QString preloadVariable() const override { return QStringLiteral("OMPI_LD_PRELOAD_PREPEND"); }
    DetectionRule detectionRule() const override;
    bool usesPmix(const LaunchConfig *) const override { return false; }
};

// Open MPI launched with the base class's plain forms.
class OpenMPICompat : public OpenMPI
{
public:
    OpenMPICompat();
    CORVETH_MPI_CLONE(OpenMPICompat)
    QString family(const LaunchConfig *) const override { return QStringLiteral("openmpi-compat"); }
    bool usesDirectLaunch() const override { return false; }
    QStringList buildArguments(const LaunchConfig *config, const LaunchParams &params,
                               const QStringList &launcherArguments, const QStringList &programArguments,
                               const QStringList &extraTargetEnvironment, const QString &program,
                               const QStringList &backendArguments, bool toolMode) const override
    {
        return MPIVersion::buildArguments(config, params, launcherArguments, programArguments,
                                          extraTargetEnvironment, program, backendArguments, toolMode);
    }
    bool ensuresOneBackendPerHost() const override { return false; }
    void addJobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                             QStringList &launcherArguments) const override
    {
        MPIVersion::addJobSizeArguments(config, processes, nodes, tasks, launcherArguments);
    }
    QStringList jobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                 const QStringList &backendArguments,
                                 const QStringList &launcherArguments) const override
    {
        return MPIVersion::jobSizeArguments(config, processes, nodes, tasks, backendArguments, launcherArguments);
    }
    bool supportsPreload(const LaunchConfig *) const override { return false; }
    bool usesPmix(const LaunchConfig *) const override { return false; }
};

class CrayMPTMPI : public MPIVersion
{
public:
    CrayMPTMPI();
    CrayMPTMPI(const QString &displayName, const QString &name, const QString &shortName, const QString &symbol)
        : MPIVersion(displayName, name, shortName, symbol)
    {
    }
    CORVETH_MPI_CLONE(CrayMPTMPI)
    QString family(const LaunchConfig *) const override { return QStringLiteral("craycnl"); }
    bool skipsTopologyFile() const override { return true; }
    bool isCrayMpt() const override { return true; }
    bool usesDirectLaunch() const override { return true; }
    bool attachesThroughLauncher() const override { return true; }
    bool ensuresOneBackendPerHost() const override { return true; }
    QString defaultLauncher() const override { return QStringLiteral("aprun"); }
    void setupPreload(const LaunchConfig *config, QStringList &launcherArguments) const override;
    void addJobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                             QStringList &launcherArguments) const override;
    bool needsSystemLibraries() const override { return true; }
    QString processCountArgument() const override { return QStringLiteral("-n"); }
    QString processesPerNodeArgument() const override { return QStringLiteral("-N"); }
    bool supportsPreload(const LaunchConfig *config) const override;
    DetectionRule detectionRule() const override;
};

class CrayUPC : public CrayMPTMPI
{
public:
    CrayUPC();
    CORVETH_MPI_CLONE(CrayUPC)
    QString family(const LaunchConfig *) const override { return QStringLiteral("crayupc"); }
    bool isMpi() const override { return false; }
    bool isUpc() const override { return true; }
    QString udaPluginLibrary() const override { return QStringLiteral("uda-plugin-cray-upc.so"); }
};

class CrayCAF : public CrayMPTMPI
{
public:
    CrayCAF();
    CORVETH_MPI_CLONE(CrayCAF)
    QString family(const LaunchConfig *) const override { return QStringLiteral("crayupc"); }
    bool isMpi() const override { return false; }
    bool isCoarrayFortran() const override { return true; }
};

class CrayPALS : public MPIVersion
{
public:
    CrayPALS();
    CORVETH_MPI_CLONE(CrayPALS)
    QString family(const LaunchConfig *) const override { return QStringLiteral("craycti"); }
    int stdinMode() const override { return 1; }
    bool usesDirectLaunch() const override { return true; }
    bool attachesThroughLauncher() const override { return false; }
    QStringList debuggedLauncherArguments(const LaunchConfig *config, const QStringList &launcherArguments,
                                          const QStringList &backendArguments) const override;
    bool ensuresOneBackendPerHost() const override { return true; }
    QString launcherWrapper(const LaunchConfig *config) const override { return launcherCommand(config); }
    QString defaultLauncher() const override { return QStringLiteral("cray"); }
    QStringList launcherNames() const override;
    QString launcherCommand(const LaunchConfig *config) const override;
    void setupPreload(const LaunchConfig *config, QStringList &launcherArguments) const override;
    void addJobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                             QStringList &launcherArguments) const override;
    QString processCountArgument() const override { return QStringLiteral("-n"); }
    bool supportsPreload(const LaunchConfig *) const override { return true; }
    QSet<int> exceptionOverrides() const override { return { 16003 }; }
    bool supportsCtiAttach() const override { return true; }
    QString startupMessage(const LaunchConfig *) const override;
    DetectionRule detectionRule() const override;

    // Throws ExceptionBase 5101 unless the loaded CTI and PALS are new
    // enough (or the check is switched off).
    void checkVersions() const;

private:
    QVersionNumber m_minimumCtiVersion = QVersionNumber(2, 15, 10);
    QVersionNumber m_minimumPalsVersion = QVersionNumber(1, 1, 6);
};

class IBMPE : public MPIVersion
{
public:
    IBMPE();
    CORVETH_MPI_CLONE(IBMPE)
    QString family(const LaunchConfig *) const override { return QStringLiteral("ibm-pe"); }
    QStringList messageQueueLibraries() const override;
    QString messageQueueLibraryDirectory() const override { return QStringLiteral("/usr/lpp/ppe.poe/lib/"); }
    QStringList buildArguments(const LaunchConfig *config, const LaunchParams &params,
                               const QStringList &launcherArguments, const QStringList &programArguments,
                               const QStringList &extraTargetEnvironment, const QString &program,
                               const QStringList &backendArguments, bool toolMode) const override;
    QString defaultLauncher() const override { return QStringLiteral("poe"); }
    void setupEnvironment(const LaunchConfig *config, QStringList &environment,
                          const QStringList &backendArguments) const override;
    QString processCountArgument() const override { return QStringLiteral("-procs"); }
    QString processesPerNodeArgument() const override { return QStringLiteral("-tasks_per_node"); }
    DetectionRule detectionRule() const override;
};

class IBMSpectrumMPIPMIx : public MPIVersion
{
public:
    IBMSpectrumMPIPMIx();
    CORVETH_MPI_CLONE(IBMSpectrumMPIPMIx)
    QString family(const LaunchConfig *) const override;
    bool usesDirectLaunch() const override { return true; }
    bool attachesThroughLauncher() const override { return !useSshStartup(); }
    bool ensuresOneBackendPerHost() const override { return !useSshStartup(); }
    QString defaultLauncher() const override { return QStringLiteral("jsrun"); }
    void setupPreload(const LaunchConfig *config, QStringList &launcherArguments) const override;
    void addJobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                             QStringList &launcherArguments) const override;
    QString processCountArgument() const override { return QStringLiteral("--np"); }
    bool supportsPreload(const LaunchConfig *) const override { return true; }
    DetectionRule detectionRule() const override;
};

class SlurmMPI : public MPIVersion
{
public:
    SlurmMPI();
    SlurmMPI(const QString &displayName, const QString &name, const QString &shortName, const QString &symbol)
        : MPIVersion(displayName, name, shortName, symbol)
    {
    }
    CORVETH_MPI_CLONE(SlurmMPI)
    QString family(const LaunchConfig *) const override { return QStringLiteral("slurm"); }
    QString defaultLauncher() const override { return QStringLiteral("srun"); }
    QString processCountArgument() const override { return QStringLiteral("-n"); }
    QString processesPerNodeArgument() const override { return QStringLiteral("--ntasks-per-node"); }
    bool isSlurm() const override { return true; }
    DetectionRule detectionRule() const override;
};

class SlurmMPMDMPI : public SlurmMPI
{
public:
    SlurmMPMDMPI();
    CORVETH_MPI_CLONE(SlurmMPMDMPI)
    QString family(const LaunchConfig *) const override;
    int stdinMode() const override { return supportsCtiAttach() ? 0 : SlurmMPI::stdinMode(); }
    bool usesDirectLaunch() const override { return true; }
    bool attachesThroughLauncher() const override { return !supportsCtiAttach(); }
    QStringList debuggedLauncherArguments(const LaunchConfig *config, const QStringList &launcherArguments,
                                          const QStringList &backendArguments) const override;
    bool ensuresOneBackendPerHost() const override { return !(useSshStartup() && !supportsCtiAttach()); }
    QString launcherWrapper(const LaunchConfig *config) const override;
    QString launcherCommand(const LaunchConfig *config) const override;
    void setupPreload(const LaunchConfig *config, QStringList &launcherArguments) const override;
    void addJobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                             QStringList &launcherArguments) const override;
    void setupEnvironment(const LaunchConfig *config, QStringList &environment,
                          const QStringList &backendArguments) const override;
    bool supportsPreload(const LaunchConfig *config) const override;
    bool supportsCtiAttach() const override;
    DetectionRule detectionRule() const override;

private:
    QStringList ctiFrontArguments(const LaunchConfig *config) const;
};

class HpeMpt218 : public MPIVersion
{
public:
    HpeMpt218();
    CORVETH_MPI_CLONE(HpeMpt218)
    QString family(const LaunchConfig *) const override { return QStringLiteral("hpe-mpt-218"); }
    bool usesDirectLaunch() const override { return true; }
    QStringList buildArguments(const LaunchConfig *config, const LaunchParams &params,
                               const QStringList &launcherArguments, const QStringList &programArguments,
                               const QStringList &extraTargetEnvironment, const QString &program,
                               const QStringList &backendArguments, bool toolMode) const override;
    bool ensuresOneBackendPerHost() const override { return true; }
    bool supportsPreload(const LaunchConfig *config) const override;
    bool supportsExpressLaunch() const override { return true; }
    DetectionRule detectionRule() const override;
};

class MPCframework : public MPIVersion
{
public:
    MPCframework();
    CORVETH_MPI_CLONE(MPCframework)
    QString family(const LaunchConfig *) const override { return QStringLiteral("mpc"); }
    bool isMpcFramework() const override { return true; }
    QString defaultLauncher() const override { return QStringLiteral("mpcrun"); }
    void addJobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                             QStringList &launcherArguments) const override;
    bool usesMpcTasks() const override { return true; }
    bool launcherIsScript() const override { return true; }
};

class UPCSMP : public MPIVersion
{
public:
    UPCSMP();
    CORVETH_MPI_CLONE(UPCSMP)
    QString family(const LaunchConfig *) const override { return QStringLiteral("upc-smp"); }
    bool usesDirectLaunch() const override { return true; }
    bool targetIsLauncher() const override { return true; }
    QStringList buildArguments(const LaunchConfig *config, const LaunchParams &params,
                               const QStringList &launcherArguments, const QStringList &programArguments,
                               const QStringList &extraTargetEnvironment, const QString &program,
                               const QStringList &backendArguments, bool toolMode) const override;
    QString defaultLauncher() const override { return QStringLiteral("upcrun"); }
    QString processCountArgument() const override { return QStringLiteral("-n"); }
    bool isMpi() const override { return false; }
    bool isUpc() const override { return true; }
    QString udaPluginLibrary() const override { return QStringLiteral("uda-plugin-gcc-upc.so"); }
};

#undef CORVETH_MPI_CLONE

} // namespace internal
} // namespace launch
