// Open MPI and the implementations built on it or beside it on IBM systems.

#include "launch/mpiimplementations.h"

#include "common/environmentlist.h"
#include "common/envswitches.h"
#include "common/textexpansion.h"
#include "launch/launchcontextimpl.h"
#include "launch/mpihelpers.h"
#include "launch/values/launchconfig.h"
#include "launch/values/launchparams.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace launch {
namespace internal {

namespace {

const int openMpi130 = 66304;
const int openMpi140 = 66560;
const int openMpi180 = 67584;
const int openMpiLastBeforePmix = 327679;

const QString ompiSymbol = QStringLiteral("&ompi_mpi_comm_world");

QString openMpiDaemon(bool useOpalPrefix)
{
    if (useOpalPrefix && qEnvironmentVariableIsSet("OPAL_PREFIX")) {
        const QString daemon = QFile::decodeName(qgetenv("OPAL_PREFIX")) + QStringLiteral("/bin/orted");
        if (QFileInfo::exists(daemon))
            return daemon;
    }
    const PathChecker checker(QStringLiteral("orted"));
    return checker.found() ? checker.path() : QStringLiteral("orted");
}

} // namespace

OpenMPI::OpenMPI() : OpenMPI(mpiTr("Open MPI"), QStringLiteral("OpenMPI"), QStringLiteral("openmpi")) {}

OpenMPI::OpenMPI(const QString &displayName, const QString &name, const QString &shortName)
    : MPIVersion(displayName, name, shortName, ompiSymbol)
{
}

// A copy probes again.
OpenMPI::OpenMPI(const OpenMPI &other) : MPIVersion(other), m_bullx(other.m_bullx) {}

void OpenMPI::probeVersion(const LaunchConfig *config) const
{
    if (m_version != 0)
        return;
    QString command = mpirunCommand(config);
    const QString base = QFileInfo(command).fileName();
    if (base == QLatin1String("prun") || base == QLatin1String("prterun"))
        command = defaultLauncher();
    QByteArray output;
    runMpiProbe(command, QStringLiteral("--version"), mpiDetectionTimeout(), output, nullptr, nullptr, true);
    QStringList names{ QRegularExpression::escape(QFileInfo(command).fileName()) };
    for (const QString &name : detectionRule().commandNames)
        names << QRegularExpression::escape(name);
    const QRegularExpression banner(
        QStringLiteral("(?:%1) \\(.*\\) (\\d+)\\.(\\d+)(?:\\.(\\d+))?").arg(names.join(QLatin1Char('|'))));
    const QRegularExpressionMatch match = banner.match(QString::fromLocal8Bit(output));
    if (!match.hasMatch()) {
        m_version = openMpi140;
        return;
    }
    m_version = match.captured(1).toInt() * 65536 + match.captured(2).toInt() * 256 + match.captured(3).toInt();
}

bool OpenMPI::usesPmix(const LaunchConfig *config) const
{
    probeVersion(config);
    return m_version > openMpiLastBeforePmix;
}

QString OpenMPI::family(const LaunchConfig *config) const
{
    return config && usesPmix(config) ? QStringLiteral("openmpi-pmix") : QStringLiteral("openmpi");
}

QStringList OpenMPI::agentArguments(const QStringList &backendArguments, const LaunchConfig *config,
                                    bool useOpalPrefix) const
{
    QStringList result;
    if (m_bullx || m_version >= openMpi130)
        result << QStringLiteral("--launch-agent");
    else
        result << QStringLiteral("-gmca") << QStringLiteral("pls_rsh_orted");
    // Open MPI hands this line to a remote shell: every word is quoted.
    QStringList words;
    if (config && config->useFindArch())
        words << libexecHelper("findarch") << QStringLiteral("libexec/orted-wrapper");
    else
        words << libexecHelper("orted-wrapper");
    words << LaunchContextImpl::programPath(QString(), false) << backendArguments << QStringLiteral("--")
          << openMpiDaemon(useOpalPrefix) << QStringLiteral("orted");
    result << joinArguments(words, true);
    return result;
}

QStringList OpenMPI::launchAgentArguments(const LaunchConfig *config, const QStringList &backendArguments) const
{
    probeVersion(config);
    if (usesPmix(config))
        return QStringList();
    return agentArguments(backendArguments, config, true);
}

QStringList OpenMPI::debuggedLauncherArguments(const LaunchConfig *config, const QStringList &launcherArguments,
                                               const QStringList &backendArguments) const
{
    QStringList result;
    if (usesPmix(config))
        result << mpirunCommand(config);
    return result + launchAgentArguments(config, backendArguments) + launcherArguments;
}

QString OpenMPI::launcherWrapper(const LaunchConfig *config) const
{
    return usesPmix(config) ? libexecHelper("pindirect") : QString();
}

QString OpenMPI::launcherCommand(const LaunchConfig *config) const
{
    return usesPmix(config) ? libexecHelper("pindirect") : mpirunCommand(config);
}

void OpenMPI::setupPreload(const LaunchConfig *config, QStringList &launcherArguments) const
{
    launcherArguments.replaceInStrings(QRegularExpression(QStringLiteral("^-mca$")), QStringLiteral("--mca"));
    const QStringList envList{ QStringLiteral("--mca"), QStringLiteral("mca_base_env_list") };
    bool hasEnvList = false;
    for (int i = 0; i + 1 < launcherArguments.size() && !hasEnvList; ++i)
        hasEnvList = launcherArguments.at(i) == envList.at(0) && launcherArguments.at(i + 1) == envList.at(1);
    const QString inherited = QString::fromLocal8Bit(qgetenv("OMPI_MCA_mca_base_env_list"));
    if (!hasEnvList && !inherited.isEmpty()) {
        launcherArguments << envList << inherited;
        hasEnvList = true;
    }
    QStringList prefix{ QStringLiteral("-x") };
    QString separator;
    if (hasEnvList) {
        prefix = envList;
        separator = QStringLiteral(";");
        const int delimiter = launcherArguments.indexOf(QStringLiteral("mca_base_env_list_delimiter"));
        if (delimiter >= 0 && delimiter + 1 < launcherArguments.size())
            separator = launcherArguments.at(delimiter + 1);
    }
    QString first;
    const bool keepFirst = !launcherArguments.isEmpty() && config && config->expressLaunchMode() && usesPmix(config);
    if (keepFirst)
        first = launcherArguments.takeFirst();
    addPreloadArguments(config, prefix, launcherArguments, separator, !hasEnvList, 0, 0, 0);
    if (keepFirst)
        launcherArguments.prepend(first);
}

void OpenMPI::addJobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                  QStringList &launcherArguments) const
{
    MPIVersion::addJobSizeArguments(config, processes, nodes, tasks, launcherArguments);
    setupPreload(config, launcherArguments);
}

void OpenMPI::setupEnvironment(const LaunchConfig *config, QStringList &environment,
                               const QStringList &backendArguments) const
{
    environment << QStringLiteral("OMPI_MPIR_DO_NOT_WARN=1");
    MPIVersion::setupEnvironment(config, environment, backendArguments);
}

QStringList OpenMPI::jobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                      const QStringList &backendArguments, const QStringList &launcherArguments) const
{
    QStringList arguments = launcherArguments;
    addJobSizeArguments(config, processes, nodes, tasks, arguments);
    probeVersion(config);
    if (usesPmix(config))
        arguments.prepend(mpirunCommand(config));
    else
        arguments << agentArguments(backendArguments, config, false);
    return arguments;
}

QStringList OpenMPI::buildArguments(const LaunchConfig *config, const LaunchParams &params,
                                    const QStringList &launcherArguments, const QStringList &programArguments,
                                    const QStringList &, const QString &program,
                                    const QStringList &backendArguments, bool) const
{
    QStringList job = jobSizeArguments(config, params.processCount, params.nodeCount, params.mpcTaskCount,
                                       backendArguments, QStringList());
    QStringList line;
    if (!usesPmix(config) || job.isEmpty()) {
        line = launcherArguments + job;
    } else {
        const QString launcher = job.takeFirst();
        line = QStringList(launcher) + launcherArguments + job;
    }
    QStringList result = nonEmptyWords(line);
    if (!isMpmdLine(launcherArguments))
        result << program;
    return result + nonEmptyWords(programArguments);
}

QString OpenMPI::processesPerNodeArgument() const
{
    return m_version < openMpi180 ? QStringLiteral("--npernode") : QStringLiteral("--map-by");
}

QString OpenMPI::formatProcessesPerNode(int count) const
{
    return m_version < openMpi180 ? QString::number(count) : QStringLiteral("ppr:%1:node").arg(count);
}

QStringList OpenMPI::processCountArguments() const
{
    return { QStringLiteral("-c"), QStringLiteral("-np"), QStringLiteral("--np"), QStringLiteral("-n"),
             QStringLiteral("--n"), QStringLiteral("--app") };
}

QStringList OpenMPI::mpmdSeparators() const
{
    return { QStringLiteral(":"), QStringLiteral("--app") };
}

DetectionRule OpenMPI::detectionRule() const
{
    return probingRule(MPIVersion::detectionRule(),
                       { QStringLiteral("mpiexec"), QStringLiteral("orterun"), QStringLiteral("prterun"),
                         QStringLiteral("prun") },
                       "--version", { QStringLiteral("(Open MPI)"), QStringLiteral("(PMIx)"), QStringLiteral("open-mpi") },
                       QStringLiteral("OpenMPI"));
}

BullxMPI::BullxMPI() : OpenMPI(mpiTr("bullx MPI"), QStringLiteral("bullx mpi"), QStringLiteral("bullx"))
{
    m_bullx = true;
}

DetectionRule BullxMPI::detectionRule() const
{
    DetectionRule rule = probingRule(MPIVersion::detectionRule(), { QStringLiteral("mpiexec"), QStringLiteral("orterun") },
                                     "--version", { QStringLiteral("(Open MPI)"), QStringLiteral("(OpenRTE)") },
                                     QStringLiteral("bullx mpi"));
    rule.pathFragment = QStringLiteral("bullx");
    return rule;
}

IBMSpectrumMPI::IBMSpectrumMPI()
    : OpenMPI(mpiTr("IBM Spectrum MPI"), QStringLiteral("IBM Spectrum MPI"), QStringLiteral("spectrum"))
{
    m_bullx = true;
}

DetectionRule IBMSpectrumMPI::detectionRule() const
{
    return probingRule(MPIVersion::detectionRule(), { QStringLiteral("mpiexec") }, "--version",
                       { QStringLiteral("Spectrum MPI"), QStringLiteral("spectrum") }, QStringLiteral("IBM Spectrum MPI"));
}

OpenMPICompat::OpenMPICompat()
    : OpenMPI(mpiTr("Open MPI (Compatibility)"), QStringLiteral("OpenMPI (Compatibility)"),
              QStringLiteral("openmpi-compat"))
{
}

// ---- IBM Parallel Environment

IBMPE::IBMPE() : MPIVersion(mpiTr("IBM MPI (PE)"), QStringLiteral("ibm mpi(pe)"), QStringLiteral("ibm-mpi"), QStringLiteral("0"))
{
}

QStringList IBMPE::messageQueueLibraries() const
{
    return { QStringLiteral("libtvibmmpi.so"), QStringLiteral("libtvmpich.so") };
}

void IBMPE::setupEnvironment(const LaunchConfig *config, QStringList &environment,
                             const QStringList &backendArguments) const
{
    QStringList signalNumbers =
        QString::fromLocal8Bit(qgetenv("MP_S_NOCATCH")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!signalNumbers.contains(QStringLiteral("2"))) {
        signalNumbers << QStringLiteral("2");
        environment << QStringLiteral("MP_S_NOCATCH=%1").arg(signalNumbers.join(QLatin1Char(',')));
    }
    MPIVersion::setupEnvironment(config, environment, backendArguments);
}

QStringList IBMPE::buildArguments(const LaunchConfig *config, const LaunchParams &params,
                                  const QStringList &launcherArguments, const QStringList &programArguments,
                                  const QStringList &, const QString &program, const QStringList &backendArguments,
                                  bool toolMode) const
{
    QStringList line;
    if (toolMode) {
        if (config && config->useFindArch())
            line << libexecHelper("findarch") << QStringLiteral("libexec/corveth-backend");
        else
            line << LaunchContextImpl::programPath(QString(), false);
        line << backendArguments;
    } else if (!isMpmdLine(launcherArguments)) {
        line << program;
    }
    line << nonEmptyWords(programArguments) << nonEmptyWords(launcherArguments);
    addJobSizeArguments(config, params.processCount, params.nodeCount, params.mpcTaskCount, line);
    return line;
}

DetectionRule IBMPE::detectionRule() const
{
    return probingRule(MPIVersion::detectionRule(), { QStringLiteral("mpiexec") }, "-rmpool",
                       { QStringLiteral("command line flag -rmpool requires a value"),
                         QStringLiteral("Program name must come before program flags") },
                       QStringLiteral("ibm mpi(pe)"));
}

IBMSpectrumMPIPMIx::IBMSpectrumMPIPMIx()
    : MPIVersion(mpiTr("IBM Spectrum MPI PMIx"), QStringLiteral("IBM Spectrum MPI PMIx"), QStringLiteral("spectrum-pmix"),
                 QString())
{
}

QString IBMSpectrumMPIPMIx::family(const LaunchConfig *) const
{
    return useSshStartup() ? QStringLiteral("debugmpirun") : QStringLiteral("spectrum-mpi-pmix");
}

void IBMSpectrumMPIPMIx::setupPreload(const LaunchConfig *config, QStringList &launcherArguments) const
{
    addPreloadArguments(config, QStringLiteral("-E"), launcherArguments, QString(), 0, 0, 0);
}

void IBMSpectrumMPIPMIx::addJobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                             QStringList &launcherArguments) const
{
    setupPreload(config, launcherArguments);
    MPIVersion::addJobSizeArguments(config, processes, nodes, tasks, launcherArguments);
}

DetectionRule IBMSpectrumMPIPMIx::detectionRule() const
{
    return probingRule(MPIVersion::detectionRule(), {}, "-h", { QStringLiteral("jsrun") },
                       QStringLiteral("IBM Spectrum MPI PMIx"));
}

} // namespace internal
} // namespace launch
