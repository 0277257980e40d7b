/*
 * Shows the merged call stacks of a set of processes as a tree and turns the frame picked in it
 * into a change of process, thread or frame. Notifications from the process model either queue one
 * deferred refresh or refresh at once; the refresh asks the paused ranks in scope for their
 * stacks, or builds the tree locally when the scope is the current thread. Replies replace the
 * shown response or are merged into it, and the view then displays its root. The last requested
 * ranks and a validity flag decide between the two, so code that makes the tree stale must clear
 * that flag before refreshing.
 */
#include "debugger/gui/processes/kyrparallelstackview.h"

#include "config/kyrconfig.h"
#include "debugger/gui/gpu/gputhreadwidget.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/gui/processes/creategroupfrommenuitemaction.h"
#include "debugger/gui/processes/kyrparallelstackviewmodel.h"
#include "debugger/gui/processes/psvactoraction.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vprocesslistener.h"
#include "debugger/model/vsystem2.h"
#include "gui/logdata.h"
#include "gui/morphable.h"
#include "gui/offlinesupport.h"
#include "protocol/commands/command.h"
#include "protocol/replies/gputhreadsresponse.h"
#include "protocol/replies/kyrpsvmodelitem.h"
#include "protocol/replies/offlinepsvresponse.h"
#include "protocol/replies/psvresponse.h"
#include "protocol/replies/stackresponse.h"
#include "protocol/replies/threadresponse.h"
#include "protocol/replies/threadsresponse.h"
#include "protocol/replies/variable.h"
#include "protocol/replies/variablesresponse.h"

#include <QMenu>
#include <QPixmap>
#include <QVector>
#include <QXmlStreamWriter>

namespace {

enum StackColumn { FunctionColumn = 0, ProcessesColumn = 1, ThreadsColumn = 2, GpuThreadsColumn = 3 };

const KyrPSVModelItem *stackNode(const PSVModelItem *item)
{
    return KyrParallelStackViewModel::node(item);
}

// Falls back to the current group when there is no configuration object, so callers get a usable
// mode either way.
int configuredMode()
{
    KyrConfig *config = KyrConfig::instance();
    return config ? config->parallelStackPreferredMode() : CurrentGroup;
}

void warnUnknownMode(int mode)
{
    qWarning("Internal error: %d is an unrecognised stack mode", mode);
}

bool assemblyMode()
{
    VProcessListener *listener = VProcess::listener();
    return listener && listener->isDebuggingInAssemblyMode();
}

// The slot is tied to the action being triggered, which setChecked() does not cause. Setting the
// initial check mark therefore does not run the toggle or the mode change.
QAction *addCheckable(QMenu *menu, const QString &text, bool checked, KyrParallelStackView *receiver,
                      void (KyrParallelStackView::*slot)())
{
    QAction *action = menu->addAction(text, receiver, slot);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

} // namespace

// The base class receives the model before any member here exists, so m_model fetches it back
// afterwards. The static cast holds because the model was created with that very type in the same
// initialiser list.
KyrParallelStackView::KyrParallelStackView(QWidget *parent)
    : ParallelStackView(new KyrParallelStackViewModel(nullptr), parent)
    , m_model(static_cast<KyrParallelStackViewModel *>(stackModel()))
{
    setObjectName(QStringLiteral("KyrParallelStackView"));
    // Qt can carry these types through queued connections only once they are registered under the
    // names used in the signal signatures.
    qRegisterMetaType<ProcessIndex>("ProcessIndex");
    qRegisterMetaType<ThreadIndex>("ThreadIndex");
    qRegisterMetaType<PSVResponseBase *>("PSVResponseBase*");
    setSimultaneousActionsAllowed(true);
    KyrConfig *config = KyrConfig::instance();
    if (config)
        connect(config, &KyrConfig::changed, this, &ParallelStackView::updateTabTitle);
    // Starts from the saved choice, so that the first tree with more threads than processes
    // reveals the column only if it was hidden here.
    m_threadsWanted = config && config->parallelStackShowThreads();
    setColumnHidden(ThreadsColumn, !m_threadsWanted);
    setColumnHidden(GpuThreadsColumn, true);
    setMode(configuredMode(), true);
    // A model reset drops the selection, so the current frame has to be looked up and selected
    // again after every new tree.
    connect(m_model, &QAbstractItemModel::modelReset, this, &KyrParallelStackView::selectCurrentFrame);
}

KyrParallelStackView::~KyrParallelStackView() = default;

// --- Scope ---------------------------------------------------------------------

void KyrParallelStackView::setMode(int mode, bool remember)
{
    // Current-thread mode hides the threads column, so its visibility is saved on entry and put
    // back on leaving. Both tests need the old m_mode and must run before it is overwritten;
    // choosing current-thread mode a second time does not save the hidden state over the real one.
    if (mode == CurrentThread && mode != m_mode)
        m_threadsColumnWasVisible = !isColumnHidden(ThreadsColumn);
    else if (m_mode == CurrentThread && mode != CurrentThread)
        setColumnHidden(ThreadsColumn, !m_threadsColumnWasVisible);
    m_mode = mode;
    applyColumnsOfMode();
    // Choices from the menu are remembered; mode changes forced by a morph are not, so the user's
    // preference is still there when the focus returns to groups.
    if (remember) {
        if (KyrConfig *config = KyrConfig::instance())
            config->setParallelStackPreferredMode(mode);
    }
    m_model->setMode(mode);
    // The tree belongs to the previous scope, so it is marked stale before the refresh. Otherwise
    // the next request could be treated as an addition to it.
    noteRanksChanged(m_lastRanks);
    updateModel(true);
}

void KyrParallelStackView::applyColumnsOfMode()
{
    // The threads column is touched only for the current thread; in the other modes it keeps what
    // the user or the data chose.
    switch (m_mode) {
    case AllProcesses:
    case CurrentGroup:
        setColumnHidden(ProcessesColumn, false);
        break;
    case CurrentProcess:
        setColumnHidden(ProcessesColumn, true);
        break;
    case CurrentThread:
        setColumnHidden(ProcessesColumn, true);
        setColumnHidden(ThreadsColumn, true);
        break;
    default:
        warnUnknownMode(m_mode);
        break;
    }
}

void KyrParallelStackView::setModeAllProcesses() { setMode(AllProcesses, true); }
void KyrParallelStackView::setModeCurrentGroup() { setMode(CurrentGroup, true); }
void KyrParallelStackView::setModeCurrentProcess() { setMode(CurrentProcess, true); }
void KyrParallelStackView::setModeCurrentThread() { setMode(CurrentThread, true); }

void KyrParallelStackView::morphMultiProcess(bool multiProcess)
{
    if (multiProcess) {
        const int preferred = configuredMode();
        // A saved preference for a single process or thread does not fit here. With CurrentProcess
        // saved, for example, the view opens on CurrentGroup while the configuration keeps its
        // value.
        setMode(preferred == AllProcesses || preferred == CurrentGroup ? preferred : int(CurrentGroup), false);
    } else {
        setMode(CurrentProcess, false);
    }
}

void KyrParallelStackView::morphFocusMode(int focus)
{
    switch (focus) {
    case Morphable::GroupFocus: setMode(configuredMode(), false); break;
    case Morphable::ProcessFocus: setMode(CurrentProcess, false); break;
    case Morphable::ThreadFocus: setMode(CurrentThread, false); break;
    default: qFatal("Invalid focus mode: %d", focus);
    }
}

void KyrParallelStackView::toggleProcsColumn()
{
    toggleColumnVisibility(ProcessesColumn);
}

// Unlike the other two column toggles, this one writes the resulting state to the configuration,
// from which the constructor reads it back.
void KyrParallelStackView::toggleThreadsColumn()
{
    toggleColumnVisibility(ThreadsColumn);
    if (KyrConfig *config = KyrConfig::instance())
        config->setParallelStackShowThreads(!isColumnHidden(ThreadsColumn));
}

void KyrParallelStackView::toggleGpuThreadsColumn()
{
    toggleColumnVisibility(GpuThreadsColumn);
}

void KyrParallelStackView::noteRanksChanged(const ProcessSet &ranks)
{
    // Ranks outside the last request cannot make the tree stale. Passing m_lastRanks itself
    // invalidates the tree whenever that set is not empty, because such a set intersects itself.
    if (ranks.intersects(m_lastRanks))
        m_treeValid = false;
}

// --- Notifications ---------------------------------------------------------------

void KyrParallelStackView::processChanged()
{
    updateModel(false);
}

void KyrParallelStackView::threadChanged()
{
    // Only in current-thread mode does the tree's content depend on the thread. In the other modes
    // the same tree stays and just the selection moves.
    if (m_mode == CurrentThread)
        updateModel(false);
    else
        selectCurrentFrame();
}

void KyrParallelStackView::stackChanged()
{
    ++m_stackChanges;
    selectCurrentFrame();
}

void KyrParallelStackView::ranksChanged(const QString &)
{
    // Ranks now mean something else, so nothing gathered under the old numbering may be merged
    // with new replies.
    noteRanksChanged(m_lastRanks);
    updateModel(true);
}

void KyrParallelStackView::assemblyModeChanged(bool)
{
    // Forced, so that the stacks are gathered afresh and not added to a tree built in the other
    // mode.
    updateModelNow(true, nullptr);
}

void KyrParallelStackView::currentProcessJustPlayed()
{
    // Group-wide modes leave this to processesJustPlayed(), so one event does not lead to two
    // refreshes.
    if (m_mode == CurrentProcess || m_mode == CurrentThread)
        updateModel(true);
}

void KyrParallelStackView::currentProcessStopped()
{
    if (m_mode == CurrentProcess || m_mode == CurrentThread)
        updateModelNow(false, nullptr);
}

void KyrParallelStackView::processesJustStopped(const ProcessRankSet &ranks)
{
    // Noted in every mode, even where the refresh is left to currentProcessStopped(), because the
    // validity flag is shared by all modes.
    noteRanksChanged(ranks);
    if (m_mode == AllProcesses || m_mode == CurrentGroup)
        updateModelNow(false, nullptr);
}

void KyrParallelStackView::processesJustPlayed(const ProcessRankSet &ranks)
{
    noteRanksChanged(ranks);
    // The tree is cleared at once since the played processes no longer stand where it shows them.
    // If none of them was in the last request, the flag stays set and the kept response can be
    // shown again by the refresh.
    if (m_mode == AllProcesses || m_mode == CurrentGroup)
        updateModel(true);
}

// --- Requests ------------------------------------------------------------------------

void KyrParallelStackView::updateModel(bool clearBeforeUpdate)
{
    // Clears only what is displayed. m_shownResponse is kept, so an incremental refresh can still
    // merge into it.
    if (clearBeforeUpdate && m_model->hasRootItem())
        setPsvData(nullptr, true);
    // Collapses a burst into one request: three notifications handled before the event loop runs
    // again post a single delayed call.
    if (m_updatePending)
        return;
    m_updatePending = true;
    QMetaObject::invokeMethod(this, &KyrParallelStackView::delayedUpdateModel, Qt::QueuedConnection);
}

void KyrParallelStackView::delayedUpdateModel()
{
    // A direct updateModelNow() in the meantime has cleared the flag, and this queued call then
    // has nothing left to do.
    if (m_updatePending)
        updateModelNow(false, nullptr);
}

void KyrParallelStackView::updateModelNow(bool force, PSVActorAction *action)
{
    // Cleared first, so that this refresh also stands in for one that is still queued.
    m_updatePending = false;
    VSystem2 *system = VSystem2::instance();
    if (!system || !system->processesCreated()) {
        // The action given belongs to this method from the call on, so it has to be disposed of on
        // the path that sends no request.
        delete action;
        return;
    }

    ProcessSet ranks;
    ProcessSet groupRanks;
    VProcessGroup *group = VProcessGroup::current();
    switch (m_mode) {
    case AllProcesses:
        ranks = VProcess::allProcesses();
        if (group)
            groupRanks = group->processes();
        break;
    case CurrentGroup:
        if (group) {
            ranks = group->processes();
            groupRanks = ranks;
        }
        break;
    case CurrentProcess:
        if (currentProcessRank() != -6)
            ranks = ProcessSet(currentProcessRank());
        break;
    case CurrentThread:
        // One thread's stack is already held by the process object, so no request is sent;
        // buildLocalTree() also finishes the action.
        buildLocalTree(action);
        return;
    default:
        warnUnknownMode(m_mode);
        break;
    }

    if (!action)
        action = new PSVActorAction(this, false);
    // Running processes are left out, so the sets compared and recorded below hold paused ranks
    // only.
    ranks = VProcess::pausedSubset(ranks);
    // Adding to the shown tree is possible only if it is still valid, the group is the same and no
    // rank has dropped out. With {0,1} shown and {0,1,4} paused, only {4} is requested; with {0}
    // paused, rank 1 would linger in the tree, so everything is requested again.
    const bool incremental = !force && m_treeValid && groupRanks == m_lastGroupRanks && ranks.contains(m_lastRanks);
    ProcessSet request;
    if (incremental) {
        request = ranks.subtracted(m_lastRanks);
        // Each reply is handled as it arrives and merged into the tree on screen, unlike the full
        // request below, which is shown from its merged result.
        connect(action, &Action::newResponse, this, &KyrParallelStackView::psvResponseReceived);
        action->mergeIntoShown = true;
    } else {
        Response *collected = KyrParallelStackViewModel::recordsOfflineFrames()
            ? static_cast<Response *>(new OfflinePSVResponse)
            : static_cast<Response *>(new PSVResponse);
        // The collecting object must match the kind of reply, so the offline variant is chosen by
        // the same setting that makes logTree() record variables.
        action->setMergedResponse(collected);
        connect(action, static_cast<void (Action::*)(Command *, Response *)>(&Action::mergedResponse), this,
                &KyrParallelStackView::psvResponseReceived);
        request = ranks;
        cancelActions(false);
    }
    // Recorded when the request goes out and not when it is answered, so that the next stop asks
    // only for ranks not yet requested.
    m_treeValid = true;
    m_lastRanks = ranks;
    m_lastGroupRanks = groupRanks;
    VProcess::getParallelStackModel(request, groupRanks, force, action);
}

void KyrParallelStackView::buildLocalTree(PSVActorAction *action)
{
    // The local pointer holds a reference during the call below; handleResponse() takes its own,
    // which keeps the tree alive after this method returns.
    QExplicitlySharedDataPointer<PSVResponse> response(new PSVResponse);
    VProcess *process = VProcess::current();
    if (process && process->threadsResponse()) {
        // Outside assembly mode, frames that differ only in their address count as the same place
        // in the code.
        response->setMergeIgnoresAddress(!assemblyMode());
        const KyrPSVModelItem *shownRoot = m_shownResponse ? m_shownResponse->rootItem() : nullptr;
        // The mark for an unexpected stop exists only in the tree being replaced, so it is read
        // here and handed on to the new one.
        const bool stopMark = shownRoot && shownRoot->isUnexpectedStop();
        if (const ThreadResponse *thread = process->currentThread())
            response->addThread(process->rank(), process->currentThreadIndex(), *thread, true, stopMark);
    }
    // A tree of one thread must not serve as the base of a later merge, so the next request in
    // another mode starts from nothing.
    m_treeValid = false;
    m_lastRanks = ProcessSet(currentProcessRank());
    m_lastGroupRanks = ProcessSet();
    handleResponse(nullptr, nullptr, response.data());
    if (action) {
        action->finish(nullptr);
        action->deleteLater();
    }
}

void KyrParallelStackView::psvResponseReceived(Command *command, Response *response)
{
    // sender() is meaningful only inside a slot called by a signal, so it is resolved here and
    // passed on. The local build passes null instead.
    handleResponse(qobject_cast<Action *>(sender()), command, response);
}

void KyrParallelStackView::handleResponse(Action *sender, Command *command, Response *response)
{
    auto *incoming = dynamic_cast<PSVResponseBase *>(response);
    if (!incoming) {
        qWarning("KyrParallelStackView::handleResponse : the reply holds no stack tree");
        return;
    }
    // The reply covers all ranks when the command has no "full" argument or has it set to "yes". A
    // locally built tree comes without a command and so counts as partial.
    const bool allRanks = command
        && (!command->hasArgument(QStringLiteral("full"))
            || command->argument(QStringLiteral("full")).toString() == QLatin1String("yes"));
    const auto *request = dynamic_cast<PSVActorAction *>(sender);
    // The model reads the tree shown until the next one is installed.
    const QExplicitlySharedDataPointer<PSVResponseBase> previous = m_shownResponse;
    // If nothing is shown yet, the first reply of an incremental request becomes the tree and the
    // following ones are merged into it.
    if (request && request->mergeIntoShown && m_shownResponse)
        m_shownResponse->merge(command, incoming);
    else
        m_shownResponse = incoming;
    setPsvData(m_shownResponse->rootItem(), allRanks);
    selectCurrentFrame();
    emit psvModelChangedByResponse(m_shownResponse.data());
}

// --- The tree shown ----------------------------------------------------------------

void KyrParallelStackView::setPsvData(PSVModelItem *model, bool allRanks)
{
    // A column is revealed only when the need for it appears, so one the user hides stays hidden
    // while successive trees keep needing it. Clearing the view passes a null root and resets both
    // flags.
    const bool threadsWantedBefore = m_threadsWanted;
    const bool gpuThreadsSeenBefore = m_gpuThreadsSeen;
    const KyrPSVModelItem *root = stackNode(model);
    // Thread counts add something only if they differ from the process counts: 4 processes with 4
    // threads leave the column alone, 4 with 9 ask for it.
    m_threadsWanted = root && root->processCount() < root->threadCount();
    m_gpuThreadsSeen = root && root->gpuThreadCount() > 0;
    if (root && root->processCount() > 0) {
        if (m_gpuThreadsSeen && !gpuThreadsSeenBefore)
            setColumnHidden(GpuThreadsColumn, false);
        if (m_threadsWanted && !threadsWantedBefore)
            setColumnHidden(ThreadsColumn, false);
    }
    ParallelStackView::setPsvData(model, allRanks);
    if (model && model->childCount() > 0)
        logTree();
}

void KyrParallelStackView::clearStacks()
{
    ParallelStackView::clearStacks();
    // Flag and response go together: a valid flag without a tree would let the next request fetch
    // only the missing ranks.
    m_treeValid = false;
    m_shownResponse.reset();
}

void KyrParallelStackView::logTree()
{
    if (OfflineSupport::isOffline() && !OfflineSupport::instance()->hasStartedSession())
        return;
    // The tables cost a pass over every row: made only for a log to take.
    if (OfflineSupport::instance()->logs().isEmpty())
        return;
    if (KyrParallelStackViewModel::recordsOfflineFrames()) {
        const LogData variables(LogData::VariablesForStacks, variablesList(), ProcessSet());
        OfflineSupport::log(&variables);
    }
    const LogData stacks(LogData::Stacks, tableAsVariantList(), ProcessSet());
    OfflineSupport::log(&stacks);
}

namespace {

QVariantMap variablesOf(const PSVModelItem *item)
{
    // The map is keyed by variable name, so of two variables with the same name the later one
    // remains. A row without variables gives an empty map.
    QVariantMap map;
    const KyrPSVModelItem *node = stackNode(item);
    const VariablesResponse *variables = node ? node->variables() : nullptr;
    if (!variables)
        return map;
    map.insert(QStringLiteral("_internal_rank_and_thread_"),
               Nomenclature::isMpi()
                   ? KyrParallelStackView::tr("%1 %2, %3 %4")
                         .arg(Nomenclature::ranksTerm(true, false, false, true))
                         .arg(node->variablesRank())
                         .arg(Nomenclature::threadsTerm(false, false, false, true))
                         .arg(node->variablesThread())
                   : KyrParallelStackView::tr("%1 %2")
                         .arg(Nomenclature::threadsTerm(true, false, false, true))
                         .arg(node->variablesThread()));
    for (const Variable *variable : variables->values()) {
        if (!variable || !variable->hasValues())
            continue;
        // The flags are joined without a separator, so a variable that is equal everywhere and has
        // changed carries "EQUALCHANGED".
        QString flags;
        if (!variable->isNotEqual())
            flags += QLatin1String("EQUAL");
        if (variable->isChanged())
            flags += QLatin1String("CHANGED");
        const ValueSummary &summary = variable->summary();
        const bool summarised = !summary.buckets().isEmpty();
        // The order is fixed: flags, picture, first value, and a fourth element only when the
        // summary is a range.
        QVariantList entry{flags, QPixmap(), variable->firstValueText()};
        if (summarised && summary.isRange())
            entry << QStringLiteral("(%1)").arg(summary.shortText());
        map.insert(variable->name(), entry);
    }
    return map;
}

// The variables of every row below `parent`, in preorder, walked with a
// work list so that a tree of any depth is listed.
void appendVariables(const QAbstractItemModel *model, const QModelIndex &parent, QVariantList &list)
{
    QVector<QModelIndex> pending;
    // Rows are pushed last to first because takeLast() removes from the end. With A (children A1,
    // A2) and B at the top, the list comes out as A, A1, A2, B.
    for (int row = model->rowCount(parent) - 1; row >= 0; --row)
        pending.append(model->index(row, 0, parent));
    while (!pending.isEmpty()) {
        const QModelIndex index = pending.takeLast();
        list << variablesOf(ParallelStackViewModel::itemOf(index));
        for (int row = model->rowCount(index) - 1; row >= 0; --row)
            pending.append(model->index(row, 0, index));
    }
}

} // namespace

QVariantList KyrParallelStackView::variablesList() const
{
    // The title comes first, then one map for each row, including empty ones, so a position in the
    // list identifies a row of the tree.
    QVariantList list{QStringLiteral("Variables")};
    appendVariables(m_model, QModelIndex(), list);
    return list;
}

void KyrParallelStackView::selectCurrentFrame()
{
    VProcess *process = VProcess::current();
    ThreadsResponse *threads = process ? process->threadsResponse() : nullptr;
    ThreadResponse *thread = threads ? threads->current() : nullptr;
    StackResponse *stack = thread ? thread->stack() : nullptr;
    if (!stack)
        return;
    const int current = stack->currentFrame();
    // The frame list may be empty or shorter than the recorded current frame; the selection is
    // then left as it is.
    if (stack->frameVector().isEmpty() || current < 0 || current >= stack->frameVector().size())
        return;
    QModelIndex index;
    for (const Position &position : stack->positionsToCurrentFrame()) {
        // The first position may lie anywhere in the tree, but each later one must be a direct
        // child of the one before. A miss at any step keeps the old selection, so no partly
        // matching frame gets selected.
        index = ParallelStackViewModel::findIndex(m_model, position, index,
                                                  index.isValid() ? ParallelStackViewModel::FindDirectChildren
                                                                  : ParallelStackViewModel::FindStartAndSubtree);
        if (!index.isValid())
            return;
    }
    // setCurrentIndex() signals the change before it returns. The flag makes indexChosen() ignore
    // it; without it the view's own selection would be taken for a user's choice and change the
    // frame again.
    m_selectingCurrentFrame = true;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Current
                                                 | QItemSelectionModel::Rows);
    m_selectingCurrentFrame = false;
    // Scrolling is skipped shortly after the user has worked in the view, so that a refresh does
    // not move the rows away.
    if (!userInteractedRecently())
        scrollTo(index, QAbstractItemView::EnsureVisible);
}

QString KyrParallelStackView::tabTitle() const
{
    VProcessGroup *group = VProcessGroup::current();
    VProcess *process = group ? group->currentProcess() : nullptr;
    switch (m_mode) {
    case AllProcesses:
        return tr("Stacks (All)");
    case CurrentGroup:
        return group ? tr("Stacks (%1)").arg(group->name()) : tr("Stacks");
    case CurrentProcess:
        // The rank is worth naming only when there is more than one process to tell apart.
        if (VProcess::tableCount() > 1 && process)
            return tr("Stacks (%1 %2)").arg(Nomenclature::processesTerm(true, false, false, true)).arg(process->rank());
        return tr("Stacks");
    case CurrentThread:
        if (process && process->currentThreadId() >= 0)
            return tr("Stack (%1 %2)")
                .arg(Nomenclature::threadsTerm(true, false, false, true))
                .arg(process->currentThreadId());
        return tr("Stacks");
    default:
        return ParallelStackView::tabTitle();
    }
}

void KyrParallelStackView::addItemActions(QMenu *menu, PSVModelItem *item)
{
    const KyrPSVModelItem *node = stackNode(item);
    const bool multi = Morphable::isMultiProcess();
    const int focus = Morphable::focusMode();
    // A group needs the exact ranks, so the entry is missing when the frame's process total is
    // only a lower bound.
    if (node && !node->processes().isTotalLowerBound() && multi && focus == Morphable::GroupFocus) {
        const int n = node->processCount();
        menu->addSeparator();
        menu->addAction(tr("New Group") + QLatin1Char(' ')
                            + tr("(%1 %2)").arg(n).arg(Nomenclature::processesTerm(false, n > 1, false, true)),
                        this, &KyrParallelStackView::createGroupFromMenuItem);
    }
    if (m_mode != CurrentThread) {
        if (!menu->isEmpty())
            menu->addSeparator();
        addCheckable(menu, tr("Show %1 Column").arg(Nomenclature::threadsTerm(true, true, false, true)),
                     !isColumnHidden(ThreadsColumn), this, &KyrParallelStackView::toggleThreadsColumn);
    }
    if (multi) {
        if (m_mode != CurrentProcess && m_mode != CurrentThread)
            addCheckable(menu, tr("Show %1 Column").arg(Nomenclature::processesTerm(true, true, false, true)),
                         !isColumnHidden(ProcessesColumn), this, &KyrParallelStackView::toggleProcsColumn);
        if (!menu->isEmpty())
            menu->addSeparator();
        addCheckable(menu, tr("Display: All %1").arg(Nomenclature::processesTerm(true, true, false, true)),
                     m_mode == AllProcesses, this, &KyrParallelStackView::setModeAllProcesses);
        addCheckable(menu, tr("Display: Current Group"), m_mode == CurrentGroup, this, &KyrParallelStackView::setModeCurrentGroup);
        if (focus == Morphable::ProcessFocus || focus == Morphable::ThreadFocus)
            addCheckable(menu, tr("Display: Current %1").arg(Nomenclature::processesTerm(true, false, false, true)),
                         m_mode == CurrentProcess, this, &KyrParallelStackView::setModeCurrentProcess);
    }
    if (focus == Morphable::ThreadFocus) {
        if (!multi) {
            if (!menu->isEmpty())
                menu->addSeparator();
            // With a single process, the current-process mode covers all of its threads, hence the
            // different label for the same mode.
            addCheckable(menu, tr("Display: All %1").arg(Nomenclature::threadsTerm(true, true, false, true)),
                         m_mode == CurrentProcess, this, &KyrParallelStackView::setModeCurrentProcess);
        }
        addCheckable(menu, tr("Display: Current %1").arg(Nomenclature::threadsTerm(true, false, false, true)),
                     m_mode == CurrentThread, this, &KyrParallelStackView::setModeCurrentThread);
    }
}

QString KyrParallelStackView::customColumnText(const QModelIndex &index) const
{
    const KyrPSVModelItem *node = stackNode(ParallelStackViewModel::itemOf(index));
    return node ? node->processSet().toDisplayString(true) : QString();
}

void KyrParallelStackView::writeFrameAttributes(PSVModelItem *item, QXmlStreamWriter &writer)
{
    const KyrPSVModelItem *node = stackNode(item);
    if (!node)
        return;
    writer.writeAttribute(QStringLiteral("processes"), node->processSet().toString());
    writer.writeAttribute(QStringLiteral("threadcount"), QString::number(node->processCount()));
}

// --- Choosing a frame ----------------------------------------------------------------

void KyrParallelStackView::indexChosen(const QModelIndex &chosen)
{
    if (!chosen.isValid() || m_selectingCurrentFrame)
        return;
    // The click may land in any column, while the frame's item is looked up through the first one.
    const QModelIndex index = chosen.sibling(chosen.row(), FunctionColumn);
    const KyrPSVModelItem *item = stackNode(ParallelStackViewModel::itemOf(index));
    if (!item)
        return;
    const int depth = m_model->depthOf(index);
    VProcessGroup *group = VProcessGroup::current();
    if (!group)
        return;

    int rank = group->currentProcessRank();
    bool switching = false;
    ProcessSet threads;
    if (rank != -6)
        threads = m_model->threadsAt(index, rank);
    VProcessGroup *target = nullptr;
    // The current process is kept if it has a thread at this frame. Otherwise the first rank there
    // takes over: with rank 3 current and ranks 5 to 8 in the frame, the choice moves to rank 5
    // through the group at index 0.
    if (rank == -6 || threads.isEmpty()) {
        switching = true;
        const ProcessSet ranks = item->processSet();
        if (ranks.isEmpty())
            return;
        rank = ranks.first();
        target = VProcessGroup::at(0);
        threads = m_model->threadsAt(index, rank);
    }
    VProcess *process = VProcess::fromRank(rank);
    if (!process)
        return;
    if (!threads.isEmpty())
        chooseFrameInProcess(index, process, threads, depth, switching);

    if (switching) {
        // Thread and frame are set in the new process before the change is announced, so listeners
        // find it already at the chosen place.
        VProcess::setThreadByStack(ProcessSet(process->rank()), item->positionPath());
        const QString groupName = target ? target->name() : QString();
        const ProcessIndex processIndex = process->tableIndex();
        // Posted so that the switch, which can replace the tree, happens after the handling of
        // this selection has ended. The name and index are copied into the call, and Qt drops it
        // if the view is destroyed first.
        QMetaObject::invokeMethod(
            this, [this, groupName, processIndex] { emit changeProcess(groupName, processIndex); },
            Qt::QueuedConnection);
    } else if (!process->threadsResponse()) {
        process->getThreads(false);
    }
}

void KyrParallelStackView::chooseFrameInProcess(const QModelIndex &index, VProcess *process,
                                                const ProcessSet &threads, int depth, bool switching)
{
    // The current thread is kept if it is at the frame; otherwise the first thread there is
    // chosen. During a process switch no thread change is announced, since indexChosen() announces
    // the process instead.
    if (!threads.contains(process->currentThreadIndex())) {
        const int thread = threads.first();
        const ThreadResponse *response = process->threadAt(thread);
        if (response && response->stack())
            process->setFrameInThreadByDepth(depth, thread);
        if (!switching)
            emit changeThread(thread);
        return;
    }
    if (switching) {
        process->setFrameByDepth(depth, false);
        process->syncFramesFromCurrent();
        return;
    }
    const StackResponse *stack = process->currentStack();
    // Depth counts from the outermost frame and frame numbers from the innermost. In a stack of 5
    // frames, depth 0 is frame 4 and depth 4 is frame 0. A missing stack or a depth beyond it
    // gives a negative number, and no change is signalled.
    const int frame = stack ? stack->frameVector().size() - depth - 1 : -1;
    selectGpuThreadIn(index, process);
    if (frame >= 0)
        emit changeFrame(frame);
}

void KyrParallelStackView::selectGpuThreadIn(const QModelIndex &index, VProcess *process)
{
    const QList<GpuThreadRange> ranges = m_model->gpuRangesAt(index, process->rank());
    if (ranges.isEmpty())
        return;
    if (const GpuThreadsResponse *gpu = process->currentGpuThreads()) {
        // A current GPU thread that already lies in one of the frame's ranges is kept; only
        // otherwise does the selection move to the start of the first range.
        for (const GpuThreadRange &range : ranges) {
            if (range.contains(gpu->current(), gpu->dimensions()))
                return;
        }
    }
    KyrMainGUI *gui = KyrMainGUI::instance();
    GpuThreadWidget *selector = gui ? gui->gpuThreadWidget() : nullptr;
    if (selector)
        selector->selectGpuThread(kernelFunctionName(stackNode(ParallelStackViewModel::itemOf(index))),
                               ranges.first().low());
}

// --- New groups ------------------------------------------------------------------------

void KyrParallelStackView::createGroupFromMenuItem()
{
    const QModelIndex index = menuIndex();
    if (!index.isValid())
        return;
    // An incomplete tree may lack some of the frame's ranks, so it is fetched in full first. The
    // index does not survive that replacement, so the action carries the frame's path instead.
    if (hasCompleteTree()) {
        createGroupFromIndex(index);
        return;
    }
    auto *action = new CreateGroupFromMenuItemAction(this, index);
    connect(action, &Action::actionCompleted, this, &KyrParallelStackView::delayedCreateGroupFromMenuItem);
    updateModelNow(true, action);
}

void KyrParallelStackView::delayedCreateGroupFromMenuItem()
{
    // If the new tree no longer contains the path, the index is invalid and no group is created.
    if (const auto *action = dynamic_cast<CreateGroupFromMenuItemAction *>(sender()))
        createGroupFromIndex(findIndexByPath(action->path()));
}

QModelIndex KyrParallelStackView::findIndexByPath(const QList<Position> &path) const
{
    QModelIndex index;
    // Descends one level per position and takes the first matching child. An empty path gives an
    // invalid index, as does a path that breaks off.
    for (const Position &wanted : path) {
        QModelIndex found;
        for (int row = 0; row < m_model->rowCount(index) && !found.isValid(); ++row) {
            const QModelIndex candidate = m_model->index(row, FunctionColumn, index);
            const PSVModelItem *item = ParallelStackViewModel::itemOf(candidate);
            if (!item)
                continue;
            const Position &at = item->position();
            // The address takes part in the match, so two frames on the same source line but at
            // different addresses stay distinct.
            if (&at == &wanted
                || (at.function == wanted.function && at.column == wanted.column && at.line == wanted.line
                    && PathString::fileNamesEqual(at.file.filePath(), wanted.file.filePath())
                    && at.address == wanted.address))
                found = candidate;
        }
        if (!found.isValid())
            return QModelIndex();
        index = found;
    }
    return index;
}

void KyrParallelStackView::createGroupFromIndex(const QModelIndex &index)
{
    const KyrPSVModelItem *item = stackNode(ParallelStackViewModel::itemOf(index));
    if (!index.isValid() || !item)
        return;
    const ProcessRankSet ranks = item->processSet();
    QString name = item->position().function;
    // The function name is preferred for its brevity. If a group called "main" exists, for
    // example, the new one is named after the whole position.
    if (VProcessGroup::find(name))
        name = item->position().toString();
    emit addGroupAndSetCurrent(name, ranks);
}
