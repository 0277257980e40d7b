// Cray ALPS (MPT, UPC, Co-Array Fortran), Cray PALS through the tools
// interface, and SLURM's srun.

#include "launch/mpiimplementations.h"

#include "common/environmentlist.h"
#include "common/envswitches.h"
#include "common/productpaths.h"
#include "launch/mpihelpers.h"
#include "launch/values/launchconfig.h"
#include "protocol/exceptionbase.h"

#include <QProcess>
#include <QRegExp>
#include <QtDebug>

namespace launch {
namespace internal {

namespace {

const QString crayCommunicator = QStringLiteral("0x44000000");

// One setting for the whole process, parsed from the switch on the first call. It is returned by
// reference so that supportsPreload() can store its decision in it, which CrayMPTMPI and the
// classes built on it then share.
PreloadMode &crayPreloadMode()
{
    static PreloadMode mode = [] {
        PreloadMode parsed;
        parsed.parse(envString(envSwitchName("CRAYMPT_USE_PRELOAD")), PreloadMode::Disable);
        return parsed;
    }();
    return mode;
}

// The same scheme for srun. supportsPreload() settles the mode and setupPreload() reads it, so
// they have to be called in that order.
PreloadMode &slurmPreloadMode()
{
    static PreloadMode mode = [] {
        PreloadMode parsed;
        parsed.parse(envString(envSwitchName("SLURM_USE_PRELOAD")), PreloadMode::Alternate);
        return parsed;
    }();
    return mode;
}

// Marked noreturn so that checkVersions() can go on after a failed test without an else. What is
// thrown is a pointer, so a handler has to catch ExceptionBase *.
[[noreturn]] void throwPalsError(const QString &message)
{
    throw new ExceptionBase(5101, message);
}

// A configured input file comes first. Without one, the caller decides between /dev/null and no
// option: Cray PALS asks for none, the SLURM front arguments ask for /dev/null.
QStringList crayInputArguments(const LaunchConfig *config, bool devNullWhenNone)
{
    if (config && config->inputFileEnabled() && !config->inputFile().isEmpty())
        return { QStringLiteral("--input"), config->inputFile() };
    if (devNullWhenNone)
        return { QStringLiteral("--input"), QStringLiteral("/dev/null") };
    return QStringList();
}

} // namespace

// ---- Cray MPT, UPC and Co-Array Fortran

CrayMPTMPI::CrayMPTMPI()
    : CrayMPTMPI(mpiTr("Cray X-Series (MPI/shmem/CAF)"), QStringLiteral("Cray XT/XE/XK (MPI/shmem)"),
                 QStringLiteral("cray"), crayCommunicator)
{
}

// Runs the launcher only while the mode is automatic, and can block for as long as the detection
// timeout. A failed probe is not an error for the caller: it is logged and preloading is disabled.
bool CrayMPTMPI::supportsPreload(const LaunchConfig *config) const
{
    PreloadMode &mode = crayPreloadMode();
    if (mode.isAuto()) {
        const QString command = mpirunCommand(config);
        const int timeout = mpiDetectionTimeout();
        QByteArray output;
        QString error;
        bool timedOut = false;
        if (!runMpiProbe(command, QStringLiteral("--version"), timeout, output, &error, &timedOut)) {
            if (timedOut)
                qWarning("Warning: %s --version timed out after %d seconds, library preloading disabled.",
                         command.toLocal8Bit().constData(), timeout / 1000);
            else
                qWarning("Warning: %s: %s", command.toLocal8Bit().constData(), error.toLocal8Bit().constData());
            // The launcher is asked as soon as the implementation is
            // described (a window that names it), whether or not the run
            // uses MPI: the warning says why it was asked.
            if (!timedOut)
                qWarning("Warning: %s was asked for its version, which tells whether libraries can be preloaded "
                         "with the configured MPI implementation %s; library preloading is disabled.",
                         command.toLocal8Bit().constData(), displayName().toLocal8Bit().constData());
            mode.decide(PreloadMode::Disable);
        } else {
            QRegExp pattern(QStringLiteral("aprun \\(ALPS\\) (\\d*)\\.(\\d*)\\.\\d*"));
            PreloadMode::Mode decided = PreloadMode::Disable;
            if (pattern.indexIn(QString::fromLocal8Bit(output)) >= 0) {
                const int major = pattern.cap(1).toInt();
                const int minor = pattern.cap(2).toInt();
                // Takes 4.1 and later: "aprun (ALPS) 4.1.0" gives 4 and 1 and so Force, while
                // 4.0.9 and 3.9.9 stay at Disable. Output that does not match the pattern stays at
                // Disable too.
                if (major > 4 || (major == 4 && minor > 0))
                    decided = PreloadMode::Force;
            }
            mode.decide(decided);
        }
    }
    return mode.isForce();
}

void CrayMPTMPI::setupPreload(const LaunchConfig *config, QStringList &launcherArguments) const
{
    addPreloadArguments(config, QStringLiteral("-e"), launcherArguments, QString(), 0, 1, 1);
}

void CrayMPTMPI::addJobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                     QStringList &launcherArguments) const
{
    // The base class fills the list first, so that the preload arguments are added to a complete
    // one.
    MPIVersion::addJobSizeArguments(config, processes, nodes, tasks, launcherArguments);
    if (supportsPreload(config))
        setupPreload(config, launcherArguments);
}

DetectionRule CrayMPTMPI::detectionRule() const
{
    DetectionRule rule = MPIVersion::detectionRule();
    if (envFlag(envSwitchName("DETECT_APRUN_VERSION"), true))
        rule = probingRule(rule, {}, "--version", { QStringLiteral("aprun (ALPS)") }, QString());
    // Set after the optional probe, so the name is the same whether or not the version is asked
    // for.
    rule.defaultName = QStringLiteral("Cray XT/XE/XK (MPI/shmem)");
    return rule;
}

CrayUPC::CrayUPC()
    : CrayMPTMPI(mpiTr("Cray XT/XE/XK (UPC)"), QStringLiteral("Cray XT/XE/XK (UPC)"), QStringLiteral("cray-upc"),
                 crayCommunicator)
{
}

CrayCAF::CrayCAF()
    : CrayMPTMPI(mpiTr("Cray XT/XE/XK (Co-Array Fortran)"), QStringLiteral("Cray XT/XE/XK (Co-Array Fortran)"),
                 QStringLiteral("cray-caf"), crayCommunicator)
{
}

// ---- Cray PALS

CrayPALS::CrayPALS()
    : MPIVersion(QStringLiteral("Cray PALS"), QStringLiteral("Cray PALS"), QStringLiteral("Cray PALS"), QString())
{
}

QStringList CrayPALS::launcherNames() const
{
    return { QStringLiteral("cray"), QStringLiteral("mpiexec"), QStringLiteral("mpiexec.pals"), QStringLiteral("aprun") };
}

// The program started is the helper, not a PALS launcher. That is why the argument methods below
// put the helper's options first and the launcher's after "--launch --".
QString CrayPALS::launcherCommand(const LaunchConfig *) const
{
    return libexecHelper("corveth-cti");
}

QString CrayPALS::startupMessage(const LaunchConfig *) const
{
    return mpiTr("Please wait while CTI launches your session...");
}

// Starts from an empty rule instead of the base class's. A name such as mpiexec is shared with
// other MPI implementations, so the help text is searched for phrases that tell this one apart.
DetectionRule CrayPALS::detectionRule() const
{
    DetectionRule rule;
    rule.addCommandNames(launcherNames());
    return probingRule(rule, {}, "--help",
                       { QStringLiteral("Cray management and workflow tool"), QStringLiteral("cray mpiexec"),
                         QStringLiteral("Scalable Start Up"), QStringLiteral("Specify application performance governor") },
                       QStringLiteral("Cray PALS"));
}

// Throws when a version is missing or too old, and returns quietly otherwise. Nothing is
// remembered between calls, so the launcher is run again each time the arguments are built.
void CrayPALS::checkVersions() const
{
    if (envSwitchEnabled("PALS_IGNORE_VERSION_CHECKS"))
        return;
    QString ctiText;
    // The first variable that is not empty wins; one that is set but empty counts as missing.
    for (const char *variable : { "CTI_VERSION", "CRAY_CTI_VERSION" }) {
        ctiText = QString::fromLocal8Bit(qgetenv(variable));
        if (!ctiText.isEmpty())
            break;
    }
    if (ctiText.isEmpty())
        throwPalsError(QStringLiteral("CTI version cannot be detected.\nEnsure that a cray-cti module has been loaded."));
    // Versions are compared number by number, so 2.10 is above 2.9, which a text comparison would
    // get wrong. Text that does not begin with a number gives a null version and fails against a
    // minimum such as 1.0.
    if (QVersionNumber::fromString(ctiText) < m_minimumCtiVersion)
        throwPalsError(QStringLiteral("Support for %1 requires CTI version %2 or above. CTI version %3 was detected.")
                           .arg(displayName(), m_minimumCtiVersion.toString(), ctiText));
    QString program;
    if (PathChecker(QStringLiteral("mpiexec")).found())
        program = QStringLiteral("mpiexec");
    else if (PathChecker(QStringLiteral("mpiexec.pals")).found())
        program = QStringLiteral("mpiexec.pals");
    else
        throwPalsError(QStringLiteral("PALS version cannot be detected.\nEnsure that a cray-pals module has been loaded."));
    QProcess probe;
    probe.start(program, QStringList(QStringLiteral("--version")), QIODevice::ReadWrite);
    if (!probe.waitForStarted(30000))
        throwPalsError(QStringLiteral("PALS version cannot be detected.\nFailed to run %1.").arg(program));
    // The result of the wait is not tested; what was printed decides, and no output at all is
    // reported as an error.
    probe.waitForFinished(30000);
    const QString text = QString::fromLocal8Bit(probe.readAllStandardOutput()).trimmed();
    if (text.isEmpty())
        throwPalsError(
            QStringLiteral("PALS version cannot be detected.\nFailed to read version from %1 --version.").arg(program));
    // The version is taken to be the last word, so "mpiexec version 1.2.0" gives "1.2.0".
    const QString last = text.split(QLatin1Char(' ')).last();
    if (QVersionNumber::fromString(last) < m_minimumPalsVersion)
        throwPalsError(QStringLiteral("Support for %1 requires PALS version %2 or above. PALS version %3 was detected.")
                           .arg(displayName(), m_minimumPalsVersion.toString(), last));
}

// Leaves the arguments alone when there are no libraries or no configuration. Otherwise it puts
// two --env pairs in front; the libraries a.so and b.so give LD_PRELOAD=a.so:b.so.
void CrayPALS::setupPreload(const LaunchConfig *config, QStringList &launcherArguments) const
{
    const QString libraries = config ? config->preloadLibraries().join(QLatin1Char(':')) : QString();
    if (libraries.isEmpty())
        return;
    launcherArguments = QStringList{ QStringLiteral("--env"), QStringLiteral("LD_LIBRARY_PATH=") + libraryPathValue(config),
                                     QStringLiteral("--env"), QStringLiteral("LD_PRELOAD=") + libraries }
        + launcherArguments;
}

void CrayPALS::addJobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                   QStringList &launcherArguments) const
{
    // Checked before anything is changed, so a version error leaves the caller's list as it was.
    checkVersions();
    MPIVersion::addJobSizeArguments(config, processes, nodes, tasks, launcherArguments);
    launcherArguments = crayInputArguments(config, false) + QStringList{ QStringLiteral("--launch"), QStringLiteral("--") }
        + launcherArguments;
    // Comes last because it prepends: the --env pairs must land before "--launch --", among the
    // helper's own options. With an input file the order is --env pairs, --input and file,
    // --launch, --, then the job size arguments.
    setupPreload(config, launcherArguments);
}

// The helper is given the launcher's arguments without the launcher's command words, which are
// dropped from the front. "mpiexec -n 4 ./a" becomes "--launch -- -n 4 ./a", and "pals apps
// create" is dropped as three words. Other lists are passed on whole.
QStringList CrayPALS::debuggedLauncherArguments(const LaunchConfig *config, const QStringList &launcherArguments,
                                                const QStringList &) const
{
    checkVersions();
    QStringList result = crayInputArguments(config, false);
    result << QStringLiteral("--launch") << QStringLiteral("--");
    int skip = 0;
    if (!launcherArguments.isEmpty()
        && (launcherArguments.first() == QLatin1String("mpiexec") || launcherArguments.first() == QLatin1String("aprun")))
        skip = 1;
    else if (launcherArguments.mid(0, 3) == QStringList{ QStringLiteral("pals"), QStringLiteral("apps"), QStringLiteral("create") })
        skip = 3;
    return result + launcherArguments.mid(skip);
}

// ---- SLURM

SlurmMPI::SlurmMPI() : SlurmMPI(mpiTr("SLURM (generic)"), QStringLiteral("slurm"), QStringLiteral("slurm"), QString()) {}

DetectionRule SlurmMPI::detectionRule() const
{
    return probingRule(MPIVersion::detectionRule(), {}, "--version", { QStringLiteral("slurm") }, QStringLiteral("slurm"));
}

SlurmMPMDMPI::SlurmMPMDMPI()
    : SlurmMPI(mpiTr("SLURM (MPMD)"), QStringLiteral("slurm mpmd"), QStringLiteral("slurm mpmd"), QString())
{
}

DetectionRule SlurmMPMDMPI::detectionRule() const
{
    // Keeps the probe of the generic entry and changes the default name, so that the two can be
    // told apart.
    DetectionRule rule = SlurmMPI::detectionRule();
    rule.defaultName = QStringLiteral("slurm mpmd");
    return rule;
}

// This switch chooses between starting through the corveth-cti helper and starting srun directly.
// The methods below ask it again and must agree: with it on, the preload and environment steps are
// skipped and the helper's options are put in front.
bool SlurmMPMDMPI::supportsCtiAttach() const
{
    return envSwitchEnabled("ENABLE_CTI_SLURM");
}

QString SlurmMPMDMPI::family(const LaunchConfig *) const
{
    if (supportsCtiAttach())
        return QStringLiteral("craycti");
    return useSshStartup() ? QStringLiteral("debugmpirun") : QStringLiteral("slurm-no-ssh");
}

QString SlurmMPMDMPI::launcherCommand(const LaunchConfig *config) const
{
    return supportsCtiAttach() ? libexecHelper("corveth-cti") : SlurmMPI::launcherCommand(config);
}

QString SlurmMPMDMPI::launcherWrapper(const LaunchConfig *config) const
{
    return supportsCtiAttach() ? libexecHelper("corveth-cti") : QString();
}

// A failed probe selects Alternate here, where the Cray version disables preloading, so the answer
// is still true. The CTI test comes first, so srun is not run for a session that starts through
// the helper.
bool SlurmMPMDMPI::supportsPreload(const LaunchConfig *config) const
{
    if (supportsCtiAttach())
        return false;
    PreloadMode &mode = slurmPreloadMode();
    if (mode.isAuto()) {
        QByteArray output;
        // The help text shows whether this srun knows --export: if it does, the variables can go
        // on the command line, and if not, the task prolog has to set them.
        if (runMpiProbe(mpirunCommand(config), QStringLiteral("--help"), 30000, output))
            mode.decide(output.contains("--export") ? PreloadMode::Force : PreloadMode::Alternate);
        else
            mode.decide(PreloadMode::Alternate);
    }
    return !mode.isDisable();
}

// Both variables are added even when there is nothing to preload or no configuration; their values
// are then empty. Several libraries are joined with colons.
void SlurmMPMDMPI::setupEnvironment(const LaunchConfig *config, QStringList &environment,
                                    const QStringList &backendArguments) const
{
    if (supportsCtiAttach())
        return;
    environment << QStringLiteral("MORVANE_SLURM_EXPORT_LD_PRELOAD=")
            + (config ? config->preloadLibraries().join(QLatin1Char(':')) : QString());
    environment << QStringLiteral("MORVANE_SLURM_EXPORT_MORVANE_SAMPLER_DELAYED_PRELOADS=")
            + (config ? config->delayedPreloads().join(QLatin1Char(':')) : QString());
    SlurmMPI::setupEnvironment(config, environment, backendArguments);
}

// Relies on the mode that supportsPreload() has settled, so it is called after that.
void SlurmMPMDMPI::setupPreload(const LaunchConfig *config, QStringList &launcherArguments) const
{
    if (supportsCtiAttach())
        return;
    // srun runs the task prolog before each task and takes "export NAME=value" lines from its
    // output into the task's environment, so this way needs no --export option. The other branch
    // joins with commas, as srun separates the entries of --export that way.
    if (slurmPreloadMode().isAlternate())
        launcherArguments.prepend(QStringLiteral("--task-prolog=") + ProductPaths::instance()->libexecDirectory()
                                  + QStringLiteral("/slurm-preloads"));
    else
        addPreloadArguments(config, QStringLiteral("--export"), launcherArguments, QStringLiteral(","), 1, 0, 1);
}

// The place of "--" matters: --input and --launch are for the helper, while --overlap goes to srun
// and lets the job step share its resources with other steps.
QStringList SlurmMPMDMPI::ctiFrontArguments(const LaunchConfig *config) const
{
    return crayInputArguments(config, true)
        + QStringList{ QStringLiteral("--launch"), QStringLiteral("--"), QStringLiteral("--overlap") };
}

void SlurmMPMDMPI::addJobSizeArguments(const LaunchConfig *config, int processes, int nodes, int tasks,
                                       QStringList &launcherArguments) const
{
    SlurmMPI::addJobSizeArguments(config, processes, nodes, tasks, launcherArguments);
    if (supportsPreload(config))
        setupPreload(config, launcherArguments);
    // Done last so that the helper's options lead the list. Without an input file, "-n 4" becomes
    // "--input /dev/null --launch -- --overlap -n 4". The preload step above has not run in this
    // case, because supportsPreload() is false with CTI on.
    if (supportsCtiAttach())
        launcherArguments = ctiFrontArguments(config) + launcherArguments;
}

// Unlike the PALS version, this drops no leading words: the given arguments are kept whole, with
// or without the front part.
QStringList SlurmMPMDMPI::debuggedLauncherArguments(const LaunchConfig *config, const QStringList &launcherArguments,
                                                    const QStringList &) const
{
    return supportsCtiAttach() ? ctiFrontArguments(config) + launcherArguments : launcherArguments;
}

} // namespace internal
} // namespace launch
