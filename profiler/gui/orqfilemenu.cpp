#include "profiler/gui/orqfilemenu.h"

#include "debugger/gui/sessionhelpers.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/vcs/versioncontrolmanager.h"
#include "profiler/gui/orqmaingui.h"

#include <QAction>

// An entry that runs `slot` of the main GUI (a member function or a
// functor); a menu made without a main GUI has inert entries.
template <typename Slot>
QAction *OrqFileMenu::addEntry(const QString &text, Slot slot)
{
    QAction *action = addAction(text);
    action->setShortcut(QKeySequence());
    if (mGui)
        connect(action, &QAction::triggered, mGui, slot);
    return action;
}

OrqFileMenu::OrqFileMenu(OrqMainGUI *gui, bool expressLaunch, QWidget *parent)
    : QMenu(parent), mGui(gui), mExpressLaunch(expressLaunch)
{
    setObjectName(QStringLiteral("SessionMenu"));
    mLoadAction = addEntry(tr("&Load Profile Data..."), &OrqMainGUI::onUserRequestedLoadProfileFile);
    mSaveAction = addEntry(tr("Sa&ve Profile Data As..."), &OrqMainGUI::saveProfileFileAs);
    // The access key is one whose mark shows: the underline of a J runs into
    // its hook in the usual fonts, and E is Close Profile's.
    mExportJsonAction = addEntry(tr("E&xport Profile Data As JSON"), &OrqMainGUI::exportJson);
    mCloseAction = addEntry(tr("Clos&e Profile"), &OrqMainGUI::onUserRequestedCloseProfileFile);
    mRestartAction = addEntry(tr("&Restart Profiling..."), &OrqMainGUI::restartProfiling);
    addSharedActions();
    addSeparator();
    mOptionsAction = addEntry(tr("O&ptions..."), [gui] { gui->showOptions(); });
    mConfigurePerfMetricsAction = addEntry(tr("Co&nfigure Perf Metrics..."), &OrqMainGUI::showCpuMetricConfigDialog);
    mConfigurePerfMetricsAction->setMenuRole(QAction::NoRole);
    addSeparator();
    addEntry(tr("&Quit"), &OrqMainGUI::onUserRequestedQuit);
    updateActions();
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
    if (auto *build = qobject_cast<BuildManager *>(mGui ? mGui->buildManager() : nullptr)) {
        for (QAction *action : {build->createBuildAction(false, true), build->createConfigureBuildAction()})
            if (action)
                addAction(action);
    }
    addSeparator();
    // The commit action comes with the version-control manager's file-menu
    // actions, where it offers them.
    if (version_control::Manager *versions = mGui ? mGui->versionControlManager() : nullptr) {
        const QList<QAction *> actions = versions->fileMenuActions();
        for (QAction *action : actions)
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
