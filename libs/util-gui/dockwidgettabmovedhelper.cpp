#include "libs/util-gui/dockwidgettabmovedhelper.h"

#include <QChildEvent>
#include <QDockWidget>
#include <QMainWindow>
#include <QTabBar>

DockWidgetTabMovedHelper::DockWidgetTabMovedHelper(QMainWindow *mainWindow) : QObject(mainWindow)
{
    mainWindow->installEventFilter(this);
}

bool DockWidgetTabMovedHelper::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::ChildPolished)
        return false;
    auto *tabBar = qobject_cast<QTabBar *>(static_cast<QChildEvent *>(event)->child());
    if (!tabBar || m_tabBars.contains(tabBar))
        return false;
    m_tabBars.append(tabBar);
    tabBar->setMovable(true);
    connect(tabBar, &QTabBar::tabMoved, this, &DockWidgetTabMovedHelper::tabMoved);
    return false;
}

// The main window keeps its own list of the docks of a tab group. It is
// brought into the tabs' order by tabifying the docks again in that order,
// through the main window's public interface; each tabified dock goes to
// the end of its group.
void DockWidgetTabMovedHelper::tabMoved(int, int)
{
    auto *tabBar = qobject_cast<QTabBar *>(sender());
    auto *mainWindow = qobject_cast<QMainWindow *>(parent());
    if (!tabBar || !mainWindow || m_reordering)
        return;
    QList<QDockWidget *> docks = mainWindow->findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QList<QDockWidget *> ordered;
    for (int i = 0; i < tabBar->count(); ++i) {
        const QString title = tabBar->tabText(i);
        QDockWidget *match = nullptr;
        for (QDockWidget *dock : docks) {
            if (dock->windowTitle() == title && !ordered.contains(dock)) {
                match = dock;
                break;
            }
        }
        if (!match)
            return; // not a dock group of this window
        ordered.append(match);
    }
    if (ordered.size() < 2)
        return;
    QDockWidget *current = ordered.value(tabBar->currentIndex());
    m_reordering = true;
    for (int i = 1; i < ordered.size(); ++i)
        mainWindow->tabifyDockWidget(ordered.first(), ordered.at(i));
    if (current)
        current->raise();
    m_reordering = false;
}

#include "moc_dockwidgettabmovedhelper.cpp"
