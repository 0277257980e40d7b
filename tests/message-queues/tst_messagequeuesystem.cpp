// The message-queue window of the debugger's main GUI against the scripted
// launch side: what "get messages" asks of whom, how replies in parts come
// together, what a missing library or a missing MPI description shows, an
// Update while a gathering runs, and the table's filters.

#include "debuggerwindow.h"
#include "modelsession.h"
#include "offlinetesting.h"

#include "config/kyrconfig.h"
#include "debugger/gui/messagequeues/gatherqueuedatadialog.h"
#include "debugger/gui/messagequeues/kyrmessagequeuesystem.h"
#include "debugger/gui/messagequeues/messagequeuedialog.h"
#include "debugger/gui/messagequeues/messagequeuetable.h"
#include "debugger/gui/messagequeues/messagequeuewidget.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/actoraction.h"
#include "gui/morphable.h"
#include "portal/mpiversioninfo.h"
#include "testmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace TestSupport;

// Lets a MessageList be held in a QVariant, the form in which QSignalSpy records signal arguments.
Q_DECLARE_METATYPE(MessageList)

namespace {

// Only the library names and their directory differ between the tests. All other arguments are
// fixed and go by position, so a change to the constructor's parameters has to be followed here
// one by one.
MPIVersionInfo queueMpi(const QStringList &libraries, const QString &directory)
{
    return MPIVersionInfo(QStringLiteral("test-mpi"), QStringLiteral("test"), QString(), QStringLiteral("mpirun"),
                          QString(), libraries, directory, QString(), {}, {}, 0, true, false, false, false, false,
                          false, false, false, false, false, true, false, false, false, false, false, false, false,
                          false, false, {}, QString());
}

// Finds the warnings by window title among all descendants of the parent, so callers can check
// both that one appeared and that it appeared only once. Boxes with other titles are not counted.
QList<QMessageBox *> libraryWarnings(QWidget *parent)
{
    QList<QMessageBox *> boxes;
    for (QMessageBox *box : parent->findChildren<QMessageBox *>()) {
        if (box->windowTitle() == QLatin1String("Message Queue Debugging Library"))
            boxes << box;
    }
    return boxes;
}

// Filters hide rows instead of removing them, so rowCount() alone cannot show what a filter did.
// The texts come back in the table's current row order.
QStringList visibleColumn(const MessageQueueTable *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) {
        if (!table->isRowHidden(row))
            texts << table->item(row, column)->text();
    }
    return texts;
}

} // namespace

// Each test builds its own session, gives it an MPI description and opens the window, which starts
// a gathering. Signal spies on the message queue system follow that gathering: finishedUpdate
// marks its end in every case, updateViews only a result worth showing. The progress notice and
// the blocking flag of Morphable have to be released on each way out, be it success, failure,
// cancelling or deletion of the window.
class TestMessageQueueSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void searchPathGrowsOncePerDirectory_data();
    void searchPathGrowsOncePerDirectory();
    void requestGoesToPausedRanksAndPartsMergeOnce();
    void tableFiltersAndKeptList();
    void missingLibraryWarnsOnce_data();
    void missingLibraryWarnsOnce();
    void noMpiDescriptionEndsAtOnce();
    void noPausedRankEndsWithoutRequest();
    void updateDuringGatheringKeepsTheNewBlock();
    void manyProcessesOpenInGroupsMode();

private:
    // The window opened through the main GUI's entry; the gathering it
    // starts has been sent once `sent` names one more "get messages".
    MessageQueueDialog *openWindow();
    // Counts over the whole session, so a test with several gatherings expects 1, 2, 3 and so on,
    // not 1 each time.
    int sentRequests() const { return m_session->sentNames().count(QStringLiteral("get messages")); }

    std::unique_ptr<TemporaryHome> m_home;
    // Created in the tests and not in init(), because the number of processes differs from test to
    // test.
    std::unique_ptr<ModelSession> m_session;
    // Stays empty when a configuration already exists; init() then uses that one.
    std::unique_ptr<KyrConfig> m_config;
    // Held for the length of one test, so that library switches and the Cray path from the
    // caller's environment cannot add entries to the search path.
    std::unique_ptr<ScopedEnv> m_kyrSwitch, m_orqSwitch, m_morvaneSwitch, m_cray;
    // Set by init() and cleared by cleanup() after the window has been stopped; the pointer does
    // not own the GUI.
    KyrMainGUI *m_gui = nullptr;
};

void TestMessageQueueSystem::initTestCase()
{
    // QSignalSpy can only record argument types known to the meta-type system. The map is
    // registered under the spelling without spaces, the normalized form Qt uses for signal
    // signatures.
    qRegisterMetaType<MessageList>();
    qRegisterMetaType<QMap<QString, ProcessRankSet>>("QMap<QString,ProcessRankSet>");
    // The scripted launch side's portal before the window's first use of one.
    installScriptedLaunchSide();
    // The home directory has to exist before prepare() is given its path, and it is kept for all
    // tests.
    m_home = std::make_unique<TemporaryHome>();
    DebuggerWindow::prepare(m_home->path());
}

void TestMessageQueueSystem::init()
{
    // The switches are set up before the GUI starts, so nothing it reads at start can come from
    // the surrounding environment.
    m_kyrSwitch = std::make_unique<ScopedEnv>("KYR_QUEUE_DLL", nullptr);
    m_orqSwitch = std::make_unique<ScopedEnv>("ORQ_QUEUE_DLL", nullptr);
    m_morvaneSwitch = std::make_unique<ScopedEnv>("MORVANE_QUEUE_DLL", nullptr);
    m_cray = std::make_unique<ScopedEnv>("CRAY_LD_LIBRARY_PATH", nullptr);
    m_gui = DebuggerWindow::start();
    QVERIFY(m_gui);
    if (!KyrConfig::instance())
        m_config = DebuggerWindow::homeConfig(m_home->path());
}

void TestMessageQueueSystem::cleanup()
{
    // The window goes first, while the GUI and the session it works with still exist. m_gui is
    // null when init() could not start the GUI, and then there is no window to ask for.
    if (QWidget *window = m_gui ? m_gui->messageQueueDialog() : nullptr)
        delete window;
    // The blocking flag is static, so a test that fails in the middle of a gathering would
    // otherwise leave it set for the next one.
    Morphable::setBlockingOperation(false, QString());
    DebuggerWindow::stop();
    // The session may be dropped only after stop(), when the main GUI no longer runs on top of it.
    m_session.reset();
    m_config.reset();
    m_gui = nullptr;
    // The environment is given back last, in the reverse of the order in init().
    m_cray.reset();
    m_morvaneSwitch.reset();
    m_orqSwitch.reset();
    m_kyrSwitch.reset();
}

MessageQueueDialog *TestMessageQueueSystem::openWindow()
{
    // The entry is a toggle: it opens the window here, but called again while the window is shown
    // it hides it, as manyProcessesOpenInGroupsMode() does.
    m_gui->toggleMessageQueueDialog();
    return qobject_cast<MessageQueueDialog *>(m_gui->messageQueueDialog());
}

void TestMessageQueueSystem::searchPathGrowsOncePerDirectory_data()
{
    QTest::addColumn<QString>("switchValue");
    QTest::addColumn<QString>("session");
    QTest::addColumn<QStringList>("libraries");
    QTest::addColumn<QStringList>("directories");
    QTest::addColumn<QStringList>("expected");
    const QStringList ab{QStringLiteral("A"), QStringLiteral("B")};
    // The bare names come first, then each name joined to the directory: A, B, /lib/A, /lib/B.
    QTest::newRow("one directory") << QString() << QString() << ab << QStringList{"/lib"}
                                   << QStringList{"A", "B", "/lib/A", "/lib/B"};
    // Each directory joins the base names once: no entries derived from
    // entries of earlier directories.
    QTest::newRow("cray directory first") << QString() << QString() << ab << QStringList{"/x", "/lib"}
                                          << QStringList{"A", "B", "/x/A", "/x/B", "/lib/A", "/lib/B"};
    // Only the last part of a name is joined to a directory: /opt/q/libq.so gives /lib/libq.so,
    // not a path nested below /lib. The slash at the end of the directory is not doubled.
    QTest::newRow("switch and session come first")
        << QStringLiteral("/opt/q/libq.so") << QStringLiteral("libs.so") << ab << QStringList{"/lib/"}
        << QStringList{"/opt/q/libq.so", "libs.so", "A", "B", "/lib/libq.so", "/lib/libs.so", "/lib/A", "/lib/B"};
    // The session's A equals the first library, and /y/A has the base name A as well, so /lib/A
    // arises more than once and is kept once. The three spellings of /lib count as one directory.
    QTest::newRow("repeats dropped") << QString() << QStringLiteral("A") << QStringList{"A", "/y/A", "B"}
                                     << QStringList{"/lib", "/lib/", "/lib"}
                                     << QStringList{"A", "/y/A", "B", "/lib/A", "/lib/B"};
    QTest::newRow("empty directory is the root") << QString() << QString() << QStringList{"A"} << QStringList{""}
                                                 << QStringList{"A", "/A"};
    // A directory adds entries only by being joined to a name; without names the path stays empty.
    QTest::newRow("nothing at all") << QString() << QString() << QStringList() << QStringList{""} << QStringList();
}

void TestMessageQueueSystem::searchPathGrowsOncePerDirectory()
{
    QFETCH(QString, switchValue);
    QFETCH(QString, session);
    QFETCH(QStringList, libraries);
    QFETCH(QStringList, directories);
    QFETCH(QStringList, expected);
    QCOMPARE(KyrMessageQueueSystem::buildSearchPath(switchValue, session, libraries, directories), expected);
}

void TestMessageQueueSystem::requestGoesToPausedRanksAndPartsMergeOnce()
{
    m_session = std::make_unique<ModelSession>(4, true);
    m_session->system->setMpiVersionInfo(queueMpi({QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("/lib")));
    // The old value is released first on purpose. A plain assignment would construct the new
    // ScopedEnv before destroying the old one, whose destructor would then run after /x had been
    // set.
    m_cray.reset();
    m_cray = std::make_unique<ScopedEnv>("CRAY_LD_LIBRARY_PATH", "/x");
    // Rank 3 finishes before the window opens, so the first request already has to leave it out.
    VProcess::markFinished(ProcessSet(3));
    KyrMessageQueueSystem *system = m_gui->messageQueueSystem();
    QVERIFY(system);
    system->setMessageQueueDllName(QStringLiteral("libsession.so"));
    // The spies are connected before the window opens, because opening it starts the gathering.
    QSignalSpy updates(system, &KyrMessageQueueSystem::updateViews);
    QSignalSpy finished(system, &KyrMessageQueueSystem::finishedUpdate);
    // The reply comes in three parts, one for each rank asked, so the system has to put them
    // together itself.
    m_session->far->answerSplit(QStringLiteral("get messages"), QStringLiteral("messages-world.xml"),
                                {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});

    MessageQueueDialog *window = openWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // The request is awaited in the event loop; only after that may lastSent() be read.
    QTRY_COMPARE(sentRequests(), 1);
    const SentText &request = m_session->lastSent();
    // The finished rank is not asked.
    QCOMPARE(request.nodes, QStringLiteral("0-2"));
    // Three names, the session's library first, give three bare entries, then three under the Cray
    // directory and three under the directory of the MPI description: nine in all.
    QCOMPARE(ScriptedLSystem2Impl::parametersOf(request.text).value(QStringLiteral("search path")),
             QStringLiteral("libsession.so,A,B,/x/libsession.so,/x/A,/x/B,/lib/libsession.so,/lib/A,/lib/B"));
    // Between the request and the last part, the notice is shown and the controls are blocked.
    QVERIFY(window->progressNotice()->isVisible());
    QVERIFY(Morphable::isBlockingOperationActive());

    QTRY_COMPARE(finished.count(), 1);
    // Three parts lead to a single updateViews, sent when the gathering is complete and not after
    // each part.
    QCOMPARE(updates.count(), 1);
    const QStringList communicators = updates.first().at(0).toStringList();
    // MPI_COMM_WORLD is listed once although three parts were merged, followed by one row
    // communicator for each rank.
    QCOMPARE(communicators, (QStringList{"MPI_COMM_WORLD", "row 0", "row 1", "row 2"}));
    const auto ranks = updates.first().at(1).value<QMap<QString, ProcessRankSet>>();
    // The first reply's ranks stay.
    QCOMPARE(ranks.value(QStringLiteral("MPI_COMM_WORLD")).toString(), QStringLiteral("0"));
    QCOMPARE(ranks.value(QStringLiteral("row 2")).toString(), QStringLiteral("2"));
    // Messages, unlike communicators, are all kept: a send and a receive from each of three ranks
    // make six, in rank order.
    QCOMPARE(system->messages().size(), 6);
    QStringList texts;
    for (const QueueMessage &message : system->messages())
        texts << message.text;
    QCOMPARE(texts, (QStringList{"send of 0", "receive of 0", "send of 1", "receive of 1", "send of 2",
                                 "receive of 2"}));

    QVERIFY(!window->progressNotice()->isVisible());
    QVERIFY(!Morphable::isBlockingOperationActive());
    QListWidget *list = window->communicatorList();
    // Four communicators and the <All> entry placed in front of them.
    QCOMPARE(list->count(), 5);
    QCOMPARE(list->item(0)->text(), QStringLiteral("<All>"));
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(window->table()->rowCount(), 6);
    // The ranks are given as sender and receiver, so the same pair the other way round must not
    // match.
    QVERIFY(window->tableContains(QStringLiteral("Send"), 1, 3));
    QVERIFY(!window->tableContains(QStringLiteral("Send"), 3, 1));
    // The column count is one past the last valid column. Such an index and a negative row give an
    // invalid QVariant instead of an access out of range.
    QCOMPARE(window->tableData(0, window->table()->columnCount()), QVariant());
    QCOMPARE(window->tableData(-1, 0), QVariant());
    QCOMPARE(window->graph()->messages().size(), 6);
}

void TestMessageQueueSystem::tableFiltersAndKeptList()
{
    m_session = std::make_unique<ModelSession>(3, true);
    m_session->system->setMpiVersionInfo(queueMpi({QStringLiteral("A")}, QString()));
    // Holds only rank 1, so the filter by groups below can be told apart from one that shows
    // everything.
    auto *one = new VProcessGroup(QStringLiteral("one"), QColor(Qt::red));
    one->addProcesses(ProcessSet(1));
    KyrMessageQueueSystem *system = m_gui->messageQueueSystem();
    QSignalSpy finished(system, &KyrMessageQueueSystem::finishedUpdate);
    m_session->far->answerSplit(QStringLiteral("get messages"), QStringLiteral("messages-world.xml"),
                                {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    MessageQueueDialog *window = openWindow();
    QTRY_COMPARE(finished.count(), 1);
    MessageQueueTable *table = window->table();
    QCOMPARE(table->rowCount(), 6);

    // By communicator, from the list; "Show local ranks" follows.
    auto *local = window->findChild<QRadioButton *>(QStringLiteral("mLocalRanks"));
    auto *global = window->findChild<QRadioButton *>(QStringLiteral("mGlobalRanks"));
    // Row 0 is <All> and row 1 MPI_COMM_WORLD, so row 3 is the communicator "row 1", which holds
    // just the receive of rank 1.
    window->communicatorList()->setCurrentRow(3);
    QCOMPARE(visibleColumn(table, MessageQueueTable::TextColumn), QStringList{"receive of 1"});
    QVERIFY(local->isEnabled());
    local->setChecked(true);
    // Local ranks have a meaning only within one communicator. Going back to <All> therefore
    // disables that choice and also switches the selection back to global ranks.
    window->communicatorList()->setCurrentRow(0);
    QCOMPARE(visibleColumn(table, MessageQueueTable::TextColumn).size(), 6);
    QVERIFY(!local->isEnabled());
    QVERIFY(global->isChecked());

    // By ranks: -1 matches the unreported senders; local ranks read the local columns.
    table->filterByProcs({-1}, false);
    QCOMPARE(visibleColumn(table, MessageQueueTable::QueueColumn), (QStringList{"Receive", "Receive", "Receive"}));
    // The second argument selects the local rank columns; the same number would be compared with
    // global ranks if it were false.
    table->filterByProcs({3}, true);
    QCOMPARE(visibleColumn(table, MessageQueueTable::QueueColumn), (QStringList{"Send", "Send", "Send"}));
    // An empty list of ranks means no filter, so all six rows return. This differs from an unknown
    // group index, which hides every row.
    table->filterByProcs({}, false);
    QCOMPARE(visibleColumn(table, MessageQueueTable::TextColumn).size(), 6);

    // By groups, always with global ranks; an index past the groups matches nothing.
    table->filterByGroups({VProcessGroup::indexOf(one)});
    QCOMPARE(visibleColumn(table, MessageQueueTable::TextColumn), (QStringList{"send of 1", "receive of 1"}));
    table->filterByGroups({VProcessGroup::count() + 3});
    QVERIFY(visibleColumn(table, MessageQueueTable::TextColumn).isEmpty());
    // Hidden rows still count for the window's queries.
    QVERIFY(window->tableContains(QStringLiteral("Send"), 0, 3));

    // A refill applies only the communicator filter; sorting is numeric.
    auto *receive = window->findChild<QCheckBox *>(QStringLiteral("mReceiveRadioButton"));
    // The refill also drops the group filter that had hidden every row just before: three sends
    // are visible now, not none.
    receive->setChecked(false);
    QCOMPARE(visibleColumn(table, MessageQueueTable::QueueColumn), (QStringList{"Send", "Send", "Send"}));
    receive->setChecked(true);
    QCOMPARE(table->rowCount(), 6);
    // Compared as text, 10 would come before 2 or 9; as a number it ends up in the last of the six
    // rows, with -1 in the first.
    window->sortTableByColumn(MessageQueueTable::TagColumn);
    QCOMPARE(window->tableData(0, MessageQueueTable::TagColumn), QVariant(-1));
    QCOMPARE(window->tableData(5, MessageQueueTable::TagColumn), QVariant(10));
    const QStringList pointers = visibleColumn(table, MessageQueueTable::PointerColumn);
    // Six cells are reduced to their distinct values, because only the way pointers are written
    // matters here, not their order after sorting.
    QCOMPARE(QSet<QString>(pointers.begin(), pointers.end()), (QSet<QString>{"0xff", "0x0"}));

    // Emptying the window forgets the kept list: switching a type brings nothing back.
    window->clear();
    // Switching a type refills the table from the kept list. If clear() emptied only the table,
    // the six messages would return with the second switch.
    receive->setChecked(false);
    receive->setChecked(true);
    QCOMPARE(table->rowCount(), 0);
    QVERIFY(table->allMessages().isEmpty());
}

void TestMessageQueueSystem::missingLibraryWarnsOnce_data()
{
    QTest::addColumn<QString>("library");
    QTest::newRow("plain name") << QStringLiteral("libq.so");
    // The name comes from the MPI description: shown as written.
    QTest::newRow("name with markup") << QStringLiteral("lib<b>q</b>&amp;'x\".so");
}

void TestMessageQueueSystem::missingLibraryWarnsOnce()
{
    QFETCH(QString, library);
    m_session = std::make_unique<ModelSession>(4, true);
    m_session->system->setMpiVersionInfo(queueMpi({library}, QString()));
    KyrMessageQueueSystem *system = m_gui->messageQueueSystem();
    QSignalSpy updates(system, &KyrMessageQueueSystem::updateViews);
    QSignalSpy finished(system, &KyrMessageQueueSystem::finishedUpdate);
    // All four ranks report the missing library, so one warning for each reply would show up as
    // four boxes.
    m_session->far->answerSplit(QStringLiteral("get messages"), QStringLiteral("messages-no-library.xml"),
                                {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    MessageQueueDialog *window = openWindow();
    QTRY_COMPARE(finished.count(), 1);
    // A failed load ends the gathering without updateViews; only finishedUpdate tells that it is
    // over.
    QCOMPARE(updates.count(), 0);
    QVERIFY(system->libraryLoadFailed());
    const QList<QMessageBox *> warnings = libraryWarnings(window);
    QCOMPARE(warnings.size(), 1);
    // The comparison uses the text as the user sees it under the box's own format. In the second
    // data row the tags, the &amp; and the quotes must therefore appear literally and not be
    // interpreted as markup.
    QCOMPARE(shownText(warnings.first()->text(), warnings.first()->textFormat()),
             QStringLiteral("The message queue debugging library %1 failed to load on the remote machine. Please check "
                            "message queue debugging is supported by your MPI implementation and the library is "
                            "installed.")
                 .arg(library));
    QCOMPARE(window->table()->rowCount(), 0);
    // Not even the <All> entry is there, since the list is filled only by an update of the views.
    QCOMPARE(window->communicatorList()->count(), 0);
    QVERIFY(!window->progressNotice()->isVisible());
    QVERIFY(!Morphable::isBlockingOperationActive());
}

void TestMessageQueueSystem::noMpiDescriptionEndsAtOnce()
{
    m_session = std::make_unique<ModelSession>(2, true);
    // An empty description names no library, so the gathering ends before a request is made.
    m_session->system->setMpiVersionInfo(MPIVersionInfo());
    KyrMessageQueueSystem *system = m_gui->messageQueueSystem();
    QSignalSpy finished(system, &KyrMessageQueueSystem::finishedUpdate);
    MessageQueueDialog *window = openWindow();
    // The end is still signalled, and it is awaited because the notice and the blocked controls
    // depend on it.
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(sentRequests(), 0);
    QVERIFY(!window->progressNotice()->isVisible());
    QVERIFY(!Morphable::isBlockingOperationActive());
    const QList<QMessageBox *> warnings = libraryWarnings(window);
    QCOMPARE(warnings.size(), 1);
    // Only the start is compared, so the explanation that follows can change without breaking the
    // test.
    QVERIFY(warnings.first()->text().startsWith(QLatin1String("No message queue request was sent")));
}

void TestMessageQueueSystem::noPausedRankEndsWithoutRequest()
{
    m_session = std::make_unique<ModelSession>(2, true);
    m_session->system->setMpiVersionInfo(queueMpi({QStringLiteral("A")}, QString()));
    // Marks both ranks of the session as finished, which leaves nobody to ask even though the MPI
    // description is usable.
    VProcess::markFinished(ProcessSet(0, 2));
    KyrMessageQueueSystem *system = m_gui->messageQueueSystem();
    QSignalSpy finished(system, &KyrMessageQueueSystem::finishedUpdate);
    MessageQueueDialog *window = openWindow();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(sentRequests(), 0);
    // A gathering that asked nobody must not stay registered as running, or it would wait for
    // replies that never come.
    QVERIFY(!system->hasRunningActions(true));
    QVERIFY(!window->progressNotice()->isVisible());
    QVERIFY(!Morphable::isBlockingOperationActive());
    // Having no paused rank is no library problem, so unlike an empty MPI description it ends
    // without a warning.
    QVERIFY(libraryWarnings(window).isEmpty());
}

void TestMessageQueueSystem::updateDuringGatheringKeepsTheNewBlock()
{
    m_session = std::make_unique<ModelSession>(3, true);
    m_session->system->setMpiVersionInfo(queueMpi({QStringLiteral("A")}, QString()));
    KyrMessageQueueSystem *system = m_gui->messageQueueSystem();
    QSignalSpy updates(system, &KyrMessageQueueSystem::updateViews);
    QSignalSpy finished(system, &KyrMessageQueueSystem::finishedUpdate);
    // The first request stays unanswered.
    MessageQueueDialog *window = openWindow();
    QTRY_COMPARE(sentRequests(), 1);
    QVERIFY(window->progressNotice()->isVisible());
    QVERIFY(system->hasRunningActions(false));

    // Scripted only after the first request has gone out, so this reply serves the second request
    // and the first gathering is still open when Update is clicked.
    m_session->far->answerSplit(QStringLiteral("get messages"), QStringLiteral("messages-world.xml"),
                                {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    // The click is handled synchronously, and the checks after it do not wait: by its return the
    // old gathering has ended and the second request is out.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("mUpdateButton")), Qt::LeftButton);
    // The old gathering ended before the new one blocked the controls.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(sentRequests(), 2);
    // If the old gathering ended after the new one had started, its cleanup would take down the
    // new notice and release the new block.
    QVERIFY(window->progressNotice()->isVisible());
    QVERIFY(Morphable::isBlockingOperationActive());

    QTRY_COMPARE(finished.count(), 2);
    // The abandoned gathering ends without updating the views, so two ends go with one update.
    QCOMPARE(updates.count(), 1);
    // Six rows, not more: nothing of the first gathering is mixed into the second.
    QCOMPARE(window->table()->rowCount(), 6);
    QVERIFY(!window->progressNotice()->isVisible());
    QVERIFY(!Morphable::isBlockingOperationActive());

    // Cancel in the notice ends a gathering and releases the controls.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("mUpdateButton")), Qt::LeftButton);
    QTRY_COMPARE(sentRequests(), 3);
    QVERIFY(window->progressNotice()->isVisible());
    QTest::mouseClick(window->progressNotice()->cancelButton(), Qt::LeftButton);
    QTRY_COMPARE(finished.count(), 3);
    QVERIFY(!window->progressNotice()->isVisible());
    QVERIFY(!Morphable::isBlockingOperationActive());
    // Cancelling counts as an end but delivers no result, so the number of updates stays at 1.
    QCOMPARE(updates.count(), 1);

    // A window deleted while it gathers ends its gathering and releases them.
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("mUpdateButton")), Qt::LeftButton);
    QTRY_COMPARE(sentRequests(), 4);
    QVERIFY(Morphable::isBlockingOperationActive());
    delete window;
    // The controls must be free as soon as the destructor returns, while the running action may
    // take a few passes of the event loop to go away.
    QVERIFY(!Morphable::isBlockingOperationActive());
    QTRY_VERIFY(!system->hasRunningActions(false));
}

void TestMessageQueueSystem::manyProcessesOpenInGroupsMode()
{
    // Both sides of the limit: 40 processes are still drawn one by one, 41 open in the groups
    // mode.
    for (const int count : {40, 41}) {
        m_session = std::make_unique<ModelSession>(count, true);
        // The empty description lets each gathering end without a request, so no reply has to be
        // scripted.
        m_session->system->setMpiVersionInfo(MPIVersionInfo());
        MessageQueueDialog *window = openWindow();
        QCOMPARE(window->displayModeComboBox()->currentIndex(), count > 40 ? 1 : 0);
        // Choosing single ranks is offered only while processes are drawn one by one.
        QCOMPARE(window->findChild<QWidget *>(QStringLiteral("ranksGroupBox"))->isEnabled(), count <= 40);
        QCOMPARE(window->graph()->displayMode(), count > 40 ? 1 : 0);
        // The spy is created after opening and still sees the end, so the gathering finishes in a
        // later pass of the event loop, not inside openWindow().
        QSignalSpy finished(m_gui->messageQueueSystem(), &KyrMessageQueueSystem::finishedUpdate);
        QTRY_COMPARE(finished.count(), 1);
        // Hides the window again, so that openWindow() in the next round opens it and does not
        // toggle it shut.
        m_gui->toggleMessageQueueDialog();
        QVERIFY(!window->isVisible());
        // Both rounds share the m_gui started by init(), so the first session is dropped before
        // the one with 41 processes is created.
        m_session.reset();
    }
}

CORVETH_TEST_MAIN(TestMessageQueueSystem)
#include "tst_messagequeuesystem.moc"
