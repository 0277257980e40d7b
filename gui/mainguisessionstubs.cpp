// LEAST BODIES of the session members of MainGUI: session start, pre-launch
// checks, process events and navigation, ending sessions and shutdown, and
// automatic session files. Each does the least the window needs (or
// nothing); the session's own files replace this one as a whole.

#include "gui/maingui.h"

#include "config/argparser.h"
#include "gui/iosummary.h"

#include <QMainWindow>
#include <QStackedWidget>
#include <QStatusBar>
#include <QWidget>

// --- Session start -----------------------------------------------------------

void MainGUI::setupStartupActions() {}
void MainGUI::connectToolStartup() {}

bool MainGUI::connectToolStartupOnce(MainGUI *mainGUI, QObject *receiver, const char *slot)
{
    return connectToolStartupOnce(static_cast<QObject *>(mainGUI), receiver, slot);
}

bool MainGUI::connectToolStartupOnce(QObject *sender, QObject *receiver, const char *slot)
{
    if (!sender || !receiver || !slot)
        return false;
    return QObject::connect(sender, SIGNAL(toolStartupOnce()), receiver, slot, Qt::QueuedConnection);
}

void MainGUI::doStartSession(bool) {}
void MainGUI::startSession(int, bool) {}
void MainGUI::beginSession(int) {}
void MainGUI::abortStartSession() {}
void MainGUI::startupCancelled() {}
void MainGUI::finishStartup() {}
void MainGUI::showJobSubmittedDialog(JobSubmittedProgress *) {}
void MainGUI::printConfigSummary() {}
void MainGUI::printToolBanner() {}
void MainGUI::printAndLogAsInformation(const QString &) {}
void MainGUI::printManualLaunchHelp() {}
void MainGUI::reportInvalidJumpTo(const QString &) {}
void MainGUI::loadSessionFile(const QString &) {}
QStringList MainGUI::collectLaunchEnvironment() { return QStringList(); }
void MainGUI::configureLaunch() {}
void MainGUI::createAllGroup() {}

// --- Pre-launch checks ---------------------------------------------------------

bool MainGUI::applyArguments() { return true; }
bool MainGUI::applyReverseConnectArgs() { return true; }
bool MainGUI::checkSharedDirectory(bool, bool) { return true; }
void MainGUI::maybeCheckSharedDirectory() {}
bool MainGUI::checkTargetApp() { return true; }
void MainGUI::connectToRemoteSystemFromCmdLine() {}
void MainGUI::showRemoteLaunchOptions() {}
void MainGUI::updateOnConnectionStateChanged(RemoteConnectionState::Enum) {}
void MainGUI::updateRemoteFileDialogDefaults() {}

// --- Process events, stops and navigation ----------------------------------------

QString MainGUI::localPathFor(const QString &) { return QString(); }
GpuThreadIdx MainGUI::getGpuKernelDimensions(const QString &) { return GpuThreadIdx(); }
int MainGUI::getStackDepthOfCurrentFrame() { return -1; }
QObject *MainGUI::currentCodeEditor() { return nullptr; }
bool MainGUI::isPythonFileShown() { return false; }
bool MainGUI::isDebuggingInAssemblyMode() { return false; }
void MainGUI::processPlayed(VProcess *) {}
void MainGUI::processesPlayed(const ProcessSet &) {}
void MainGUI::updateWatchpointView(Breakpoint *) {}
void MainGUI::receiveStop(StopResponse *) {}
void MainGUI::receiveRawResponse(Response *) {}
void MainGUI::receiveOutput(Response *) {}
void MainGUI::receiveFileList(Response *) {}
void MainGUI::receiveThreads(VProcess *, ThreadsResponse *, bool) {}
void MainGUI::breakpointFailed(Response *) {}
void MainGUI::tracepointFailed(Response *) {}
void MainGUI::conditionFailed(Response *) {}
void MainGUI::watchFailed(Response *) {}
void MainGUI::connectEditor(CodeEditor *) {}
void MainGUI::connectSystemSignals() {}
void MainGUI::setupSession() {}
void MainGUI::jumpToIdentifier(const QString &) {}
void MainGUI::provideEntryPoint(QString *) {}
void MainGUI::processSelected(const QString &, ProcessIndex) {}
void MainGUI::processSelectedFromFrameChange(const QString &, ProcessIndex) {}
void MainGUI::changeFrame(int) {}
void MainGUI::changeThread(ThreadIndex) {}
int MainGUI::adjustCurrentFrame(VProcess *, ThreadIndex, StackResponse *) { return 0; }
void MainGUI::jumpTo(const QString &, int, int, bool) {}
void MainGUI::jumpTo(int) {}
void MainGUI::jumpToProcess(VProcess *, bool) {}
void MainGUI::jumpToCode() {}
void MainGUI::displayFile(const QString &, const QString &, bool) {}
void MainGUI::addMissingFile(const QString &) {}

void MainGUI::setMessage(const QString &m, int t)
{
    if (QMainWindow *window = mainWindow())
        window->statusBar()->showMessage(m, t);
}

void MainGUI::updateDocs() {}
void MainGUI::selectFileForCodeDoc(CodeEditor *) {}
void MainGUI::registerResponseListener(ResponseListener *) {}
void MainGUI::onIdle() {}
void MainGUI::onActive() {}
void MainGUI::onAnyIdle() {}
void MainGUI::maybeRaiseIOTab() {}
int MainGUI::askPauseRunningProcesses(const QString &, const QString &) { return 0; }

void MainGUI::showAndRaise(QWidget *widget)
{
    if (!widget)
        return;
    widget->show();
    widget->raise();
}

// --- Ending sessions and shutdown ------------------------------------------------

bool MainGUI::askKillSession() { return true; }
void MainGUI::killSession(bool) {}
void MainGUI::killSessionFromFileButton() {}
void MainGUI::cleanupSession() {}
void MainGUI::finishShutdown() {}

void MainGUI::shutdown(bool deleteWhenFinished)
{
    Q_UNUSED(deleteWhenFinished);
    m_active = false;
    shutdownFinished();
}

void MainGUI::showWelcomePage()
{
    if (mWelcomeStack)
        mWelcomeStack->setCurrentIndex(0);
    mWelcomePageReturned = true;
}

void MainGUI::disableWelcomePageOnShutdown() { mNoWelcomePageOnShutdown = true; }
void MainGUI::deleteWhenSessionEnds(const QString &) {}
void MainGUI::autoRestart() {}
bool MainGUI::onMainWindowAboutToClose() { return true; }
void MainGUI::onSaveAllUnsavedChangesRequested(bool *success)
{
    if (success)
        *success = true;
}
void MainGUI::showShutdownProgressDialog(ShutdownProgress *) {}

// --- Automatic session files -----------------------------------------------------

void MainGUI::autoSaveSession() {}
bool MainGUI::autoSessionsEnabled() { return false; }
QString MainGUI::autoSessionFiles() { return QString(); }
QString MainGUI::autoSessionFileFor(const QStringList &) { return QString(); }
