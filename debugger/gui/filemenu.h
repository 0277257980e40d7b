#pragma once

// The debugger window's "&File" menu: the new-session entries, the session
// file commands, restart, change of the attached processes and the end of
// a session, the editor's, build and version-control actions, the options,
// the configuration import and Quit. It keeps the session entries enabled
// or disabled as sessions are initiated, started and finished and as the
// run dialog opens and closes.

#include <QMenu>

class KyrMainGUI;

class FileMenu : public QMenu
{
    Q_OBJECT

public:
    FileMenu(QMenu *fileMenu, KyrMainGUI *window, QWidget *parent);

    QMenu *menu() const { return mFileMenu; }
    QMenu *newSessionMenu() const { return mNewSessionMenu; }
    QList<QAction *> newSessionActions() const { return mNewSessionActions; }
    QAction *loadSessionAction() const { return mLoadSession; }
    QAction *saveSessionAction() const { return mSaveSession; }
    QAction *restartSessionAction() const { return mRestartSession; }
    QAction *changeAttachedAction() const { return mChangeAttached; }
    QAction *endSessionAction() const { return mEndSession; }
    QAction *optionsAction() const { return mOptions; }
    QAction *importConfigurationAction() const { return mImportConfiguration; }

public slots:
    virtual void sessionFinished();
    virtual void sessionStarted();
    virtual void sessionInitiating();
    virtual void runDialogShowing();
    virtual void runDialogHiding();
    void updateNewSessionMenuItems();

private:
    // An entry that runs the command on the window.
    template <typename Command>
    QAction *addWindowEntry(QMenu *menu, const QString &text, Command command);
    void addSharedActions();
    static bool isExpressLaunch();
    static bool isOnce();

    QMenu *mFileMenu = nullptr;
    KyrMainGUI *mWindow = nullptr;
    QMenu *mNewSessionMenu = nullptr;
    QList<QAction *> mNewSessionActions;
    QAction *mLoadSession = nullptr;
    QAction *mSaveSession = nullptr;
    QAction *mRestartSession = nullptr;
    QAction *mChangeAttached = nullptr;
    QAction *mEndSession = nullptr;
    QAction *mOptions = nullptr;
    QAction *mImportConfiguration = nullptr;
    bool mInitiating = false;
    bool mStarted = false;
    bool mRunDialogShowing = false;
};
