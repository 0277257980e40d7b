// The debugger main window's process, thread, GPU and tool windows: the
// process-group dock, the Parallel Stack View, the thread and GPU docks, the
// process details, the Raw Command window, the comparison actor and the
// message-queue system.

#include "debugger/gui/kyrmaingui.h"

#include "debugger/gui/gpu/gpudeviceactor.h"
#include "debugger/gui/gpu/gpudeviceview.h"
#include "debugger/gui/gpu/gputhreaddockwindow.h"
#include "debugger/gui/gpu/gputhreadwidget.h"
#include "debugger/gui/gpu/kernelprogressview.h"
#include "debugger/gui/messagequeues/kyrmessagequeuesystem.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "gui/sourceviews/codeeditor.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "debugger/gui/processes/kyrprocessdetails.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/processes/threaddockwindow.h"
#include "debugger/gui/sessiondialogs/kyrrawcommand.h"
#include "debugger/gui/variables/cpcactor.h"
#include "debugger/gui/variables/kyrcpcwidget.h"
#include "debugger/model/vsystem2.h"
#include "gui/featuredockwidget.h"
#include "gui/mainwindow.h"
#include "protocol/replies/rawoutputresponse.h"

// Builds the process, thread, GPU and tool windows, places them in the main window and wires them
// to the session's signals. Creation order matters: a step tabs or splits its dock against one
// that already exists, and otherwise falls back to a fixed dock area. The process-group dock
// should therefore come before the stack view, the comparison actor and the thread docks, and the
// stack view before the thread docks, because connections to a missing partner are skipped and not
// made later here. Without a shell window the docks are still created and connected, but not
// placed.
CPCActor *KyrMainGUI::cpcActor() const
{
    // The cast is unchecked and relies on createCPCActor() storing a CPCActor in this pointer; an
    // empty pointer gives null.
    return static_cast<CPCActor *>(mCPCActor.get());
}

KyrMessageQueueSystem *KyrMainGUI::messageQueueSystem() const
{
    return static_cast<KyrMessageQueueSystem *>(mMessageQueueSystem.get());
}

GpuThreadWidget *KyrMainGUI::gpuThreadWidget() const
{
    // Callers must allow for null, which is the answer while there is no GPU thread dock.
    return mGpuThreadDock ? mGpuThreadDock->gpuThreadWidget() : nullptr;
}

void KyrMainGUI::createProcessDetails()
{
    mProcessDetails = new KyrProcessDetails(mainWindow(), 0, 0);
    mProcessDetails->setObjectName(tr("Process Details"));
    // The details are filled again whenever the ranks change.
    connect(this, &MainGUI::ranksChanged, mProcessDetails, &KyrProcessDetails::fill);
    connect(mProcessDetails, &KyrProcessDetails::launchAssistant, this,
            qOverload<const QString &>(&MainGUI::launchAssistant));
}

// Builds the GPU device dock disabled. Its visibility is switched separately by
// morphGpuDebugging(), which skips the dock while it is null.
void KyrMainGUI::createGpuDeviceDock()
{
    mGpuDeviceDock = createFeatureDock(QStringLiteral("mGpuDeviceDock"), tr("GPU Devices"));
    mGpuDeviceView = new GpuDeviceView(mGpuDeviceDock);
    mGpuDeviceDock->setWidget(mGpuDeviceView);
    mGpuDeviceDock->setEnabled(false);
    if (MainWindow *window = shellWindow()) {
        // Shares a tab group with the locals when that dock exists, so the locals dock has to be
        // created first for this placement.
        if (mLocalsDock)
            window->tabifyDockWidget(mLocalsDock, mGpuDeviceDock);
        else
            window->addDockWidget(Qt::RightDockWidgetArea, mGpuDeviceDock);
    }
    // The signal goes to the actor behind the view, not to the view itself, so the view must exist
    // by now.
    connect(this, &MainGUI::numProcsChanged, mGpuDeviceView->actor(), &GpuDeviceActor::update);
}

void KyrMainGUI::createProcessGroupDock()
{
    // The breakpoint view is passed by its present value, so it has to be set before this call.
    mGroupDockWindow = new KyrGroupDockWindow(this, mainWindow(), mBreakpointView);
    connect(this, &MainGUI::processesJustPlayed, mGroupDockWindow, &KyrGroupDockWindow::processesPlayed);
    connect(this, &MainGUI::processesJustFinished, mGroupDockWindow, &KyrGroupDockWindow::processesFinished);
    connect(this, &MainGUI::processesJustStopped, mGroupDockWindow, &KyrGroupDockWindow::processesStopped);
    connect(this, &MainGUI::docsChanged, mGroupDockWindow, &KyrGroupDockWindow::docsChanged);
    // Process and thread changes share one slot, since either can change which thread is current.
    connect(this, &MainGUI::processChanged, mGroupDockWindow, &KyrGroupDockWindow::updateStepThreadsTogether);
    connect(this, &MainGUI::threadChanged, mGroupDockWindow, &KyrGroupDockWindow::updateStepThreadsTogether);
    // The lambda takes no arguments, so the dialog opens with its defaults whatever the signal
    // carries.
    connect(mGroupDockWindow, &KyrGroupDockWindow::showAddBreakpointDialog, this, [this] { showAddBreakpointDialog(); });
    connect(mGroupDockWindow, &KyrGroupDockWindow::launchAssistant, this,
            qOverload<const QString &>(&MainGUI::launchAssistant));
    mGroupDockWindow->setControlsEnabled(false);
    // Goes in the top area, where createThreadDocks() later splits the space below it.
    if (MainWindow *window = shellWindow())
        window->addDockWidget(Qt::TopDockWidgetArea, mGroupDockWindow);
}

void KyrMainGUI::createCPCActor()
{
    auto *actor = new CPCActor(mainWindow());
    // The smart pointer takes over the actor and lets go of any earlier one. The raw pointer is
    // kept just for the wiring below.
    mCPCActor.reset(actor);
    // Each session makes its own watcher, after the window is built.
    actor->setIdleWatcherSource([this] { return idleWatcher(); });
    connect(actor, &CPCActor::launchAssistant, this, qOverload<const QString &>(&MainGUI::launchAssistant));
    KyrCPCWidget *window = actor->widget();
    // Interaction follows the session: enabled when startup completes, disabled when all processes
    // have finished. Termination hides the window but keeps the actor for the next session.
    connect(this, &MainGUI::sessionStartupComplete, window, &KyrCPCWidget::enableInteraction);
    connect(this, &MainGUI::allProcessesFinished, window, &KyrCPCWidget::disableInteraction);
    connect(this, &MainGUI::sessionTerminating, window, &QWidget::hide);
    // A new stack, thread or process refreshes the same process information, while a change of
    // ranks has its own slot.
    connect(this, &MainGUI::stackChanged, actor, &CPCActor::updateProcessInfo);
    connect(this, &MainGUI::threadChanged, actor, &CPCActor::updateProcessInfo);
    connect(this, &MainGUI::processChanged, actor, &CPCActor::updateProcessInfo);
    connect(this, &MainGUI::ranksChanged, actor, &CPCActor::ranksChanged);
    // Lets comparison results become process groups. This works only if the group dock was created
    // earlier.
    if (mGroupDockWindow)
        connect(actor, &CPCActor::addGroups, mGroupDockWindow->processGroupWidget(),
                qOverload<const QList<CPCVariableData> &>(&KyrProcessGroupWidget::addGroups));
}

void KyrMainGUI::createParallelStackViewDock()
{
    mParallelStackViewDock = new FeatureDockWidget(mainWindow());
    mParallelStackView = new KyrParallelStackView(mParallelStackViewDock);
    // QMainWindow matches docks to a saved state by object name, so renaming this one would lose
    // its place in layouts users have already saved.
    mParallelStackViewDock->setObjectName(QStringLiteral("mPSVDock"));
    mParallelStackViewDock->setFeatures(QDockWidget::DockWidgetFeatures(7));
    mParallelStackViewDock->setWidget(mParallelStackView);
    mParallelStackViewDock->setEnabled(false);
    if (MainWindow *window = shellWindow()) {
        if (ioDock())
            window->tabifyDockWidget(ioDock(), mParallelStackViewDock);
        else
            window->addDockWidget(Qt::BottomDockWidgetArea, mParallelStackViewDock);
    }

    KyrParallelStackView *view = mParallelStackView;
    connect(this, &MainGUI::processChanged, view, &KyrParallelStackView::processChanged);
    connect(this, &MainGUI::threadChanged, view, &KyrParallelStackView::threadChanged);
    // A GPU thread change is handled as a stack change, through the same slot as the next
    // connection.
    connect(this, &MainGUI::gpuThreadChanged, view, &KyrParallelStackView::stackChanged);
    connect(this, &MainGUI::stackChanged, view, &KyrParallelStackView::stackChanged);
    connect(this, &MainGUI::currentProcessJustPlayed, view, &KyrParallelStackView::currentProcessJustPlayed);
    connect(this, &MainGUI::processesJustPlayed, view, &KyrParallelStackView::processesJustPlayed);
    connect(this, &MainGUI::ranksChanged, view, &KyrParallelStackView::ranksChanged);
    // Stops reach this view through two signals of its own, not through the processesJustStopped
    // signal that feeds the group dock.
    connect(this, &MainGUI::processesJustStoppedUpdatePsv, view, &KyrParallelStackView::processesJustStopped);
    connect(this, &MainGUI::currentProcessStoppedUpdatePsv, view, &KyrParallelStackView::currentProcessStopped);

    // From here the direction is reversed: a frame, process or thread picked in the view changes
    // the debugger's current selection, and the main window's signals above then carry changes
    // back to the view.
    connect(view, &KyrParallelStackView::changeFrame, this, &MainGUI::changeFrame);
    connect(view, &KyrParallelStackView::changeProcess, this, &MainGUI::processSelectedFromFrameChange);
    connect(view, &KyrParallelStackView::changeThread, this, &MainGUI::changeThread);
    connect(view, &KyrParallelStackView::psvModelChangedByResponse, this, &KyrMainGUI::psvModelChanged);

    if (mGroupDockWindow) {
        KyrProcessGroupWidget *groups = mGroupDockWindow->processGroupWidget();
        connect(view, &KyrParallelStackView::addGroup, groups,
                qOverload<const QString &, const ProcessRankSet &>(&KyrProcessGroupWidget::addGroup));
        connect(view, &KyrParallelStackView::addGroupAndSetCurrent, groups,
                &KyrProcessGroupWidget::addGroupAndSetCurrent);
        // The mode is switched in the group dock, so the stack view has to be told about it.
        connect(mGroupDockWindow, &KyrGroupDockWindow::assemblyModeChanged, view,
                &KyrParallelStackView::assemblyModeChanged);
    }
}

void KyrMainGUI::createThreadDocks()
{
    MainWindow *window = shellWindow();
    mThreadDock = new ThreadDockWindow(this, mainWindow());
    mThreadDock->setMinimumHeight(16);
    // A dock's content can impose a larger minimum than the dock's own, so both are lowered to let
    // the user shrink it to a thin strip.
    if (mThreadDock->widget())
        mThreadDock->widget()->setMinimumHeight(16);
    if (window) {
        // A vertical split puts the threads directly below the process groups.
        if (mGroupDockWindow)
            window->splitDockWidget(mGroupDockWindow, mThreadDock, Qt::Vertical);
        else
            window->addDockWidget(Qt::TopDockWidgetArea, mThreadDock);
    }

    mGpuThreadDock = new GpuThreadDockWindow(mainWindow());
    connect(mGpuThreadDock, &GpuThreadDockWindow::launchAssistant, this,
            qOverload<const QString &>(&MainGUI::launchAssistant));
    GpuThreadWidget *gpuThreads = mGpuThreadDock->gpuThreadWidget();
    // Process, thread and GPU thread changes all lead to the same update, whereas resuming the
    // current process clears the widget.
    connect(this, &MainGUI::processChanged, gpuThreads, &GpuThreadWidget::updateValueWatcher);
    connect(this, &MainGUI::threadChanged, gpuThreads, &GpuThreadWidget::updateValueWatcher);
    connect(this, &MainGUI::gpuThreadChanged, gpuThreads, &GpuThreadWidget::updateValueWatcher);
    connect(this, &MainGUI::currentProcessJustPlayed, gpuThreads, &GpuThreadWidget::clear);
    // These two connect signal to signal: a choice made in the widget is emitted again as the main
    // window's own, reaching every listener, including this widget's updateValueWatcher. That slot
    // must therefore not emit either signal itself, or the two would keep triggering each other.
    connect(gpuThreads, &GpuThreadWidget::threadChanged, this, &MainGUI::threadChanged);
    connect(gpuThreads, &GpuThreadWidget::gpuThreadChanged, this, &MainGUI::gpuThreadChanged);
    if (window) {
        // The thread dock must already be placed, because the GPU threads are split off below it.
        // They start hidden, and morphCudaDebugging() shows them when the current process has GPU
        // threads.
        window->splitDockWidget(mThreadDock, mGpuThreadDock, Qt::Vertical);
        window->setWidgetVisible(mGpuThreadDock, false);
    }

    // Needs the GPU thread widget, so it is built after that dock. It starts disabled.
    mKernelProgressView = new KernelProgressView(this, mainWindow(), gpuThreads);
    mKernelProgressView->setEnabled(false);
    if (window) {
        if (mParallelStackViewDock)
            window->tabifyDockWidget(mParallelStackViewDock, mKernelProgressView);
        else
            window->addDockWidget(Qt::BottomDockWidgetArea, mKernelProgressView);
    }
    // Model updates from the stack view also drive the kernel progress, provided the stack view
    // was created first.
    if (mParallelStackView)
        connect(mParallelStackView, &KyrParallelStackView::psvModelChangedByResponse, mKernelProgressView,
                &KernelProgressView::psvModelChanged);
    connect(mKernelProgressView, &KernelProgressView::launchAssistant, this,
            qOverload<const QString &>(&MainGUI::launchAssistant));
}

void KyrMainGUI::createMessageQueueSystem()
{
    // Has no parent, so the smart pointer is its owner. When a session ends the queues are cleared
    // but the object stays.
    auto *queues = new KyrMessageQueueSystem;
    mMessageQueueSystem.reset(queues);
    connect(this, &MainGUI::sessionTerminating, queues, &KyrMessageQueueSystem::clear);
    mMessageQueueDialog = nullptr;
}

// Builds the raw command dock, tabbed with the locals if they exist. Raw replies feed its output,
// and it follows the current process until all processes have finished, when it is disabled.
void KyrMainGUI::createRawCommand()
{
    mRawCommand = new KyrRawCommand(mainWindow());
    if (MainWindow *window = shellWindow()) {
        if (mLocalsDock)
            window->tabifyDockWidget(mLocalsDock, mRawCommand);
        else
            window->addDockWidget(Qt::RightDockWidgetArea, mRawCommand);
        // Hidden only after it has been given a place, so showing it later brings it up there.
        window->setWidgetVisible(mRawCommand, false);
    }
    connect(this, &MainGUI::rawData, mRawCommand, &KyrRawCommand::commandOutput);
    connect(this, &MainGUI::processChanged, mRawCommand, &KyrRawCommand::selectCurrentProcess);
    connect(this, &MainGUI::allProcessesFinished, mRawCommand, &KyrRawCommand::disable);
}
