/*
 * Runs a process's threads one after another through a chain of asynchronous requests.
 * executeNextThread selects the thread at m_next and starts it; its stop reaches
 * stopResponseReceived, which closes the dialog or asks for a fresh thread list.
 * threadsResponseReceived then adds new threads to the queue, and finishRunningThread settles the
 * thread that ran and starts the next. Skip, Try Later and the timer leave the queue alone: they
 * set m_pendingAction and pause the process, and the resulting stop carries the choice through the
 * same chain. m_threads holds rows and tries under the keys used in m_queue.
 */
#include "debugger/gui/control/executethreadsdialog.h"

#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/values/simplebreakpoint.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/model/vprocess.h"
#include "gui/actoraction.h"
#include "gui/readonlyselectionmodel.h"
#include "protocol/commands/command.h"
#include "protocol/replies/statusresponse.h"
#include "protocol/replies/stopresponse.h"
#include "protocol/replies/threadsresponse.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Set by each constructor, so the newest dialog wins; a destructor clears it only if it still
// points to its own dialog.
ExecuteThreadsDialog *s_runningDialog = nullptr;

// The try-again clock and the deferrals allowed before the dialog shows.
constexpr int ThreadRetryMilliseconds = 100;
constexpr int ThreadMaximumTries = 10;

QPushButton *addThreadsButton(QWidget *parent, QBoxLayout *layout, const char *name, const QString &text,
                       const QKeySequence &shortcut = QKeySequence())
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Setting an empty shortcut would remove the one that the "&" in the text has already given
    // the button.
    if (!shortcut.isEmpty())
        button->setShortcut(shortcut);
    layout->addWidget(button);
    return button;
}

// The breakpoint of that id loses the rank; one left in no process goes.
void dropBreakpointRanksOf(int rank, int id)
{
    BreakpointModel *model = BreakpointModel::instance();
    Breakpoint *breakpoint = model ? model->breakpointById(id) : nullptr;
    if (!breakpoint)
        return;
    breakpoint->removeProcesses(ProcessSet(rank));
    if (breakpoint->addedTo().isEmpty())
        model->removeBreakpoint(breakpoint, false, true);
}

// The destructor asks this before it sends commands; a missing main window counts as no session.
bool isThreadsSessionStarted()
{
    KyrMainGUI *gui = KyrMainGUI::instance();
    return gui && gui->isSessionActive();
}

} // namespace

// ------------------------------------------------------------------ the window

ExecuteThreadsDialogBase::ExecuteThreadsDialogBase(QWidget *parent, const QString &name, bool modal)
    : QDialog(parent)
{
    setObjectName(name.isEmpty() ? QStringLiteral("ExecuteThreadsDialogBase") : name);
    setModal(modal);
    setWindowTitle(tr("Stepping threads"));

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("vboxLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    mVerboseLabel = new QLabel(this);
    mVerboseLabel->setObjectName(QStringLiteral("mVerboseLabel"));
    mVerboseLabel->setAlignment(Qt::AlignVCenter);
    mVerboseLabel->setWordWrap(true);
    mVerboseLabel->setText(tr("Kyr is waiting for thread X to finish before it can step the rest. You can wait, skip "
                              "it, or try it again after the other threads have stepped."));
    layout->addWidget(mVerboseLabel);
    // Kept apart from the label, whose text loses its "X" as soon as the first thread number is
    // filled in.
    m_verboseTemplate = mVerboseLabel->text();

    mTreeWidget = new ReadOnlySelectionTreeWidget(this);
    mTreeWidget->setObjectName(QStringLiteral("mTreeWidget"));
    mTreeWidget->setHeaderLabels({tr("Thread"), tr("Status")});
    mTreeWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTreeWidget->setRootIsDecorated(false);
    mTreeWidget->setAllColumnsShowFocus(true);
    // Rows must stay in the order they were added: moveThreadToEnd relies on a new row being last,
    // and setCurrentThread on the last row being the last thread.
    mTreeWidget->setSortingEnabled(false);
    layout->addWidget(mTreeWidget);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("hboxLayout"));
    buttons->setSpacing(6);
    QPushButton *help = addThreadsButton(this, buttons, "helpPushButton", tr("&Help"));
    buttons->addItem(new QSpacerItem(16, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mSkipButton = addThreadsButton(this, buttons, "mSkipButton", tr("&Skip"), QKeySequence(tr("Alt+S")));
    mTryLaterButton = addThreadsButton(this, buttons, "mTryLaterButton", tr("Try &Later"), QKeySequence(tr("Alt+L")));
    mSkipAllButton = addThreadsButton(this, buttons, "mSkipAllButton", tr("Skip &All"), QKeySequence(tr("Alt+A")));
    layout->addLayout(buttons);

    connect(mSkipButton, &QPushButton::clicked, this, &ExecuteThreadsDialogBase::skipClicked);
    connect(mTryLaterButton, &QPushButton::clicked, this, &ExecuteThreadsDialogBase::tryLaterClicked);
    connect(mSkipAllButton, &QPushButton::clicked, this, &ExecuteThreadsDialogBase::skipAllClicked);
    connect(help, &QAbstractButton::clicked, this, &ExecuteThreadsDialogBase::showHelp);
    // 320 x 320 at first, or larger where the buttons' texts and the
    // explanation need it; the layout keeps the dialog from being made
    // smaller than they need.
    resize(QSize(320, 320).expandedTo(minimumSizeHint()));
}

ExecuteThreadsDialogBase::~ExecuteThreadsDialogBase() = default;

void ExecuteThreadsDialogBase::setThreadStatus(ThreadUniqueId uniqueId, ExecuteThreadsInfo::ExecuteThreadsState status,
                                               const QString &statusText)
{
    auto found = m_threads.find(uniqueId);
    if (found == m_threads.end())
        return;
    // The row is missing only between moveThreadToEnd's delete and addThread; the state is
    // recorded either way.
    if (found->item)
        found->item->setText(1, statusText);
    found->state = status;
}

void ExecuteThreadsDialogBase::setCurrentThread(ThreadUniqueId uniqueId)
{
    setThreadStatus(uniqueId, 0, tr("playing"));
    auto found = m_threads.find(uniqueId);
    if (found == m_threads.end())
        return;
    // replace() works in place, hence the copy. It replaces every capital X, so a translated text
    // must contain no other. Thread number 3 gives "waiting for thread 3 to finish".
    QString text = m_verboseTemplate;
    mVerboseLabel->setText(text.replace(QLatin1Char('X'), QString::number(found->number)));
    ReadOnlySelectionModel *selection = mTreeWidget->readOnlySelectionModel();
    // The selection model is opened just for this change, so that the highlighted row follows the
    // running thread and not the user's clicks.
    selection->setReadOnly(false);
    mTreeWidget->setCurrentItem(found->item);
    selection->setReadOnly(true);
    const int row = found->item ? mTreeWidget->indexOfTopLevelItem(found->item) : -1;
    // The last row has no thread after it to let through first, so deferring it would gain
    // nothing: with three rows, row 2 disables the button.
    mTryLaterButton->setEnabled(row != mTreeWidget->topLevelItemCount() - 1);
}

void ExecuteThreadsDialogBase::setThreadDone(ThreadUniqueId uniqueId)
{
    setThreadStatus(uniqueId, 1, tr("done"));
}

void ExecuteThreadsDialogBase::setThreadSkipped(ThreadUniqueId uniqueId)
{
    setThreadStatus(uniqueId, 2, tr("skipped"));
}

void ExecuteThreadsDialogBase::moveThreadToEnd(ThreadUniqueId uniqueId)
{
    auto found = m_threads.find(uniqueId);
    if (found == m_threads.end())
        return;
    // Deleting an item also takes it out of the tree. The pointer must then be nulled, because
    // addThread makes a new row, at the end and marked as waiting, only for an entry without one.
    // The entry itself stays in m_threads, so its tries keep counting.
    delete found->item;
    found->item = nullptr;
    addThread(*found);
}

void ExecuteThreadsDialogBase::updateThreadListWidget(const QList<ExecuteThreadsInfo> &threadList)
{
    for (const ExecuteThreadsInfo &info : threadList)
        addThread(info);
    // Later updates find a current row and leave it alone; only the first list selects its first
    // thread.
    if (!mTreeWidget->currentItem() && !threadList.isEmpty())
        setCurrentThread(threadList.first().uniqueId);
}

void ExecuteThreadsDialogBase::addThread(const ExecuteThreadsInfo &info)
{
    // An entry already in the map wins over the one passed in, which has fresh default values.
    // Repeated updates with the full thread list therefore keep state, tries and row.
    auto found = m_threads.find(info.uniqueId);
    if (found == m_threads.end())
        found = m_threads.insert(info.uniqueId, info);
    if (found->item)
        return;
    found->item = new QTreeWidgetItem(
        mTreeWidget, {QStringLiteral("%1 %2").arg(Nomenclature::threadsTerm(true, false, false, true)).arg(found->number),
                      tr("waiting")});
}

void ExecuteThreadsDialogBase::setMode(ExecuteThreadsOperation op)
{
    if (op == 0)
        setWindowTitle(tr("Playing threads"));
    else if (op >= 1 && op <= 3)
        setWindowTitle(tr("Stepping threads"));
}

void ExecuteThreadsDialogBase::showHelp()
{
    emit launchAssistant(QStringLiteral("kyr/controlling_program_execution/focus_control.html#step-threads-together"));
}

// ------------------------------------------------------------------ the driver

ExecuteThreadsDialog::ExecuteThreadsDialog(QWidget *parent, VProcess *process, ExecuteThreadsOperation operation,
                                           SimpleBreakpoint *breakpoint)
    : ExecuteThreadsDialogBase(parent, QStringLiteral("ExecuteThreadsDialog"), true), m_breakpoint(breakpoint),
      m_process(process), m_operation(operation)
{
    setAttribute(Qt::WA_DeleteOnClose);
    s_runningDialog = this;
    setMode(operation);
    // Must be read before the first setThread, which changes the current thread; the destructor
    // goes back to this one.
    m_initialThread = process && process->currentThread() ? process->currentThreadGid() : -1;

    // A single thread has no others to take turns with, so it is played in thread mode 0 and the
    // queue stays empty until its stop. Only then does the thread list show whether more threads
    // have appeared that need their turn.
    const bool oneThreadPlay = process && operation == 0 && process->threadCount() == 1;
    if (!oneThreadPlay && process && process->threadsResponse())
        recordDepths(process->threadsResponse());
    if (process)
        process->setRunning(true);

    m_tryAgainTimer.setObjectName(QStringLiteral("Try again timer"));
    m_tryAgainTimer.setSingleShot(true);
    connect(&m_tryAgainTimer, &QTimer::timeout, this, &ExecuteThreadsDialog::tryLaterTimer);

    if (!process || !process->master())
        return;
    if (oneThreadPlay) {
        process->setThreadMode(0);
        ActorAction *action = newAction(&ExecuteThreadsDialog::stopResponseReceived);
        m_awaitingThreadList = true;
        process->master()->play(action);
    } else {
        // The queue must be filled before executeNextThread, which takes an empty one as finished
        // and closes the dialog.
        buildQueue(false);
        process->setThreadMode(1);
        executeNextThread();
    }
}

ExecuteThreadsDialog::~ExecuteThreadsDialog()
{
    m_tryAgainTimer.stop();
    // m_process is a guarded pointer and becomes null if the process object is deleted first.
    // Without a session or a process there is nothing to restore, and only the dialog's own state
    // is cleaned up.
    if (isThreadsSessionStarted() && m_process) {
        m_process->setThreadMode(0);
        if (VMaster *master = m_process->master()) {
            master->pause();
            master->setThread(m_initialThread);
        }
        for (int id : qAsConst(m_deletedWatchpoints))
            dropBreakpointRanksOf(m_process->rank(), id);
        // The last stop was handled by this dialog alone while it ran. It is passed on here, after
        // the thread mode and the current thread are restored, and m_lastStop has kept it alive
        // until now.
        if (m_lastStop)
            VProcess::receiveResponse(m_lastStop.data());
    }
    if (s_runningDialog == this)
        s_runningDialog = nullptr;
    m_lastStop.reset();
    // ActorBase cancels and deletes the requests still running.
}

ExecuteThreadsDialog *ExecuteThreadsDialog::runningDialog()
{
    return s_runningDialog;
}

ActorAction *ExecuteThreadsDialog::newAction(void (ExecuteThreadsDialog::*slot)(Command *, Response *))
{
    auto *action = new ActorAction(this);
    connect(action, &Action::newResponse, this, slot);
    return action;
}

// Records how many frames follow the current one in each thread's stack: 5 frames with current
// frame 1 give 5 - 1 - 1 = 3. Index i is used both in the list and in the process's thread table,
// so the two must match. A thread without a stack gets no entry and is later stepped without a
// depth.
void ExecuteThreadsDialog::recordDepths(ThreadsResponse *threadList)
{
    for (int i = 0; i < threadList->count(); ++i) {
        ThreadResponse *thread = threadList->at(i);
        StackResponse *stack = thread ? thread->stack() : nullptr;
        if (!stack || !m_process)
            continue;
        const int key = m_process->threadKeyAt(i);
        m_startDepths.insert(key, stack->frameVector().size() - stack->currentFrame() - 1);
    }
}

void ExecuteThreadsDialog::enqueue(int index, QList<ExecuteThreadsInfo> &infos)
{
    const ThreadUniqueId id = m_process->threadKeyAt(index);
    infos.append(ExecuteThreadsInfo(id, m_process->threadIdAt(index)));
    // infos receives every thread, but the queue only new ones, so calling this after each stop
    // never queues a thread twice or changes its place. A new thread also turns the automatic
    // retries on again if the dialog had stopped them by showing itself.
    if (!m_queue.contains(id)) {
        m_queue.append(id);
        m_autoRetry = true;
    }
}

// Adds the process's present threads to the queue, new ones at the end. Keys of threads that have
// since gone are not removed; executeNextThread copes with them. The flag puts the current thread
// and those at a breakpoint first: with threads 0 to 3, current thread 2 and thread 0 at a
// breakpoint, an empty queue becomes 0, 2, 1, 3.
void ExecuteThreadsDialog::buildQueue(bool breakpointThreadsFirst)
{
    if (!m_process)
        return;
    const int current = m_process->currentThreadIndex();
    const int count = m_process->threadCount();
    QList<ExecuteThreadsInfo> infos;
    QVector<bool> taken(count, false);
    if (breakpointThreadsFirst) {
        for (int i = 0; i < count; ++i) {
            if (i == current || m_process->isThreadAtBreakpoint(i)) {
                taken[i] = true;
                enqueue(i, infos);
            }
        }
    }
    for (int i = 0; i < count; ++i)
        if (!taken.at(i))
            enqueue(i, infos);
    updateThreadListWidget(infos);
}

void ExecuteThreadsDialog::executeNextThread()
{
    // This is the normal end of the run as well as the way out when the process is gone; closing
    // leads to the destructor, which restores the process.
    if (atEnd() || !m_process || !m_process->master()) {
        accept();
        return;
    }
    const ThreadUniqueId thread = m_queue.at(m_next);
    setCurrentThread(thread);
    ActorAction *action = newAction(&ExecuteThreadsDialog::stopResponseReceived);
    VMaster *master = m_process->master();
    const int index = m_process->indexOfThreadKey(thread);
    // The queue holds keys, while the debugger wants its own thread id, so the key is turned into
    // a table index and then into the id.
    master->setThread(m_process->gidAt(index));
    if (m_process->isValidThreadIndex(index)) {
        // The depth was recorded before the thread first ran. A thread deferred in the middle of
        // its step and run again is thus given the same target, not one taken from where it was
        // paused. -1 means that none was recorded.
        const int depth = m_startDepths.value(thread, -1);
        switch (m_operation) {
        case 0:
            master->play(action);
            break;
        case 1:
            master->stepInto(action, m_stepType);
            break;
        case 2:
            if (depth == -1)
                master->stepOver(action, m_stepType);
            else
                master->stepOverDepth(depth, action, m_stepType);
            break;
        case 3:
            if (depth == -1)
                master->stepOut(action);
            else
                master->stepOutOfDepth(depth, action);
            break;
        default:
            qFatal("Invalid play operation %d", m_operation);
        }
    } else {
        // A key without a valid index is simply played, whatever the operation.
        master->play(action);
    }
    // From here on the running thread is at m_next - 1, which finishRunningThread and
    // tryLaterTimer rely on.
    ++m_next;
    if (m_autoRetry)
        m_tryAgainTimer.start(ThreadRetryMilliseconds);
}

void ExecuteThreadsDialog::stopResponseReceived(Command *, Response *response)
{
    auto *stop = dynamic_cast<StopResponse *>(response);
    if (!stop)
        return;
    m_tryAgainTimer.stop();
    m_deletedWatchpoints << stop->deletedWatches();
    m_lastStop = QExplicitlySharedDataPointer<Response>(stop);

    StatusResponse *status = stop->status();
    const int state = status ? status->state() : 0;
    bool goOn = false;
    // State 2 goes on only if the stop includes m_breakpoint, state 3 only for SIGINT, the signal
    // of an interrupt, and state 4 in every case. Any other stop is of interest to the user and
    // ends the run.
    switch (state) {
    case 2:
        goOn = m_breakpoint && status->hasBreakpoint(m_breakpoint->id());
        break;
    case 3:
        goOn = status->signal().contains(QLatin1String("SIGINT"));
        break;
    case 4:
        goOn = true;
        break;
    default:
        break;
    }
    if (!goOn) {
        reject();
        return;
    }
    if (state != 3) {
        // The thread stopped by itself before a requested pause took effect, so a pending skip or
        // deferral is dropped and it counts as done.
        m_pendingAction = 0;
    } else if (m_pendingAction == 0) {
        // An interrupt the dialog did not ask for: the thread is tried again
        // after the others, at once when it was the last.
        m_pendingAction = 3;
        if (atEnd() && !m_awaitingThreadList && !m_queue.isEmpty()) {
            m_next = m_queue.size() - 1;
            executeNextThread();
            return;
        }
    }
    // The list is fetched after each stop that goes on, because the thread may have started others
    // while it ran.
    if (m_process && m_process->master())
        m_process->master()->getThreads(newAction(&ExecuteThreadsDialog::threadsResponseReceived), 1, true);
}

void ExecuteThreadsDialog::threadsResponseReceived(Command *, Response *response)
{
    auto *threadList = dynamic_cast<ThreadsResponse *>(response);
    if (!threadList || !m_process)
        return;
    // The process's table must be renewed first: buildQueue, recordDepths and the index lookups
    // below all read it.
    m_process->setThreadsResponse(threadList);
    buildQueue(m_awaitingThreadList);
    if (m_awaitingThreadList) {
        m_awaitingThreadList = false;
        m_process->setThreadMode(1);
        recordDepths(threadList);
    }
    // Threads that are current or at a breakpoint count as done without being run. The loop ends
    // at the first other thread, which is why buildQueue puts such threads in front after a
    // one-thread play: for the queue 0, 2, 1, 3 with 0 and 2 stopped there, m_next becomes 2 and
    // thread 1 runs next.
    while (!atEnd()) {
        const int index = m_process->indexOfThreadKey(m_queue.at(m_next));
        if (index != m_process->currentThreadIndex() && !m_process->isThreadAtBreakpoint(index))
            break;
        setThreadDone(m_queue.at(m_next));
        ++m_next;
    }
    finishRunningThread();
}

void ExecuteThreadsDialog::finishRunningThread()
{
    if (m_next > 0) {
        const ThreadUniqueId ran = m_queue.at(m_next - 1);
        switch (m_pendingAction) {
        case 0:
        case 2:
            setThreadDone(ran);
            break;
        case 1:
            setThreadSkipped(ran);
            break;
        case 3:
            moveThreadToEnd(ran);
            // Removing the entry moves the later ones down by one, so m_next must follow or a
            // thread would be missed. With the queue A, B, C and A running, m_next is 1;
            // afterwards the queue is B, C, A and m_next is 0, so B runs next.
            m_queue.removeAt(m_next - 1);
            m_queue.append(ran);
            --m_next;
            break;
        default:
            qFatal("Invalid action %d", m_pendingAction);
        }
    }
    // Reset before the next thread starts, or that thread would inherit this one's skip or
    // deferral.
    m_pendingAction = 0;
    executeNextThread();
}

void ExecuteThreadsDialog::skipClicked()
{
    // Set before the pause, whose stop is judged by it in stopResponseReceived; the thread is
    // marked as skipped only once that stop and the new thread list have arrived.
    m_pendingAction = 1;
    if (m_process && m_process->master())
        m_process->master()->pause();
}

void ExecuteThreadsDialog::tryLaterClicked()
{
    m_pendingAction = 3;
    if (m_process && m_process->master())
        m_process->master()->pause();
}

void ExecuteThreadsDialog::skipAllClicked()
{
    // No pause is needed here, as the destructor sends one.
    reject();
}

void ExecuteThreadsDialog::tryLaterTimer()
{
    if (!m_autoRetry || m_queue.isEmpty() || !m_process)
        return;
    // Nothing waits behind the last thread, so it is left running and only its tries are counted.
    // Starting from 0 tries, ten timeouts restart the clock and the eleventh, after about 1.1
    // seconds, goes on to show the dialog.
    if (atEnd()) {
        ExecuteThreadsInfo &last = m_threads[m_queue.last()];
        if (last.tries < ThreadMaximumTries) {
            ++last.tries;
            m_tryAgainTimer.start(ThreadRetryMilliseconds);
            return;
        }
    } else {
        // The try is counted against the thread next in line, not the running one, which is paused
        // and moved behind it.
        ExecuteThreadsInfo &waiting = m_threads[m_queue.at(m_next)];
        if (waiting.tries < ThreadMaximumTries) {
            ++waiting.tries;
            tryLaterClicked();
            return;
        }
    }
    const int running = m_next > 0 ? m_process->indexOfThreadKey(m_queue.at(m_next - 1)) : -1;
    if (m_process->isValidThreadIndex(running)) {
        // From now on the user decides, so executeNextThread no longer starts the clock until
        // enqueue meets a new thread.
        m_autoRetry = false;
        show();
    } else {
        // The running thread is no longer in the table, so there is nothing to ask the user about;
        // the pause brings the stop that lets the queue move on.
        m_pendingAction = 2;
        if (m_process->master())
            m_process->master()->pause();
    }
}
