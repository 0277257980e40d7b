/*
 * Shows process groups as rows of boxes and keeps the debugger's group model in step with them.
 * Membership changes go to the rows of PListView first; its signals then run the added, removed
 * and renamed slots, which make, fill, rename or delete the VProcessGroup of the same name. Boxes
 * are ranks, while processSelected carries a position in the process table. m_batch holds
 * processAdded back during compound changes, and the code that opened the outermost batch emits it
 * once afterwards. Loading a group file takes the breakpoints out, rebuilds the groups and puts
 * the breakpoints back.
 */
#include "debugger/gui/processes/kyrprocessgroupwidget.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/gui/processes/creategroupdialog.h"
#include "debugger/gui/processes/plistrow.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/groupcolours.h"
#include "gui/morphable.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/savefile.h"

#include <QColorDialog>
#include <QContextMenuEvent>
#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTextStream>
#include <QXmlStreamWriter>

namespace {

// Colour number of the next new group; reset() starts again at 1.
int s_colourCounter = 1;
// Number of the next "User Defined" name; never reset.
int s_userDefinedCounter = 1;

// Put into m_menuGroupName when the menu opens away from any row; hasMenuGroup() tells it from the
// name of a real group.
const char *const noGroupSelected = "**No group selected**";

// The values index stateLooks and are also the positions of the actions in m_stateMenu, so the
// three have to keep the same order.
enum ProcessState { PausedState = 0, PlayingState = 1, FinishedState = 2 };

// The names are only marked for translation here, as the table is built before a translator may be
// installed; getStateName() translates them when asked.
const struct {
    const char *name;
    QColor normal;
    QColor selected;
} stateLooks[] = {
    {QT_TRANSLATE_NOOP("KyrProcessGroupWidget", "Paused"), QColor(240, 180, 180), QColor(255, 225, 225)},
    {QT_TRANSLATE_NOOP("KyrProcessGroupWidget", "Playing"), QColor(160, 255, 160), QColor(190, 255, 190)},
    {QT_TRANSLATE_NOOP("KyrProcessGroupWidget", "Finished"), QColor(160, 160, 160), QColor(215, 215, 215)},
};
constexpr int stateCount = int(sizeof(stateLooks) / sizeof(stateLooks[0]));

// The batch flag set for one scope; processAdded() is the caller's business.
class Batch
{
public:
    // Remembers the flag as it was instead of clearing it at the end, so batches nest: when
    // addProcessesToGroup() runs inside the batch of addGroups(), its own batch ends with the flag
    // still true.
    explicit Batch(bool &flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~Batch() { m_flag = m_was; }
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

private:
    bool &m_flag;
    bool m_was;
};

// The word for processes depends on the nomenclature in force, so it is asked for at each use and
// not kept.
QString processesWord(bool plural)
{
    return Nomenclature::processesTerm(false, plural, false, true);
}

// A colour read from a file: its decimal ARGB value, always opaque.
QColor fileColour(const QString &text)
{
    // For example 4294901760 is 0xFFFF0000, opaque red. A text that is no unsigned number reads as
    // 0, which the next line turns into opaque black.
    QColor colour = QColor::fromRgba(text.trimmed().toUInt());
    colour.setAlpha(255);
    return colour;
}

} // namespace

KyrProcessGroupWidget::KyrProcessGroupWidget(QWidget *parent, const char *name)
    : PListView(parent, name), Saveable(QStringLiteral("Groups"), 0, true)
{
    // For queued connections to the signals that carry them.
    qRegisterMetaType<ProcessIndex>("ProcessIndex");
    // Registered without a name, as the meta type system already knows the declared type; the call
    // makes it usable in queued connections.
    qRegisterMetaType<VProcessGroup *>();
    setWindowTitle(tr("Process Groups"));
    setItemNouns(tr("process"), tr("processes"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setNumStates(stateCount);
    for (int state = 0; state < stateCount; ++state)
        setStateColors(state, stateLooks[state].normal, stateLooks[state].selected);
    setUsingStates(true);

    // From here on the view's own signals drive the model: code that changes a row or its boxes
    // need not touch the VProcessGroup itself. The connections come before any group is added, as
    // an earlier row would have no group in the model.
    connect(this, &PListView::rowAdded, this, &KyrProcessGroupWidget::addedGroup);
    connect(this, &PListView::rowRemoved, this, &KyrProcessGroupWidget::removedGroup);
    connect(this, &PListView::rowRenamed, this, &KyrProcessGroupWidget::renamedGroup);
    connect(this, &PListView::itemAdded, this, &KyrProcessGroupWidget::addedProcess);
    connect(this, &PListView::itemRemoved, this, &KyrProcessGroupWidget::removedProcess);
    connect(this, &PListView::itemsAdded, this, &KyrProcessGroupWidget::addedProcesses);
    connect(this, &PListView::itemsRemoved, this, &KyrProcessGroupWidget::removedProcesses);
    connect(this, &PListView::singleSelection, this, &KyrProcessGroupWidget::singleItemSelected);

    m_differenceMenu = new QMenu(this);
    connect(m_differenceMenu, &QMenu::triggered, this, &KyrProcessGroupWidget::menuAddComplement);
    m_stateMenu = new QMenu(tr("Create group from:"), this);
    // One action per state, added in the order of the state numbers, because menuCreateWithState()
    // takes the position of the chosen action as the state.
    for (int state = 0; state < stateCount; ++state)
        m_stateMenu->addAction(getStateName(state));
    connect(m_stateMenu, &QMenu::triggered, this, &KyrProcessGroupWidget::menuCreateWithState);

    connect(Nomenclature::instance(), &Nomenclature::changed, this, &KyrProcessGroupWidget::nomenclatureChanged);
    // Called once by hand, since the signal reports later changes only; it replaces the title and
    // nouns set above by those of the nomenclature in force.
    nomenclatureChanged();
}

KyrProcessGroupWidget::~KyrProcessGroupWidget() = default;

QString KyrProcessGroupWidget::getStateName(int state) const
{
    if (state < 0 || state >= stateCount)
        return tr("Unknown");
    return tr(stateLooks[state].name);
}

// Gives -1, the number used here for "no box", when the text is not a whole decimal number.
int KyrProcessGroupWidget::getItemFromText(const QString &text) const
{
    bool ok = false;
    const int rank = text.toInt(&ok, 10);
    return ok ? rank : -1;
}

// The tip has a short form, with host and pid, for a process whose main thread text is null, and a
// long form with the thread. A rank without a process gives a null string.
QString KyrProcessGroupWidget::getItemToolTip(int item) const
{
    const VProcess *process = VProcess::fromRank(item);
    if (!process)
        return QString();
    const QString host = process->hostName();
    const QString pid = QString::number(process->pid());
    QString thread = process->mainThread();
    if (thread.isNull())
        return tr("(on %1, pid %2)").arg(host, pid);
    // The text goes into the middle of a sentence, so a capital at its start is lowered; a text of
    // one character is left as it is.
    if (thread.length() > 1 && thread.at(0).isUpper())
        thread[0] = thread.at(0).toLower();
    return tr("(on %1, %2 %3, main thread %4)").arg(host, tr("pid"), pid, thread);
}

// This is the number the next group will take its colour from, not that of the last one made.
int KyrProcessGroupWidget::colourCounter()
{
    return s_colourCounter;
}

QStringList KyrProcessGroupWidget::groupNames() const
{
    QStringList names;
    for (const PListRow *row : rows)
        names << row->getName();
    return names;
}

// An unknown name and an empty group both give an empty set; a caller that must tell them apart
// has to look at groupNames().
ProcessRankSet KyrProcessGroupWidget::groupRanks(const QString &name) const
{
    const PListRow *row = findRow(name);
    return row ? row->getItems() : ProcessRankSet();
}

QString KyrProcessGroupWidget::currentGroupName() const
{
    return currentRow ? currentRow->getName() : QString();
}

// --- Naming ------------------------------------------------------------------

QString KyrProcessGroupWidget::nextUserDefinedName()
{
    // The counter moves on with each try, so numbers already in use are passed over for good. With
    // the counter at 3 and "User Defined 3" taken, the result is "User Defined 4" and the next
    // call starts at 5. The name is not reserved; the caller has to add the row.
    QString name;
    do
        name = tr("User Defined %1").arg(s_userDefinedCounter++);
    while (!isRowNameFree(name));
    return name;
}

// Returns the name itself if it is free, a "User Defined" one if it is empty, and a numbered form
// otherwise.
QString KyrProcessGroupWidget::uniqueGroupName(const QString &name)
{
    if (name.isEmpty())
        return nextUserDefinedName();
    if (isRowNameFree(name))
        return name;
    // Starts at 2, the plain name counting as the first: with "A" and "A (2)" taken, the result is
    // "A (3)".
    for (int n = 2;; ++n) {
        const QString candidate = tr("%1 (%2)").arg(name).arg(n);
        if (isRowNameFree(candidate))
            return candidate;
    }
}

// --- Slots that change rows ---------------------------------------------------

void KyrProcessGroupWidget::doUpdate()
{
    refresh();
}

void KyrProcessGroupWidget::reset()
{
    s_colourCounter = 1;
    doUpdate();
    PListView::reset();
}

// Makes an empty group under exactly this name; callers that cannot be sure the name is free go
// through addNamedGroup(). A row added with `autoAdded` is left out by save().
void KyrProcessGroupWidget::addGroup(const QString &name, bool ro, bool autoAdded)
{
    addRow(name, ro, autoAdded);
    setRowColor(name, groupColor(s_colourCounter));
    setRowColorHL(name, lighterGroupColor(s_colourCounter));
    setRowColorFaded(name, fadedGroupColor(s_colourCounter));
    // Moves on last: addedGroup(), which answers the new row's signal, colours the model's group
    // from the same counter, so row and group agree only while the number stands still.
    ++s_colourCounter;
}

// A rank that has no process is dropped without notice, so that a row never gets such a box from
// here.
void KyrProcessGroupWidget::addProcess(const QString &name, int processRank)
{
    if (VProcess::fromRank(processRank))
        updateItemAdd(name, processRank);
}

void KyrProcessGroupWidget::removeProcess(const QString &name, int processRank)
{
    if (VProcess::fromRank(processRank))
        updateItemRemove(name, processRank);
}

// Returns the name the group really got, which differs from `name` when that was empty or taken.
// Callers that go on to use the new row have to look it up by the returned name.
QString KyrProcessGroupWidget::addNamedGroup(const QString &name, const ProcessRankSet &ranks, bool autoAdded)
{
    const QString unique = uniqueGroupName(name);
    addGroup(unique, false, autoAdded);
    addProcessesToGroup(unique, ranks);
    return unique;
}

void KyrProcessGroupWidget::addGroup(const QString &name, const ProcessRankSet &ranks)
{
    addNamedGroup(name, ranks, false);
}

void KyrProcessGroupWidget::addGroup(const QString &name, const ProcessRankSet &ranks, bool autoAdded)
{
    addNamedGroup(name, ranks, autoAdded);
}

void KyrProcessGroupWidget::addGroupAndSetCurrent(const QString &name, const ProcessRankSet &ranks)
{
    // The row just made becomes current, also when the name was taken and
    // the new row carries the numbered form.
    const QString added = addNamedGroup(name, ranks, false);
    if (PListRow *row = findRow(added)) {
        // Selects all the ranks in the new row, not just the lowest one announced below.
        updateSelectionNew(row, ranks);
        // A selection of several processes names no single one: the new
        // group becomes current with its lowest process.
        const VProcess *lowest = ranks.size() > 1 ? VProcess::fromRank(ranks.first()) : nullptr;
        if (lowest)
            emit processSelected(added, lowest->tableIndex());
    }
}

// Each text is the written form of a rank set and gets a "User Defined" name of its own.
void KyrProcessGroupWidget::addGroups(const QStringList &groups)
{
    {
        // The inner block ends the batch before processAdded is emitted, so slots that react by
        // adding processes find the flag restored.
        const Batch batch(m_batch);
        const ProcessRankSet all = VProcess::allProcesses();
        for (const QString &text : groups) {
            const QString name = nextUserDefinedName();
            addGroup(name, false, false);
            // Ranks without a process are cut off: in a session of ranks 0 to 3, a set of 2 and 7
            // becomes a group of 2 alone.
            addProcessesToGroup(name, ProcessRankSet(text).intersected(all));
        }
    }
    emit processAdded();
}

void KyrProcessGroupWidget::addGroups(const QMap<QString, ProcessRankSet> &groups)
{
    {
        const Batch batch(m_batch);
        // A QMap is walked in key order, so the rows and their colour numbers follow the sorted
        // names, not the order of insertion.
        for (auto it = groups.cbegin(); it != groups.cend(); ++it)
            addGroup(it.key(), it.value(), false);
    }
    emit processAdded();
}

void KyrProcessGroupWidget::addGroups(const QList<CPCVariableData> &groups)
{
    {
        const Batch batch(m_batch);
        // Texts may repeat in the list or be empty: addNamedGroup() numbers a repeated one and
        // gives an empty one a "User Defined" name.
        for (const CPCVariableData &group : groups)
            addGroup(group.text, group.processes, false);
    }
    emit processAdded();
}

// An existing row keeps its name, place and colour and has only its ranks changed; `autoAdded`
// counts just for a row that is made new.
void KyrProcessGroupWidget::addOrReplaceGroup(const QString &name, const ProcessRankSet &ranks, bool autoAdded)
{
    PListRow *row = findRow(name);
    if (!row) {
        addGroup(name, ranks, autoAdded);
        return;
    }
    // Adding before removing: a removal that would empty the row is
    // refused, so a new set that shares no rank with the old one would
    // otherwise leave both in the row.
    const ProcessRankSet old = row->getItems();
    // With 0, 1 and 2 in the row and 2 and 3 wanted, 3 is added and then 0 and 1 are removed; 2 is
    // not touched and keeps its box throughout.
    const ProcessRankSet toAdd = ranks.subtracted(old);
    const ProcessRankSet toRemove = old.subtracted(ranks);
    if (!toAdd.isEmpty())
        updateItemsAdd(row, toAdd);
    if (!toRemove.isEmpty())
        updateItemsRemove(row, toRemove);
}

void KyrProcessGroupWidget::addProcessesToGroup(const QString &name, const ProcessRankSet &ranks)
{
    // The flag is read before the batch below sets it. addedProcesses() stays quiet during the
    // update, and the signal goes out once here, or is left to an outer batch, which emits it for
    // all its groups together.
    const bool inBatch = m_batch;
    {
        const Batch batch(m_batch);
        updateItemsAdd(name, ranks);
    }
    if (!inBatch)
        emit processAdded();
}

// --- Process states ------------------------------------------------------------

void KyrProcessGroupWidget::setProcessState(ProcessIndex processIndex, int state)
{
    // The argument is a position in the process table, but the view knows its boxes by rank, so it
    // has to be translated first. A position without a process changes nothing.
    const VProcess *process = vprocessAt(processIndex);
    if (!process)
        return;
    setItemState(process->rank(), state);
    doUpdate();
}

// Takes ranks, unlike setProcessState(). The whole set is changed before one redraw, which makes
// it the cheaper way for many processes.
void KyrProcessGroupWidget::setProcessesState(const ProcessRankSet &ranks, int state)
{
    setItemsState(ranks, state);
    doUpdate();
}

void KyrProcessGroupWidget::processStopped(ProcessIndex processIndex)
{
    setProcessState(processIndex, PausedState);
}

void KyrProcessGroupWidget::processPlayed(ProcessIndex processIndex)
{
    setProcessState(processIndex, PlayingState);
}

void KyrProcessGroupWidget::processFinished(ProcessIndex processIndex)
{
    setProcessState(processIndex, FinishedState);
}

void KyrProcessGroupWidget::processesStopped(const ProcessRankSet &ranks)
{
    setProcessesState(ranks, PausedState);
}

void KyrProcessGroupWidget::processesPlayed(const ProcessRankSet &ranks)
{
    setProcessesState(ranks, PlayingState);
}

void KyrProcessGroupWidget::processesFinished(const ProcessRankSet &ranks)
{
    setProcessesState(ranks, FinishedState);
}

// --- Selection and display --------------------------------------------------------

void KyrProcessGroupWidget::setHighlight(const QString &name)
{
    if (PListRow *row = findRow(name))
        updateSelectRow(row);
}

void KyrProcessGroupWidget::select(const QString &name, ProcessIndex processIndex)
{
    const VProcess *process = vprocessAt(processIndex);
    PListRow *row = findRow(name);
    if (!process || !row)
        return;
    // The call may come from code that has just changed the current process itself; with the
    // signals on, singleItemSelected() could answer it with a processSelected of its own.
    suppressSelectionSignals = true;
    updateSelectionNew(row, process->rank());
    suppressSelectionSignals = false;
}

void KyrProcessGroupWidget::selectFirstRowLowestProcess()
{
    // An empty row has no first box to ask for, so -1 is passed to select the row without a
    // process.
    if (PListRow *first = getRow(0))
        updateSelectionNew(first, first->isEmpty() ? -1 : first->getFirstItem());
}

// All four settings change together: the compact view shows one row, in faded colours, and allows
// neither dragging nor selecting several boxes.
void KyrProcessGroupWidget::setMinimalView(bool on)
{
    onlyShowSelectedRow(on);
    setDragAndDropEnabled(!on);
    setMultipleSelectEnabled(!on);
    setFadedMode(on);
}

bool KyrProcessGroupWidget::isMinimalView() const
{
    return isOnlyShowSelected();
}

void KyrProcessGroupWidget::setSizes(bool refresh)
{
    PListView::setSizes(refresh);
    const int height = maximumSizeHint().height();
    // Sizes are computed far more often than the height changes; without this test each call would
    // queue a sizesChanged, and a slot that resizes the widget could keep the cycle going.
    if (height == m_lastHeight)
        return;
    m_lastHeight = height;
    // The dock fits itself after the current event.
    QMetaObject::invokeMethod(this, &KyrProcessGroupWidget::sizesChanged, Qt::QueuedConnection);
}

// The expression is kept when `changed` is false; save() writes it only while the flag is set.
void KyrProcessGroupWidget::setRanksChanged(bool changed, const QString &expression)
{
    m_ranksChanged = changed;
    if (changed)
        m_manualRanksExpression = expression;
}

void KyrProcessGroupWidget::nomenclatureChanged()
{
    setWindowTitle(Nomenclature::groupsTerm(true, true, true));
    setItemNouns(processesWord(false), processesWord(true));
}

// --- Keeping the system model in step ------------------------------------------------

void KyrProcessGroupWidget::addedGroup(const QString &name)
{
    // The group joins the model's list itself, which owns it from then on.
    auto *group = new VProcessGroup(name, groupColor(s_colourCounter));
    // Both forms are emitted, the plain one first, for receivers that need just the news and for
    // those that need the new group. The group has no processes yet; they arrive through
    // addedProcesses().
    emit groupAdded();
    emit groupAdded(group);
}

void KyrProcessGroupWidget::removedGroup(const QString &name)
{
    // Fetched before the selection moves, and deleted after it: slots run by processSelected can
    // then leave the old group while the object still exists.
    VProcessGroup *group = VProcessGroup::find(name);
    if (PListRow *first = getRow(0)) {
        updateSelectionNew(first, 0);
        emit processSelected(first->getName(), 0);
    }
    // Null when the model has no group of this name, and deleting null does nothing.
    delete group;
    emit groupDeleted();
}

void KyrProcessGroupWidget::renamedGroup(const QString &oldName, const QString &newName)
{
    // The model still has the old name at this point, so that is the one to look up. From here on
    // the view's signals carry the new name, which has to be found in the model too.
    if (VProcessGroup *group = VProcessGroup::find(oldName))
        group->setName(newName);
    emit groupRenamed();
}

void KyrProcessGroupWidget::addedProcess(const QString &g, int processRank)
{
    addedProcesses(g, ProcessSet(processRank));
}

// The model is updated during a batch as well; the flag holds back only the signal.
void KyrProcessGroupWidget::addedProcesses(const QString &g, const ProcessSet &processRanks)
{
    if (VProcessGroup *group = VProcessGroup::find(g))
        group->addProcesses(processRanks);
    if (!m_batch)
        emit processAdded();
}

void KyrProcessGroupWidget::removedProcess(const QString &g, int processRank)
{
    removedProcesses(g, ProcessSet(processRank));
}

void KyrProcessGroupWidget::removedProcesses(const QString &g, const ProcessSet &processRanks)
{
    if (VProcessGroup *group = VProcessGroup::find(g))
        group->removeProcesses(processRanks);
    // Not held back by m_batch: a removal is announced at once even while additions wait for the
    // end of the batch.
    emit processRemoved();
}

// Translates the rank of the box into the position in the process table that receivers of
// processSelected expect. A rank without a process is not announced.
void KyrProcessGroupWidget::singleItemSelected(const QString &g, int processRank)
{
    if (const VProcess *process = VProcess::fromRank(processRank))
        emit processSelected(g, process->tableIndex());
}

// --- The context menu ---------------------------------------------------------------

void KyrProcessGroupWidget::contextMenuEvent(QContextMenuEvent *e)
{
    e->accept();
    // Without a row the entries that need a group come up disabled, as hasMenuGroup() is then
    // false; creating, saving and loading groups stay available.
    displayMenu(nullptr, -1, e->globalPos());
}

void KyrProcessGroupWidget::doubleClick(PListRow *row)
{
    if (row)
        row->editName();
}

bool KyrProcessGroupWidget::hasMenuGroup() const
{
    return !m_menuGroupName.isEmpty() && m_menuGroupName != QLatin1String(noGroupSelected);
}

void KyrProcessGroupWidget::displayMenu(PListRow *row, int processClicked, const QPoint &pos)
{
    if (getNumRows() == 0)
        return;
    // Group and process are kept in members because popup() returns at once and the actions run
    // later, when the arguments of this call are gone.
    m_menuGroupName = row ? row->getName() : QString::fromLatin1(noGroupSelected);
    m_menuProcess = processClicked;
    // The previous menu goes with its own actions. The state and difference menus are children of
    // the widget, not of this menu, and so live on to be added to the next one.
    delete m_contextMenu;
    m_contextMenu = new QMenu(this);
    const bool groupFocus = Morphable::focusMode() == 0;
    const bool onBox = processClicked != -1;

    if (onBox) {
        QAction *jump = m_contextMenu->addAction(tr("Jump to code"), this, &KyrProcessGroupWidget::menuJumpToCode);
        const VProcessGroup *current = VProcessGroup::current();
        const VProcess *process = current ? current->currentProcess() : nullptr;
        jump->setEnabled(!process || process->isPaused());
        if (groupFocus) {
            const bool plural = currentRow && currentRow->getNumSelected() > 1;
            QAction *remove = m_contextMenu->addAction(tr("Remove %1").arg(processesWord(plural)), this,
                                                       &KyrProcessGroupWidget::menuDeleteFromGroup);
            // At least one process has to stay in the group: with 4 boxes, 3 selected ones can be
            // removed but not all 4. Fixed rows lose none.
            remove->setEnabled(currentRow && !currentRow->isFixed()
                               && currentRow->getNumSelected() < currentRow->getNumItems());
        }
        m_contextMenu->addSeparator();
    }
    if (groupFocus)
        addGroupEntries(m_contextMenu, onBox);
    m_contextMenu->addAction(tr("Save groups..."), this, &KyrProcessGroupWidget::menuSaveGroups);
    m_contextMenu->addAction(tr("Load groups..."), this, &KyrProcessGroupWidget::menuLoadGroups);
    m_contextMenu->addSeparator();
    addViewActions(m_contextMenu);
    m_contextMenu->popup(pos);
}

void KyrProcessGroupWidget::addGroupEntries(QMenu *menu, bool onBox)
{
    Q_UNUSED(onBox)
    const bool hasGroup = hasMenuGroup();
    const bool editable = hasGroup && currentRow && !currentRow->isFixed();
    menu->addAction(tr("Create group"), this, &KyrProcessGroupWidget::menuAddGroup);
    menu->addAction(tr("Copy this group"), this, &KyrProcessGroupWidget::menuCloneGroup)->setEnabled(hasGroup);
    menu->addMenu(m_stateMenu)->setEnabled(hasGroup);
    // Filled anew each time the menu opens, since groups and their processes may have changed
    // since the last time.
    fillDifferenceMenu();
    menu->addMenu(m_differenceMenu)->setEnabled(hasGroup);
    menu->addSeparator();
    menu->addAction(tr("Edit group"), this, &KyrProcessGroupWidget::menuEditGroup)->setEnabled(editable);
    menu->addAction(tr("Rename group"), this, &KyrProcessGroupWidget::menuRenameGroup)->setEnabled(editable);
    menu->addAction(tr("Delete group"), this, &KyrProcessGroupWidget::menuDeleteGroup)->setEnabled(editable);
    menu->addAction(tr("Change colour"), this, &KyrProcessGroupWidget::menuChangeGroupColour)->setEnabled(hasGroup);
    menu->addSeparator();
}

void KyrProcessGroupWidget::fillDifferenceMenu()
{
    m_differenceMenu->clear();
    m_differenceMenu->setTitle(tr("Copy this group, excluding %1 in:").arg(processesWord(true)));
    const VProcessGroup *menuGroup = hasMenuGroup() ? VProcessGroup::find(m_menuGroupName) : nullptr;
    // One action per group of the model, in the model's order and without gaps, because
    // menuAddComplement() uses the action's position as the group's index. Groups that cannot be
    // chosen are therefore disabled, not left out.
    for (int i = 0; i < VProcessGroup::count(); ++i) {
        const VProcessGroup *group = VProcessGroup::at(i);
        QAction *action = m_differenceMenu->addAction(group->name());
        // Enabled if something would remain: from 0, 1 and 2, a group of 0 and 1 leaves 2, while a
        // group holding all three leaves nothing. The menu's own group is thus disabled too.
        action->setEnabled(menuGroup && !menuGroup->processes().subtracted(group->processes()).isEmpty());
    }
}

// --- Menu actions ---------------------------------------------------------------------

void KyrProcessGroupWidget::menuJumpToCode()
{
    if (PListRow *row = findRow(m_menuGroupName))
        updateSelectionNew(row, m_menuProcess);
    if (const VProcess *process = VProcess::fromRank(m_menuProcess)) {
        // The process is announced before the jump, so that receivers of jumpToCode find the
        // clicked process selected. A rank without a process causes neither signal.
        emit processSelected(m_menuGroupName, process->tableIndex());
        emit jumpToCode();
    }
}

void KyrProcessGroupWidget::menuDeleteFromGroup()
{
    if (PListRow *row = findRow(m_menuGroupName))
        updateItemsRemove(row, row->getSelectedList());
}

void KyrProcessGroupWidget::menuAddGroup()
{
    QString name = nextUserDefinedName();
    ProcessRankSet ranks;
    PListRow *row = currentRow;
    // Several selected processes are taken as the new group straight away, under the name drawn
    // above; with one or none selected, the dialog asks for ranks and name.
    if (row && row->getNumSelected() > 1) {
        ranks = row->getSelectedList();
    } else {
        CreateGroupDialog dialog(this, name);
        connect(&dialog, &CreateGroupDialog::launchAssistant, this, &KyrProcessGroupWidget::launchAssistant);
        if (row) {
            if (row != getRow(0))
                dialog.setParentGroup(row->getName());
            dialog.setRanks(row->getSelectedList(), row->getItems());
        }
        if (dialog.exec() != QDialog::Accepted) {
            // The number offered goes back for the next request.
            --s_userDefinedCounter;
            return;
        }
        ranks = dialog.ranks();
        name = dialog.groupName();
        // An accepted dialog can still come back without ranks or name, and then no group is made.
        if (ranks.isEmpty() || name.isNull())
            return;
    }
    {
        // Covers the new row, its processes and the layout, so that processAdded goes out once,
        // after the group is complete and selected.
        const Batch batch(m_batch);
        addGroup(name, false, false);
        addProcessesToGroup(name, ranks);
        setSizes(false);
    }
    selectNewGroup(name);
    emit processAdded();
}

// Gives the row the focus, selects its first process, or none if the row is empty, and then
// announces the selection. The row has to exist already, so callers add it first.
void KyrProcessGroupWidget::selectNewGroup(const QString &name)
{
    PListRow *row = findRow(name);
    if (!row)
        return;
    row->setFocus(Qt::OtherFocusReason);
    updateSelectionNew(row, row->isEmpty() ? -1 : row->getFirstItem());
    updateSelectRow(row);
    emitSelection();
}

// Shared end of the menu's copying actions: makes a group of the given ranks under a fresh "User
// Defined" name, without a dialog, and selects it.
void KyrProcessGroupWidget::addCopy(const ProcessRankSet &ranks)
{
    QString name;
    {
        const Batch batch(m_batch);
        name = nextUserDefinedName();
        addGroup(name, false, false);
        addProcessesToGroup(name, ranks);
        setSizes(false);
    }
    selectNewGroup(name);
    emit processAdded();
}

void KyrProcessGroupWidget::menuCloneGroup()
{
    if (const VProcessGroup *group = VProcessGroup::find(m_menuGroupName))
        addCopy(group->processes());
}

void KyrProcessGroupWidget::menuCreateWithState(QAction *stateAction)
{
    const int state = m_stateMenu->actions().indexOf(stateAction);
    const PListRow *row = findRow(m_menuGroupName);
    if (!row || state < 0)
        return;
    // getItemsInState() looks at the whole view, so the result is cut down to the menu's group:
    // with 0, 2 and 5 paused and a group of 0, 1 and 2, the copy holds 0 and 2.
    addCopy(getItemsInState(state).intersected(row->getItems()));
}

void KyrProcessGroupWidget::menuAddComplement(QAction *indexAction)
{
    // Relies on fillDifferenceMenu() having added the actions in the order of the model's groups,
    // with no separators between them.
    const int index = m_differenceMenu->actions().indexOf(indexAction);
    const VProcessGroup *group = VProcessGroup::find(m_menuGroupName);
    const VProcessGroup *other = VProcessGroup::at(index);
    if (!group || !other)
        return;
    addCopy(group->processes().subtracted(other->processes()));
}

void KyrProcessGroupWidget::menuEditGroup()
{
    PListRow *row = currentRow;
    if (!row)
        return;
    CreateGroupDialog dialog(this, row->getName());
    connect(&dialog, &CreateGroupDialog::launchAssistant, this, &KyrProcessGroupWidget::launchAssistant);
    // The dialog gets the row's present ranks and the ranks of the whole session, so that
    // processes outside the group can be added as well.
    dialog.setRanks(row->getItems(), VProcess::allProcesses());
    dialog.setEditMode(row->getName());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const ProcessRankSet ranks = dialog.ranks();
    const QString name = dialog.groupName();
    if (ranks.isEmpty() || name.isNull())
        return;
    {
        const Batch batch(m_batch);
        // Renamed before the ranks change: renamedGroup() gives the model's group the new name,
        // under which the item signals that follow look it up.
        renameRow(row, name);
        // New ranks first: a removal that would empty the row is refused, so
        // removing first would keep the old ranks when the sets are disjoint.
        const ProcessRankSet old = row->getItems();
        const ProcessRankSet toAdd = ranks.subtracted(old);
        const ProcessRankSet toRemove = old.subtracted(ranks);
        if (!toAdd.isEmpty())
            updateItemsAdd(row, toAdd);
        if (!toRemove.isEmpty())
            updateItemsRemove(row, toRemove);
        setSizes(false);
    }
    emit processAdded();
}

void KyrProcessGroupWidget::menuRenameGroup()
{
    editRowName(m_menuGroupName);
}

// Removing the row is enough: removedGroup() then deletes the model's group and moves the
// selection. The fixed state is tested here again, apart from the disabled menu entry.
void KyrProcessGroupWidget::menuDeleteGroup()
{
    PListRow *row = findRow(m_menuGroupName);
    if (row && !row->isFixed())
        removeRow(row);
    // Forgets the target, so that nothing run later from the menu's members refers to the deleted
    // group.
    m_menuGroupName.clear();
    m_menuProcess = -1;
}

// Derives the highlighted and faded shades from one colour, for colours that do not come from the
// numbered palette addGroup() uses.
void KyrProcessGroupWidget::setRowColours(const QString &name, const QColor &colour)
{
    setRowColor(name, colour);
    setRowColorHL(name, lighterColor(colour));
    setRowColorFaded(name, fadedColor(colour));
}

void KyrProcessGroupWidget::menuChangeGroupColour()
{
    if (VProcessGroup *group = VProcessGroup::find(m_menuGroupName)) {
        const PListRow *row = findRow(m_menuGroupName);
        const QColor initial = row ? row->getRowColor() : group->color();
        const QColor colour = QColorDialog::getColor(initial, this, QString(), QColorDialog::ColorDialogOptions());
        // A cancelled colour dialog returns an invalid colour, and group and row then keep theirs.
        // A valid one goes to both, as no signal of the view carries colours to the model.
        if (colour.isValid()) {
            group->setColor(colour);
            setRowColours(m_menuGroupName, colour);
            refresh();
        }
    }
    // The current selection is announced again whether or not a colour was chosen, with -1 when
    // the group has no current process.
    if (const VProcessGroup *current = VProcessGroup::current()) {
        const VProcess *process = current->currentProcess();
        emit processSelected(current->name(), process ? process->tableIndex() : -1);
    }
}

void KyrProcessGroupWidget::menuSaveGroups()
{
    const QString path =
        FileDialog::getLocalSaveFileName(this, tr("Save Groups"), QString(), tr("Group File (*.kgf)"));
    // An empty path means that the file dialog was cancelled.
    if (!path.isEmpty())
        saveGroupsFile(path);
}

void KyrProcessGroupWidget::menuLoadGroups()
{
    const QString path =
        FileDialog::getLocalOpenFileName(this, tr("Load Groups"), QString(), tr("Group File (*.kgf)"));
    if (!path.isEmpty())
        loadGroupsFile(path);
}

// --- Group files ------------------------------------------------------------------------

void KyrProcessGroupWidget::showFileError(const QString &title, const QString &text)
{
    QMessageBox::warning(this, title, text);
}

bool KyrProcessGroupWidget::saveGroupsFile(const QString &path)
{
    const QString title = tr("Save Groups");
    // The old file is replaced only by a complete new one.
    const std::unique_ptr<QFileDevice> file = openFileForSaving(path);
    if (!file->isOpen()) {
        showFileError(title, tr("Could not open %1 for writing: %2").arg(QDir::toNativeSeparators(path),
                                                                         file->errorString()));
        return false;
    }
    // The same document as saveToString(), in the encoding its declaration
    // names (UTF-8).
    QByteArray bytes;
    // The document is built in memory first, so the file is handed finished bytes and not a stream
    // that could break off halfway.
    QXmlStreamWriter writer(&bytes);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(saveName());
    save(writer, false);
    writer.writeEndElement();
    writer.writeEndDocument();
    QString reason;
    if (!finishSavedFile(file.get(), bytes, &reason)) {
        showFileError(title, tr("Could not write %1: %2").arg(QDir::toNativeSeparators(path), reason));
        return false;
    }
    return true;
}

bool KyrProcessGroupWidget::loadGroupsFile(const QString &path)
{
    const QString title = tr("Load Groups");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        showFileError(title, tr("Could not open %1 for reading: %2").arg(QDir::toNativeSeparators(path),
                                                                         file.errorString()));
        return false;
    }
    QTextStream stream(&file);
    // Has to be set before the first read; otherwise the stream would decode by the system's
    // locale, and group names beyond ASCII could change between saving and loading.
    stream.setCodec("UTF-8");
    const QString text = stream.readAll();
    // readAll() reports no failure and just returns what it got, so a broken read has to be caught
    // here, before a cut text replaces the groups.
    if (file.error() != QFileDevice::NoError) {
        showFileError(title, tr("Could not read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    if (!loadFromString(text)) {
        showFileError(title, tr("%1 is not a group file; the groups were left as they were.")
                                 .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    return true;
}

// Writes the settings and then the groups from row 1 on; row 0 is not written, just as
// clearForLoad() does not remove it. Automatically added groups are left out.
void KyrProcessGroupWidget::save(QXmlStreamWriter &writer, bool partial)
{
    Q_UNUSED(partial)
    writer.writeTextElement(QStringLiteral("colorcount"), QString::number(s_colourCounter));
    writer.writeTextElement(QStringLiteral("viewmode"), getViewName());
    if (m_ranksChanged)
        writer.writeTextElement(QStringLiteral("manual"), m_manualRanksExpression);
    for (int i = 1; i < getNumRows(); ++i) {
        const PListRow *row = getRow(i);
        if (row->isAutoAdded())
            continue;
        writer.writeStartElement(QStringLiteral("group"));
        // Comes first in the group, because loadGroup() applies the elements after a name to that
        // name. Only the main colour follows, since the other two shades are derived again on
        // loading.
        writer.writeTextElement(QStringLiteral("name"), row->getName());
        writer.writeTextElement(QStringLiteral("color"), QString::number(row->getRowColor().rgba()));
        writer.writeTextElement(QStringLiteral("processes"), row->getItems().toString());
        writer.writeEndElement();
    }
}

// Null when no breakpoint model exists or when it cannot be saved; callers then leave breakpoints
// alone.
Saveable *KyrProcessGroupWidget::breakpointDocument()
{
    return BreakpointModel::hasInstance() ? dynamic_cast<Saveable *>(BreakpointModel::instance()) : nullptr;
}

QString KyrProcessGroupWidget::clearForLoad()
{
    // The breakpoints bound to groups would go with the groups removed
    // here; the model's own session text brings them back afterwards, bound
    // to the groups of the file.
    QString keptBreakpoints;
    if (Saveable *breakpoints = breakpointDocument()) {
        // The text has to be taken before the loop below empties the model.
        keptBreakpoints = breakpoints->saveToString();
        BreakpointModel *model = BreakpointModel::instance();
        for (Breakpoint *breakpoint : model->breakpoints())
            model->removeBreakpoint(breakpoint, true, true);
    }
    // Set by hand and not through Batch, because it has to outlast this method: load() adds the
    // groups next and finishLoad() clears the flag.
    m_batch = true;
    // Runs from the last row down, so that a removal does not shift the rows still to come. Row 0
    // stays, which gives removedGroup() a row to select each time.
    for (int i = getNumRows() - 1; i >= 1; --i)
        removeRow(getRow(i));
    return keptBreakpoints;
}

void KyrProcessGroupWidget::finishLoad()
{
    // Drops groups that ended up without processes: one saved with ranks 8 to 15 has none left in
    // a session of four. Backwards again, because rows vanish on the way.
    for (int i = getNumRows() - 1; i >= 1; --i) {
        if (getRow(i)->isEmpty())
            removeRow(getRow(i));
    }
    m_batch = false;
    emit processAdded();
}

// Rebuilds the groups only in a session of several processes; with one process or none, just the
// colour count, view name and manual ranks are taken over. Elements with other tags are passed
// over.
bool KyrProcessGroupWidget::load(const QDomElement &element, bool partial)
{
    Q_UNUSED(partial)
    const bool multiProcess = VProcess::tableCount() > 1;
    const QString keptBreakpoints = multiProcess ? clearForLoad() : QString();

    // Kept aside until the groups are made: each addGroup() in loadGroup() advances
    // s_colourCounter, so a value stored at once would be moved on again. A file without the
    // element leaves the session's count as it was before loading.
    int colourCount = s_colourCounter;
    QString viewName = getViewName();
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName().toLower();
        if (tag == QLatin1String("colorcount")) {
            colourCount = child.text().trimmed().toInt();
        } else if (tag == QLatin1String("viewmode")) {
            viewName = child.text();
        } else if (tag == QLatin1String("manual")) {
            const QString text = child.text();
            // Three forms are understood: "no" clears the flag, "yes" sets it with an empty
            // expression, and any other text is the expression itself, the form save() writes.
            if (text == QLatin1String("no"))
                m_ranksChanged = false;
            else
                setRanksChanged(true, text == QLatin1String("yes") ? QString() : text);
        } else if (tag == QLatin1String("group") && multiProcess) {
            loadGroup(child);
        }
    }

    // Ends the batch that clearForLoad() began; both calls depend on the same condition, or the
    // flag would stay set.
    if (multiProcess)
        finishLoad();
    s_colourCounter = colourCount;
    if (!viewName.isEmpty())
        setViewName(viewName);
    if (multiProcess) {
        if (const PListRow *first = getRow(0))
            selectItem(0, first->isEmpty() ? -1 : first->getFirstItem());
        if (Saveable *breakpoints = breakpointDocument()) {
            // Only now, with the groups of the file in place, can the breakpoints be bound to
            // them.
            breakpoints->loadFromString(keptBreakpoints);
            // They were taken out of the processes with the old groups: the
            // enabled ones go to the processes of their new scope again.
            for (Breakpoint *breakpoint : BreakpointModel::instance()->breakpoints()) {
                if (breakpoint->isEnabled())
                    breakpoint->addToProcesses(false);
            }
        }
    }
    return true;
}

// Gives null for a number that does not parse.
const VProcess *KyrProcessGroupWidget::processOfElement(const QDomElement &element)
{
    // With an attribute the element names a rank, without one a position in
    // the process table.
    bool ok = false;
    for (const QString &attribute : {QStringLiteral("name"), QStringLiteral("NAME")}) {
        if (element.hasAttribute(attribute)) {
            const int rank = element.attribute(attribute).trimmed().toInt(&ok);
            // An attribute decides the matter even if its value is no number; the element's text
            // is then not tried.
            return ok ? VProcess::fromRank(rank) : nullptr;
        }
    }
    const int index = element.text().trimmed().toInt(&ok);
    return ok ? vprocessAt(index) : nullptr;
}

// Goes through the children in document order, with `name` as the group that the elements after it
// apply to.
void KyrProcessGroupWidget::loadGroup(const QDomElement &element)
{
    QString name;
    const ProcessRankSet all = VProcess::allProcesses();
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName().toLower();
        const QString text = child.text();
        if (tag == QLatin1String("name")) {
            // An empty name names no group: the elements after it are
            // skipped as those before any name are.
            name = text;
            // A name the model already has, such as that of the group in the remaining first row,
            // makes no second group; the following elements change the existing one.
            if (!name.isEmpty() && !VProcessGroup::find(name))
                addGroup(name, false, false);
            continue;
        }
        // Sorted out first, so that the warning about a missing name is given for known elements
        // and not for unknown ones.
        const bool needsName = tag == QLatin1String("color") || tag == QLatin1String("colorhl")
            || tag == QLatin1String("colorfaded") || tag == QLatin1String("process")
            || tag == QLatin1String("processes");
        if (!needsName)
            continue;
        if (name.isEmpty()) {
            qWarning("KyrProcessGroupWidget::load : no group name");
            continue;
        }
        if (tag == QLatin1String("color")) {
            const QColor colour = fileColour(text);
            if (VProcessGroup *group = VProcessGroup::find(name))
                group->setColor(colour);
            // Sets all three shades, so separate highlight and faded colours take effect only when
            // they come after this element in the file.
            setRowColours(name, colour);
        } else if (tag == QLatin1String("colorhl")) {
            setRowColorHL(name, fileColour(text));
        } else if (tag == QLatin1String("colorfaded")) {
            setRowColorFaded(name, fileColour(text));
        } else if (tag == QLatin1String("processes")) {
            // Ranks the session does not have are dropped; if none remain, the group stays empty
            // and finishLoad() removes it.
            addProcessesToGroup(name, ProcessRankSet(text).intersected(all));
        } else if (const VProcess *process = processOfElement(child)) {
            // A "process" element adds a single process, so a group may be spelled out by several
            // of them; one that names no known process is skipped.
            addProcessesToGroup(name, ProcessRankSet(process->rank()));
        }
    }
}
