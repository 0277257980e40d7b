// What the debugger window does when processes stop: the stop report of
// each kind (and whether the job plays on, asks or ends), the groups that
// follow a program executing a new program, the question when every
// process has finished, the thread and frame shown after a stop, raw
// replies and the file list.

#include "debugger/gui/kyrmaingui.h"

#include "common/envswitches.h"
#include "common/productinfo.h"
#include "common/textexpansion.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "config/sharedhelpers.h"
#include "debugger/gui/breakpoints/monitors/exitmonitor.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/control/signalmessagebox.h"
#include "debugger/gui/gpu/gpudeviceactor.h"
#include "debugger/gui/gpu/gpudeviceview.h"
#include "debugger/gui/gpu/gputhreadwidget.h"
#include "debugger/gui/kyrsessionviews.h"
#include "debugger/model/action.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "gui/sourceviews/sourcenewerthanbinary.h"
#include "gui/logbookevent.h"
#include "gui/morphable.h"
#include "gui/offlinesupport.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/kyrcodeeditor.h"
#include "libs/util-gui/qqueuedmessagebox.h"
#include "protocol/replies/filesresponse.h"
#include "protocol/replies/gputhreadsresponse.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/rawoutputresponse.h"
#include "protocol/replies/signalresponse.h"
#include "protocol/replies/stackresponse.h"
#include "protocol/replies/statusresponse.h"
#include "protocol/replies/stopresponse.h"
#include "protocol/replies/threadsresponse.h"

#include <QApplication>
#include <QFileInfo>
#include <QMetaMethod>
#include <QTimer>
#include <QVector>
#include <QWidget>

namespace {

// The guard-page option text turns guard pages on unless it says "off"
// (or gives nothing).
bool stopGuardPagesOn(const QString &options)
{
    // Trimming and lower-casing come first, so " Off " reads as off; a text outside the listed
    // words turns the pages on.
    const QString text = options.trimmed().toLower();
    return !text.isEmpty() && text != QLatin1String("off") && text != QLatin1String("none") && text != QLatin1String("0");
}

const QString whatPlaceholder = QStringLiteral("<what>");

bool continueOnFork()
{
    return envSwitchEnabled("CONTINUE_ON_FORK");
}

// Without a parser the run counts as not interactive, which puts receiveStop and handleAllFinished
// on their unattended branches.
bool stopRunIsInteractive()
{
    ArgParser *parser = ArgParser::instance();
    return parser && parser->isInteractive();
}

// Null covers both a missing model and an id the model does not hold; callers use it to tell the
// model's breakpoints from others.
Breakpoint *knownBreakpoint(int id)
{
    BreakpointModel *model = BreakpointModel::instance();
    return model ? model->breakpointById(id) : nullptr;
}

// The exit monitor's breakpoint ids; none without a monitor.
QList<int> exitBreakpointIds(QObject *monitor)
{
    auto *exits = qobject_cast<ExitMonitor *>(monitor);
    return exits ? exits->exitBreakpointIds() : QList<int>();
}

QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

// However a stop is handled, an unattended run goes on once the job has
// been quiet for a while after it.
class ProgressAfterStopGuard
{
public:
    ~ProgressAfterStopGuard() { OfflineSupport::instance()->startProgressTimer(); }
};

} // namespace

bool KyrMainGUI::signalTerminatesByDefault(const QString &signal)
{
    static const QStringList benign = {
        QStringLiteral("SIGCHLD"), QStringLiteral("SIGCONT"), QStringLiteral("SIGSTOP"), QStringLiteral("SIGTSTP"),
        QStringLiteral("SIGTTIN"), QStringLiteral("SIGTTOU"), QStringLiteral("SIGURG"),  QStringLiteral("SIGCLD"),
        QStringLiteral("SIGWINCH"), QStringLiteral("SIGPWR"), QStringLiteral("SIGIO"),
    };
    // The list names the exceptions, so an unlisted signal counts as terminating, and so does an
    // empty name. The match is on the whole name, unlike the substring tests in receiveStop.
    return !benign.contains(signal);
}

bool KyrMainGUI::memoryDebuggingActive() const
{
    KyrConfig *config = KyrConfig::instance();
    // The temporary switch-off wins over both ways of switching on.
    return config
        && (config->memoryDebuggingEnabled() || config->memoryDebuggingTemporarilyEnabled())
        && !config->memoryDebuggingTemporarilyDisabled();
}

// ---------------------------------------------------------------------------
// Stops
// ---------------------------------------------------------------------------

void KyrMainGUI::receiveStop(StopResponse *stop)
{
    MainGUI::receiveStop(stop);
    KyrSessionViews *views = sessionViews();
    if (isSessionActive()) {
        // The controls go off once no process is left to control; receiveFileList turns them on
        // again when a file list arrives in an active session.
        if (VProcess::allFinished())
            views->setControlsEnabled(false);
        if (isSessionActive() && stop && stop->cudaContextEvent() && mGpuDeviceView)
            mGpuDeviceView->actor()->update();
    }
    // A stop without a status has no state to report. This return comes before the guard below, so
    // it does not start the progress timer.
    if (!stop || !stop->status())
        return;
    // Each return below ends this object's life and so starts the timer after the stop has been
    // dealt with. It has to stay a named variable: a temporary would be destroyed on this line,
    // before the handling.
    const ProgressAfterStopGuard progressAfterStop;
    const ProcessSet processes = stop->processes();
    const StatusResponse *status = stop->status();
    const int state = status->state();
    const QString signal = status->signal();
    const QList<int> breakpoints = status->breakpoints();
    const int thread = status->thread();
    OfflineSupport *offline = OfflineSupport::instance();
    QWidget *parent = mainWindow();

    // Unattended runs with memory debugging log the leaks once, when the
    // program is about to end or has crashed.
    VSystem2 *system = VSystem2::instance();
    if (!stopRunIsInteractive() && memoryDebuggingActive() && system && !system->leaksLogged()) {
        // State 9 is the memory error reported further down, and state 3 is a signal. The
        // substring tests also catch a signal name with more text around it.
        const bool crashed = state == 9
            || (state == 3
                && (signal.contains(QLatin1String("SIGSEGV")) || signal.contains(QLatin1String("SIGBUS"))
                    || signal.contains(QLatin1String("SIGABRT")) || signalTerminatesByDefault(signal)));
        if (crashed) {
            // A crash logs its leaks and still goes on to the report below, while the exit
            // breakpoint case returns without one. The flag on the system keeps a later stop from
            // logging the leaks again.
            logLeaks();
            system->setLeaksLogged();
        } else {
            const QList<int> exitIds = exitBreakpointIds(mExitMonitor);
            for (int id : breakpoints) {
                if (!exitIds.contains(id))
                    continue;
                // The leak reply lets the run go on once the report is logged.
                offline->setAutoPlay(false);
                logLeaks();
                system->setLeaksLogged();
                return;
            }
        }
    }

    bool guardPagesOff = true;
    if (memoryDebuggingActive()) {
        // No null test is needed: memoryDebuggingActive is true only when there is a
        // configuration.
        KyrConfig *config = KyrConfig::instance();
        guardPagesOff = !stopGuardPagesOn(config->memoryDebuggingGuardPageOptions());
    }
    const QString forkText = VSystem2::forkStopExplanation();
    // Both lambdas capture by reference and are called only within this function. The extra text
    // is the one part that varies by stop: a watchpoint's condition, the new program of an exec,
    // or nothing.
    auto described = [&](const QString &extra) {
        return stop->describe(1, MorvaneTool::currentProductName(), guardPagesOff, forkText, extra);
    };
    auto report = [&](const QString &text, int kind) {
        SignalMessageBox::showStopMessage(parent, processes, thread, text, kind, false);
    };

    // The states are plain numbers; the LogStop kind in a branch tells what it stands for, for
    // example 5 a watchpoint, 6 a fork, 7 an exec and 9 a memory error. Most branches return, and
    // a break leads to the generic path after the switch.
    switch (state) {
    case 2:
        // With no breakpoint id there is nothing to look up. The generic path may still find
        // deleted watchpoints or a finished job; state 5 does the same.
        if (breakpoints.isEmpty())
            break;
        // The first id decides. One that the model does not hold gets the short text without a
        // description.
        if (knownBreakpoint(breakpoints.first()))
            report(described(QString()), LogStop::UserDefinedBreakpoint);
        else
            report(QStringLiteral("%1 stopped").arg(whatPlaceholder), LogStop::Other);
        return;
    case 3: {
        // This test has to come before the terminating one: SIGINT is not among the exceptions in
        // signalTerminatesByDefault, so a plain pause would otherwise be called serious and
        // request a kill.
        if (signal.contains(QLatin1String("SIGINT"))) {
            // A pause that comes while a snapshot is being taken is recorded as part of the
            // snapshot.
            const int kind = offline->snapshotInProgress() ? LogStop::Snapshot : LogStop::Other;
            report(QStringLiteral("%1 paused").arg(whatPlaceholder), kind);
            return;
        }
        const bool offlineRun = OfflineSupport::isOffline();
        QString text = described(QString());
        bool serious = false;
        if (signal.contains(QLatin1String("SIGABRT"))) {
            text += QLatin1Char('\n') + QStringLiteral("Check the Input/Output view for error messages.");
            serious = true;
        }
        // SIGFPE, for example, is not among the exceptions and becomes serious, while SIGCHLD does
        // not. The advice on continuing is left out offline, but the flag is set either way.
        if (signalTerminatesByDefault(signal)) {
            if (!offlineRun)
                text += QLatin1Char('\n') + tr("Your program will probably be terminated if you continue.");
            serious = true;
        }
        if (!offlineRun)
            text += QLatin1Char('\n') + tr("You can use the stack controls to see what the process was doing at the time.");
        // So SIGFPE and SIGABRT request the kill, and SIGCHLD leaves the request as it was.
        if (serious || signal.contains(QLatin1String("SIGSEGV")))
            offline->setKillRequested(true);
        report(text, LogStop::Signal);
        return;
    }
    case 5: {
        if (breakpoints.isEmpty())
            break;
        if (Breakpoint *watchpoint = knownBreakpoint(breakpoints.first()))
            report(described(watchpoint->condition()), LogStop::Watchpoint);
        return;
    }
    case 6:
        // With the switch on, the processes play on and no message is shown; the exec case below
        // obeys the same switch.
        if (continueOnFork())
            VProcess::playProcesses(processes, true);
        else
            report(described(QString()), LogStop::Fork);
        return;
    case 7:
        // The groups are moved before the switch is looked at, so they follow the new program even
        // when the job plays straight on.
        handleProgramChange(processes, status->newTarget());
        if (continueOnFork())
            VProcess::playProcesses(processes, true);
        else
            report(described(status->newTarget()), LogStop::Exec);
        return;
    case 9: {
        QString text = described(QString());
        const SignalResponse *signalPart = stop->signalResponse();
        const QString type = signalPart ? signalPart->reason() : QString();
        const bool known = type == QLatin1String("free reuse") || type == QLatin1String("buffer overflow")
            || type == QLatin1String("buffer underrun");
        // Only an empty type adds the support text. A type that is neither empty nor one of the
        // three is reported with its detail and with known as false.
        if (!known && type.isEmpty())
            text += tr("\n\nAn unknown memory error was detected in your program. Please contact support via %1 to "
                       "help identify it.")
                        .arg(QString::fromUtf8(ProductInfo::supportContact));
        // Expansion comes after the last addition, so it covers the support text as well as the
        // description.
        text = expandEscapes(text, configValueEscapeMap());
        LogStop record(text, processes);
        record.setStopType(LogStop::MemoryError);
        record.setDetail(type);
        SignalMessageBox::reportStop(parent, this, record, thread, known);
        return;
    }
    case 10:
        report(described(QString()), LogStop::Tracepoint);
        return;
    case 15:
        report(described(QString()), LogStop::CudaKernelLaunch);
        return;
    case 16:
        report(described(QString()), LogStop::InsertBreakpointFailed);
        return;
    case 1:
    case 8:
    case 13:
        // In handleAllFinished, states 1 and 8 can still give an exit message while other
        // processes run; state 13 can only lead to the handling of a finished job.
        handleAllFinished(state, processes, thread, described(QString()));
        return;
    default:
        break;
    }

    // The generic path: watchpoints that went out of scope end the handling.
    if (!stop->deletedWatches().isEmpty()) {
        reportDeletedWatchpoints(stop);
        return;
    }
    if (state == 4) {
        report(described(QString()), LogStop::Other);
        return;
    }
    // What arrives here is a state without a branch of its own, or state 2 or 5 without breakpoint
    // ids. None of these is 1 or 8, so only a finished job has an effect.
    handleAllFinished(state, processes, thread, described(QString()));
}

// The stop and its status must not be null, as receiveStop has checked. Ids the model does not
// hold are passed over, and if none is left no message is shown.
void KyrMainGUI::reportDeletedWatchpoints(const StopResponse *stop)
{
    QStringList lines;
    bool throughPointer = false;
    for (int id : stop->deletedWatches()) {
        Breakpoint *watchpoint = knownBreakpoint(id);
        if (!watchpoint)
            continue;
        const QString condition = watchpoint->condition();
        lines << QStringLiteral("%1 (%2)").arg(condition, watchpoint->expression());
        // The test is on the text alone: "p->n" matches through "->", while "count" matches
        // nothing. One match among the watchpoints is enough to add the pinning hint to the whole
        // message.
        for (const char *token : {"*", ".", "->", "%"})
            throughPointer = throughPointer || condition.contains(QLatin1String(token));
    }
    if (lines.isEmpty())
        return;
    QString text = tr("The following watchpoints have gone out of scope:\n%1\nThey have been deleted because they are "
                      "no longer applicable.")
                       .arg(lines.join(QLatin1Char('\n')));
    if (throughPointer)
        text += QStringLiteral("\n\n")
            + tr("You can prevent expressions that reference heap memory from going out of scope by pinning them to "
                 "their address using the \"Pin to this address\" menu item.");
    SignalMessageBox::showStopMessage(mainWindow(), stop->processes(), stop->status()->thread(), text,
                                      LogStop::Watchpoint, false);
}

// The cases are tried in order: offer a restart, offer to leave, end an unattended run, tell of a
// partial exit. An open modal dialog holds back both questions, and a finished interactive job
// then falls through to the exit message.
void KyrMainGUI::handleAllFinished(int state, const ProcessSet &processes, int thread, const QString &text)
{
    // Every process has finished, some of them by itself.
    const bool finished = VProcess::allFinished();
    const bool interactive = stopRunIsInteractive();
    VSystem2 *system = VSystem2::instance();
    // A session that was attached or launched by hand is not offered a restart; its question is
    // about leaving instead.
    const bool attachOrManual = system && (system->isAttachMode() || system->isManualLaunch());
    KyrConfig *config = KyrConfig::instance();
    const bool once = config && config->runOnce();
    const QString title = tr("All processes finished.");
    if (finished && interactive && !attachOrManual && !once && !isModalDialogActive()) {
        QQueuedMessageBox::question(mainWindow(), title,
                                    tr("Every process in your program has terminated - would you like to restart "
                                       "this session from the beginning?"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, this, SLOT(autoRestart()),
                                    nullptr, nullptr);
        return;
    }
    if (finished && interactive && (attachOrManual || once) && !isModalDialogActive()) {
        // Run-once decides the wording even when the session is also attached. Either way the slot
        // named is killSession, and the default answer is No, where the restart question defaults
        // to Yes.
        const QString question = once
            ? tr("Every process in your program has terminated - would you like to exit?")
            : tr("Every process in your program has terminated - would you like to return to the Welcome screen?");
        QQueuedMessageBox::question(mainWindow(), title, question, QMessageBox::Yes | QMessageBox::No,
                                    QMessageBox::No, this, SLOT(killSession()), nullptr, nullptr);
        return;
    }
    if (finished && !interactive) {
        // The session is ended half a second later from the event loop, not from inside the
        // handling of this stop. With this object as context, Qt drops the call if the window is
        // destroyed first.
        if (OfflineSupport::isOffline())
            QTimer::singleShot(500, this, [this] { killSession(); });
        return;
    }
    if ((state == 1 || state == 8) && Morphable::focusMode() != 0)
        SignalMessageBox::showStopMessage(mainWindow(), processes, thread, text, LogStop::Exit, false);
}

// A process executed a new program: it leaves the group of its old program
// and, once the job runs several programs, joins the group of the new one.
void KyrMainGUI::handleProgramChange(const ProcessSet &processes, const QString &newTarget)
{
    KyrSessionViews *views = sessionViews();
    for (auto it = processes.begin(); it != processes.end(); ++it) {
        VProcess *process = VProcess::fromRank(*it);
        if (!process || !process->master())
            continue;
        // The old name has to be read before the master gets the new target below, or the process
        // would be looked for in the wrong row.
        const QString oldName = fileNameOf(process->executable());
        const int size = views->groupRowSize(oldName);
        // The last member takes the row with it. If three processes of a row of three change
        // program, the first two are taken out singly and the third removes the row; a process
        // without a row changes nothing.
        if (size == 1)
            views->removeGroupRow(oldName);
        else if (size > 1)
            views->removeFromGroupRow(oldName, *it);
        process->master()->setExecutable(newTarget);
    }
    bool makeGroups = mKnownExecutables.size() > 1;
    // This is the step from one program to several. If ranks 0 to 3 run /bin/a and rank 2 executes
    // /bin/b, ranks 0, 1 and 3 get a row "a" here, and rank 2 gets a row "b" at the end.
    if (mKnownExecutables.size() == 1) {
        const QString known = *mKnownExecutables.constBegin();
        if (known != newTarget) {
            const ProcessSet others = VProcess::allProcesses().subtracted(processes);
            views->addGroupWithProcesses(fileNameOf(known), ProcessRankSet(others), false);
            makeGroups = true;
        }
    }
    // The insertion must follow the size tests: done earlier, the set would already hold two
    // programs and the remaining processes would get no row.
    mKnownExecutables.insert(newTarget);
    if (!makeGroups)
        return;
    const QString newName = fileNameOf(newTarget);
    // When processes change program one after another, the later ones join the row made for the
    // first.
    if (views->hasGroupRow(newName))
        views->addProcesses(newName, ProcessRankSet(processes));
    else
        views->addGroupWithProcesses(newName, ProcessRankSet(processes), false);
}

// ---------------------------------------------------------------------------
// Raw replies and the file list
// ---------------------------------------------------------------------------

void KyrMainGUI::receiveRawResponse(Response *rawOutput)
{
    // Remembered before the stop moves anything; receiveThreads gives the focus back once the new
    // position is shown.
    mStopFocusWidget = QApplication::focusWidget();
    if (!rawOutput)
        return;
    // Ranks that are no longer among the processes are dropped before views and listeners hear of
    // the stop.
    const ProcessRankSet ranks(rawOutput->processes().intersected(VProcess::allProcesses()));
    sessionViews()->stacksStopped(ranks);
    emit processesJustStopped(ranks);
    VProcess *current = VProcess::current();
    // Threads are requested for the current process alone, and only if it is among those that
    // stopped.
    if (current && ranks.contains(current->rank())) {
        current->getThreads(false);
        emit currentProcessStopped();
    }
    if (auto *raw = dynamic_cast<RawOutputResponse *>(rawOutput))
        emit rawData(raw);
}

void KyrMainGUI::receiveFileList(Response *files)
{
    // Null for a reply of another kind: the file map then stays as it was and the controls are not
    // enabled, but the editors are still refreshed and the base class still gets the reply.
    auto *list = dynamic_cast<FilesResponse *>(files);
    // The source views compare their files with the programs of this table.
    setBinaryFileTable(mBinarySources, list);
    if (list)
        mFileMap = list->files();
    if (mEditorManager) {
        for (CodeEditor *editor : mEditorManager->openEditors())
            if (auto *view = qobject_cast<KyrCodeEditor *>(editor))
                view->refresh();
        // The open views compare their files with the new table's programs.
        if (list)
            mEditorManager->updateNewerThanBinaryInAllEditors();
    }
    MainGUI::receiveFileList(files);
    if (isSessionActive() && list)
        sessionViews()->setControlsEnabled(true);
}

// ---------------------------------------------------------------------------
// The thread and frame shown after a stop
// ---------------------------------------------------------------------------

namespace {

// The -1 defaults mean "none". A choice without a thread or frame leaves the process's selection
// alone, and one without a file or line gives no place to jump to.
struct FrameChoice
{
    QString file;
    int line = -1;
    int thread = -1;
    int frame = -1;
    // For a GPU thread's range: the kernel and the GPU thread that stands
    // for the range (the current one in the range that holds it, else the
    // range's first).
    QString kernel;
    GpuThreadIdx gpuThread;
};

// One stack of a thread that the search looks at.
struct SearchedStack
{
    const StackResponse *stack = nullptr;
    // Whether it is the thread's current stack (for a GPU thread, the
    // range holding its current GPU thread).
    bool current = true;
    QString kernel;
    GpuThreadIdx gpuThread;
};

// A CPU thread's stack, or a GPU thread's stack of each of its ranges in
// order (none while its GPU threads part is inactive).
QVector<SearchedStack> searchedStacks(const ThreadResponse *thread)
{
    const GpuThreadsResponse *gpu = thread->gpuThreads();
    if (!gpu)
        return {SearchedStack{thread->stack(), true, QString(), GpuThreadIdx()}};
    QVector<SearchedStack> stacks;
    if (!gpu->isActive())
        return stacks;
    const QString kernel = gpu->kernel() ? gpu->kernel()->function() : QString();
    for (const GpuThreadRange &range : gpu->ranges()) {
        // If the current GPU thread lies in the second of two ranges, the first entry is not
        // current and carries its lowest thread, while the second is current and carries the
        // current thread itself.
        const bool holdsCurrent = range.contains(gpu->current(), gpu->dimensions());
        stacks.append({range.stack(), holdsCurrent, kernel, holdsCurrent ? gpu->current() : range.low()});
    }
    return stacks;
}

bool probeFrame(ProjectFilesIndex *index, const PositionResponse *frame)
{
    // A frame counts only if its file is found locally. Without a project files index no frame
    // does, and the search ends in fallbackChoice.
    if (!frame || frame->file().isEmpty() || frame->isSkippedDmallocFrame())
        return false;
    return index && !index->findLocalPath(frame->file(), false, true).isEmpty();
}

// The first frame of the stack with a local source file: the current frame
// first, then from the innermost outward.
bool findCandidate(ProjectFilesIndex *index, VProcess *process, int thread, const StackResponse *stack,
                   FrameChoice *choice)
{
    const QVector<PositionResponse *> &frames = stack->frameVector();
    const int rank = process->rank();
    // The warnings do not end the search: an empty stack just gives no candidate, and a negative
    // current frame leaves the plain order from 0.
    if (frames.isEmpty())
        qWarning("Missing stack for rank %d thread %d", rank, thread);
    const int current = stack->currentFrame();
    if (current < 0)
        qWarning("Invalid current frame for rank %d thread %d", rank, thread);
    // With current frame 2 of 4 the order is 2, 0, 1, 2, 3. The second look at 2 does no harm, as
    // it is reached only if the first one failed.
    QList<int> order;
    if (current >= 0 && current < frames.size())
        order << current;
    for (int i = 0; i < frames.size(); ++i)
        order << i;
    for (int i : order) {
        if (probeFrame(index, frames.at(i))) {
            choice->file = frames.at(i)->file();
            choice->line = frames.at(i)->line();
            choice->thread = thread;
            choice->frame = i;
            return true;
        }
    }
    return false;
}

// The current thread's frame past the memory-debugging library's frames.
FrameChoice fallbackChoice(ThreadsResponse *threads)
{
    FrameChoice choice;
    ThreadResponse *thread = threads->current();
    StackResponse *stack = thread ? thread->stack() : nullptr;
    // The thread is set even when there is no stack. The frame then stays -1, and the caller
    // changes neither.
    choice.thread = threads->currentIndex();
    if (!stack || stack->frameVector().isEmpty())
        return choice;
    const QVector<PositionResponse *> &frames = stack->frameVector();
    int frame = qMax(0, stack->currentFrame());
    // Ends one past the last library frame at or beyond the start. With library frames 0 and 1
    // below the program's frame 2, the result is 2.
    for (int i = frame; i < frames.size(); ++i)
        if (frames.at(i) && frames.at(i)->isSkippedDmallocFrame())
            frame = i + 1;
    // Needed when the outermost frame belongs to the library, which puts the index one past the
    // end, or when the current frame was already out of range.
    frame = qMin(frame, frames.size() - 1);
    choice.frame = frame;
    if (frames.at(frame)) {
        choice.file = frames.at(frame)->file();
        choice.line = frames.at(frame)->line();
    }
    return choice;
}

} // namespace

// Looks for a frame with local source, preferring the current thread, then the first other thread
// that has one, then the fallback. Both pointers must be valid; receiveThreads checks them.
void KyrMainGUI::chooseThreadAndFrame(VProcess *process, ThreadsResponse *threads, bool allowFrameAdjust)
{
    FrameChoice mine;
    FrameChoice other;
    bool found = false;
    bool otherFound = false;
    if (allowFrameAdjust && process->isInterrupted()) {
        for (int i = 0; i < threads->count() && !found; ++i) {
            const bool isCurrentThread = i == threads->currentIndex();
            // Once another thread has served, only the current one can improve on it. With four
            // threads, thread 2 current and source found in thread 0, thread 1 is skipped and
            // thread 2 searched; if that fails, thread 3 is skipped and thread 0 is used.
            if (otherFound && !isCurrentThread)
                continue;
            ThreadResponse *thread = threads->at(i);
            if (!thread)
                continue;
            for (const SearchedStack &searched : searchedStacks(thread)) {
                const bool isCurrent = isCurrentThread && searched.current;
                if (!searched.stack || (otherFound && !isCurrent))
                    continue;
                FrameChoice candidate;
                if (!findCandidate(mProjectFilesIndex, process, i, searched.stack, &candidate))
                    continue;
                candidate.kernel = searched.kernel;
                candidate.gpuThread = searched.gpuThread;
                if (isCurrent) {
                    mine = candidate;
                    found = true;
                    // Leaves the loop over the stacks only; the found flag in the outer condition
                    // ends the one over the threads.
                    break;
                }
                if (!otherFound) {
                    other = candidate;
                    otherFound = true;
                }
            }
        }
    }
    const FrameChoice choice = found ? mine : otherFound ? other : fallbackChoice(threads);
    VProcessGroup *group = VProcessGroup::current();
    VProcess *current = group ? group->currentProcess() : nullptr;
    // For a process that is not the current one of the current group, the choice is dropped: its
    // thread and frame stay as they are and the source view does not jump.
    if (process != current) {
        emit nonCurrentStackChanged();
        return;
    }
    if (choice.thread >= 0 && choice.frame >= 0) {
        // The thread goes first, since the frame index counts within that thread's stack.
        process->setThread(choice.thread);
        process->setFrame(choice.frame, false);
        const bool located = !choice.file.isEmpty() && choice.line != -1;
        // The backend follows to the GPU thread of the range shown; the
        // system model frees the action once answered.
        if (located && choice.gpuThread.isValid())
            VProcess::setGpuThread(ProcessSet(process->rank()), choice.kernel, choice.gpuThread, new Action(this));
        process->syncFramesFromCurrent();
        if (located)
            jumpTo(choice.file, choice.line, 0, true);
    }
    emit threadChanged();
}

void KyrMainGUI::receiveThreads(VProcess *process, ThreadsResponse *threads, bool allowFrameAdjust)
{
    if (!process)
        return;
    // The choice comes before the update signal, so directly connected slots find the new thread
    // and frame in place. Without a threads reply the process is still updated and its line
    // buffers rebuilt.
    if (threads)
        chooseThreadAndFrame(process, threads, allowFrameAdjust);
    emit updateProcess(process->tableIndex());
    if (threads)
        addStackLineBuffers(threads);
    // The selector follows the current process's GPU threads.
    if (GpuThreadWidget *gpu = gpuThreadWidget(); gpu && threads && process == VProcess::current())
        gpu->setThreads(threads);
    rebuildProcessLineBuffers(process);
    sessionViews()->scheduleDockRefresh();
    // Comes after the jump to the source, which may have moved the focus. Clearing the pointer
    // makes this happen once for each remembered widget, so a later threads reply does not pull
    // the focus back again.
    if (mStopFocusWidget) {
        mStopFocusWidget->setFocus(Qt::OtherFocusReason);
        mStopFocusWidget = nullptr;
    }
    // The open stop boxes of the process name its thread now.
    SignalMessageBox::processUpdated(process);
}
