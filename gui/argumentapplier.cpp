/*
 * Transfers command line options, environment settings and the results of probing the program into
 * the run configuration. The base apply() runs the shared steps in a fixed order, and the
 * interactive tools' version adds run-once, plugin, queue and silent settings after them. With
 * m_reset set, many options missing from the command line go back to a default; without it, the
 * configured values mostly stay. Express launches take their own branch in most steps. Problems
 * either end the process, when unattended, or are kept as an error text.
 */
#include "gui/argumentapplier.h"

#include "common/argumentsplit.h"
#include "common/envswitches.h"
#include "config/argparser.h"
#include "config/interactivetoolargparser.h"
#include "config/kyrconfig.h"
#include "gui/frontendapplicationproperties.h"
#include "portal/mpiversioninfo.h"
#include "portal/portal.h"
#include "portal/remotefileinfo.h"
#include "portal/remotepathchecker.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ArgumentApplier", text);
}

// OMP_NUM_THREADS read as a decimal integer from its leading digits (0
// when it has none); -1 when it is not set.
int ompNumThreadsFromEnvironment()
{
    if (!qEnvironmentVariableIsSet("OMP_NUM_THREADS"))
        return -1;
    const QByteArray value = qgetenv("OMP_NUM_THREADS");
    int digits = 0;
    while (digits < value.size() && value.at(digits) >= '0' && value.at(digits) <= '9')
        ++digits;
    // A list such as "8,4" stops at the comma and gives 8. Digits too large for an int give 0,
    // because toInt() returns 0 on failure.
    return digits == 0 ? 0 : value.left(digits).toInt();
}

} // namespace

// --- The shared steps ----------------------------------------------------------------------

ArgumentApplier::ArgumentApplier(ArgParser *parser, KyrConfig *config, bool nonInteractive, bool reset,
                                 FrontendApplicationProperties *properties)
    : m_parser(parser), m_config(config), m_nonInteractive(nonInteractive), m_reset(reset),
      m_properties(properties)
{
    if (m_parser) {
        m_program = m_parser->programName();
        m_processes = m_parser->numProcessesOption();
    }
    // m_probed becomes true only for a named program whose probe succeeded; the MPI and OpenMP
    // detection below relies on it.
    if (!m_program.isEmpty() && m_properties)
        m_probed = m_properties->probe(m_program);
}

ArgumentApplier::~ArgumentApplier() = default;

bool ArgumentApplier::isInteractiveOrManual() const
{
    return isExpressLaunch() || (m_parser && m_parser->isManualLaunch()) || !m_nonInteractive;
}

// Holds one text, so a later error replaces an earlier one: the nodes message from applyQueue()
// overwrites the MPI message from applyProcesses().
void ArgumentApplier::setError(const QString &text)
{
    m_hasError = true;
    m_errorText = text;
}

// Does not return, so callers need no exit path of their own after it.
void ArgumentApplier::failUnattended(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::fflush(stderr);
    std::exit(1);
}

bool ArgumentApplier::isExpressLaunch() const
{
    return m_parser && m_parser->isExpressLaunch();
}

// Queue use alone is not enough: attaching, manual launch and the no-run mode each rule it out.
bool ArgumentApplier::isQueueMode() const
{
    const LaunchConfig &launch = m_config->launchConfig();
    return launch.queueUsed() && !launch.attachModeEnabled() && !launch.manualLaunchModeEnabled()
           && !m_config->noRunModeEnabled();
}

void ArgumentApplier::apply()
{
    if (!m_parser || !m_config)
        return;
    if (isExpressLaunch())
        m_config->setExpressLaunchMode(true);
    applyApplication();
    // Arguments go with the program: without a reset, a command line that names no program leaves
    // the configured ones alone.
    if (m_reset || !m_program.isEmpty())
        m_config->setArguments(m_parser->programArguments());
    applyMpi();
    applyProcesses();
    applyNodes();
    if (!isExpressLaunch()) {
        const int perNode = m_parser->procsPerNode();
        if (perNode > 0)
            m_config->setProcsPerNode(perNode);
        else if (m_reset)
            m_config->setSpecifyProcsPerNode(false);
    }
    applyInputAndDirectory();
    applyOpenMP();
    // Must follow applyProcesses(), since a valid MPC setting replaces the process count stored
    // there.
    applyMpcTasks();
}

void ArgumentApplier::applyApplication()
{
    if (m_program.isEmpty() || m_parser->isProfileFileGiven())
        return;
    Portal *portal = Portal::instance();
    if (!portal) {
        m_config->setApplicationPath(m_program);
        return;
    }
    // Tries the name as a file first and stores its absolute path. A directory or a missing file
    // goes to the path checker instead, and if that fails too the name is stored as typed.
    const RemoteFileInfo info = portal->getFileInfo(m_program);
    if (info.exists && !info.isDir) {
        m_config->setApplicationPath(info.absoluteFilePath);
        return;
    }
    const RemotePathChecker found = portal->getPathChecker(m_program);
    m_config->setApplicationPath(found.success() ? found.path() : m_program);
}

void ArgumentApplier::applyMpi()
{
    QStringList arguments = m_parser->mpirunArguments();
    const QString extra = envString(envSwitchName("MPIRUN_ARGUMENTS"));
    if (!extra.isEmpty())
        arguments += splitArguments(extra);
    // An empty list is written on a reset, which clears arguments left from before.
    if (m_reset || !arguments.isEmpty())
        m_config->setMpiArguments(arguments, KyrConfig::CurrentRunMode);

    if (isExpressLaunch()) {
        // The express command line's own launcher arguments only.
        m_config->setMpiArguments(m_parser->mpirunArguments(), KyrConfig::CurrentRunMode);
        m_config->setMpiRun(m_parser->expressLauncher(), KyrConfig::CurrentRunMode);
        m_config->setMPIEnabled(true);
        const QString name = m_parser->mpiName();
        m_config->setMPIName(name.isEmpty() ? QStringLiteral("auto") : name);
        return;
    }

    const QByteArray forceSwitch = envSwitchName("FORCE_MPI_IMPLEMENTATION");
    const bool forced = m_parser->isMpi() || envIsEnabled(forceSwitch);
    // Detection needs a successful probe and can be switched off through the environment.
    const bool detected = !envSwitchEnabled("NO_MPI_AUTODETECT") && m_probed && m_properties
                          && m_properties->usesMpi();
    // An explicit refusal of MPI beats everything below, even the forcing switch. Next, a force, a
    // process count of at least 1 or detection enables it.
    if (m_parser->isNoMpi()) {
        m_config->setMPIEnabled(false);
    } else if (forced || m_processes >= 1 || detected) {
        m_config->setMPIEnabled(true);
        // A name from the environment switch takes precedence over the parser's; an empty one
        // leaves the configured name in place.
        const QString name = envIsSet(forceSwitch) ? envString(forceSwitch) : m_parser->mpiName();
        if (!name.isEmpty())
            m_config->setMPIName(name);
    } else if (m_processes == 0 && m_probed) {
        // Reached when no process count was given and detection did not say yes. Without a
        // successful probe the configured choice stays, as nothing is known about the program.
        m_config->setMPIEnabled(false);
    }
}

void ArgumentApplier::applyProcesses()
{
    if (isExpressLaunch()) {
        m_config->setNumProcesses(-1);
        return;
    }
    // The effective count may ask the far side: only asked when it matters.
    const auto missing = [this] { return m_reset ? m_processes <= 0 : m_config->effectiveNumProcesses() <= 0; };
    // On a reset just the command line's count matters; otherwise a count already configured is
    // good enough. The lambda comes after the cheaper tests, so short-circuiting often avoids the
    // call.
    if (m_nonInteractive && m_config->mpiEnabled() && missing() && !m_parser->isSingleProcess() && isQueueMode())
        failUnattended(tr("Your queueing configuration requires you to specify the number of processes.\n"));

    // The cast gives null for other kinds of parser, which then count as not started.
    const InteractiveToolArgParser *interactive = qobject_cast<InteractiveToolArgParser *>(m_parser);
    const bool started = interactive && interactive->isStart();
    // A single process passes without an MPI implementation. More than one is checked only if the
    // run is about to begin without the user changing settings first.
    if (m_processes > 1 && (m_nonInteractive || started)) {
        const MPIVersionInfo mpi = m_config->mpiVersionInfo();
        if (mpi.familyIs(QStringLiteral("none"))) {
            const QString lead = m_config->mpiName() == QLatin1String("auto")
                                     ? tr("You have requested %1 processes, but the MPI implementation could not be "
                                          "detected.\n")
                                     : tr("You have requested %1 processes, but no MPI implementation is "
                                          "configured.\n");
            const QString message =
                lead.arg(m_processes)
                + tr("Please see the Getting Started / MPI section in the userguide for configuration advice.");
            if (m_nonInteractive)
                failUnattended(message);
            // Execution goes on after this, so the requested count is still stored below.
            setError(message);
        }
    }
    if (m_processes <= 0) {
        if (m_reset)
            m_config->setNumProcesses(1);
        return;
    }
    m_config->setNumProcesses(m_processes);
}

void ArgumentApplier::applyNodes()
{
    if (isExpressLaunch()) {
        m_config->setNumNodes(1);
        return;
    }
    const int nodes = m_parser->nodeCount();
    // Follows the same rule as the process count: a reset ignores a node count configured earlier.
    const bool missing = m_reset ? nodes <= 0 : m_config->numNodes() <= 0;
    if (m_nonInteractive && m_config->mpiEnabled() && missing && !m_parser->isSingleProcess() && isQueueMode())
        failUnattended(tr("Your queueing configuration requires you to specify the number of nodes.\n"));
    if (nodes <= 0) {
        if (m_reset)
            m_config->setSpecifyNumNodes(false);
        return;
    }
    m_config->setNumNodes(nodes);
}

void ArgumentApplier::applyInputAndDirectory()
{
    if (isExpressLaunch()) {
        m_config->setInputFileEnabled(false);
        m_config->setWorkingDirectory(QString());
        return;
    }
    const QString input = m_parser->inputFile();
    if (!input.isEmpty()) {
        m_config->setInputFileEnabled(true);
        m_config->setInputFile(input);
    } else if (m_reset) {
        m_config->setInputFileEnabled(false);
    }
    const QString directory = m_parser->workingDirectory();
    if (m_reset || !directory.isEmpty())
        m_config->setWorkingDirectory(directory);
}

void ArgumentApplier::applyOpenMP()
{
    int threads = ompNumThreadsFromEnvironment();
    const int option = m_parser->openmpThreads();
    // A nonzero option overrides the environment: OMP_NUM_THREADS=8 with option 4 gives 4, with
    // option 0 it stays 8. If neither is given, threads is -1 and the configured count is
    // untouched.
    if (option != 0)
        threads = option;
    if (threads != -1)
        m_config->setNumOpenMPThreads(threads);
    // For express launches a given thread count itself enables OpenMP. Otherwise the probe
    // decides, and a count may be stored while OpenMP stays disabled.
    if (isExpressLaunch())
        m_config->setOpenMPEnabled(threads != -1);
    else
        m_config->setOpenMPEnabled(!envSwitchEnabled("NO_OPENMP_AUTODETECT") && m_probed && m_properties
                                   && m_properties->usesOpenMP());
}

void ArgumentApplier::applyMpcTasks()
{
    const int tasks = m_parser->mpcTaskCount();
    const int processes = m_parser->mpcProcessCount();
    // Needs at least one task per process: 8 tasks on 2 processes are accepted, 2 tasks on 8
    // processes are ignored as a pair.
    if (tasks > 0 && processes > 0 && tasks >= processes) {
        m_config->setNumMpcTasks(tasks);
        m_config->setNumProcesses(processes);
    }
}

// --- The interactive tools' steps ------------------------------------------------------------

InteractiveToolArgumentApplier::InteractiveToolArgumentApplier(ArgParser *parser, KyrConfig *config,
                                                               bool nonInteractive, bool reset,
                                                               FrontendApplicationProperties *properties)
    : ArgumentApplier(parser, config, nonInteractive, reset, properties),
      m_interactiveParser(qobject_cast<InteractiveToolArgParser *>(parser))
{
}

InteractiveToolArgumentApplier::~InteractiveToolArgumentApplier() = default;

void InteractiveToolArgumentApplier::apply()
{
    ArgumentApplier::apply();
    // The parser is null here if it was not an interactive tool's; the shared steps have then run
    // and nothing more applies.
    if (!m_interactiveParser || !m_config)
        return;
    const bool express = isExpressLaunch();
    if (!express)
        m_config->setRunOnce(m_interactiveParser->isOnce());
    if (express) {
        m_config->setPlugins(QStringList());
    } else {
        const QStringList plugins = m_interactiveParser->plugins();
        if (m_reset || !plugins.isEmpty())
            m_config->setPlugins(plugins);
    }
    // Comes after the shared steps because its node check reads the MPI implementation set by
    // applyMpi().
    applyQueue();
    m_config->setIsSilent(m_interactiveParser->isSilent());
}

void InteractiveToolArgumentApplier::applyQueue()
{
    // The first match wins: express or connect requests turn the queue off even if it was asked
    // for. Without any queue option or reset, the configured choice stays.
    if (isExpressLaunch() || m_interactiveParser->isConnectRequested())
        m_config->setQueueUsed(false);
    else if (m_interactiveParser->isQueue())
        m_config->setQueueUsed(true);
    else if (m_interactiveParser->isNoQueue() || m_reset)
        m_config->setQueueUsed(false);

    // Tested once the queue setting is final, since a node count is acceptable in queue mode
    // whatever the MPI implementation allows.
    if (m_interactiveParser->nodeCount() != 0 && !isQueueMode() && !m_config->mpiVersionInfo().allowsNumNodes())
        setError(m_interactiveParser->nodesOptionMessage(m_config->mpiName()));
}
