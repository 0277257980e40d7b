#include "gui/mainwindow.h"

#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSizeGrip>
#include <QStatusBar>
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

void MainWindow::watchDestruction(QObject *object, bool dock)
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

void MainWindow::dockWidgetVisibilityChanged(bool)
{
    if (m_docksSuspended)
        return;
    QWidget *dock = qobject_cast<QWidget *>(sender());
    if (!dock)
        return;
    // The explicit hidden state: a dock tabbed behind another reports
    // invisible yet stays wanted; one the user closed becomes unwanted.
    m_wantedDockVisibility[dock] = Wish{dock, !dock->isHidden()};
}

void MainWindow::toolBarVisibilityChanged(bool)
{
    if (m_docksSuspended)
        return;
    QWidget *toolBar = qobject_cast<QWidget *>(sender());
    if (!toolBar)
        return;
    m_wantedToolBarVisibility[toolBar] = Wish{toolBar, !toolBar->isHidden()};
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
    for (QMap<QWidget *, Wish> *map : {&m_wantedDockVisibility, &m_wantedToolBarVisibility}) {
        for (auto it = map->begin(); it != map->end();) {
            if (it->widget.isNull())
                it = map->erase(it);
            else
                ++it;
        }
    }
}

void MainWindow::setWidgetVisible(QDockWidget *dock, bool visible)
{
    if (!dock)
        return;
    watchDestruction(dock, true);
    m_wantedDockVisibility[dock] = Wish{dock, visible};
    if (!m_docksSuspended)
        dock->setVisible(visible);
}

void MainWindow::setWidgetVisible(QToolBar *toolBar, bool visible)
{
    if (!toolBar)
        return;
    watchDestruction(toolBar, false);
    m_wantedToolBarVisibility[toolBar] = Wish{toolBar, visible};
    if (!m_docksSuspended)
        toolBar->setVisible(visible);
}

bool MainWindow::wantedVisibility(QDockWidget *dock, bool *known) const
{
    const auto it = m_wantedDockVisibility.constFind(dock);
    const bool found = it != m_wantedDockVisibility.constEnd() && !it->widget.isNull();
    if (known)
        *known = found;
    return found && it->visible;
}

bool MainWindow::wantedVisibility(QToolBar *toolBar, bool *known) const
{
    const auto it = m_wantedToolBarVisibility.constFind(toolBar);
    const bool found = it != m_wantedToolBarVisibility.constEnd() && !it->widget.isNull();
    if (known)
        *known = found;
    return found && it->visible;
}

void MainWindow::hideDocksAndToolBars()
{
    m_docksSuspended = true;
    const QList<QDockWidget *> docks = findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QDockWidget *dock : docks) {
        if (!m_wantedDockVisibility.contains(dock)) {
            watchDestruction(dock, true);
            m_wantedDockVisibility.insert(dock, Wish{dock, true});
        }
        dock->hide();
    }
    const QList<QToolBar *> toolBars = findChildren<QToolBar *>(QString(), Qt::FindDirectChildrenOnly);
    for (QToolBar *toolBar : toolBars) {
        if (!m_wantedToolBarVisibility.contains(toolBar)) {
            watchDestruction(toolBar, false);
            m_wantedToolBarVisibility.insert(toolBar, Wish{toolBar, true});
        }
        toolBar->hide();
    }
}

void MainWindow::restoreDocksAndToolBars()
{
    pruneDestroyed();
    // Copies: showing a widget may report changes that must not be recorded
    // (they are not while suspended) but could still touch the maps.
    const QMap<QWidget *, Wish> docks = m_wantedDockVisibility;
    for (const Wish &wish : docks) {
        if (wish.widget)
            wish.widget->setVisible(wish.visible);
    }
    const QMap<QWidget *, Wish> toolBars = m_wantedToolBarVisibility;
    for (const Wish &wish : toolBars) {
        if (wish.widget)
            wish.widget->setVisible(wish.visible);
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
