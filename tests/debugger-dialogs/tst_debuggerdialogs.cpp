// The debugger window's slots that open the dialogs of process control,
// memory debugging, the array viewer and the message queues: each dialog's
// help reaches the window, and what a dialog returns reaches the commands
// sent to the scripted backend or the configuration.

#include "debuggerwindow.h"
#include "modelsession.h"

#include "config/kyrconfig.h"
#include "debugger/gui/arrays/mdarrayactor.h"
#include "debugger/gui/arrays/mdarrayviewer.h"
#include "debugger/gui/control/changeattachedprocesses.h"
#include "debugger/gui/control/processsync.h"
#include "debugger/gui/control/signaldispositiondialog.h"
#include "debugger/gui/control/signaldispositionmodel.h"
#include "debugger/gui/kyrrun.h"
#include "debugger/gui/memory/guardpageoptions.h"
#include "debugger/gui/memory/memorydebugger.h"
#include "debugger/gui/memory/memorydebuggeroptions.h"
#include "debugger/gui/memory/memorystatistics.h"
#include "debugger/gui/memory/memoryusagedialog.h"
#include "debugger/gui/memory/pointerdetailsdialog.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrvariableui.h"
#include "debugger/gui/messagequeues/kyrmessagequeuesystem.h"
#include "debugger/gui/messagequeues/messagequeuedialog.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/morphable.h"
#include "gui/rankswidget.h"
#include "testmain.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace TestSupport;

namespace {

// Runs `act` on the first shown top-level dialog of type T once a modal
// dialog's event loop is running, then ends that dialog.
template<typename T>
class ModalHandler : public QObject
{
public:
    // The zero-delay timer fires only once an event loop runs, so the handler must be built before
    // the blocking call that opens the dialog. The handler is also the timer's context object, so
    // a pending look ends when it goes out of scope.
    explicit ModalHandler(std::function<void(T *)> act) : m_act(std::move(act))
    {
        QTimer::singleShot(0, this, [this] { look(); });
    }
    // Set before the checks in `m_act` run. A failed QVERIFY there returns from the lambda alone,
    // so the caller tests this flag afterwards to tell a dialog that did not appear from one that
    // was handled.
    bool seen = false;

private:
    void look()
    {
        // The list of top-level widgets also holds hidden ones, such as dialogs that were created
        // earlier and kept, so the type match alone is not enough and visibility is tested too.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<T *>(widget);
            if (dialog && dialog->isVisible()) {
                seen = true;
                m_act(dialog);
                // A failed check inside leaves the dialog open: end it.
                if (dialog->isVisible())
                    dialog->close();
                // Returning without arming the timer again makes the handler act once. A second
                // handler for the same dialog type can then be created in the same scope without
                // the first one interfering.
                return;
            }
        }
        // The dialog is not up yet, so look again on the next turn of the event loop.
        QTimer::singleShot(0, this, [this] { look(); });
    }
    std::function<void(T *)> m_act;
};

// Counts entries equal to the whole name, not ones that merely contain it, so it suits lists of
// command names rather than the longer described texts.
int countOf(const QStringList &names, const char *name) { return names.count(QString::fromLatin1(name)); }

} // namespace

// Each test function gets its own window and scripted session from init(), while the temporary
// home is made once and shared by them. Commands are checked by noting the length of the session's
// sent list, acting, settling, and reading what was added past that mark. Dialogs that block are
// driven by a ModalHandler created beforehand; the others are found afterwards and driven
// directly.
class TestDebuggerDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signalDispositionsReachTheConfiguration();
    void changedAttachedProcessesDetachTheDroppedOnes();
    void changeAttachedButtonFollowsTheSubset();
    void memoryOptionsWithoutSessionOfferTheRunDialogsRanks();
    void memoryOptionsStoreGuardPagesAndPreload();
    void guardPageTexts_data();
    void guardPageTexts();
    void runToLineSendsToTheFocusAndRestores();
    void runToLineRefusedWhileTheFocusRuns();
    void runToLineOfTheEditorNeedsAnEditor();
    void messageQueueWindowToggles();
    void arrayViewerWrapsADereference();
    void memoryWindowsAreKeptAndConnected();
    void memoryDebuggerLivesForTheSession();
    void pointerDetailsReachTheSessionsMemoryDebugger();

private:
    // Declared first and so destroyed last: the configuration and the session that may refer to
    // this folder are gone before it.
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<ModelSession> m_session;
    // Filled only when no configuration instance exists after the window has started. It may
    // therefore be null, which is why the tests go through KyrConfig::instance() instead.
    std::unique_ptr<KyrConfig> m_config;
    // Not owned here: it comes from DebuggerWindow::start() and is dropped once the window has
    // been stopped.
    KyrMainGUI *m_gui = nullptr;
};

void TestDebuggerDialogs::initTestCase()
{
    m_home = std::make_unique<TemporaryHome>();
    DebuggerWindow::prepare(m_home->path());
}

void TestDebuggerDialogs::init()
{
    m_gui = DebuggerWindow::start();
    QVERIFY(m_gui);
    if (!KyrConfig::instance())
        m_config = DebuggerWindow::homeConfig(m_home->path());
    // Four processes, ranks 0 to 3. The expected sets written as ProcessSet(0, 4) below depend on
    // this number; the second bound is exclusive.
    m_session = std::make_unique<ModelSession>(4, true);
    Morphable::setFocusMode(0);
}

void TestDebuggerDialogs::cleanup()
{
    // The focus mode is static and would outlast the window. Qt Test runs cleanup() after failed
    // and skipped tests as well, so a test that sets mode 1 does not pass it on to the next.
    Morphable::setFocusMode(0);
    // The window goes first, while the session and the configuration it works with still exist.
    DebuggerWindow::stop();
    m_session.reset();
    m_config.reset();
    m_gui = nullptr;
}

void TestDebuggerDialogs::signalDispositionsReachTheConfiguration()
{
    // The dialog's rows come from this static list, and the third value is the default action that
    // the chooser shows in brackets, as in "Default (stop)" for SIGSEGV.
    SignalDispositionModel::setKnownSignals({{QStringLiteral("SIGUSR1"), QStringLiteral("User 1"), QStringLiteral("ignore")},
                                             {QStringLiteral("SIGSEGV"), QStringLiteral("Segfault"), QStringLiteral("stop")}});
    KyrConfig *config = KyrConfig::instance();
    QVERIFY(config);
    // A signal the list does not show keeps its choice.
    config->setSignalDispositions({{QStringLiteral("SIGUSR1"), QStringLiteral("ignore")},
                                   {QStringLiteral("SIGXCPU"), QStringLiteral("stop")}});

    ModalHandler<SignalDispositionDialog> handler([this](SignalDispositionDialog *dialog) {
        // disconnect() returns true only if there was such a connection. The check thus proves
        // that the window listens to the dialog's help signal, and also cuts the link for the rest
        // of the test. The same idiom is used for the other dialogs below.
        QVERIFY(disconnect(dialog, &SignalDispositionDialog::launchAssistant, m_gui, nullptr));
        // Sorted by name: SIGSEGV, then SIGUSR1 with its choice shown.
        QCOMPARE(dialog->actionEditor(0)->currentText(), QStringLiteral("Default (stop)"));
        QCOMPARE(dialog->actionEditor(1)->currentText(), QStringLiteral("Ignore"));
        // The chooser lists "Default (...)", "Ignore", "Stop".
        dialog->actionEditor(0)->setCurrentIndex(1);
        // Index 0 is the default, which is stored as no entry at all rather than as a value of its
        // own.
        dialog->actionEditor(1)->setCurrentIndex(0);
        dialog->accept();
    });
    m_gui->showSignalDispositionDialog();
    QVERIFY(handler.seen);
    // SIGSEGV gained "ignore", SIGUSR1 lost its entry by returning to the default, and SIGXCPU,
    // which had no row in the dialog, was carried over.
    const QMap<QString, QString> expected{{QStringLiteral("SIGSEGV"), QStringLiteral("ignore")},
                                          {QStringLiteral("SIGXCPU"), QStringLiteral("stop")}};
    QCOMPARE(config->signalDispositions(), expected);

    // Cancel keeps the stored map.
    ModalHandler<SignalDispositionDialog> cancel([](SignalDispositionDialog *dialog) {
        dialog->actionEditor(0)->setCurrentIndex(1);
        dialog->reject();
    });
    m_gui->showSignalDispositionDialog();
    QVERIFY(cancel.seen);
    QCOMPARE(config->signalDispositions(), expected);
}

void TestDebuggerDialogs::changedAttachedProcessesDetachTheDroppedOnes()
{
    KyrConfig *config = KyrConfig::instance();
    AttachList job;
    for (int rank = 0; rank < 4; ++rank)
        job << ProcTableEntry(100 + rank, 1, QStringLiteral("a.out"), QStringLiteral("/bin/a.out"),
                              QStringLiteral("node%1").arg(rank), QString(), rank);
    config->setEntireJobAttachList(job);
    // Switched off first, so that finding it on at the end shows that accepting the dialog turned
    // it on.
    config->setAttachModeEnabled(false);
    const int mark = m_session->far->sent.size();

    ModalHandler<ChangeAttachedProcesses> handler([this](ChangeAttachedProcesses *dialog) {
        QVERIFY(disconnect(dialog, &ChangeAttachedProcesses::launchAssistant, m_gui, nullptr));
        // With the whole job attached, the dialog starts with all four ranks. Narrowing to
        // ProcessSet(1, 3) keeps ranks 1 and 2 and drops 0 and 3.
        QCOMPARE(dialog->selectedRanks(), ProcessSet(0, 4));
        dialog->findChild<RanksWidget *>()->setRanks(ProcessSet(1, 3));
        dialog->accept();
    });
    m_gui->showChangeAttachedProcessesDialog();
    QVERIFY(handler.seen);
    ModelSession::settle();

    QStringList detach;
    // Start at the mark, so that commands sent while the session was being set up are not counted.
    for (int i = mark; i < m_session->far->sent.size(); ++i) {
        const QString described = ModelSession::describe(m_session->far->sent.at(i).text);
        if (described.startsWith(QLatin1String("set continue on detach")))
            detach << described;
    }
    // One command for each side of the split: the first switches continuing on detach off for one
    // set of processes, the second switches it on for the other. The order is part of what is
    // checked.
    QCOMPARE(detach.size(), 2);
    QVERIFY2(detach.at(0).contains(QLatin1String("zozaz")) && detach.at(0).endsWith(QLatin1String("value=false")),
             qPrintable(detach.join(QLatin1Char('\n'))));
    QVERIFY2(detach.at(1).endsWith(QLatin1String("value=true")), qPrintable(detach.at(1)));
    // The stored list shrinks to the kept entries, of which the first has index 1, and the run
    // dialog's process count follows to 2.
    QCOMPARE(config->attachList().size(), 2);
    QCOMPARE(config->attachList().first().index(), 1);
    QVERIFY(config->attachModeEnabled());
    auto *run = qobject_cast<KyrRun *>(m_gui->runDialog());
    QVERIFY(run);
    QCOMPARE(run->numProcesses(), 2);
}

void TestDebuggerDialogs::changeAttachedButtonFollowsTheSubset()
{
    AttachList job;
    // The first two entries have their position as index; the third has -6, which stands for no
    // known rank. Its pid is 202, so it can still be recognised in the selection.
    for (int position = 0; position < 3; ++position)
        job << ProcTableEntry(200 + position, 1, QStringLiteral("a.out"), QStringLiteral("/bin/a.out"),
                              QStringLiteral("node"), QString(), position == 2 ? -6 : position);
    KyrConfig::instance()->setEntireJobAttachList(job);
    ChangeAttachedProcesses dialog(nullptr);
    auto *ranks = dialog.findChild<RanksWidget *>();
    auto *button = dialog.findChild<QPushButton *>(QStringLiteral("mAttachButton"));
    QVERIFY(ranks && button);

    // The entry of unknown index is chosen under its place in the job.
    ranks->setRanks(ProcessSet(2));
    QCOMPARE(button->text(), QStringLiteral("&Attach to 1 process"));
    QCOMPARE(dialog.selectedProcesses().size(), 1);
    QCOMPARE(dialog.selectedProcesses().first().pid(), 202);
    // Three chosen entries give the plural text, where the single one above gave "1 process".
    ranks->setRanks(ProcessSet(0, 3));
    QCOMPARE(button->text(), QStringLiteral("&Attach to 3 processes"));
    QVERIFY(button->isEnabled());
    // An empty subset is no rank list: nothing to attach to.
    ranks->setRanks(ProcessSet());
    QCOMPARE(button->text(), QStringLiteral("&Attach to..."));
    QVERIFY(!button->isEnabled());
}

void TestDebuggerDialogs::memoryOptionsWithoutSessionOfferTheRunDialogsRanks()
{
    auto *run = qobject_cast<KyrRun *>(m_gui->runDialog());
    QVERIFY(run);
    // The run dialog counts processes for a multi-process launch only.
    KyrConfig *config = KyrConfig::instance();
    config->setAttachModeEnabled(true);
    run->setNumProcesses(3);
    ModalHandler<MemoryDebuggerOptions> handler([this](MemoryDebuggerOptions *dialog) {
        QVERIFY(disconnect(dialog, &MemoryDebuggerOptions::launchAssistant, m_gui, nullptr));
        // Ranks count from 0, so the three processes set in the run dialog are offered as "0-2".
        QCOMPARE(dialog->allowedRanks().toString(), QStringLiteral("0-2"));
        dialog->reject();
    });
    // The return value tells how the dialog ended: false when it was rejected, true when it was
    // accepted.
    QVERIFY(!m_gui->showMemoryDebuggerOptions());
    QVERIFY(handler.seen);

    ModalHandler<MemoryDebuggerOptions> accept([](MemoryDebuggerOptions *dialog) { dialog->accept(); });
    QVERIFY(m_gui->showMemoryDebuggerOptions());
    QVERIFY(accept.seen);    config->setAttachModeEnabled(false);
}

void TestDebuggerDialogs::memoryOptionsStoreGuardPagesAndPreload()
{
    KyrConfig *config = KyrConfig::instance();
    config->setMemoryDebuggingGuardPageOptions(QStringLiteral("check-guard-bottom,guard-pages=3"));
    MemoryDebuggerOptions dialog(ProcessRankSet(0, 1), nullptr, false, true);
    QCOMPARE(dialog.guardPageOptions(), QStringLiteral("check-guard-bottom,guard-pages=3"));
    // Index 0 selects the top location. Only that part of the text changes:
    // "check-guard-bottom,guard-pages=3" becomes "check-guard-top,guard-pages=3", with the page
    // count carried over.
    dialog.findChild<QComboBox *>(QStringLiteral("mGuardPageLocation"))->setCurrentIndex(0);
    dialog.accept();
    QCOMPARE(config->memoryDebuggingGuardPageOptions(), QStringLiteral("check-guard-top,guard-pages=3"));

    // Preloading not possible: nothing is preloaded whatever was stored.
    MemoryDebuggerOptions unpreloaded(ProcessRankSet(0, 1), nullptr, true, false);
    unpreloaded.setPreload(QStringLiteral("dmalloc"));
    // isNull() is stricter than isEmpty(): an empty but non-null string would fail here.
    QVERIFY(unpreloaded.preload().isNull());
}

void TestDebuggerDialogs::guardPageTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("checkTop");
    QTest::addColumn<int>("pageCount");
    QTest::newRow("empty: the defaults") << QString() << false << 1 << 1;
    QTest::newRow("before, two pages") << "check-guard-bottom,guard-pages=2" << true << 0 << 2;
    // Items apply from left to right: top enables the guard, the empty item is skipped, "off"
    // disables it, and bottom enables it again with checkTop 0. The page count stays at its
    // default of 1.
    QTest::newRow("later items override") << "check-guard-top,,off,check-guard-bottom" << true << 0 << 1;
    // "off" clears only the enabled flag; the location and the count of 4 read before it are kept.
    QTest::newRow("off last") << "check-guard-top,guard-pages=4,off" << false << 1 << 4;
    // A count that cannot be read becomes 0, not the default of 1, and does not enable the guard.
    QTest::newRow("count not a number") << "guard-pages=x" << false << 1 << 0;
    // Names are matched with their case, and items that match nothing leave the defaults
    // untouched.
    QTest::newRow("unknown and wrong case") << "Check-Guard-Top,bogus" << false << 1 << 1;
}

void TestDebuggerDialogs::guardPageTexts()
{
    QFETCH(QString, text);
    const GuardPageOptions options(text);
    QTEST(options.enabled, "enabled");
    QTEST(options.checkTop, "checkTop");
    QTEST(options.pageCount, "pageCount");
}

void TestDebuggerDialogs::runToLineSendsToTheFocusAndRestores()
{
    const int mark = m_session->far->sent.size();
    // Returns while its dialog is still open, so no ModalHandler is needed and the dialog is
    // looked up among the main window's children.
    m_gui->runToLine(7, QStringLiteral("main.c"));
    auto *sync = m_gui->mainWindow()->findChild<ProcessSync *>();
    QVERIFY(sync);
    QVERIFY(sync->isVisible());
    QVERIFY(sync->isRunning());
    // In focus mode 0, set by init(), the run covers all four processes.
    QCOMPARE(sync->syncSet(), ProcessSet(0, 4));
    QVERIFY(disconnect(sync, &ProcessSync::launchAssistant, m_gui, nullptr));
    ModelSession::settle();

    QStringList sent;
    for (int i = mark; i < m_session->far->sent.size(); ++i)
        sent << ModelSession::describe(m_session->far->sent.at(i).text);
    // The processes play only once the breakpoint is in place, which no
    // answer tells here.
    const int add = sent.indexOf(QRegularExpression(QStringLiteral("add breakpoint .*file=main.c.*line=7.*")));
    // QStringList::indexOf() matches a regular expression against the whole entry, hence the
    // trailing ".*"; it returns -1 when nothing matches.
    const int play = sent.indexOf(QRegularExpression(QStringLiteral("play .*")));
    QVERIFY2(add >= 0 && play < 0, qPrintable(sent.join(QLatin1Char('\n'))));

    // Every process stopped: the dialog closes and its breakpoint goes.
    QPointer<ProcessSync> guard(sync);
    const int beforeStop = m_session->far->sent.size();
    // Stands in for the backend's report that the whole set has stopped.
    emit m_session->system->stopResponse(ProcessSet(0, 4), nullptr);
    ModelSession::settle();
    QTRY_VERIFY(guard.isNull());
    QStringList after;
    for (int i = beforeStop; i < m_session->far->sent.size(); ++i)
        after << m_session->far->sent.at(i).name;
    QCOMPARE(countOf(after, "delete breakpoint"), 1);
    // The processes have already stopped by themselves, so closing the dialog must not send a
    // pause as well.
    QCOMPARE(countOf(after, "pause"), 0);
}

void TestDebuggerDialogs::runToLineRefusedWhileTheFocusRuns()
{
    // Process focus: the current process alone; a running one refuses.
    Morphable::setFocusMode(1);
    VProcess::playProcesses(ProcessSet(0), false);
    ModelSession::settle();
    // The test needs a process that counts as running. Without one the refusal could not occur, so
    // it skips rather than fails.
    if (!VProcess::runningProcesses().contains(0))
        QSKIP("the scripted side does not mark played processes running");
    const int mark = m_session->far->sent.size();
    ModalHandler<QMessageBox> box([](QMessageBox *message) {
        QCOMPARE(message->text(),
                 QStringLiteral("Unable to synchronize processes.\nPlease pause the process and try again."));
        message->accept();
    });
    m_gui->runToLine(3, QStringLiteral("main.c"));
    QVERIFY(box.seen);
    ModelSession::settle();
    // Either state will do: no dialog was made, or one exists but stays hidden.
    QVERIFY(!m_gui->mainWindow()->findChild<ProcessSync *>() ||
            !m_gui->mainWindow()->findChild<ProcessSync *>()->isVisible());
    QStringList sent;
    for (int i = mark; i < m_session->far->sent.size(); ++i)
        sent << m_session->far->sent.at(i).name;
    QCOMPARE(countOf(sent, "add breakpoint"), 0);
}

void TestDebuggerDialogs::runToLineOfTheEditorNeedsAnEditor()
{
    const int mark = m_session->far->sent.size();
    // This overload gets no file name, so the file has to come from an editor. With none open,
    // neither a dialog nor any command may result.
    m_gui->runToLine(9);
    ModelSession::settle();
    QVERIFY(!m_gui->mainWindow()->findChild<ProcessSync *>());
    QCOMPARE(m_session->far->sent.size(), mark);
}

void TestDebuggerDialogs::messageQueueWindowToggles()
{
    m_gui->toggleMessageQueueDialog();
    auto *dialog = qobject_cast<MessageQueueDialog *>(m_gui->messageQueueDialog());
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QVERIFY(disconnect(dialog, &MessageQueueDialog::launchAssistant, m_gui, nullptr));
    // The opposite direction: the dialog has to follow the window's change of current process.
    QVERIFY(disconnect(m_gui, &MainGUI::processChanged, dialog, nullptr));
    KyrMessageQueueSystem *system = m_gui->messageQueueSystem();
    QVERIFY(system);
    QCOMPARE(system->views().size(), 1);
    QCOMPARE(system->views().first().data(), dialog);

    m_gui->toggleMessageQueueDialog();
    // The second toggle hides the dialog without deleting it, so the same pointer stays valid and
    // is shown again by the third.
    QVERIFY(!dialog->isVisible());
    m_gui->toggleMessageQueueDialog();
    QVERIFY(dialog->isVisible());
    // Made once.
    QCOMPARE(system->views().size(), 1);
}

void TestDebuggerDialogs::arrayViewerWrapsADereference()
{
    MDArrayActor *actor = m_gui->openMDArrayViewer(QStringLiteral("*p"));
    QVERIFY(actor);
    // In C a subscript binds tighter than `*`, so `*p[0]` means `*(p[0])`. The brackets keep the
    // dereference together; `a[2]` below needs none and stays as typed.
    QCOMPARE(actor->expression(), QStringLiteral("(*p)"));
    QVERIFY(actor->viewer()->isVisible());
    QVERIFY(disconnect(actor, &MDArrayActor::launchAssistant, m_gui, nullptr));
    QVERIFY(disconnect(actor, &MDArrayActor::compareAcrossProcesses, m_gui, nullptr));

    // The session's end takes the viewer with it.
    QPointer<MDArrayActor> guard(actor);
    // Only the signal is sent, not a real end of the session, so the window can open another
    // viewer afterwards.
    emit m_gui->sessionTerminating();
    QTRY_VERIFY(guard.isNull());

    MDArrayActor *plain = m_gui->openMDArrayViewer(QStringLiteral("a[2]"));
    QVERIFY(plain);
    QCOMPARE(plain->expression(), QStringLiteral("a[2]"));
}

void TestDebuggerDialogs::memoryWindowsAreKeptAndConnected()
{
    MemoryStatistics *statistics = m_gui->openMemoryStatistics();
    QVERIFY(statistics);
    QVERIFY(statistics->isVisible());
    // Only the beginning is compared, which leaves room for further text in the title.
    QVERIFY(statistics->windowTitle().startsWith(QLatin1String("Memory Statistics")));
    QVERIFY(disconnect(statistics, &MemoryStatistics::launchAssistant, m_gui, nullptr));

    MemoryUsageDialog *usage = m_gui->openMemoryUsageDialog();
    QVERIFY(usage);
    QVERIFY(usage->isVisible());
    QVERIFY(disconnect(usage, &MemoryUsageDialog::launchAssistant, m_gui, nullptr));
    // Besides help, the window must receive the expressions this dialog sends on and its requests
    // to jump.
    QVERIFY(disconnect(usage, &MemoryUsageDialog::sendExpressionToCPC, m_gui, nullptr));
    QVERIFY(disconnect(usage, &MemoryUsageDialog::sendExpressionToCTC, m_gui, nullptr));
    QVERIFY(disconnect(usage, &MemoryUsageDialog::jump, m_gui, nullptr));
}

void TestDebuggerDialogs::memoryDebuggerLivesForTheSession()
{
    m_gui->createToolComponents();
    MemoryDebugger *debugger = m_gui->memoryDebugger();
    QVERIFY(debugger);
    QVERIFY(disconnect(debugger, &MemoryDebugger::launchAssistant, m_gui, nullptr));
    QVERIFY(disconnect(m_gui, &MainGUI::numProcsChanged, debugger, nullptr));
    // A second session's components replace it rather than add one.
    m_gui->createToolComponents();
    // No events are processed between the two calls, so a debugger merely scheduled for deletion
    // would still be counted. One child means the old one was removed at once, and `debugger` must
    // not be used from here on.
    QCOMPARE(m_gui->mainWindow()->findChildren<MemoryDebugger *>().size(), 1);
}

void TestDebuggerDialogs::pointerDetailsReachTheSessionsMemoryDebugger()
{
    QVERIFY(m_gui->evaluateView());
    KyrVariableUi *variables = m_gui->evaluateView()->actions();
    KyrConfig *config = KyrConfig::instance();
    config->setMemoryDebuggingTemporarilyEnabled(true);
    // Between sessions there is no memory debugger: nothing opens.
    emit variables->showAllocationStack(QStringLiteral("p"));
    QVERIFY(m_gui->mainWindow()->findChildren<PointerDetailsDialog *>().isEmpty());
    m_gui->createToolComponents();
    emit variables->showAllocationStack(QStringLiteral("p"));
    const QList<PointerDetailsDialog *> shown = m_gui->mainWindow()->findChildren<PointerDetailsDialog *>();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first()->pointer(), QStringLiteral("p"));
    // Deleted here, while the session and its memory debugger still exist, rather than left to the
    // window's teardown.
    delete shown.first();
    // Put back by hand, because a configuration that init() did not create is not reset by
    // cleanup().
    config->setMemoryDebuggingTemporarilyEnabled(false);
}

CORVETH_TEST_MAIN(TestDebuggerDialogs)
#include "tst_debuggerdialogs.moc"
