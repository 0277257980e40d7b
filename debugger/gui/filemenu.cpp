#include "debugger/gui/filemenu.h"

#include "config/argparser.h"
#include "config/kyrconfig.h"
#include "config/morvanetool.h"
#include "debugger/gui/kyrmaingui.h"
#include "gui/mainwindow.h"
#include "gui/morphable.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "portal/portal.h"
#include "remote/remotelaunchmanager.h"

FileMenu::FileMenu(QMenu *fileMenu, KyrMainGUI *window, QWidget *parent)
    : QMenu(parent), mFileMenu(fileMenu), mWindow(window)
{
    mNewSessionMenu = new QMenu(tr("&New Session..."), fileMenu);
    mNewSessionMenu->setObjectName(QStringLiteral("NewMenu"));
    mNewSessionActions << addWindowEntry(mNewSessionMenu, tr("&Run..."), SLOT(showKyrRunDialog()))
                       << addWindowEntry(mNewSessionMenu, tr("&Manual Launch..."), SLOT(showManualLaunchDialog()))
                       << addWindowEntry(mNewSessionMenu, tr("&Attach..."), SLOT(showAttachDialog()))
                       << addWindowEntry(mNewSessionMenu, tr("&Open Core..."), SLOT(showCoreDialog()));
    fileMenu->addMenu(mNewSessionMenu);
    mLoadSession = addWindowEntry(fileMenu, tr("&Load Session..."), SLOT(loadSession()));
    mSaveSession = addWindowEntry(fileMenu, tr("&Save Session..."), SLOT(saveSession()));
    mRestartSession = addWindowEntry(fileMenu, tr("&Restart Session..."), SLOT(restartSession()));
    mChangeAttached =
        addWindowEntry(fileMenu, tr("&Change Attached Processes..."), SLOT(showChangeAttachedProcessesDialog()));
    mEndSession = addWindowEntry(fileMenu, tr("&End Session"), SLOT(killSessionFromFileButton()));
    addSharedActions();
    mOptions = addWindowEntry(fileMenu, tr("&Options..."), SLOT(showOptions()));
    mImportConfiguration =
        addWindowEntry(fileMenu, tr("&Import Configuration File..."), SLOT(onImportConfigClicked()));
    fileMenu->addSeparator();
    QAction *quit = fileMenu->addAction(tr("&Quit"));
    quit->setShortcut(QKeySequence());
    QWidget *mainWindow = window ? window->mainWindow() : nullptr;
    if (mainWindow)
        connect(quit, &QAction::triggered, mainWindow, &QWidget::close);
    mRunDialogShowing = false;
    sessionFinished();
}

QAction *FileMenu::addWindowEntry(QMenu *menu, const QString &text, const char *slot)
{
    QAction *action = menu->addAction(text);
    action->setShortcut(QKeySequence());
    // An entry whose slot the window lacks stays inert.
    const QByteArray signature = QMetaObject::normalizedSignature(slot + 1);
    if (mWindow && mWindow->metaObject()->indexOfSlot(signature.constData()) >= 0)
        connect(action, SIGNAL(triggered()), mWindow, slot);
    return action;
}

// The code editors' file actions, the build actions and the version-control
// actions, each group closed by a separator (a group whose owner is missing
// is left out).
void FileMenu::addSharedActions()
{
    mFileMenu->addSeparator();
    if (EditorManager *editors = mWindow ? mWindow->editorManager() : nullptr) {
        for (QAction *action : {editors->mOpenAction, editors->mSaveAction, editors->mSaveAsAction,
                                editors->mRevertAction, editors->mCloseAction, editors->mCloseAllAction})
            if (action)
                mFileMenu->addAction(action);
        mFileMenu->addSeparator();
    }
    QObject *build = mWindow ? mWindow->buildManager() : nullptr;
    if (build && build->metaObject()->indexOfMethod("createBuildAction(bool,bool)") >= 0) {
        QAction *buildAction = nullptr;
        QAction *configure = nullptr;
        QMetaObject::invokeMethod(build, "createBuildAction", Q_RETURN_ARG(QAction *, buildAction),
                                  Q_ARG(bool, false), Q_ARG(bool, true));
        QMetaObject::invokeMethod(build, "createConfigureBuildAction", Q_RETURN_ARG(QAction *, configure));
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
    if (!isExpressLaunch() || RemoteLaunchManager::isRemote(RemoteLaunchManager::instance()))
        mEndSession->setEnabled(true);
    const bool attach = config && config->attachModeEnabled();
    const bool manual = config && config->manualLaunchModeEnabled();
    mRestartSession->setEnabled(!attach && !manual && !Morphable::isCoreMode() && !isOnce());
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
    const bool starting = mInitiating && !mStarted;
    Portal *portal = Portal::instance();
    MorvaneTool *tool = MorvaneTool::current();
    const bool supported = portal && tool && portal->isToolSupported(tool->supportName());
    const bool enabled = !starting && !mRunDialogShowing && !isOnce() && supported && !isExpressLaunch();
    for (QAction *action : qAsConst(mNewSessionActions))
        action->setEnabled(enabled);
}
