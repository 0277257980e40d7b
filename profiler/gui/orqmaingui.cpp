/*
 * Creates the workflow that takes a profile from configuration or a file to exploration, and ties
 * it to the window by signals in both directions. createWorkflow() picks the first state from the
 * command line, replaceWorkflow() puts the new object in place, and connectWorkflow() wires it, so
 * the wiring lasts as long as that one workflow. The flags mExploring and mProfileFileWritten
 * later steer killSession() and the exit code shutdown() leaves. Several other overrides give the
 * base class fixed or empty answers.
 */
#include "profiler/gui/orqmaingui.h"

#include "common/productinfo.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "gui/configsummary.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "libs/util/qshutdown.h"
#include "profiler/orqargparser.h"
#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/loadorqfilepage.h"
#include "config/morvanetool.h"
#include "profiler/gui/orqpreloads.h"
#include "profiler/gui/profilerconfigsummary.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/workflow/orqworkflow.h"
#include "protocol/replies/exception.h"

#include <QLabel>

OrqMainGUI::OrqMainGUI(QMainWindow *window, ArgParser *parser, QObject *parent)
    : MainGUI(window, parser, parent), mStatusLabel(std::make_unique<QLabel>())
{
    setObjectName(QStringLiteral("OrqMainGUI"));
    mStatusLabel->setObjectName(QStringLiteral("OrqMainGUI::mStatusLabel"));
    mStacksPthreadsText = tr("&Stacks (pthreads)");
    mStacksMainThreadText = tr("&Stacks (main thread)");
    mStacksOpenMPText = tr("&Stacks (OpenMP)");
}

OrqMainGUI::~OrqMainGUI()
{
    // The status bar may still hold the label; take it back first.
    if (mStatusLabel)
        mStatusLabel->setParent(nullptr);
    mStatusLabel.reset();
    // Left to member destruction, the workflow would go after the members declared below it, such
    // as mLoadOrqFilePage. Resetting it here ends it while they still exist, and a slot its
    // destructor reaches finds mWorkflow already null.
    mWorkflow.reset();
}

bool OrqMainGUI::isSessionActive()
{
    // Follows mExploring alone; the workflow's state is not consulted.
    return mExploring;
}

bool OrqMainGUI::supportsStartOption()
{
    return false;
}

bool OrqMainGUI::allowRunDialogOnStartup()
{
    // The same test as in createWorkflow(): a file named on the command line goes straight to
    // exploring, so no run dialog comes up for it.
    return !argParser() || argParser()->positionalFileName().isEmpty();
}

ConfigSummary *OrqMainGUI::createConfigSummary(bool detailed)
{
    // Without a workflow the CPU metrics part is an empty default, so a summary can be made before
    // createWorkflow() has run.
    return new ProfilerConfigSummary(KyrConfig::instance(), argParser(), MorvaneTool::current(),
                                     mWorkflow ? mWorkflow->cpuMetricsSummary() : CpuMetricsSummary(), this, detailed);
}

void OrqMainGUI::continueInOfflineMode()
{
    KyrConfig *config = KyrConfig::instance();
    // A missing configuration counts as not silent, so the summary is still printed.
    if (!config || !config->isSilent())
        printConfigSummary();
}

void OrqMainGUI::connectToolSignals()
{
    // The editor manager must exist by now; without one neither connection is made, and nothing
    // here tries again.
    if (!mEditorManager)
        return;
    connect(this, &OrqMainGUI::explorePhaseFinished, mEditorManager, &EditorManager::clearSavedFilesList);
    connect(mEditorManager, &EditorManager::editorChanged, this, &OrqMainGUI::followEditorLines);
}

void OrqMainGUI::setupVersionControl()
{
    // The base goes first, because the check below looks at the manager as that call leaves it.
    MainGUI::setupVersionControl();
    if (mVersionControlManager)
        connect(this, &OrqMainGUI::explorePhaseFinished, mVersionControlManager,
                &version_control::Manager::clearCaches);
}

void OrqMainGUI::updateGpuControls()
{
}

QString OrqMainGUI::extraInfoHtml()
{
    // The two-argument arg() fills %1 and %2 in one pass, so a percent sign inside the address is
    // not taken for a placeholder.
    return tr("<html><body style=\"font-family:sans-serif;\"><h1 style=\"font-size:x-large;\">Missing debugging "
              "information</h1><p>Normally Orq will display your source files here. This time, that hasn't been "
              "possible. There are a few possible explanations for this:</p><ol><li>You didn't compile your program "
              "with debugging information. Normally this means passing an extra <tt>-g</tt> flag to the compiler. If "
              "your executable does not contain debugging information then Orq will not be able to show you your "
              "source files.</li><li>Your program may have debugging information, but Orq was unable to find your "
              "source files. You can tell it where to look by right-clicking on the <i>Sources</i> folder and "
              "choosing <i>Add/View Source Directories</i>. Once you've added your source directories, right-click "
              "and choose <i>Scan For More Files</i>.</li></ol><p>Should you see this every time you profile a "
              "program, please contact <a href=\"%1\">support</a> with the following information:</p><ul><li>your "
              "compiler name and version</li><li>your system architecture</li><li>your system's OS and "
              "version</li><li>a Orq log file<br>You can generate a Orq log file by starting Orq with these "
              "parameters when profiling your program:<br><tt>orq --debug --log=orq.logfile</tt></li></ul><p>%2</p>"
              "</body></html>")
        .arg(QStringLiteral("mailto:") + QString::fromLatin1(ProductInfo::supportContact),
             QString::fromLatin1(ProductInfo::makerName));
}

void OrqMainGUI::handleProcessForked(const ProcessSet &pset, const QString &message)
{
    Q_UNUSED(pset);
    Q_UNUSED(message);
    Exception exception(22006, tr("Orq does not follow forks"));
    // The exception lives on this stack frame: receivers must use it during the emit and not keep
    // the pointer, and a queued connection would get a dangling one.
    emit reportException(&exception);
}

GpuThreadIdx OrqMainGUI::getGpuKernelDimensions(const QString &kernelName)
{
    Q_UNUSED(kernelName);
    return GpuThreadIdx();
}

int OrqMainGUI::getStackDepthOfCurrentFrame()
{
    return 0;
}

bool OrqMainGUI::isDebuggingInAssemblyMode()
{
    return false;
}

// Failed breakpoints, like failed conditions below, are dropped without a message or a change of
// state.
void OrqMainGUI::breakpointFailed(Response *added)
{
    Q_UNUSED(added);
}

void OrqMainGUI::conditionFailed(Response *added)
{
    Q_UNUSED(added);
}

void OrqMainGUI::createWorkflow()
{
    const QString fileName = argParser() ? argParser()->positionalFileName() : QString();
    // No parser and no file name both give 0, the configuration state; any file name gives 6, the
    // exploring state.
    replaceWorkflow(fileName.isEmpty() ? 0 : 6);
}

void OrqMainGUI::replaceWorkflow(int firstState)
{
    auto workflow = std::make_unique<OrqWorkflow>(&mIOSummary, firstState);
    // The new workflow is in place before the previous one goes.
    std::swap(mWorkflow, workflow);
    // After the swap the local pointer holds the previous workflow, or null on the first call.
    // Slots run by its destruction therefore see the new one through mWorkflow.
    workflow.reset();
    mWorkflow->setPrintUnwindErrors(true);
    connectWorkflow();
}

// Call this once for each workflow: a second call would run every slot twice. Nothing needs
// disconnecting, since Qt drops a connection when either end is destroyed.
void OrqMainGUI::connectWorkflow()
{
    OrqWorkflow *flow = mWorkflow.get();
    connect(flow, &OrqWorkflow::startupAborted, this, &MainGUI::abortStartSession);
    connect(flow, &OrqWorkflow::reportException, this, &MainGUI::reportException);
    connect(flow, &OrqWorkflow::killSession, this, [this](bool showWelcome) { killSession(showWelcome); });
    connect(flow, &OrqWorkflow::loadingFile, this, &OrqMainGUI::showLoadOrqFilePage);
    connect(flow, &OrqWorkflow::savingFile, this, &OrqMainGUI::showLoadOrqFilePage);
    connect(flow, &OrqWorkflow::gatherComplete, this, &MainGUI::disableWelcomePageOnShutdown);
    // Only records success; shutdown() reads the flag to tell a failed unattended run.
    connect(flow, &OrqWorkflow::profileFileWritten, this, [this] { mProfileFileWritten = true; });
    connect(flow, &OrqWorkflow::exploreComplete, this, &OrqMainGUI::onExploreComplete);
    connect(flow, &OrqWorkflow::loadFileFailed, this, &OrqMainGUI::showConfiguration);
    connect(flow, &OrqWorkflow::requestConfiguration, this, &OrqMainGUI::showConfiguration);
    connect(flow, &OrqWorkflow::requestRunDisplay, this, &OrqMainGUI::showRunDisplay);
    connect(flow, &OrqWorkflow::requestExplorationGUI, this, &OrqMainGUI::showExplorationGUI);
    connect(flow, &OrqWorkflow::requestJsonExport, this, &OrqMainGUI::offlineModeExportJson);
    connect(flow, &OrqWorkflow::requestFunctionsExport, this, &OrqMainGUI::offlineModeExportFunctions);
    // The data is filled in through the reference while the signal is being emitted, so the
    // workflow finds the prologue and command line set when the emit returns. This needs a direct
    // call on one thread.
    connect(flow, &OrqWorkflow::requestConfigSummaryBeAddedTo, this, [this](ProfilerData &data) {
        std::unique_ptr<ConfigSummary> summary(createConfigSummary(true));
        if (!summary)
            return;
        data.setPrologue(summary->lines());
        data.setCommandLine(summary->commandLine());
    });
    // Held by the workflow, so that it goes with the workflow it directs.
    connect(this, &MainGUI::sessionStartupComplete, flow,
            [this](VSystem2 *vsystem) { directWorkflowToStartProfilingSession(vsystem); });
    // From here the direction turns: the window's session and exploring events drive the workflow.
    connect(this, &MainGUI::sessionTerminated, flow, &OrqWorkflow::sessionTerminated);
    connect(this, &MainGUI::sessionInitiated, flow, &OrqWorkflow::sessionInitiated);
    connect(this, &MainGUI::sessionTerminating, flow, &OrqWorkflow::sessionTerminating);
    connect(this, &MainGUI::allProcessesFinished, flow, &OrqWorkflow::allProcessesFinished);
    connect(this, &OrqMainGUI::explorePhaseStarted, flow, &OrqWorkflow::enteredExplorePhase);
    connect(this, &OrqMainGUI::explorePhaseBackgroundProcessingFinished, flow,
            &OrqWorkflow::explorePhaseBackgroundProcessingFinished);
}

void OrqMainGUI::shutdown(bool deleteWhenFinished)
{
    // A profiling run that wrote no profile failed; a profile named on the
    // command line was read to be exported, and its export tells.
    const auto *parser = qobject_cast<const OrqArgParser *>(argParser());
    // All four conditions must hold. With profiling requested, no file named and nothing written,
    // the code becomes 1; once a profile is written it is left alone. It is set before the base
    // shutdown, which may end the program.
    if (parser && parser->isProfile() && parser->positionalFileName().isEmpty() && !mProfileFileWritten)
        QShutdownGroup::globalInstance()->setExitCode(1);
    MainGUI::shutdown(deleteWhenFinished);
}

void OrqMainGUI::killSession(bool showWelcomePage)
{
    // No workflow reads as state 0, which is not among the states tested below.
    const int state = mWorkflow ? mWorkflow->currentStateId() : 0;
    const bool hasProfile = mWorkflow && mWorkflow->profilerData();
    const bool interactive = argParser() && argParser()->isInteractive();
    // An interactive run keeps showing the profile it has.
    if (interactive && hasProfile && (mExploring || state == 4 || state == 5 || state == 6))
        showWelcomePage = false;
    // The session is ended either way; only the page shown afterwards differs.
    MainGUI::killSession(showWelcomePage);
}

#include "moc_orqmaingui.cpp"
#include "common/tasks/progressobject.h"
#include "debugger/model/vsystem2.h"
#include "profiler/data/profile/merged/multisamplepsvmodelprogress.h"
#include "profiler/workflow/profilersystem.h"
