// Ending a session, and the controller's part in the application's
// shutdown and in a tool switch. Ending is asynchronous: the system model
// is asked to shut down and finishShutdown runs once it has been destroyed.

#include "gui/maingui.h"

#include "common/envswitches.h"
#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/launchcontext.h"
#include "debugger/model/idlewatcher.h"
#include "debugger/model/shutdownprogress.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "gui/rundialogcalls.h"
#include "gui/featuredockwidget.h"
#include "gui/mainwindow.h"
#include "gui/offlinesupport.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/shutdownprogressdialog.h"
#include "gui/welcomepage.h"
#include "remote/remotelaunchuilogic.h"
#include "gui/sourceviews/editormanager.h"
#include "portal/portal.h"
#include "portal/sessionlaunch.h"
#include "protocol/replies/exception.h"
#include "remote/remotelaunchmanager.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStackedWidget>

namespace {

bool shutdownDebugging()
{
    return debugEnabled(envSwitchName("DEBUG_SHUTDOWN"));
}

} // namespace

// --- Asking before the end ------------------------------------------------------------------

bool MainGUI::promptToSaveEditors(QMessageBox::StandardButton alternative)
{
    return !mEditorManager || mEditorManager->promptToSaveModifiedFiles(alternative);
}

bool MainGUI::askKillSession()
{
    // A session already ending was asked about, and its end begun, when the
    // user ended it: the new session's road goes on without asking again or
    // running the end's tidy-up a second time. The start page that end would
    // come back to gives way to the new session.
    if (mSessionEnding && (!mSystem || mEndingSystem == mSystem)) {
        mShowWelcomePageAfterKill = false;
        return true;
    }
    if (!VProcess::allFinished()) {
        QMessageBox box(QMessageBox::Question, tr("End Session"),
                        tr("Do you want to end the current session and start a new one?"),
                        QMessageBox::Yes | QMessageBox::No, mainWindow());
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes)
            return false;
    }
    if (!promptToSaveEditors(QMessageBox::Discard))
        return false;
    mEditorsAnswered = true;
    killSession(false);
    return true;
}

void MainGUI::killSessionFromFileButton()
{
    if (!promptToSaveEditors(QMessageBox::Discard))
        return;
    mEditorsAnswered = true;
    mHidePreviousOutput = true;
    killSession(true);
}

void MainGUI::autoRestart()
{
    if (!mSessionRunning)
        return;
    // A restart closes the code views like any other end: a cancelled
    // question keeps the session.
    if (!promptToSaveEditors(QMessageBox::Discard))
        return;
    mEditorsAnswered = true;
    RunDialogCalls::setAutoRestart(mRunDialog, true);
    killSession(false);
}

bool MainGUI::onMainWindowAboutToClose()
{
    if (promptToSaveEditors(QMessageBox::Discard)) {
        mEditorsAnswered = true;
        return true;
    }
    if (MainWindow *window = qobject_cast<MainWindow *>(mainWindow()))
        window->ignoreNextClose();
    return false;
}

void MainGUI::onSaveAllUnsavedChangesRequested(bool *success)
{
    if (success)
        *success = promptToSaveEditors(QMessageBox::Ignore);
}

// --- Ending --------------------------------------------------------------------------------

void MainGUI::killSession(bool showWelcomePage)
{
    if (shutdownDebugging())
        qDebug("MainGUI::killSession");
    mSessionEnding = true;
    if (mWelcomePage)
        mWelcomePage->disableButtons();
    mPendingSessionText.clear();
    if (mSessionRunning)
        autoSaveSession();
    mSessionRunning = false;
    mSessionStarted = false;
    OfflineSupport::instance()->flushAll();
    emit sessionTerminating();
    cleanupSession();
    if (mBusyCursor) {
        QApplication::restoreOverrideCursor();
        mBusyCursor = false;
    }
    if (mIdleLabel)
        mIdleLabel->setEnabled(false);
    updateWindowTitle(QString());
    mShowWelcomePageAfterKill = showWelcomePage;

    if (!mSystem) {
        VSystem2::resetQuickRestart();
        finishShutdown();
        return;
    }
    maybeQuickRestart();
    // Asked again while the model shuts down (a new session's question
    // while it ends): its end is awaited once, and reported once.
    if (mEndingSystem == mSystem)
        return;
    mEndingSystem = mSystem;
    VSystem2 *ending = mSystem;
    connect(ending, &QObject::destroyed, this, &MainGUI::systemModelDestroyed);
    ending->shutdownOnce(true);
}

void MainGUI::systemModelDestroyed(QObject *system)
{
    // A session begun while this one ended has a model of its own: this
    // end neither forgets it nor reports the end of a session that is
    // still there (its dialogs, start page and menus stay as they are).
    if (system != mSystem) {
        if (!mEndingSystem)
            mSessionEnding = false;
        return;
    }
    // The rest of the session's end runs once the model is gone, not from
    // inside its destruction: what the end sets off (the profiler's explore
    // phase with its progress views, the start page, boxes) runs the event
    // loop, which would hand the half-destroyed model the calls queued for
    // it. Its pointer goes at once, so that nothing uses it meanwhile.
    mSystem = nullptr;
    QMetaObject::invokeMethod(this, &MainGUI::finishShutdown, Qt::QueuedConnection);
}

void MainGUI::maybeQuickRestart()
{
    KyrConfig *config = KyrConfig::instance();
    const bool wanted = RunDialogCalls::autoRestart(mRunDialog) && config && config->quickRestart();
    if (!wanted || !mSystem->isQuickRestartSupported()) {
        VSystem2::resetQuickRestart();
        return;
    }
    if (mSystem->isQuickRestartAvailable()) {
        if (!mSystem->startQuickRestart())
            RunDialogCalls::setAutoRestart(mRunDialog, false);
        return;
    }
    VSystem2::resetQuickRestart();
    Exception error(5074, QStringLiteral("quick restart not supported"));
    emit reportException(&error);
}

void MainGUI::cleanupSession()
{
    OfflineSupport::instance()->setIdleWatcher(nullptr);
    delete mIdleWatcher;
    mIdleWatcher = nullptr;
    setStdinPanelEnabled(false);
    if (VProcessGroup::count() > 0)
        VProcessGroup::at(0)->pause();
    closeEditorsAtSessionEnd();
    mLocalPathsByDebugPath.clear();
    const bool restarting = RunDialogCalls::autoRestart(mRunDialog);
    if (mProjectFilesIndex && mClearProjectFilesAtCleanup)
        mProjectFilesIndex->clear(restarting ? 1 : 0);
    mAutoSwitchRank = -1;
    setFocusMode(0);
    if (mProjectFilesDock)
        mProjectFilesDock->setEnabled(false);
    delete mExitMonitor;
    mExitMonitor = nullptr;
    KyrConfig *config = KyrConfig::instance();
    if (!restarting && config) {
        config->setAttachModeEnabled(false);
        config->setAttachList(AttachList());
        config->setEntireJobAttachList(AttachList());
        config->setMemoryDebuggingTemporarilyEnabled(false);
        config->setMemoryDebuggingTemporarilyDisabled(false);
        config->setManualLaunchModeEnabled(false);
        config->setCoreModeEnabled(false);
    }
    deleteFilesAtSessionEnd();
    mSessionStartTime = QDateTime();
    mFilesToDelete.clear();
    mKnownExecutables.clear();
    mAutoSwitchRank = -1;
    mPlayToLineDone = true;
}

void MainGUI::closeEditorsAtSessionEnd()
{
    // Every end of a session closes the code views and forgets where back
    // and forward led, so that they do not lead into this session's files
    // in the next one; the user decides first what becomes of unsaved
    // changes, unless that was asked already for this end. A cancelled
    // question leaves the views open, so nothing is lost even where the
    // session cannot be kept.
    const bool answered = mEditorsAnswered;
    mEditorsAnswered = false;
    if (!mEditorManager)
        return;
    if (!answered && !mEditorManager->promptToSaveModifiedFiles(QMessageBox::Discard))
        return;
    mEditorManager->closeAllAndClearHistory();
}

void MainGUI::deleteFilesAtSessionEnd()
{
    Portal *portal = Portal::instance();
    for (const QString &path : mFilesToDelete.keys()) {
        const int result = portal ? portal->removeFile(path) : 1;
        if (result == 1)
            qWarning("Warning: Unable to delete %s, file not found", path.toLocal8Bit().constData());
        else if (result != 0)
            qWarning("Warning: Unable to delete %s", path.toLocal8Bit().constData());
    }
}

void MainGUI::deleteWhenSessionEnds(const QString &path)
{
    mFilesToDelete.insert(path, path);
}

void MainGUI::disableWelcomePageOnShutdown()
{
    mNoWelcomePageOnShutdown = true;
}

void MainGUI::finishShutdown()
{
    if (shutdownDebugging())
        qDebug("MainGUI::finishShutdown");
    // The ended session's model was forgotten as it went; a model here
    // belongs to a session begun since.
    if (m_parser && !m_parser->isInteractive())
        detachOfflineSupport();
    Portal *portal = Portal::instance();
    if (portal && portal->isConnectionLost()) {
        mNoWelcomePageOnShutdown = false;
        mShowWelcomePageAfterKill = true;
        mManualLaunchRestart = false;
    }
    const bool restarting = RunDialogCalls::autoRestart(mRunDialog);
    if (mRunDialog && !mNoWelcomePageOnShutdown && mShowWelcomePageAfterKill && !restarting && mRestartTimer)
        mRestartTimer->start(1000);
    mSessionEnding = false;
    mNoWelcomePageOnShutdown = false;
    emit sessionTerminated();
    if (shuttingDown()) {
        emit shutdownFinished();
        return;
    }
    if (mManualLaunchRestart) {
        mManualLaunchRestart = false;
        if (KyrConfig *config = KyrConfig::instance())
            config->setManualLaunchModeEnabled(false);
        if (mRestartTimer)
            mRestartTimer->stop();
        showRunDialog();
    }
}

void MainGUI::shutdown(bool deleteWhenFinished)
{
    Q_UNUSED(deleteWhenFinished);
    if (envIsEnabled(envSwitchName("DEBUG_SHUTDOWN")))
        qDebug("MainGUI::shutdown");
    disconnect(RemoteLaunchManager::instance(), nullptr, this, nullptr);
    if (!mSystem) {
        detachOfflineSupport();
        emit shutdownFinished();
    } else if (mEndingSystem != mSystem) {
        // The live session is ended unless it is ending already, whatever
        // session before it is still ending: its end reports this one.
        killSession(true);
    }
    if (QProcess *assistant = assistantProcess()) {
        if (assistant->state() != QProcess::NotRunning) {
            assistant->terminate();
            assistant->waitForFinished(30000);
        }
    }
}

// --- Back to the start page ----------------------------------------------------------------

void MainGUI::showWelcomePage()
{
    const bool autoQuit = OfflineSupport::isAutoActionEnabled(QStringLiteral("QUIT"));
    if (QApplication::activeModalWidget() && !autoQuit) {
        if (mRestartTimer)
            mRestartTimer->start(1000);
        return;
    }
    if (mRestartTimer)
        mRestartTimer->stop();
    if (autoQuit) {
        QCoreApplication::quit();
        return;
    }
    bool goBack = false;
    if (!mWelcomePageReturned) {
        mWelcomePageReturned = true;
        KyrConfig *config = KyrConfig::instance();
        const bool once = config && (config->launchConfig().expressLaunchMode() || config->runOnce());
        if (once) {
            if (!RemoteLaunchManager::isConnected()) {
                QCoreApplication::quit();
                return;
            }
            goBack = true;
        }
    }
    // The start page shows without the docks: hidden once, whether the
    // code viewer was showing or the window was just built for this tool.
    if (MainWindow *window = qobject_cast<MainWindow *>(mainWindow())) {
        if (!window->areDocksSuspended())
            window->hideDocksAndToolBars();
    }
    if (mWelcomePage) {
        mWelcomePage->enableButtons();
        if (mHidePreviousOutput)
            mWelcomePage->hidePreviousOutputButton();
        else
            mWelcomePage->showPreviousOutputButton();
    }
    if (mWelcomeStack)
        mWelcomeStack->setCurrentIndex(0);
    if (mWelcomePage)
        mWelcomePage->setFocus();
    Portal *portal = Portal::instance();
    if (goBack || (portal && portal->isConnectionLost()))
        RemoteLaunchManager::instance()->goBack(true);
    else if (mRemoteLaunchUiLogic)
        mRemoteLaunchUiLogic->setPortal(Portal::instance());
}

void MainGUI::showShutdownProgressDialog(ShutdownProgress *progress)
{
    if (!progress)
        return;
    auto *dialog = new ShutdownProgressDialog(mainWindow());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    dialog->setLauncherName(progress->launcherName());
    connect(progress, &ShutdownProgress::shutdownDialogShow, dialog, &QWidget::show);
    connect(progress, &ShutdownProgress::shutdownDialogEnableTerminate, dialog,
            &ShutdownProgressDialog::setTerminateEnabled);
    connect(progress, &ShutdownProgress::stepsCompleted, dialog, &ShutdownProgressDialog::showStepsCompleted);
    connect(progress, &ShutdownProgress::done, dialog, qOverload<>(&ShutdownProgressDialog::done));
    // A launch side that misses its bound ends the session without it; the
    // user is told why the dialog closed and what may still run. The box
    // does not wait: the session's end goes on behind it.
    connect(progress, &ShutdownProgress::timedOut, this, [this](const QString &message) {
        auto *box = new QMessageBox(QMessageBox::Warning, tr("End Session"), message, QMessageBox::Ok, mainWindow());
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
    // The launch side learns that the dialog has gone, and is asked to end
    // the launcher when the user presses Terminate.
    const QPointer<LaunchContext> context = progress->context();
    connect(dialog, &QObject::destroyed, this, [context] {
        if (context)
            context->emitShutdownDialogDestroyed();
    });
    connect(dialog, &ShutdownProgressDialog::terminate, this, [context] {
        if (context)
            context->emitTerminateAndKill();
    });
    if (!QApplication::activeModalWidget())
        dialog->show();
}
