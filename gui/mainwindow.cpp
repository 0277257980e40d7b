#include "gui/mainwindow.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QWindow>

namespace {

MainWindow *s_window = nullptr;
bool s_destroyed = false;

// The object a destroyed() signal names, as the widget key it was stored
// under (the QObject part of a widget sits at its start).
QWidget *destroyedWidgetKey(QObject *o)
{
    return static_cast<QWidget *>(o);
}

} // namespace

MainWindow *MainWindow::instance()
{
    if (!s_window && !s_destroyed)
        s_window = new MainWindow;
    return s_window;
}

MainWindow *MainWindow::existingInstance()
{
    return s_window;
}

MainWindow::MainWindow()
{
    setObjectName(QStringLiteral("MainWindow"));
}

MainWindow::~MainWindow()
{
    if (s_window == this) {
        s_window = nullptr;
        s_destroyed = true;
    }
}

// --- Placement ----------------------------------------------------------

void MainWindow::watchDock(QDockWidget *dock)
{
    if (!dock)
        return;
    connect(dock, &QDockWidget::visibilityChanged, this, &MainWindow::dockWidgetVisibilityChanged);
    connect(dock, &QObject::destroyed, this, &MainWindow::dockWidgetDestroyed);
}

void MainWindow::watchToolBar(QToolBar *toolBar)
{
    if (!toolBar)
        return;
    connect(toolBar, &QToolBar::visibilityChanged, this, &MainWindow::toolBarVisibilityChanged);
    connect(toolBar, &QObject::destroyed, this, &MainWindow::toolBarDestroyed);
}

void MainWindow::watchDestruction(QWidget *object, bool dock)
{
    if (dock)
        connect(object, &QObject::destroyed, this, &MainWindow::dockWidgetDestroyed, Qt::UniqueConnection);
    else
        connect(object, &QObject::destroyed, this, &MainWindow::toolBarDestroyed, Qt::UniqueConnection);
}

void MainWindow::addDockWidget(Qt::DockWidgetArea area, QDockWidget *dock)
{
    watchDock(dock);
    QMainWindow::addDockWidget(area, dock);
}

void MainWindow::addDockWidget(Qt::DockWidgetArea area, QDockWidget *dock, Qt::Orientation orientation)
{
    watchDock(dock);
    QMainWindow::addDockWidget(area, dock, orientation);
}

void MainWindow::tabifyDockWidget(QDockWidget *first, QDockWidget *second)
{
    watchDock(second);
    QMainWindow::tabifyDockWidget(first, second);
}

void MainWindow::splitDockWidget(QDockWidget *first, QDockWidget *second, Qt::Orientation orientation)
{
    watchDock(second);
    QMainWindow::splitDockWidget(first, second, orientation);
}

QToolBar *MainWindow::addToolBar(const QString &title)
{
    QToolBar *toolBar = QMainWindow::addToolBar(title);
    watchToolBar(toolBar);
    return toolBar;
}

void MainWindow::addToolBar(QToolBar *toolBar)
{
    watchToolBar(toolBar);
    QMainWindow::addToolBar(toolBar);
}

void MainWindow::addToolBar(Qt::ToolBarArea area, QToolBar *toolBar)
{
    watchToolBar(toolBar);
    QMainWindow::addToolBar(area, toolBar);
}

void MainWindow::insertToolBar(QToolBar *before, QToolBar *toolBar)
{
    watchToolBar(toolBar);
    QMainWindow::insertToolBar(before, toolBar);
}

// --- Wanted visibility --------------------------------------------------

MainWindow::WishMap &MainWindow::wishesOf(bool docks)
{
    return docks ? m_wantedDockVisibility : m_wantedToolBarVisibility;
}

const MainWindow::WishMap &MainWindow::wishesOf(bool docks) const
{
    return docks ? m_wantedDockVisibility : m_wantedToolBarVisibility;
}

void MainWindow::recordReportedVisibility(bool docks)
{
    if (m_docksSuspended)
        return;
    QWidget *widget = qobject_cast<QWidget *>(sender());
    if (!widget)
        return;
    // The explicit hidden state: a dock tabbed behind another reports
    // invisible yet stays wanted; one the user closed becomes unwanted.
    wishesOf(docks)[widget] = Wish{widget, !widget->isHidden()};
}

void MainWindow::dockWidgetVisibilityChanged(bool)
{
    recordReportedVisibility(true);
}

void MainWindow::toolBarVisibilityChanged(bool)
{
    recordReportedVisibility(false);
}

void MainWindow::dockWidgetDestroyed(QObject *o)
{
    m_wantedDockVisibility.remove(destroyedWidgetKey(o));
}

void MainWindow::toolBarDestroyed(QObject *o)
{
    m_wantedToolBarVisibility.remove(destroyedWidgetKey(o));
}

void MainWindow::pruneDestroyed()
{
    for (WishMap *map : {&m_wantedDockVisibility, &m_wantedToolBarVisibility}) {
        for (auto it = map->begin(); it != map->end();) {
            if (it->widget.isNull())
                it = map->erase(it);
            else
                ++it;
        }
    }
}

void MainWindow::setWish(QWidget *widget, bool docks, bool visible)
{
    if (!widget)
        return;
    watchDestruction(widget, docks);
    wishesOf(docks)[widget] = Wish{widget, visible};
    if (!m_docksSuspended)
        widget->setVisible(visible);
}

void MainWindow::setWidgetVisible(QDockWidget *dock, bool visible)
{
    setWish(dock, true, visible);
}

void MainWindow::setWidgetVisible(QToolBar *toolBar, bool visible)
{
    setWish(toolBar, false, visible);
}

bool MainWindow::wishOf(QWidget *widget, bool docks, bool *known) const
{
    const WishMap &map = wishesOf(docks);
    const auto it = map.constFind(widget);
    const bool found = it != map.constEnd() && !it->widget.isNull();
    if (known)
        *known = found;
    return found && it->visible;
}

bool MainWindow::wantedVisibility(QDockWidget *dock, bool *known) const
{
    return wishOf(dock, true, known);
}

bool MainWindow::wantedVisibility(QToolBar *toolBar, bool *known) const
{
    return wishOf(toolBar, false, known);
}

void MainWindow::hideForWelcomePage(const QList<QWidget *> &widgets, bool docks)
{
    WishMap &map = wishesOf(docks);
    for (QWidget *widget : widgets) {
        if (!map.contains(widget)) {
            watchDestruction(widget, docks);
            map.insert(widget, Wish{widget, true});
        }
        widget->hide();
    }
}

void MainWindow::hideDocksAndToolBars()
{
    m_docksSuspended = true;
    QList<QWidget *> docks;
    for (QDockWidget *dock : findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly))
        docks.append(dock);
    hideForWelcomePage(docks, true);
    QList<QWidget *> toolBars;
    for (QToolBar *toolBar : findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly))
        toolBars.append(toolBar);
    hideForWelcomePage(toolBars, false);
}

void MainWindow::restoreDocksAndToolBars()
{
    pruneDestroyed();
    // Copies: showing a widget may report changes that must not be recorded
    // (they are not while suspended) but could still touch the maps.
    for (const WishMap &map : {m_wantedDockVisibility, m_wantedToolBarVisibility}) {
        for (const Wish &wish : map) {
            if (wish.widget)
                wish.widget->setVisible(wish.visible);
        }
    }
    m_docksSuspended = false;
}

// --- Emptying -----------------------------------------------------------

void MainWindow::clearContents()
{
    menuBar()->clear();

    QList<QPointer<QWidget>> doomed;
    if (QWidget *central = centralWidget())
        doomed.append(central);
    for (QDockWidget *dock : findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly))
        doomed.append(dock);
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            doomed.append(child);
    }
    for (const QPointer<QWidget> &widget : doomed)
        delete widget.data(); // null when an earlier deletion took it along
    doomed.clear();

    m_standingMessage.clear();
    QStatusBar *status = statusBar();
    status->clearMessage();
    QList<QPointer<QWidget>> statusWidgets;
    for (QWidget *child : status->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!qobject_cast<QSizeGrip *>(child))
            statusWidgets.append(child);
    }
    for (const QPointer<QWidget> &widget : statusWidgets) {
        if (widget) {
            status->removeWidget(widget);
            delete widget.data();
        }
    }

    m_wantedDockVisibility.clear();
    m_wantedToolBarVisibility.clear();
    // The next tool's docks start with nothing suspended, so that its start
    // page hides them again.
    m_docksSuspended = false;
}

// --- Window behaviour ---------------------------------------------------

QMenu *MainWindow::createPopupMenu()
{
    QMenu *menu = QMainWindow::createPopupMenu();
    for (const Wish &wish : qAsConst(m_wantedDockVisibility)) {
        if (QDockWidget *dock = qobject_cast<QDockWidget *>(wish.widget.data()))
            dock->toggleViewAction()->setEnabled(dock->isEnabled());
    }
    return menu;
}

void MainWindow::setStandingMessage(const QString &text)
{
    m_standingMessage = text;
    QStatusBar *bar = statusBar();
    connect(bar, &QStatusBar::messageChanged, this, &MainWindow::statusMessageChanged, Qt::UniqueConnection);
    bar->showMessage(text);
}

void MainWindow::statusMessageChanged(const QString &text)
{
    // The message area's own widget, shown again as the message ended,
    // keeps its place.
    if (!text.isEmpty() || m_standingMessage.isEmpty() || (m_messageAreaWidget && !m_messageAreaWidget->isHidden()))
        return;
    statusBar()->showMessage(m_standingMessage);
}

bool MainWindow::event(QEvent *event)
{
    // A status tip shows over the standing message; its end (the pointer
    // leaving a menu entry, the menu closing) ends the tip as a timed
    // message ends, which brings the standing message back.
    if (event->type() == QEvent::StatusTip && !m_standingMessage.isEmpty()
        && static_cast<QStatusTipEvent *>(event)->tip().isEmpty()) {
        statusBar()->clearMessage();
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    emit aboutToClose();
    if (m_ignoreNextClose) {
        m_ignoreNextClose = false;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

QSize MainWindow::sizeHintFor(const QRect &screenGeometry, const QSize &baseHint)
{
    int width = qRound(screenGeometry.width() * 0.75);
    int height = qRound(screenGeometry.height() * 0.75);
    width = qMax(qMax(width, 900), baseHint.width());
    height = qMax(qMax(height, 600), baseHint.height());
    return QSize(width, height);
}

QSize MainWindow::sizeHint() const
{
    QScreen *screen = windowHandle() ? windowHandle()->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect geometry = screen ? screen->geometry() : QRect();
    return sizeHintFor(geometry, QMainWindow::sizeHint());
}

#include "moc_mainwindow.cpp"
