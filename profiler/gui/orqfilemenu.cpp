#include "profiler/gui/orqfilemenu.h"

#include "gui/sourceviews/editormanager.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "profiler/gui/orqmaingui.h"

#include <QAction>

OrqFileMenu::OrqFileMenu(OrqMainGUI *gui, bool expressLaunch, QWidget *parent)
    : QMenu(parent), mGui(gui), mExpressLaunch(expressLaunch)
{
    setObjectName(QStringLiteral("SessionMenu"));
    mLoadAction = addEntry(tr("&Load Profile Data..."), gui, SLOT(onUserRequestedLoadProfileFile()));
    mSaveAction = addEntry(tr("Sa&ve Profile Data As..."), gui, SLOT(saveProfileFileAs()));
    mExportJsonAction = addEntry(tr("Export Profile Data As &JSON"), gui, SLOT(exportJson()));
    mCloseAction = addEntry(tr("Clos&e Profile"), gui, SLOT(onUserRequestedCloseProfileFile()));
    mRestartAction = addEntry(tr("&Restart Profiling..."), gui, SLOT(restartProfiling()));
    addSharedActions();
    addSeparator();
    mOptionsAction = addEntry(tr("O&ptions..."), gui, SLOT(showOptions()));
    mConfigurePerfMetricsAction = addEntry(tr("Co&nfigure Perf Metrics..."), gui, SLOT(showCpuMetricConfigDialog()));
    mConfigurePerfMetricsAction->setMenuRole(QAction::NoRole);
    addSeparator();
    addEntry(tr("&Quit"), gui, SLOT(onUserRequestedQuit()));
    updateActions();
}

QAction *OrqFileMenu::addEntry(const QString &text, QObject *receiver, const char *slot)
{
    QAction *action = addAction(text);
    action->setShortcut(QKeySequence());
    const QByteArray signature = QMetaObject::normalizedSignature(slot + 1);
    if (receiver && receiver->metaObject()->indexOfSlot(signature.constData()) >= 0)
        connect(action, SIGNAL(triggered()), receiver, slot);
    return action;
}

// The code viewer's file actions, the build actions and the version-control
// actions, each group after a separator (a group whose owner is missing is
// left out).
void OrqFileMenu::addSharedActions()
{
    addSeparator();
    if (EditorManager *editors = mGui ? mGui->editorManager() : nullptr) {
        for (QAction *action : {editors->mOpenAction, editors->mSaveAction, editors->mSaveAsAction,
                                editors->mRevertAction, editors->mCloseAction, editors->mCloseAllAction})
            if (action)
                addAction(action);
    }
    addSeparator();
    QObject *build = mGui ? mGui->buildManager() : nullptr;
    if (build && build->metaObject()->indexOfMethod("createBuildAction(bool,bool)") >= 0) {
        QAction *buildAction = nullptr;
        QAction *configure = nullptr;
        QMetaObject::invokeMethod(build, "createBuildAction", Q_RETURN_ARG(QAction *, buildAction),
                                  Q_ARG(bool, false), Q_ARG(bool, true));
        QMetaObject::invokeMethod(build, "createConfigureBuildAction", Q_RETURN_ARG(QAction *, configure));
        for (QAction *action : {buildAction, configure})
            if (action)
                addAction(action);
    }
    addSeparator();
    // The commit action comes with the version-control manager's file-menu
    // actions, where it offers them.
    QObject *versions = mGui ? mGui->versionControlManager() : nullptr;
    if (versions && versions->metaObject()->indexOfMethod("fileMenuActions()") >= 0) {
        QList<QAction *> actions;
        QMetaObject::invokeMethod(versions, "fileMenuActions", Q_RETURN_ARG(QList<QAction *>, actions));
        for (QAction *action : qAsConst(actions))
            if (action)
                addAction(action);
    }
}

void OrqFileMenu::sessionInitiating()
{
    mSessionInitiating = true;
    updateActions();
}

void OrqFileMenu::sessionStarted()
{
    mSessionStarted = true;
    updateActions();
}

void OrqFileMenu::sessionFinished()
{
    mSessionInitiating = false;
    mSessionStarted = false;
    updateActions();
}

void OrqFileMenu::runDialogShowing()
{
    mRunDialogShowing = true;
    updateActions();
}

void OrqFileMenu::runDialogHiding()
{
    mRunDialogShowing = false;
    updateActions();
}

void OrqFileMenu::explorePhaseStarted()
{
    mExploring = true;
    updateActions();
}

void OrqFileMenu::explorePhaseFinished()
{
    mExploring = false;
    updateActions();
}

void OrqFileMenu::loadProfilePhaseStarted()
{
    mLoadingProfile = true;
    updateActions();
}

void OrqFileMenu::loadProfilePhaseFinished()
{
    mLoadingProfile = false;
    updateActions();
}

void OrqFileMenu::updateActions()
{
    const bool sessionBusy = mSessionInitiating || mSessionStarted || mLoadingProfile;
    mSaveAction->setEnabled(mExploring);
    mExportJsonAction->setEnabled(mExploring);
    mCloseAction->setEnabled(mExploring);
    mRestartAction->setEnabled(mExploring);
    mLoadAction->setEnabled(!mExpressLaunch && !sessionBusy && !mRunDialogShowing);
    mConfigurePerfMetricsAction->setEnabled(!sessionBusy && !mExploring);
}

#include "moc_orqfilemenu.cpp"
