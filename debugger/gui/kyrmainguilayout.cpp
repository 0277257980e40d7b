// The debugger window's start-up dialogs (attach, core files, Run To Line),
// the restore of the saved window layout, the debugger's additions to the
// version-control set-up, and the set-up for running the profiler's
// sampler inside a debugger session.

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/kyrsamplerpreloads.h"

#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/control/coredialog.h"
#include "debugger/gui/kyrrun.h"
#include "debugger/model/vsystem2.h"
#include "gui/featuredockwidget.h"
#include "gui/mainwindow.h"
#include "gui/sourceviews/gotoline.h"
#include "gui/vcs/kyrversioncontrolmanager.h"
#include "profiler/replies/orqresponsefactoryplugin.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QLayout>
#include <QMainWindow>
#include <QTabBar>
#include <QTreeView>

namespace {

// The version of the saved window state; a state of another version is
// not applied.
constexpr int kWindowStateVersion = 310;

} // namespace

// ---------------------------------------------------------------------------
// Start-up dialogs
// ---------------------------------------------------------------------------

void KyrMainGUI::createAttachDialog()
{
    mAttachDialog = new AttachDialog(MainWindow::instance(), "AttachDialog", false, Qt::WindowFlags());
    connect(mAttachDialog, &AttachDialog::attachClicked, this, &KyrMainGUI::attachDialogAccepted);
    // The run dialog's own signals carry the attach dialog's showing and
    // hiding to whoever follows the run dialog.
    if (auto *run = qobject_cast<KyrRun *>(mRunDialog)) {
        connect(mAttachDialog, &AttachDialog::showing, run, &KyrRun::showing);
        connect(mAttachDialog, &AttachDialog::hiding, run, &KyrRun::hiding);
        connect(run, &KyrRun::hiding, mAttachDialog, &QWidget::hide);
    }
    if (mRunDialog)
        connect(mAttachDialog, &QDialog::rejected, mRunDialog, &QDialog::rejected);
    connect(mAttachDialog, &AttachDialog::showOptions, this, [this] { showOptions(0, mAttachDialog); });
    connect(mAttachDialog, &AttachDialog::launchAssistant, this, &MainGUI::launchAssistantAutoParent);
    connect(this, &MainGUI::sessionInitiating, mAttachDialog, [this] {
        if (mAttachDialog)
            mAttachDialog->setRunning(true);
    });
    connect(this, &MainGUI::sessionTerminated, mAttachDialog, [this] {
        if (mAttachDialog)
            mAttachDialog->setRunning(false);
    });
    mAttachDialog->setRunning(false);
}

void KyrMainGUI::createCoreDialog()
{
    mCoreDialog = new CoreDialog(MainWindow::instance());
    connect(mCoreDialog, &CoreDialog::openCores, this, &KyrMainGUI::openCoreFileDialogAccepted);
    if (auto *run = qobject_cast<KyrRun *>(mRunDialog)) {
        connect(mCoreDialog, &CoreDialog::showing, run, &KyrRun::showing);
        connect(mCoreDialog, &CoreDialog::hiding, run, &KyrRun::hiding);
        connect(run, &KyrRun::hiding, mCoreDialog, &QWidget::hide);
    }
    if (mRunDialog)
        connect(mCoreDialog, &QDialog::rejected, mRunDialog, &QDialog::rejected);
    connect(mCoreDialog, &CoreDialog::launchAssistant, this, &MainGUI::launchAssistantAutoParent);
    connect(this, &MainGUI::sessionInitiating, mCoreDialog, [this] {
        if (mCoreDialog)
            mCoreDialog->setRunning(true);
    });
    connect(this, &MainGUI::sessionTerminated, mCoreDialog, [this] {
        if (mCoreDialog)
            mCoreDialog->setRunning(false);
    });
    mCoreDialog->setRunning(false);
}

void KyrMainGUI::createRunToLineDialog()
{
    mRunToLineDialog = new GotoLine(mainWindow(), "RunToLine", tr("Run To Line"), tr("Run"));
    connect(mRunToLineDialog, &GotoLine::gotoLine, this, qOverload<int>(&KyrMainGUI::runToLine));
    connect(this, &MainGUI::sessionTerminating, mRunToLineDialog, &GotoLine::clear);
}

// ---------------------------------------------------------------------------
// Window layout
// ---------------------------------------------------------------------------

namespace {

// The tab bar of a dock's tab group: the dock area's bar that holds the
// dock (a main window keeps each tab's dock in the tab's data), else none.
QTabBar *tabBarOf(QMainWindow *window, const QDockWidget *dock)
{
    for (QTabBar *bar : window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        for (int tab = 0; tab < bar->count(); ++tab) {
            if (bar->tabData(tab).value<quintptr>() == reinterpret_cast<quintptr>(dock))
                return bar;
        }
    }
    return nullptr;
}

// The width the tabs of a dock's tab group need to show their titles
// whole; 0 when the dock is not tabbed.
int tabTitlesWidth(QMainWindow *window, const QDockWidget *dock)
{
    const QTabBar *bar = tabBarOf(window, dock);
    return bar ? bar->sizeHint().width() : 0;
}

// The tabs of the window's docks show their titles whole: where a tab
// group's row is too short for them, whatever the layout (restored from an
// earlier session, or narrowed by the user), it scrolls, rather than cut
// the titles to two letters ("St..."). A main window makes the bars of its
// tab groups as it needs them, each eliding; each is set as it is first
// shown.
class DockTabTitlesWhole : public QObject
{
public:
    static constexpr const char *name = "dockTabTitlesWhole";

    DockTabTitlesWhole(QMainWindow *window, QObject *parent) : QObject(parent)
    {
        setObjectName(QLatin1String(name));
        for (QTabBar *bar : window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly))
            keepWhole(bar);
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished) {
            if (auto *bar = qobject_cast<QTabBar *>(static_cast<QChildEvent *>(event)->child()))
                keepWhole(bar);
        }
        return false;
    }

private:
    static void keepWhole(QTabBar *bar)
    {
        bar->setElideMode(Qt::ElideNone);
        bar->setUsesScrollButtons(true);
    }
};

// A dock the window shows: neither hidden nor floating, and not under
// another dock's tab (those lie outside the window).
bool shownInWindow(QMainWindow *window, const QDockWidget *dock)
{
    return !dock->isHidden() && !dock->isFloating() && window->rect().intersects(dock->geometry());
}

// Widens `dock` by up to `missing` with the width that the docks beside it
// in its row (above or below the code view) have beyond their least: the
// docks and their new widths are added to the lists.
void widenInItsRow(QMainWindow *window, QDockWidget *dock, int missing, QList<QDockWidget *> *docks,
                   QList<int> *widths)
{
    const Qt::DockWidgetArea area = window->dockWidgetArea(dock);
    int given = 0;
    for (QDockWidget *other : window->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const bool besideIt = other->geometry().top() < dock->geometry().bottom()
                              && other->geometry().bottom() > dock->geometry().top();
        if (given >= missing || other == dock || !shownInWindow(window, other) || window->dockWidgetArea(other) != area
            || !besideIt)
            continue;
        const int spare = other->width() - qMax(other->minimumSizeHint().width(), other->minimumWidth());
        const int gives = qMin(qMax(0, spare), missing - given);
        if (gives == 0)
            continue;
        given += gives;
        *docks << other;
        *widths << other->width() - gives;
    }
    if (given > 0) {
        *docks << dock;
        *widths << dock->width() + given;
    }
}

// The docks left and right of the code view no wider than they ask, so that
// the code view, the window's main pane, takes the rest of the width; but a
// tabbed one as wide as its tabs' titles where the code view keeps the
// larger part. (The width a dock area first takes is not that of the docks
// tabbed onto it later.) A dock narrower than it asks keeps its width.
// Where a tab group's titles still do not fit (a narrow screen), its tabs
// scroll (DockTabTitlesWhole). On a low screen the docks below the code
// view give it the height they do not ask for.
void fitSideDocks(QMainWindow *window)
{
    // The docks just shown are tabbed once the window has laid them out.
    QCoreApplication::sendPostedEvents(window, QEvent::LayoutRequest);
    if (window->layout())
        window->layout()->activate();
    QList<QDockWidget *> docks;
    QList<int> widths;
    for (QDockWidget *dock : window->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const Qt::DockWidgetArea area = window->dockWidgetArea(dock);
        if (dock->isHidden() || dock->isFloating()
            || (area != Qt::LeftDockWidgetArea && area != Qt::RightDockWidgetArea))
            continue;
        int tabs = tabTitlesWidth(window, dock);
        if (tabs > window->width() / 3)
            tabs = 0;
        const int wanted = qMax(dock->sizeHint().width(), tabs);
        if (dock->width() > wanted || dock->width() < tabs) {
            docks << dock;
            widths << wanted;
        }
    }
    if (!docks.isEmpty())
        window->resizeDocks(docks, widths, Qt::Horizontal);
    // Above and below it, no higher than they ask, where the code view is
    // left lower than they are (a low screen); a tab group as wide as its
    // tabs' titles, where the docks beside it in its row can give it the
    // width (those below the code view: the input and output, breakpoints,
    // stacks and logbook, and in a GPU session the kernels' progress).
    QList<QDockWidget *> rows;
    QList<int> heights;
    QList<QDockWidget *> tabbed;
    QList<int> tabbedWidths;
    const QWidget *central = window->centralWidget();
    for (QDockWidget *dock : window->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        const Qt::DockWidgetArea area = window->dockWidgetArea(dock);
        if (dock->isHidden() || dock->isFloating()
            || (area != Qt::TopDockWidgetArea && area != Qt::BottomDockWidgetArea))
            continue;
        if (central && central->height() < dock->height() && dock->height() > dock->sizeHint().height()) {
            rows << dock;
            heights << dock->sizeHint().height();
        }
        const QTabBar *bar = tabBarOf(window, dock);
        const int missing = bar ? bar->sizeHint().width() - bar->width() : 0;
        if (bar && bar->isVisibleTo(window) && missing > 0 && shownInWindow(window, dock))
            widenInItsRow(window, dock, missing, &tabbed, &tabbedWidths);
    }
    if (!rows.isEmpty())
        window->resizeDocks(rows, heights, Qt::Vertical);
    if (!tabbed.isEmpty())
        window->resizeDocks(tabbed, tabbedWidths, Qt::Horizontal);
    QCoreApplication::sendPostedEvents(window, QEvent::LayoutRequest);
    if (window->layout())
        window->layout()->activate();
}

} // namespace

void KyrMainGUI::restoreWindowSize()
{
    MainGUI::restoreWindowSize();
    QMainWindow *window = mainWindow();
    if (window && !findChild<QObject *>(QLatin1String(DockTabTitlesWhole::name), Qt::FindDirectChildrenOnly))
        new DockTabTitlesWhole(window, this);
    MainWindow *shell = shellWindow();
    auto *groupDock = qobject_cast<QDockWidget *>(groupDockWidget());
    auto *threadDock = qobject_cast<QDockWidget *>(threadDockWidget());
    const bool groupDockVisible = wantedDockVisibility(shell, groupDock);
    const bool threadDockVisible = wantedDockVisibility(shell, threadDock);
    const QString groupDockTitle = groupDock ? groupDock->windowTitle() : QString();
    if (groupDock)
        groupDock->setWindowTitle(tr("Process Groups"));

    if (!m_parser || m_parser->scriptFile().isEmpty())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    mDefaultLayout = window->saveState(kWindowStateVersion);
    mSideDocksToFit = true;
    if (KyrConfig *config = KyrConfig::instance()) {
        const QByteArray state = QByteArray::fromPercentEncoding(config->dockWindows().toLocal8Bit(), '%');
        if (!state.isEmpty()) {
            window->restoreState(state, kWindowStateVersion);
            mSideDocksToFit = false;
        }
        applyNameColumnWidth(currentLineViewWidget(), config->currentLineVariablesNameWidth());
        applyNameColumnWidth(localsViewWidget(), config->localVariablesNameWidth());
    }

    if (groupDock)
        groupDock->setWindowTitle(groupDockTitle);
    if (shell) {
        if (groupDock)
            shell->setWidgetVisible(groupDock, groupDockVisible);
        if (threadDock)
            shell->setWidgetVisible(threadDock, threadDockVisible);
    }
    FeatureDockWidget::updateAllUserVisibility();
}

// The first time the session's docks show, unless the user's saved layout
// placed them: the docks beside the code view get the widths they ask, and
// that layout becomes the one Reset Window Layout goes back to.
void KyrMainGUI::fitFirstSessionLayout()
{
    QMainWindow *window = mainWindow();
    if (!mSideDocksToFit || !window)
        return;
    mSideDocksToFit = false;
    fitSideDocks(window);
    mDefaultLayout = window->saveState(kWindowStateVersion);
}

bool KyrMainGUI::wantedDockVisibility(MainWindow *window, QDockWidget *dock)
{
    if (!dock)
        return false;
    bool known = false;
    const bool wanted = window ? window->wantedVisibility(dock, &known) : false;
    // Not hidden by anyone: it shows once its window does.
    return known ? wanted : !dock->isHidden();
}

void KyrMainGUI::applyNameColumnWidth(QWidget *view, int width)
{
    auto *tree = qobject_cast<QTreeView *>(view);
    if (!tree)
        return;
    const int columnWidth = width == -1 ? tree->width() * 6 / 10 : width;
    tree->header()->resizeSection(0, columnWidth);
}

// ---------------------------------------------------------------------------
// Version control
// ---------------------------------------------------------------------------

void KyrMainGUI::setupVersionControl()
{
    MainGUI::setupVersionControl();
    auto *manager = qobject_cast<KyrVersionControlManager *>(mVersionControlManager);
    if (!manager)
        return;
    connect(this, &MainGUI::sessionStartupComplete, manager, &KyrVersionControlManager::onSessionStartupComplete);
    connect(manager, &KyrVersionControlManager::doneTraceChanges, this, &KyrMainGUI::onDoneTraceChanges);
    connect(manager, &KyrVersionControlManager::traceChangesFailed, this,
            &KyrMainGUI::endSessionDueToTraceChangesFailure, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------
// The profiler's sampler inside a debugger session
// ---------------------------------------------------------------------------

void KyrMainGUI::setupProfilerInDebugger()
{
    if (PreloadsFactory factory = preloadsFactory()) {
        mOrqPreloads = factory(this);
        connect(mOrqPreloads, &KyrSamplerPreloads::startSession, this, &KyrMainGUI::continueStartSession);
        connect(mOrqPreloads, &KyrSamplerPreloads::abortStartSession, this, &MainGUI::abortStartSession);
        connect(this, &MainGUI::sessionStartupComplete, this, &KyrMainGUI::startSampler, Qt::QueuedConnection);
    }
    registerResponseFactoryPlugin(responseFactoryPlugins(), new OrqResponseFactoryPlugin);
}
