// The main GUI's shared menus and actions: Edit, View, the common part of
// Window, Help with its logging modes, the tool's File menu, the find and
// go-to-line commands, the vi command line and the activity texts.

#include "gui/maingui.h"

#include "common/envswitches.h"
#include "config/kyrconfig.h"
#include "editor/fakevimhandler.h"
#include "editor/find.h"
#include "gui/featuredockwidget.h"
#include "gui/mainguiservices.h"
#include "gui/mainwindow.h"
#include "gui/toggleaction.h"
#include "gui/projectfiles/projectfiles.h"
#include "gui/projectfiles/sourcefileclassification.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/findinfilesdialog.h"
#include "gui/sourceviews/gotoline.h"
#include "gui/vcs/versioncontrolmanager.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QShortcut>
#include <QStatusBar>

namespace {

// Fills the main window's menu bar and carries out what its shared entries ask for. createMenus
// runs the builders, which keep the actions they make in members; update methods then enable,
// check or relabel those actions whenever the documents, the layout or the logging mode change.
// Search and navigation commands look up the active editor at the moment they run and hand the
// work to it, to the find system or to a dialog made beforehand. Dialogs, docks and the editor
// manager may be absent, and the code that uses them then leaves their part out. Vi mode and the
// activity texts share the status bar with ordinary messages.
struct LoggingModeEntry
{
    // Marked for translation but stored in English, since the table is a plain constant;
    // createHelpMenu passes it through tr() when the menu is built.
    const char *menuText;
    // Not marked for translation: setLoggingMode puts it as it stands into a translated frame, and
    // for mode 0 uses a translated literal of its own instead.
    const char *message;
};

// Indexed by the logging mode.
const LoggingModeEntry kLoggingModes[] = {
    {QT_TRANSLATE_NOOP("MainGUI", "&None"), "Logging disabled."},
    {QT_TRANSLATE_NOOP("MainGUI", "&Automatic"), "Logging enabled."},
    {QT_TRANSLATE_NOOP("MainGUI", "&Standard"), "Standard logging enabled."},
    {QT_TRANSLATE_NOOP("MainGUI", "&Debug"), "Debug logging enabled."},
};

// The menu shows the actions without owning them, so the same action can stand in several menus
// and must be kept alive by whoever made it.
void addMenuActions(QMenu *menu, const QList<QAction *> &actions)
{
    for (QAction *action : actions)
        menu->addAction(action);
}

} // namespace

// The main window must exist by now, and the editor manager too if its actions are to appear: the
// builders test for it once and do not add its groups later. Each menu is appended to the bar as
// it is built, so the order of these calls is the order the user sees.
void MainGUI::createMenus()
{
    KyrConfig *config = KyrConfig::instance();
    createFileMenu(config);
    createEditMenu();
    createViewMenu(config);
    mViCommandShortcut = new QShortcut(QKeySequence(QStringLiteral(":")), mainWindow());
    mViCommandShortcut->setContext(Qt::WindowShortcut);
    // An enabled shortcut would take every colon typed in the window away from the focused widget,
    // so it stays off until setViModeEnabled turns it on.
    mViCommandShortcut->setEnabled(false);
    connect(mViCommandShortcut, &QShortcut::activated, this, &MainGUI::fakeVimCommand);
    createToolWindowMenu(config);
    createHelpMenu();
}

// Puts the File menu on the bar if one was made, and does nothing otherwise. The menu is appended,
// so this has to run before the menus that should stand to its right are added.
void MainGUI::installFileMenu()
{
    if (!mFileMenu)
        return;
    mFileMenu->setTitle(tr("&File"));
    mFileMenuBarAction = mainWindow()->menuBar()->addMenu(mFileMenu);
}

void MainGUI::createEditMenu()
{
    mEditMenu = new QMenu(tr("&Edit"), mainWindow());
    mEditMenu->setObjectName(QStringLiteral("EditMenu"));
    mEditMenuBarAction = mainWindow()->menuBar()->addMenu(mEditMenu);
    if (mEditorManager) {
        addMenuActions(mEditMenu, mEditorManager->undoRedoActions());
        mEditMenu->addSeparator();
        addMenuActions(mEditMenu, mEditorManager->clipboardActions());
        mEditMenu->addSeparator();
        addMenuActions(mEditMenu, mEditorManager->selectAllActions());
        mEditMenu->addSeparator();
    }
    mGotoLineAction = mEditMenu->addAction(tr("Go to &Line..."), this, &MainGUI::menuGoto);
    // The key is itself a translatable string, with a hint for translators as second argument, so
    // a translation may choose another one; F2 below is the same in all languages.
    mGotoLineAction->setShortcut(QKeySequence(tr("Ctrl+L", "Go to Line")));
    mJumpToIdentifierAction =
        mEditMenu->addAction(tr("Jump to i&dentifier under cursor"), this, &MainGUI::jumpToIdentifierUnderCursor);
    mJumpToIdentifierAction->setShortcut(QKeySequence(Qt::Key_F2));
    mSwitchHeaderSourceAction = mEditMenu->addAction(tr("&Switch Header/Source"), this, &MainGUI::openPairedFile);
    mSwitchHeaderSourceAction->setShortcut(QKeySequence(tr("F4")));
    if (mEditorManager)
        addMenuActions(mEditMenu, mEditorManager->historyActions());
    mEditMenu->addSeparator();
    mFindAction = mEditMenu->addAction(tr("&Find..."), this, &MainGUI::menuFind);
    mFindAction->setShortcut(QKeySequence::Find);
    mFindNextAction = mEditMenu->addAction(tr("Find &Next"), this, &MainGUI::menuFindNext);
    mFindNextAction->setShortcut(QKeySequence::FindNext);
    mFindPreviousAction = mEditMenu->addAction(tr("Find Pre&vious"), this, &MainGUI::menuFindPrevious);
    mFindPreviousAction->setShortcut(QKeySequence::FindPrevious);
    mFindInFilesAction = mEditMenu->addAction(tr("Find &In Files..."), this, &MainGUI::menuFindInFiles);
    mFindInFilesAction->setShortcut(QKeySequence(tr("Ctrl+Shift+F", "Search|Find in Files")));

    // The signal covers later changes; the direct call sets the starting state, because no
    // documents need to change before the menu is first opened.
    connect(this, &MainGUI::docsChanged, this, &MainGUI::updateSearchActionsAndMenu);
    updateSearchActionsAndMenu();
}

void MainGUI::createViewMenu(KyrConfig *config)
{
    Q_UNUSED(config);
    mViewMenu = new QMenu(tr("&View"), mainWindow());
    mViewMenu->setObjectName(QStringLiteral("ViewMenu"));
    mViewMenuBarAction = mainWindow()->menuBar()->addMenu(mViewMenu);
    if (mEditorManager) {
        const QList<QList<QAction *>> groups = {mEditorManager->foldActions(), mEditorManager->zoomActions(),
                                                mEditorManager->whitespaceActions(), mEditorManager->splitActions()};
        // An empty group leaves two separators in a row, and the last group may leave one at the
        // end; QMenu by default does not draw such extra separators.
        for (const QList<QAction *> &group : groups) {
            addMenuActions(mViewMenu, group);
            mViewMenu->addSeparator();
        }
    }
    if (mVersionControlManager)
        mViewMenu->addActions(mVersionControlManager->viewMenuActions());
    actionsWhenDocsChanged();
    connect(this, &MainGUI::docsChanged, this, &MainGUI::actionsWhenDocsChanged);
    connect(mViewMenu, &QMenu::aboutToShow, this, &MainGUI::viewMenuAboutToShow);
}

// Runs the same refresh as opening the View menu does. Shortcuts work while the menu is closed, so
// waiting for aboutToShow alone would leave them with outdated action states.
void MainGUI::actionsWhenDocsChanged()
{
    viewMenuAboutToShow();
}

void MainGUI::createWindowMenu()
{
    mWindowMenu = new QMenu(tr("&Window"), mainWindow());
    mWindowMenu->setObjectName(QStringLiteral("WindowMenu"));
    mWindowMenuBarAction = mainWindow()->menuBar()->addMenu(mWindowMenu);
    connect(mWindowMenu, &QMenu::aboutToShow, this, &MainGUI::windowMenuAboutToShow);
    mDefaultLayoutAction = mWindowMenu->addAction(tr("Def&ault Layout"), this, &MainGUI::resetWindowLayout);
    mWindowMenu->addSeparator();
    mTakeScreenshotAction = mWindowMenu->addAction(tr("&Take Screenshot"), this, &MainGUI::takeUserScreenshot);
    mWindowMenu->addSeparator();
    // The entry is made just here, so the dock has to exist before the menu is built. Without it
    // mIOToggle is not set, which updateWindowMenuActions allows for.
    if (mIODock) {
        mIOToggle = new ToggleAction(mWindowMenu, mIODock, tr("&Input/Output"), true);
        mWindowMenu->addAction(mIOToggle);
    }
    updateWindowMenuActions();
}

// While the welcome page is showing there is no layout to reset and no dock to toggle, so both
// entries are greyed. The toggle's check mark is read again each time, as the dock may have been
// shown or hidden by other means.
void MainGUI::updateWindowMenuActions()
{
    const bool layoutAvailable = !isWelcomePageShowing();
    if (mDefaultLayoutAction)
        mDefaultLayoutAction->setEnabled(layoutAvailable);
    if (mIOToggle) {
        mIOToggle->setEnabled(layoutAvailable);
        mIOToggle->updateChecked();
    }
}

void MainGUI::createHelpMenu()
{
    mHelpMenu = new QMenu(tr("&Help"), mainWindow());
    mHelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    QAction *guide = mHelpMenu->addAction(tr("User &Guide"), this, &MainGUI::assistantUserGuide);
    guide->setShortcut(QKeySequence(Qt::Key_F1));
    mHelpMenu->addSeparator();

    QMenu *logging = mHelpMenu->addMenu(QStringLiteral("&Logging"));
    auto *group = new QActionGroup(logging);
    group->setExclusive(true);
    // Addresses of the members, so that the loop can fill them in. Their order must match
    // kLoggingModes, since the loop index serves as table row, member and mode number at once:
    // index 2 gives the "Standard" entry, mLoggingStandardAction and setLoggingMode(2).
    QAction **actions[] = {&mLoggingNoneAction, &mLoggingAutoAction, &mLoggingStandardAction, &mLoggingDebugAction};
    for (int mode = 0; mode < 4; ++mode) {
        QAction *action = logging->addAction(tr(kLoggingModes[mode].menuText));
        action->setCheckable(true);
        group->addAction(action);
        // Connected to triggered, which setChecked() does not emit, so checkLoggingEntry can move
        // the check mark without setting the mode a second time.
        connect(action, &QAction::triggered, this, [this, mode] { setLoggingMode(mode); });
        *actions[mode] = action;
    }
    if (envIsEnabled(envSwitchName("TEST_EVENT_LOOP_WATCHDOG")))
        mHelpMenu->addAction(QStringLiteral("Force Hang"), this, &MainGUI::forceHang);
    mHelpMenu->addSeparator();
    // No key: F3 is the standard Find Next key of the Edit menu, and a key
    // bound to two actions fires neither.
    mHelpMenu->addAction(tr("&About"), this, &MainGUI::helpMenuAbout);
    mHelpMenuBarAction = mainWindow()->menuBar()->addMenu(mHelpMenu);
    // The mode may have been set before the menu existed, so its entry is checked now.
    checkLoggingEntry();
}

// Checks the entry of the current mode; the exclusive group unchecks the previous one. The null
// test lets setLoggingMode be called before the Help menu is built.
void MainGUI::checkLoggingEntry()
{
    QAction *actions[] = {mLoggingNoneAction, mLoggingAutoAction, mLoggingStandardAction, mLoggingDebugAction};
    if (mLoggingMode >= 0 && mLoggingMode < 4 && actions[mLoggingMode])
        actions[mLoggingMode]->setChecked(true);
}

// The numbers are row positions in kLoggingModes, so reordering that table means changing these
// calls too.
void MainGUI::disableLogging() { setLoggingMode(0); }
void MainGUI::enableAutoLogging() { setLoggingMode(1); }
void MainGUI::enableStandardLogging() { setLoggingMode(2); }
void MainGUI::enableDebugLogging() { setLoggingMode(3); }

// Choosing the mode already in force returns early, so clicking the checked entry again brings up
// no second message. The range test also keeps the table lookup below within its four rows.
void MainGUI::setLoggingMode(int mode)
{
    if (mode == mLoggingMode || mode < 0 || mode > 3)
        return;
    // Stored before the message box opens: the box runs its own event loop, and whatever happens
    // during it should already find the new mode and check mark.
    mLoggingMode = mode;
    checkLoggingEntry();
    const QString message = QString::fromLatin1(kLoggingModes[mode].message);
    const QString text = mode == 0 ? tr("Logging disabled.")
                                   : tr("%1\n\nLog files will be saved to:\n\n%2").arg(message, mLogDirectory);
    QMessageBox::information(mainWindow(), tr("Logging"), text, QMessageBox::Ok);
}

// Most of these commands need an active editor, but Find In Files needs just a running session.
// Switching between header and source needs both, and a paired file as well. The session flag is
// read, not watched, so a change to it shows here at the next call.
void MainGUI::updateSearchActionsAndMenu()
{
    const bool editorActive = mEditorManager && mEditorManager->activeEditor();
    for (QAction *action : {mGotoLineAction, mFindAction, mFindNextAction, mFindPreviousAction, mJumpToIdentifierAction})
        if (action)
            action->setEnabled(editorActive);
    if (mFindInFilesAction)
        mFindInFilesAction->setEnabled(mSessionRunning);
    if (mSwitchHeaderSourceAction) {
        const QString paired = activePairedFilePath();
        mSwitchHeaderSourceAction->setEnabled(mSessionRunning && editorActive && !paired.isEmpty());
        mSwitchHeaderSourceAction->setIcon(fileTypeIcon(paired, false));
    }
}

// An empty result stands for no active editor as well as for an editor without a paired file; the
// caller treats both alike.
QString MainGUI::activePairedFilePath() const
{
    CodeEditor *editor = mEditorManager ? mEditorManager->activeEditor() : nullptr;
    return editor ? editor->getPairedFile() : QString();
}

// The index is handed over as it is at this moment, so it must be set up first. Until this has
// run, menuFindInFiles and findInFiles do nothing.
void MainGUI::createFindInFilesDialog()
{
    mFindInFilesDialog = new FindInFilesDialog(mProjectFilesIndex, mainWindow());
    connect(mFindInFilesDialog, &FindInFilesDialog::jumpTo, this,
            [this](const QString &file, int line) { jumpTo(file, line); });
    connect(mFindInFilesDialog, &FindInFilesDialog::launchAssistant, this, &MainGUI::launchAssistantAutoParent);
    // Closing hides the dialog, so the next request finds it hidden and resets it before showing
    // it.
    connect(this, &MainGUI::sessionTerminating, mFindInFilesDialog, &QWidget::close);
}

void MainGUI::createGotoLineDialog()
{
    mGotoLine = new GotoLine(mainWindow(), nullptr, QStringLiteral("Goto Line"), QStringLiteral("&Go"));
    connect(mGotoLine, &GotoLine::gotoLine, this, [this](int line) { jumpTo(line); });
    connect(this, &MainGUI::sessionTerminating, mGotoLine, &GotoLine::clear);
}

void MainGUI::menuFind()
{
    Scrivel::FindSystem *find = Scrivel::FindSystem::instance();
    QWidget *focus = QApplication::focusWidget();
    QWidget *bar = find->findToolBarWidget();
    if (focus && bar && (focus == bar || bar->isAncestorOf(focus))) {
        // Asked again from the find bar itself: the bar keeps its text.
        find->openFindToolBar(true);
        return;
    }
    // The widgets from the focused one outwards may offer a search text
    // (a variable view its current expression); a code editor among them
    // is where the search runs.
    QString text;
    CodeEditor *editor = nullptr;
    for (QWidget *widget = focus && focus->parentWidget() ? focus : nullptr; widget && !widget->isWindow();
         widget = widget->parentWidget()) {
        // Meeting an editor ends the walk: text offered by widgets inside it is kept, and nothing
        // further out is asked.
        if ((editor = qobject_cast<CodeEditor *>(widget)))
            break;
        // Each non-empty answer replaces the one before, so where nested views both offer an
        // expression the outer one's wins.
        const QString selected = selectedExpression(widget);
        if (!selected.isEmpty())
            text = selected;
    }
    // With the focus outside any editor, say in a variable view, the view's expression is searched
    // for in the active editor.
    if (!editor && mEditorManager)
        editor = mEditorManager->activeEditor();
    if (editor) {
        editor->grabFocus();
        // The find bar follows the editor's focus, which a window that is
        // not active does not pass on.
        editor->makeFindCurrent();
        // Without a text of its own the search takes the word under the
        // editor's cursor, or its selection.
        if (text.isEmpty())
            text = editor->currentWord();
    }
    // With no text from either source, the find bar keeps the one it had.
    if (!text.isEmpty())
        find->setFindText(text);
    find->openFindToolBar(true);
}

void MainGUI::menuFindNext()
{
    // The argument is the direction: false goes forward, true in menuFindPrevious goes back.
    Scrivel::FindSystem::instance()->find(false);
}

void MainGUI::menuFindPrevious()
{
    Scrivel::FindSystem::instance()->find(true);
}

void MainGUI::menuFindInFiles()
{
    if (!mFindInFilesDialog)
        return;
    // A dialog that is already open keeps what the user has entered; just a hidden one starts
    // afresh. The reset comes before the word is filled in, so it cannot wipe it.
    if (mFindInFilesDialog->isHidden())
        mFindInFilesDialog->reset();
    QComboBox *search = mFindInFilesDialog->searchComboBox();
    if (CodeEditor *editor = mEditorManager ? mEditorManager->activeEditor() : nullptr) {
        const QString word = editor->currentWord();
        if (!word.isEmpty())
            search->setEditText(word);
    }
    mFindInFilesDialog->show();
    mFindInFilesDialog->raise();
    search->setFocus(Qt::OtherFocusReason);
    // With the whole text selected, the first key typed replaces the suggested word. A combo box
    // that is not editable has no line edit, hence the test.
    if (QLineEdit *edit = search->lineEdit())
        edit->selectAll();
}

// Unlike menuFindInFiles this starts searching for the given text at once, without waiting for the
// user to confirm it.
void MainGUI::findInFiles(const QString &text)
{
    if (!mFindInFilesDialog)
        return;
    if (mFindInFilesDialog->isHidden())
        mFindInFilesDialog->reset();
    mFindInFilesDialog->startSearchForString(text);
    mFindInFilesDialog->show();
    mFindInFilesDialog->raise();
    mFindInFilesDialog->searchComboBox()->setFocus(Qt::OtherFocusReason);
}

void MainGUI::menuGoto()
{
    if (mGotoLine)
        mGotoLine->showAndRaise(0);
}

// The editor is looked up again here, since the action's enabled state dates from the last update
// and the editor may have gone since.
void MainGUI::jumpToIdentifierUnderCursor()
{
    if (CodeEditor *editor = mEditorManager ? mEditorManager->activeEditor() : nullptr)
        editor->jumpToIdentifierUnderCursor();
}

void MainGUI::openPairedFile()
{
    if (CodeEditor *editor = mEditorManager ? mEditorManager->activeEditor() : nullptr)
        editor->openPairedFile();
}

// Can be called any number of times: the label is made once, and starts hidden until
// setViModeEnabled shows it.
void MainGUI::createViCommandLabel()
{
    if (mViCommandLabel)
        return;
    mViCommandLabel = new QLabel(mainWindow());
    mViCommandLabel->setObjectName(QStringLiteral("ViCommandLabel"));
    mainWindow()->statusBar()->addWidget(mViCommandLabel);
    mViCommandLabel->hide();
    if (auto *shell = qobject_cast<MainWindow *>(mainWindow()))
        shell->setMessageAreaWidget(mViCommandLabel);
}

void MainGUI::updateFakeVimCommandBuffer(const QString &contents, int cursorPos)
{
    createViCommandLabel();
    QString text = contents;
    // -1 means no cursor is drawn. Other positions are clamped to the text: with contents "abc", 1
    // puts the mark after "a", while 9 becomes 3 and puts it at the end.
    if (cursorPos != -1)
        text.insert(qBound(0, cursorPos, text.size()), QChar(0x2759));
    mViCommandLabel->setText(QStringLiteral("  ") + text);
    // QStatusBar hides widgets added with addWidget while a temporary message is showing, so the
    // message must go for the command line to be seen.
    mainWindow()->statusBar()->clearMessage();
}

void MainGUI::fakeVimCommand() {}

void MainGUI::setViModeEnabled(bool enabled)
{
    namespace vi = Scrivel::FakeVim;
    Scrivel::FindSystem::instance()->setUseFakeVim(enabled);
    if (enabled) {
        // The handler's own switches that the editors rely on while vi mode
        // is on.
        // Shown before the message is cleared for it, so that the standing
        // message does not come back over it.
        createViCommandLabel();
        mViCommandLabel->show();
        updateFakeVimCommandBuffer(QString(), -1);
        // Set on entering vi mode and not taken back on leaving it.
        for (int code : {1, 3, 11, 10})
            vi::setViSetting(code, true);
    } else if (mViCommandLabel) {
        mViCommandLabel->hide();
    }
    if (mViCommandShortcut)
        mViCommandShortcut->setEnabled(enabled);
    // Comes last, so that the label and the switches are in place when the mode itself turns on.
    vi::setViSetting(vi::ViModeOn, enabled);
}

// One environment variable is both the switch and the value: it has to count as enabled and also
// name a colour QColor understands, or the window keeps its usual look.
void MainGUI::applyAltColourScheme()
{
    const QByteArray name = envSwitchName("ALT_COLOUR_SCHEME");
    if (!envIsEnabled(name.constData()))
        return;
    QColor colour;
    colour.setNamedColor(envString(name.constData()));
    if (!colour.isValid())
        return;
    QMenuBar *menuBar = mainWindow()->menuBar();
    QPalette palette = menuBar->palette();
    palette.setBrush(QPalette::All, menuBar->backgroundRole(), QBrush(colour));
    menuBar->setPalette(palette);
    // Lightness runs from 0 to 255. Pure blue, at about 127, gets white menu text; a pale yellow
    // such as #ffffcc, at about 229, keeps the default text colour.
    if (colour.lightness() < 205)
        menuBar->setStyleSheet(QStringLiteral("color: white"));
    mainWindow()->statusBar()->setStyleSheet(
        QStringLiteral("color: rgb(%1,%2,%3)").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
}

// Playing comes before busy, and a count of zero is left out. With busyCount 1, runningCount 3 and
// the default words the result is "3 processes playing, 1 process busy"; with both zero it is
// empty.
QString MainGUI::activityText(int busyCount, int runningCount)
{
    const auto counted = [](int count) {
        MainGUIServices *shared = services();
        // The services may supply their own word for processes; without services, or with an empty
        // answer, the translated default is used.
        QString word = shared ? shared->processesTerm(count > 1) : QString();
        if (word.isEmpty())
            word = count > 1 ? tr("processes") : tr("process");
        return tr("%1 %2").arg(count).arg(word);
    };
    QString text;
    if (runningCount > 0)
        text = tr("%1 playing").arg(counted(runningCount));
    if (busyCount > 0) {
        if (!text.isEmpty())
            text += tr(", ");
        text += tr("%1 busy").arg(counted(busyCount));
    }
    return text;
}

void MainGUI::onBusyCountUpdate(int busyCount, int runningCount, int pausedCount)
{
    Q_UNUSED(pausedCount);
    // With nothing busy or playing the label keeps its text, since activityText would give an
    // empty string.
    if ((busyCount > 0 || runningCount > 0) && mIdleLabel)
        mIdleLabel->setText(activityText(busyCount, runningCount));
    // Runs at each update that leaves at least one process not busy, not just at the change: of 8
    // processes, 7 busy calls it and 8 busy does not.
    if (busyCount < processTotal())
        onAnyIdle();
}
