#include "common/tasks/gui/backgroundtaskmanager.h"

#include "common/productversion.h"
#include "common/tasks/backgroundtaskhandle.h"
#include "common/tasks/backgroundtaskrunner.h"
#include "common/tasks/backgroundtaskrunnerimpl.h"
#include "common/tasks/gui/backgroundtaskprogress.h"
#include "config/editorconfig.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "gui/offlinesupport.h"
#include "portal/portal.h"
#include "protocol/replies/exception.h"
#include "remote/remotelaunchmanager.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

using BackgroundTaskInternal::BackgroundTaskHandle;

BackgroundTaskManager *BackgroundTaskManager::s_instance = nullptr;

namespace {

// Kinds that read source files: they stay on this machine while the remote
// launch settings read sources locally.
bool isSourceKind(int kind)
{
    return kind == BackgroundTaskManager::StaticCodeCheck || kind == BackgroundTaskManager::ProjectFilesIndexing
           || kind == BackgroundTaskManager::SourceLines;
}

bool isQueueable(int kind)
{
    return kind == BackgroundTaskManager::StaticCodeCheck || kind == BackgroundTaskManager::TorsampCheck;
}

} // namespace

BackgroundTaskManager *BackgroundTaskManager::instance()
{
    if (!s_instance)
        s_instance = new BackgroundTaskManager;
    return s_instance;
}

BackgroundTaskManager::BackgroundTaskManager() : QObject(nullptr)
{
    registerExceptionBaseMetaType();
    m_localRunner = new BackgroundTaskRunnerImpl(this);
    connectRunner(m_localRunner);
    createPortalRunner();

    RemoteLaunchManager *remote = RemoteLaunchManager::instance();
    connect(remote, &RemoteLaunchManager::connectionAboutToChange, this,
            &BackgroundTaskManager::onPortalConnectionAboutToChange);
    connect(remote, &RemoteLaunchManager::connectionChanged, this,
            &BackgroundTaskManager::onPortalConnectionChanged);
}

template <typename Runner>
void BackgroundTaskManager::connectRunner(Runner *runner)
{
    // The same seven reports on both runners.
    connect(runner, &Runner::processTaskFinished, this, &BackgroundTaskManager::receiveProcessFinished);
    connect(runner, &Runner::progressUpdate, this, &BackgroundTaskManager::receiveTaskProgressUpdate);
    connect(runner, &Runner::abortReport, this, &BackgroundTaskManager::receiveTaskAborted);
    connect(runner, &Runner::threadTaskFinished, this, &BackgroundTaskManager::receiveTaskFinished);
    connect(runner, &Runner::partialResult, this, &BackgroundTaskManager::receiveTaskPartialResult);
    connect(runner, &Runner::errorReport, this, &BackgroundTaskManager::receiveErrorReport);
    connect(runner, &Runner::exceptionReport, this, &BackgroundTaskManager::receiveExceptionReport);
}

void BackgroundTaskManager::createPortalRunner()
{
    Portal *portal = Portal::instance();
    if (!portal)
        return;
    guardedPortalCall([this, portal] {
        m_runner = new BackgroundTaskRunner(portal);
        return true;
    });
    if (m_runner)
        connectRunner(m_runner);
}

bool BackgroundTaskManager::guardedPortalCall(const std::function<bool()> &call)
{
    try {
        return call();
    } catch (ExceptionBase *error) {
        Exception *e = dynamic_cast<Exception *>(error);
        if (e) {
            emit reportException(e);
        } else {
            Exception copy(*error);
            emit reportException(&copy);
        }
        delete error;
        return false;
    }
}

void BackgroundTaskManager::shutdown()
{
    BackgroundTaskManager *manager = s_instance;
    if (!manager)
        return;
    const QList<Handle *> queued = manager->m_queue;
    manager->m_queue.clear();
    qDeleteAll(queued);
    manager->m_shuttingDown = true;
    if (manager->m_runner) {
        BackgroundTaskRunner *runner = manager->m_runner;
        manager->guardedPortalCall([runner] { return runner->shutdown(); });
    }
    manager->m_localRunner->shutdown();
}

// --- Starting -----------------------------------------------------------------------

bool BackgroundTaskManager::runsThroughPortal(int kind) const
{
    if (!RemoteLaunchManager::isConnected())
        return false;
    if (kind == 4 || kind == 7)
        return false;
    if (isSourceKind(kind)) {
        KyrConfig *config = KyrConfig::instance();
        if (config && config->useLocalSourceFiles())
            return false;
    }
    return true;
}

BackgroundTaskProgress *BackgroundTaskManager::startTask(int kind, const QString &command, const QString &name,
                                                         const QString &pleaseWaitText, QObject *receiver,
                                                         const char *finishedSlot, bool showProgress)
{
    if (receiver)
        connect(receiver, &QObject::destroyed, this, &BackgroundTaskManager::killAllFor);
    auto *handle = new Handle(m_nextId, kind, false, runsThroughPortal(kind), command, QVariantMap(), name,
                              pleaseWaitText, receiver, finishedSlot, nullptr);
    ++m_nextId;
    return start(handle, showProgress);
}

BackgroundTaskProgress *BackgroundTaskManager::startTask(int kind, const QString &taskClassName,
                                                         const QVariantMap &properties, const QString &name,
                                                         const QString &pleaseWaitText, QObject *receiver,
                                                         const char *finishedSlot, const char *partialResultSlot,
                                                         bool showProgress)
{
    if (receiver)
        connect(receiver, &QObject::destroyed, this, &BackgroundTaskManager::killAllFor);
    auto *handle = new Handle(m_nextId, kind, true, runsThroughPortal(kind), taskClassName, properties, name,
                              pleaseWaitText, receiver, finishedSlot, partialResultSlot);
    ++m_nextId;
    return start(handle, showProgress);
}

BackgroundTaskProgress *BackgroundTaskManager::start(Handle *handle, bool showProgress)
{
    // A task that ends within the call (an in-process runner may report at
    // once) has had its progress deleted by then: the caller gets none
    // rather than a dangling one.
    QPointer<BackgroundTaskProgress> progress = showProgress ? createProgress(handle) : nullptr;
    handle->requesterProgress = progress.data();
    if (isQueueable(handle->kind) && m_running.size() >= m_maxRunning) {
        m_queue.append(handle);
        updateStatusText();
    } else {
        runTask(handle);
    }
    return progress.data();
}

void BackgroundTaskManager::runTask(Handle *handle)
{
    if (!handle) {
        if (m_queue.isEmpty() || m_shuttingDown) {
            updateStatusText();
            return;
        }
        // A queued task for the portal runner waits while the portal is
        // being replaced; the new runner starts it.
        if (!m_queue.first()->runsInProcess && !m_runner) {
            updateStatusText();
            return;
        }
        handle = m_queue.takeFirst();
    }

    // Entered in the running list before the runner is called, so that a
    // report that comes back during the call finds it.
    QPointer<Handle> alive(handle);
    m_running.append(handle);
    handle->setRunning();
    if (!alive) {
        // Its announcement ran the event loop, and the task was ended there.
        updateStatusText();
        return;
    }

    bool started = false;
    if (m_shuttingDown) {
        started = false; // nothing starts any more: the task fails at once
    } else if (handle->runsInProcess) {
        started = handle->isProcessTask
                      ? m_localRunner->doProcessTask(handle->id, handle->command)
                      : m_localRunner->doThreadTask(handle->id, handle->command, handle->properties);
    } else if (m_runner) {
        BackgroundTaskRunner *runner = m_runner;
        const int id = handle->id;
        const bool isProcess = handle->isProcessTask;
        const QString command = handle->command;
        const QVariantMap properties = handle->properties;
        started = guardedPortalCall([=] {
            const Maybe<bool> answer =
                isProcess ? runner->doProcessTask(id, command) : runner->doThreadTask(id, command, properties);
            return answer.isValid() && answer.value();
        });
    }

    if (!alive || !m_running.contains(handle)) {
        // Already finished by a report made during the call.
        updateStatusText();
        return;
    }
    if (!started) {
        finishFailed(handle, 1);
        return;
    }
    const int timeout = timeoutFor(handle->kind);
    if (timeout > 0) {
        connect(&handle->timeoutTimer, &QTimer::timeout, this, &BackgroundTaskManager::receiveTaskTimedOut,
                Qt::UniqueConnection);
        handle->timeoutTimer.start(timeout);
    }
    updateStatusText();
}

BackgroundTaskProgress *BackgroundTaskManager::createProgress(Handle *handle)
{
    auto *progress = new BackgroundTaskProgress(handle->id, handle->name, handle->pleaseWaitText);
    // Running first: it clears the cancel and abort marks that follow.
    if (handle->isRunning)
        progress->receiveRunning();
    if (handle->isCancelled)
        progress->receiveCancelled();
    if (handle->isAborted)
        progress->receiveAborted(handle->abortReason, handle->abortDetails);
    if (handle->isFinished)
        progress->receiveFinished();
    if (!handle->statusText.isNull() || handle->progress >= 1)
        progress->receiveProgressUpdated(handle->progress, handle->statusText, handle->pleaseWaitText);
    connect(handle, &Handle::aborted, progress, &ProgressObject::receiveAborted);
    connect(handle, &Handle::cancelled, progress, &ProgressObject::receiveCancelled);
    connect(handle, &Handle::finished, progress, &ProgressObject::receiveFinished);
    connect(handle, &Handle::progressUpdate, progress, &ProgressObject::receiveProgressUpdated);
    connect(handle, &Handle::running, progress, &ProgressObject::receiveRunning);
    return progress;
}

// --- Finishing ----------------------------------------------------------------------

BackgroundTaskInternal::BackgroundTaskHandle *BackgroundTaskManager::findRunning(int id) const
{
    for (Handle *handle : m_running) {
        if (handle->id == id)
            return handle;
    }
    return nullptr;
}

BackgroundTaskInternal::BackgroundTaskHandle *BackgroundTaskManager::findRunning(QObject *timer) const
{
    for (Handle *handle : m_running) {
        if (&handle->timeoutTimer == timer)
            return handle;
    }
    return nullptr;
}

void BackgroundTaskManager::finishTask(Handle *handle, const QStringList &output, int exitcode,
                                       const QVariant &value, bool success)
{
    disconnect(&handle->timeoutTimer, &QTimer::timeout, this, &BackgroundTaskManager::receiveTaskTimedOut);
    handle->timeoutTimer.stop();
    m_running.removeOne(handle);
    handle->setFinished();

    QObject *receiver = handle->receiver();
    const char *slot = handle->finishedSlot();
    const bool ok = success && !handle->isCancelled;
    if (!handle->isProcessTask && !ok && !handle->isCancelled && !handle->isAborted)
        m_unexplained.insert(handle->id, {handle->kind, handle->requesterProgress});
    if (receiver && slot) {
        if (handle->isProcessTask)
            QMetaObject::invokeMethod(receiver, slot, Qt::AutoConnection, Q_ARG(QStringList, output),
                                      Q_ARG(int, exitcode), Q_ARG(bool, ok));
        else
            QMetaObject::invokeMethod(receiver, slot, Qt::AutoConnection, Q_ARG(QVariant, value),
                                      Q_ARG(bool, ok));
    }
    delete handle;

    if (!m_queue.isEmpty() && m_running.size() < m_maxRunning)
        runTask();
    updateStatusText();
}

void BackgroundTaskManager::finishFailed(Handle *handle, int exitcode)
{
    finishTask(handle, QStringList(), exitcode, QVariant(), false);
}

void BackgroundTaskManager::receiveProcessFinished(int id, const QStringList &output, int exitcode,
                                                   bool normalExit)
{
    Handle *handle = findRunning(id);
    if (!handle) {
        qDebug() << Q_FUNC_INFO << "received task finished signal for an unexpected task.";
        return;
    }
    finishTask(handle, output, exitcode, QVariant(), normalExit);
}

void BackgroundTaskManager::receiveTaskFinished(int id, const QVariant &output, bool success)
{
    Handle *handle = findRunning(id);
    if (!handle) {
        qDebug() << Q_FUNC_INFO << "received task finished signal for an unexpected task.";
        return;
    }
    finishTask(handle, QStringList(), 0, output, success);
}

void BackgroundTaskManager::receiveTaskPartialResult(int id, const QVariant &result)
{
    Handle *handle = findRunning(id);
    if (!handle) {
        qDebug() << Q_FUNC_INFO << "received partial result from an unexpected task.";
        return;
    }
    QObject *receiver = handle->receiver();
    const char *slot = handle->partialResultSlot();
    if (!handle->isCancelled && receiver && slot)
        QMetaObject::invokeMethod(receiver, slot, Qt::AutoConnection, Q_ARG(QVariant, result));
}

void BackgroundTaskManager::receiveTaskProgressUpdate(int id, int progress, const QString &statusText,
                                                      const QString &pleaseWaitText)
{
    Handle *handle = findRunning(id);
    if (!handle) {
        qDebug() << Q_FUNC_INFO << "received status update signal for an unexpected task.";
        return;
    }
    handle->updateProgress(progress, statusText, pleaseWaitText);
    if (!statusText.isEmpty()) {
        m_statusText = statusText;
        emit statusTextChanged(m_statusText);
    }
}

void BackgroundTaskManager::receiveTaskAborted(int id, const QString &reason, const QString &details)
{
    Handle *handle = findRunning(id);
    if (!handle) {
        if (m_unexplained.contains(id)) {
            abortAfterEnd(id, reason, details);
            return;
        }
        qDebug() << Q_FUNC_INFO << "received abort signal for an unexpected task. "
                 << "\nAbort reason:" << reason << "\nDetails:" << details;
        return;
    }
    // The abort is recorded before it is reported: the report may run a
    // nested event loop, in which the task's end arrives and its handle
    // goes, and whoever waits for the task must still learn that it failed.
    handle->setAborted(reason, details);
    // The node scan's requester shows its abort in a box of its own, which
    // knows what the scan was for: a report as well would open a second box
    // for the one failure.
    if (handle->kind != NodeScan)
        reportAbort(reason, details);
}

void BackgroundTaskManager::reportAbort(const QString &reason, const QString &details)
{
    Exception e(5083, tr("%1\nDetails: %2").arg(reason, details));
    emit reportException(&e);
}

// The task's end came first and found no cause: it is told now, in the
// order an abort before the end is told (the report, then the requester,
// which reads it from the progress object it keeps for it).
void BackgroundTaskManager::abortAfterEnd(int id, const QString &reason, const QString &details)
{
    const Unexplained ended = m_unexplained.take(id);
    if (ended.kind != NodeScan)
        reportAbort(reason, details);
    if (ended.progress)
        ended.progress->receiveAborted(reason, details);
}

void BackgroundTaskManager::receiveErrorReport(int id, const QString &function, const QString &message)
{
    Handle *handle = findRunning(id);
    const QString text =
        handle ? tr("Error encountered in function %0 whilst operating on task: %1\nDetails: %2")
                     .arg(function, handle->command, message)
               : tr("Error encountered in function %0 whilst operating on an unknown task.\nDetails: %1")
                     .arg(function, message);
    Exception e(5082, text);
    emit reportException(&e);
}

void BackgroundTaskManager::receiveExceptionReport(int id, const ExceptionBase &cause)
{
    Handle *handle = findRunning(id);
    const QString text = handle ? tr("Exception encountered in task: %0").arg(handle->command)
                                : tr("Exception encountered in unknown task");
    Exception e(5081, text, &cause);
    emit reportException(&e);
}

// --- Status text ----------------------------------------------------------------------

void BackgroundTaskManager::updateStatusText()
{
    QString text;
    for (Handle *handle : qAsConst(m_running))
        text = handle->statusText.isNull() ? handle->name : handle->statusText;
    if (text != m_statusText) {
        m_statusText = text;
        emit statusTextChanged(m_statusText);
    }
}

// --- Cancelling ---------------------------------------------------------------------

void BackgroundTaskManager::cancelMatching(const std::function<bool(Handle *, bool)> &matches)
{
    const QList<Handle *> queued = m_queue;
    bool queueChanged = false;
    for (Handle *handle : queued) {
        if (matches(handle, true)) {
            m_queue.removeOne(handle);
            delete handle;
            queueChanged = true;
        }
    }
    const QList<Handle *> running = m_running;
    for (Handle *handle : running) {
        if (!m_running.contains(handle) || !matches(handle, false))
            continue;
        const int id = handle->id;
        const bool inProcess = handle->runsInProcess;
        // The announcement may run the event loop (a progress view does), and
        // the task's finish report with it, which deletes the handle: then
        // there is nothing left to stop.
        QPointer<Handle> alive(handle);
        handle->setCancelled();
        if (!alive)
            continue;
        if (inProcess) {
            m_localRunner->cancelTask(id);
        } else if (m_runner) {
            BackgroundTaskRunner *runner = m_runner;
            guardedPortalCall([runner, id] { return runner->cancelTask(id); });
        }
    }
    if (queueChanged)
        updateStatusText();
}

void BackgroundTaskManager::cancel(int id)
{
    cancelMatching([id](Handle *handle, bool) { return handle->id == id; });
}

void BackgroundTaskManager::cancelAllOfKind(int kind)
{
    cancelMatching([kind](Handle *handle, bool) { return handle->kind == kind; });
}

void BackgroundTaskManager::cancelAllOfKindFor(int kind, QObject *receiver)
{
    cancelMatching([kind, receiver](Handle *handle, bool queued) {
        if (handle->kind != kind)
            return false;
        return queued ? handle->receiver() == receiver : handle->receiverAddress == receiver;
    });
}

void BackgroundTaskManager::killAllFor(QObject *obj)
{
    // Called from the receiver's destroyed(): by then a queued task's weak
    // reference already reads as gone, so a gone receiver is matched by its
    // address too, and its queued tasks never start.
    cancelMatching([obj](Handle *handle, bool queued) {
        if (!queued)
            return handle->receiverAddress == obj;
        QObject *receiver = handle->receiver();
        return receiver == obj || (!receiver && handle->receiverAddress == obj);
    });
}

void BackgroundTaskManager::markProgressShown(int id)
{
    for (Handle *handle : qAsConst(m_queue)) {
        if (handle->id == id)
            handle->progressShown = true;
    }
    for (Handle *handle : qAsConst(m_running)) {
        if (handle->id == id)
            handle->progressShown = true;
    }
}

// --- Time-outs ----------------------------------------------------------------------

void BackgroundTaskManager::setTimeoutOverride(int kind, int ms)
{
    if (ms < 0)
        m_timeoutOverrides.remove(kind);
    else
        m_timeoutOverrides.insert(kind, ms);
}

int BackgroundTaskManager::timeoutFor(int kind) const
{
    int timeout = 0;
    if (kind == StaticCodeCheck) {
        KyrConfig *config = KyrConfig::instance();
        if (config && config->showLintTimeout() && !m_staticCheckBoxShown)
            timeout = 120000;
    } else if (kind == MpiWrapper) {
        timeout = 30000;
    }
    if (timeout > 0 && m_timeoutOverrides.contains(kind))
        timeout = m_timeoutOverrides.value(kind);
    return timeout;
}

void BackgroundTaskManager::receiveTaskTimedOut()
{
    Handle *handle = findRunning(sender());
    if (!handle)
        return;
    if (handle->kind == StaticCodeCheck) {
        showStaticCheckTimeoutBox();
        return;
    }
    if (handle->progressShown)
        return;
    handle->progressShown = true;
    BackgroundTaskProgress *progress = createProgress(handle);
    // Opened once the timer's emission is over: the task may finish, and its
    // handle go, while the modal dialog runs.
    QTimer::singleShot(0, this, [progress] {
        progress->showPleaseWait();
        delete progress;
    });
}

void BackgroundTaskManager::showStaticCheckTimeoutBox()
{
    if (m_staticCheckBoxShown)
        return;
    m_staticCheckBoxShown = true;

    auto *box = new QMessageBox;
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setWindowTitle(tr("Static Code Analysis"));
    box->setIcon(QMessageBox::Information);
    box->setText(tr("%1 is currently set to automatically check your code for potential errors (in the \"Code "
                    "Viewer\" section of the Files->%2).\n\nThis is taking a long time for your current "
                    "application.\n")
                     .arg(MorvaneTool::currentProductName(QCoreApplication::applicationName()), optionsWord())
                 + tr("\nYou can permanently disable this automatic checking by deselecting the checkbox here.\n"));

    auto *checks = new QVBoxLayout;
    auto *keepEnabled = new QCheckBox(tr("Keep static code checking &enabled"), box);
    keepEnabled->setObjectName(QStringLiteral("keepEnabled"));
    keepEnabled->setChecked(true);
    auto *keepShowing = new QCheckBox(tr("&Keep showing this warning in future sessions"), box);
    keepShowing->setObjectName(QStringLiteral("keepShowing"));
    keepShowing->setChecked(true);
    checks->addWidget(keepEnabled);
    checks->addWidget(keepShowing);
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout())) {
        // Under the text: the row after it, in its column (the column after
        // the icon's indent).
        int row = 0, column = 1, rowSpan = 1, columnSpan = 1;
        const int at = grid->indexOf(box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")));
        if (at >= 0)
            grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
        grid->addLayout(checks, row + rowSpan, column);
    }

    connect(keepEnabled, &QCheckBox::toggled, this, [](bool on) {
        if (KyrConfig *config = KyrConfig::instance())
            config->editorConfig()->setLintEnabled(on);
    });
    connect(keepShowing, &QCheckBox::toggled, this, [](bool on) {
        if (KyrConfig *config = KyrConfig::instance())
            config->setShowLintTimeout(on);
    });
    connect(box, &QMessageBox::finished, this, &BackgroundTaskManager::staticCheckTimeoutBoxClosed);
    OfflineSupport::autoAnswerDialog(box, QMessageBox::Ok, 500);
    box->show();
}

void BackgroundTaskManager::staticCheckTimeoutBoxClosed(int)
{
    KyrConfig *config = KyrConfig::instance();
    if (config && !config->editorConfig()->isLintEnabled())
        cancelAllOfKind(StaticCodeCheck);
}

// --- Portal changes -------------------------------------------------------------------

void BackgroundTaskManager::onPortalConnectionAboutToChange()
{
    BackgroundTaskRunner *old = m_runner;
    m_runner = nullptr;
    if (old) {
        disconnect(old, nullptr, this, nullptr);
        delete old; // destroys the far runner and with it its tasks
    }
    // The old runner's tasks can report no more: each ends now as failed,
    // which also lets the queue move up (tasks for the portal runner wait
    // for the new one).
    const QList<Handle *> running = m_running;
    for (Handle *handle : running) {
        if (m_running.contains(handle) && !handle->runsInProcess)
            finishFailed(handle, -1);
    }
}

void BackgroundTaskManager::onPortalConnectionChanged()
{
    if (m_runner)
        onPortalConnectionAboutToChange();
    createPortalRunner();
    if (!m_runner)
        return;
    // Queued tasks that waited for a runner start now, up to the limit.
    while (!m_queue.isEmpty() && m_running.size() < m_maxRunning && !m_shuttingDown) {
        const int before = m_queue.size();
        runTask();
        if (m_queue.size() == before)
            break;
    }
    updateStatusText();
}

#include "moc_backgroundtaskmanager.cpp"
