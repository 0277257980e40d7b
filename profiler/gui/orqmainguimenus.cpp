// The profiler's menus: its own "&File" menu, the view-mode and detail
// entries of "&View", the "&Metrics" menu of the metric view, one toggle
// per profiler dock in "&Window", and what each of them enables before it
// opens. Nearly every profiler entry is usable only while a profile is
// explored.

#include "profiler/gui/orqmaingui.h"

#include "config/kyrconfig.h"
#include "debugger/model/vsystem2.h"
#include "gui/featuredockwidget.h"
#include "gui/multiwidgettoggleaction.h"
#include "gui/rundialog.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/toggleaction.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/orqfilemenu.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/source/lineinformationwidget.h"
#include "profiler/gui/source/torsamptableswidget.h"
#include "profiler/workflow/orqworkflow.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

// Builds the profiler's menu entries on top of those of MainGUI and keeps their states in step
// with mExploring, the flag that nearly all of this code reads. The creation methods set starting
// states, so menus made while a profile is already explored come up usable. When the View or
// Window menu is about to open, its handler works the states out again from the selection, the
// profile and the docks, so changes between two openings need no signal. User requests to load,
// close or quit first pass the editor's question about modified files and only then go on to the
// loading, explore phase or application code.
void OrqMainGUI::createMenus()
{
    MainGUI::createMenus();
    if (mMetricsMenu) {
        mMetricsMenu->setTitle(tr("&Metrics"));
        // insertMenu() puts the menu directly before the given action, so Metrics stands next to
        // Window. The returned action is kept because the title in the menu bar is enabled and
        // disabled through it.
        mMetricsMenuAction = mainWindow()->menuBar()->insertMenu(mWindowMenuBarAction, mMetricsMenu);
        mMetricsMenuAction->setEnabled(mExploring);
    }
}

void OrqMainGUI::createFileMenu(KyrConfig *config)
{
    // Without a configuration the menu is built as for a normal launch.
    const bool expressLaunch = config && config->expressLaunchMode();
    mOrqFileMenu = new OrqFileMenu(this, expressLaunch, mainWindow());
    // One object under two members: mFileMenu is the general handle, while mOrqFileMenu gives
    // access to the profiler's own slots. Both are set before installFileMenu(), which is given no
    // menu as argument.
    mFileMenu = mOrqFileMenu;
    connect(this, &MainGUI::sessionTerminated, mOrqFileMenu, &OrqFileMenu::sessionFinished);
    connect(this, &MainGUI::sessionInitiating, mOrqFileMenu, &OrqFileMenu::sessionInitiating);
    connect(this, &MainGUI::sessionStartupComplete, mOrqFileMenu, &OrqFileMenu::sessionStarted);
    connect(this, &OrqMainGUI::explorePhaseStarted, mOrqFileMenu, &OrqFileMenu::explorePhaseStarted);
    connect(this, &OrqMainGUI::explorePhaseFinished, mOrqFileMenu, &OrqFileMenu::explorePhaseFinished);
    connect(this, &OrqMainGUI::loadProfilePhaseStarted, mOrqFileMenu, &OrqFileMenu::loadProfilePhaseStarted);
    connect(this, &OrqMainGUI::loadProfilePhaseFinished, mOrqFileMenu, &OrqFileMenu::loadProfilePhaseFinished);
    // The cast yields null for a missing dialog as well as for one of another type; the file menu
    // then simply hears nothing about a run dialog.
    if (auto *run = qobject_cast<RunDialog *>(mRunDialog)) {
        connect(run, &RunDialog::showing, mOrqFileMenu, &OrqFileMenu::runDialogShowing);
        connect(run, &RunDialog::hiding, mOrqFileMenu, &OrqFileMenu::runDialogHiding);
    }
    installFileMenu();
    // A signal emitted before the connections above is not delivered later, so a menu made in the
    // middle of an explore phase has to be told directly.
    if (mExploring)
        mOrqFileMenu->explorePhaseStarted();
}

void OrqMainGUI::createViewMenu(KyrConfig *config)
{
    // The base entries go in first; addViewMenuEntries() appends, so the profiler's entries land
    // below them.
    MainGUI::createViewMenu(config);
    addViewMenuEntries();
}

void OrqMainGUI::addViewMenuEntries()
{
    mViewMenu->addSeparator();
    mProgramDetailsAction = new QAction(tr("Pro&gram Details"), this);
    connect(mProgramDetailsAction, &QAction::triggered, this, &OrqMainGUI::showMetadataSummary);
    mViewMenu->addAction(mProgramDetailsAction);
    mProcessesAndCoresAction = new QAction(tr("Processes and &Cores"), this);
    connect(mProcessesAndCoresAction, &QAction::triggered, this, &OrqMainGUI::showProcessesAndCoresDialog);
    mViewMenu->addAction(mProcessesAndCoresAction);
    mViewMenu->addSeparator();

    // The three view actions and the regions entry are made with the
    // layout; here they get their menu places and their initial states.
    if (mThreadViewAction)
        mThreadViewAction->setChecked(true);
    for (QAction *action : {mThreadViewAction, mOpenMPViewAction, mMainThreadOnlyViewAction})
        if (action)
            mViewMenu->addAction(action);
    mViewMenu->addSeparator();
    if (mRegionsFocusedViewAction) {
        mRegionsFocusedViewAction->setShortcut(QKeySequence(tr("Ctrl+R")));
        // Usable from its creation; hiding the session widgets disables it
        // and a profile with regions enables it again.
        mRegionsFocusedViewAction->setEnabled(true);
        // The action and the selection follow each other. This does not loop, because setChecked()
        // emits toggled() only on a real change: a click sends true to the selection, whose signal
        // then sets true on an action that is already checked. mSelection must exist by now, as it
        // is an end of both connections.
        connect(mRegionsFocusedViewAction, &QAction::toggled, mSelection,
                [this](bool enabled) { mSelection->setRegionsFocusedTimeGlyphModeEnabled(enabled); });
        connect(mSelection, &ProfilerDataSelection::regionsFocusedTimeGlyphModeChanged, mRegionsFocusedViewAction,
                &QAction::setChecked);
        mViewMenu->addAction(mRegionsFocusedViewAction);
    }
    mViewMenu->addSeparator();
    // The regions entry is left out on purpose of state: it keeps the enabled state set above. For
    // the thread and OpenMP views this is only a start, which viewMenuAboutToShow() narrows by
    // what the profile holds.
    for (QAction *action : {mProgramDetailsAction, mProcessesAndCoresAction, mThreadViewAction, mOpenMPViewAction,
                            mMainThreadOnlyViewAction})
        if (action)
            action->setEnabled(mExploring);
}

void OrqMainGUI::createToolWindowMenu(KyrConfig *config)
{
    MainGUI::createToolWindowMenu(config);
    addWindowToggles();
}

void OrqMainGUI::addWindowToggles()
{
    // The texts are the keys by which windowMenuAboutToShow() later picks the current stack, so
    // the three must differ: inserting an equal key would replace the earlier dock.
    QMap<QString, QWidget *> stacks;
    stacks.insert(mStacksPthreadsText, mParallelStackViewDock);
    stacks.insert(mStacksMainThreadText, mMainThreadOnlyPSVDockWidget);
    stacks.insert(mStacksOpenMPText, mMainThreadStretchedPSVDockWidget);
    mStacksToggle = new MultiWidgetToggleAction(mWindowMenu, stacks, tr("Stacks"), mExploring);
    mWindowMenu->addAction(mStacksToggle);

    // Each row ties a member to its dock and text, and the row order is the menu order. A new row
    // also needs its member in the lists of windowMenuAboutToShow(), or its state stays as
    // created.
    const struct
    {
        ToggleAction **member;
        QWidget *dock;
        QString text;
    } toggles[] = {
        {&mOmpRegionsToggle, mOmpRegionsPSVDockWidget, tr("&OpenMP Regions")},
        {&mProjectFilesToggle, mProjectFilesDock, tr("Pro&ject Files")},
        {&mFunctionsToggle, mFunctionsDockWidget, tr("&Functions")},
        {&mGpuKernelsToggle, mGpuPSVDockWidget, tr("&GPU Kernels")},
        {&mGpuMemoryTransfersToggle, mGpuMemPSVDockWidget, tr("GPU &Memory Transfers")},
        {&mRegionsToggle, mRegionsWidget, tr("&Regions")},
        {&mSelectedLinesToggle, mLineInformationWidget, tr("Selected &Line(s)")},
        {&mTorsampTablesToggle, mTorsampTablesWidget, tr("Torsamp Ta&bles")},
    };
    for (const auto &toggle : toggles) {
        *toggle.member = new ToggleAction(mWindowMenu, toggle.dock, toggle.text, mExploring);
        mWindowMenu->addAction(*toggle.member);
    }
    if (mTakeScreenshotAction)
        mTakeScreenshotAction->setEnabled(mExploring);
}

void OrqMainGUI::viewMenuAboutToShow()
{
    // mProcessesAndCoresAction needs no test of its own, since addViewMenuEntries() makes it
    // together with mProgramDetailsAction.
    if (!mThreadViewAction || !mOpenMPViewAction || !mMainThreadOnlyViewAction || !mSelection
        || !mProgramDetailsAction)
        return;
    ProfilerData *profile = mSelection->profilerData();
    const bool threads = profile && profile->hasThreadActivity();
    // OpenMP needs thread activity too. With threads but no OpenMP, only the OpenMP view is
    // greyed; without threads both are, and the main thread view stays usable.
    const bool openMpPossible = threads && mSelection->hasOmp();
    mProcessesAndCoresAction->setEnabled(mExploring);
    mMainThreadOnlyViewAction->setEnabled(mExploring);
    mProgramDetailsAction->setEnabled(mExploring);
    mThreadViewAction->setEnabled(mExploring && threads);
    mOpenMPViewAction->setEnabled(mExploring && openMpPossible);
}

void OrqMainGUI::windowMenuAboutToShow()
{
    MainGUI::windowMenuAboutToShow();
    // This one test stands for all the toggles: addWindowToggles() makes them together, so the
    // others are used below without a check.
    if (!mStacksToggle)
        return;
    if (mTakeScreenshotAction)
        mTakeScreenshotAction->setEnabled(mExploring);
    // The "Stacks" entry names and toggles the stacks of the view mode.
    const QString stacksText[] = {QString(), mStacksPthreadsText, mStacksOpenMPText, mStacksMainThreadText};
    // The mode is the index into stacksText, whose order must match the mode values. Mode 2, for
    // example, selects mStacksOpenMPText and with it mMainThreadStretchedPSVDockWidget. Mode 0,
    // also used without a selection, keeps the current stack.
    const int mode = mSelection ? int(mSelection->viewMode()) : 0;
    if (mode >= 1 && mode <= 3)
        mStacksToggle->setCurrentWidget(stacksText[mode]);
    mStacksToggle->setEnabled(mExploring);
    // A dock's toggle follows its dock; every dock stays disabled until a
    // profile is explored.
    for (ToggleAction *toggle : {mOmpRegionsToggle, mFunctionsToggle, mGpuKernelsToggle, mGpuMemoryTransfersToggle,
                                 mRegionsToggle, mSelectedLinesToggle, mTorsampTablesToggle})
        toggle->setEnabled(mExploring && toggle->widget() && toggle->widget()->isEnabled());
    mStacksToggle->updateChecked();
    // Unlike the toggles in the loop above, this one does not depend on whether its dock is
    // enabled.
    mProjectFilesToggle->setEnabled(mExploring);
    for (ToggleAction *toggle : {mOmpRegionsToggle, mProjectFilesToggle, mFunctionsToggle, mGpuKernelsToggle,
                                 mGpuMemoryTransfersToggle, mRegionsToggle, mSelectedLinesToggle,
                                 mTorsampTablesToggle})
        toggle->updateChecked();
}

// Opening this menu changes no entry.
void OrqMainGUI::toolsMenuAboutToShow()
{
}

void OrqMainGUI::updateSearchActionsAndMenu()
{
    // The base runs first because its result is partly overridden: two actions follow mExploring
    // alone, while go to line and find keep the base's decision during exploring and are forced
    // off otherwise.
    MainGUI::updateSearchActionsAndMenu();
    for (QAction *action : {mFindInFilesAction, mSwitchHeaderSourceAction})
        if (action)
            action->setEnabled(mExploring);
    if (mExploring)
        return;
    for (QAction *action : {mGotoLineAction, mFindAction})
        if (action)
            action->setEnabled(false);
}

void OrqMainGUI::onUserRequestedLoadProfileFile()
{
    // The question comes before the file dialog, so it has been answered even if the user then
    // chooses no file. Without an editor manager there is nothing to ask, and a refusal leaves
    // everything as it is.
    if (!mEditorManager || mEditorManager->promptToSaveModifiedFiles(QMessageBox::Discard))
        loadProfileFile();
}

void OrqMainGUI::onUserRequestedCloseProfileFile()
{
    if (!mEditorManager || mEditorManager->promptToSaveModifiedFiles(QMessageBox::Discard))
        endExplorePhase(true);
}

void OrqMainGUI::onUserRequestedQuit()
{
    if (!mEditorManager || mEditorManager->promptToSaveModifiedFiles(QMessageBox::Discard))
        QCoreApplication::quit();
}
