// The debugger main window's stack, variable, breakpoint, tracepoint and
// logbook docks: how each is made, placed and wired.

#include "debugger/gui/kyrmaingui.h"

#include "config/argparser.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/views/breakpointwatcher.h"
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/logbook/tracepointlogmodel.h"
#include "debugger/gui/logbook/tracepointlogpanel.h"
#include "debugger/gui/logbook/tracepointlogview.h"
#include "debugger/gui/logbook/tracepointprocessfilter.h"
#include "debugger/gui/logbook/tracepointtextfilter.h"
#include "debugger/gui/memory/memorydebugger.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/stacks/stackargslistview.h"
#include "debugger/gui/variables/evaluatecontroller.h"
#include "debugger/gui/variables/expressioncompleter.h"
#include "debugger/gui/variables/fortranmodulespane.h"
#include "debugger/gui/variables/kyrcurrentlineview.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/kyrregistersview.h"
#include "debugger/gui/variables/kyrvariablecontroller.h"
#include "debugger/gui/variables/kyrvariableui.h"
#include "debugger/gui/variables/variablecontroller.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/gui/variables/variableviewcontainer.h"
#include "debugger/model/vsystem2.h"
#include "gui/featuredockwidget.h"
#include "gui/mainwindow.h"
#include "gui/offlinesupport.h"
#include "gui/playingproxywidget.h"
#include "gui/sourceviews/findinfilesdialog.h"

namespace {

// Closable, movable and floatable.
constexpr QDockWidget::DockWidgetFeatures DockFeatures = QDockWidget::DockWidgetFeatures(7);

// The signals after which a value shown for the current focus is stale.
template <typename Receiver, typename Slot>
void connectValueSignals(MainGUI *sender, Receiver *receiver, Slot slot)
{
    // The receivers share this one set, so a signal added here reaches all of them. Qt does not
    // merge repeated connections: calling this twice with the same receiver and slot would run the
    // slot twice per change.
    QObject::connect(sender, &MainGUI::processChanged, receiver, slot);
    QObject::connect(sender, &MainGUI::threadChanged, receiver, slot);
    QObject::connect(sender, &MainGUI::gpuThreadChanged, receiver, slot);
    QObject::connect(sender, &MainGUI::stackChanged, receiver, slot);
}

} // namespace

// Only makes the dock; the caller still has to give it content and a place in the window.
// QMainWindow saves and restores its layout by object name, so each name must be unique, and
// changing one loses the dock's saved position.
FeatureDockWidget *KyrMainGUI::createFeatureDock(const QString &objectName, const QString &title)
{
    auto *dock = new FeatureDockWidget(mainWindow());
    dock->setObjectName(objectName);
    dock->setFeatures(DockFeatures);
    dock->setWindowTitle(title);
    return dock;
}

// The proxy stands between a dock and its view and follows the session and the current process. It
// becomes the dock's own widget, so callers must put their view into the proxy: calling
// setWidget() on the dock again would replace the proxy.
PlayingProxyWidget *KyrMainGUI::createPlayingProxy(FeatureDockWidget *dock)
{
    auto *proxy = new PlayingProxyWidget(dock);
    dock->setWidget(proxy);
    connect(this, &MainGUI::sessionStartupComplete, proxy, &PlayingProxyWidget::sessionStartupComplete);
    connect(this, &MainGUI::sessionTerminating, proxy, &PlayingProxyWidget::sessionTerminating);
    connect(this, &MainGUI::currentProcessJustPlayed, proxy, &PlayingProxyWidget::currentProcessJustPlayed);
    connect(this, &MainGUI::currentProcessStopped, proxy, &PlayingProxyWidget::currentProcessStopped);
    connect(this, &MainGUI::currentProcessFinished, proxy, &PlayingProxyWidget::currentProcessFinished);
    connect(this, &MainGUI::processChanged, proxy, &PlayingProxyWidget::processChanged);
    return proxy;
}

namespace {

// The expression requests that the variable views and the Fortran Modules
// pane share, and their Help.
template <typename Actions>
void connectExpressionActions(KyrMainGUI *gui, Actions *actions)
{
    // The signals are found by name at compile time, so Actions can be unrelated classes as long
    // as each declares all four. The lambda fits a signal carrying one expression to
    // openMDArrayViewer().
    QObject::connect(actions, &Actions::viewInMDA, gui, [gui](const QString &e) { gui->openMDArrayViewer(e); });
    QObject::connect(actions, &Actions::viewInCPC, gui, &KyrMainGUI::sendExpressionToCPC);
    QObject::connect(actions, &Actions::viewInCTC, gui, &KyrMainGUI::sendExpressionToCTC);
    QObject::connect(actions, &Actions::launchAssistant, gui,
                     static_cast<void (MainGUI::*)(const QString &)>(&MainGUI::launchAssistant));
}

} // namespace

void KyrMainGUI::connectVariableActions(FortranModulesPane *pane)
{
    connectExpressionActions(this, pane);
}

void KyrMainGUI::connectVariableActions(KyrVariableUi *actions)
{
    // A view may have no action object; its values then still refresh, only the menu requests go
    // unanswered.
    if (!actions)
        return;
    connectExpressionActions(this, actions);
    // "View Pointer Details" goes to the memory debugger of the session at
    // the time of the request (there is none between sessions).
    connect(actions, &KyrVariableUi::showAllocationStack, this, [this](const QString &pointer) {
        if (mMemoryDebugger)
            mMemoryDebugger->showAllocationStack(pointer);
    });
    // Looked up once, when the actions are wired, so the find dialog has to exist by then for the
    // search request to work.
    if (FindInFilesDialog *find = findInFilesDialog())
        connect(actions, &KyrVariableUi::findVarInFiles, find, &FindInFilesDialog::startSearchForString);
}

// --- Stack and variable docks ---------------------------------------------------------

void KyrMainGUI::createFortranModulesDock()
{
    mModulesDock = createFeatureDock(QStringLiteral("ModulesDockWidget"), tr("Fortran Modules"));
    mFortranModulesPane = new FortranModulesPane(mModulesDock, this);
    mModulesDock->setWidget(mFortranModulesPane);
    // Without a shell window the dock is still made and wired, only not placed. The other docks
    // handle this the same way.
    if (MainWindow *window = shellWindow()) {
        // Shares a tab group with the project files when that dock exists, and otherwise takes the
        // left area by itself.
        if (projectFilesDock())
            window->tabifyDockWidget(projectFilesDock(), mModulesDock);
        else
            window->addDockWidget(Qt::LeftDockWidgetArea, mModulesDock);
        window->setWidgetVisible(mModulesDock, false);
    }
    // Matches the pane being hidden at first: no modules are known before a session reports them.
    mFortranModulesAvailable = false;

    connect(mFortranModulesPane, &FortranModulesPane::moduleFileClicked, this,
            [this](const QString &file) { displayFile(file); });
    connect(mFortranModulesPane, &FortranModulesPane::moduleJumpToLine, this,
            [this](int line) { jumpTo(line); });
    connect(mFortranModulesPane, &FortranModulesPane::addToEvaluate, this, &KyrMainGUI::addToEvaluate);
    connectVariableActions(mFortranModulesPane);
}

// The nesting is dock, playing proxy, variable container, view; the stack list needs no container
// and sits directly in its proxy. Run this before createEvaluateDock() and
// createBreakpointDocks(), which add connections to these views only if they already exist.
void KyrMainGUI::createStackAndVariableDocks()
{
    mStackDock = createFeatureDock(QStringLiteral("StackDockWidget"), tr("Current Stack"));
    PlayingProxyWidget *stackProxy = createPlayingProxy(mStackDock);
    mStackArgsView = new StackArgsListView(stackProxy);
    mStackArgsView->setObjectName(QStringLiteral("StackArgs"));
    stackProxy->setWidget(mStackArgsView);
    mStackDock->setEnabled(false);
    connect(mStackArgsView, &StackArgsListView::stackClicked, this, &MainGUI::changeFrame);

    mLocalsDock = createFeatureDock(QStringLiteral("LocalVariableDockWidget"), tr("Locals"));
    PlayingProxyWidget *localsProxy = createPlayingProxy(mLocalsDock);
    auto *localsContainer = new VariableViewContainer(localsProxy);
    mLocalsView = new KyrLocalsView(localsContainer);
    mLocalsView->setObjectName(QStringLiteral("Locals"));
    localsContainer->setView(mLocalsView);
    localsProxy->setWidget(localsContainer);
    // Set on the class, not on one completer, so the Locals model supplies names wherever
    // expressions are completed. The view must exist first, as it provides the model.
    ExpressionCompleter::setModel(mLocalsView->variableModel());
    mLocalsDock->setEnabled(false);

    mCurrentLineDock = createFeatureDock(QStringLiteral("CurrentLineDockWidget"), tr("Current Line(s)"));
    PlayingProxyWidget *lineProxy = createPlayingProxy(mCurrentLineDock);
    auto *lineContainer = new VariableViewContainer(lineProxy);
    mCurrentLineView = new KyrCurrentLineView(lineContainer);
    mCurrentLineView->setObjectName(QStringLiteral("CurrentLine"));
    lineContainer->setView(mCurrentLineView);
    lineProxy->setWidget(lineContainer);
    mCurrentLineDock->setEnabled(false);

    if (MainWindow *window = shellWindow()) {
        // Locals goes in first because tabifyDockWidget() places a dock on top of one that is
        // already in the layout; the other two are both stacked onto it.
        window->addDockWidget(Qt::RightDockWidgetArea, mLocalsDock);
        window->tabifyDockWidget(mLocalsDock, mCurrentLineDock);
        window->tabifyDockWidget(mLocalsDock, mStackDock);
    }

    // The two views get identical wiring, so it is written once and run over view and controller
    // pairs. A further view of this kind only needs another entry.
    const QList<QPair<VariableView *, KyrVariableController *>> views{
        {mLocalsView, mLocalsView->kyrController()}, {mCurrentLineView, mCurrentLineView->kyrController()}};
    for (const auto &entry : views) {
        VariableView *view = entry.first;
        connectVariableActions(entry.second->ui());
        connectValueSignals(this, view, &VariableView::refresh);
        // When the process starts to run the model is refreshed directly, while changes of focus
        // go through the view's own refresh().
        connect(this, &MainGUI::currentProcessJustPlayed, view->variableModel(), &VariableModel::refresh);
        connect(this, &MainGUI::variableChanged, view, &VariableView::refresh);
        // A signal connected to a signal: an edit in one view is passed on by the main GUI and so
        // refreshes the others as well as the view it came from. For this reason refresh() must
        // not raise variableChanged itself, or the two would call each other for ever.
        connect(entry.second->controller(), &VariableController::variableChanged, this, &MainGUI::variableChanged);
    }
    // Only this view follows the chosen lines, so the connection stands outside the loop.
    connect(this, &MainGUI::setVariablesOnLine, mCurrentLineView, &VariableView::refresh);
}

// Made hidden and disabled. openAssemblyViewer() and showRegisters() make it visible, and
// closeAssemblyViewer() hides it together with the disassembly tab.
void KyrMainGUI::createRegistersDock()
{
    mRegistersDock = createFeatureDock(QStringLiteral("Registers"), tr("Registers"));
    PlayingProxyWidget *proxy = createPlayingProxy(mRegistersDock);
    auto *container = new VariableViewContainer(proxy);
    container->setTypeLabelVisible(false);
    mRegistersView = new KyrRegistersView(container);
    container->setView(mRegistersView);
    proxy->setWidget(container);
    connectValueSignals(this, mRegistersView, &VariableView::refresh);
    connect(this, &MainGUI::currentProcessJustPlayed, mRegistersView->variableModel(), &VariableModel::refresh);
    if (MainWindow *window = shellWindow()) {
        window->addDockWidget(Qt::RightDockWidgetArea, mRegistersDock);
        window->setWidgetVisible(mRegistersDock, false);
    }
    mRegistersDock->setEnabled(false);
}

// Besides its own dock, this wires the Fortran pane and the stack list to the focus signals. Both
// have to be made earlier: a missing one is skipped and not picked up later.
void KyrMainGUI::createEvaluateDock()
{
    mEvaluateDock = createFeatureDock(QStringLiteral("mEvaluateDock"), tr("Evaluate"));
    if (MainWindow *window = shellWindow()) {
        // Placed beside the program's input and output when that dock exists, so both stay
        // visible; the docks made later are tabbed onto the input and output dock instead.
        if (ioDock())
            window->splitDockWidget(ioDock(), mEvaluateDock, Qt::Horizontal);
        else
            window->addDockWidget(Qt::BottomDockWidgetArea, mEvaluateDock);
    }
    mEvaluateDock->setMinimumSize(250, 100);
    auto *container = new VariableViewContainer(mEvaluateDock);
    mEvaluateDock->setWidget(container);
    mEvaluateView = new KyrEvaluateView(container);
    mEvaluateView->setObjectName(QStringLiteral("KyrEvaluateView"));
    container->setView(mEvaluateView);
    if (programOutputView())
        programOutputView()->show();
    mEvaluateView->show();

    connectVariableActions(mEvaluateView->actions());
    // Together with the next connection this closes the same circle as for Locals: an edit here
    // reaches every view listening to the main GUI, and an edit elsewhere refreshes this view.
    connect(mEvaluateView->evaluateController(), &VariableController::variableChanged, this, &MainGUI::variableChanged);
    connect(this, &MainGUI::variableChanged, mEvaluateView, &VariableView::refresh);

    connectValueSignals(this, mEvaluateView, &VariableView::refresh);
    if (mFortranModulesPane) {
        connectValueSignals(this, mFortranModulesPane, &FortranModulesPane::updateValueWatcher);
        connect(this, &MainGUI::variableChanged, mFortranModulesPane, &FortranModulesPane::updateValueWatcher);
    }
    // The main GUI is both sender and receiver here. Qt calls slots in the order they were
    // connected, so for a given signal the Evaluate view and the Fortran pane are brought up to
    // date before stackFrameChanged() runs.
    connectValueSignals(this, this, &KyrMainGUI::stackFrameChanged);
    if (mStackArgsView) {
        // The list is refilled on any change of focus and emptied as soon as the process plays,
        // because its frames no longer hold while the process runs.
        connectValueSignals(this, mStackArgsView, &StackArgsListView::updateStackCombo);
        connect(this, &MainGUI::currentProcessJustPlayed, mStackArgsView, &StackArgsListView::clear);
    }
    connect(this, &MainGUI::currentProcessJustPlayed, mEvaluateView, &VariableView::refresh);
    mEvaluateDock->setEnabled(false);
}

// --- Breakpoint, tracepoint and logbook docks ------------------------------------------

void KyrMainGUI::createBreakpointWatchers()
{
    // The watchers are appended in this order, so a position in the list is not the kind: starting
    // from an empty list, index 0 holds kind 2, index 1 kind 0 and index 2 kind 1. Code that needs
    // a certain kind must not use it as an index.
    for (int kind : {2, 0, 1})
        mBreakpointWatchers << connectBreakpointWatcherErrors(new BreakpointWatcher(this, kind));
}

// Returns its argument, so a watcher can be made, connected and stored in a single expression.
// Errors end up in the main GUI's common exception report.
BreakpointWatcher *KyrMainGUI::connectBreakpointWatcherErrors(BreakpointWatcher *watcher)
{
    connect(watcher, &BreakpointWatcher::error, this, &MainGUI::reportException);
    return watcher;
}

// Creates the model that the breakpoint, watchpoint and tracepoint views share, so it must run
// before createTracepointDocks() and before the assembly viewer is made, which both take
// mBreakpointModel. It should also follow the variable and Evaluate docks, whose menu actions are
// connected at the end.
void KyrMainGUI::createBreakpointDocks()
{
    mBreakpointModel = new BreakpointModel(this);
    installBreakpointScopes();

    mBreakpointDock = createFeatureDock(QStringLiteral("mBreakpointDock"), tr("Breakpoints"));
    // All three views read the one model, and the type given here decides which of its entries a
    // view shows. A change to the model therefore reaches each of them without extra wiring.
    mBreakpointView = new KyrBreakpointView(mBreakpointModel, SimpleBreakpoint::BreakpointType, mBreakpointDock);
    mBreakpointDock->setWidget(mBreakpointView);
    mBreakpointDock->setEnabled(false);
    connect(mBreakpointView, &KyrBreakpointView::jumpTo, this,
            [this](const QString &file, int line) { jumpTo(file, line); });
    // What the view lists depends on the process and thread in focus, so the filter runs again on
    // either change.
    connect(this, &MainGUI::processChanged, mBreakpointView, &KyrBreakpointView::filter);
    connect(this, &MainGUI::threadChanged, mBreakpointView, &KyrBreakpointView::filter);

    mWatchpointDock = createFeatureDock(QStringLiteral("mWatchpointDock"), tr("Watchpoints"));
    mWatchpointView = new KyrBreakpointView(mBreakpointModel, SimpleBreakpoint::WatchpointType, mWatchpointDock);
    mWatchpointDock->setWidget(mWatchpointView);
    mWatchpointDock->setEnabled(false);

    if (MainWindow *window = shellWindow()) {
        // Each dock is tabbed onto the input and output dock in turn, so they form one group at
        // the bottom; without that dock each is added to the bottom area.
        for (FeatureDockWidget *dock : {mBreakpointDock, mWatchpointDock}) {
            if (ioDock())
                window->tabifyDockWidget(ioDock(), dock);
            else
                window->addDockWidget(Qt::BottomDockWidgetArea, dock);
        }
    }

    // The model follows the process count.
    connect(this, &MainGUI::numProcsChanged, mBreakpointModel, &BreakpointModel::numProcsChanged);

    // Held as QObject because the views return action objects of different classes. The
    // static_cast below is valid only while everything put in this list derives from
    // KyrVariableUi; nothing checks it at run time.
    QList<QObject *> watchSources;
    if (mEvaluateView)
        watchSources << mEvaluateView->actions();
    if (mLocalsView)
        watchSources << mLocalsView->actions();
    if (mCurrentLineView)
        watchSources << mCurrentLineView->actions();
    for (QObject *actions : watchSources) {
        connect(static_cast<KyrVariableUi *>(actions), &KyrVariableUi::addToWatches, this,
                [this](const QString &expression) { addWatchpoint(expression); });
    }
    // Locals and Current Line(s) send expressions straight to the Evaluate controller. The
    // Evaluate view has no such connection, being the target itself, and the Fortran pane goes
    // through KyrMainGUI::addToEvaluate().
    if (mEvaluateView) {
        EvaluateController *evaluate = mEvaluateView->evaluateController();
        if (mLocalsView)
            connect(mLocalsView->actions(), &KyrCurrentLineLocalsUi::addToEvaluate, evaluate,
                    &EvaluateController::addExpression);
        if (mCurrentLineView)
            connect(mCurrentLineView->actions(), &KyrCurrentLineLocalsUi::addToEvaluate, evaluate,
                    &EvaluateController::addExpression);
    }
}

// Log entries pass through a chain: the log model, then the process filter, then the text filter,
// then the view. A row is shown only if it gets through both filters. Needs mBreakpointModel from
// createBreakpointDocks().
void KyrMainGUI::createTracepointDocks()
{
    mTracepointDock = createFeatureDock(QStringLiteral("mTracepointDock"), tr("Tracepoints"));
    auto *tracepoints = new KyrBreakpointView(mBreakpointModel, SimpleBreakpoint::TracepointType, mTracepointDock);
    connect(tracepoints, &KyrBreakpointView::jumpTo, this, [this](const QString &file, int line) { jumpTo(file, line); });
    connect(this, &MainGUI::processChanged, tracepoints, &KyrBreakpointView::filter);
    connect(this, &MainGUI::threadChanged, tracepoints, &KyrBreakpointView::filter);
    mTracepointDock->setWidget(tracepoints);
    mTracepointDock->setEnabled(false);

    // Null when the group dock has not been made. The log then still follows processChanged, but
    // changes to a group's members do not update the filter, and groups cannot be added from the
    // log.
    KyrProcessGroupWidget *groups = mGroupDockWindow ? mGroupDockWindow->processGroupWidget() : nullptr;
    mTracepointLogModel = new TracepointLogModel(this);
    auto *processFilter = new TracepointProcessFilter(this, mTracepointLogModel);
    connect(this, &MainGUI::processChanged, processFilter, &TracepointProcessFilter::updateProcessFilter);
    if (groups) {
        // Adding or removing a process can change which rows belong to the focus without the
        // current process changing, so processChanged alone would leave the filter out of date.
        connect(groups, &KyrProcessGroupWidget::processAdded, processFilter,
                &TracepointProcessFilter::updateProcessFilter);
        connect(groups, &KyrProcessGroupWidget::processRemoved, processFilter,
                &TracepointProcessFilter::updateProcessFilter);
    }
    // Built on the process filter, not on the model, so the text search sees only the rows that
    // filter lets through.
    auto *textFilter = new TracepointTextFilter(this, processFilter);
    textFilter->setPattern(QString());
    // The source model is given the last filter of the chain that reads from it, so the link runs
    // both ways and neither can be replaced alone.
    mTracepointLogModel->setTextFilter(textFilter);

    // The view starts out under the main window because its dock does not exist yet; the panel
    // made further down receives it. Its connections can be made before that.
    mTracepointLogView = new TracepointLogView(mainWindow());
    // The view must be given the text filter, the end of the chain. Setting the log model here
    // would bypass both filters.
    mTracepointLogView->setModel(textFilter);
    connect(mTracepointLogView, &TracepointLogView::variableClicked, mTracepointLogModel,
            &TracepointLogModel::showVariableDetails);
    // exportToFile is overloaded in the view, so the form that takes a file name has to be picked
    // explicitly. The same goes for addGroup below.
    connect(mTracepointLogView, qOverload<const QString &>(&TracepointLogView::exportToFile), mTracepointLogModel,
            &TracepointLogModel::exportToFile);
    connect(mTracepointLogView, &TracepointLogView::clearTracepoints, mTracepointLogModel, &TracepointLogModel::clear);
    connect(mTracepointLogView, &TracepointLogView::jumpTo, this,
            [this](const QString &file, int line) { jumpTo(file, line); });
    if (groups)
        connect(mTracepointLogView, &TracepointLogView::addGroup, groups,
                qOverload<const QString &, const ProcessRankSet &>(&KyrProcessGroupWidget::addGroup));

    mTracepointLogDock = createFeatureDock(QStringLiteral("mTracepointLogDock"), tr("Tracepoint Output"));
    // The panel gets the text filter as well as the view, so that it can work on the same filter
    // the view reads from.
    mTracepointLogDock->setWidget(new TracepointLogPanel(mTracepointLogDock, mTracepointLogView, textFilter));
    mTracepointLogDock->setEnabled(false);

    if (MainWindow *window = shellWindow()) {
        for (FeatureDockWidget *dock : {mTracepointDock, mTracepointLogDock}) {
            if (ioDock())
                window->tabifyDockWidget(ioDock(), dock);
            else
                window->addDockWidget(Qt::BottomDockWidgetArea, dock);
        }
    }
}

// Registering the log with OfflineSupport has a counterpart in detachOfflineSupport(), which
// removes it again. As the dock owns the view, the log has to be removed before the dock is
// destroyed, or a pointer to a deleted view would stay registered.
void KyrMainGUI::createLogbookDock()
{
    mLogbookDockWidget = createFeatureDock(QStringLiteral("mLogbookDockWidget"), tr("Logbook"));
    mLogbookDockWidget->setEnabled(false);
    mLogbookView = new LogbookView(0, mLogbookDockWidget, projectFilesIndex());
    // Fed the session's events when a user watches it, and when an unattended
    // run writes its log, which every one does (under a default name when
    // the command line gives none): so in every run. The dock keeps owning
    // the view.
    OfflineSupport::instance()->registerLog(mLogbookView);
    // jumpTo() is overloaded, and the lambda selects the form with file and line; the jump to a
    // function has a method of its own and connects directly.
    connect(mLogbookView, &LogbookView::jumpToFileLine, this, [this](const QString &file, int line) { jumpTo(file, line); });
    connect(mLogbookView, &LogbookView::jumpToFunction, this, &MainGUI::jumpToIdentifier);
    // The logbook view is not used as the dock's content itself; widget() supplies the part that
    // is displayed.
    mLogbookDockWidget->setWidget(mLogbookView->widget());
    if (MainWindow *window = shellWindow()) {
        if (ioDock())
            window->tabifyDockWidget(ioDock(), mLogbookDockWidget);
        else
            window->addDockWidget(Qt::BottomDockWidgetArea, mLogbookDockWidget);
    }
}
