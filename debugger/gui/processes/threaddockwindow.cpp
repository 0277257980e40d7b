/*
 * Hosts the thread bar in a dock and ties it to the session. Signals from the main GUI refill,
 * recolour or relabel the bar, and a thread picked in the bar goes back to the GUI as a thread
 * change. The morph methods adapt visibility, fading and labels to the current mode, while size
 * changes in the bar make the dock refit itself.
 */
#include "debugger/gui/processes/threaddockwindow.h"

#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/gui/processes/docktoolbarwidgets.h"
#include "debugger/gui/processes/plistrow.h"
#include "debugger/gui/processes/threadgroupwidget.h"
#include "gui/maingui.h"
#include "gui/mainwindow.h"

#include <QCoreApplication>
#include <QLayout>

ThreadDockWindow::ThreadDockWindow(QObject *mainGui, QWidget *parent) : QDockWidget(parent)
{
    setObjectName(QStringLiteral("Thread DockWindow"));
    m_threads = new ThreadGroupWidget(this);
    setWidget(m_threads);
    setWindowTitle(tr("Threads"));
    setFeatures(QDockWidget::DockWidgetClosable);
    setTitleBarWidget(new EmptyWidget(this));
    connect(m_threads, &ThreadGroupWidget::sizesChanged, this, &ThreadDockWindow::autoResize);
    // With a null or different object the cast gives null, and the dock is built without any
    // session connections.
    if (auto *gui = qobject_cast<MainGUI *>(mainGui)) {
        connect(gui, &MainGUI::stackChanged, m_threads, &ThreadGroupWidget::populateWithCurrentThreads);
        connect(gui, &MainGUI::threadChanged, m_threads, &ThreadGroupWidget::populateWithCurrentThreads);
        connect(gui, &MainGUI::processChanged, m_threads, &ThreadGroupWidget::populateWithCurrentThreads);
        connect(gui, &MainGUI::processChanged, m_threads, &ThreadGroupWidget::relabelMainRow);
        connect(gui, &MainGUI::currentProcessJustPlayed, m_threads, &ThreadGroupWidget::processPlayed);
        connect(gui, &MainGUI::currentProcessStopped, m_threads, &ThreadGroupWidget::processStopped);
        connect(gui, &MainGUI::currentProcessFinished, m_threads, &ThreadGroupWidget::processFinished);
        connect(m_threads, &ThreadGroupWidget::threadClicked, gui, &MainGUI::changeThread);
    }
    connect(Nomenclature::instance(), &Nomenclature::changed, this, &ThreadDockWindow::nomenclatureChanged);
    // The signal reports only later changes, so the first title is set by hand.
    nomenclatureChanged();
    morph();
}

ThreadDockWindow::~ThreadDockWindow() = default;

void ThreadDockWindow::clearThreads()
{
    if (PListRow *row = m_threads->getRow(0))
        row->removeAll();
    m_threads->setSizes(true);
}

void ThreadDockWindow::reset()
{
    m_threads->reset();
}

void ThreadDockWindow::morphMultiProcess(bool multiProcess)
{
    m_threads->useProcessRankInLabel(multiProcess);
}

void ThreadDockWindow::morphFocusMode(int mode)
{
    // Fading and sizes are updated only when the dock is shown; in group focus the bar keeps its
    // previous fading until the next process or thread focus.
    const bool shown = mode == Morphable::ProcessFocus || mode == Morphable::ThreadFocus;
    if (auto *window = qobject_cast<MainWindow *>(parentWidget()))
        window->setWidgetVisible(this, shown);
    else
        setVisible(shown);
    if (shown) {
        m_threads->setFadedMode(mode == Morphable::ThreadFocus);
        m_threads->setSizes(true);
    }
}

void ThreadDockWindow::morphThreadFilter(int)
{
    m_threads->populateWithCurrentThreads();
}

void ThreadDockWindow::autoResize()
{
    // The extra height is 0 because the title bar is an empty widget and the list is all the dock
    // shows.
    fitDockToList(this, m_threads, 0);
}

void ThreadDockWindow::nomenclatureChanged()
{
    setWindowTitle(Nomenclature::threadsTerm(true, true, false, true));
}
