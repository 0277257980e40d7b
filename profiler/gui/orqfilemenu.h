#pragma once

// The profiler window's "&File" menu: loading, saving, exporting and
// closing a profile, restarting the profiling, the code viewer's file
// actions, the build and version-control actions, the options, the perf
// metric configuration and Quit. It enables its profile entries from the
// window's phase (a session starting or started, the run dialog shown, a
// profile being read or explored), which the main GUI reports through the
// slots below.

#include <QMenu>

class OrqMainGUI;
class QAction;

class OrqFileMenu : public QMenu
{
    Q_OBJECT
    Q_DISABLE_COPY(OrqFileMenu)

public:
    // `expressLaunch` is the launch configuration's express-launch mode; it
    // keeps loading disabled for the menu's whole life.
    OrqFileMenu(OrqMainGUI *gui, bool expressLaunch, QWidget *parent);

    QAction *saveAction() const { return mSaveAction; }
    QAction *exportJsonAction() const { return mExportJsonAction; }
    QAction *loadAction() const { return mLoadAction; }
    QAction *closeAction() const { return mCloseAction; }
    QAction *restartAction() const { return mRestartAction; }
    QAction *optionsAction() const { return mOptionsAction; }
    QAction *configurePerfMetricsAction() const { return mConfigurePerfMetricsAction; }

public slots:
    void sessionInitiating();
    void sessionStarted();
    void sessionFinished();
    void runDialogShowing();
    void runDialogHiding();
    void explorePhaseStarted();
    void explorePhaseFinished();
    void loadProfilePhaseStarted();
    void loadProfilePhaseFinished();

private:
    template <typename Slot>
    QAction *addEntry(const QString &text, Slot slot);
    void addSharedActions();
    void updateActions();

    OrqMainGUI *mGui = nullptr;
    QAction *mSaveAction = nullptr;
    QAction *mExportJsonAction = nullptr;
    QAction *mLoadAction = nullptr;
    QAction *mCloseAction = nullptr;
    QAction *mRestartAction = nullptr;
    QAction *mOptionsAction = nullptr;
    QAction *mConfigurePerfMetricsAction = nullptr;
    bool mSessionInitiating = false;
    bool mSessionStarted = false;
    bool mRunDialogShowing = false;
    bool mExploring = false;
    bool mLoadingProfile = false;
    const bool mExpressLaunch;
};
