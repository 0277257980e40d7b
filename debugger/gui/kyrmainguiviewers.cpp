// The debugger's auxiliary viewers, the docks that follow the session's
// state (core files, watchpoints, GPU and CUDA debugging), and the window
// layout saved into the configuration when the main window closes.

#include "debugger/gui/kyrmaingui.h"

#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"
#include "debugger/gui/arrays/mdarrayactor.h"
#include "debugger/gui/control/coredialog.h"
#include "debugger/gui/control/pausequery.h"
#include "debugger/gui/gpu/kernelprogressview.h"
#include "debugger/gui/kyrrun.h"
#include "debugger/gui/logbook/logbookcomparewindow.h"
#include "debugger/gui/memory/memorystatistics.h"
#include "debugger/gui/memory/memoryusagedialog.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/variables/kyrcurrentlineview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/variableview.h"
#include "debugger/model/vprocess.h"
#include "gui/featuredockwidget.h"
#include "gui/mainwindow.h"
#include "gui/morphable.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "protocol/replies/positionresponse.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QTreeView>
#include <QUrl>

namespace {

// Opens the auxiliary viewer windows, shows or hides docks as the kind of session changes, and
// saves the window layout on close. Starting on core files lends the Run dialog's program and
// process count to the session, and a flag shared with the give-back step guards the saved
// originals. Core and watchpoint visibility is remembered so that only real changes reach the
// docks, whereas GPU and CUDA visibility is applied on each call. Viewers that need stopped
// processes ask for a pause first and return null when they don't get it.
int nameColumnWidth(QWidget *widget)
{
    // The cast gives null for a missing widget as well as for one that isn't a tree, so both yield
    // 0. Section 0 is a logical index, so the width follows the first model column even if the
    // user has dragged it elsewhere.
    auto *view = qobject_cast<QTreeView *>(widget);
    return view ? view->header()->sectionSize(0) : 0;
}

} // namespace

void KyrMainGUI::openLogbookWindow()
{
    if (LogbookCompareWindow *window = logbookCompareWindow()) {
        window->showRHSLogbook(false);
        window->show();
        window->raise();
    }
}

void KyrMainGUI::openCoreFileDialogAccepted(const QString &application, const QStringList &cores)
{
    auto *run = qobject_cast<KyrRun *>(mRunDialog);
    KyrConfig *config = KyrConfig::instance();
    // The session runs with the core's executable and one process per core
    // file; the Run dialog gets its own back before it is shown again.
    if (!mRunLentToCore && config && run) {
        // These reads must come before the setters below overwrite the dialog. With program A on 4
        // processes, opening two cores of B saves A and 4; opening three cores of C next skips
        // this block, so A and 4 are still what comes back, not B and 2.
        mRunProgramBeforeCore = run->application();
        mRunProcessesBeforeCore = run->numProcesses();
        mRunLentToCore = true;
    }
    mLastCoreExecutable = application;
    if (run)
        run->setApplication(application);
    if (config)
        config->setApplicationPath(application);
    if (mCoreDialog)
        mCoreDialog->setCores(cores);
    if (config) {
        // Two files core.1 and core.2 are stored as "core.1:core.2", and the process count below
        // becomes 2.
        config->setCoreFile(cores.join(QLatin1Char(':')));
        config->setCoreModeEnabled(true);
    }
    if (run)
        run->setNumProcesses(cores.size());
    // Starts last, once the configuration, the Run dialog and the core dialog all describe the
    // core session.
    doStartSession(false);
}

// Undoes the loan made when core files were opened. Without a loan it does nothing, and the flag
// is cleared at once, so a second call can't overwrite a program the user has chosen since.
void KyrMainGUI::giveBackRunProgram()
{
    if (!mRunLentToCore)
        return;
    mRunLentToCore = false;
    if (KyrConfig *config = KyrConfig::instance())
        config->setApplicationPath(mRunProgramBeforeCore);
    if (auto *run = qobject_cast<KyrRun *>(mRunDialog)) {
        run->setApplication(mRunProgramBeforeCore);
        // A saved count of zero or less is not put back; the dialog then keeps the count it has.
        if (mRunProcessesBeforeCore > 0)
            run->setNumProcesses(mRunProcessesBeforeCore);
    }
}

void KyrMainGUI::raiseDefaultDocks()
{
    // Order matters for docks that share a tab group: the last one raised ends up in front, so the
    // stack view covers the I/O dock when the two are tabbed together.
    for (QDockWidget *dock : std::initializer_list<QDockWidget *>{mIODock, mParallelStackViewDock, mCurrentLineDock})
        if (dock)
            dock->raise();
    fitFirstSessionLayout();
}

QString KyrMainGUI::selectedExpression(QWidget *widget)
{
    // The class is matched by its meta-object name, which also accepts subclasses. The static cast
    // below relies on that match, so VariableView must remain an item view.
    if (widget && widget->inherits("VariableView")) {
        const QModelIndex current = static_cast<QAbstractItemView *>(widget)->currentIndex();
        // Column 0 is read whichever cell is current: with the cursor in row 3, column 1, the text
        // comes from row 3, column 0. No current cell gives an empty string.
        return current.isValid() ? current.sibling(current.row(), 0).data().toString() : QString();
    }
    return MainGUI::selectedExpression(widget);
}

void KyrMainGUI::onFileSaved(const QString &fileName)
{
    if (mBreakpointModel)
        mBreakpointModel->fileSaved(fileName);
}

bool KyrMainGUI::onMainWindowAboutToClose()
{
    // The base class can refuse the close; returning here leaves docks and configuration
    // untouched. Past this point the close is always allowed, even when nothing can be saved.
    if (!MainGUI::onMainWindowAboutToClose())
        return false;
    if (mGroupDockWindow)
        mGroupDockWindow->setWindowTitle(tr("Process Groups"));
    const bool interactive = m_parser && m_parser->isInteractive();
    // Closed from the start page, the window holds its docks and tool bars
    // hidden: they come back as the user had them before the layout is
    // saved, and before the feature docks take the user's own choice again.
    MainWindow *shell = shellWindow();
    if (interactive && shell && shell->areDocksSuspended())
        shell->restoreDocksAndToolBars();
    FeatureDockWidget::restoreAllUserVisibility();
    if (!interactive)
        return true;
    // Lets the pending show and layout events from the restores above take effect before the state
    // and size are read. User input stays queued, so a click can't change the window halfway
    // through.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    KyrConfig *config = KyrConfig::instance();
    QMainWindow *window = mainWindow();
    if (!config || !window)
        return true;
    // Qt's restoreState rejects a state whose version differs, so the reader must pass 310 too.
    // Percent-encoding turns the binary state into plain ASCII, a zero byte becoming "%00", so the
    // conversion to a string below loses nothing.
    const QByteArray state = window->saveState(310).toPercentEncoding(QByteArray(), QByteArray(), '%');
    config->setDockWindows(QString::fromLocal8Bit(state));
    config->setWindowSize(window->size());
    config->setCurrentLineVariablesNameWidth(nameColumnWidth(currentLineViewWidget()));
    config->setLocalVariablesNameWidth(nameColumnWidth(localsViewWidget()));
    return true;
}

void KyrMainGUI::onDoneTraceChanges()
{
    mTraceChangesDone = true;
}

void KyrMainGUI::onEntryPointFound(Command *command, Response *response)
{
    Q_UNUSED(command);
    // A reply of another type, or a null one, casts to null and leaves the file name empty, in
    // which case the index keeps its present entry point.
    const auto *position = dynamic_cast<const PositionResponse *>(response);
    const QString file = position ? position->file() : QString();
    if (!file.isEmpty() && mProjectFilesIndex)
        mProjectFilesIndex->setEntryPointFiles(QStringList{file});
}

// Hides these docks in core mode and brings them back outside it. A repeated call with the same
// mode returns early, and a dock that doesn't exist yet is passed over, so the docks need to be
// built before the mode changes.
void KyrMainGUI::morphCoreMode(bool coreMode)
{
    if (coreMode == mCoreModeShown)
        return;
    for (FeatureDockWidget *dock :
         {mBreakpointDock, mTracepointDock, mTracepointLogDock, mLogbookDockWidget, mIODock})
        if (dock)
            dock->changeVisibility(!coreMode);
    mCoreModeShown = coreMode;
}

void KyrMainGUI::morphWatchpointsAvailable(bool available)
{
    if (available == mWatchpointsShown)
        return;
    mWatchpointsShown = available;
    if (mWatchpointDock)
        mWatchpointDock->changeVisibility(available);
}

void KyrMainGUI::morphGpuDebugging(bool gpuDebugging)
{
    if (auto *shell = qobject_cast<MainWindow *>(mainWindow()))
        if (mGpuDeviceDock)
            shell->setWidgetVisible(mGpuDeviceDock, gpuDebugging);
    if (QWidget *progress = kernelProgressWidget())
        progress->setVisible(gpuDebugging);
}

void KyrMainGUI::morphCudaDebugging(bool cudaDebugging)
{
    auto *shell = qobject_cast<MainWindow *>(mainWindow());
    auto *dock = qobject_cast<QDockWidget *>(gpuThreadDockWidget());
    if (!shell || !dock)
        return;
    VProcess *current = VProcess::current();
    // All three conditions must hold, otherwise the dock is hidden. The result reflects the
    // process that is current at the time of the call.
    shell->setWidgetVisible(dock, cudaDebugging && current && current->hasGpuThreads());
}

MDArrayActor *KyrMainGUI::openMDArrayViewer(const QString &expression)
{
    PauseQuery query(mainWindow());
    // An empty expression opens a blank viewer without pausing anything; otherwise a pause that
    // isn't obtained means no viewer.
    if (!expression.isEmpty() && !query.pauseCurrentProcess())
        return nullptr;
    QString text = expression;
    // In C a subscript binds tighter than a leading star, so "*p" becomes "(*p)" to make a
    // subscript placed after it apply to the dereferenced value.
    if (text.startsWith(QLatin1Char('*')))
        text = QLatin1Char('(') + text + QLatin1Char(')');
    auto *actor = new MDArrayActor(mainWindow(), text);
    connect(actor, &MDArrayActor::launchAssistant, this,
            static_cast<void (MainGUI::*)(const QString &)>(&MainGUI::launchAssistant));
    connect(this, &MainGUI::sessionTerminating, actor, &MDArrayActor::sessionTerminating);
    connect(actor, &MDArrayActor::compareAcrossProcesses, this, &KyrMainGUI::sendExpressionToCPC);
    actor->show();
    return actor;
}

MemoryStatistics *KyrMainGUI::openMemoryStatistics()
{
    PauseQuery query(mainWindow());
    if (!query.pauseCurrentGroup())
        return nullptr;
    auto *window = new MemoryStatistics(mainWindow());
    connect(window, &MemoryStatistics::launchAssistant, this,
            static_cast<void (MainGUI::*)(const QString &)>(&MainGUI::launchAssistant));
    window->show();
    mMemoryStatisticsWindows.append(window);
    // The first refresh comes after the window is shown, connected and listed.
    window->refreshData();
    return window;
}

MemoryUsageDialog *KyrMainGUI::openMemoryUsageDialog()
{
    PauseQuery query(mainWindow());
    if (!query.pauseCurrentGroup())
        return nullptr;
    auto *dialog = new MemoryUsageDialog(mainWindow());
    // The lambda hands on just the file and line, and having this object as context ends the
    // connection when it is destroyed.
    connect(dialog, &MemoryUsageDialog::jump, this,
            [this](const QString &file, int line) { jumpTo(file, line); });
    connect(dialog, &MemoryUsageDialog::launchAssistant, this,
            static_cast<void (MainGUI::*)(const QString &)>(&MainGUI::launchAssistant));
    connect(dialog, &MemoryUsageDialog::sendExpressionToCTC, this, &KyrMainGUI::sendExpressionToCTC);
    connect(dialog, &MemoryUsageDialog::sendExpressionToCPC, this, &KyrMainGUI::sendExpressionToCPC);
    dialog->show();
    mMemoryUsageDialogs.append(dialog);
    dialog->refreshData();
    return dialog;
}
