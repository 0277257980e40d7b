// A debugging session from the debugger window's side: what it adds when
// the shared controller starts, configures, sets up, cleans up, kills and
// restarts a session - the process groups, the automatic session restore,
// the breakpoints and expressions of the command line, the memory
// debugger, and the docks that live only while a session does.

#include "debugger/gui/gpu/gpudeviceview.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/sessiondialogs/kyrrawcommand.h"

#include "common/envswitches.h"
#include "common/productpaths.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/kyrsettingsfile.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/control/pluginmanager.h"
#include "debugger/gui/kyrmodelhooks.h"
#include "debugger/gui/kyrsamplerpreloads.h"
#include "debugger/gui/kyrrun.h"
#include "debugger/gui/memory/memorydebugger.h"
#include "debugger/gui/messagequeues/kyrmessagequeuesystem.h"
#include "profiler/data/portal/defaultmetricdefinitionsreader.h"
#include "debugger/gui/kyrsessionviews.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/logbook/tracepointlogmodel.h"
#include "debugger/gui/logbook/tracepointlogview.h"
#include "debugger/gui/processes/kyrprocessdetails.h"
#include "debugger/gui/stacks/stackargslistview.h"
#include "debugger/gui/variables/fortranmodulespane.h"
#include "debugger/gui/variables/kyrcurrentlineview.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/kyrregistersview.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/gui/variables/variableview.h"
#include "debugger/model/idlewatcher.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "gui/featuredockwidget.h"
#include "gui/logbookevent.h"
#include "gui/mainwindow.h"
#include "gui/morphable.h"
#include "gui/offlinelog.h"
#include "gui/offlinesupport.h"
#include "gui/sourceviews/assemblyviewer.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/systeminfo.h"
#include "profiler/data/metricdefinitions.h"

#include <QComboBox>
#include <QDockWidget>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMetaMethod>
#include <QMessageBox>

#include <cstdio>

namespace {

bool profilerInDebugger()
{
    return envIsEnabled(envSwitchName("ORQ_IN_KYR"));
}

bool sessionRunIsInteractive(ArgParser *parser)
{
    return parser && parser->isInteractive();
}

// Every breakpoint, watchpoint and tracepoint goes; the processes keep
// theirs (the session is ending or gone).
void clearBreakpointModel(BreakpointModel *model)
{
    if (!model)
        return;
    for (Breakpoint *breakpoint : model->breakpoints())
        model->removeBreakpoint(breakpoint, false, true);
}

void clearVariableView(VariableView *view, QWidget *dock)
{
    if (!view)
        return;
    if (VariableModel *model = view->variableModel())
        model->clear();
    if (dock)
        dock->setEnabled(false);
}

// The model of a session that still shuts down keeps asking (whether the
// run is unattended, the parent of its boxes): the hooks go once it is gone,
// unless a new session's model has come meanwhile.
void endSessionModelHooks(KyrMainGUI *gui)
{
    VSystem2 *system = VSystem2::instance();
    if (!system) {
        KyrModelHooks::uninstallFor(gui);
        return;
    }
    QObject::connect(system, &QObject::destroyed, gui, [gui] {
        if (!VSystem2::instance())
            KyrModelHooks::uninstallFor(gui);
    });
}

} // namespace

// ---------------------------------------------------------------------------
// Start and launch configuration
// ---------------------------------------------------------------------------

void KyrMainGUI::startSession(int numProcesses, bool checkTarget)
{
    // Whatever ends a wait repeats the start with the same arguments.
    mPendingStartProcesses = numProcesses;
    mPendingStartFromAutoStart = checkTarget;
    if (!profilerInDebugger() || mResumingStart) {
        MainGUI::startSession(numProcesses, checkTarget);
        return;
    }
    // The sampler needs the metric definitions before anything is launched.
    if (mMetricDefinitionsReader)
        mMetricDefinitionsReader->deleteLater();
    mMetricDefinitions = std::make_unique<MetricDefinitions>();
    auto *reader = new DefaultMetricDefinitionsReader(Portal::instance(), this);
    mMetricDefinitionsReader = reader;
    QString userDirectory = ProductPaths::instance()->userConfigDirectory();
    if (Portal *portal = Portal::instance()) {
        if (PortalUtils *utils = portal->portalUtils()) {
            const Maybe<QString> far = utils->configDir();
            if (far.isValid())
                userDirectory = far.value();
        }
    }
    reader->setUserMetricsDirectory(QDir(userDirectory).filePath(QStringLiteral("orq/metrics")));
    connect(reader, &DefaultMetricDefinitionsReader::defaultMetricDefinitionsLoaded, this,
            &KyrMainGUI::defaultMetricDefinitionsLoaded);
    connect(reader, &DefaultMetricDefinitionsReader::error, this, &KyrMainGUI::defaultMetricDefinitionsReaderError);
    if (mOrqPreloads)
        connect(reader, &DefaultMetricDefinitionsReader::defaultMetricDefinitionsLoaded, mOrqPreloads,
                &KyrSamplerPreloads::defaultMetricDefinitionsLoaded);
    reader->start();
}

void KyrMainGUI::configureLaunch()
{
    KyrConfig *config = KyrConfig::instance();
    if (!config) {
        MainGUI::configureLaunch();
        return;
    }
    // The extra arguments travel in the launch part of the configuration:
    // the memory debugger's library (its setting names the library's base),
    // then the preloads of the plug-ins ticked in the Run dialog. Each
    // library is an entry of its own: the launch side looks each one up
    // when it copies the preloads, and the plug-ins' text separates them by
    // blanks. Empty texts are not added.
    config->clearExtraArguments();
    if (memoryDebuggingActive())
        config->addExtraArgument(SystemInfo::sharedLibraryName(config->memoryDebuggingPreload()));
    if (const auto *run = qobject_cast<KyrRun *>(mRunDialog))
        for (const QString &library : run->pluginPreloadLibraries().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            config->addExtraArgument(library);
    if (mOrqPreloads)
        mOrqPreloads->prepareLaunch(true, true);
}

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------

void KyrMainGUI::setupSession()
{
    KyrModelHooks::installFor(this);
    LogMessage startup(LogMessage::Info, tr("Startup complete."));
    startup.setRanks(VProcess::allProcesses());
    OfflineSupport::log(&startup);
    mPluginManager.reset();
    auto *run = qobject_cast<KyrRun *>(mRunDialog);
    mPluginManager = std::make_unique<PluginManager>(run ? run->enabledPlugins() : QList<PluginDefinition>());
    MainGUI::setupSession();
    KyrSessionViews *views = sessionViews();
    updateListOfGroups();
    mPluginManager->setupPlugins();
    views->fillProcessDetails();

    QString restored;
    restoreSession(&restored);
    createDefaultGroups();

    if (views->ranksChanged()) {
        // The restored session's rank-keyed parts wait for the relabelling.
        views->setRanksChanged(false, QString());
        if (mPendingSessionText.isEmpty())
            mPendingSessionText = restored;
        QMetaObject::invokeMethod(this, &KyrMainGUI::showRelabelRanksDialog, Qt::QueuedConnection);
    } else if (!mPendingSessionText.isEmpty()) {
        KyrSettingsFile::load(mPendingSessionText, 1);
        mPendingSessionText.clear();
    } else if (!restored.isNull()) {
        KyrSettingsFile::load(restored, 1, QString(), true);
    }

    addCommandLineBreakpoints(0);
    addCommandLineBreakpoints(2);
    if (KyrConfig *config = KyrConfig::instance()) {
        for (const QString &expression : config->startupExpressions())
            addToEvaluate(expression);
        config->clearStartupExpressions();
    }

    views->dockAddedAll();
    Morphable::setMultiProcess(VProcess::tableCount() > 1);
    Morphable::morphNow();
    views->updateGroupBar();
    enableSessionDocks(true);
    if (mIdleWatcher) {
        for (VariableView *view : {static_cast<VariableView *>(mEvaluateView),
                                   static_cast<VariableView *>(mCurrentLineView),
                                   static_cast<VariableView *>(mLocalsView)}) {
            if (view && view->variableModel())
                connect(mIdleWatcher, &IdleWatcher::idle, view->variableModel(), &VariableModel::refreshBusy);
        }
    }
}

// The session document of an earlier run of the same programs, in an
// interactive run only: the one read at start-up, else the automatic one.
void KyrMainGUI::restoreSession(QString *restored)
{
    if (!sessionRunIsInteractive(m_parser))
        return;
    if (!mPendingSessionText.isEmpty()) {
        KyrSettingsFile::load(mPendingSessionText, 0);
        return;
    }
    if (!autoSessionsEnabled())
        return;
    const QString path = autoSessionFiles();
    Portal *portal = Portal::activePortal();
    QString text;
    if (portal && !path.isEmpty() && portal->readTextFile(path, text) == 0) {
        portal->removeFile(path);
        KyrSettingsFile::load(text, 0, QString(), true);
        *restored = text;
        return;
    }
    if (VProcess::tableCount() > 1)
        processSelected(VProcessGroup::count() > 0 ? VProcessGroup::at(0)->name() : QString(), 0);
}

// With several processes: the groups file, else "Root" and "Workers" for a
// job of one program, or one group per program.
void KyrMainGUI::createDefaultGroups()
{
    if (VProcess::tableCount() <= 1)
        return;
    KyrSessionViews *views = sessionViews();
    KyrConfig *config = KyrConfig::instance();
    const bool rootAndWorkers = config && config->rootWorkersGroupsEnabled();
    const QString groupsFile = config ? config->groupsFile(false) : QString();
    if (!rootAndWorkers && !groupsFile.isEmpty()) {
        QString text;
        Portal *portal = Portal::instance();
        if (portal && portal->readTextFile(groupsFile, text) == 0 && views->loadGroups(text))
            return;
    }
    const ProcessSet all = VProcess::allProcesses();
    QMap<QString, ProcessSet> byProgram;
    for (int i = 0; i < VProcess::tableCount(); ++i) {
        VProcess *process = vprocessAt(i);
        if (process && process->master())
            byProgram[process->executable()].add(process->rank());
    }
    if (rootAndWorkers && byProgram.size() == 1 && all.contains(0)) {
        views->addOrReplaceGroup(QStringLiteral("Root"), ProcessRankSet(ProcessSet(0)), true);
        views->addOrReplaceGroup(QStringLiteral("Workers"), ProcessRankSet(all.subtracted(ProcessSet(0))), true);
    }
    if (byProgram.size() <= 1)
        return;
    for (auto it = byProgram.constBegin(); it != byProgram.constEnd(); ++it) {
        const QString name = VProcessGroup::uniqueName(it.key());
        views->addOrReplaceGroup(name, ProcessRankSet(it.value()), false);
        if (VProcessGroup *group = VProcessGroup::find(name))
            group->setExecutable(it.key());
    }
}

void KyrMainGUI::enableSessionDocks(bool enabled)
{
    const QList<QWidget *> docks = {
        mWatchpointDock, mBreakpointDock, mTracepointDock,  mTracepointLogDock, mLogbookDockWidget,
        mProjectFilesDock, mParallelStackViewDock, mLocalsDock, mCurrentLineDock, mGpuDeviceDock,
        kernelProgressWidget(), mStackDock, mEvaluateDock, mRegistersDock, rawCommandWidget(),
    };
    for (QWidget *dock : docks)
        if (dock)
            dock->setEnabled(enabled);
}

// ---------------------------------------------------------------------------
// Clean-up, kill and restart
// ---------------------------------------------------------------------------

void KyrMainGUI::cleanupSession()
{
    MainGUI::cleanupSession();
    endSessionModelHooks(this);
    mLineBuffers.clear();
    if (mProcessDetails) {
        mProcessDetails->clear();
        mProcessDetails->hide();
    }
    mPluginManager.reset();
    delete mMemoryDebugger;
    mMemoryDebugger = nullptr;
    clearSessionDocuments();
    dropSessionVariables();
    clearSessionViews();
    // The next session names its own message-queue library.
    if (KyrMessageQueueSystem *queues = messageQueueSystem())
        queues->setMessageQueueDllName(QString());
    if (mRawCommand)
        mRawCommand->clear();
    clearBreakpointModel(mBreakpointModel);
    if (mTracepointDock)
        mTracepointDock->setEnabled(false);
    if (mLogbookDockWidget)
        mLogbookDockWidget->setEnabled(false);
    KyrConfig *config = KyrConfig::instance();
    if (config && !config->isSilent() && !sessionRunIsInteractive(m_parser) && OfflineSupport::isOffline()) {
        // The run's own log file (the communications log is another file).
        const QString path = QFileInfo(config->offlineOutputFile()).absoluteFilePath();
        std::fprintf(stderr, "\nOffline log written to: '%s'\n\n", path.toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

// The per-file variable lists go with the session's files. The assembly
// viewer lives as long as the window and reads its list in every session:
// that one stays.
void KyrMainGUI::dropSessionVariables()
{
    VariablesPerLine *kept = mAssemblyViewer ? mAssemblyViewer->variablesPerLine() : nullptr;
    for (VariablesPerLine *variables : qAsConst(mVariablesPerLine))
        if (variables != kept)
            delete variables;
    mVariablesPerLine.clear();
    if (kept)
        mVariablesPerLine.insert(CodeEditor::disassemblyDocument(), kept);
}

// Through the main window, which keeps the wish for its layout.
void KyrMainGUI::markDockHidden(QDockWidget *dock)
{
    if (!dock)
        return;
    if (MainWindow *window = shellWindow())
        window->setWidgetVisible(dock, false);
    else
        dock->setVisible(false);
}

// The docks and views that hold the ended session's state are emptied and
// disabled.
void KyrMainGUI::clearSessionViews()
{
    KyrSessionViews *views = sessionViews();
    if (mRawCommand) {
        mRawCommand->clear();
        mRawCommand->setEnabled(false);
    }
    if (mMessageQueueDialog)
        mMessageQueueDialog->hide();
    views->setControlsEnabled(false);
    if (auto *gpuThreads = qobject_cast<QDockWidget *>(gpuThreadDockWidget()))
        markDockHidden(gpuThreads);
    views->clearStacks();
    if (mParallelStackViewDock)
        mParallelStackViewDock->setEnabled(false);
    for (const QPointer<QWidget> &dialog : qAsConst(mMemoryUsageDialogs))
        delete dialog.data();
    mMemoryUsageDialogs.clear();
    for (const QPointer<QWidget> &window : qAsConst(mMemoryStatisticsWindows))
        delete window.data();
    mMemoryStatisticsWindows.clear();
    // The next session's modules are its own; their dock shows again when
    // it finds some.
    if (mFortranModulesPane) {
        mFortranModulesPane->clear();
        mFortranModulesAvailable = false;
        markDockHidden(mModulesDock);
    }
    if (mStackArgsView) {
        mStackArgsView->clear();
        if (mStackDock)
            mStackDock->setEnabled(false);
    }
    clearVariableView(mLocalsView, mLocalsDock);
    clearVariableView(mCurrentLineView, mCurrentLineDock);
    clearVariableView(mEvaluateView, mEvaluateDock);
    if (mGpuDeviceView) {
        mGpuDeviceView->clear();
        if (mGpuDeviceDock)
            mGpuDeviceDock->setEnabled(false);
    }
    if (mKernelProgressView) {
        mKernelProgressView->reset();
        mKernelProgressView->setEnabled(false);
    }
    if (mRegistersView && mRegistersView->variableModel())
        mRegistersView->variableModel()->clear();
    if (mRegistersDock)
        mRegistersDock->setEnabled(false);
    views->resetThreadDock();
    if (mGroupComboBox)
        mGroupComboBox->clear();
    if (mGroupMenu)
        mGroupMenu->clear();
    views->resetDock();
    if (mBreakpointDock)
        mBreakpointDock->setEnabled(false);
    if (mWatchpointView && mWatchpointDock)
        mWatchpointDock->setEnabled(false);
    if (mTracepointLogModel)
        mTracepointLogModel->clear();
    if (mTracepointLogView)
        mTracepointLogView->reset();
    if (mTracepointLogDock)
        mTracepointLogDock->setEnabled(false);
}

void KyrMainGUI::createToolComponents()
{
    // Before the session's model is made: it asks from its construction on.
    KyrModelHooks::installFor(this);
    MainGUI::createToolComponents();
    if (mLogbookView)
        mLogbookView->clear();
    delete mMemoryDebugger;
    mMemoryDebugger = new MemoryDebugger(mainWindow());
    connect(mMemoryDebugger, &MemoryDebugger::saveSessionRequested, this, &MainGUI::autoSaveSession);
    connect(mMemoryDebugger, &MemoryDebugger::launchAssistant, this,
            static_cast<void (MainGUI::*)(const QString &)>(&MainGUI::launchAssistant));
    connect(mMemoryDebugger, &MemoryDebugger::sendExpressionToCPC, this, &KyrMainGUI::sendExpressionToCPC);
    connect(mMemoryDebugger, &MemoryDebugger::sendExpressionToCTC, this, &KyrMainGUI::sendExpressionToCTC);
    connect(this, &MainGUI::numProcsChanged, mMemoryDebugger, &MemoryDebugger::numProcsChanged);
}

void KyrMainGUI::killAndClearSession()
{
    if (mEvaluateView && mEvaluateView->variableModel())
        mEvaluateView->variableModel()->clear();
    clearBreakpointModel(mBreakpointModel);
    MainGUI::killAndClearSession();
}

void KyrMainGUI::restartSession()
{
    VSystem2 *system = VSystem2::instance();
    const bool backToWelcome = !system || system->isAttachMode();
    const QString question = backToWelcome ? tr("Would you like to return to the Welcome screen?")
                                           : tr("Would you like to restart this session from the beginning?");
    const auto answer = QMessageBox::question(mainWindow(), tr("Restart Session"), question,
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    if (mEditorManager && !mEditorManager->promptToSaveModifiedFiles(QMessageBox::Discard))
        return;
    if (backToWelcome)
        killSession(true);
    else
        autoRestart();
}

void KyrMainGUI::refreshProcessGroups(const QString &name, ProcessIndex processIndex)
{
    sessionViews()->selectGroupProcess(name, processIndex);
    if (VProcess *current = VProcess::current())
        current->getThreads(isDebuggingInAssemblyMode());
    updateListOfGroups();
}
