/*
 * Drives a profiler window through its phases with a flat state machine whose transitions are
 * triggered by the workflow's own signals. A run normally passes from config through startup, run,
 * gather, finish and shutdown to explore, and then back to config. Each entry action either starts
 * work whose completion signal moves the machine on, or emits that signal itself when there is
 * nothing to do. The current session and the profile are owned here. The session is discarded on
 * entering explore, while the profile stays for exploration or export. Flags for a requested stop,
 * an active session and a lost session decide which way a run ends.
 */
#include "profiler/workflow/orqworkflow.h"

#include "common/envswitches.h"
#include "common/processset.h"
#include "common/texthelpers.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "config/orqconfig.h"
#include "debugger/model/vsystem2.h"
#include "gui/mainwindow.h"
#include "gui/messageboxes.h"
#include "libs/util/qshutdown.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/systeminfo.h"
#include "profiler/orqargparser.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/workflow/profilersystem.h"
#include "protocol/replies/exception.h"

#include <QCoreApplication>
#include <QSignalTransition>

#include <memory>

OrqWorkflow::OrqWorkflow(const IOSummary *ioSummary, int initialStateId, QObject *parent)
    : QObject(parent), m_ioSummary(ioSummary)
{
    // The states must exist before the initial one can be looked up by its id. An id other than
    // ExploreState falls back to config.
    addStates();
    QAbstractState *initial = m_stateIds.key(initialStateId == ExploreState ? ExploreState : ConfigState);
    m_machine.setInitialState(initial);
    m_machine.start();
}

OrqWorkflow::~OrqWorkflow()
{
    m_machine.stop();
    m_data.reset();
    discardSystem();
}

// The seven flat states and their transitions. The run and gather states
// also leave on resetAfterSessionTermination: a session that ends there
// cannot deliver a profile any more, so the run goes on to shutdown and
// explore instead of waiting for replies that never come.
void OrqWorkflow::addStates()
{
    // A transition reacts only while its source state is active. For example,
    // resetAfterSessionTermination has no transition from config or explore, so it changes nothing
    // there.
    QState *config = addState(ConfigState, &OrqWorkflow::configEntered);
    QState *startup = addState(StartupState, &OrqWorkflow::startupEntered);
    QState *run = addState(RunState, &OrqWorkflow::runEntered);
    QState *gather = addState(GatherState, &OrqWorkflow::gatherEntered);
    QState *finish = addState(FinishState, &OrqWorkflow::finishEntered);
    QState *shutdown = addState(ShutdownState, &OrqWorkflow::shutdownEntered);
    QState *explore = addState(ExploreState, &OrqWorkflow::exploreEntered);

    config->addTransition(this, &OrqWorkflow::profileLoaded, explore);
    config->addTransition(this, &OrqWorkflow::beginStartup, startup);

    startup->addTransition(this, &OrqWorkflow::readyToRun, run);
    startup->addTransition(this, &OrqWorkflow::resetAfterSessionTermination, config);
    startup->addTransition(this, &OrqWorkflow::startupAborted, config);

    run->addTransition(this, &OrqWorkflow::profilingFinished, gather);
    run->addTransition(this, &OrqWorkflow::profilingAborted, shutdown);
    run->addTransition(this, &OrqWorkflow::resetAfterSessionTermination, shutdown);

    gather->addTransition(this, &OrqWorkflow::gatherComplete, finish);
    gather->addTransition(this, &OrqWorkflow::resetAfterSessionTermination, shutdown);

    finish->addTransition(this, &OrqWorkflow::finishComplete, shutdown);
    finish->addTransition(this, &OrqWorkflow::finishAborted, shutdown);
    finish->addTransition(this, &OrqWorkflow::allProcessesFinished, shutdown);
    // finishEntered() emits shutdownComplete when the session is already gone, which skips the
    // shutdown state and its killSession request.
    finish->addTransition(this, &OrqWorkflow::shutdownComplete, explore);
    finish->addTransition(this, &OrqWorkflow::resetAfterSessionTermination, explore);

    shutdown->addTransition(this, &OrqWorkflow::shutdownComplete, explore);
    shutdown->addTransition(this, &OrqWorkflow::resetAfterSessionTermination, explore);

    explore->addTransition(this, &OrqWorkflow::exploreComplete, config);
}

QState *OrqWorkflow::addState(StateId id, void (OrqWorkflow::*entered)())
{
    // The machine is the parent, which makes the state a top-level one and leaves its deletion to
    // the machine.
    auto *state = new QState(&m_machine);
    m_stateIds.insert(state, id);
    connect(state, &QState::entered, this, entered);
    return state;
}

int OrqWorkflow::currentStateId() const
{
    if (!m_machine.isRunning())
        return ConfigState;
    const QSet<QAbstractState *> active = m_machine.configuration();
    for (QAbstractState *state : active) {
        if (m_stateIds.contains(state))
            return m_stateIds.value(state);
    }
    // Covers a running machine that has none of the registered states active; callers then see
    // config, just as before the start.
    return ConfigState;
}

// ---- Session events and the user's requests

void OrqWorkflow::sessionInitiated()
{
    m_sessionActive = true;
}

void OrqWorkflow::sessionTerminating()
{
    // Cleared here and not in sessionTerminated(), so the entry actions that follow the reset see
    // no active session and do not ask for it to be killed.
    m_sessionActive = false;
}

void OrqWorkflow::sessionTerminated()
{
    // The state has to be read, and the loss recorded, before the reset is emitted, because that
    // signal moves the machine out of run or gather.
    const int state = currentStateId();
    if (state == RunState || state == GatherState)
        reportSessionLost();
    emit resetAfterSessionTermination();
}

// The session ended while the job ran or its samples were being gathered:
// no profile can come any more. The user is told, and an unattended run
// fails (and ends once explore finds no profile).
void OrqWorkflow::reportSessionLost()
{
    m_sessionLost = true;
    if (!isInteractiveRun())
        setFailureExitCode();
    if (printsConsoleProgress())
        writeToStandardError(tr("%1 lost the profiling session before the profile was gathered\n").arg(shortName()));
    // Not modal: the main GUI is tearing the session down around this call.
    showCriticalBox(MainWindow::instance(), MorvaneTool::currentProductName(),
                    tr("The session ended before %1 could gather the profile of your program. No profile was "
                       "recorded.")
                        .arg(shortName()));
}

void OrqWorkflow::runAndProfile()
{
    // Both flags describe one run, so they are cleared before the machine leaves config.
    // m_stopSent belongs to the session instead and is reset whenever the session is replaced or
    // discarded.
    m_stopRequested = false;
    m_sessionLost = false;
    emit beginStartup();
}

void OrqWorkflow::endExplorePhase()
{
    m_data.reset();
    emit exploreComplete();
}

void OrqWorkflow::stop()
{
    // Recorded even without a session, because finishEntered() later uses it to go straight to
    // shutdown instead of asking the program to finish.
    m_stopRequested = true;
    // An expired timed stop asks again at every tick until the program has
    // stopped; the program is told once.
    if (m_system && !m_stopSent) {
        // Set before the call, so a stop() that arrives while the session is still handling this
        // one does not send a second request.
        m_stopSent = true;
        m_system->stop();
    }
}

// ---- Entry actions

void OrqWorkflow::configEntered()
{
    emit requestConfiguration();
}

void OrqWorkflow::startupEntered()
{
    m_sourceFiles.clear();
}

void OrqWorkflow::runEntered()
{
    emit requestRunDisplay(m_system.get());
    // Queued, so that start() runs from the event loop and not ahead of enteredRunPhase() and the
    // profilingComplete connection below.
    if (m_system)
        QMetaObject::invokeMethod(m_system.get(), &ProfilerSystem::start, Qt::QueuedConnection);
    emit enteredRunPhase();
    if (m_system)
        connect(m_system.get(), &ProfilerSystem::profilingComplete, this, &OrqWorkflow::checkRunResults,
                Qt::UniqueConnection);
}

void OrqWorkflow::gatherEntered()
{
    emit enteredGatherPhase();
    // Connected before gatherSamples() is called, so a dataReady emitted during that call is not
    // missed. UniqueConnection keeps a repeated entry with the same session from saving the data
    // twice.
    if (m_system)
        connect(m_system.get(), &ProfilerSystem::dataReady, this, &OrqWorkflow::saveGatheredData,
                Qt::UniqueConnection);
    if (printsConsoleProgress())
        writeToStandardError(tr("%1 gathering samples...\n").arg(shortName()));
    if (m_system)
        m_system->gatherSamples();
}

void OrqWorkflow::finishEntered()
{
    // The order of the cases matters: a missing session outranks a requested stop, since only
    // shutdownComplete leads directly to explore. The two finishComplete cases go through
    // shutdown, which still has a live session to end.
    if (!m_sessionActive) {
        emit shutdownComplete();
    } else if (m_stopRequested || envSwitchEnabled("DONT_FINISH_JOB")) {
        emit finishComplete();
    } else if (m_system) {
        // Left by the session's finishAborted (its time-out) or by the main
        // GUI's allProcessesFinished.
        m_system->finish();
    } else {
        emit finishComplete();
    }
}

void OrqWorkflow::shutdownEntered()
{
    if (m_system)
        m_system->stopFinishTimer();
    // With a live session the state waits here until shutdownComplete or
    // resetAfterSessionTermination arrives. The argument is true when m_data is null, that is,
    // when there is no profile to explore.
    if (m_sessionActive)
        emit killSession(!m_data);
    else
        emit shutdownComplete();
}

void OrqWorkflow::exploreEntered()
{
    // The session goes first, whether or not a profile exists, so profilerSystem() is null during
    // exploration.
    discardSystem();
    // A run that was aborted or lost arrives here without a profile and returns to config at once.
    if (!m_data) {
        emit exploreComplete();
        // Nobody ends an unattended run whose session went away: the main
        // GUI has no session left to kill.
        if (m_sessionLost && !isInteractiveRun())
            quitApplication();
        return;
    }
    try {
        checkSampleCount();
        if (isInteractiveRun()) {
            emit requestExplorationGUI(m_data.get());
        } else {
            // An unattended run does everything in this one entry: the export is requested while
            // m_data is still held, and the event loop is asked to end last.
            emit enteredExplorePhase();
            requestExport();
            emit exploreComplete();
            quitApplication();
        }
    } catch (Exception *ex) {
        // Exceptions are thrown as pointers, so the handler owns this one. It is freed when the
        // block ends, after the listeners have been called.
        const std::unique_ptr<Exception> thrown(ex);
        emit reportException(thrown.get());
        // Queued, so the profile is freed and explore is left only after this entry action has
        // returned.
        QMetaObject::invokeMethod(this, &OrqWorkflow::endExplorePhase, Qt::QueuedConnection);
    }
}

// The export an unattended run asked for: the functions export wins over
// the JSON export.
void OrqWorkflow::requestExport()
{
    const auto *parser = qobject_cast<const OrqArgParser *>(ArgParser::instance());
    if (!parser)
        return;
    const OrqArgParser::FunctionsExport functions = parser->functionsExport();
    // The functions export is chosen by isNull(), so an empty but non-null name still selects it.
    // The JSON name must be non-empty to count.
    if (!functions.file.isNull()) {
        emit requestFunctionsExport(m_data.get(), functions.file,
                                    ParallelStackView::ExportFormat(functions.format));
        return;
    }
    const QString jsonFile = parser->jsonExportFile();
    if (!jsonFile.isEmpty())
        emit requestJsonExport(m_data.get(), jsonFile);
}

// ---- Start-up

void OrqWorkflow::continueStartup(const MetricDefinitions &definitions)
{
    // Stored first because the CPU metric configuration and the check below both work on the
    // member, not on the argument.
    m_metricDefinitions = definitions;
    // startupAborted() has already been emitted when this returns false, so only the exit code is
    // left to set.
    if (!configureCpuMetrics()) {
        // An unattended run that cannot start fails.
        if (!isInteractiveRun())
            setFailureExitCode();
        return;
    }
    // Starts as true, so definitions that no listener objects to are accepted. The listeners write
    // through the pointer during the emit, which requires direct connections.
    bool success = true;
    emit loadAndCheckReportDefinitions(m_metricDefinitions, &success);
    if (success) {
        // Announces success without changing state; the machine stays in startup until
        // startProfilingSession() emits readyToRun.
        emit enteredStartupPhase();
        return;
    }
    if (!isInteractiveRun())
        setFailureExitCode();
    emit startupAborted();
}

void OrqWorkflow::startProfilingSession(VSystem2 *vsystem, int samplerType, int wrapperType, bool staticLinked)
{
    KyrConfig *config = KyrConfig::instance();
    OrqConfig *orqConfig = config ? config->orqConfig() : nullptr;
    // Returning here emits nothing, so the machine stays in the startup state.
    if (!vsystem || !orqConfig)
        return;

    unsigned flags = 0;
    if (staticLinked)
        flags |= ProfilerSystem::StaticLinked;
    // The MPI name "none" marks a run without MPI. The flags are combined bitwise, so a statically
    // linked MPI program carries both.
    if (vsystem->mpiVersionInfo().name() != QLatin1String("none"))
        flags |= ProfilerSystem::MpiUsed;

    // Stays default-constructed when there is no portal, no utilities object or no valid answer,
    // and the session is then given that object's host name.
    SystemInfo systemInfo;
    Portal *portal = Portal::instance();
    if (PortalUtils *utils = portal ? portal->portalUtils() : nullptr) {
        const Maybe<SystemInfo> farInfo = utils->getSystemInfo();
        if (farInfo.isValid())
            systemInfo = farInfo.value();
    }

    // Deletes the previous session before taking over the new one, so m_system is valid for the
    // calls that follow.
    setSystem(new ProfilerSystem(vsystem->programName(), vsystem->expectedProcessCount(), vsystem->numberOfNodes(),
                                 flags, samplerType, wrapperType, m_metricDefinitions,
                                 int(orqConfig->delayStartSamplingSeconds()), int(orqConfig->stopSamplingSeconds()),
                                 orqConfig->isCudaPcSamplingEnabled(), orqConfig->isCudaMemcpyAnalysisEnabled(),
                                 orqConfig->isTorsampEnabled(), orqConfig->torsampFilter(),
                                 ProcessSet(orqConfig->selectedRanks()), systemInfo.hostName()));
    m_system->setPrintUnwindErrors(m_printUnwindErrors);
    m_system->setGpuProfiling(true, true);
    // The slot is given by name, so renaming provideIOSummary() without changing this string would
    // still compile.
    m_system->setIOSummaryProvider(this, "provideIOSummary");

    // The cast selects the sendCommand overload that takes a Command reference.
    connect(m_system.get(), &ProfilerSystem::sendCommand, vsystem,
            static_cast<void (VSystem2::*)(Command &)>(&VSystem2::sendCommand));
    // The session leaves the system model's listeners when it is deleted.
    vsystem->registerResponseListener(m_system.get());

    // Emitted last because it triggers the run state, whose entry action shows and starts
    // m_system; the session must be fully connected by then.
    emit readyToRun();
}

const IOSummary *OrqWorkflow::provideIOSummary()
{
    return m_ioSummary;
}

// ---- Ownership

void OrqWorkflow::setSystem(ProfilerSystem *system)
{
    // The old session is disconnected and deleted first, so the new one must be a different
    // object. Null simply leaves the workflow without a session.
    discardSystem();
    m_system.reset(system);
    m_stopSent = false;
    if (!system)
        return;
    // The first and last connections pass signals on unchanged; the forwarded finishAborted is
    // what moves the machine from finish to shutdown.
    connect(system, &ProfilerSystem::reportException, this, &OrqWorkflow::reportException);
    connect(system, &ProfilerSystem::analysisProgressChanged, this, &OrqWorkflow::maybePrintAnalysisStarted);
    connect(system, &ProfilerSystem::finishAborted, this, &OrqWorkflow::finishAborted);
}

void OrqWorkflow::discardSystem()
{
    if (!m_system)
        return;
    // Disconnecting comes before deletion, so nothing the session emits while being destroyed
    // reaches the workflow.
    releaseSystem();
    m_system.reset();
    m_stopSent = false;
}

// The session is the sender of the signal being handled (its queued
// profilingComplete), so it goes once control is back in the event loop.
void OrqWorkflow::discardSystemLater()
{
    if (!m_system)
        return;
    releaseSystem();
    // Ownership is given up at once, so m_system is null from here on although the object lives
    // until the event loop deletes it.
    m_system.release()->deleteLater();
    m_stopSent = false;
}

// The session's signals reach the workflow no more.
void OrqWorkflow::releaseSystem()
{
    // Cuts only the connections whose receiver is the workflow; the sendCommand connection to the
    // system model remains. m_system must not be null, which both callers check.
    m_system->disconnect(this);
}

void OrqWorkflow::setData(std::unique_ptr<ProfilerData> data)
{
    // Deletes the profile held before, so pointers obtained earlier from profilerData() become
    // invalid.
    m_data = std::move(data);
}

// ---- Process-wide answers

bool OrqWorkflow::isInteractiveRun()
{
    const ArgParser *parser = ArgParser::instance();
    // A missing parser counts as interactive, so the application is not ended and no failure exit
    // code is set on that account.
    return !parser || parser->isInteractive();
}

namespace {

std::function<void()> &quitFunction()
{
    // Created on first use and returned by reference, so the setter and quitApplication() share
    // one function object.
    static std::function<void()> quit;
    return quit;
}

} // namespace

void OrqWorkflow::setQuitFunction(const std::function<void()> &quit)
{
    quitFunction() = quit;
}

void OrqWorkflow::quitApplication()
{
    // An empty function tests false, which is how setting one restores the default quit.
    if (quitFunction())
        quitFunction()();
    else
        QCoreApplication::quit();
}

void OrqWorkflow::setFailureExitCode()
{
    QShutdownGroup::globalInstance()->setExitCode(1);
}
