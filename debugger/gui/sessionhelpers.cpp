/*
 * Keeps the set of stopped ranks and runs the user's build command through the portal, showing its
 * output in a dock. BuildManager::build saves edited files, ends a running build, prepares the
 * dock and starts a BuildCommand, whose signals come back to the onBuild slots. mBuilding drives
 * the enabled state of the build and abort actions, while mAbortsPending makes the slots drop
 * signals of a run that was aborted but has not yet confirmed it. loadStarting has to run before
 * load, which overrides only the defaults it finds a text for. The command belongs to one portal
 * and is made anew when the portal changes.
 */
#include "debugger/gui/sessionhelpers.h"

#include "config/buildconfigdialog.h"
#include "gui/logbookevent.h"
#include "gui/maingui.h"
#include "gui/offlinesupport.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/simpleviewer.h"
#include "portal/buildcommand.h"
#include "portal/portal.h"
#include "portal/portalutils.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDomElement>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>
#include <QXmlStreamWriter>

StoppedProcsManager::StoppedProcsManager(MainGUI *gui) : QObject(gui)
{
    setObjectName(QStringLiteral("StoppedProcsManager"));
}

void StoppedProcsManager::procChanged()
{
}

void StoppedProcsManager::reportStopped(const ProcessRankSet &ranks)
{
    // Reports add up until clear: ranks 0 and 1 followed by 1 and 4 leave 0, 1 and 4.
    mStopped.unite(ranks);
}

void StoppedProcsManager::clear()
{
    mStopped = ProcessRankSet();
}

namespace {

// Also the colour of the failure message and the abort notice, not only of the start line.
const QColor startColour(255, 0, 0);
const QColor finishColour(48, 145, 41);
const QColor outputColour(32, 32, 32);
const QColor errorColour(176, 16, 16);

// Looks texts up in the "BuildManager" translation context, so a changed context or text no longer
// finds its translation.
QString trBuild(const char *text)
{
    return QCoreApplication::translate("BuildManager", text);
}

} // namespace

BuildManager::BuildManager(MainGUI *gui)
    : QObject(gui), Saveable(QStringLiteral("BuildManager"), 1, false), mGui(gui)
{
    // Registers the resource set by hand, which Qt requires when resources come from a static
    // library.
    Q_INIT_RESOURCE(buildmanager);
    setObjectName(QStringLiteral("BuildManager"));
    mConfigDialog = new BuildConfigDialog(gui ? gui->mainWindow() : nullptr);
    // Without an active portal no command is made; connectToPortal supplies one later.
    createCommand(Portal::activePortal());
    connect(mConfigDialog, &BuildConfigDialog::requestBuildConfiguration, this,
            &BuildManager::onBuildConfigurationRequested);
    if (gui)
        connect(gui, &MainGUI::editingAllowed, this, &BuildManager::onEditingAllowedChanged);
}

BuildManager::~BuildManager()
{
    // A dialog without a main window to own it goes with the manager.
    if (mConfigDialog && !mConfigDialog->parent())
        delete mConfigDialog;
}

BuildConfigDialog *BuildManager::configDialog() const
{
    return mConfigDialog.data();
}

// Replaces the command with one for the given portal, or with none when it is null.
void BuildManager::createCommand(Portal *portal)
{
    mCommand.reset();
    // The old command can no longer confirm its aborts. A count left above 0 would make the slots
    // drop the signals of the new command.
    mAbortsPending = 0;
    if (!portal)
        return;
    mCommand = std::make_unique<BuildCommand>(portal);
    BuildCommand *command = mCommand.get();
    connect(command, &BuildCommand::started, this, &BuildManager::onBuildStarted);
    connect(command, &BuildCommand::finished, this, &BuildManager::onBuildFinished);
    connect(command, &BuildCommand::failed, this, &BuildManager::onBuildFailed);
    connect(command, &BuildCommand::aborted, this, &BuildManager::onBuildAborted);
    connect(command, &BuildCommand::buildStdout, this, &BuildManager::onBuildStdout);
    connect(command, &BuildCommand::buildStderr, this, &BuildManager::onBuildStderr);
}

bool BuildManager::isBuildAvailable() const
{
    // In an active session exactly one of build and abort is available, depending on mBuilding;
    // without a session neither is.
    return mGui && mGui->isSessionActive() && !mBuilding;
}

bool BuildManager::isAbortAvailable() const
{
    return mGui && mGui->isSessionActive() && mBuilding;
}

QAction *BuildManager::createBuildAction(bool withConfigureMenu, bool withShortcut)
{
    auto *action = new QAction(QIcon(QStringLiteral(":/build-32.png")), trBuild("&Build"), this);
    action->setIconText(trBuild("Build"));
    // The signal reports later changes only, so the current state is set here.
    action->setEnabled(isBuildAvailable());
    connect(this, &BuildManager::buildAvailableChanged, action, &QAction::setEnabled);
    connect(action, &QAction::triggered, this, &BuildManager::build);
    if (withConfigureMenu) {
        // The main window owns the menu, because QAction::setMenu does not take ownership.
        auto *menu = new QMenu(mGui ? mGui->mainWindow() : nullptr);
        menu->addAction(createConfigureBuildAction());
        action->setMenu(menu);
    }
    // Optional because Qt treats one shortcut on two enabled actions as ambiguous and triggers
    // neither. The output dock asks for its action without it.
    if (withShortcut)
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    return action;
}

QAction *BuildManager::createConfigureBuildAction()
{
    auto *action = new QAction(trBuild("Configure B&uild..."), this);
    action->setEnabled(isBuildAvailable());
    connect(this, &BuildManager::buildAvailableChanged, action, &QAction::setEnabled);
    connect(action, &QAction::triggered, this, &BuildManager::openBuildConfigDialog);
    return action;
}

QAction *BuildManager::createAbortAction()
{
    auto *action = new QAction(QIcon(QStringLiteral(":/stop-32.png")), trBuild("&Abort"), this);
    action->setIconText(trBuild("Abort"));
    action->setEnabled(isAbortAvailable());
    connect(this, &BuildManager::abortAvailableChanged, action, &QAction::setEnabled);
    connect(action, &QAction::triggered, this, &BuildManager::abort);
    return action;
}

// Falls back in steps for the directory: that of the first entry point file, then the portal's
// working directory, then this process's own. An entry file /work/app/main.c gives /work/app.
void BuildManager::resetToDefaults()
{
    mBuildCommand = QStringLiteral("make");
    QString directory;
    ProjectFilesIndex *index = mGui ? mGui->projectFilesIndex() : nullptr;
    const QStringList entryFiles = index ? index->entryPointLocalPaths() : QStringList();
    if (!entryFiles.isEmpty()) {
        directory = QFileInfo(entryFiles.first()).absolutePath();
    } else {
        Portal *portal = Portal::activePortal();
        PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
        const Maybe<QString> far = utils ? utils->workingDirectory() : Maybe<QString>();
        directory = far.isValid() ? far.value() : QDir::currentPath();
    }
    mWorkingDirectory = directory;
    mDefaultWorkingDirectory = directory;
}

void BuildManager::loadStarting()
{
    resetToDefaults();
}

// The defaults are in place (loadStarting).
bool BuildManager::load(const QDomElement &element, bool)
{
    // A missing element reads as empty text, as does one saved with an empty command, and in both
    // cases the default stays.
    const QString command = element.firstChildElement(QStringLiteral("build_command")).text();
    if (!command.isEmpty())
        mBuildCommand = command;
    const QString directory = element.firstChildElement(QStringLiteral("build_working_directory")).text();
    if (!directory.isEmpty()) {
        mWorkingDirectory = directory;
        // The loaded directory also becomes the default, which build falls back to when the
        // configured one is empty.
        mDefaultWorkingDirectory = directory;
    }
    return true;
}

void BuildManager::save(QXmlStreamWriter &writer, bool)
{
    writer.writeTextElement(QStringLiteral("build_command"), mBuildCommand);
    writer.writeTextElement(QStringLiteral("build_working_directory"), mWorkingDirectory);
}

void BuildManager::openBuildConfigDialog()
{
    // The main window owns the dialog when there is one and may have deleted it already.
    if (!mConfigDialog)
        return;
    // Filled in on each opening, so the dialog shows the settings in force.
    mConfigDialog->setCommand(mBuildCommand);
    mConfigDialog->setWorkingDirectory(mWorkingDirectory);
    mConfigDialog->show();
    mConfigDialog->raise();
    mConfigDialog->activateWindow();
}

void BuildManager::onBuildConfigurationRequested(const QString &command, const QString &workingDirectory)
{
    mBuildCommand = command;
    mWorkingDirectory = workingDirectory;
    if (mBuildAfterConfiguring) {
        mBuildAfterConfiguring = false;
        // Queued, so that the dialog's signal has returned before the build starts. build checks
        // the settings again and reopens the dialog if one is still empty.
        QMetaObject::invokeMethod(this, &BuildManager::build, Qt::QueuedConnection);
    }
}

void BuildManager::build()
{
    EditorManager *editors = mGui ? mGui->editorManager() : nullptr;
    // A false answer stops here, before the settings or a running build are touched.
    if (editors && !editors->promptToSaveModifiedFiles(QMessageBox::Ignore))
        return;
    if (mBuildCommand.isEmpty() || mWorkingDirectory.isEmpty()) {
        if (mWorkingDirectory.isEmpty())
            mWorkingDirectory = mDefaultWorkingDirectory;
        // Remembers that a build was asked for; onBuildConfigurationRequested starts it once the
        // settings arrive.
        mBuildAfterConfiguring = true;
        openBuildConfigDialog();
        return;
    }
    // The old run has to end before startOutput. In the other order finishBuild would clear
    // mBuilding for the new run and write the old run's closing line into its output.
    if (mBuilding)
        abort();
    startOutput();
    showStatus(trBuild("Running '%1'").arg(mBuildCommand));
    if (mCommand)
        mCommand->executeBuild(mWorkingDirectory, mBuildCommand);
}

void BuildManager::startOutput()
{
    // The dock is made when first needed and used again for later builds.
    if (!mOutputDock && mGui)
        mOutputDock = qobject_cast<BuildOutputDockWidget *>(mGui->createBuildOutputDock(this));
    if (mOutputDock) {
        mOutputDock->viewer()->clear();
        mOutputDock->show();
        mOutputDock->raise();
    }
    // Set before the signals go out, since the availability is worked out from this flag. The
    // actions of a dock made just above are brought up to date by them too.
    mBuilding = true;
    emitAvailability();
    // The clock time is for display; the duration comes from mElapsed.
    mStartTime = QTime::currentTime();
    mElapsed.start();
}

void BuildManager::abort()
{
    // The build's end is written first: the local portal reports the far
    // side's abort while the call is still running, a remote one later.
    finishBuild();
    // An abort that is not sent must not be counted, as no confirmation would bring the count down
    // again.
    if (mCommand && mCommand->objectId() != -1) {
        // Counted before the call, because a local portal may run onBuildAborted inside it.
        // Counted afterwards, that confirmation would find 0 and the count would stay at 1,
        // silencing the next build.
        ++mAbortsPending;
        mCommand->abortBuild();
    }
}

bool BuildManager::isFromAbortedRun() const
{
    // Example: a build is restarted on a remote portal. abort raises the count to 1, late output
    // of the first run is dropped, its confirmation brings the count back to 0, and the signals of
    // the second run are let through.
    return mAbortsPending > 0;
}

void BuildManager::finishBuild()
{
    // Makes a second call harmless, so the closing line is written once for a build.
    if (!mBuilding)
        return;
    mBuilding = false;
    emitAvailability();
    if (mOutputDock)
        mOutputDock->raise();
    // The arguments go in with one call, so that a "%3" inside the command is not itself replaced.
    // The time is in whole seconds: 2900 ms shows as 2.
    const QString line = trBuild("%1 - Finished '%2' in '%3' - build time: %4 seconds")
                             .arg(timeText(mStartTime), mBuildCommand, mWorkingDirectory,
                                  QString::number(mElapsed.elapsed() / 1000));
    appendLine(line, finishColour);
    showStatus(line);
}

void BuildManager::onPortalAboutToChange()
{
    // The command is dropped while its portal still exists; until connectToPortal runs, mCommand
    // is null.
    mCommand.reset();
    if (mOutputDock)
        mOutputDock->viewer()->clear();
}

void BuildManager::connectToPortal(Portal *portal)
{
    createCommand(portal);
}

void BuildManager::onBuildStarted()
{
    if (isFromAbortedRun())
        return;
    // Shows the time at which startOutput ran, not the time at which this signal arrived.
    const QString line =
        trBuild("%1 - Running '%2' in '%3'").arg(timeText(mStartTime), mBuildCommand, mWorkingDirectory);
    appendLine(line, startColour);
    showStatus(line);
    logMessage(trBuild("Build started at %1.").arg(timeText(mStartTime)));
}

void BuildManager::onBuildFinished()
{
    if (isFromAbortedRun())
        return;
    finishBuild();
    logMessage(trBuild("Build finished at %1.").arg(timeText(QTime::currentTime())));
    emit smoketestOnly_buildEnded();
}

void BuildManager::onBuildFailed(const QString &message)
{
    if (isFromAbortedRun())
        return;
    // Closes the build first, so the failure message stands below the closing line.
    finishBuild();
    appendLine(message, startColour);
    logMessage(trBuild("Build failed at %1.").arg(timeText(QTime::currentTime())));
    emit smoketestOnly_buildEnded();
}

void BuildManager::onBuildAborted()
{
    // This slot does not ask isFromAbortedRun, as it is the one that ends that state. The test
    // keeps the count from going below 0. abort has already written the closing line.
    if (mAbortsPending > 0)
        --mAbortsPending;
    const QString text = trBuild("Build has been aborted");
    appendLine(text, startColour);
    showStatus(text);
    logMessage(trBuild("Build aborted at %1.").arg(timeText(QTime::currentTime())));
}

void BuildManager::onBuildStdout(const QString &output)
{
    if (isFromAbortedRun())
        return;
    appendLine(output, outputColour);
}

void BuildManager::onBuildStderr(const QString &error)
{
    if (isFromAbortedRun())
        return;
    // Error output brings the dock to the front; standard output does not.
    if (mOutputDock)
        mOutputDock->raise();
    appendLine(error, errorColour);
}

void BuildManager::onEditingAllowedChanged()
{
    emitAvailability();
}

void BuildManager::emitAvailability()
{
    // Both signals go out on every call, even if the answers are unchanged.
    emit buildAvailableChanged(isBuildAvailable());
    emit abortAvailableChanged(isAbortAvailable());
}

void BuildManager::showStatus(const QString &text)
{
    if (mOutputDock)
        mOutputDock->statusLabel()->setText(text);
}

void BuildManager::appendLine(const QString &text, const QColor &colour)
{
    if (mOutputDock)
        mOutputDock->viewer()->appendColoured(text, colour);
}

void BuildManager::logMessage(const QString &text)
{
    const LogMessage message(LogMessage::Info, text);
    OfflineSupport::log(&message);
}

QString BuildManager::timeText(const QTime &time)
{
    // Two digits each on a 24-hour clock, such as 09:05:03.
    return time.toString(QStringLiteral("hh:mm:ss"));
}

BuildOutputDockWidget::BuildOutputDockWidget(QMainWindow *window, QObject *context)
    : QDockWidget(window), mContext(context)
{
    // QMainWindow::saveState identifies docks by object name, so a new name would lose a saved
    // position.
    setObjectName(QStringLiteral("Build Output Dock Widget"));
    setWindowTitle(tr("Build Output"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto *frame = new QFrame(this);
    auto *layout = new QVBoxLayout(frame);
    auto *tools = new QToolBar(tr("Process Controls"), frame);
    tools->setObjectName(QStringLiteral("Process Controls"));
    // The tool bar sits in the dock's own layout and not in a main window, so it cannot be
    // dragged.
    tools->setMovable(false);
    tools->setFloatable(false);
    // With any other context the tool bar stays empty. The manager owns both actions; the tool bar
    // only shows them.
    if (auto *manager = qobject_cast<BuildManager *>(context)) {
        tools->addAction(manager->createBuildAction(true, false));
        tools->addAction(manager->createAbortAction());
    }
    layout->addWidget(tools);
    mViewer = new SimpleViewer(frame);
    layout->addWidget(mViewer);
    mStatus = new QLabel(frame);
    mStatus->setObjectName(QStringLiteral("status"));
    mStatus->setWordWrap(true);
    mStatus->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(mStatus);
    setWidget(frame);
}

#include "moc_sessionhelpers.cpp"
