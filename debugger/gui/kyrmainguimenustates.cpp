// The Tools and Window menus follow the session each time they open, and
// the dock layout goes back to the default on request.

#include "debugger/gui/kyrmaingui.h"

#include "config/kyrconfig.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrprocessdetails.h"
#include "debugger/gui/variables/cpcactor.h"
#include "gui/featuredockwidget.h"
#include "gui/mainwindow.h"
#include "gui/morphable.h"
#include "gui/toggleaction.h"

#include <QAction>
#include <QMainWindow>

namespace {

// Positions of the Tools menu's entries and of the Window menu's toggles,
// in the order the menus are built.
enum ToolsMenuEntry {
    // Each value is an index into mToolsActions and so must match the row of kToolsEntries:
    // ToolsArrayViewer is 0 and the "&Disassemble" row, the ninth, is 8. An entry added to one
    // list alone would make the handler below enable or check the wrong action.
    ToolsArrayViewer,
    ToolsProcessDetails,
    ToolsMessageQueues,
    ToolsMemoryUsage,
    ToolsMemoryStats,
    ToolsProcessComparison,
    ToolsThreadComparison,
    ToolsLogbook,
    ToolsDisassemble,
};

enum WindowMenuToggle {
    // Indexes into mWindowToggles, in the row order of addWindowToggles(): the group dock is 0 and
    // the raw command, the nineteenth row, is 18.
    ToggleGroupDock,
    ToggleThreadDock,
    ToggleGpuThreadDock,
    ToggleBreakpoints,
    ToggleWatchpoints,
    ToggleTracepoints,
    ToggleTracepointOutput,
    ToggleLogbookDock,
    ToggleParallelStacks,
    ToggleLocals,
    ToggleCurrentLine,
    ToggleCurrentStack,
    ToggleEvaluate,
    ToggleProjectFiles,
    ToggleFortranModules,
    ToggleKernelProgress,
    ToggleGpuDevices,
    ToggleRegisters,
    ToggleRawCommand,
};

bool memoryDebuggingOn()
{
    KyrConfig *config = KyrConfig::instance();
    if (!config)
        return false;
    // The temporary "disabled" wins over both ways of being enabled: with the setting on and the
    // temporary disable also on, the answer is false.
    return (config->memoryDebuggingEnabled() || config->memoryDebuggingTemporarilyEnabled())
        && !config->memoryDebuggingTemporarilyDisabled();
}

} // namespace

void KyrMainGUI::toolsMenuAboutToShow()
{
    MainGUI::toolsMenuAboutToShow();
    // The menu can open before its actions exist; at() needs a valid index, so nothing is touched
    // until the list is full.
    if (mToolsActions.size() < ToolsActionCount)
        return;
    // Most entries need a running session behind a visible layout, so the welcome page alone is
    // enough to grey them out.
    const bool live = !isWelcomePageShowing() && isSessionActive();
    const bool multi = Morphable::isMultiProcess();
    const bool single = Morphable::isSingleProcessMode();
    CPCActor *comparison = cpcActor();
    // The two comparisons share one window, so being visible is not enough to check an entry; the
    // mode below decides which of the two gets the mark.
    const bool comparing = comparison && comparison->isVisible();
    const auto set = [this](int index, bool enabled) { mToolsActions.at(index)->setEnabled(enabled); };
    const auto check = [this](int index, bool checked) {
        QAction *action = mToolsActions.at(index);
        // The actions are built as plain ones, so each becomes checkable before its mark is set. A
        // click flips the mark by itself, and setting it here on each opening brings it back in
        // line with the window.
        action->setCheckable(true);
        action->setChecked(checked);
    };

    set(ToolsArrayViewer, live);
    set(ToolsProcessDetails, live);
    check(ToolsProcessDetails, mProcessDetails && mProcessDetails->isVisible());
    // Single-process mode hides the entry altogether; otherwise it stays visible and is merely
    // greyed out while there is no live multi-process session.
    mToolsActions.at(ToolsMessageQueues)->setVisible(!single);
    set(ToolsMessageQueues, live && multi);
    check(ToolsMessageQueues, mMessageQueueDialog && mMessageQueueDialog->isVisible());
    set(ToolsMemoryUsage, live && memoryDebuggingOn());
    set(ToolsMemoryStats, live && memoryDebuggingOn());
    set(ToolsProcessComparison, !single && live && multi);
    // Mode 0 is the comparison across processes, mode 1 the one across threads.
    check(ToolsProcessComparison, comparing && comparison->mode() == 0);
    set(ToolsThreadComparison, live);
    check(ToolsThreadComparison, comparing && comparison->mode() == 1);
    set(ToolsDisassemble, live);
}

void KyrMainGUI::windowMenuAboutToShow()
{
    MainGUI::windowMenuAboutToShow();
    // Same guard as for the Tools menu: the indexes below are valid only once the full set of
    // toggles has been added.
    if (mWindowToggles.size() < WindowToggleCount)
        return;
    const bool layout = !isWelcomePageShowing();
    const bool core = Morphable::isCoreMode();
    const auto toggle = [this](int index) { return mWindowToggles.at(index); };

    if (mFocusControlsAction) {
        mFocusControlsAction->setVisible(!core);
        if (!core) {
            // The mark follows the group window's real state. If it differs from the action's,
            // setChecked() emits toggled and so runs toggleGroupFocusControls().
            if (mGroupDockWindow)
                mFocusControlsAction->setChecked(mGroupDockWindow->isFocusControlsVisible());
            mFocusControlsAction->setEnabled(layout);
        }
    }
    // Core mode leaves the group toggle as it was; in other modes it shows only with several
    // processes.
    if (!core) {
        const bool multi = Morphable::isMultiProcess();
        toggle(ToggleGroupDock)->setVisible(multi);
        toggle(ToggleGroupDock)->setEnabled(multi && layout);
    }
    // Focus mode 0 is the group focus, where there is no single process whose threads could be
    // listed.
    toggle(ToggleThreadDock)->setEnabled(layout && Morphable::focusMode() != 0);
    toggle(ToggleGpuThreadDock)->setVisible(Morphable::isCudaDebugging());
    for (int index : {ToggleBreakpoints, ToggleWatchpoints, ToggleTracepoints, ToggleTracepointOutput, ToggleLogbookDock})
        toggle(index)->setEnabled(layout && !core);
    for (int index : {ToggleParallelStacks, ToggleLocals, ToggleCurrentLine, ToggleCurrentStack, ToggleEvaluate, ToggleProjectFiles, ToggleFortranModules})
        toggle(index)->setEnabled(layout);
    const bool gpu = Morphable::isGpuDebugging();
    for (int index : {ToggleKernelProgress, ToggleGpuDevices}) {
        toggle(index)->setVisible(gpu);
        toggle(index)->setEnabled(gpu && layout);
    }
    toggle(ToggleRegisters)->setEnabled(layout);
    toggle(ToggleRawCommand)->setEnabled(layout && isSessionActive());
    for (ToggleAction *action : qAsConst(mWindowToggles))
        action->updateChecked();
}

// Does nothing when the View menu opens, and unlike the two handlers above passes nothing on to
// MainGUI.
void KyrMainGUI::viewMenuAboutToShow() {}

void KyrMainGUI::resetWindowLayout()
{
    QMainWindow *window = mainWindow();
    if (!window)
        return;
    // restoreState() also brings back which docks were visible when the layout was stored. Whether
    // groups and threads are shown is noted first and put back afterwards, so a reset moves these
    // docks without opening or closing them.
    const bool groupsShown = mGroupDockWindow && mGroupDockWindow->isVisible();
    const bool threadsShown = threadDockWidget() && threadDockWidget()->isVisible();
    const QString title = mGroupDockWindow ? mGroupDockWindow->windowTitle() : QString();

    // The stored layout names the dock by this title.
    if (mGroupDockWindow)
        mGroupDockWindow->setWindowTitle(tr("Process Groups"));
    // The number is a layout version: it must equal the one given to saveState() for
    // mDefaultLayout, or Qt refuses the data and leaves the layout unchanged.
    window->restoreState(mDefaultLayout, 310);
    if (mGroupDockWindow) {
        mGroupDockWindow->setWindowTitle(title);
        mGroupDockWindow->setVisible(groupsShown);
    }
    if (QWidget *threads = threadDockWidget())
        threads->setVisible(threadsShown);

    FeatureDockWidget::updateAllUserVisibility();
    // The restored state may show GPU docks that do not fit this session, so their visibility is
    // set again from the current debugging mode.
    if (auto *shell = qobject_cast<MainWindow *>(window)) {
        if (auto *gpuThreads = qobject_cast<QDockWidget *>(gpuThreadDockWidget()))
            shell->setWidgetVisible(gpuThreads, Morphable::isCudaDebugging());
        if (mGpuDeviceDock)
            shell->setWidgetVisible(mGpuDeviceDock, Morphable::isGpuDebugging());
    }
    applyNameColumnWidth(localsViewWidget(), -1);
    applyNameColumnWidth(currentLineViewWidget(), -1);
}
