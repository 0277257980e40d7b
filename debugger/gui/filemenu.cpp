#include "debugger/gui/filemenu.h"

#include "debugger/gui/kyrmaingui.h"
#include "gui/mainwindow.h"

FileMenu::FileMenu(QMenu *fileMenu, KyrMainGUI *window, QWidget *parent)
    : QMenu(tr("&New Session..."), parent), mFileMenu(fileMenu), mWindow(window)
{
    setObjectName(QStringLiteral("NewSessionMenu"));
    mNewSessionActions << addWindowEntry(this, tr("&Run..."), SLOT(showKyrRunDialog()))
                       << addWindowEntry(this, tr("&Manual Launch..."), SLOT(showManualLaunchDialog()))
                       << addWindowEntry(this, tr("&Attach..."), SLOT(showAttachDialog()))
                       << addWindowEntry(this, tr("&Open Core..."), SLOT(showCoreDialog()));
    fileMenu->addMenu(this);
    mEndSession = addWindowEntry(fileMenu, tr("&End Session"), SLOT(killSessionFromFileButton()));
    fileMenu->addSeparator();
    addWindowEntry(fileMenu, tr("&Options..."), SLOT(showOptions()));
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
    // The window's session dialogs come with their own parts; an entry
    // whose slot the window lacks stays inert.
    const QByteArray signature = QMetaObject::normalizedSignature(slot + 1);
    if (mWindow && mWindow->metaObject()->indexOfSlot(signature.constData()) >= 0)
        connect(action, SIGNAL(triggered()), mWindow, slot);
    return action;
}

void FileMenu::sessionFinished()
{
    mEndSession->setEnabled(false);
    mInitiating = false;
    mStarted = false;
    updateNewSessionMenuItems();
}

void FileMenu::sessionStarted()
{
    mEndSession->setEnabled(true);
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
    const bool enabled = !starting && !mRunDialogShowing;
    for (QAction *action : qAsConst(mNewSessionActions))
        action->setEnabled(enabled);
}
