#include "debugger/gui/processes/threaddockwindow.h"

#include <QListWidget>
#include <QMainWindow>

ThreadDockWindow::ThreadDockWindow(MainGUI *gui, QMainWindow *window)
    : QDockWidget(window), m_gui(gui), m_threads(new QListWidget(this))
{
    setObjectName(QStringLiteral("ThreadDockWindow"));
    setWindowTitle(tr("Threads"));
    m_threads->setFlow(QListView::LeftToRight);
    setWidget(m_threads);
}

void ThreadDockWindow::clearThreads()
{
    m_threads->clear();
}
