/*
 * Finds the visible tab bar that holds a dock and returns its thickness in the direction asked
 * for, or 0.
 */
#include "gui/docktabbar.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QVariant>

// The window's tab bars name each tab's dock in the tab's data.
int dockTabBarExtent(const QMainWindow *window, QDockWidget *dock, Qt::Orientation orientation)
{
    const QTabWidget::TabPosition position = window->tabPosition(window->dockWidgetArea(dock));
    // Tabs at North or South add height, those at the sides add width. North with Qt::Vertical
    // matches; North with Qt::Horizontal does not and gives 0.
    const bool across = (position == QTabWidget::North || position == QTabWidget::South) == (orientation == Qt::Vertical);
    if (!across)
        return 0;
    for (const QTabBar *bar : window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!bar->isVisible())
            continue;
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabData(i).value<quintptr>() == quintptr(dock))
                return orientation == Qt::Vertical ? bar->height() : bar->width();
        }
    }
    return 0;
}
