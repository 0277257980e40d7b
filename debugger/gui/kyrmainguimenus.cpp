// The debugger's menus: "&File", the shared Edit and View menus,
// "&Control", "&Tools", "&Window" with one toggle per dock, and the shared
// Help menu, from left to right.

#include "debugger/gui/kyrmaingui.h"

#include "debugger/gui/filemenu.h"
#include "debugger/gui/kyrrun.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "gui/featuredockwidget.h"
#include "gui/morphable.h"
#include "gui/toggleaction.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// The menu bar is put together here, and its order comes from the order of insertion: Control and
// then Tools are each placed just before the Window menu's action, so they end up side by side
// with Control on the left. Tools entries come from a static table and Window entries from a local
// one. Both leave their actions in lists, mToolsActions and mWindowToggles, that the about-to-show
// handlers later read by position, so a table row cannot move without its enum entry.
struct ToolsEntry
{
    // Kept untranslated: QT_TRANSLATE_NOOP only marks the string for extraction, and
    // createToolsMenu() looks it up with tr() when the menu is built.
    const char *text;
    // A plain function pointer is enough because the lambdas capture nothing; the window comes in
    // as the argument, which lets the table be a static constant.
    void (*open)(KyrMainGUI *gui);
};

// In menu order, each with what its action opens or toggles.
const ToolsEntry kToolsEntries[KyrMainGUI::ToolsActionCount] = {
    {QT_TRANSLATE_NOOP("KyrMainGUI", "&Multi-Dimensional Array Viewer"), [](KyrMainGUI *gui) { gui->openMDArrayViewer(); }},
    {QT_TRANSLATE_NOOP("KyrMainGUI", "P&rocess Details"), [](KyrMainGUI *gui) { gui->toggleProcessDetails(); }},
    {QT_TRANSLATE_NOOP("KyrMainGUI", "Message &Queues"), [](KyrMainGUI *gui) { gui->toggleMessageQueueDialog(); }},
    {QT_TRANSLATE_NOOP("KyrMainGUI", "&Current Memory Usage"), [](KyrMainGUI *gui) { gui->openMemoryUsageDialog(); }},
    {QT_TRANSLATE_NOOP("KyrMainGUI", "&Overall Memory Stats"), [](KyrMainGUI *gui) { gui->openMemoryStatistics(); }},
    {QT_TRANSLATE_NOOP("KyrMainGUI", "Cross-&Process Comparison"), [](KyrMainGUI *gui) { gui->toggleCPC(); }},
    {QT_TRANSLATE_NOOP("KyrMainGUI", "Cross-&Thread Comparison"), [](KyrMainGUI *gui) { gui->toggleCTC(); }},
    {QT_TRANSLATE_NOOP("KyrMainGUI", "Open &Logbook"), [](KyrMainGUI *gui) { gui->openLogbookWindow(); }},
    {QT_TRANSLATE_NOOP("KyrMainGUI", "&Disassemble"), [](KyrMainGUI *gui) { gui->openDisassemblyWindow(); }},
};

} // namespace

void KyrMainGUI::createMenus()
{
    // Goes first: the two menus below are inserted before mWindowMenuBarAction, and with a null
    // action there Qt would append them at the right end instead.
    MainGUI::createMenus();
    createControlMenu();
    createToolsMenu();
}

void KyrMainGUI::createFileMenu(KyrConfig *config)
{
    Q_UNUSED(config);
    // The shared controller has no File menu of its own to add first: the
    // debugger's replaces it.
    QMenu *menu = new QMenu(tr("&File"), mainWindow());
    menu->setObjectName(QStringLiteral("FileMenu"));
    // Two members share this name. The base class's holds the QMenu, while the unqualified
    // mFileMenu below is this class's and holds the FileMenu that fills it.
    MainGUI::mFileMenu = menu;
    mFileMenuBarAction = mainWindow()->menuBar()->addMenu(menu);
    mFileMenu = new FileMenu(menu, this, mainWindow());

    connect(this, &MainGUI::sessionTerminated, mFileMenu, &FileMenu::sessionFinished);
    connect(this, &MainGUI::sessionInitiating, mFileMenu, &FileMenu::sessionInitiating);
    connect(this, &MainGUI::sessionStartupComplete, mFileMenu, &FileMenu::sessionStarted);
    // The cast gives null if the run dialog does not exist yet or is of another type, and the File
    // menu then never hears of it showing or hiding; the dialog has to be created before this
    // runs.
    if (auto *run = qobject_cast<KyrRun *>(mRunDialog)) {
        connect(run, &KyrRun::showing, mFileMenu, &FileMenu::runDialogShowing);
        connect(run, &KyrRun::hiding, mFileMenu, &FileMenu::runDialogHiding);
    }
}

void KyrMainGUI::createControlMenu()
{
    QMenu *menu = processControlMenu();
    if (!menu)
        return;
    menu->setTitle(tr("&Control"));
    mControlMenuAction = mainWindow()->menuBar()->insertMenu(mWindowMenuBarAction, menu);
}

void KyrMainGUI::createToolsMenu()
{
    mToolsMenu = new QMenu(tr("&Tools"), mainWindow());
    mToolsMenu->setObjectName(QStringLiteral("ToolsMenu"));
    connect(mToolsMenu, &QMenu::aboutToShow, this, &MainGUI::toolsMenuAboutToShow);
    mToolsMenuAction = mainWindow()->menuBar()->insertMenu(mWindowMenuBarAction, mToolsMenu);
    // The list's positions must equal the table's, so a second build starts from an empty list.
    mToolsActions.clear();
    for (const ToolsEntry &entry : kToolsEntries) {
        QAction *action = mToolsMenu->addAction(tr(entry.text));
        // The pointer is copied out of the entry into the lambda. The signal is triggered, not
        // toggled: toolsMenuAboutToShow() sets check marks from code, and that must not open or
        // close the dialogs.
        connect(action, &QAction::triggered, this, [this, open = entry.open] { open(this); });
        mToolsActions << action;
    }
}

void KyrMainGUI::createToolWindowMenu(KyrConfig *config)
{
    Q_UNUSED(config);
    // Creates mWindowMenu, which the lines below add to.
    createWindowMenu();
    mFocusControlsAction = mWindowMenu->addAction(tr("Foc&us Controls"));
    mFocusControlsAction->setCheckable(true);
    // Unlike triggered, toggled also fires when setChecked() changes the state from code, so the
    // refresh in windowMenuAboutToShow() can reach this slot too.
    connect(mFocusControlsAction, &QAction::toggled, this, &KyrMainGUI::toggleGroupFocusControls);
    addWindowToggles();
}

namespace {

QString secondLetterMnemonic(const QString &text)
{
    // "Threads" becomes "T&hreads"; a text of one letter has no second, so "T" becomes "&T".
    return text.size() < 2 ? QLatin1Char('&') + text : text.left(1) + QLatin1Char('&') + text.mid(1);
}

} // namespace

void KyrMainGUI::addWindowToggles()
{
    struct Toggle
    {
        QWidget *widget;
        QString text; // null: the widget's window title
        // Only the state at creation; windowMenuAboutToShow() works it out again each time the
        // menu opens.
        bool enabled;
    };
    const bool layoutShown = !isWelcomePageShowing();
    const bool breakpointsShown = layoutShown && !Morphable::isCoreMode();
    // The rows follow the order of the WindowMenuToggle enum. A row too many does not compile, but
    // a missing one would silently leave a null entry at the end and shift the positions after the
    // gap.
    const Toggle toggles[WindowToggleCount] = {
        {groupDockWidget(), QString(), layoutShown},
        // Its mnemonic is the term's second letter: the first ("T") is
        // Take Screenshot's.
        {threadDockWidget(), secondLetterMnemonic(Nomenclature::threadsTerm(true, true, false, true)),
         layoutShown && Morphable::focusMode() != 0},
        {gpuThreadDockWidget(), QString(), layoutShown},
        {mBreakpointDock, tr("&Breakpoints"), breakpointsShown},
        {mWatchpointDock, tr("&Watchpoints"), breakpointsShown},
        {mTracepointDock, tr("Tra&cepoints"), breakpointsShown},
        {mTracepointLogDock, tr("Tracepoint &Output"), breakpointsShown},
        {mLogbookDockWidget, tr("Lo&gbook"), breakpointsShown},
        {mParallelStackViewDock, tr("&Parallel Stack View"), layoutShown},
        {mLocalsDock, tr("&Local Variables"), layoutShown},
        {mCurrentLineDock, tr("Current Line(s) &Variables"), layoutShown},
        {mStackDock, tr("Current &Stack"), layoutShown},
        {mEvaluateDock, tr("&Evaluate Expressions"), layoutShown},
        {mProjectFilesDock, tr("Pro&ject Files"), layoutShown},
        {mModulesDock, tr("&Fortran Modules"), layoutShown && mFortranModulesAvailable},
        {kernelProgressWidget(), QString(), layoutShown},
        {mGpuDeviceDock, tr("GPU &Devices"), layoutShown},
        {mRegistersDock, tr("&Registers"), layoutShown},
        {rawCommandWidget(), tr("Raw Co&mmand"), layoutShown && isSessionActive()},
    };
    mWindowToggles.clear();
    for (const Toggle &toggle : toggles) {
        auto *action = new ToggleAction(mWindowMenu, toggle.widget, toggle.text, toggle.enabled);
        mWindowMenu->addAction(action);
        mWindowToggles << action;
    }
}
