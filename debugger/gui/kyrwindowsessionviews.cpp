/*
 * Routes each session-view operation to the dock or view that shows it, asking m_gui for the
 * widget on every call, so docks may appear or vanish between calls. Without a group bar, the
 * operations that read or change group rows go to m_modelOnly, which works on the model's groups.
 * Play and the attach queries go there in any case. For the other widgets a missing one means a
 * neutral answer such as 0, -1, false or null, or that the call does nothing.
 */
#include "debugger/gui/kyrwindowsessionviews.h"

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/gpu/kernelprogressview.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "debugger/gui/processes/kyrprocessdetails.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/processes/plistrow.h"
#include "debugger/gui/processes/threaddockwindow.h"
#include "debugger/gui/stacks/stackargslistview.h"

// Null without a dock. Callers must test the result, since it decides between the bar and
// m_modelOnly.
KyrProcessGroupWidget *KyrWindowSessionViews::groupRows() const
{
    KyrGroupDockWindow *dock = m_gui->groupDockWindow();
    return dock ? dock->processGroupWidget() : nullptr;
}

QString KyrWindowSessionViews::groupRowName(int row) const
{
    KyrProcessGroupWidget *bar = groupRows();
    if (!bar)
        return m_modelOnly.groupRowName(row);
    // Once there is a bar, it alone answers: a row it lacks gives an empty name and the model is
    // not asked.
    const PListRow *found = bar->getRow(row);
    return found ? found->getName() : QString();
}

bool KyrWindowSessionViews::hasGroupRow(const QString &name) const
{
    KyrProcessGroupWidget *bar = groupRows();
    return bar ? bar->findRow(name) != nullptr : m_modelOnly.hasGroupRow(name);
}

void KyrWindowSessionViews::addGroup(const QString &name, bool readOnly, bool autoAdded)
{
    if (KyrProcessGroupWidget *bar = groupRows())
        bar->addGroup(name, readOnly, autoAdded);
    else
        m_modelOnly.addGroup(name, readOnly, autoAdded);
}

void KyrWindowSessionViews::addGroupWithProcesses(const QString &name, const ProcessRankSet &ranks, bool autoAdded)
{
    // The rank set as second argument selects a different addGroup overload from the one above, so
    // the row and its processes go to the bar in one call.
    if (KyrProcessGroupWidget *bar = groupRows())
        bar->addGroup(name, ranks, autoAdded);
    else
        m_modelOnly.addGroupWithProcesses(name, ranks, autoAdded);
}

void KyrWindowSessionViews::addProcesses(const QString &name, const ProcessRankSet &ranks)
{
    if (KyrProcessGroupWidget *bar = groupRows())
        bar->addProcessesToGroup(name, ranks);
    else
        m_modelOnly.addProcesses(name, ranks);
}

// Play acts on the model's current group and process, so the bar is not involved.
// selectGroupProcess sets both in the model, which keeps Play in line with the row the bar shows.
void KyrWindowSessionViews::playClicked()
{
    m_modelOnly.playClicked();
}

void KyrWindowSessionViews::fillProcessDetails()
{
    if (KyrProcessDetails *details = m_gui->processDetails())
        details->fill();
}

int KyrWindowSessionViews::stackTopLevelCount() const
{
    StackArgsListView *stack = m_gui->stackArgsView();
    return stack ? stack->topLevelItemCount() : 0;
}

int KyrWindowSessionViews::currentFrameIndex() const
{
    StackArgsListView *stack = m_gui->stackArgsView();
    // No stack view gives -1, the same answer as a view without a current row.
    return stack ? stack->currentFrame() : -1;
}

void KyrWindowSessionViews::setCurrentFrame(int frame)
{
    if (StackArgsListView *stack = m_gui->stackArgsView())
        stack->selectFrame(frame);
}

bool KyrWindowSessionViews::hasParallelStackView() const
{
    return m_gui->parallelStackView() != nullptr;
}

int KyrWindowSessionViews::selectedStackDepth() const
{
    KyrParallelStackView *view = m_gui->parallelStackView();
    return view ? view->currentDepth() : -1;
}

GpuThreadIdx KyrWindowSessionViews::kernelDimensions(const QString &kernelName) const
{
    KernelProgressView *view = m_gui->kernelProgressView();
    // value() returns a default-constructed index for an unknown kernel, so callers cannot tell
    // that case from a missing view.
    return view ? view->kernelDimensions().value(kernelName) : GpuThreadIdx();
}

AttachList KyrWindowSessionViews::attachList() const
{
    return m_modelOnly.attachList();
}

AttachList KyrWindowSessionViews::entireJobAttachList() const
{
    return m_modelOnly.entireJobAttachList();
}

QString KyrWindowSessionViews::attachApplicationName() const
{
    return m_modelOnly.attachApplicationName();
}

OfflineLog *KyrWindowSessionViews::logbookView() const
{
    return m_gui->logbookView();
}

// --- stops, markers, sampler, lifecycle ---

int KyrWindowSessionViews::groupRowSize(const QString &name) const
{
    KyrProcessGroupWidget *bar = groupRows();
    if (!bar)
        return m_modelOnly.groupRowSize(name);
    const PListRow *row = bar->findRow(name);
    // A missing row gives -1, which keeps it apart from a row that exists but holds no processes,
    // whose size is 0.
    return row ? row->getNumItems() : -1;
}

// The bar passes each change of its rows on to the model's groups (a row
// removed deletes its group), so only one of the two is changed here.
void KyrWindowSessionViews::removeGroupRow(const QString &name)
{
    if (KyrProcessGroupWidget *bar = groupRows())
        bar->removeRow(name);
    else
        m_modelOnly.removeGroupRow(name);
}

void KyrWindowSessionViews::removeFromGroupRow(const QString &name, int rank)
{
    if (KyrProcessGroupWidget *bar = groupRows())
        bar->updateItemRemove(name, rank);
    else
        m_modelOnly.removeFromGroupRow(name, rank);
}

void KyrWindowSessionViews::addOrReplaceGroup(const QString &name, const ProcessRankSet &ranks, bool autoAdded)
{
    if (KyrProcessGroupWidget *bar = groupRows())
        bar->addOrReplaceGroup(name, ranks, autoAdded);
    else
        m_modelOnly.addOrReplaceGroup(name, ranks, autoAdded);
}

// Unlike the other group operations, this one goes to both sides: the model takes the new current
// group and process, then the bar is told to show them. A negative index leaves the process choice
// alone in the model but is handed to the bar unchanged.
void KyrWindowSessionViews::selectGroupProcess(const QString &name, int processIndex)
{
    m_modelOnly.selectGroupProcess(name, processIndex);
    if (KyrProcessGroupWidget *bar = groupRows())
        bar->select(name, processIndex);
}

// Without a bar the text is not read at all, and the answer is the same false as for text that
// cannot be loaded.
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

// The relabelling mark and its expression are kept by the bar, not here. Without one the mark
// reads as false and the expression as empty.
bool KyrWindowSessionViews::ranksChanged() const
{
    KyrProcessGroupWidget *bar = groupRows();
    return bar && bar->isRanksChanged();
}

// A mark set while there is no bar is dropped, not stored for a bar made later.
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

// Take a map of 0 to 1 and 1 to 2: one pass turns rank 0 into 1, and a second would turn that 1
// into 2.
void KyrWindowSessionViews::remapGroupRanks(const QMap<int, int> &oldToNew)
{
    // The system has renumbered its groups already; only the bar's rows
    // follow here (a second pass would renumber a rank twice when a new
    // number is an old one).
    if (KyrProcessGroupWidget *bar = groupRows())
        bar->remapRanks(oldToNew);
    else
        m_modelOnly.remapGroupRanks(oldToNew);
}

// This and the next three calls concern the dock as a whole, so they ask for the dock itself and
// not for its bar. Without a dock the request is lost; nothing is replayed when one appears.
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

// The thread dock is separate from the group dock, so resetting both takes this call as well as
// resetDock().
void KyrWindowSessionViews::resetThreadDock()
{
    if (ThreadDockWindow *dock = m_gui->threadDock())
        dock->reset();
}

// Ranks that stop while there is no parallel stack view are not remembered here for a later one.
void KyrWindowSessionViews::stacksStopped(const ProcessRankSet &ranks)
{
    if (KyrParallelStackView *view = m_gui->parallelStackView())
        view->processesJustStopped(ranks);
}

// Null without the view, so callers must test the root before walking the tree.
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
