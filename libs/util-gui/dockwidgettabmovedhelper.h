#pragma once

// Makes the tabs of tabbed dock widgets in a main window movable and keeps
// the main window's own order of the docks in step with the order of the
// tabs, so that a later relayout does not undo a move.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QList>
#include <QObject>

class QMainWindow;
class QTabBar;

class KYR_UTIL_GUI_EXPORT DockWidgetTabMovedHelper : public QObject
{
    Q_OBJECT

public:
    explicit DockWidgetTabMovedHelper(QMainWindow *mainWindow);

    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void tabMoved(int from, int to);

private:
    QList<QTabBar *> m_tabBars;
    bool m_reordering = false;
};
