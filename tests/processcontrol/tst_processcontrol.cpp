// The process-control dock over the scripted launch side: the commands that
// play, pause and step send in each focus mode, the controls' enabled
// states after a burst of process events, the Control menu's check marks
// bound to the configuration, and the focus control and tool-bar widgets
// the dock is made of.

#include "dockfixture.h"
#include "modelsession.h"

#include "debugger/gui/control/executethreadsdialog.h"
#include "protocol/replies/responsefactory.h"
#include "debugger/gui/processes/docktoolbarwidgets.h"
#include "debugger/gui/processes/focuscontrol.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/processes/plistrow.h"
#include "modalanswers.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// Searches the owner's children recursively by object name and returns null when there is none.
// Callers rely on the null: an action not found under the main GUI is looked up under the dock.
QAction *actionNamed(QObject *owner, const QString &name)
{
    return owner->findChild<QAction *>(name);
}

// The dock for a job of four processes with the current group "pair" of
// ranks 1 and 2, whose current process is rank 2.
struct DockJob
{
    // The group is current before the dock is built, so the dock starts from a complete job.
    // ProcessRankSet(1, 3) excludes its end and holds ranks 1 and 2. Rank 2 is made current, which
    // is why the commands under process and thread focus name it. The main GUI's session has to be
    // on, since commands are not sent without it.
    DockJob() : session(4, true)
    {
        pair = new VProcessGroup(QStringLiteral("pair"), Qt::red);
        pair->addProcesses(ProcessRankSet(1, 3));
        pair->setCurrentProcessByIndex(2);
        VProcessGroup::setCurrent(pair);
        world.gui->setActive(true);
        dock = new KyrGroupDockWindow(world.gui.get(), world.window.get(), nullptr);
        dock->setControlsEnabled(true);
        Morphable::morphNow();
    }
    QTimer *updateTimer() const { return dock->findChild<QTimer *>(QStringLiteral("update timer")); }
    // Reports the ranks stopped and waits for the one recomputation.
    void stopped(const ProcessRankSet &ranks)
    {
        // The spy has to exist before the stop is reported, or a quick timeout could be missed. A
        // failed QVERIFY here returns from this helper alone: the test function is marked as
        // failed but runs on.
        QSignalSpy refreshed(updateTimer(), &QTimer::timeout);
        dock->processesStopped(ranks);
        QVERIFY(refreshed.wait(5000));
    }
    void focus(int mode)
    {
        Morphable::setFocusMode(mode);
        Morphable::morphNow();
    }

    // Members are built in this order and destroyed in reverse: the world, with its parser,
    // configuration and main GUI, is there before the session and outlives both the session and
    // the listener.
    ControlWorld world;
    ModelSession session;
    DepthListener depth;
    VProcessGroup *pair = nullptr;
    KyrGroupDockWindow *dock = nullptr;
};

} // namespace


// Qt Test runs the private slots in the order of their declaration, and a slot with a _data
// partner once per row. Tests that need a job build their own DockJob.
class TestProcessControl : public QObject
{
    Q_OBJECT

private slots:
    void focusControlEmitsOnlyChanges();
    void focusControlFollowsTheSession();
    void toolBarWidgets();

    void commandsGoToTheFocus_data();
    void commandsGoToTheFocus();
    void assemblyModeStepsByInstruction();
    void stepThreadsTogetherReshowsTheRunningDialog();
    void controlsFollowTheCounts_data();
    void controlsFollowTheCounts();
    void burstsGiveOneRecomputation();
    void groupBarFollowsTheProcesses();
    void focusAndSessionShapeTheDock();
    void signalGoesToTheFocus();

    void checkMarksFollowAndChangeTheConfiguration();
    void cudaTakesTheForkStopAway();
};

// The form starts on group, so clicking group is no change and emits nothing. Process clicked
// twice emits once, with 1; triggering the thread action emits 2. That gives two signals for four
// inputs. The numbers are the focus modes: 0 group, 1 process, 2 thread.
void TestProcessControl::focusControlEmitsOnlyChanges()
{
    FocusControlBase form;
    QSignalSpy changed(&form, &FocusControlBase::focusChanged);
    form.groupRadioButton->click();
    QCOMPARE(changed.count(), 0);
    form.processRadioButton->click();
    form.processRadioButton->click();
    form.threadAction()->trigger();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.at(0).at(0).toInt(), 1);
    QCOMPARE(changed.at(1).at(0).toInt(), 2);
    QVERIFY(form.threadRadioButton->isChecked() && form.threadAction()->isChecked());
    QVERIFY(!form.processAction()->isChecked() && !form.groupAction()->isChecked());

    QMenu control;
    QAction *entry = form.focusMenuAction(&control);
    QCOMPARE(entry->text(), QStringLiteral("&Focus On Current"));
    QCOMPARE(entry->menu(), form.menu());
    QCOMPARE(form.textLabel1->text(), QStringLiteral("Focus on current:"));
}

void TestProcessControl::focusControlFollowsTheSession()
{
    ControlWorld world;
    FocusControl control;
    QCOMPARE(control.objectName(), QStringLiteral("Focus Control"));
    QCOMPARE(control.processRadioButton->text(), QStringLiteral("Process"));
    QCOMPARE(control.threadAction()->text(), QStringLiteral("&Thread"));

    // A choice of the user becomes the session's focus.
    control.threadRadioButton->click();
    QCOMPARE(Morphable::focusMode(), 2);

    // Without scheduler locking the thread choice goes and a thread focus
    // falls back to the process.
    Morphable::setSchedulerLockingSupported(false);
    Morphable::morphNow();
    QVERIFY(!control.threadRadioButton->isEnabled());
    QVERIFY(!control.threadAction()->isEnabled());
    QCOMPARE(Morphable::focusMode(), 1);
    // The mode went from 2 to 1 during the previous pass; a further pass brings the control up to
    // date with it before its button is checked.
    Morphable::morphNow();
    QVERIFY(control.processRadioButton->isChecked());

    // A single process has no group choice.
    Morphable::setMultiProcess(false);
    Morphable::morphNow();
    // The test does not show the control, so isVisible() would be false for its buttons in any
    // case. For a child widget isHidden() tells whether it was hidden explicitly, which is the
    // point here. An action keeps its own visible flag and can be asked directly.
    QVERIFY(control.groupRadioButton->isHidden());
    QVERIFY(!control.groupAction()->isVisible());
    Morphable::setMultiProcess(true);
    Morphable::morphNow();
    QVERIFY(!control.groupRadioButton->isHidden());
}

void TestProcessControl::toolBarWidgets()
{
    // Outside a tool bar the action has no button; it finds it once placed.
    QPlayPauseAction play(QIcon(), QStringLiteral("&Play"), QKeySequence(Qt::Key_F9), nullptr, "play");
    QCOMPARE(play.objectName(), QStringLiteral("play"));
    QCOMPARE(play.shortcut(), QKeySequence(Qt::Key_F9));
    play.setPressed(true);
    QVERIFY(!play.button());
    QVERIFY(!play.isEnabled());
    QToolBar bar;
    bar.addAction(&play);
    play.setPressed(true);
    QVERIFY(play.button());
    QVERIFY(play.button()->isDown());
    play.setPressed(false);
    QVERIFY(!play.button()->isDown());
    QVERIFY(play.isEnabled());

    QShortToolButton empty(nullptr, "short");
    QCOMPARE(empty.objectName(), QStringLiteral("short"));
    // Even without text the height is that of one line in the button's font, with no frame or
    // margin added. The width is left to QToolButton, as the comparison with a plain button below
    // shows.
    QCOMPARE(empty.sizeHint().height(), empty.fontMetrics().size(Qt::TextShowMnemonic, QStringLiteral("XXXX")).height());
    QToolButton plain;
    plain.setText(QStringLiteral("Create Group"));
    empty.setText(QStringLiteral("Create Group"));
    QCOMPARE(empty.sizeHint().width(), plain.sizeHint().width());

    EmptyWidget nothing;
    QCOMPARE(nothing.sizeHint(), QSize(0, 0));
    QCOMPARE(nothing.minimumSizeHint(), QSize(0, 0));
}

void TestProcessControl::commandsGoToTheFocus_data()
{
    // A row gives the focus mode, the action's object name, whether the processes run beforehand,
    // and the text that describeLast() must return. That text holds the command, its target, the
    // ranks, a yes or a dash, and after the colon the arguments, joined by semicolons.
    QTest::addColumn<int>("focus");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("sent");
    // Group focus: one command for the group's ranks 1 and 2 only; process
    // and thread focus: the current process, rank 2.
    QTest::newRow("group play") << 0 << "play" << false << "play debugger 1-2 yes: ";
    QTest::newRow("group pause") << 0 << "pause" << true << "pause debugger 1-2 -: ";
    // Under group focus a step carries two arguments: the depth, which is the 2 returned by
    // DepthListener, and the step type. Play has no arguments, and step out has the depth but no
    // type.
    QTest::newRow("group step into") << 0 << "stepinto" << false
                                     << "step into debugger 1-2 yes: depth=2; step type=sourceline";
    QTest::newRow("group step over") << 0 << "stepover" << false
                                     << "step over debugger 1-2 yes: depth=2; step type=sourceline";
    QTest::newRow("group step out") << 0 << "stepout" << false << "step out debugger 1-2 yes: depth=2";
    QTest::newRow("process play") << 1 << "play" << false << "play debugger 2 yes: ";
    QTest::newRow("process pause") << 1 << "pause" << true << "pause debugger 2 -: ";
    // Under process and thread focus the depth is left out, so step into keeps just its type and
    // step out has nothing after the colon.
    QTest::newRow("process step into") << 1 << "stepinto" << false << "step into debugger 2 yes: step type=sourceline";
    QTest::newRow("process step out") << 1 << "stepout" << false << "step out debugger 2 yes: ";
    QTest::newRow("thread step over") << 2 << "stepover" << false << "step over debugger 2 yes: step type=sourceline";
    QTest::newRow("thread pause") << 2 << "pause" << true << "pause debugger 2 -: ";
}

void TestProcessControl::commandsGoToTheFocus()
{
    QFETCH(int, focus);
    QFETCH(QString, action);
    QFETCH(bool, running);
    QFETCH(QString, sent);
    DockJob job;
    job.focus(focus);
    if (running)
        VProcess::setProcessesRunning(VProcess::allProcesses(), true);
    job.session.far->sent.clear();
    actionNamed(job.world.gui.get(), action) ? actionNamed(job.world.gui.get(), action)->trigger()
                                             : actionNamed(job.dock, action)->trigger();
    QCOMPARE(job.session.far->sent.size(), 1);
    QCOMPARE(job.session.describeLast(), sent);

    // Without an active session nothing is sent.
    job.world.gui->setActive(false);
    // Puts the processes back into the row's starting state, so that the session flag is what
    // differs between this trigger and the one before.
    VProcess::setProcessesRunning(VProcess::allProcesses(), running);
    job.session.far->sent.clear();
    actionNamed(job.world.gui.get(), action) ? actionNamed(job.world.gui.get(), action)->trigger()
                                             : actionNamed(job.dock, action)->trigger();
    QVERIFY(job.session.far->sent.isEmpty());
}

// toggleAssemblyMode() returns the mode it switched to: true on the first call, false on the
// second. The mode renames the two step actions, changes their tool tips to match, checks the
// assembly action and turns the step type that is sent from sourceline into instruction.
void TestProcessControl::assemblyModeStepsByInstruction()
{
    DockJob job;
    QAction *assembly = actionNamed(job.dock, QStringLiteral("assemblymode"));
    QAction *into = actionNamed(job.world.gui.get(), QStringLiteral("stepinto"));
    QAction *over = actionNamed(job.world.gui.get(), QStringLiteral("stepover"));
    QCOMPARE(into->toolTip(), QStringLiteral("Step Into (F5)"));
    QVERIFY(!job.dock->isAssemblyMode());
    QVERIFY(job.dock->toggleAssemblyMode());
    QCOMPARE(into->text(), QStringLiteral("Nex&t Instruction"));
    QCOMPARE(over->text(), QStringLiteral("Step Instructi&on"));
    QCOMPARE(into->toolTip(), QStringLiteral("Next Instruction (F5)"));
    QVERIFY(assembly->isChecked());
    // Stepping by instruction leaves the frame a stop lands in.
    QVERIFY(!job.world.gui->isFrameAdjustAllowed());

    job.session.far->sent.clear();
    into->trigger();
    QCOMPARE(job.session.describeLast(), QStringLiteral("step into debugger 1-2 yes: depth=2; step type=instruction"));
    // Marks the processes paused again after the step, so that step out does not start from
    // running ones. Step out has no step type in this mode either, so the depth stays its single
    // argument.
    VProcess::setProcessesRunning(VProcess::allProcesses(), false);
    actionNamed(job.dock, QStringLiteral("stepout"))->trigger();
    QCOMPARE(job.session.describeLast(), QStringLiteral("step out debugger 1-2 yes: depth=2"));

    QVERIFY(!job.dock->toggleAssemblyMode());
    QCOMPARE(into->text(), QStringLiteral("Step In&to"));
    QVERIFY(job.world.gui->isFrameAdjustAllowed());
}

void TestProcessControl::stepThreadsTogetherReshowsTheRunningDialog()
{
    DockJob job;
    job.focus(1);
    auto *box = job.world.window->findChild<QCheckBox *>(QStringLiteral("step_threads_together"));
    QVERIFY(box && box->isEnabled());
    box->setChecked(true);
    QVERIFY(Morphable::isStepThreadsTogether());

    // Made directly, with 0 as its operation, to stand for a dialog that is already running.
    // Construction alone is enough for runningDialog() to return it.
    auto *running = new ExecuteThreadsDialog(nullptr, vprocessAt(0), 0, nullptr);
    QCOMPARE(ExecuteThreadsDialog::runningDialog(), running);
    job.session.far->sent.clear();
    // Qt Test compares the expected message exactly and fails the test if it does not arrive, so
    // this text has to match the printed one character by character. It has to be registered
    // before the trigger.
    QTest::ignoreMessage(QtDebugMsg, "Morphable::ProcessOp: an ExecuteThreadsDialog is already running, showing it "
                                     "instead of creating a new one.");
    job.dock->setAssemblyMode(false);
    actionNamed(job.world.gui.get(), QStringLiteral("stepover"))->trigger();
    QCOMPARE(ExecuteThreadsDialog::runningDialog(), running);
    QVERIFY(running->isVisible());
    // The running dialog is shown but not taken over for the new step: it keeps operation 0, where
    // a dialog made for step over reports 2, as below. Nothing is sent either.
    QCOMPARE(running->operation(), 0);
    QCOMPARE(running->stepType(), 1);
    QVERIFY(job.session.far->sent.isEmpty());
    delete running;
    QVERIFY(!ExecuteThreadsDialog::runningDialog());

    // Without one, a dialog of its own steps the process's threads one
    // after the other, starting with the first (the whole road, with the
    // backend's answers, is tested with the dialog's own tests).
    QString threads = ScriptedLSystem2Impl::fixtureText(QStringLiteral("threads-two.xml"));
    // Fills the fixture's placeholders: nodes becomes 2, the rank of the current process, so the
    // threads arrive at the process that the next step over is for.
    threads.replace(QLatin1String("{uid}"), QLatin1String("1")).replace(QLatin1String("{nodes}"), QLatin1String("2"));
    VProcess::receiveResponse(ResponseFactory::createResponse(threads));
    job.session.far->sent.clear();
    QSignalSpy help(job.dock, &KyrGroupDockWindow::launchAssistant);
    actionNamed(job.world.gui.get(), QStringLiteral("stepover"))->trigger();
    ExecuteThreadsDialog *dialog = ExecuteThreadsDialog::runningDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->operation(), 2);
    emit dialog->launchAssistant(QStringLiteral("stepping.html"));
    QCOMPARE(help.count(), 1);
    // Step over in this mode takes three commands: the thread mode is set, a thread is selected
    // and that one is stepped. They have been sent by the time trigger() returns, with no event
    // loop run in between.
    QCOMPARE(job.session.sentNames(), (QStringList{"thread mode", "set thread", "step over"}));
    QVERIFY2(job.session.describeLast().startsWith(QLatin1String("step over debugger 2 yes: ")),
             qPrintable(job.session.describeLast()));
    dialog->close();
    QTRY_VERIFY(!ExecuteThreadsDialog::runningDialog());

    // Outside process focus the box cannot be used.
    job.focus(0);
    // Leaving process focus disables the box but keeps its mark, so the choice is not lost. The
    // world's destructor is what switches stepping together off again.
    QVERIFY(!box->isEnabled());
    QVERIFY(box->isChecked());
}

void TestProcessControl::controlsFollowTheCounts_data()
{
    // Running and finished list ranks of the group 1-2; a rank in neither is paused. The words in
    // the expected text follow the order in which the test appends them.
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("finished");
    QTest::addColumn<bool>("controlsOn");
    QTest::addColumn<bool>("core");
    // Expected: play enabled, play shown pressed, pause shown pressed,
    // steps enabled, add breakpoint enabled.
    QTest::addColumn<QString>("expected");
    QTest::newRow("all running") << "1-2" << "" << true << false << "play pressed steps-off bp-off";
    QTest::newRow("all paused") << "" << "" << true << false << "play pause-pressed steps bp";
    // Rank 1 runs and rank 2 is paused. Neither button shows as pressed, since the group is not in
    // one state, and the steps are enabled because a process is paused. A breakpoint needs the
    // whole group paused, so it stays off.
    QTest::newRow("mixed") << "1" << "" << true << false << "play steps bp-off";
    // Rank 2 has finished and does not count against the pause mark: rank 1 is the one left and it
    // is paused, so pause shows as pressed. It does count for the breakpoint, which stays off.
    QTest::newRow("some finished, rest paused") << "" << "2" << true << false << "play pause-pressed steps bp-off";
    QTest::newRow("all finished") << "" << "1-2" << true << false << "off";
    QTest::newRow("core files") << "" << "" << true << true << "off";
    QTest::newRow("controls off") << "" << "" << false << false << "off";
}

void TestProcessControl::controlsFollowTheCounts()
{
    QFETCH(QString, running);
    QFETCH(QString, finished);
    QFETCH(bool, controlsOn);
    QFETCH(bool, core);
    QFETCH(QString, expected);
    DockJob job;
    if (!running.isEmpty())
        VProcess::setProcessesRunning(ProcessSet(running), true);
    if (!finished.isEmpty())
        VProcess::markFinished(ProcessSet(finished));
    Morphable::setCoreMode(core);
    // The core-mode pass runs first and multi-process is switched on after it, so the pass below
    // starts with both flags set, whatever the first one did to them.
    if (core) {
        Morphable::morphNow();
        Morphable::setMultiProcess(true);
    }
    Morphable::morphNow();
    job.dock->setControlsEnabled(controlsOn);
    // The reported ranks serve to start the timer; the states shown come from the process model.
    // In the row with all running, 1-2 are reported as stopped and play must still show as
    // pressed.
    job.stopped(ProcessRankSet(running.isEmpty() ? QStringLiteral("1") : running));

    QObject *gui = job.world.gui.get();
    auto *play = qobject_cast<QPlayPauseAction *>(actionNamed(gui, QStringLiteral("play")));
    auto *pause = qobject_cast<QPlayPauseAction *>(actionNamed(gui, QStringLiteral("pause")));
    QStringList state;
    if (play->isEnabled())
        state << QStringLiteral("play");
    if (play->button()->isDown())
        state << QStringLiteral("pressed");
    if (pause->button()->isDown())
        state << QStringLiteral("pause-pressed");
    const bool steps = actionNamed(gui, QStringLiteral("stepinto"))->isEnabled();
    QCOMPARE(actionNamed(job.dock, QStringLiteral("stepout"))->isEnabled(), steps);
    QCOMPARE(actionNamed(job.dock, QStringLiteral("downstack"))->isEnabled(), steps);
    const bool breakpoint = actionNamed(job.dock, QStringLiteral("addBreakpoint"))->isEnabled();
    if (play->isEnabled()) {
        state << (steps ? QStringLiteral("steps") : QStringLiteral("steps-off"));
        state << (breakpoint ? QStringLiteral("bp") : QStringLiteral("bp-off"));
    } else {
        // A button left down has already added its word before off, so a row that expects off also
        // fails if play or pause still shows as pressed.
        QVERIFY(!pause->isEnabled() && !steps && !breakpoint);
        state << QStringLiteral("off");
    }
    QCOMPARE(state.join(QLatin1Char(' ')), expected);
    // These flags are static. If a comparison above fails and returns early, the next ControlWorld
    // sets both again in its constructor.
    Morphable::setCoreMode(false);
    Morphable::setMultiProcess(true);
    Morphable::morphNow();
}

void TestProcessControl::burstsGiveOneRecomputation()
{
    DockJob job;
    QAction *into = actionNamed(job.world.gui.get(), QStringLiteral("stepinto"));
    VProcess::setProcessesRunning(VProcess::allProcesses(), true);
    // Recomputes at once, without the timer, which gives the test a known disabled state to start
    // from.
    job.dock->updatePlayPause();
    QVERIFY(!into->isEnabled());

    VProcess::setProcessesRunning(VProcess::allProcesses(), false);
    QSignalSpy refreshed(job.updateTimer(), &QTimer::timeout);
    // Four reports, one for each rank, arrive before the event loop runs again. They must share a
    // single timeout, and the controls must not change before it.
    for (int rank = 0; rank < 4; ++rank)
        job.dock->processesStopped(ProcessRankSet(rank));
    QVERIFY(!into->isEnabled()); // only after the timer
    QVERIFY(refreshed.wait(5000));
    QCOMPARE(refreshed.count(), 1);
    QVERIFY(into->isEnabled());
}

void TestProcessControl::groupBarFollowsTheProcesses()
{
    DockJob job;
    KyrProcessGroupWidget *bar = job.dock->processGroupWidget();
    bar->addGroup(QStringLiteral("All"), ProcessRankSet(QStringLiteral("0-3")));
    // The dock hands process events on to the group bar, where the items change state: 1 after
    // playing, 2 after finishing. Rank 2 passes through both.
    job.dock->processesPlayed(ProcessRankSet(QStringLiteral("1-2")));
    QCOMPARE(bar->getItemsInState(1).toString(), QStringLiteral("1-2"));
    job.dock->processesFinished(ProcessRankSet(2));
    QCOMPARE(bar->getItemsInState(2).toString(), QStringLiteral("2"));

    // After the first group is made its lowest process is chosen.
    job.dock->addedAll();
    QCOMPARE(bar->getCurrentRow(), bar->getRow(0));
    QCOMPARE(bar->getRow(0)->getSelected(), QStringLiteral("0"));
}

void TestProcessControl::focusAndSessionShapeTheDock()
{
    DockJob job;
    auto *create = job.dock->findChild<QToolButton *>(QStringLiteral("create_group_button"));
    QVERIFY(create);
    QCOMPARE(create->text(), QStringLiteral("Create Group"));
    QCOMPARE(job.dock->windowTitle(), QStringLiteral("Process Groups"));
    QVERIFY(!create->isHidden());
    QCOMPARE(job.dock->features(), QDockWidget::DockWidgetClosable);
    // An EmptyWidget has a size hint of 0 by 0, so as title bar it takes up no room and the dock
    // shows none.
    QVERIFY(dynamic_cast<EmptyWidget *>(job.dock->titleBarWidget()));

    job.focus(1);
    QVERIFY(create->isHidden());
    QCOMPARE(job.dock->windowTitle(), QStringLiteral("Processes"));
    QVERIFY(job.dock->processGroupWidget()->isOnlyShowSelected());
    job.focus(0);
    QVERIFY(!job.dock->processGroupWidget()->isOnlyShowSelected());
    QVERIFY(!create->isHidden());

    // The tool bars and their order in the window.
    QStringList bars;
    for (QToolBar *bar : job.world.window->findChildren<QToolBar *>())
        bars << bar->objectName();
    QVERIFY(bars.contains(QStringLiteral("Process Controls")));
    QVERIFY(bars.contains(QStringLiteral("Source Navigation Toolbar")));
    QVERIFY(bars.contains(QStringLiteral("Focus Controls")));
    QStringList order;
    for (QAction *action : job.dock->processToolBar()->actions())
        order << action->objectName();
    // The list covers whatever the tool bar holds, separators and widgets included, so an entry
    // inserted between these would show up. The last one is an action without an object name.
    QCOMPARE(order, (QStringList{"play", "pause", "addBreakpoint", "stepinto", "stepover", "stepout", "assemblymode",
                                 "runtoline", "downstack", "upstack", "bottomstack", "alignstack", ""}));
    QCOMPARE(actionNamed(job.dock, QStringLiteral("downstack"))->toolTip(),
             QStringLiteral("Down Stack Frame (%1)").arg(QKeySequence(QStringLiteral("Ctrl+Shift+D")).toString(
                 QKeySequence::NativeText)));

    // A single process needs no group choice and no alignment.
    auto *label = job.world.window->findChild<QToolBar *>(QStringLiteral("Focus Controls"))->findChild<QLabel *>();
    Morphable::setMultiProcess(false);
    Morphable::morphNow();
    QVERIFY(!actionNamed(job.dock, QStringLiteral("alignstack"))->isVisible());
    QVERIFY(label->isHidden());
    Morphable::setMultiProcess(true);
    Morphable::morphNow();
    QVERIFY(actionNamed(job.dock, QStringLiteral("alignstack"))->isVisible());
}

void TestProcessControl::signalGoesToTheFocus()
{
    DockJob job;
    const auto send = [&job](const char *button) {
        // The modal dialog blocks inside sendSignalClicked(), so the answer has to be set up
        // before the call. The button's object name decides between processes, debuggers and
        // cancel.
        TestSupport::whenModal<QDialog>([button](QDialog *dialog) {
            // SIGTERM from the system's list, or by number under "Other".
            if (auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("signalCombo"))) {
                // findData() returns -1 when 15 is not listed. The last entry is taken then, and
                // the number comes from the spin box, which is filled in either case.
                const int listed = combo->findData(15);
                combo->setCurrentIndex(listed >= 0 ? listed : combo->count() - 1);
                dialog->findChild<QSpinBox *>(QStringLiteral("signalSpin"))->setValue(15);
            }
            if (auto *pressed = dialog->findChild<QPushButton *>(QLatin1String(button)))
                pressed->click();
        });
        job.session.far->sent.clear();
        job.dock->sendSignalClicked();
    };
    send("sendToProcessesButton");
    // The pressed button decides signal_target and the focus decides the ranks: 1-2 under group
    // focus, and 2 alone after the change to process focus below.
    QCOMPARE(job.session.describeLast(),
             QStringLiteral("send_signal zozaz 1-2 -: all threads=no; signal_target=process; signum=15"));
    job.focus(1);
    send("sendToDebuggersButton");
    QCOMPARE(job.session.describeLast(),
             QStringLiteral("send_signal zozaz 2 -: all threads=no; signal_target=debugger; signum=15"));
    send("cancelButton");
    // The helper clears the list before it opens the dialog, so an empty list here means that
    // cancel sent nothing.
    QVERIFY(job.session.far->sent.isEmpty());
}

void TestProcessControl::checkMarksFollowAndChangeTheConfiguration()
{
    DockJob job;
    KyrConfig *config = job.world.config.get();
    QObject *gui = job.world.gui.get();
    QAction *signalMessages = actionNamed(gui, QStringLiteral("show_signal_messages"));
    QAction *exitStop = actionNamed(gui, QStringLiteral("stop_at_exit"));
    QVERIFY(signalMessages && exitStop);
    QCOMPARE(signalMessages->isChecked(), config->showSignalMessages());
    QCOMPARE(exitStop->isChecked(), config->stopAtExit());

    // Unchecking the signals mark switches off both signal messages.
    config->setShowSignalMessages(true);
    config->setShowFatalSignalMessages(true);
    // An action reports a toggle only when its mark changes. Checking it first makes sure that the
    // unchecking is a change, even if the new configuration values have not reached the mark yet.
    signalMessages->setChecked(true);
    signalMessages->setChecked(false);
    QVERIFY(!config->showSignalMessages());
    QVERIFY(!config->showFatalSignalMessages());

    // Changes made elsewhere move the marks.
    const bool exit = config->stopAtExit();
    // Values are flipped rather than set to fixed ones, so a mark that does not move fails
    // whatever the defaults are. The marks may follow through the event loop, hence the retrying
    // comparisons.
    config->setStopAtExit(!exit);
    config->setStopOnCudaKernelLaunch(!config->stopOnCudaKernelLaunch());
    const bool cudaStop = config->stopOnCudaKernelLaunch();
    config->setShowWatchpointMessages(!config->showWatchpointMessages());
    QTRY_COMPARE(exitStop->isChecked(), !exit);
    QTRY_COMPARE(actionNamed(gui, QStringLiteral("stop_on_cuda_kernel_launch"))->isChecked(), cudaStop);
    QTRY_COMPARE(actionNamed(gui, QStringLiteral("show_watchpoint_messages"))->isChecked(),
                 config->showWatchpointMessages());

    // The marks sit in their submenus under the configuration keys.
    auto *stops = job.dock->defaultBreakpointsMenu();
    QCOMPARE(stops->objectName(), QStringLiteral("default_breakpoints"));
    QStringList keys;
    for (QAction *action : stops->actions())
        keys << action->objectName();
    // The object names double as configuration keys, and the comparison fixes their order in the
    // menu too.
    QCOMPARE(keys, (QStringList{"stop_at_exit", "stop_at_abort", "stop_on_throw", "stop_on_catch", "stop_on_fork",
                                "stop_on_exec", "stop_on_cuda_kernel_launch"}));
}

void TestProcessControl::cudaTakesTheForkStopAway()
{
    DockJob job;
    KyrConfig *config = job.world.config.get();
    QAction *fork = actionNamed(job.world.gui.get(), QStringLiteral("stop_on_fork"));
    QAction *exec = actionNamed(job.world.gui.get(), QStringLiteral("stop_on_exec"));
    // The fork stop has to be on and shown first, so that its loss can be seen. Turning CUDA on
    // then disables the action, removes its mark and also switches the setting off in the
    // configuration, not just in the menu.
    config->setStopOnFork(true);
    QTRY_VERIFY(fork->isChecked());
    config->setCudaEnabled(true);
    QTRY_VERIFY(!fork->isEnabled());
    QVERIFY(!fork->isChecked());
    QVERIFY(!config->stopOnFork());

    config->setCudaEnabled(false);
    QTRY_VERIFY(fork->isEnabled());

    // The backend's answer decides afterwards.
    Morphable::setForkExecCatchSupported(false);
    Morphable::morphNow();
    // Without support for catching fork and exec both actions are disabled, where the CUDA part
    // above looks at the fork stop alone. One pass after support is reported brings both back.
    QVERIFY(!fork->isEnabled() && !exec->isEnabled());
    Morphable::setForkExecCatchSupported(true);
    Morphable::morphNow();
    QVERIFY(fork->isEnabled() && exec->isEnabled());
}

// The class with Q_OBJECT is defined in a .cpp, so moc's output for it has to be included below,
// after the definition it refers to.
CORVETH_TEST_MAIN(TestProcessControl)
#include "tst_processcontrol.moc"
