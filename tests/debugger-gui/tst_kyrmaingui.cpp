// The debugger's main GUI: the one instance, the menus it adds, the
// start-up dialogs and their session states, the window layout restore,
// the objects it makes for the shared controller, the logbook comparison
// window, the memory-debugging switch-off, the profiler-in-debugger switch
// and the stop report of a fork.

#include "../gui-main/shellfixture.h"
#include "app/services.h"
#include "config/kyrconfig.h"
#include "config/kyroptionsdialog.h"
#include "debugger/gui/kyrsamplerpreloads.h"
#include "debugger/gui/breakpoints/monitors/kyrexitmonitor.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/control/coredialog.h"
#include "debugger/gui/control/pluginmanager.h"
#include "debugger/gui/control/signaldispositiondialog.h"
#include "debugger/gui/control/signaldispositionmodel.h"
#include "debugger/gui/control/signalmessagebox.h"
#include "debugger/gui/filemenu.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/logbook/logbookcomparewindow.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/logbook/logbookwidget.h"
#include "gui/logbookevent.h"
#include <QAction>
#include "debugger/gui/sessiondialogs/debuggerconfigsummary.h"
#include "debugger/gui/sessiondialogs/kyrargumentapplier.h"
#include "debugger/gui/sessiondialogs/kyrrundialog.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/featuredockwidget.h"
#include "gui/morphable.h"
#include "gui/sourceviews/gotoline.h"
#include "gui/toggleaction.h"
#include "gui/vcs/kyrversioncontrolmanager.h"
#include "gui/welcomepage.h"
#include "libs/util-gui/detailswidget.h"
#include "protocol/replies/responsefactory.h"
#include "debugger/gui/kyroutputview.h"
#include "gui/sourceviews/viewer.h"
#include "debugger/gui/kyrrun.h"
#include "modalanswers.h"
#include "scriptedlaunchside.h"
#include "testmain.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <unistd.h>

using namespace TestSupport;

namespace {

// The texts keep their ampersands and menu bar order, so one comparison with a list checks titles,
// access keys and order together.
QStringList menuBarTitles(QMainWindow *window)
{
    QStringList titles;
    for (QAction *action : window->menuBar()->actions())
        titles << action->text();
    return titles;
}

// The title is compared in full, ampersand included. The result is null when no entry matches, so
// callers check it before use.
QMenu *menuTitled(QMainWindow *window, const QString &title)
{
    for (QAction *action : window->menuBar()->actions())
        if (action->text() == title)
            return action->menu();
    return nullptr;
}

// The Control menu's entry of that object name or text.
QAction *controlEntry(KyrMainGUI *gui, const QString &nameOrText)
{
    // Without a Control menu the loop runs over an empty list, so the caller gets null, the same
    // answer as for an entry that is not there.
    QMenu *control = menuTitled(gui->mainWindow(), QStringLiteral("&Control"));
    for (QAction *action : control ? control->actions() : QList<QAction *>()) {
        if (action->objectName() == nameOrText || action->text() == nameOrText)
            return action;
    }
    return nullptr;
}

// Nothing is filtered out, so an extra separator would show up as one more entry in the compared
// list.
QStringList actionTexts(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *action : actions)
        texts << action->text();
    return texts;
}

// Gives null when the started tool's GUI is of another class, so the tests verify the pointer
// before they go on. The GUI is not the caller's to delete: cleanup() ends it with
// ShellFixture::stopTool().
KyrMainGUI *startDebugger()
{
    return qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
}

// Opens the protected helpers and state of the class to the test.
class KyrMainGUIProbe : public KyrMainGUI
{
public:
    using KyrMainGUI::applyNameColumnWidth;
    using KyrMainGUI::wantedDockVisibility;
    using KyrMainGUI::mSessionStarted;
    using KyrMainGUI::KyrMainGUI;

    // Gives the probe the two controls that updateListOfGroups() and groupSelected() fill and
    // read. Neither has a parent, so the destructor below deletes them. A second call would
    // replace the pointers and lose the first pair.
    QComboBox *addGroupControls()
    {
        mGroupComboBox = new QComboBox;
        mGroupMenu = new QMenu;
        return mGroupComboBox;
    }
    void setSessionStarted(bool started) { mSessionStarted = started; }
    QMenu *groupMenu() const { return mGroupMenu; }
    // Runs before the base class destructor, while both members can still be read. Deleting a null
    // pointer does nothing.
    ~KyrMainGUIProbe() override
    {
        delete mGroupComboBox;
        delete mGroupMenu;
    }
};

// Preloads whose start may always go on.
class TestPreloads : public KyrSamplerPreloads
{
public:
    using KyrSamplerPreloads::KyrSamplerPreloads;
    // The overrides that would do work are empty, so a test can look at how the object is made and
    // owned without preparing a launch or waiting for metric definitions.
    void update() override {}
    bool isReady() override { return true; }
    void prepareLaunch(bool, bool) override {}
    void defaultMetricDefinitionsLoaded(MetricDefinitions) override {}
};

// Has the shape KyrMainGUI::setPreloadsFactory() takes. The object name is the mark by which
// profilerInsideTheDebugger() knows that this factory made the object; the parent passed in
// becomes its owner.
KyrSamplerPreloads *makePreloads(QObject *parent)
{
    auto *preloads = new TestPreloads(parent);
    preloads->setObjectName(QStringLiteral("TestPreloads"));
    return preloads;
}

} // namespace

// Apart from groupSelection(), which builds a probe on a window of its own, the tests start the
// tool themselves, and cleanup() stops it after each test function and data row. The home
// directory and the configuration are made once and shared by the whole run, so a test that
// changes a setting must put it back or rely on cleanup() for it.
class TestKyrMainGUI : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void oneInstanceWithItsMenus();
    void windowTogglesFollowTheState_data();
    void windowTogglesFollowTheState();
    void windowMenuAboutToShow();
    void windowMenuMnemonicsDiffer();
    void controlMenuEntriesHaveKeysOfTheirOwn();
    void previousOutputIsOfferedOnlyWhenThereIsSome();
    void openingACoreLeavesTheRunDialogsProgram();
    void theRunDialogIsAsBeforeTheCore();
    void startupDialogsFollowTheSession();
    void hidingTheRunDialogHidesTheOthers();
    void aProgramOnTheCommandLineOpensTheRunDialog();
    void savedLayoutIsRestored_data();
    void savedLayoutIsRestored();
    void dockVisibilityBehindTheStartPage();
    void nameColumnWidths_data();
    void nameColumnWidths();
    void factoriesGiveTheDebuggersObjects();
    void logbookCompareWindowIsMadeAgainAfterClosing();
    void logbookComparedFromTheMainView();
    void memoryDebuggingSwitchedOff();
    void profilerInsideTheDebugger_data();
    void profilerInsideTheDebugger();
    void forkIsReportedAsAStop();
    void groupsAndPlugInsWithoutASession();
    void signalHandlingDescribesEachSignal_data();
    void signalHandlingDescribesEachSignal();
    void groupSelection();
    void toolBannerOnlyOfflineAndNotSilent_data();
    void toolBannerOnlyOfflineAndNotSilent();

private:
    // Declared before the configuration, whose files lie in this directory: members are destroyed
    // in reverse order, so the configuration goes first even if cleanupTestCase() has not reset
    // it.
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
};

// The home directory comes first because the fixture and both configuration files take their paths
// from it.
void TestKyrMainGUI::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    // The sessions a test starts talk to the scripted launch side.
    installScriptedLaunchSide();
    ShellFixture::prepare(m_home->path());
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.conf"),
                                           m_home->path() + QStringLiteral("/user.conf"));
    // Tests set values through KyrConfig::instance(), so that must be the object made here;
    // otherwise they would change one configuration and the run would own another.
    QCOMPARE(KyrConfig::instance(), m_config.get());
}

// Takes things down in the reverse order of initTestCase(): the main GUI goes while the
// configuration still exists. The home directory is left to the destructor.
void TestKyrMainGUI::cleanupTestCase()
{
    ShellFixture::stopTool();
    m_config.reset();
}

// A failed check returns from its test at once, so undoing process-wide state belongs here rather
// than at the end of a test. The environment variable and the preloads factory would otherwise
// still be set at the next start.
void TestKyrMainGUI::cleanup()
{
    ShellFixture::stopTool();
    qunsetenv("KYR_ORQ_IN_KYR");
    KyrMainGUI::setPreloadsFactory(nullptr);
    if (KyrConfig *config = KyrConfig::instance()) {
        // An empty layout undoes what savedLayoutIsRestored() stored, so the next start gets the
        // default dock places. The flag below undoes memoryDebuggingSwitchedOff().
        config->setDockWindows(QString());
        config->setMemoryDebuggingTemporarilyDisabled(false);
    }
    // Stopping the tool must have destroyed the main GUI. One left behind would be taken for the
    // single instance by the next test.
    QVERIFY(!KyrMainGUI::instance());
}

// Fixes the order of the menus and their entries, which other tests here rely on when they pick
// actions by index.
void TestKyrMainGUI::oneInstanceWithItsMenus()
{
    QVERIFY(!KyrMainGUI::instance());
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    QCOMPARE(KyrMainGUI::instance(), gui);
    MainWindow *window = MainWindow::instance();

    // The process-group dock's Control menu, then Tools, just before Window.
    QCOMPARE(menuBarTitles(window), (QStringList{"&File", "&Edit", "&View", "&Control", "&Tools", "&Window", "&Help"}));
    QCOMPARE(gui->toolsMenuAction()->menu(), gui->toolsMenu());
    QVERIFY(gui->controlMenuAction());
    QCOMPARE(gui->controlMenuAction()->menu(), gui->groupDockWindow()->controlMenu());

    const QList<QAction *> tools = gui->toolsMenu()->actions();
    QCOMPARE(actionTexts(tools),
             (QStringList{"&Multi-Dimensional Array Viewer", "P&rocess Details", "Message &Queues",
                          "&Current Memory Usage", "&Overall Memory Stats", "Cross-&Process Comparison",
                          "Cross-&Thread Comparison", "Open &Logbook", "&Disassemble"}));
    // Same actions in the same order as the menu. memoryDebuggingSwitchedOff() depends on it:
    // index 3 is Current Memory Usage and index 4 is Overall Memory Stats.
    QCOMPARE(gui->toolsActions(), tools);
    for (const QAction *action : tools)
        QVERIFY(action->shortcut().isEmpty());

    QMenu *file = menuTitled(window, QStringLiteral("&File"));
    QVERIFY(file);
    QCOMPARE(gui->debuggerFileMenu()->menu(), file);
    // theRunDialogIsAsBeforeTheCore() takes entry 0 as Run and entry 3 as Open Core from this
    // list.
    QCOMPARE(actionTexts(gui->debuggerFileMenu()->newSessionActions()),
             (QStringList{"&Run...", "&Manual Launch...", "&Attach...", "&Open Core..."}));
    QVERIFY(actionTexts(file->actions()).contains(QStringLiteral("&Quit")));

    QMenu *windowMenu = menuTitled(window, QStringLiteral("&Window"));
    QVERIFY(windowMenu);
    const QList<QAction *> entries = windowMenu->actions();
    // indexOf() gives -1 for a missing action and 0 for the first entry, so the check below asks
    // for both presence and at least one entry before it.
    const int focus = entries.indexOf(gui->focusControlsAction());
    QVERIFY(focus > 0);
    QCOMPARE(gui->focusControlsAction()->text(), QStringLiteral("Foc&us Controls"));
    QVERIFY(gui->focusControlsAction()->isCheckable());
    QVERIFY(gui->focusControlsAction()->isEnabled());
    const QList<ToggleAction *> toggles = gui->windowToggles();
    QCOMPARE(toggles.size(), int(KyrMainGUI::WindowToggleCount));
    // The toggles follow the Focus Controls entry without a gap: toggle i is entry focus + 1 + i,
    // so toggle 13, Project Files, is entry focus + 14.
    for (int i = 0; i < toggles.size(); ++i)
        QCOMPARE(entries.at(focus + 1 + i), toggles.at(i));
    QCOMPARE(toggles.at(13)->text(), QStringLiteral("Pro&ject Files"));
    QCOMPARE(toggles.at(13)->widget(), gui->projectFilesDock());
    QCOMPARE(toggles.at(18)->text(), QStringLiteral("Raw Co&mmand"));

    // cleanup() will call stopTool() again after this, so stopping must also work when no tool is
    // running.
    ShellFixture::stopTool();
    QVERIFY(!KyrMainGUI::instance());
}

// The expected lists are in ascending order, because the test gathers the enabled indices by
// counting upwards and compares the lists as they are.
void TestKyrMainGUI::windowTogglesFollowTheState_data()
{
    QTest::addColumn<bool>("welcome");
    QTest::addColumn<bool>("coreMode");
    QTest::addColumn<int>("focusMode");
    // Indices of the toggles that start enabled (without a session, so Raw
    // Command never is, nor Fortran Modules before modules are known).
    QTest::addColumn<QList<int>>("enabled");
    // Indices 14 and 18 are left out. Index 18 is Raw Command, as oneInstanceWithItsMenus()
    // checks, which leaves 14 for Fortran Modules.
    const QList<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17};
    QList<int> noThreads = all;
    // removeOne() takes a value, not a position. Here both happen to be 1, but in the full list
    // the value 15 sits at position 14.
    noThreads.removeOne(1);
    QList<int> noBreakpoints = all;
    // Five toggles go, so 12 of the 17 remain for core files.
    for (int index : {3, 4, 5, 6, 7})
        noBreakpoints.removeOne(index);
    QTest::newRow("welcome page") << true << false << 1 << QList<int>{};
    QTest::newRow("process focus") << false << false << 1 << all;
    QTest::newRow("group focus: no threads") << false << false << 0 << noThreads;
    QTest::newRow("core files: no breakpoints or logbook") << false << true << 1 << noBreakpoints;
}

// Sets the page and the two modes, builds the Window menu again so that it reads them, and
// compares which toggles came out enabled.
void TestKyrMainGUI::windowTogglesFollowTheState()
{
    QFETCH(bool, welcome);
    QFETCH(bool, coreMode);
    QFETCH(int, focusMode);
    QFETCH(QList<int>, enabled);
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    // Page 0 of the stack is the start page and page 1 is the session's layout. This too must be
    // set before the menu is built.
    gui->welcomeStack()->setCurrentIndex(welcome ? 0 : 1);
    // The modes are static, shared by the whole process, so the old values are kept and put back.
    const bool oldCore = Morphable::isCoreMode();
    const int oldFocus = Morphable::focusMode();
    Morphable::setCoreMode(coreMode);
    Morphable::setFocusMode(focusMode);
    // The states are read once, when the menu is built.
    gui->createToolWindowMenu(KyrConfig::instance());
    // Put back before the first check: a failed QCOMPARE returns from the function and would leave
    // the changed modes to the tests that follow.
    Morphable::setCoreMode(oldCore);
    Morphable::setFocusMode(oldFocus);

    const QList<ToggleAction *> toggles = gui->windowToggles();
    QCOMPARE(toggles.size(), int(KyrMainGUI::WindowToggleCount));
    QList<int> actual;
    for (int i = 0; i < toggles.size(); ++i)
        if (toggles.at(i)->isEnabled())
            actual << i;
    QCOMPARE(actual, enabled);
    // Holds in all the rows, the start page included, where no toggle is enabled.
    QVERIFY(gui->focusControlsAction()->isEnabled());
}

// The signal is emitted by hand, which runs the slots that bring the entries up to date without
// opening a menu on the screen.
void TestKyrMainGUI::windowMenuAboutToShow()
{
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    QMenu *windowMenu = gui->windowMenu();
    QAction *defaultLayout = nullptr;
    for (QAction *action : windowMenu->actions())
        if (action->text() == QLatin1String("Def&ault Layout"))
            defaultLayout = action;
    QVERIFY(defaultLayout);
    emit windowMenu->aboutToShow();
    // The tool starts on the start page, where there is no layout to reset. Turning to page 1 and
    // announcing the menu again must enable the entry.
    QVERIFY(!defaultLayout->isEnabled());
    gui->welcomeStack()->setCurrentIndex(1);
    emit windowMenu->aboutToShow();
    QVERIFY(defaultLayout->isEnabled());

    // The Help and Tools menus show without a session.
    emit gui->helpMenu()->aboutToShow();
    emit gui->toolsMenu()->aboutToShow();
    QVERIFY(gui->helpMenu()->actions().size() > 0);
}

// Each entry of the Window menu has a letter of its own, with and without
// a session's layout showing.
void TestKyrMainGUI::windowMenuMnemonicsDiffer()
{
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    QMenu *windowMenu = gui->windowMenu();
    for (int page : {0, 1}) {
        gui->welcomeStack()->setCurrentIndex(page);
        emit windowMenu->aboutToShow();
        // Maps each access key to the texts that use it, so a clash can be reported with all the
        // entries involved.
        QMap<QChar, QStringList> entries;
        for (QAction *action : windowMenu->actions()) {
            const QString text = action->text();
            // Finds an ampersand followed by something other than another ampersand. In "Foc&us
            // Controls" it is at position 3, so the key is the "u" at position 4. Lower case makes
            // "&T" and "&t" count as the same key.
            const int mark = text.indexOf(QRegularExpression(QStringLiteral("&[^&]")));
            if (!action->isSeparator() && mark >= 0)
                entries[text.at(mark + 1).toLower()] << text;
        }
        // Guards the loop below, which would pass without checking anything if the map were empty.
        QVERIFY(entries.contains(QLatin1Char('t')));
        for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
            QVERIFY2(entry.value().size() == 1, qPrintable(entry.value().join(QLatin1String(", "))));
    }
}

// Every entry of the Control menu and of its Default Breakpoints menu has
// an access key that no other entry there has, in assembly mode too, where
// the two step entries change their texts (and keep their keys).
void TestKyrMainGUI::controlMenuEntriesHaveKeysOfTheirOwn()
{
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    KyrGroupDockWindow *dock = gui->groupDockWindow();
    QMenu *control = dock->controlMenu();
    // Found by walking the Control menu, since the submenu has no accessor used here. It stays
    // null if the text changes, and the check after the loop stops the test.
    QMenu *stops = nullptr;
    for (QAction *action : control->actions()) {
        if (action->menu() && action->text() == QLatin1String("&Default Breakpoints"))
            stops = action->menu();
    }
    QVERIFY(stops);
    for (bool assembly : {false, true}) {
        // The mode can only be flipped here, and the call's result is taken as the new mode.
        // Starting from off with off wanted, the first call gives true and the second flips back;
        // with on wanted, one call is enough.
        if (dock->toggleAssemblyMode() != assembly)
            dock->toggleAssemblyMode();
        for (QMenu *menu : {control, stops}) {
            QMap<QString, QStringList> entriesByKey;
            for (QAction *action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                // mnemonic() turns "&Default Breakpoints" into Alt+D and gives an empty sequence
                // for a text without an access key. So an entry without a key fails here, whereas
                // the Window menu's test passes over it.
                const QString key = QKeySequence::mnemonic(action->text()).toString();
                QVERIFY2(!key.isEmpty(), qPrintable(action->text()));
                entriesByKey[key] << action->text();
            }
            for (const QStringList &entries : qAsConst(entriesByKey))
                QVERIFY2(entries.size() == 1, qPrintable(entries.join(QLatin1String(", "))));
        }
    }
    // Leaves assembly mode off whatever it was: a call that turns it on is followed by one that
    // turns it off again.
    if (dock->toggleAssemblyMode())
        dock->toggleAssemblyMode();
}

// Back on the start page after a start that ended, the previous session's
// output is offered only when there is some: a start that failed before the
// program printed anything would open an empty window.
void TestKyrMainGUI::previousOutputIsOfferedOnlyWhenThereIsSome()
{
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui && gui->welcomePage());
    QPushButton *button = gui->welcomePage()->form().showPreviousOutput;
    // Ends a session in which nothing was printed. The order matters: the start page is shown
    // afterwards and decides then whether to offer the output.
    gui->killAndClearSession();
    gui->showWelcomePage();
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false when
    // just the window around it is not on the screen.
    QVERIFY(button->isHidden());

    auto *output = qobject_cast<KyrOutputView *>(gui->programOutputView());
    QVERIFY(output);
    // Text put straight into the output view stands for what a program printed, so no program has
    // to run.
    output->append(QStringLiteral("hello\n"), 0);
    gui->killAndClearSession();
    gui->showWelcomePage();
    QVERIFY(!button->isHidden());
    button->click();
    // The window must still have the text although killAndClearSession() has cleared the session
    // it came from.
    QWidget *previous = gui->welcomePage()->previousOutputWindow();
    QVERIFY(previous && previous->isVisible());
    QVERIFY(previous->findChild<Viewer *>()->toPlainText().contains(QLatin1String("hello")));
    previous->close();
}

// A core session runs with the core's executable and one process per core,
// and leaves the Run dialog its own program and count; Open Core offers the
// executable of the last core opened. (Over the scripted launch side, whose
// tree server does not start: the start goes no further.)
void TestKyrMainGUI::openingACoreLeavesTheRunDialogsProgram()
{
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    auto *run = qobject_cast<KyrRun *>(gui->runDialog());
    QVERIFY(run && gui->coreDialog());
    const QString program = QStringLiteral("/work/run-program");
    KyrConfig::instance()->setApplicationPath(program);
    // Makes the dialog take up the program just put into the configuration. The count is set after
    // this, so that reading the configuration cannot overwrite it.
    run->readConfig();
    run->setNumProcesses(8);
    // Read back rather than assumed to be 8, so the later check compares with what the dialog
    // really held.
    const int processes = run->numProcesses();
    // A message box about the failed start runs its own event loop and would hold up the test. The
    // timer still fires inside that loop and closes the box with Ok within a few milliseconds.
    QTimer answers;
    answers.setInterval(5);
    connect(&answers, &QTimer::timeout, this, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->done(QMessageBox::Ok);
    });
    answers.start();

    const QString crashed = QStringLiteral("/work/crashed");
    // Two cores mean a session of two processes, while the Run dialog was given eight, so a count
    // carried over from the core session would be noticed.
    gui->openCoreFileDialogAccepted(crashed, {QStringLiteral("/work/core.1"), QStringLiteral("/work/core.2")});
    // Whatever became of the start, the session is ended; the launch side's
    // process killer reports its end.
    gui->killSession(true);
    // Polled by the wait below, and each poll also pushes the shutdown on. The launch context can
    // be null, hence the test before its use.
    const auto ended = [gui] {
        // Told until the shutdown has come to wait for it (it acts once).
        if (ScriptedLaunchContextImpl *context = ScriptedLaunchContextImpl::last())
            context->finishShutdown();
        return !gui->system() && !gui->isSessionEnding();
    };
    // If the time runs out, the message tells which half is still pending: "system 1" means the
    // session's system still exists, "ending 1" that the ending has not finished.
    QTRY_VERIFY2_WITH_TIMEOUT(ended(), qPrintable(QStringLiteral("system %1 ending %2").arg(gui->system() != nullptr).arg(gui->isSessionEnding())), 20000);
    gui->showKyrRunDialog();
    QCOMPARE(run->application(), program);
    QCOMPARE(run->numProcesses(), processes);
    // The configuration is checked as well as the dialog, since a core's executable stored there
    // would come back at the next readConfig().
    QCOMPARE(KyrConfig::instance()->applicationPath(), program);
    run->hide();

    gui->showCoreDialog();
    QCOMPARE(gui->coreDialog()->findChild<QLineEdit *>(QStringLiteral("appName"))->text(), crashed);
    gui->coreDialog()->hide();
}

// After Open Core, whatever became of the core session, the Run dialog is
// as it was before: its stdin file is offered and its MPI heading counts
// the processes. (Over the scripted launch side, whose tree server does not
// start: the start goes no further.)
void TestKyrMainGUI::theRunDialogIsAsBeforeTheCore()
{
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui && gui->coreDialog());
    auto *run = qobject_cast<KyrRun *>(gui->runDialog());
    QVERIFY(run);
    // value() gives null for an index past the end, so a shorter menu fails the check below
    // instead of reading outside the list.
    const QList<QAction *> fresh = gui->debuggerFileMenu()->newSessionActions();
    QAction *runAction = fresh.value(0);
    QAction *openCore = fresh.value(3);
    QVERIFY(runAction && openCore);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString crashed = work.filePath(QStringLiteral("crashed"));
    const QString core = work.filePath(QStringLiteral("core.1"));
    // Both files are left empty: the start stops at the scripted launch side, so no real core
    // contents are needed.
    for (const QString &file : {crashed, core}) {
        QFile made(file);
        QVERIFY(made.open(QIODevice::WriteOnly));
    }
    KyrConfig *config = KyrConfig::instance();
    // Kept so that the end of the test can put it back; the configuration outlives this test.
    const QString mpiName = config->mpiName();
    config->setMPIName(QStringLiteral("openmpi"));
    config->setMPIEnabled(true);
    config->setNumProcesses(8);
    config->setApplicationPath(QStringLiteral("/work/run-program"));
    config->setInputFile(work.filePath(QStringLiteral("input")));
    config->setInputFileEnabled(true);
    config->setCoreFile(core);

    auto *mpi = run->findChild<DetailsWidget *>(QStringLiteral("mpiDetailsWidget"));
    auto *inputFile = run->findChild<QWidget *>(QStringLiteral("inputFile"));
    QVERIFY(mpi && inputFile);
    // Puts both things to compare into one string, so a single comparison covers them and a
    // failure prints the heading and the stdin state together.
    const auto seen = [&] {
        return QStringLiteral("%1 | stdin file %2").arg(mpi->summaryText(), inputFile->isEnabled() ? "offered" : "greyed");
    };
    runAction->trigger();
    QVERIFY(run->isVisible());
    const QString before = seen();
    // The state beforehand is checked against fixed text. Comparing just before with after would
    // also pass if both were wrong in the same way.
    QCOMPARE(before, QStringLiteral("<b>MPI</b>: 8 processes, Open MPI | stdin file offered"));
    // Closes the dialog without starting anything, so the core session is the one thing that
    // happens between the two looks.
    run->reject();

    ShellFixture::MessageBoxCatcher boxes;
    openCore->trigger();
    QVERIFY(gui->coreDialog()->isVisible());
    QPushButton *ok = gui->coreDialog()->buttonBox()->button(QDialogButtonBox::Ok);
    QVERIFY(ok && ok->isEnabled());
    ok->click();
    // Shows that the start got as far as making a system. Without this the wait below could
    // succeed at once, with no session ever begun.
    QVERIFY(gui->system());
    gui->killSession(true);
    const auto ended = [gui] {
        // Told until the shutdown has come to wait for it (it acts once).
        if (ScriptedLaunchContextImpl *context = ScriptedLaunchContextImpl::last())
            context->finishShutdown();
        return !gui->system() && !gui->isSessionEnding();
    };
    QTRY_VERIFY_WITH_TIMEOUT(ended(), 20000);

    runAction->trigger();
    QVERIFY(run->isVisible());
    QCOMPARE(seen(), before);
    run->reject();
    // These settings are not among those cleanup() resets, so they are put back here.
    config->setMPIName(mpiName);
    config->setMPIEnabled(false);
    config->setInputFileEnabled(false);
    config->setCoreFile(QString());
}

// The session's signals are emitted by hand, so the dialogs' states can be checked without
// launching anything.
void TestKyrMainGUI::startupDialogsFollowTheSession()
{
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    AttachDialog *attach = gui->attachDialog();
    CoreDialog *core = gui->coreDialog();
    QVERIFY(attach && core);
    QCOMPARE(attach->objectName(), QStringLiteral("AttachDialog"));
    QCOMPARE(attach->parentWidget(), static_cast<QWidget *>(MainWindow::instance()));
    QCOMPARE(core->windowTitle(), QStringLiteral("Open Core Files"));
    GotoLine *runToLine = gui->runToLineDialog();
    QVERIFY(runToLine);
    QCOMPARE(runToLine->objectName(), QStringLiteral("RunToLine"));
    QCOMPARE(runToLine->windowTitle(), QStringLiteral("Run To Line"));

    QVERIFY(!attach->isRunning());
    QVERIFY(core->buttonBox()->isEnabled());
    // While a session is under way the attach and core dialogs must not start another, so their
    // buttons are disabled; the end signal must enable them again.
    emit gui->sessionInitiating();
    QVERIFY(attach->isRunning());
    QVERIFY(!attach->attachButton()->isEnabled());
    QVERIFY(!core->buttonBox()->isEnabled());
    emit gui->sessionTerminated();
    QVERIFY(!attach->isRunning());
    QVERIFY(core->buttonBox()->isEnabled());
}

void TestKyrMainGUI::hidingTheRunDialogHidesTheOthers()
{
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    QDialog *run = gui->runDialog();
    QVERIFY(qobject_cast<KyrRunDialog *>(run));
    // The old SIGNAL() form looks the signal up by name at run time. The pointer's type is
    // QDialog, which does not declare showing().
    QSignalSpy runShowing(run, SIGNAL(showing()));
    QSignalSpy runRejected(run, SIGNAL(rejected()));
    gui->attachDialog()->show();
    gui->coreDialog()->show();
    // The attach and core dialogs stand for the run dialog.
    QCOMPARE(runShowing.count(), 2);
    // Shown first because hiding a dialog that is already hidden would tell nobody, and the other
    // two would then stay open.
    run->show();
    run->hide();
    QVERIFY(gui->attachDialog()->isHidden());
    QVERIFY(gui->coreDialog()->isHidden());

    // Giving up the core dialog counts as giving up the Run dialog: its rejected() signal must
    // come once.
    gui->coreDialog()->reject();
    QCOMPARE(runRejected.count(), 1);
}

// Building the window runs pending events, which delivers the start-up
// signal before the start-up actions are connected; the action named by
// the command line (here: open the Run dialog) must still happen once.
void TestKyrMainGUI::aProgramOnTheCommandLineOpensTheRunDialog()
{
    // The start is done step by step here, so that the spy can be connected after the GUI exists
    // and before setupStartupActions() can open the dialog.
    MorvaneTool::setCurrent(DebuggerTool::instance());
    ArgParser::setInstance(
        DebuggerTool::instance()->createArgParser({QStringLiteral("corveth"), QStringLiteral("/bin/true")}, 0));
    auto *gui = qobject_cast<KyrMainGUI *>(MorvaneToolWithLogic::createCurrentMainGUI(ArgParser::instance()));
    QVERIFY(gui);
    QDialog *run = gui->runDialog();
    QVERIFY(run);
    QSignalSpy showing(run, SIGNAL(showing()));
    gui->setupStartupActions();
    QTRY_VERIFY_WITH_TIMEOUT(run->isVisible(), 5000);
    // One more round of events gives a second, unwanted opening the chance to happen before the
    // count is checked.
    QCoreApplication::processEvents();
    QCOMPARE(showing.count(), 1);
    run->hide();
}

void TestKyrMainGUI::savedLayoutIsRestored_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("applied");
    // Both rows save the same layout. They differ in the version number written into it, and Qt
    // refuses to restore a state whose number is not the one asked for.
    QTest::newRow("saved by this version") << 310 << true;
    QTest::newRow("another version") << 309 << false;
}

void TestKyrMainGUI::savedLayoutIsRestored()
{
    QFETCH(int, version);
    QFETCH(bool, applied);
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    MainWindow *window = MainWindow::instance();
    // The default place has to differ from the one the test moves the dock to, or the two rows
    // could not be told apart.
    QCOMPARE(window->dockWidgetArea(gui->ioDock()), Qt::BottomDockWidgetArea);
    window->addDockWidget(Qt::RightDockWidgetArea, gui->ioDock());
    const QByteArray state = window->saveState(version);
    // The saved state is binary and the setting is a string. Percent-encoding leaves plain ASCII,
    // so no byte is changed by the conversion.
    KyrConfig::instance()->setDockWindows(QString::fromLocal8Bit(state.toPercentEncoding()));
    // The main GUI goes but the configuration stays, and through it the layout reaches the second
    // start.
    ShellFixture::stopTool();

    gui = startDebugger();
    QVERIFY(gui);
    const Qt::DockWidgetArea expected = applied ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea;
    QCOMPARE(MainWindow::instance()->dockWidgetArea(gui->ioDock()), expected);
}

void TestKyrMainGUI::dockVisibilityBehindTheStartPage()
{
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    MainWindow *window = MainWindow::instance();
    window->show();
    gui->showWelcomePage();
    QVERIFY(gui->isWelcomePageShowing());
    // The start page hides the docks; the layout restore keeps what the
    // user wants, not what shows behind the page.
    QVERIFY(gui->ioDock()->isHidden());
    // The helper is a protected static of the main GUI, reached through the probe. It must answer
    // true here although the dock is hidden at this moment.
    QVERIFY(KyrMainGUIProbe::wantedDockVisibility(window, gui->ioDock()));
    // Stands for the user closing the dock, which changes the wish itself. The dock looks the same
    // as before, hidden, but the answer turns to false.
    window->setWidgetVisible(gui->ioDock(), false);
    QVERIFY(!KyrMainGUIProbe::wantedDockVisibility(window, gui->ioDock()));
    QVERIFY(!KyrMainGUIProbe::wantedDockVisibility(window, nullptr));
    window->hide();
}

void TestKyrMainGUI::nameColumnWidths_data()
{
    QTest::addColumn<int>("configured");
    QTest::addColumn<int>("expected");
    // The view in the test is 400 wide, and six tenths of 400 is 240. The second row's 120 is used
    // as it is.
    QTest::newRow("not set: six tenths") << -1 << 240;
    QTest::newRow("set") << 120 << 120;
}

void TestKyrMainGUI::nameColumnWidths()
{
    QFETCH(int, configured);
    QFETCH(int, expected);
    QTreeWidget view;
    // A second column is needed because a tree's header stretches its last section by default; a
    // lone column would fill the view whatever width was set.
    view.setColumnCount(2);
    view.resize(400, 200);
    KyrMainGUIProbe::applyNameColumnWidth(&view, configured);
    QCOMPARE(view.header()->sectionSize(0), expected);
}

// The casts check the class behind each base class pointer, which is how the debugger's own
// versions are told from the shared ones.
void TestKyrMainGUI::factoriesGiveTheDebuggersObjects()
{
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    QVERIFY(qobject_cast<KyrWelcomePage *>(gui->welcomePage()));
    QVERIFY(qobject_cast<KyrRunDialog *>(gui->runDialog()));
    QCOMPARE(qobject_cast<KyrRunDialog *>(gui->runDialog())->mainGUI(), static_cast<MainGUI *>(gui));
    QVERIFY(qobject_cast<KyrVersionControlManager *>(gui->versionControlManager()));
    QCOMPARE(qobject_cast<KyrVersionControlManager *>(gui->versionControlManager())->projectFilesIndex(),
             gui->projectFilesIndex());

    // The objects made by the create functions below are owned by the test, so each goes into a
    // unique_ptr.
    std::unique_ptr<ConfigSummary> summary(gui->createConfigSummary(false));
    QVERIFY(dynamic_cast<DebuggerConfigSummary *>(summary.get()));
    // Set after the summary was made, so the command line has to come from the configuration when
    // it is asked for and not from a copy taken at creation.
    KyrConfig::instance()->setApplicationPath(QStringLiteral("/bin/true"));
    QVERIFY(summary->toString().startsWith(QStringLiteral("Debugging")));
    QVERIFY(summary->commandLine().startsWith(QStringLiteral("/bin/true ")));

    std::unique_ptr<QObject> monitor(gui->createExitMonitor());
    QVERIFY(qobject_cast<KyrExitMonitor *>(monitor.get()));

    // Declared before the dialog so that it is destroyed after it. The other way round, the parent
    // would delete its child and the unique_ptr would delete it again.
    QWidget parent;
    std::unique_ptr<OptionsDialog> options(gui->createOptionsDialog(&parent));
    QVERIFY(qobject_cast<KyrOptionsDialog *>(options.get()));

    std::unique_ptr<InteractiveToolArgumentApplier> applier(
        gui->createArgumentApplier(gui->argParser(), KyrConfig::instance(), true, false, nullptr));
    QVERIFY(dynamic_cast<KyrArgumentApplier *>(applier.get()));
}

void TestKyrMainGUI::logbookCompareWindowIsMadeAgainAfterClosing()
{
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    // A QPointer turns null when the window is destroyed, which is how the test sees that closing
    // also deletes it.
    QPointer<LogbookCompareWindow> first = gui->logbookCompareWindow();
    QVERIFY(first);
    QCOMPARE(gui->logbookCompareWindow(), first.data());
    QCOMPARE(first->objectName(), QStringLiteral("logbook files comparison window"));
    QCOMPARE(first->windowTitle(), QStringLiteral("Logbook Files Comparison"));
    QCOMPARE(first->geometry(), QRect(400, 400, 1000, 400));
    QVERIFY(!first->isModal());

    first->show();
    first->close();
    // The deletion comes through the event loop, so the test waits for it. Asking for the window
    // earlier could give the one that is about to go.
    QVERIFY(waitUntil([&first] { return first.isNull(); }));
    LogbookCompareWindow *second = gui->logbookCompareWindow();
    QVERIFY(second);
    QCOMPARE(second->geometry(), QRect(400, 400, 1000, 400));
    QCOMPARE(second->windowTitle(), QStringLiteral("Logbook Files Comparison"));

    // Emptying the window for another tool takes the window; the main GUI
    // then has nothing left to delete.
    QPointer<LogbookCompareWindow> third = second;
    MainWindow::instance()->clearContents();
    // No wait here: the window must be gone when clearContents() returns. Stopping the tool
    // afterwards checks that it is not deleted a second time.
    QVERIFY(third.isNull());
    ShellFixture::stopTool();
    QVERIFY(!KyrMainGUI::instance());
}

// The main logbook's "Compare" opens the window with the current logbook on
// the left and the chosen page on the right; a page that cannot be read
// leaves the window hidden. The window of "Logbook View" shows one side,
// and a window made after closing starts empty and unlocked.
void TestKyrMainGUI::logbookComparedFromTheMainView()
{
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    LogbookView *main = gui->logbookView();
    QVERIFY(main);
    const LogMessage started(LogMessage::Info, QStringLiteral("Started"), QStringLiteral("details"));
    main->log(&started);
    const QString page = m_home->path() + QStringLiteral("/compared.html");
    // The exported page holds the same message as the running logbook, which gives the comparison
    // a valid right side.
    QVERIFY(main->exportHtml(page, false));

    // The request is sent as the logbook's widget would send it, here for a file that does not
    // exist.
    emit main->widget()->compareRequested(m_home->path() + QStringLiteral("/absent.html"));
    QPointer<LogbookCompareWindow> window = gui->logbookCompareWindow();
    QVERIFY(window && !window->isVisible());
    // A page without a logbook is refused, and the message says why.
    const QString plain = m_home->path() + QStringLiteral("/plain.html");
    {
        // The inner block closes the file before the comparison reads it; until then the text
        // could still be in the buffer.
        QFile file(plain);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("<html><body>no logbook</body></html>") > 0);
    }
    QString refused;
    // Set up before the request, because the message box blocks inside the emit below. The text is
    // copied out while the box exists and checked after the emit returns.
    whenModal<QMessageBox>([&refused](QMessageBox *box) {
        refused = box->text();
        pressButton(box, QMessageBox::Ok);
    });
    emit main->widget()->compareRequested(plain);
    QCOMPARE(refused, QStringLiteral("Sorry, this file is not a valid logbook file.\n\nIt holds no logbook: no comment in "
                                     "its <html> element holds a <logbook> element."));
    QVERIFY(!window->isVisible());

    // The same window that stayed hidden through both failures is used again for the page that can
    // be read.
    emit main->widget()->compareRequested(page);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Logbook Files Comparison"));
    QVERIFY(window->rightView()->widget()->isVisible());
    QCOMPARE(window->rightView()->fileName(), page);
    QCOMPARE(window->leftView()->fileName(), QStringLiteral("Current Logbook"));
    QCOMPARE(window->leftView()->contentsText(), main->contentsText());
    // Locks this window so that the later check for an unlocked one means something: the lock must
    // not pass to the window made after closing.
    window->lockAction()->trigger();

    window->close();
    QVERIFY(waitUntil([&window] { return window.isNull(); }));
    gui->openLogbookWindow();
    window = gui->logbookCompareWindow();
    QVERIFY(window && window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Logbook View"));
    QVERIFY(!window->rightView()->widget()->isVisible());
    QVERIFY(!window->isLocked() && !window->lockAction()->isChecked());
    // The new window starts with no entries although the main logbook has one, so it does not take
    // over the current logbook by itself.
    QCOMPARE(window->leftView()->widget()->tree()->topLevelItemCount(), 0);
    window->close();
    QVERIFY(waitUntil([&window] { return window.isNull(); }));
    ShellFixture::stopTool();
}

void TestKyrMainGUI::memoryDebuggingSwitchedOff()
{
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    QObject *handler = gui->exceptionHandler();
    QVERIFY(handler);
    // The slot is called by name, as the handler is known here just as a QObject. The direct
    // connection runs it before the call returns, and the result is false if there is no such
    // slot.
    QVERIFY(QMetaObject::invokeMethod(handler, "disableMemoryDebugging", Qt::DirectConnection));
    QVERIFY(KyrConfig::instance()->memoryDebuggingTemporarilyDisabled());
    const QList<QAction *> tools = gui->toolsActions();
    QVERIFY(!tools.at(3)->isEnabled());
    QVERIFY(!tools.at(4)->isEnabled());
    // A running session, whose other entries stay available.
    gui->welcomeStack()->setCurrentIndex(1);
    // The probe makes the name of the protected member usable, but the pointer's type belongs to
    // MainGUI. So it can be applied to the real main GUI, which is not a probe.
    bool MainGUI::*started = &KyrMainGUIProbe::mSessionStarted;
    gui->*started = true;
    emit gui->toolsMenu()->aboutToShow();
    QVERIFY(!tools.at(3)->isEnabled());
    QVERIFY(!tools.at(4)->isEnabled());
    // An enabled neighbour shows that the menu was updated for a running session, and that the two
    // memory entries are off for their own reason.
    QVERIFY(tools.at(0)->isEnabled());
    // No session was really started, so the flag is taken back before cleanup() stops the tool.
    gui->*started = false;
}

void TestKyrMainGUI::profilerInsideTheDebugger_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("on");
    // A null value makes the test leave the variable unset, which is a different case from setting
    // it to an empty or zero text.
    QTest::newRow("unset") << QByteArray() << false;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("off") << QByteArray("OFF") << false;
    QTest::newRow("on") << QByteArray("1") << true;
}

void TestKyrMainGUI::profilerInsideTheDebugger()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, on);
    if (!value.isNull())
        qputenv("KYR_ORQ_IN_KYR", value);
    // The factory and the variable must both be in place before the start. The factory is set in
    // all the rows, so the variable alone decides whether it is used.
    KyrMainGUI::setPreloadsFactory(&makePreloads);
    // The plug-in list is shared by the whole process, so the test compares with the number before
    // the start rather than with a fixed one.
    const int plugins = responseFactoryPlugins()->size();
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    QCOMPARE(gui->orqPreloads() != nullptr, on);
    if (on) {
        QCOMPARE(gui->orqPreloads()->objectName(), QStringLiteral("TestPreloads"));
        // As a child of the main GUI, the object is deleted along with it when the tool stops.
        QCOMPARE(gui->orqPreloads()->parent(), static_cast<QObject *>(gui));
    }
    QCOMPARE(responseFactoryPlugins()->size(), plugins + (on ? 1 : 0));
    if (on)
        QVERIFY(responseFactoryPlugins()->last()->handlesNamespace(QStringLiteral("orq")));
}

void TestKyrMainGUI::forkIsReportedAsAStop()
{
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    ProcessSet ranks;
    ranks.add(3);
    gui->handleProcessForked(ranks, QStringLiteral("Process 3 forked."));
    // Found among the main window's children, because the call above returns nothing; it also
    // leaves the box open without blocking the test.
    auto *box = MainWindow::instance()->findChild<SignalMessageBox *>();
    QVERIFY(box);
    QCOMPARE(box->windowTitle(), QStringLiteral("Program Stopped"));
    QCOMPARE(box->stop().text(), QStringLiteral("Process 3 forked."));
    // The heading is made from the ranks, here the single rank 3, and the message follows after
    // two line breaks.
    QCOMPARE(box->text(), QStringLiteral("<p>Process 3: <br><br>Process 3 forked."));
    QCOMPARE(box->stopKind(), int(SignalMessageBox::ForkStop));
    QCOMPARE(box->thread(), -1);
    QVERIFY(box->ranks().contains(3));
    QCOMPARE(SignalMessageBox::currentStopText(), box->text());
    box->close();
    // The text of the current stop must be emptied once its box is closed, or a past stop would
    // still be reported. This may need the event loop, hence the wait.
    QVERIFY(waitUntil([] { return SignalMessageBox::currentStopText().isEmpty(); }));
}

void TestKyrMainGUI::groupsAndPlugInsWithoutASession()
{
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    QVERIFY(!gui->pluginManager());
    QCOMPARE(gui->firstPluginProcessCount(ProcessRankSet()), 0);
    QCOMPARE(gui->secondPluginProcessCount(), 0);
    QVERIFY(!gui->isDebuggingInAssemblyMode());
    QList<PluginDefinition> definitions;
    // HideFirst is used twice and HideLast once, so their counts differ and a mix-up would show.
    // The arguments 1, 2 and 3 below give 2, 1 and 0.
    for (const auto mode : {PluginDefinition::HideFirst, PluginDefinition::HideLast, PluginDefinition::HideFirst,
                            PluginDefinition::NoExtraControlProcess}) {
        definitions.append(PluginDefinition());
        definitions.last().extraControlProcess = mode;
    }
    const PluginManager plugins(definitions);
    QCOMPARE(plugins.extraControlProcessCount(1), 2);
    QCOMPARE(plugins.extraControlProcessCount(2), 1);
    QCOMPARE(plugins.extraControlProcessCount(3), 0);
    QSignalSpy changed(gui, &MainGUI::processChanged);
    // Before a session nothing is selected.
    gui->groupSelected();
    gui->groupSelected(0);
    QCOMPARE(changed.count(), 0);
}

// The descriptions are the words the Linux C library gives for these signals, so the rows depend
// on the platform.
void TestKyrMainGUI::signalHandlingDescribesEachSignal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::newRow("SIGABRT") << "SIGABRT" << "Aborted";
    QTest::newRow("SIGINT") << "SIGINT" << "Interrupt";
    QTest::newRow("SIGSEGV") << "SIGSEGV" << "Segmentation fault";
    QTest::newRow("SIGUSR1") << "SIGUSR1" << "User defined signal 1";
    QTest::newRow("SIGCHLD") << "SIGCHLD" << "Child exited";
}

// Control > Signal Handling... without a session lists this machine's
// signals, each described in its Description column.
void TestKyrMainGUI::signalHandlingDescribesEachSignal()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    KyrMainGUI *gui = startDebugger();
    QVERIFY(gui);
    QAction *entry = controlEntry(gui, QStringLiteral("Signal &Handling..."));
    QVERIFY(entry);
    QMap<QString, QString> shown;
    // Registered before the entry is triggered, because the dialog is read and closed while it is
    // open. The texts are copied into the map, since the model belongs to the dialog.
    whenChildShown<SignalDispositionDialog>(gui->mainWindow(), [&](SignalDispositionDialog *dialog) {
        const SignalDispositionModel *model = dialog->model();
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Description"));
        for (int row = 0; row < model->rowCount(); ++row)
            shown.insert(model->index(row, 0).data().toString(), model->index(row, 1).data().toString());
        dialog->reject();
    });
    entry->trigger();
    // Checked first because value() gives an empty string for a missing name, which would look
    // like a signal without a description.
    QVERIFY(shown.contains(name));
    QCOMPARE(shown.value(name), description);
}

void TestKyrMainGUI::groupSelection()
{
    // Declared before the GUI built on it, so it is destroyed after it.
    QMainWindow window;
    KyrMainGUIProbe gui(&window, nullptr);
    QCOMPARE(KyrMainGUI::instance(), static_cast<KyrMainGUI *>(&gui));
    QComboBox *combo = gui.addGroupControls();
    // The groups are never handed to the GUI, yet updateListOfGroups() finds them below: making a
    // group is enough to have it listed.
    VProcessGroup all(QStringLiteral("All"), Qt::blue);
    VProcessGroup empty(QStringLiteral("Empty"), Qt::red);
    ProcessRankSet ranks;
    ranks.add(0);
    all.addProcesses(ranks);
    // Index 0 is the starting point: it must survive the call without a session and change to -1
    // at the end.
    all.setCurrentProcessByIndex(0);

    // No session: neither the list nor the selection changes.
    gui.updateListOfGroups();
    QCOMPARE(combo->count(), 0);
    // Put in by hand so that groupSelected() has a group's name to act on. It must still do
    // nothing, as no session has started.
    combo->addItem(QStringLiteral("Empty"));
    gui.groupSelected();
    QCOMPARE(all.currentIndex(), 0);

    gui.setSessionStarted(true);
    gui.updateListOfGroups();
    // Two and not three: the list is built anew, so the "Empty" entry added by hand is replaced
    // and does not appear twice.
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), QStringLiteral("Empty"));
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(gui.groupMenu()->actions().size(), 2);
    // The menu mirrors the combo box, so its checked entry has to follow the current index.
    QVERIFY(gui.groupMenu()->actions().at(0)->isChecked());

    // A group without processes selects no process.
    gui.groupSelected(1);
    QCOMPARE(combo->currentText(), QStringLiteral("Empty"));
    QVERIFY(gui.groupMenu()->actions().at(1)->isChecked());
    // The change shows on the other group: choosing the empty one also takes away the current
    // process that "All" had.
    QCOMPARE(all.currentIndex(), -1);
}

void TestKyrMainGUI::toolBannerOnlyOfflineAndNotSilent_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("banner");
    QTest::newRow("interactive") << QStringList{"corveth", "/bin/true"} << false;
    QTest::newRow("offline") << QStringList{"corveth", "--offline", "/bin/true"} << true;
    QTest::newRow("offline and silent") << QStringList{"corveth", "--offline", "--silent", "/bin/true"} << false;
}

void TestKyrMainGUI::toolBannerOnlyOfflineAndNotSilent()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, banner);
    MorvaneTool::setCurrent(DebuggerTool::instance());
    // Trimmed so that line breaks around the banner do not matter. It must not be empty either,
    // because any text contains the empty string and the last check would say nothing.
    const QString expected = DebuggerTool::instance()->versionBanner().trimmed();
    QVERIFY(!expected.isEmpty());

    // The banner goes to standard error.
    QTemporaryFile capture;
    QVERIFY(capture.open());
    // Sends what is already buffered to the real standard error, so that it does not end up in the
    // capture.
    std::fflush(stderr);
    // Keeps a second descriptor for the real standard error, since the next call makes descriptor
    // 2 point to the temporary file.
    const int saved = ::dup(2);
    ::dup2(capture.handle(), 2);
    // Reading the arguments and making the main GUI both happen while the output is captured, so a
    // banner from either step is seen.
    ArgParser::setInstance(DebuggerTool::instance()->createArgParser(arguments, 0));
    KyrMainGUI *gui = qobject_cast<KyrMainGUI *>(MorvaneToolWithLogic::createCurrentMainGUI(ArgParser::instance()));
    // Text still in the buffer has to reach the file before descriptor 2 is switched back, or the
    // banner would go to the real standard error.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // Checked after standard error is restored: a failure returns from here, and its report and
    // all later output would otherwise go to the temporary file.
    QVERIFY(gui);
    // Read through a file of its own: the redirected writes moved the
    // shared offset past what they wrote.
    const QString printed = QString::fromLocal8Bit(fileContentsOf(capture.fileName()));
    QCOMPARE(printed.contains(expected), banner);
}

CORVETH_TEST_SERVICES(TestKyrMainGUI, registerProgramServices();)
CORVETH_TEST_MAIN(TestKyrMainGUI)
#include "tst_kyrmaingui.moc"
