// The profiler main window's session road: starting a profiling run (the
// checks of the platform and the program, the installed metric definitions,
// the preloads, the workflow's start-up and the common start sequence), the
// runtime controls while the job runs, restarting a run, the backend's stops
// and file lists, and the perf metric selection of the target host.

#include "profiler/gui/orqmaingui.h"

#include "common/envswitches.h"
#include "common/environmentlist.h"
#include "common/productinfo.h"
#include "common/productpaths.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "config/orqconfig.h"
#include "debugger/gui/kyrmodelhooks.h"
#include "debugger/gui/kyroutputview.h"
#include "debugger/model/vsystem2.h"
#include "gui/featuredockwidget.h"
#include "gui/messageboxes.h"
#include "gui/offlinesupport.h"
#include "gui/rundialogcalls.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/welcomepage.h"
#include "libs/util/pathstring.h"
#include "libs/util/qshutdown.h"
#include "portal/applicationpropertiesprobe.h"
#include "portal/mpiversioninfo.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/systeminfo.h"
#include "profiler/cpumetrics/cpumetricconfigdialog.h"
#include "profiler/cpumetrics/cpumetricconfiguration.h"
#include "profiler/data/pmuproberesult.h"
#include "profiler/data/portal/defaultmetricdefinitionsreader.h"
#include "profiler/gui/orqpreloads.h"
#include "profiler/gui/orqstartchecks.h"
#include "profiler/gui/profilerconfigsummary.h"
#include "profiler/gui/widgets/runtimecontrolwidget.h"
#include "profiler/workflow/orqworkflow.h"
#include "profiler/workflow/profilersystem.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/filesresponse.h"
#include "protocol/replies/statusresponse.h"
#include "protocol/replies/stopresponse.h"

#include <QDir>
#include <QLayout>
#include <QMessageBox>
#include <QRegularExpression>

namespace OrqSessionStart {

KyrConfig *configuration()
{
    return KyrConfig::instance();
}

void setFailureExitCode()
{
    QShutdownGroup::globalInstance()->setExitCode(1);
}

// "numactl" as a whole word's end: a path to it counts, a longer name not.
bool namesNumactl(const QString &text)
{
    // The pattern is anchored at both ends, so the text has to finish in "numactl":
    // "/usr/bin/numactl" matches and "numactl-wrapper" does not. Being static, the expression is
    // built on the first call and reused by configureLaunch() for each argument it tests.
    static const QRegularExpression numactl(QStringLiteral("\\A(?:.*numactl)\\z"));
    return numactl.match(text).hasMatch();
}

// A Yes/No question with neither button the default; the answer is the
// button chosen.
int askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    // The cast picks the QPushButton overload, since a bare nullptr would not say which
    // setDefaultButton() is meant. With no default set here, neither answer is favoured by this
    // code.
    box.setDefaultButton(static_cast<QPushButton *>(nullptr));
    // Escape, or closing the box, counts as No, so callers can compare the result with Yes and
    // treat everything else as a refusal.
    box.setEscapeButton(QMessageBox::No);
    OfflineSupport::autoAnswerDialog(&box, QMessageBox::No, 500);
    return box.exec();
}

} // namespace OrqSessionStart

using namespace OrqSessionStart;

// ---- Start

void OrqMainGUI::runAndProfile(bool skipRunDialog)
{
    // A refused kill leaves before any member changes, so the running session goes on as it was.
    if (hasSystem() && !askKillSession())
        return;
    // restartProfiling() reads this flag later to choose between running again and going back to
    // the Welcome screen.
    mProfilingStartedHere = true;
    if (skipRunDialog) {
        RunDialogCalls::setRunning(mRunDialog, true);
        doStartSession(true);
    } else {
        // The call names the base class because this class's own showRunDialog() leads back to
        // runAndProfile(false); an unqualified call would recurse without end.
        MainGUI::showRunDialog();
    }
}

void OrqMainGUI::showRunDialog()
{
    runAndProfile(false);
}

void OrqMainGUI::autoStartTool()
{
    KyrConfig *config = configuration();
    ArgParser *parser = argParser();
    // Settles whether MPI is on before a start without the Run dialog. The program is consulted
    // where no express launch is configured and the command line gives no positive process count;
    // with a count of 4 and no request to do without MPI, the last branch simply turns MPI on.
    // That branch also takes express launches and a missing parser.
    if (config && parser && !config->launchConfig().expressLaunchMode() && (parser->isNoMpi() || parser->numProcessesOption() <= 0)) {
        if (parser->isNoMpi()) {
            config->setMPIEnabled(false);
        } else if (Portal *portal = Portal::instance()) {
            const QString application = config->launchConfig().application();
            // For a file that does not exist, or without a portal, the configured MPI setting
            // stays as it is. Otherwise the probe of the program's symbols and libraries decides.
            if (portal->getFileInfo(application).exists) {
                const ApplicationProperties probe =
                    portal->probeApplicationProperties(
                    application, ApplicationPropertiesProbe::SymbolsType | ApplicationPropertiesProbe::LibrariesType);
                config->setMPIEnabled(probe.isMpi);
            }
        }
    } else if (config) {
        config->setMPIEnabled(true);
    }
    runAndProfile(true);
}

// Runs the start in a fixed order: preloads, definitions reader, start checks, metric definitions,
// workflow, and last the base class's launch. Any step before the launch can end the start;
// mStarting tells the later steps whether it is still wanted.
void OrqMainGUI::startSession(int numProcesses, bool fromAutoStart)
{
    KyrConfig *config = configuration();
    const bool express = config && config->launchConfig().expressLaunchMode();
    // Kept in a member so that continueStartSession() can repeat the start with the same argument.
    // An express launch passes -1 whatever count was asked for.
    mStartSessionArgument = express ? -1 : numProcesses;
    if (mPreloads)
        mPreloads->prepare();
    // Both flags are reset for each start: the failure paths clear mStarting, and receiveStop()
    // may show one message again.
    mStarting = true;
    mStopMessageShown = false;
    if (OrqWorkflow::printsConsoleProgress())
        printToolBanner();
    // The reader has to exist before loadDefaultMetricDefinitions() starts it; without one that
    // method reports a failure.
    createMetricDefinitionsReader();

    const QString failure = OrqStartChecks::failure(startFacts(), MorvaneTool::currentShortProductName(),
                                                    QString::fromLatin1(ProductInfo::productName));
    if (!failure.isEmpty()) {
        failStart(failure);
        return;
    }
    if (!loadDefaultMetricDefinitions())
        return;
    // The definitions' own checks may have ended the start already.
    if (!mStarting || !mWorkflow)
        return;
    mWorkflow->runAndProfile();
    // mStarting is read again because the start may have been ended during the workflow's call.
    // The wrapper is set up only if it still stands, and a wrapper that fails to set up keeps the
    // base class from launching.
    if (mStarting && (!mPreloads || mPreloads->setUpMpiWrapper()))
        MainGUI::startSession(mStartSessionArgument, fromAutoStart);
}

// Gathers what OrqStartChecks needs to judge a start, so that the checks themselves need no access
// to the window or its preloads. It reads mPreloads after startSession() has called prepare() on
// it.
OrqStartFacts OrqMainGUI::startFacts() const
{
    OrqStartFacts facts;
    MorvaneTool *tool = MorvaneTool::current();
    Portal *portal = Portal::instance();
    facts.toolSupported = portal && portal->isToolSupported(tool ? tool->supportName() : QString());
    KyrConfig *config = configuration();
    facts.mpiJob = config && config->launchConfig().isMpiJob();
    // Without preloads these fields keep the defaults that OrqStartFacts gives them.
    if (mPreloads) {
        facts.samplerStatic = mPreloads->isSamplerStatic();
        facts.wrapperStatic = mPreloads->isWrapperStatic();
        facts.samplerDynamic = mPreloads->isSamplerDynamicallyLinked();
        facts.wrapperDynamic = mPreloads->isWrapperDynamicallyLinked();
        // The linkage comes in two parts: the returned answer, and through the pointer whether
        // that answer is known at all.
        facts.staticLinked = mPreloads->isStaticallyLinked(&facts.staticLinkageKnown);
        facts.staticMpi = mPreloads->isStaticMpi();
        facts.shmem = mPreloads->isShmem();
    }
    // Passed as a function, so the MPI version is asked for only when a check calls it. It yields
    // true for an MPI that launches directly and does not support preloading, and false without a
    // configuration.
    facts.directLaunchWithoutPreload = [config] {
        if (!config)
            return false;
        const MPIVersionInfo mpi = config->mpiVersionInfo();
        return mpi.usesDirectLaunch() && !mpi.supportsPreload();
    };
    return facts;
}

void OrqMainGUI::createMetricDefinitionsReader()
{
    // An earlier start may have ended before its reader answered. Releasing that reader first
    // keeps a late answer from reaching this window in the middle of the new start.
    releaseMetricDefinitionsReader();
    auto *reader = new DefaultMetricDefinitionsReader(Portal::instance(), this);
    mMetricDefinitionsReader = reader;
    // The user's metrics live in the far side's configuration directory, or
    // the local one when the far side does not tell.
    QString configDirectory = ProductPaths::instance()->userConfigDirectory();
    if (Portal *portal = Portal::instance()) {
        if (PortalUtils *utils = portal->portalUtils()) {
            const Maybe<QString> far = utils->configDir();
            if (far.isValid())
                configDirectory = far.value();
        }
    }
    // With a configuration directory of "/cfg" the reader looks in "/cfg/orq/metrics".
    reader->setUserMetricsDirectory(QDir(configDirectory).filePath(QStringLiteral("orq/metrics")));
    // Qt calls slots in the order they were connected, so for direct connections this window
    // handles the definitions before the preloads do. Swapping the two connects would change that
    // order.
    connect(reader, &DefaultMetricDefinitionsReader::defaultMetricDefinitionsLoaded, this,
            &OrqMainGUI::defaultMetricDefinitionsLoaded);
    if (mPreloads)
        connect(reader, &DefaultMetricDefinitionsReader::defaultMetricDefinitionsLoaded, mPreloads,
                &OrqPreloads::defaultMetricDefinitionsLoaded);
    connect(reader, &DefaultMetricDefinitionsReader::error, this, &OrqMainGUI::defaultMetricDefinitionsReaderError);
}

// Safe to call with no reader, and usable from the slots that the reader itself triggers.
void OrqMainGUI::releaseMetricDefinitionsReader()
{
    if (!mMetricDefinitionsReader)
        return;
    // This cuts the reader's connections to this window alone. The connection to mPreloads stays,
    // so the preloads still get the signal that is being delivered when
    // defaultMetricDefinitionsLoaded() calls this.
    mMetricDefinitionsReader->disconnect(this);
    // A plain delete would destroy the reader while its own signal is still on the stack;
    // deleteLater() waits for the event loop.
    mMetricDefinitionsReader->deleteLater();
    mMetricDefinitionsReader = nullptr;
}

// Starts the reader and returns whether the start may go on. On false the error has been reported
// and the start aborted, so the caller just returns.
bool OrqMainGUI::loadDefaultMetricDefinitions()
{
    KyrConfig *config = configuration();
    OrqConfig *orq = config ? config->orqConfig() : nullptr;
    const QStringList enabled = orq ? orq->enabledMetrics() : QStringList();
    const QStringList disabled = orq ? orq->disabledMetrics() : QStringList();
    // The reader may be gone already: with a local portal its answer (and
    // the deletion that follows it) come during start().
    DefaultMetricDefinitionsReader *reader = mMetricDefinitionsReader;
    // The local pointer stays valid through this call even if a slot clears the member, because
    // the release defers the deletion. A missing reader gives an invalid Maybe, which counts as a
    // failure.
    const Maybe<bool> started = reader ? reader->start(enabled, disabled) : Maybe<bool>();
    const bool startedWell = started.isValid() && started.value();

    const MetricDefinitions definitions = mWorkflow ? mWorkflow->metricDefinitions() : MetricDefinitions();
    const bool listsApplied = !enabled.isEmpty() || !disabled.isEmpty();
    // An empty definition list is an error only if the user enabled or disabled metrics. With one
    // metric enabled and no metric ids in the workflow the start fails even though the reader
    // started well; with both lists empty it goes on.
    const bool noneLeft = listsApplied && definitions.metricIds().isEmpty();
    if (startedWell && !noneLeft)
        return true;

    QString text = tr("An error occurred when loading the default metrics.");
    if (noneLeft)
        text += tr(" Metrics were enabled/disabled, but the metric definition list is empty.");
    // The exception lives on the stack and is handed out by address, so receivers must finish with
    // it during the emit. A queued connection would be left with a dangling pointer.
    Exception exception(22005, text);
    emit reportException(&exception);
    // A non-interactive run has to tell its caller about the failure through the process's exit
    // code.
    if (argParser() && !argParser()->isInteractive())
        setFailureExitCode();
    abortStartSession();
    mStarting = false;
    return false;
}

// The common end of a start that the checks refuse: message, exit code for non-interactive runs,
// abort, and mStarting cleared. startSession() returns right after it.
void OrqMainGUI::failStart(const QString &message)
{
    criticalBox(mainWindow(), MorvaneTool::currentProductName(), message);
    if (argParser() && !argParser()->isInteractive())
        setFailureExitCode();
    abortStartSession();
    mStarting = false;
}

// Despite its name this goes through the whole of startSession() again, checks and a fresh reader
// included, with the argument saved by the earlier call.
void OrqMainGUI::continueStartSession()
{
    startSession(mStartSessionArgument, false);
}

// Receives the reader's answer, which may come while startSession() is still inside start(). It
// filters the definitions and hands them to the workflow; a filter failure ends the start.
void OrqMainGUI::defaultMetricDefinitionsLoaded(const MetricDefinitions &metricDefinitions)
{
    releaseMetricDefinitionsReader();
    // A copy is needed because disableMetrics() changes the definitions, while the signal's
    // argument is const and is also delivered to the preloads.
    MetricDefinitions definitions = metricDefinitions;
    std::unique_ptr<MetricDefinitions::MetricFilter> filter;
    if (envIsEnabled(envSwitchName("CORE_METRICS_ONLY")))
        filter = std::make_unique<MetricDefinitions::MetricFilterCoreOnly>();
    else
        filter = std::make_unique<MetricDefinitions::MetricFilterAcceptAll>();
    QString error;
    if (!definitions.disableMetrics(*filter, error)) {
        // The kill is queued because this slot can run inside startSession(): the session is torn
        // down from the event loop after the callers have returned. With this window as context,
        // the call is dropped if the window is destroyed first.
        QMetaObject::invokeMethod(this, [this] { killSession(false); }, Qt::QueuedConnection);
        criticalBoxWithAppTitle(mainWindow(), error);
        abortStartSession();
        // startSession() tests this flag once the definitions are loaded, and returns without
        // running the workflow.
        mStarting = false;
    }
    if (mWorkflow)
        mWorkflow->continueStartup(definitions);
}

void OrqMainGUI::defaultMetricDefinitionsReaderError(const QString &errorMessage)
{
    releaseMetricDefinitionsReader();
    // Queued for the same reason as in defaultMetricDefinitionsLoaded(): the reader may report its
    // error from within start(), with startSession() still on the stack.
    QMetaObject::invokeMethod(this, [this] { killSession(false); }, Qt::QueuedConnection);
    criticalBoxWithAppTitle(mainWindow(), tr("Failed to load default metrics definitions: %1").arg(errorMessage));
    abortStartSession();
    mStarting = false;
    if (argParser() && !argParser()->isInteractive())
        setFailureExitCode();
}

void OrqMainGUI::directWorkflowToStartProfilingSession(VSystem2 *vsystem)
{
    if (!mWorkflow)
        return;
    // Without preloads all three flags are false, which selects the shared sampler and the shared
    // wrapper.
    const bool samplerStatic = mPreloads && mPreloads->isSamplerStatic();
    const bool wrapperStatic = mPreloads && mPreloads->isWrapperStatic();
    const bool precompiled = mPreloads && mPreloads->usedPrecompiledWrapper();
    const int samplerType = samplerStatic ? ProfilerSystem::StaticSampler : ProfilerSystem::SharedSampler;
    // A static wrapper takes precedence: if the preloads report both a static and a precompiled
    // one, the static type is passed on.
    const int wrapperType = wrapperStatic ? ProfilerSystem::StaticWrapper
                                          : precompiled ? ProfilerSystem::PrecompiledWrapper
                                                        : ProfilerSystem::SharedWrapper;
    mWorkflow->startProfilingSession(vsystem, samplerType, wrapperType,
                                     mPreloads && mPreloads->isStaticallyLinked());
}

// Connected to profilingStopped in showRunDisplay(), so that once profiling has stopped the exit
// of mpirun is no longer reported.
void OrqMainGUI::ignoreMpirunExiting()
{
    if (mSystem)
        mSystem->setReportWhenMpirunExits(false);
}

// ---- Launch

void OrqMainGUI::configureLaunch()
{
    // The base class goes first, and the preloads are then added to the launch configuration it
    // leaves behind.
    MainGUI::configureLaunch();
    KyrConfig *config = configuration();
    if (!config || !mPreloads)
        return;
    LaunchConfig &launch = config->launchConfig();
    const QStringList launcherArguments = launch.mpiArguments(2);
    bool numactl = std::any_of(launcherArguments.cbegin(), launcherArguments.cend(), namesNumactl);
    // numactl may also stand in the application's place instead of among the launcher's arguments,
    // and both cases need the delayed preloads.
    if (!numactl)
        numactl = namesNumactl(launch.application());
    if (numactl) {
        // The wrapper libraries are noted in the launch configuration here, and
        // collectLaunchEnvironment() later turns them into an environment variable. That method
        // therefore has to run after this one to see the current list.
        launch.setDelayedPreloads(mPreloads->wrapperLibraryPaths());
        mPreloads->addPreloadsToLaunch(true, false);
    } else {
        // Nothing of an earlier launch under numactl is preloaded late.
        launch.setDelayedPreloads(QStringList());
        mPreloads->addPreloadsToLaunch(true, true);
    }
}

void OrqMainGUI::createToolComponents()
{
    // Before the session's model is made: it asks from its construction on.
    KyrModelHooks::installFor(this);
    MainGUI::createToolComponents();
}

void OrqMainGUI::cleanupSession()
{
    // The base class cleans up first, so that the instance asked for below is a model that
    // outlives the cleanup.
    MainGUI::cleanupSession();
    // A model that still shuts down keeps asking; the hooks go with it,
    // unless a new session's model has come meanwhile.
    VSystem2 *system = VSystem2::instance();
    if (!system) {
        KyrModelHooks::uninstallFor(this);
        return;
    }
    // QObject emits destroyed from its own destructor, when the derived parts are already gone, so
    // the lambda must not touch the old model. It asks for the current instance instead, and a new
    // one keeps the hooks.
    connect(system, &QObject::destroyed, this, [this] {
        if (!VSystem2::instance())
            KyrModelHooks::uninstallFor(this);
    });
}

void OrqMainGUI::connectSystemSignals()
{
    MainGUI::connectSystemSignals();
    // A critical exception in a process ends the whole session.
    if (mSystem)
        connect(mSystem, &VSystem2::processCriticalExceptionEncountered, this, [this] { killSession(); });
}

QStringList OrqMainGUI::collectLaunchEnvironment()
{
    QStringList environment = MainGUI::collectLaunchEnvironment();
    KyrConfig *config = configuration();
    const QStringList delayed = config ? config->launchConfig().delayedPreloads() : QStringList();
    // The variable is set only if configureLaunch() left a list. Two libraries "/a/x.so" and
    // "/b/y.so" become "/a/x.so:/b/y.so".
    if (!delayed.isEmpty())
        setEnvironmentVariable(environment, QStringLiteral("MORVANE_SAMPLER_DELAYED_PRELOADS"),
                               SystemInfo::joinWithColons(delayed), true);
    return environment;
}

bool OrqMainGUI::supportsManualLaunch()
{
    return true;
}

// ---- Restart and run display

void OrqMainGUI::restartProfiling()
{
    const QString title = tr("Restart Profiling");
    // A run started from this window can be repeated; for any other there is nothing to run again,
    // so the offer is to return to the Welcome screen.
    if (mProfilingStartedHere) {
        // The editors are asked about only after a Yes. Refusing either question leaves the
        // explored run untouched.
        if (askYesNo(mainWindow(), title, tr("Would you like to restart profiling from the beginning?"))
                != QMessageBox::Yes
            || !promptToSaveEditors(QMessageBox::Discard))
            return;
        // The explore phase has to end before the new run begins. That run skips the Run dialog
        // and so uses the configuration as it stands.
        endExplorePhase(false);
        runAndProfile(true);
        return;
    }
    if (askYesNo(mainWindow(), title, tr("Would you like to return to the Welcome screen?")) != QMessageBox::Yes
        || !promptToSaveEditors(QMessageBox::Discard))
        return;
    endExplorePhase(true);
}

// Gives null while there are no run controls, or if the member holds another kind of widget.
RuntimeControlWidget *OrqMainGUI::runControls() const
{
    return qobject_cast<RuntimeControlWidget *>(mRunControls);
}

void OrqMainGUI::showRunDisplay(ProfilerSystem *system)
{
    // The old widgets are hidden and the title reset even if there is no system to show, in which
    // case the method stops after that.
    hideSessionWidgets();
    updateWindowTitle(QString());
    if (!system || !mCentralWidgetContainer)
        return;
    KyrConfig *config = configuration();
    OrqConfig *orq = config ? config->orqConfig() : nullptr;
    SamplingRangeTexts texts;
    texts.past = &samplingRangeText;
    texts.running = &samplingRangeTextRunning;
    // The container is the parent and so owns the controls. Without a profiler configuration both
    // sampling limits are passed as 0.
    auto *controls = new RuntimeControlWidget(mCentralWidgetContainer, PathString::cleanPath(system->target()),
                                              system->numProcesses(), orq ? int(orq->delayStartSamplingSeconds()) : 0,
                                              orq ? int(orq->stopSamplingSeconds()) : 0, texts);
    controls->setObjectName(QStringLiteral("OrqMainGUI::mRunControls"));
    mRunControls = controls;

    // Qt drops these connections when either end is destroyed, so nothing has to be disconnected
    // by hand when the run ends.
    connect(system, &ProfilerSystem::profilingStarted, controls, &RuntimeControlWidget::profilingStarted);
    connect(system, &ProfilerSystem::profilingProgressChanged, controls,
            &RuntimeControlWidget::profilingProgressChanged);
    connect(system, &ProfilerSystem::profilingStopped, controls, &RuntimeControlWidget::profilingStopped);
    connect(system, &ProfilerSystem::profilingStopped, this, &OrqMainGUI::ignoreMpirunExiting);
    // The one connection here that leads from the controls back into the run: a stop request goes
    // to the workflow, not to the system.
    if (mWorkflow)
        connect(controls, &RuntimeControlWidget::stopProfiling, mWorkflow.get(), &OrqWorkflow::stop);
    connect(system, &ProfilerSystem::analysisProgressChanged, controls,
            &RuntimeControlWidget::analysisProgressChanged);
    connect(system, &ProfilerSystem::gatherSamplesStarted, controls, &RuntimeControlWidget::gatherSamplesStarted);
    connect(system, &ProfilerSystem::gatherSamplesProgressChanged, controls,
            &RuntimeControlWidget::gatherSamplesProgressChanged);
    connect(system, &ProfilerSystem::dataReady, controls, &RuntimeControlWidget::gatherComplete);
    connect(system, &ProfilerSystem::noMpiWrapperWarning, controls, &RuntimeControlWidget::warnNoMpiWrapper);
    // Both signals lead to the same slot, which therefore has to cope with being called for each
    // of them in one run.
    connect(this, &MainGUI::sessionTerminated, controls, &RuntimeControlWidget::programTerminated);
    connect(this, &MainGUI::allProcessesFinished, controls, &RuntimeControlWidget::programTerminated);

    if (auto *output = qobject_cast<KyrOutputView *>(mProgramOutputView))
        output->setTargetInputViewVisible(true);
    if (mIODock)
        mIODock->hide();
    if (QLayout *layout = mCentralWidgetContainer->layout()) {
        layout->addWidget(controls);
        if (mProgramOutputView) {
            layout->addWidget(mProgramOutputView);
            // Adding the view to this layout can give it a new parent, and Qt hides a widget whose
            // parent changes, so it is shown explicitly.
            mProgramOutputView->show();
        }
    }
    controls->show();
}

// ---- Stops and file lists of the backend

void OrqMainGUI::receiveStop(StopResponse *stop)
{
    MainGUI::receiveStop(stop);
    // A missing stop or one without a status has nothing to describe and ends here, as do the
    // states 1 and 13, which raise no message.
    const StatusResponse *status = stop ? stop->status() : nullptr;
    if (!status || status->state() == 1 || status->state() == 13)
        return;
    // One message per start is enough: if eight processes stop, the first stop is described and
    // the other seven return here. Stops in the workflow's finish state are not reported at all.
    if (mStopMessageShown || (mWorkflow && mWorkflow->currentStateId() == OrqWorkflow::FinishState))
        return;
    // Set before the box opens, so that a stop arriving while it is up does not open a second one.
    mStopMessageShown = true;
    criticalBox(mainWindow(), MorvaneTool::currentProductName(),
                stop->describe(1, MorvaneTool::currentProductName(), true, VSystem2::forkStopExplanation(), QString()));
}

void OrqMainGUI::receiveFileList(Response *files)
{
    MainGUI::receiveFileList(files);
    // The cast gives null for a null pointer or another kind of response, and the workflow's
    // source files then stay as they were.
    auto *list = dynamic_cast<FilesResponse *>(files);
    if (mWorkflow && list)
        mWorkflow->setSourceFiles(list->allFiles());
}

// Takes the response without acting on it or calling MainGUI, unlike receiveFileList(). The four
// methods below are empty in the same way.
void OrqMainGUI::receiveRawResponse(Response *)
{
}

void OrqMainGUI::receiveThreads(VProcess *, ThreadsResponse *, bool)
{
}

void OrqMainGUI::updateWatchpointView(Breakpoint *)
{
}

void OrqMainGUI::tracepointFailed(Response *)
{
}

void OrqMainGUI::watchFailed(Response *)
{
}

// ---- Perf metric selection

void OrqMainGUI::showCpuMetricConfigDialog()
{
    KyrConfig *config = configuration();
    OrqConfig *orq = config ? config->orqConfig() : nullptr;
    Portal *portal = Portal::instance();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    if (!orq || !utils)
        return;
    const QString probeFile = orq->targetHostProbeFile();
    const QString perfMetrics = orq->perfMetricsString();
    const Maybe<PmuProbeResult> probes = utils->getPmuProbes();
    // Without a valid probe result there are no hosts to offer, so the dialog is not opened. A
    // valid result may still carry an error text, which is passed on to the dialog below.
    if (!probes.isValid())
        return;

    CpuMetricConfiguration input(ProductPaths::instance()->metricsDirectory());
    input.targetHosts = probes.value().targets;
    input.probeText = probes.value().error;
    input.selectedHost = probeFile;
    // Only the host now selected starts with metrics, the ones saved in the configuration; this
    // method supplies none for the others.
    input.perfMetricsByHost[probeFile] = perfMetrics;

    // Over the window it was opened from (Run's section, or the File menu of
    // the main window), centred there as every dialog is.
    QWidget *opener = mRunDialog && mRunDialog->isVisible() ? static_cast<QWidget *>(mRunDialog) : mainWindow();
    CpuMetricConfigDialog dialog(input, opener);
    connect(&dialog, &CpuMetricConfigDialog::helpRequested, this, &OrqMainGUI::cpuMetricConfigDialogHelpRequested);
    // Cancelling leaves the configuration as it was, since the dialog works on its own input.
    if (dialog.exec() != QDialog::Accepted)
        return;
    const CpuMetricConfiguration chosen = dialog.configuration();
    // Host, CPU id and metrics are written together because they belong to one choice; changing
    // one alone would pair the metrics with the wrong CPU. A host without an entry in the map
    // gives an empty metric string.
    orq->setTargetHostProbeFile(chosen.selectedHost);
    orq->setTargetHostCpuId(findPmuTargetCpu(chosen.targetHosts, chosen.selectedHost).cpuId);
    orq->setPerfMetricsString(chosen.perfMetricsByHost.value(chosen.selectedHost));
    config->saveAll();
}

void OrqMainGUI::cpuMetricConfigDialogHelpRequested()
{
    launchAssistant(QStringLiteral("orq/configurable_perf_metrics/specify_perf_metrics_using_the_run_window.html"
                                   "#specify-perf-metrics-using-the-run-window"));
}
