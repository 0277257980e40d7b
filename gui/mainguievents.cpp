// The running session's reports: stops, output, file lists, plays, idle
// changes, and the user's choice of process, thread and frame.

#include "gui/maingui.h"

#include "gui/attachfailederror.h"

#include "common/envswitches.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/launchcontext.h"
#include "config/morvanetool.h"
#include "debugger/model/idlewatcher.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/jobsubmittedprogress.h"
#include "debugger/model/vsystem2.h"
#include "gui/attachfailederror.h"
#include "gui/featuredockwidget.h"
#include "gui/logbookevent.h"
#include "gui/lograwoutput.h"
#include "gui/mainguiservices.h"
#include "gui/mainwindow.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/startupprogressdialog.h"
#include "debugger/model/shutdownprogress.h"
#include "gui/offlinesupport.h"
#include "protocol/replies/filesresponse.h"
#include "protocol/replies/outputresponse.h"
#include "protocol/replies/positionresponse.h"
#include "protocol/replies/stackresponse.h"
#include "protocol/replies/statusresponse.h"
#include "protocol/replies/stopresponse.h"
#include "protocol/replies/threadsresponse.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

namespace {

// The message lives on this function's stack, so the pointer handed to log() is good only until it
// returns. Callers that leave ranks out log with an empty set.
void logEventMessage(int kind, const QString &text, const ProcessSet &ranks = ProcessSet())
{
    LogMessage message(kind, text);
    message.setRanks(ranks);
    OfflineSupport::log(&message);
}

// Choosing a process and choosing a thread share kind 11; moving to another stack frame has its
// own kind, 13.
const int logKindSelect = 11;
const int logKindChangeFrame = 13;

// A stop worth raising the output for: not a plain stop, not an interrupt.
// The launch's frame count for the offline record, read once per program
// run: the first stop's value holds for every later session.
int offlineFrameCount()
{
    // The lambda runs on the first call only. If there is no configuration at that moment, 0 is
    // kept for the rest of the run, even when a configuration appears later.
    static const int frames = [] {
        KyrConfig *config = KyrConfig::instance();
        return config ? int(config->launchConfig().offlineFrames()) : 0;
    }();
    return frames;
}

// State 4 is never notable, and state 3 is not when the signal name contains "INT": state 3 with
// "SIGINT" gives false, state 3 with "SIGSEGV" gives true. Any other state gives true, whatever
// its signal. The match is case-sensitive.
bool isNotableStop(const StatusResponse *status)
{
    return status->state() != 4 && !(status->state() == 3 && status->signal().contains(QLatin1String("INT")));
}

// Guard pages are on unless the options say "off" (or give nothing).
bool eventsGuardPagesOn(const QString &options)
{
    // Trimming and lower-casing come first, so " Off " is read as "off" and gives false, as do
    // "none", "0" and blank text. Any other text, such as "1", counts as on.
    const QString text = options.trimmed().toLower();
    return !text.isEmpty() && text != QLatin1String("off") && text != QLatin1String("none") && text != QLatin1String("0");
}

} // namespace

// --- The system model's signals ------------------------------------------------------

void MainGUI::connectSystemSignals()
{
    VSystem2 *system = mSystem;
    if (!system)
        return;
    connect(system, &VSystem2::outputReceived, this, [this](Response *output) { receiveOutput(output); });
    connect(system, &VSystem2::finishedDueToCriticalError, this, &MainGUI::finishedDueToCriticalError);
    // Queued, so the slot runs from the event loop after the emitting code in the model has
    // returned, not in the middle of it.
    connect(system, &VSystem2::startupCancelled, this, &MainGUI::startupCancelled, Qt::QueuedConnection);
    // Both completion signals end in finishStartup(): this one without ranks, the next with the
    // ranks of the processes that were added.
    connect(system, &VSystem2::allDone, this, [this] { finishStartup(); });
    connect(system, &VSystem2::extraProcessesDone, this,
            [this](const ProcessRankSet &ranks) { finishStartup(ranks); });
    if (mExceptionHandler) {
        if (MainGUIServices *shared = services())
            shared->connectExceptionHandler(mExceptionHandler, system);
    }
    // Processes the model itself ends for a critical error raise the
    // Input/Output view as the handler's critical errors do.
    connect(system, &VSystem2::criticalErrorReported, this, &MainGUI::maybeRaiseIOTab);
    connect(system, &VSystem2::reportException, this, &MainGUI::reportException);
    connect(system, &VSystem2::ranksChanged, this, &MainGUI::ranksChanged);
    connect(system, &VSystem2::launchAssistant, this, &MainGUI::launchAssistantAutoParent);
    connect(system, &VSystem2::processForked, this, &MainGUI::handleProcessForked);
    // The target is not called on an instance; "this" serves as the context object, so the
    // connection goes away together with the controller.
    connect(system, &VSystem2::attachFailed, this, &showAttachFailedError);
    connect(system, &VSystem2::jobSubmitted, this, &MainGUI::showJobSubmittedDialog);
    // Only a dialog that exists when this method runs is connected; one created afterwards would
    // not receive the process count from here.
    if (mStartupProgressDialog)
        connect(system, &VSystem2::processCountDetermined, mStartupProgressDialog,
                &StartupProgressDialog::setTotalProcesses);
    connect(system, &VSystem2::jobShuttingDown, this, &MainGUI::showShutdownProgressDialog);
}

void MainGUI::setupSession()
{
    // The group has to exist before the lines below ask for the current group and choose a process
    // in it.
    createAllGroup();
    if (VProcessGroup *group = VProcessGroup::current()) {
        // Rank 0 when the group holds it (ranks are kept in order), else the first.
        group->setCurrentProcessByIndex(0);
    }
    updateSearchActionsAndMenu();
    windowMenuAboutToShow();
    toolsMenuAboutToShow();
    // When not active, the session gets its group and refreshed menus only: no idle watcher, exit
    // monitor, stdin panel or list of known executables.
    if (!m_active)
        return;
    mIdleWatcher = new IdleWatcher(this);
    connect(mSystem, &VSystem2::updateIdleStatus, mIdleWatcher, &IdleWatcher::updateLater);
    connect(mIdleWatcher, &IdleWatcher::idle, this, &MainGUI::onIdle);
    connect(mIdleWatcher, &IdleWatcher::active, this, &MainGUI::onActive);
    connect(mIdleWatcher, &IdleWatcher::notRunningIdle, this, &MainGUI::onAnyIdle);
    connect(mIdleWatcher, &IdleWatcher::busyCountChanged, this, &MainGUI::onBusyCountUpdate);
    // The hidden masters follow the visible processes: they are played when the watcher reports
    // something running and paused when it reports everything paused.
    connect(mIdleWatcher, &IdleWatcher::anyRunning, mSystem, &VSystem2::playHiddenMasters);
    connect(mIdleWatcher, &IdleWatcher::allPaused, mSystem, &VSystem2::pauseHiddenMasters);
    OfflineSupport::instance()->setIdleWatcher(mIdleWatcher);
    // Stops already reported show their thread once the process's thread
    // list is in; the process takes the list in after this signal.
    connect(mSystem, &VSystem2::threadsResponseReceived, this, [](ThreadsResponse *threads) {
        if (!threads)
            return;
        // The set is copied out now because the queued call below runs later, when the response
        // object may no longer exist. The lambda captures this copy, not the pointer.
        const ProcessSet processes = threads->processes();
        QMetaObject::invokeMethod(
            OfflineSupport::instance(),
            [processes]() {
                for (int rank : processes)
                    OfflineSupport::instance()->relogStopsOfProcess(rank);
            },
            Qt::QueuedConnection);
    });
    // Input is enabled at this late point, once the idle connections are in place;
    // setStdinPanelEnabled() does nothing if there is no panel.
    setStdinPanelEnabled(true);
    // The monitor's maker connects it to this controller.
    mExitMonitor = createExitMonitor();
    // Executables are gathered in a set, so four ranks running the same program add one entry. The
    // automatic session file's name is also worked out from this set.
    const ProcessSet all = VProcess::allProcesses();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (VProcess *process = VProcess::fromRank(*it))
            mKnownExecutables.insert(process->executable());
    }
    if (mAutoAddFiles)
        addFilesToProjectIndex(QStringList(mKnownExecutables.begin(), mKnownExecutables.end()));
}

// --- Process reports ---------------------------------------------------------------------

void MainGUI::receiveStop(StopResponse *stop)
{
    if (!stop)
        return;
    const ProcessSet ranks = stop->processes();
    // -1 stands for "no current process". It matches no rank, so holdsCurrent is then false and
    // the signals for the current process are not sent.
    const int current = VProcess::current() ? VProcess::current()->rank() : -1;
    const bool holdsCurrent = ranks.contains(current);
    KyrConfig *config = KyrConfig::instance();
    // Note the negation: this is true when there is no configuration, when memory debugging is
    // disabled, or when the options switch guard pages off. Memory debugging enabled with the
    // option "1" gives false.
    const bool guardPagesOff = !(config && config->memoryDebuggingEnabled()
                                 && eventsGuardPagesOn(config->memoryDebuggingGuardPageOptions()));
    MorvaneTool *tool = MorvaneTool::current();
    const QString product = MorvaneTool::currentProductName();
    // Built once up front because two signals further down carry the same text: the one for every
    // stop and the one for an error stop.
    const QString description = stop->describe(1, product, guardPagesOff, QString(), QString());
    if (mSessionRunning) {
        // A new file list is requested only if the stop changed the symbols, and only from the
        // first rank in the set, so a stop of many processes costs one request. The environment
        // switch turns this off.
        if (!envIsEnabled(envSwitchName("DISABLE_GET_FILES_AFTER_STOP")) && stop->symbolsChanged() && !ranks.isEmpty()) {
            if (VProcess *lowest = VProcess::fromRank(ranks.first()))
                lowest->getFiles();
        }
        // With a frame count for the offline record every stop brings the
        // current process's threads, else only a stop of the current one.
        if (offlineFrameCount() > 0 || holdsCurrent) {
            if (tool && tool->isDebugger() && VProcess::current())
                VProcess::current()->getThreads(mSourceStepping);
        }
        // Listeners connected directly run in the order of these emits: the Psv signal comes
        // before its general counterpart, and signals for the whole set come before those for the
        // current process.
        emit processesJustStoppedUpdatePsv(ranks);
        emit processesJustStopped(ranks);
        emit processesJustStoppedWithMessage(ranks, description);
        if (holdsCurrent) {
            emit currentProcessStoppedUpdatePsv();
            emit currentProcessStopped();
        }
        if (MainGUIServices *shared = mStoppedProcsManager ? services() : nullptr)
            shared->stoppedProcessesChanged(mStoppedProcsManager);
    }
    // A stop without a status has still been announced above, but it cannot raise the output view,
    // count as finished or as an error, or trigger the check that all processes have ended.
    const StatusResponse *status = stop->status();
    if (!status)
        return;
    // This block sits outside the mSessionRunning test, so a notable stop that arrives before the
    // session is running also raises the output view and starts the timer.
    if (isNotableStop(status) && mPlayToLineDone) {
        maybeRaiseIOTab();
        // start() restarts a timer that is already counting, so in a burst of stops the time-out
        // comes 1000 ms after the last one.
        if (mAutoSwitchTimer)
            mAutoSwitchTimer->start(1000);
        // mAutoSwitchRank is -1 while no candidate is recorded and -2 once the current process
        // itself has stopped. With current rank 0, a stop of {3, 5} records 3, a later stop of {1}
        // leaves it at 3, and a stop that includes 0 sets -2. After -2, stops of other ranks no
        // longer change it here.
        if (holdsCurrent)
            mAutoSwitchRank = -2;
        else if (mAutoSwitchRank == -1 && !ranks.isEmpty())
            mAutoSwitchRank = ranks.first();
    }
    if (!mSessionRunning)
        return;
    // States 1 and 13 are both reported as finished, for the whole set of ranks in the stop; state
    // 3 is reported as an error stop instead.
    if (status->state() == 1 || status->state() == 13) {
        emit processesJustFinished(ranks);
        if (holdsCurrent)
            emit currentProcessFinished();
    } else if (status->state() == 3) {
        emit errorStopResponse(description);
    }
    // This asks about all processes, not just those in this stop. If ranks 0 and 1 end in one stop
    // and 2 and 3 in the next, the message and signal come with the second.
    if (VProcess::allFinished()) {
        logEventMessage(LogMessage::Info, tr("Every %1 in your program has terminated.").arg(processTermCapitalised()));
        emit allProcessesFinished();
    }
}

void MainGUI::receiveOutput(Response *response)
{
    // The cast gives null both for a null response and for one of another type, so the single
    // check below covers the two cases.
    auto *output = dynamic_cast<OutputResponse *>(response);
    if (!output)
        return;
    // Both channel names are accepted for error output. The flag decides only how the text is
    // entered in the summary: 2 for error output, 1 for everything else.
    const bool error = output->channel() == QLatin1String("error") || output->channel() == QLatin1String("stderr");
    const LogRawOutput event(output->processes(), output->source(), output->channel(), output->raw(),
                             output->decoded());
    // With LOGBOOK_NO_USER_OUTPUT set the program's output stays out of the
    // logbook and the offline logs; the summary and the view still get it.
    if (!mLogbookNoUserOutput)
        OfflineSupport::log(&event);
    // Output the backend did not decode is summarised from its bytes.
    mIOSummary.addText(event.text(), error ? 2 : 1);
    if (MainGUIServices *shared = services())
        if (mProgramOutputView)
            shared->appendProgramOutput(mProgramOutputView, output);
    // Until the session is running, output is also passed on by signal, in addition to the log,
    // summary and view.
    if (!mSessionRunning)
        emit sessionStartupOutputReceived(output);
}

void MainGUI::receiveFileList(Response *response)
{
    // Lists are dropped before the session runs and when files are not to be added automatically;
    // an empty list never reaches the index.
    auto *files = dynamic_cast<FilesResponse *>(response);
    if (!mSessionRunning || !files || !mAutoAddFiles)
        return;
    const QSet<QString> all = files->allFiles();
    if (!all.isEmpty())
        addFilesToProjectIndex(QStringList(all.begin(), all.end()));
}

void MainGUI::processPlayed(VProcess *process)
{
    if (process && process == VProcess::current())
        emit currentProcessJustPlayed();
    // The set is built from a range whose end is one past the rank: rank 5 becomes (5, 6).
    if (process)
        emit processesJustPlayed(ProcessRankSet(ProcessSet(process->rank(), process->rank() + 1)));
}

void MainGUI::processesPlayed(const ProcessSet &ranks)
{
    // The current process is looked up through the current group here. Without a group only the
    // general signal is sent.
    VProcessGroup *group = VProcessGroup::current();
    if (group && ranks.contains(group->currentProcessRank()))
        emit currentProcessJustPlayed();
    emit processesJustPlayed(ProcessRankSet(ranks));
}

// --- Choosing process, thread and frame ----------------------------------------------------

void MainGUI::processSelected(const QString &group, ProcessIndex index)
{
    // true means that choosing the process already selected moves its frame to one with source,
    // where source stepping allows it.
    selectProcess(group, index, true);
}

void MainGUI::processSelectedFromFrameChange(const QString &group, ProcessIndex index)
{
    // false keeps the frame as it is, since the selection itself came from a frame change and must
    // not move that frame again.
    selectProcess(group, index, false);
}

void MainGUI::selectProcess(const QString &groupName, ProcessIndex index, bool changeFrameOnReselect)
{
    // Before the session runs the group name is ignored: the index is set on the current group,
    // and no view is refreshed and no signal sent.
    if (!mSessionRunning) {
        if (VProcessGroup *current = VProcessGroup::current())
            current->setCurrentProcessByIndex(index);
        return;
    }
    VProcessGroup *group = VProcessGroup::find(groupName);
    if (!group)
        return;
    // The index is the process's place in the process table, as the
    // group's current index is.
    VProcess *process = vprocessAt(index);
    // A running process has no stack to show, so the thread views are cleared rather than left
    // with the previous process's data. The selection itself still takes place.
    if (!process || process->isRunning()) {
        clearThreadViews();
        VProcessGroup::setCurrent(group);
        group->setCurrentProcessByIndex(index);
    } else {
        // Both flags must be worked out before the two setters below, which overwrite what they
        // compare with. With index 2 current in this group, choosing 2 again gives change true (if
        // the caller allows it) and indexChanged false; choosing 3 gives the opposite, and only
        // then is a message logged.
        const bool change = changeFrameOnReselect && VProcessGroup::current() == group && group->currentIndex() == index;
        const bool indexChanged = group->currentIndex() != index;
        VProcessGroup::setCurrent(group);
        group->setCurrentProcessByIndex(index);
        if (indexChanged)
            logEventMessage(logKindSelect, tr("Select %1 %2").arg(processTermCapitalised()).arg(process->rank()));
        // Without valid threads this returns at once, and the else branch below requests the
        // thread list instead.
        jumpToProcess(process, change);
        if (process->hasValidThreads())
            process->syncFramesFromCurrent();
        else
            process->getThreads(changeFrameOnReselect);
    }
    refreshProcessGroups(group->name(), group->currentIndex());
    emit processChanged();
}

void MainGUI::changeFrame(int frame)
{
    logEventMessage(logKindChangeFrame, tr("Focus changed to stack frame #%1.").arg(frame));
    VProcess *process = VProcess::current();
    if (!process)
        return;
    // The frame is set first, since the synchronisation and the jump both work from the process's
    // current frame. The jump passes false so that source stepping cannot replace the frame the
    // user picked.
    process->setFrame(frame);
    process->syncFramesFromCurrent();
    jumpToProcess(process, false);
    emit stackChanged();
}

void MainGUI::changeThread(ThreadIndex index)
{
    VProcess *process = VProcess::current();
    if (!process || !process->hasValidThreads())
        return;
    process->setThread(index);
    process->syncFramesFromCurrent();
    jumpToProcess(process, false);
    MainGUIServices *shared = services();
    const QString thread = shared ? shared->threadsTerm(true, false) : tr("Thread");
    // Passing both values to one arg() call fills the places in a single pass, so a "%" sequence
    // inside the first text is not taken for a place marker.
    LogMessage message(logKindSelect, tr("Select %1 %2").arg(thread, process->threadLabel(index)));
    message.setRanks(ProcessSet(process->rank(), process->rank() + 1));
    OfflineSupport::log(&message);
    emit threadChanged();
}

// Returns the frame to show, moving the process there if it differs. A missing stack or a current
// frame outside the list gives 0, and without source stepping the current frame is kept.
int MainGUI::adjustCurrentFrame(VProcess *process, ThreadIndex thread, StackResponse *stack)
{
    if (!stack)
        return 0;
    const QVector<PositionResponse *> &frames = stack->frameVector();
    const int current = stack->currentFrame();
    if (current < 0 || current >= frames.size())
        return 0;
    if (!mSourceStepping)
        return current;
    // The search goes from the current frame towards higher numbers, never back. With five frames,
    // current 1 and a file first known at 3, it picks 3; if none from 1 on has a file, it stays at
    // the last frame, 4.
    int chosen = frames.size() - 1;
    for (int i = current; i < frames.size(); ++i) {
        if (!frames.at(i)->file().isEmpty()) {
            chosen = i;
            break;
        }
    }
    // Without a process the choice is only returned, not applied.
    if (chosen != current && process)
        process->setFrameInThread(chosen, thread, false);
    return chosen;
}

void MainGUI::jumpToProcess(VProcess *process, bool changeFrame)
{
    if (!process || !process->hasValidThreads())
        return;
    StackResponse *stack = process->currentStack();
    if (!stack || stack->frameVector().isEmpty())
        return;
    if (changeFrame)
        adjustCurrentFrame(process, process->currentThreadIndex(), stack);
    // Read after adjustCurrentFrame(), which may have moved the frame. The value is held within
    // the list: with four frames, -1 becomes 0 and 9 becomes 3. The check for an empty list above
    // is what makes the upper bound valid.
    const int frame = qBound(0, stack->currentFrame(), stack->frameVector().size() - 1);
    const PositionResponse *position = stack->frameVector().at(frame);
    // A frame without a file causes no jump, so the code view stays where it was.
    if (!position->file().isEmpty())
        jumpTo(position->file(), position->line(), 0, process == VProcess::current());
}

void MainGUI::jumpToCode()
{
    if (VProcess *process = VProcess::current())
        jumpToProcess(process, true);
}

// A file the user located is the local copy of one the index already
// lists: its folder becomes a source directory, where the index finds it
// (and its neighbours) under the name the program gave it.
void MainGUI::addMissingFile(const QString &path)
{
    // Relative paths are ignored. For "/src/a.cpp" the directory added is "/src".
    if (QDir::isAbsolutePath(path) && mProjectFilesIndex)
        mProjectFilesIndex->addSourceDirectory(QFileInfo(path).path());
}

// --- Idle reactions ----------------------------------------------------------------------

void MainGUI::onActive()
{
    // Qt stacks override cursors, so each one set needs one restore. mBusyCursor makes sure only
    // one is set here, and onAnyIdle() takes that one off again.
    if (!mBusyCursor && mIdleWatcher && mIdleWatcher->isBusy()) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        mBusyCursor = true;
    }
    if (mIdleLabel)
        mIdleLabel->setEnabled(false);
}

void MainGUI::onIdle()
{
    if (mIdleLabel)
        mIdleLabel->setEnabled(true);
    updateBackgroundWorkStatus();
    // Runs once per start: the first idle report in a running session updates the empty code page
    // and clears the flag, so later ones skip it.
    if (mSessionRunning && mStarting) {
        updateEmptyCodeViewPage();
        mStarting = false;
    }
}

void MainGUI::onAnyIdle()
{
    // The restore happens only if onActive() set the cursor and the watcher is no longer busy;
    // otherwise an override set elsewhere could be removed.
    if (mBusyCursor && mIdleWatcher && !mIdleWatcher->isBusy()) {
        QApplication::restoreOverrideCursor();
        mBusyCursor = false;
    }
}

void MainGUI::maybeRaiseIOTab()
{
    QWidget *view = mProgramOutputView;
    // The dock is raised only while the view's parent widget is marked as modified.
    if (mIODock && view && view->parentWidget() && view->parentWidget()->isWindowModified())
        mIODock->raise();
}

// --- Small slots -----------------------------------------------------------------------

void MainGUI::setMessage(const QString &m, int t)
{
    QMainWindow *window = mainWindow();
    if (!window)
        return;
    // A message without a time-out stays, over the status tips too, until
    // the next such message or an empty one.
    auto *shell = qobject_cast<MainWindow *>(window);
    // Without the program's own window type the cast is null, and even a message with no time-out
    // goes to the plain status bar.
    if (shell && t == 0) {
        shell->setStandingMessage(m);
        return;
    }
    // An empty message clears the standing one even when it carries a time-out, while a timed text
    // such as ("Saved", 2000) leaves it in place.
    if (shell && m.isEmpty())
        shell->setStandingMessage(QString());
    window->statusBar()->showMessage(m, t);
}

void MainGUI::registerResponseListener(ResponseListener *listener)
{
    if (mSystem)
        mSystem->registerResponseListener(listener);
}

// Yes means the caller may go ahead, and it is also returned without asking when the first group
// is missing or has nothing running. No and Cancel come back unchanged so that the caller can tell
// them apart.
int MainGUI::confirmPauseAll(const QString &title, const QString &text)
{
    VProcessGroup *first = VProcessGroup::at(0);
    if (!first || !first->hasRunningProcesses())
        return QMessageBox::Yes;
    const QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    // mQuestion, when set, answers in place of the message box.
    const int answer = mQuestion ? mQuestion(title, text, buttons)
                                 : QMessageBox::question(mainWindow(), title, text, buttons);
    if (answer == QMessageBox::Yes)
        first->pause();
    return answer;
}

void MainGUI::showAndRaise(QWidget *widget)
{
    if (!widget)
        return;
    widget->show();
    widget->raise();
    widget->activateWindow();
}

void MainGUI::provideEntryPoint(QString *filePath)
{
    // value(0) yields an empty string when the index lists no entry point, so the caller's string
    // is overwritten in every case.
    if (filePath)
        *filePath = mProjectFilesIndex ? mProjectFilesIndex->entryPointLocalPaths().value(0) : QString();
}

QString MainGUI::localPathFor(const QString &debugPath)
{
    return mProjectFilesIndex ? mProjectFilesIndex->findLocalPath(debugPath, false, false) : QString();
}

void MainGUI::addFilesToProjectIndex(const QStringList &files)
{
    if (mProjectFilesIndex)
        mProjectFilesIndex->addReportedFiles(QSet<QString>(files.cbegin(), files.cend()));
}

void MainGUI::setStdinPanelEnabled(bool enabled)
{
    QWidget *panel = mStdinPanel;
    if (!panel)
        return;
    panel->setEnabled(enabled);
}

QString MainGUI::processTermCapitalised() const
{
    MainGUIServices *shared = services();
    QString term = shared ? shared->processesTerm(false) : tr("process");
    // The check protects at(0) from an empty term; "process" becomes "Process".
    if (!term.isEmpty())
        term[0] = term.at(0).toUpper();
    return term;
}
