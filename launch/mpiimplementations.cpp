#include "launch/mpiimplementations.h"

#include "common/environmentlist.h"
#include "common/envswitches.h"
#include "common/searchpaths.h"
#include "launch/launchcontextimpl.h"
#include "launch/mpihelpers.h"
#include "launch/values/launchconfig.h"
#include "launch/values/launchparams.h"
#include "protocol/exceptionbase.h"
#include "remote/sshprocess.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRegExp>
#include <QRegularExpression>
#include <QTime>
#include <QtDebug>

namespace launch {
namespace internal {

QString mpiTr(const char *text)
{
    return QCoreApplication::translate("MPIVersion", text);
}

QString libexecHelper(const char *name)
{
    return LaunchContextImpl::programPath(QString::fromLatin1(name), true);
}

int mpiDetectionTimeout()
{
    return envInt(envSwitchName("MPIEXEC_DETECTION_TIMEOUT"), 10000);
}

QStringList nonEmptyWords(const QStringList &words)
{
    QStringList result;
    for (const QString &word : words) {
        if (!word.isEmpty())
            result << word;
    }
    return result;
}

// A rule that probes the launcher and looks for texts in both outputs.
DetectionRule probingRule(DetectionRule rule, const QStringList &names, const char *probe,
                          const QStringList &substrings, const QString &defaultName, int matchMode)
{
    rule.addCommandNames(names);
    rule.outputStream = DetectionRule::BothStreams;
    rule.probeArgument = QString::fromLatin1(probe);
    rule.matchMode = matchMode;
    rule.outputSubstrings = substrings;
    rule.defaultName = defaultName;
    return rule;
}

namespace {

// "-env" settings (or any other prefix) at the front and after every ":".
QStringList mpmdPreloadSettings(const LaunchConfig *config, const char *prefix)
{
    const QString libraries = config ? config->preloadLibraries().join(QLatin1Char(':')) : QString();
    if (libraries.isEmpty())
        return QStringList();
    const QString word = QString::fromLatin1(prefix);
    return { word, QStringLiteral("LD_PRELOAD"), libraries, word, QStringLiteral("LD_LIBRARY_PATH"),
             MPIVersion::libraryPathValue(config) };
}

} // namespace

bool runMpiProbe(const QString &command, const QString &argument, int finishWait, QByteArray &output,
                 QString *error, bool *timedOut, bool withStandardError)
{
    SshProcess process(QString(), "mpirun_test_process");
    process.start(command, QStringList(argument), QIODevice::ReadWrite);
    if (!process.waitForStarted(30000)) {
        if (error)
            *error = process.errorString();
        return false;
    }
    if (!process.waitForFinished(finishWait)) {
        if (timedOut)
            *timedOut = true;
        process.kill();
        process.waitForFinished(30000);
        return false;
    }
    output = process.readAllStandardOutput();
    if (withStandardError)
        output += process.readAllStandardError();
    return true;
}

// ---- PreloadMode

void PreloadMode::parse(const QString &text, Mode defaultMode)
{
    m_defaultMode = defaultMode;
    m_undecided = false;
    const QString word = text.toUpper();
    if (word == QLatin1String("FORCE")) {
        m_mode = Force;
    } else if (word == QLatin1String("DISABLE")) {
        m_mode = Disable;
    } else if (word == QLatin1String("ALTERNATE")) {
        m_mode = Alternate;
    } else {
        m_mode = Auto;
        m_undecided = true;
    }
}

void PreloadMode::decide(Mode result)
{
    if (m_undecided && result != Auto)
        m_mode = result;
}

// ---- NoMPI

NoMPI::NoMPI() : MPIVersion(mpiTr("None"), QStringLiteral("none"), QStringLiteral("none"), QString()) {}

QStringList NoMPI::buildArguments(const LaunchConfig *config, const LaunchParams &, const QStringList &launcherArguments,
                                  const QStringList &programArguments, const QStringList &, const QString &program,
                                  const QStringList &backendArguments, bool toolMode) const
{
    return this->programArguments(config, launcherArguments, programArguments, program, backendArguments, toolMode);
}

bool NoMPI::startExecution(SshProcess *process, LaunchContextImpl *context, const LaunchParams &params,
                           const QStringList &, const QStringList &programArguments, const QStringList &,
                           const QString &, const QStringList &backendArguments)
{
    QStringList arguments = backendArguments + nonEmptyWords(programArguments);
    const QString backend = LaunchContextImpl::programPath(QString(), false);
    context->emitLogMsg(QStringLiteral("NoMPI_startExecution time=\"%1\"")
                            .arg(QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))),
                        backend + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
    if (debugEnabled(envSwitchName("DEBUGGER_DEBUG")))
        process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setEnvironment(params.environment);
    QString program = backend;
    const LaunchConfig *config = context->config();
    if (config && config->useFindArch()) {
        program = libexecHelper("findarch");
        arguments.prepend(QStringLiteral("libexec/corveth-backend"));
    }
    process->start(program, arguments, QIODevice::ReadWrite);
    return process->waitForStarted(30000);
}

// ---- GenericMPI and its family

GenericMPI::GenericMPI() : GenericMPI(mpiTr("Generic"), QStringLiteral("generic"), QStringLiteral("generic"), QString())
{
}

bool GenericMPI::flagged()
{
    return hasFeatureFlag(QStringLiteral("generic"));
}

QString GenericMPI::family(const LaunchConfig *) const
{
    return flagged() ? QStringLiteral("debugmpirun") : QStringLiteral("generic");
}

BerkeleyUPC::BerkeleyUPC()
    : GenericMPI(mpiTr("Berkeley UPC (MPI transport)"), QStringLiteral("berkeley-upc"), QStringLiteral("berkeley-upc"),
                 QString())
{
}

QStringList BerkeleyUPC::buildArguments(const LaunchConfig *config, const LaunchParams &params,
                                        const QStringList &launcherArguments, const QStringList &programArguments,
                                        const QStringList &, const QString &program,
                                        const QStringList &backendArguments, bool) const
{
    QStringList arguments = launcherArguments;
    addJobSizeArguments(config, params.processCount, params.nodeCount, params.mpcTaskCount, arguments);
    QStringList result = nonEmptyWords(arguments);
    if (config && config->useFindArch())
        result << libexecHelper("findarch") << QStringLiteral("bin/corveth-client");
    else
        result << LaunchContextImpl::programPath(QStringLiteral("corveth-client"), false);
    result << backendArguments << program << nonEmptyWords(programArguments);
    return result;
}

DetectionRule BerkeleyUPC::detectionRule() const
{
    return probingRule(GenericMPI::detectionRule(), {}, "--version", { QStringLiteral("Berkeley UPC") },
                       QStringLiteral("berkeley-upc"));
}

MVAPICH2::MVAPICH2()
    : GenericMPI(mpiTr("MVAPICH 2"), QStringLiteral("mvapich 2"), QStringLiteral("mvapich2"),
                 QStringLiteral("0x44000000"))
{
}

DetectionRule MVAPICH2::detectionRule() const
{
    DetectionRule rule = probingRule(GenericMPI::detectionRule(), { QStringLiteral("mpiexec") }, "--version",
                                     { QStringLiteral("mvapich2") }, QStringLiteral("mvapich 2"));
    rule.overrides = QStringList{ QStringLiteral("mpich 3"), QStringLiteral("mpich 3 mpmd") };
    return rule;
}

QStringList MPICH2Base::processCountArguments() const
{
    return { QStringLiteral("-n"), QStringLiteral("-np"), QStringLiteral("-configfile"), QStringLiteral("-machine"),
             QStringLiteral("-machinefile") };
}

QStringList MPICH2Base::mpmdSeparators() const
{
    return { QStringLiteral("-configfile"), QStringLiteral("-machine"), QStringLiteral("-machinefile"),
             QStringLiteral(":") };
}

DetectionRule MPICH2Base::detectionRule() const
{
    return probingRule(MPIVersion::detectionRule(), { QStringLiteral("mpiexec"), QStringLiteral("mpirun") },
                       "--help", {}, QString());
}

MPICH2::MPICH2() : MPICH2Base(mpiTr("MPICH 2"), QStringLiteral("mpich 2"), QStringLiteral("mpich 2")) {}

namespace {
const QStringList &mpich2Texts()
{
    static const QStringList texts{ QStringLiteral("MPICH2"), QStringLiteral("MPICH1 compatibility mode") };
    return texts;
}

DetectionRule mpichVersionRule(DetectionRule rule, const char *pattern, const QString &defaultName)
{
    rule = probingRule(rule, {}, "--version", {}, defaultName);
    rule.outputPatterns = { QRegularExpression(QString::fromLatin1(pattern)) };
    return rule;
}
} // namespace

DetectionRule MPICH2::detectionRule() const
{
    return probingRule(MPICH2Base::detectionRule(), {}, "--help", mpich2Texts(), QStringLiteral("mpich 2"));
}

MPICH3::MPICH3() : MPICH2Base(mpiTr("MPICH 3 (Compatibility)"), QStringLiteral("mpich 3"), QStringLiteral("mpich3-compat"))
{
}

QString MPICH2MPMDBase::family(const LaunchConfig *) const
{
    return useSshStartup() ? QStringLiteral("debugmpirun") : QStringLiteral("mpich-no-ssh");
}

void MPICH2MPMDBase::setupPreload(const LaunchConfig *config, QStringList &launcherArguments) const
{
    const QStringList settings = mpmdPreloadSettings(config, "-env");
    if (!settings.isEmpty())
        launcherArguments = insertPerProgram(launcherArguments, settings, 0);
}

void MPICH2MPMDBase::addJobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                         QStringList &launcherArguments) const
{
    MPICH2Base::addJobSizeArguments(config, processes, nodes, tasks, launcherArguments);
    setupPreload(config, launcherArguments);
}

MPICH2MPMD::MPICH2MPMD()
    : MPICH2MPMDBase(mpiTr("MPICH 2 (MPMD)"), QStringLiteral("mpich 2 mpmd"), QStringLiteral("mpich 2 mpmd"))
{
}

DetectionRule MPICH2MPMD::detectionRule() const
{
    return probingRule(MPICH2MPMDBase::detectionRule(), {}, "--help", mpich2Texts(), QStringLiteral("mpich 2 mpmd"));
}

MPICH3MPMD::MPICH3MPMD() : MPICH2MPMDBase(mpiTr("MPICH 3"), QStringLiteral("mpich 3 mpmd"), QStringLiteral("mpich3")) {}

DetectionRule MPICH3MPMD::detectionRule() const
{
    return mpichVersionRule(MPICH2MPMDBase::detectionRule(), "Version:[ \\t]*3", QStringLiteral("mpich 3 mpmd"));
}

MPICH4MPMD::MPICH4MPMD() : MPICH2MPMDBase(mpiTr("MPICH 4"), QStringLiteral("mpich 4 mpmd"), QStringLiteral("mpich4")) {}

DetectionRule MPICH4MPMD::detectionRule() const
{
    return mpichVersionRule(MPICH2MPMDBase::detectionRule(), "Version:[ \\t]*4", QStringLiteral("mpich 4 mpmd"));
}

namespace {
QStringList intelQueueLibraries()
{
    return { QStringLiteral("tvmpi"), QStringLiteral("tvmpich") };
}
const QString intelBanner = QStringLiteral("Intel(R) MPI Library");
} // namespace

IntelMPI::IntelMPI() : MPICH2Base(mpiTr("Intel MPI"), QStringLiteral("intel-mpi"), QStringLiteral("intel-mpi")) {}
QStringList IntelMPI::messageQueueLibraries() const { return intelQueueLibraries(); }
DetectionRule IntelMPI::detectionRule() const
{
    return probingRule(MPICH2Base::detectionRule(), {}, "--version", { intelBanner }, QStringLiteral("intel-mpi"));
}

IntelMPIMPD::IntelMPIMPD()
    : MPICH2Base(mpiTr("Intel MPI (MPD)"), QStringLiteral("intel-mpi mpd"), QStringLiteral("intel-mpi mpd"))
{
}
QStringList IntelMPIMPD::messageQueueLibraries() const { return intelQueueLibraries(); }
DetectionRule IntelMPIMPD::detectionRule() const
{
    DetectionRule rule = probingRule(MPICH2Base::detectionRule(), {}, "--help",
                                     { QStringLiteral("Intel"), QStringLiteral("MPICH1 compatibility mode") },
                                     QStringLiteral("intel-mpi mpd"), DetectionRule::MatchAll);
    rule.overrides = QStringList{ QStringLiteral("intel-mpi"), QStringLiteral("intel-mpi mpmd") };
    return rule;
}

IntelMPIMPMD::IntelMPIMPMD()
    : MPICH2MPMDBase(mpiTr("Intel MPI (MPMD)"), QStringLiteral("intel-mpi mpmd"), QStringLiteral("intel-mpi mpmd"))
{
}
QStringList IntelMPIMPMD::messageQueueLibraries() const { return intelQueueLibraries(); }
DetectionRule IntelMPIMPMD::detectionRule() const
{
    return probingRule(MPICH2MPMDBase::detectionRule(), {}, "--version", { intelBanner },
                       QStringLiteral("intel-mpi mpmd"));
}

ParastationMPI::ParastationMPI()
    : MPIVersion(mpiTr("Parastation MPI"), QStringLiteral("Parastation MPI"), QStringLiteral("parastation"),
                 QStringLiteral("0x44000000"))
{
}

// ---- HPE MPT, MPC, GCC UPC SMP

HpeMpt218::HpeMpt218()
    : MPIVersion(mpiTr("HPE MPT (2.18+)"), QStringLiteral("hpe-mpt-218"), QStringLiteral("hpe-mpt"),
                 QStringLiteral("MPI_COMM_WORLD"))
{
}

bool HpeMpt218::supportsPreload(const LaunchConfig *config) const
{
    return !(config && config->expressLaunchMode());
}

QStringList HpeMpt218::buildArguments(const LaunchConfig *config, const LaunchParams &params,
                                      const QStringList &launcherArguments, const QStringList &programArguments,
                                      const QStringList &extraTargetEnvironment, const QString &program,
                                      const QStringList &backendArguments, bool toolMode) const
{
    const QString libraries = config ? config->preloadLibraries().join(QLatin1Char(':')) : QString();
    if (libraries.isEmpty())
        return MPIVersion::buildArguments(config, params, launcherArguments, programArguments,
                                          extraTargetEnvironment, program, backendArguments, toolMode);
    QStringList paths = preloadLibraryDirectories(config);
    const QString current = QFile::decodeName(qgetenv("LD_LIBRARY_PATH"));
    if (!current.isEmpty())
        paths << current.split(QLatin1Char(':'));
    const QStringList wrapped = QStringList{ QStringLiteral("LD_PRELOAD=") + libraries,
                                             QStringLiteral("LD_LIBRARY_PATH=") + joinSearchPath(paths), program }
        + programArguments;
    return MPIVersion::buildArguments(config, params, launcherArguments, wrapped, extraTargetEnvironment,
                                      QStringLiteral("env"), backendArguments, toolMode);
}

DetectionRule HpeMpt218::detectionRule() const
{
    return probingRule(MPIVersion::detectionRule(), { QStringLiteral("mpiexec_mpt") }, "-version",
                       { QStringLiteral("HPE MPT"), QStringLiteral("HPE HMPT") }, QStringLiteral("hpe-mpt-218"));
}

MPCframework::MPCframework()
    : MPIVersion(mpiTr("MPC Framework"), QStringLiteral("mpc"), QStringLiteral("mpc"), QStringLiteral("0"))
{
}

void MPCframework::addJobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                       QStringList &launcherArguments) const
{
    launcherArguments << QStringLiteral("--task-nb=%1").arg(tasks);
    if (config && config->specifyNumProcs())
        launcherArguments << QStringLiteral("--process-nb=%1").arg(processes);
    if (config && config->specifyNumNodes())
        launcherArguments << QStringLiteral("--node-nb=%1").arg(nodes);
    launcherArguments << QStringLiteral("--dbg=morvane");
}

UPCSMP::UPCSMP()
    : MPIVersion(mpiTr("GCC libupc SMP (no TLS)"), QStringLiteral("GCC libupc SMP (no TLS)"),
                 QStringLiteral("GCC libupc SMP (no TLS)"), QString())
{
}

QStringList UPCSMP::buildArguments(const LaunchConfig *config, const LaunchParams &params,
                                   const QStringList &launcherArguments, const QStringList &programArguments,
                                   const QStringList &, const QString &, const QStringList &, bool) const
{
    QStringList arguments = launcherArguments;
    addJobSizeArguments(config, params.processCount, params.nodeCount, params.mpcTaskCount, arguments);
    return nonEmptyWords(arguments) + nonEmptyWords(programArguments);
}

} // namespace internal
} // namespace launch
