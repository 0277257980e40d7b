#include "debugger/gui/kyrwindowsessionviews.h"

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "debugger/gui/processes/kyrprocessdetails.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/processes/plistrow.h"
#include "debugger/gui/processes/threaddockwindow.h"

KyrProcessGroupWidget *KyrWindowSessionViews::groupRows() const
{
    KyrGroupDockWindow *dock = m_gui->groupDockWindow();
    return dock ? dock->processGroupWidget() : nullptr;
}

QString KyrWindowSessionViews::groupRowName(int row) const
{
    KyrProcessGroupWidget *bar = groupRows();
    if (!bar)
        return KyrSessionViews::groupRowName(row);
    const PListRow *found = bar->getRow(row);
    return found ? found->getName() : QString();
}

bool KyrWindowSessionViews::hasGroupRow(const QString &name) const
{
    KyrProcessGroupWidget *bar = groupRows();
    return bar ? bar->findRow(name) != nullptr : KyrSessionViews::hasGroupRow(name);
}

void KyrWindowSessionViews::addGroup(const QString &name, bool readOnly, bool autoAdded)
{
    if (KyrProcessGroupWidget *bar = groupRows())
        bar->addGroup(name, readOnly, autoAdded);
    else
        KyrSessionViews::addGroup(name, readOnly, autoAdded);
}

void KyrWindowSessionViews::addGroupWithProcesses(const QString &name, const ProcessRankSet &ranks, bool autoAdded)
{
    if (KyrProcessGroupWidget *bar = groupRows())
        bar->addGroup(name, ranks, autoAdded);
    else
        KyrSessionViews::addGroupWithProcesses(name, ranks, autoAdded);
}

void KyrWindowSessionViews::addProcesses(const QString &name, const ProcessRankSet &ranks)
{
    if (KyrProcessGroupWidget *bar = groupRows())
        bar->addProcessesToGroup(name, ranks);
    else
        KyrSessionViews::addProcesses(name, ranks);
}

void KyrWindowSessionViews::fillProcessDetails()
{
    if (KyrProcessDetails *details = m_gui->processDetails())
        details->fill();
}

bool KyrWindowSessionViews::hasParallelStackView() const
{
    return m_gui->parallelStackView() != nullptr;
}

OfflineLog *KyrWindowSessionViews::logbookView() const
{
    return m_gui->logbookView();
}

// --- stops, markers, sampler, lifecycle ---

bool KyrWindowSessionViews::loadGroups(const QString &text)
{
    KyrProcessGroupWidget *bar = groupRows();
    return bar && bar->loadFromString(text);
}

void KyrWindowSessionViews::updateGroupBar()
{
    if (KyrProcessGroupWidget *bar = groupRows())
        bar->doUpdate();
}

bool KyrWindowSessionViews::ranksChanged() const
{
    KyrProcessGroupWidget *bar = groupRows();
    return bar && bar->isRanksChanged();
}

void KyrWindowSessionViews::setRanksChanged(bool changed, const QString &expression)
{
    if (KyrProcessGroupWidget *bar = groupRows())
        bar->setRanksChanged(changed, expression);
}

QString KyrWindowSessionViews::manualRanksExpression() const
{
    KyrProcessGroupWidget *bar = groupRows();
    return bar ? bar->manualRanksExpression() : QString();
}

void KyrWindowSessionViews::remapGroupRanks(const QMap<int, int> &oldToNew)
{
    // The system has renumbered its groups already; only the bar's rows
    // follow here (a second pass would renumber a rank twice when a new
    // number is an old one).
    if (KyrProcessGroupWidget *bar = groupRows())
        bar->remapRanks(oldToNew);
    else
        KyrSessionViews::remapGroupRanks(oldToNew);
}

void KyrWindowSessionViews::setControlsEnabled(bool enabled)
{
    if (KyrGroupDockWindow *dock = m_gui->groupDockWindow())
        dock->setControlsEnabled(enabled);
}

void KyrWindowSessionViews::scheduleDockRefresh()
{
    if (KyrGroupDockWindow *dock = m_gui->groupDockWindow())
        dock->scheduleRefresh();
}

void KyrWindowSessionViews::dockAddedAll()
{
    if (KyrGroupDockWindow *dock = m_gui->groupDockWindow())
        dock->addedAll();
}

void KyrWindowSessionViews::resetDock()
{
    if (KyrGroupDockWindow *dock = m_gui->groupDockWindow())
        dock->reset();
}

void KyrWindowSessionViews::resetThreadDock()
{
    if (ThreadDockWindow *dock = m_gui->threadDock())
        dock->reset();
}

void KyrWindowSessionViews::stacksStopped(const ProcessRankSet &ranks)
{
    if (KyrParallelStackView *view = m_gui->parallelStackView())
        view->processesJustStopped(ranks);
}

PSVModelItem *KyrWindowSessionViews::stackTreeRoot() const
{
    KyrParallelStackView *view = m_gui->parallelStackView();
    return view ? view->rootItem() : nullptr;
}

void KyrWindowSessionViews::clearStacks()
{
    if (KyrParallelStackView *view = m_gui->parallelStackView())
        view->clearStacks();
}
