#include "debugger/gui/processes/kyrgroupdockwindow.h"

#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/maingui.h"
#include "gui/morphable.h"

#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

KyrGroupDockWindow::KyrGroupDockWindow(MainGUI *gui, QMainWindow *window, KyrBreakpointView *breakpoints)
    : QDockWidget(window), m_gui(gui), m_breakpoints(breakpoints)
{
    setObjectName(QStringLiteral("GroupDockWindow"));
    setWindowTitle(tr("Process Groups"));
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(content);
    m_controlMenu = new QMenu(tr("&Control"), content);
    m_play = m_controlMenu->addAction(tr("&Play/Continue"), this, &KyrGroupDockWindow::playClicked);
    m_pause = m_controlMenu->addAction(tr("P&ause"));
    m_stepInto = m_controlMenu->addAction(tr("Step &Into"));
    m_stepOver = m_controlMenu->addAction(tr("Step &Over"));
    m_stepOut = m_controlMenu->addAction(tr("Step Ou&t"));
    m_controlMenu->addSeparator();
    m_controlMenu->addAction(tr("&Add Breakpoint..."), this, &KyrGroupDockWindow::showAddBreakpointDialog);
    bar->addActions(controlActions());
    layout->addWidget(bar);
    m_groups = new KyrProcessGroupWidget(content);
    layout->addWidget(m_groups, 1);
    setWidget(content);
}

QList<QAction *> KyrGroupDockWindow::controlActions() const
{
    return {m_play, m_pause, m_stepInto, m_stepOver, m_stepOut};
}

void KyrGroupDockWindow::setControlsEnabled(bool enabled)
{
    m_controlsEnabled = enabled;
    for (QAction *action : controlActions())
        action->setEnabled(enabled);
}

void KyrGroupDockWindow::processesPlayed(const ProcessRankSet &) {}

void KyrGroupDockWindow::processesFinished(const ProcessRankSet &) {}

void KyrGroupDockWindow::processesStopped(const ProcessRankSet &) {}

void KyrGroupDockWindow::docsChanged(CodeEditor *) {}

void KyrGroupDockWindow::updateStepThreadsTogether() {}

void KyrGroupDockWindow::toggleFocusControls(bool) {}

void KyrGroupDockWindow::checkAndUpdateAssembly() {}

void KyrGroupDockWindow::playClicked()
{
    if (!m_gui || !m_gui->isSessionActive() || !VProcess::current())
        return;
    if (Morphable::focusMode() != 0)
        VProcess::current()->play();
    else if (VProcessGroup *group = VProcessGroup::current())
        group->play();
}
