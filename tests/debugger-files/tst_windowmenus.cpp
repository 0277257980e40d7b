// The debugger window's File, Tools and Window menus as the session state
// changes, the layout reset, the line actions and comparisons, and the
// session and breakpoint dialogs it opens.

#include "debuggerwindow.h"
#include "kyrguitesting.h"
#include "modelsession.h"

#include "app/services.h"
#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/views/addbreakpointdialog.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/control/coredialog.h"
#include "debugger/gui/filemenu.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/variables/cpcactor.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/variablemodel.h"
#include "gui/featuredockwidget.h"
#include "gui/mainwindow.h"
#include "gui/morphable.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/toggleaction.h"
#include "portal/localportal.h"
#include "portal/portal.h"
#include "modalanswers.h"
#include "testmain.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

namespace {

// Exists for its using-declaration alone, which makes the session flag of MainGUI nameable from
// outside the class. Nothing here creates a MenuGUI.
class MenuGUI : public KyrMainGUI
{
public:
    using MainGUI::mSessionStarted;
};

// Flips the flag directly, so menu states that depend on a running session can be tested without
// starting one.
void setSessionStarted(KyrMainGUI *gui, bool started)
{
    // Although named through MenuGUI, the member belongs to MainGUI, so the expression has the
    // type `bool MainGUI::*`. That is why it can be applied to the real window without a cast to
    // MenuGUI.
    bool MainGUI::*member = &MenuGUI::mSessionStarted;
    gui->*member = started;
}

// Keeps the order of `actions`, so a comparison with an expected list also checks the order of the
// menu entries.
QStringList enabledTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        if (action->isEnabled())
            texts << action->text();
    return texts;
}

// True for an empty list whatever `enabled` is, so a passing check says nothing about whether the
// list has entries.
bool allEnabled(const QList<QAction *> &actions, bool enabled)
{
    for (const QAction *action : actions)
        if (action->isEnabled() != enabled)
            return false;
    return true;
}

// Pauses need nothing of the user while no process runs.
QList<AddBreakpointDialog *> openAddDialogs()
{
    // findChildren() searches the whole object tree and includes hidden dialogs. A dialog that a
    // test left behind is therefore counted until it is deleted.
    return MainWindow::instance()->findChildren<AddBreakpointDialog *>();
}

// A portal whose side keeps the suite's programs under a folder of its own.
class FarSidePortal : public LocalPortal
{
public:
    // m_installDirectory is set before the body runs, so an installDirectory() call made during
    // initObjects() already gets the path.
    explicit FarSidePortal(const QString &installDirectory) : m_installDirectory(installDirectory) { initObjects(); }
    QString installDirectory() override { return m_installDirectory; }

private:
    QString m_installDirectory;
};

// The title and text of the box Manual Launch's Help shows over `portal`.
QPair<QString, QString> manualLaunchHelp(KyrMainGUI *gui, Portal *portal)
{
    // The portal belongs to the caller and is installed for the length of this call. Both ways out
    // set it back to nullptr, because the callers pass portals that live on their stack.
    Portal::setRemotePortal(portal, false);
    gui->showManualLaunchDialog();
    QWidget *run = gui->runDialog();
    QPair<QString, QString> shown;
    // Without a visible run dialog there is no Help button to press. The pair of empty strings
    // then makes the caller's comparison fail instead of crashing here.
    if (!run || !run->isVisible()) {
        Portal::setRemotePortal(nullptr, false);
        return shown;
    }
    // Has to be set up before the click. `shown` is returned without any further waiting, so the
    // box must appear and be read while click() is still running.
    whenChildShown<QMessageBox>(run, [&](QMessageBox *box) {
        shown.first = box->windowTitle();
        shown.second = box->text();
    });
    run->findChild<QPushButton *>(QStringLiteral("helpPushButton"))->click();
    run->hide();
    Portal::setRemotePortal(nullptr, false);
    return shown;
}

} // namespace

class TestWindowMenus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void fileMenuFollowsTheSession();
    void fileMenuInAttachAndExpressModes();
    void toolsMenuStates_data();
    void toolsMenuStates();
    void windowMenuOnTheStartPage();
    void resetLayoutKeepsTheDocksAsTheyWere();
    void tracepointAtLine();
    void toggleBreakpoint();
    void comparisons();
    void upFrameStopsAtTheOutermostFrame();
    void addBreakpointDialogs();
    void addWatchpointTakesTheSelectedLocal();
    void sessionDialogs();
    void manualLaunchHelpNamesTheClientOfThePortalsSide();
    void coreModeChangesTheDocksOnce();
    void closingSavesTheLayoutOfAnInteractiveRun();

private:
    // Members are destroyed in reverse order, so the session and the configuration go before the
    // temporary home they were set up around.
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    std::unique_ptr<ModelSession> m_session;
    // Not owned. It is set anew by init() for each test and cleared by cleanup(); the last test
    // also replaces it halfway when it restarts the window.
    KyrMainGUI *m_gui = nullptr;
    // Tells whether the new-session entries can be expected to be enabled. The File menu checks
    // compare with this value, so they hold whether or not the portal supports the tool.
    bool m_toolSupported = false;
};

void TestWindowMenus::initTestCase()
{
    // The home must exist first, as both the window's preparation and the configuration are given
    // its path.
    m_home = std::make_unique<TemporaryHome>();
    DebuggerWindow::prepare(m_home->path());
    m_config = DebuggerWindow::homeConfig(m_home->path());
}

void TestWindowMenus::cleanupTestCase()
{
    m_config.reset();
}

void TestWindowMenus::init()
{
    m_gui = DebuggerWindow::start();
    QVERIFY(m_gui && m_gui->debuggerFileMenu());
    m_session = std::make_unique<ModelSession>(4, true);
    Portal *portal = Portal::instance();
    // A missing portal counts as no support, and the new-session entries are then expected to stay
    // disabled.
    m_toolSupported = portal && portal->isToolSupported(QStringLiteral("kyr"));
    // The focus mode is shared static state that cleanup() leaves alone.
    // windowMenuOnTheStartPage() sets it to 1, so it is put back here before the next test.
    Morphable::setFocusMode(0);
}

void TestWindowMenus::cleanup()
{
    // A failed check returns from a test at once and can leave its dialog open. These are deleted
    // before the window is stopped, because openAddDialogs() finds them through the MainWindow
    // instance.
    for (AddBreakpointDialog *dialog : openAddDialogs())
        delete dialog;
    // These modes are static and would carry over into the next test, above all when a failed
    // check ended this one early.
    Morphable::setMultiProcess(false);
    Morphable::setSingleProcessMode(false);
    Morphable::setCoreMode(false);
    // Attach, express and manual launch modes and the attach list change what the File menu offers
    // or how the run dialog opens, so the next test has to start without them.
    if (KyrConfig *config = KyrConfig::instance()) {
        config->setAttachModeEnabled(false);
        config->setExpressLaunchMode(false);
        config->setManualLaunchModeEnabled(false);
        config->setEntireJobAttachList({});
    }
    // The window is stopped while the model session still exists. The pointer is cleared
    // afterwards so that nothing uses the stopped window through it.
    DebuggerWindow::stop();
    m_session.reset();
    m_gui = nullptr;
}

void TestWindowMenus::fileMenuFollowsTheSession()
{
    FileMenu *menu = m_gui->debuggerFileMenu();
    // The same action objects are checked through the whole test, so the menu has to update its
    // entries in place and not build new ones on a state change.
    const QList<QAction *> fresh = menu->newSessionActions();
    QCOMPARE(menu->newSessionMenu()->objectName(), QStringLiteral("NewMenu"));
    QCOMPARE(menu->newSessionMenu()->title(), QStringLiteral("&New Session..."));
    const QStringList always = {QStringLiteral("&Load Session..."), QStringLiteral("O&ptions..."),
                                QStringLiteral("&Import Configuration File..."), QStringLiteral("&Quit")};
    for (const QString &text : always)
        QVERIFY2(enabledTexts(menu->menu()->actions()).contains(text), qPrintable(text));
    // These four need a session to act on, so they start disabled and must be disabled again after
    // sessionFinished().
    const QList<QAction *> sessionEntries = {menu->saveSessionAction(), menu->restartSessionAction(),
                                             menu->endSessionAction(), menu->changeAttachedAction()};
    QVERIFY(allEnabled(sessionEntries, false));
    QVERIFY(allEnabled(fresh, m_toolSupported));

    // A start in progress, then a session that ends before its start-up
    // completed: the new-session entries come back.
    menu->sessionInitiating();
    QVERIFY(allEnabled(fresh, false));
    menu->sessionFinished();
    QVERIFY(allEnabled(fresh, m_toolSupported));

    // The full start: initiating disables the new-session entries, and started gives them back
    // together with save, end and restart. Changing the attached processes stays disabled, since
    // this session was not attached.
    menu->sessionInitiating();
    menu->sessionStarted();
    QVERIFY(menu->saveSessionAction()->isEnabled());
    QVERIFY(menu->endSessionAction()->isEnabled());
    QVERIFY(menu->restartSessionAction()->isEnabled());
    QVERIFY(!menu->changeAttachedAction()->isEnabled());
    QVERIFY(allEnabled(fresh, m_toolSupported));

    // While the run dialog is open none of them can be chosen.
    menu->runDialogShowing();
    QVERIFY(allEnabled(fresh, false));
    // Hiding the dialog has to bring the entries back while the session is still running, not just
    // once it has finished.
    menu->runDialogHiding();
    QVERIFY(allEnabled(fresh, m_toolSupported));

    menu->sessionFinished();
    QVERIFY(allEnabled(sessionEntries, false));
}

void TestWindowMenus::fileMenuInAttachAndExpressModes()
{
    FileMenu *menu = m_gui->debuggerFileMenu();
    KyrConfig *config = KyrConfig::instance();
    QVERIFY(config);
    // An attached session cannot be restarted from the menu. With an empty attach list there is
    // also nothing to change, so that entry stays disabled at first.
    config->setAttachModeEnabled(true);
    menu->sessionStarted();
    QVERIFY(!menu->restartSessionAction()->isEnabled());
    QVERIFY(!menu->changeAttachedAction()->isEnabled());
    // One default entry is enough to make the list non-empty. sessionStarted() is called again so
    // that the menu works out its states with the new list.
    config->setEntireJobAttachList(AttachList{ProcTableEntry()});
    menu->sessionStarted();
    QVERIFY(menu->changeAttachedAction()->isEnabled());

    menu->sessionFinished();
    config->setAttachModeEnabled(false);
    // Express launch overrides the usual states of a running session: it can be neither ended nor
    // followed by a new one from the menu, even where the tool is supported.
    config->setExpressLaunchMode(true);
    menu->sessionStarted();
    QVERIFY(!menu->endSessionAction()->isEnabled());
    QVERIFY(allEnabled(menu->newSessionActions(), false));
}

void TestWindowMenus::toolsMenuStates_data()
{
    QTest::addColumn<bool>("startPage");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<bool>("single");
    // Holds the texts of the enabled entries in menu order, because enabledTexts() keeps that
    // order and the lists are compared as a whole.
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<bool>("queuesVisible");
    const QString arrays = QStringLiteral("&Multi-Dimensional Array Viewer");
    const QString details = QStringLiteral("P&rocess Details");
    const QString queues = QStringLiteral("Message &Queues");
    const QString processes = QStringLiteral("Cross-&Process Comparison");
    const QString threads = QStringLiteral("Cross-&Thread Comparison");
    const QString logbook = QStringLiteral("Open &Logbook");
    const QString disassemble = QStringLiteral("&Disassemble");
    // The session is active and multi-process here, yet just the logbook is enabled: the start
    // page outranks the session state.
    QTest::newRow("start page") << true << true << true << false << QStringList{logbook} << true;
    QTest::newRow("no session") << false << false << true << false << QStringList{logbook} << true;
    QTest::newRow("multi-process")
        << false << true << true << false
        << QStringList{arrays, details, queues, processes, threads, logbook, disassemble} << true;
    // Both `multi` and `single` are true, which shows that single process mode wins. The queues
    // entry is hidden and the process comparison disabled, while the thread comparison stays
    // available.
    QTest::newRow("single process mode") << false << true << true << true
                                         << QStringList{arrays, details, threads, logbook, disassemble} << false;
}

void TestWindowMenus::toolsMenuStates()
{
    QFETCH(bool, startPage);
    QFETCH(bool, active);
    QFETCH(bool, multi);
    QFETCH(bool, single);
    QFETCH(QStringList, enabled);
    QFETCH(bool, queuesVisible);
    // Page 0 of the stack is the start page and page 1 the session's.
    m_gui->welcomeStack()->setCurrentIndex(startPage ? 0 : 1);
    setSessionStarted(m_gui, active);
    Morphable::setMultiProcess(multi);
    Morphable::setSingleProcessMode(single);
    // The states are worked out when the menu is about to open, so the slot has to run after the
    // modes are set and before the actions are read.
    m_gui->toolsMenuAboutToShow();
    const QList<QAction *> tools = m_gui->toolsActions();
    QCOMPARE(enabledTexts(tools), enabled);
    // Visibility needs a check of its own, since a missing text in the enabled list does not tell
    // a hidden entry from a disabled one.
    QCOMPARE(tools.at(2)->isVisible(), queuesVisible);
    // The comparison across processes stays in the menu, disabled.
    QVERIFY(tools.at(5)->isVisible());
}

void TestWindowMenus::windowMenuOnTheStartPage()
{
    // Session, process count and focus mode are all set in favour of the entries, which leaves the
    // start page as the reason for them to be disabled.
    setSessionStarted(m_gui, true);
    Morphable::setMultiProcess(true);
    Morphable::setFocusMode(1);
    m_gui->welcomeStack()->setCurrentIndex(0);
    m_gui->windowMenuAboutToShow();
    for (ToggleAction *toggle : m_gui->windowToggles())
        QVERIFY2(!toggle->isEnabled(), qPrintable(toggle->text()));
    QVERIFY(!m_gui->focusControlsAction()->isEnabled());

    m_gui->welcomeStack()->setCurrentIndex(1);
    m_gui->windowMenuAboutToShow();
    const QList<ToggleAction *> toggles = m_gui->windowToggles();
    // A sample of the toggles that a multi-process session enables. Index 3 appears again in the
    // core file check below, so it is seen to change from enabled to disabled.
    for (int index : {0, 1, 3, 8, 17, 18})
        QVERIFY2(toggles.at(index)->isEnabled(), qPrintable(toggles.at(index)->text()));
    // Core files: no breakpoints, no logbook, no focus controls.
    Morphable::setCoreMode(true);
    m_gui->windowMenuAboutToShow();
    for (int index : {3, 4, 5, 6, 7})
        QVERIFY2(!toggles.at(index)->isEnabled(), qPrintable(toggles.at(index)->text()));
    // Core mode hides the focus controls entry, whereas the start page merely disabled it.
    QVERIFY(!m_gui->focusControlsAction()->isVisible());
}

void TestWindowMenus::resetLayoutKeepsTheDocksAsTheyWere()
{
    QMainWindow *window = m_gui->mainWindow();
    QVERIFY(window && m_gui->groupDockWindow());
    // A child widget counts as visible only if its parents are shown too, so without this the
    // second half of the test could not pass.
    window->show();
    m_gui->welcomeStack()->setCurrentIndex(1);
    KyrGroupDockWindow *groups = m_gui->groupDockWindow();
    // A title other than the dock's default, so that a reset which put the default back would be
    // noticed.
    const QString title = QStringLiteral("Groups of job 7");
    groups->setWindowTitle(title);
    groups->setVisible(false);
    m_gui->resetWindowLayout();
    QVERIFY(!groups->isVisible());
    QCOMPARE(groups->windowTitle(), title);
    // The same reset with the dock shown. Together the two halves prove that the reset keeps the
    // state it finds and does not force either one.
    groups->setVisible(true);
    m_gui->resetWindowLayout();
    QVERIFY(groups->isVisible());
    window->hide();
}

void TestWindowMenus::tracepointAtLine()
{
    BreakpointModel *model = m_gui->breakpointModel();
    // No file and no editor: nothing is added, nothing sent.
    m_gui->tracepointAtLine(5, QString(), {QStringLiteral("x")});
    // Settling first matters for a check that nothing happened: an addition or a message that
    // comes late would otherwise be missed.
    ModelSession::settle();
    QVERIFY(model->breakpoints().isEmpty());
    QVERIFY(m_session->far->sent.isEmpty());

    m_gui->tracepointAtLine(5, QStringLiteral("main.c"), {QStringLiteral("x"), QStringLiteral("y")});
    ModelSession::settle();
    QCOMPARE(model->breakpoints().size(), 1);
    Breakpoint *tracepoint = model->breakpoints().first();
    // Type 2 is a tracepoint, the same number that showAddBreakpointDialog() takes for one.
    QCOMPARE(tracepoint->type(), 2);
    QCOMPARE(tracepoint->line(), 5);
    QCOMPARE(tracepoint->variables(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    QVERIFY2(m_session->sentNames().contains(QStringLiteral("add tracepoint")),
             qPrintable(m_session->sentNames().join(QLatin1Char(','))));
}

void TestWindowMenus::toggleBreakpoint()
{
    BreakpointModel *model = m_gui->breakpointModel();
    // Starts out enabled, so the first toggle turns it off and the second turns it on again.
    Breakpoint *breakpoint = Breakpoint::createBreakpoint(QStringLiteral("main.c"), 3, QString(), 0, false, true);
    model->insertBreakpoint(breakpoint, false);
    m_gui->toggleBreakpoint(breakpoint->id());
    QVERIFY(!breakpoint->isEnabled());
    m_gui->toggleBreakpoint(breakpoint->id());
    QVERIFY(breakpoint->isEnabled());
    // No breakpoint in the model has this id. The call must be ignored, leaving the existing one
    // enabled.
    m_gui->toggleBreakpoint(breakpoint->id() + 100);
    QVERIFY(breakpoint->isEnabled());
}

void TestWindowMenus::comparisons()
{
    CPCActor *actor = m_gui->cpcActor();
    QVERIFY(actor);
    // Across processes needs several of them.
    Morphable::setMultiProcess(false);
    // The actor is returned even when the request is refused, so the return value does not show
    // success. The hidden window and the empty expression do.
    QCOMPARE(m_gui->sendExpressionToCPC(QStringLiteral("a[i]")), actor);
    QVERIFY(!actor->isVisible());
    QVERIFY(actor->expressionText().isEmpty());

    Morphable::setMultiProcess(true);
    // Mode 1 compares threads and mode 0 processes. One actor serves both, so each request has to
    // switch the mode as well as the expression.
    QCOMPARE(m_gui->sendExpressionToCTC(QStringLiteral("tid")), actor);
    QVERIFY(actor->isVisible());
    QCOMPARE(actor->mode(), 1);
    QCOMPARE(actor->expressionText(), QStringLiteral("tid"));
    // The window comparing threads switches to processes instead of going.
    m_gui->toggleCPC();
    QVERIFY(actor->isVisible());
    QCOMPARE(actor->mode(), 0);
    // Now the window already compares processes, so the same toggle closes it.
    m_gui->toggleCPC();
    QVERIFY(!actor->isVisible());
    QCOMPARE(m_gui->sendExpressionToCPC(QStringLiteral("a[i]")), actor);
    QVERIFY(actor->isVisible());
    QCOMPARE(actor->mode(), 0);
    QCOMPARE(actor->expressionText(), QStringLiteral("a[i]"));
    actor->hide();
}

void TestWindowMenus::upFrameStopsAtTheOutermostFrame()
{
    RecordingViews views;
    KyrSessionViews *before = m_gui->sessionViews();
    m_gui->setSessionViews(&views);
    setSessionStarted(m_gui, true);
    // Three frames have the rows 0 to 2, with callers at the higher numbers. From row 1 the first
    // call selects row 2; the second finds no row beyond it and sets nothing, so the record still
    // holds the single 2.
    views.stackRows = 3;
    views.currentRow = 1;
    m_gui->upFrame();
    QCOMPARE(views.rowsSet, QList<int>{2});
    m_gui->upFrame();
    QCOMPARE(views.rowsSet, QList<int>{2});
    // The window gets its own views back because `views` lives no longer than this function.
    m_gui->setSessionViews(before);
}

void TestWindowMenus::addBreakpointDialogs()
{
    // Type 1 is the watchpoint and 2 the tracepoint. Each dialog is deleted at the end of its
    // round, as the next round expects to find exactly one.
    for (int type : {0, 1, 2}) {
        m_gui->showAddBreakpointDialog(type);
        const QList<AddBreakpointDialog *> dialogs = openAddDialogs();
        QCOMPARE(dialogs.size(), 1);
        AddBreakpointDialog *dialog = dialogs.first();
        QCOMPARE(dialog->type(), type);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
        // Its help requests reach the window.
        QVERIFY(disconnect(dialog, &AddBreakpointDialog::launchAssistant, m_gui, nullptr));
        // Without an open source file nothing is prefilled.
        QVERIFY(dialog->findChild<QLineEdit *>(QStringLiteral("fileLineEdit"))->text().isEmpty());
        delete dialog;
    }

    // With a source file open: its place, never for a watchpoint.
    const QString source = m_home->path() + QStringLiteral("/work.c");
    QVERIFY(writeFile(source, QByteArray("int x;\n").repeated(10)));
    // Opens a dialog, reads its place and deletes it again. The result is "file:line", an empty
    // string when no file is filled in, or "?" when there is not exactly one dialog, so a failure
    // cannot pass for an empty field.
    const auto prefilled = [this](int type) {
        m_gui->showAddBreakpointDialog(type);
        const QList<AddBreakpointDialog *> dialogs = openAddDialogs();
        QString text = QStringLiteral("?");
        if (dialogs.size() == 1) {
            const QString file = dialogs.first()->findChild<QLineEdit *>(QStringLiteral("fileLineEdit"))->text();
            const int line = dialogs.first()->findChild<QSpinBox *>(QStringLiteral("lineNumberSpinBox"))->value();
            text = file.isEmpty() ? QString() : QStringLiteral("%1:%2").arg(file).arg(line);
        }
        qDeleteAll(dialogs);
        return text;
    };
    m_gui->jumpTo(source, 5, 0, false);
    QVERIFY(m_gui->editorManager()->getActiveEditor());
    QCOMPARE(prefilled(0), source + QStringLiteral(":5"));
    QCOMPARE(prefilled(2), source + QStringLiteral(":5"));
    QCOMPARE(prefilled(1), QString());
    // Moving within the open file must show in the next dialog, so the line has to be read each
    // time one is opened and not once per file.
    m_gui->jumpTo(source, 1, 0, false);
    QCOMPARE(prefilled(0), source + QStringLiteral(":1"));
}

// Add Watchpoint with an argument or local selected in the Locals view
// watches it, its text selected so that typing replaces it; with none
// selected the expression is left to the user.
void TestWindowMenus::addWatchpointTakesTheSelectedLocal()
{
    KyrLocalsView *locals = m_gui->localsView();
    QVERIFY(locals && locals->variableModel());
    // Puts one row into the model, so row 0 is the local to select later.
    locals->variableModel()->appendExpression(QStringLiteral("total"));
    const QModelIndex row = locals->variableModel()->index(0, 0);
    QVERIFY(row.isValid());
    // The Watchpoints view's own "Add Watchpoint..." entry, where the user
    // asks for the dialog.
    KyrBreakpointView *watchpoints = m_gui->watchpointView();
    QVERIFY(watchpoints);
    // Takes the path a user takes: it builds the context menu for no particular row (-1), triggers
    // its Add entry and reads the expression field of the dialog that opens.
    const auto opened = [watchpoints] {
        QAction *add = nullptr;
        for (QAction *action : watchpoints->buildContextMenu(-1)->actions())
            if (action->text().startsWith(QLatin1String("&Add ")))
                add = action;
        if (!add)
            return QStringLiteral("no Add entry");
        add->trigger();
        const QList<AddBreakpointDialog *> dialogs = openAddDialogs();
        QLineEdit *expression =
            dialogs.size() == 1 ? dialogs.first()->findChild<QLineEdit *>(QStringLiteral("expressionLineEdit")) : nullptr;
        // Returns the text alone only when the whole of it is selected; otherwise a prefix makes
        // the comparison fail. An empty field has an empty selection, so it counts as matching and
        // gives an empty string.
        const QString shown = !expression ? QStringLiteral("?")
            : expression->selectedText() == expression->text() ? expression->text()
                                                               : QStringLiteral("not selected: ") + expression->text();
        qDeleteAll(dialogs);
        return shown;
    };
    // The local is already in the model but not selected, so its mere presence must not fill in
    // the dialog.
    QCOMPARE(opened(), QString());
    locals->setCurrentIndex(row);
    // Checks that making the row current also selected it, because the next step relies on the
    // selection.
    QVERIFY(locals->selectionModel()->isSelected(row));
    QCOMPARE(opened(), QStringLiteral("total"));
    // Clears the selection but leaves the current index where it is. The empty result that follows
    // shows that the selection decides, not the current row.
    locals->selectionModel()->clearSelection();
    QCOMPARE(opened(), QString());
}

void TestWindowMenus::sessionDialogs()
{
    KyrConfig *config = KyrConfig::instance();
    QVERIFY(config && m_gui->runDialog());
    m_gui->showManualLaunchDialog();
    QVERIFY(config->manualLaunchModeEnabled());
    QVERIFY(m_gui->runDialog()->isVisible());
    // Called with the manual launch dialog still open. The same run dialog serves both, so the
    // normal launch has to switch the manual mode off again.
    m_gui->showKyrRunDialog();
    QVERIFY(!config->manualLaunchModeEnabled());
    QVERIFY(m_gui->runDialog()->isVisible());
    m_gui->runDialog()->hide();

    // Several core files are stored in one string with "::" between them; the dialog has to split
    // it into the two paths.
    config->setCoreFile(QStringLiteral("/cores/core.1::/cores/core.3"));
    // Also read further down, where the attach dialog takes its program name from it.
    config->setApplicationPath(QStringLiteral("/jobs/solver"));
    m_gui->showCoreDialog();
    QVERIFY(m_gui->coreDialog() && m_gui->coreDialog()->isVisible());
    QCOMPARE(m_gui->coreDialog()->coreFiles(),
             (QStringList{QStringLiteral("/cores/core.1"), QStringLiteral("/cores/core.3")}));
    m_gui->coreDialog()->hide();

    // The attach dialog offers the processes of the configured program.
    m_gui->showAttachDialog();
    QVERIFY(m_gui->attachDialog() && m_gui->attachDialog()->isVisible());
    QCOMPARE(m_gui->attachDialog()->appName(), QStringLiteral("/jobs/solver"));
    m_gui->attachDialog()->hide();
}

// Manual Launch's Help gives the command line to start each program with:
// the client program of the installation on the side the session runs on,
// and says so where that side holds no such program.
void TestWindowMenus::manualLaunchHelpNamesTheClientOfThePortalsSide()
{
    // The ampersand in the path is deliberate. The help is rich text, so the path has to appear in
    // it as "r&amp;d".
    FarSidePortal far(QStringLiteral("/opt/r&d/corveth"));
    const auto [title, text] = manualLaunchHelp(m_gui, &far);
    QCOMPARE(title, QStringLiteral("Manual Launch Help"));
    QVERIFY2(text.startsWith(QLatin1String("The Manual Launch feature allows you to debug multi-process")),
             qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("the <tt>corveth-client</tt> command")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("show up as a new process in the %1 window.")
                               .arg(DebuggerTool::instance()->productName())),
             qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("<br><br><tt>/opt/r&amp;d/corveth/bin/corveth-client PROGRAM</tt><br><br>"
                                         "Replace <tt>PROGRAM</tt> with the path to your program.")),
             qPrintable(text));
    // No client exists under this made-up folder, so the help must end with the note, which names
    // the full path and the host.
    QVERIFY2(text.endsWith(QLatin1String("they will be added to your debugging session.<br><br>Note: "
                                         "<tt>/opt/r&amp;d/corveth/bin/corveth-client</tt> does not exist on "
                                         "localhost.")),
             qPrintable(text));

    // A side that holds the client gets the help alone.
    const QTemporaryDir installation;
    QVERIFY(installation.isValid());
    // An installation with just the client file in its bin folder is enough for the note to go
    // away. The folder is removed when `installation` goes out of scope.
    QVERIFY(writeFile(installation.filePath(QStringLiteral("bin/corveth-client")), QByteArray("#!/bin/sh\n")));
    FarSidePortal installed(installation.path());
    const QString helped = manualLaunchHelp(m_gui, &installed).second;
    QVERIFY2(helped.contains(QStringLiteral("<tt>%1/bin/corveth-client PROGRAM</tt>").arg(installation.path())),
             qPrintable(helped));
    // Checking the end of the text shows that no note follows the last sentence of the help.
    QVERIFY2(helped.endsWith(QLatin1String("they will be added to your debugging session.")), qPrintable(helped));
}

void TestWindowMenus::coreModeChangesTheDocksOnce()
{
    MainWindow *window = MainWindow::instance();
    FeatureDockWidget *breakpoints = m_gui->breakpointDock();
    QVERIFY(window && breakpoints);
    // The first switch to core mode hides the dock. Later calls may act on a change of mode only,
    // or they would undo what the user has chosen since.
    m_gui->morphCoreMode(true);
    QVERIFY(!window->wantedVisibility(breakpoints));
    // The user shows it again; a repeated broadcast leaves it alone.
    window->setWidgetVisible(breakpoints, true);
    m_gui->morphCoreMode(true);
    QVERIFY(window->wantedVisibility(breakpoints));
    // Leaving core mode must not hide the dock that the user brought back.
    m_gui->morphCoreMode(false);
    QVERIFY(window->wantedVisibility(breakpoints));
}

void TestWindowMenus::closingSavesTheLayoutOfAnInteractiveRun()
{
    KyrConfig *config = KyrConfig::instance();
    QMainWindow *window = m_gui->mainWindow();
    QVERIFY(config && window && m_gui->groupDockWindow());
    // Emptied first, so that the layout read back below must come from this close.
    config->setDockWindows(QString());
    // Wider than the docks' least width (the kernel progress dock's legend
    // row is some 730 pixels on its own).
    window->resize(1200, 700);
    // A title that changed during the session; it must be replaced before the layout is saved.
    m_gui->groupDockWindow()->setWindowTitle(QStringLiteral("Groups of job 7"));
    QVERIFY(m_gui->onMainWindowAboutToClose());
    // The dock goes under the name the stored layout knows it by.
    QCOMPARE(m_gui->groupDockWindow()->windowTitle(), QStringLiteral("Process Groups"));
    QCOMPARE(config->windowSize(), QSize(1200, 700));
    // The binary window state is stored as percent-encoded text, so it has to be decoded before Qt
    // can restore it.
    const QByteArray state = QByteArray::fromPercentEncoding(config->dockWindows().toLocal8Bit());
    // The version number has to equal the one the state was saved with, otherwise restoreState()
    // refuses it and returns false.
    QVERIFY(window->restoreState(state, 310));

    // An unattended run leaves the configuration alone.
    DebuggerWindow::stop();
    // Starting again gives a new window, so the pointer must be replaced before it is used.
    m_gui = DebuggerWindow::start({QStringLiteral("corveth"), QStringLiteral("--offline")});
    QVERIFY(m_gui && m_gui->mainWindow());
    config->setDockWindows(QString());
    // A size unlike the window's 1200 by 700, so that any write to the configuration during the
    // close would show.
    config->setWindowSize(QSize(10, 10));
    m_gui->mainWindow()->resize(1200, 700);
    // The close is still allowed; an offline run differs only in leaving the stored layout and
    // size as they were.
    QVERIFY(m_gui->onMainWindowAboutToClose());
    QVERIFY(config->dockWindows().isEmpty());
    QCOMPARE(config->windowSize(), QSize(10, 10));
}

// The moc output is included at the very end because the Q_OBJECT class is defined in this source
// file and not in a header.
CORVETH_TEST_SERVICES(TestWindowMenus, registerProgramServices();)
CORVETH_TEST_MAIN(TestWindowMenus)
#include "tst_windowmenus.moc"
