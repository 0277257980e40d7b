#pragma once

// The debugger window's "&File" menu: the new-session entries, the end of
// a session, the options and the configuration import, and Quit. It keeps
// the session entries enabled or disabled as sessions are initiated,
// started and finished and as the run dialog opens and closes. The session
// file entries and the editor, build and version-control actions come with
// their own parts.

#include <QMenu>

class KyrMainGUI;

class FileMenu : public QMenu
{
    Q_OBJECT

public:
    FileMenu(QMenu *fileMenu, KyrMainGUI *window, QWidget *parent);

    QMenu *menu() const { return mFileMenu; }
    QList<QAction *> newSessionActions() const { return mNewSessionActions; }
    QAction *endSessionAction() const { return mEndSession; }

public slots:
    virtual void sessionFinished();
    virtual void sessionStarted();
    virtual void sessionInitiating();
    virtual void runDialogShowing();
    virtual void runDialogHiding();
    void updateNewSessionMenuItems();

private:
    QAction *addWindowEntry(QMenu *menu, const QString &text, const char *slot);

    QMenu *mFileMenu = nullptr;
    KyrMainGUI *mWindow = nullptr;
    QList<QAction *> mNewSessionActions;
    QAction *mEndSession = nullptr;
    bool mInitiating = false;
    bool mStarted = false;
    bool mRunDialogShowing = false;
};
