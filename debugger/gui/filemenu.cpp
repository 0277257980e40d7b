/*
 * Fills the menu passed in, not the FileMenu object itself, with entries that run commands on the
 * main window, and keeps their enabled state in step with the session. The constructor builds the
 * entries in display order and ends in the state of a finished session. After that, the session
 * and run dialog slots update three flags and call updateNewSessionMenuItems, which combines them
 * with the configuration, the command line and the portal.
 */
#include "debugger/gui/filemenu.h"

#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/sessionhelpers.h"
#include "gui/mainwindow.h"
#include "gui/morphable.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "portal/portal.h"
#include "remote/remotelaunchmanager.h"

#include <functional>

template <typename Command>
QAction *FileMenu::addWindowEntry(QMenu *menu, const QString &text, Command command)
{
    // std::invoke accepts a member function of the window or its base class as well as a lambda.
    // The window is the connection's context, so the command cannot run after the window is
    // destroyed; without a window the entry does nothing.
    QAction *action = menu->addAction(text);
    action->setShortcut(QKeySequence());
    if (KyrMainGUI *window = mWindow)
        connect(action, &QAction::triggered, window, [window, command] { std::invoke(command, window); });
    return action;
}

FileMenu::FileMenu(QMenu *fileMenu, KyrMainGUI *window, QWidget *parent)
    : QMenu(parent), mFileMenu(fileMenu), mWindow(window)
{
    mNewSessionMenu = new QMenu(tr("&New Session..."), fileMenu);
    mNewSessionMenu->setObjectName(QStringLiteral("NewMenu"));
    mNewSessionActions << addWindowEntry(mNewSessionMenu, tr("&Run..."), &KyrMainGUI::showKyrRunDialog)
                       << addWindowEntry(mNewSessionMenu, tr("&Manual Launch..."), &KyrMainGUI::showManualLaunchDialog)
                       << addWindowEntry(mNewSessionMenu, tr("&Attach..."), &KyrMainGUI::showAttachDialog)
                       << addWindowEntry(mNewSessionMenu, tr("&Open Core..."), &KyrMainGUI::showCoreDialog);
    fileMenu->addMenu(mNewSessionMenu);
    mLoadSession = addWindowEntry(fileMenu, tr("&Load Session..."), &KyrMainGUI::loadSession);
    mSaveSession = addWindowEntry(fileMenu, tr("Sa&ve Session..."), &KyrMainGUI::saveSession);
    mRestartSession = addWindowEntry(fileMenu, tr("&Restart Session..."), &KyrMainGUI::restartSession);
    mChangeAttached =
        addWindowEntry(fileMenu, tr("C&hange Attached Processes..."), &KyrMainGUI::showChangeAttachedProcessesDialog);
    mEndSession = addWindowEntry(fileMenu, tr("&End Session"), &MainGUI::killSessionFromFileButton);
    addSharedActions();
    mOptions = addWindowEntry(fileMenu, tr("O&ptions..."), [](KyrMainGUI *gui) { gui->showOptions(); });
    mImportConfiguration =
        addWindowEntry(fileMenu, tr("&Import Configuration File..."), &MainGUI::onImportConfigClicked);
    fileMenu->addSeparator();
    QAction *quit = fileMenu->addAction(tr("&Quit"));
    quit->setShortcut(QKeySequence());
    QWidget *mainWindow = window ? window->mainWindow() : nullptr;
    if (mainWindow)
        connect(quit, &QAction::triggered, mainWindow, &QWidget::close);
    mRunDialogShowing = false;
    // Sets the initial enabled states. It must come last, because it dereferences the session
    // actions created above.
    sessionFinished();
}


// The code editors' file actions, the build actions and the version-control
// actions, each group closed by a separator (a group whose owner is missing
// is left out).
void FileMenu::addSharedActions()
{
    mFileMenu->addSeparator();
    if (EditorManager *editors = mWindow ? mWindow->editorManager() : nullptr) {
        // These actions stay owned by the editor manager, and adding them here does not transfer
        // ownership. A change it makes to their text or enabled state shows in this menu too.
        for (QAction *action : {editors->mOpenAction, editors->mSaveAction, editors->mSaveAsAction,
                                editors->mRevertAction, editors->mCloseAction, editors->mCloseAllAction})
            if (action)
                mFileMenu->addAction(action);
        mFileMenu->addSeparator();
    }
    // The cast yields null both without a build manager and for an object of another type, and the
    // group is then left out.
    if (auto *build = qobject_cast<BuildManager *>(mWindow ? mWindow->buildManager() : nullptr)) {
        QAction *buildAction = build->createBuildAction(false, true);
        QAction *configure = build->createConfigureBuildAction();
        for (QAction *action : {buildAction, configure})
            if (action)
                mFileMenu->addAction(action);
        mFileMenu->addSeparator();
    }
    if (version_control::Manager *versions = mWindow ? mWindow->versionControlManager() : nullptr) {
        mFileMenu->addActions(versions->fileMenuActions());
        mFileMenu->addSeparator();
    }
}

bool FileMenu::isExpressLaunch()
{
    KyrConfig *config = KyrConfig::instance();
    return config && config->expressLaunchMode();
}

bool FileMenu::isOnce()
{
    ArgParser *parser = ArgParser::instance();
    return parser && parser->isSet(QStringLiteral("once"));
}

void FileMenu::sessionFinished()
{
    // Load Session, Options and the configuration import are not tied to a running session and
    // stay as they are.
    for (QAction *action : {mSaveSession, mRestartSession, mEndSession, mChangeAttached})
        action->setEnabled(false);
    mInitiating = false;
    mStarted = false;
    updateNewSessionMenuItems();
}

void FileMenu::sessionStarted()
{
    KyrConfig *config = KyrConfig::instance();
    mSaveSession->setEnabled(true);
    // In an express launch a session can be ended from here only when it is remote; otherwise the
    // entry keeps the disabled state set by sessionFinished.
    if (!isExpressLaunch() || RemoteLaunchManager::isRemote(RemoteLaunchManager::instance()))
        mEndSession->setEnabled(true);
    const bool attach = config && config->attachModeEnabled();
    const bool manual = config && config->manualLaunchModeEnabled();
    // Restart is withheld for attached, manually launched and core file sessions and for runs
    // given the "once" option.
    mRestartSession->setEnabled(!attach && !manual && !Morphable::isCoreMode() && !isOnce());
    // attach is true only with a configuration, so the pointer is not dereferenced when it is
    // null.
    mChangeAttached->setEnabled(attach && !config->entireJobAttachList().isEmpty());
    mStarted = true;
    updateNewSessionMenuItems();
}

void FileMenu::sessionInitiating()
{
    mInitiating = true;
    updateNewSessionMenuItems();
}

void FileMenu::runDialogShowing()
{
    mRunDialogShowing = true;
    updateNewSessionMenuItems();
}

void FileMenu::runDialogHiding()
{
    mRunDialogShowing = false;
    updateNewSessionMenuItems();
}

void FileMenu::updateNewSessionMenuItems()
{
    // Initiating a session blocks the new-session entries until it has started: true and not
    // started gives starting, and sessionStarted then makes it false though mInitiating stays set.
    // sessionFinished clears both flags, which also covers a launch that ends before starting.
    const bool starting = mInitiating && !mStarted;
    Portal *portal = Portal::instance();
    MorvaneTool *tool = MorvaneTool::current();
    // Without a portal or a current tool the entries are disabled. Both are looked up on each
    // call, so a change in them takes effect at the next update.
    const bool supported = portal && tool && portal->isToolSupported(tool->supportName());
    const bool enabled = !starting && !mRunDialogShowing && !isOnce() && supported && !isExpressLaunch();
    for (QAction *action : qAsConst(mNewSessionActions))
        action->setEnabled(enabled);
}
