// The debugger's stack view over the scripted backend: the requests it
// sends per scope and as processes stop and run, the merging of replies,
// the counts it shows, choosing a frame and "New Group".

#include "stackviewsession.h"

#include "debugger/model/vprocessgroup.h"
#include "gui/logdata.h"
#include "protocol/replies/kyrpsvmodelitem.h"
#include "gui/morphable.h"
#include "gui/offlinelog.h"
#include "gui/offlinesupport.h"
#include "testmain.h"

#include <QBuffer>
#include <QMenu>
#include <QtTest>

namespace {

// Reads a count cell of the same row. The model hands out a ProcessCountBar as the display data of
// columns 1 and 2; if the cell held another type, value() would give a default-constructed bar
// instead of failing.
ProcessCountBar bar(const KyrParallelStackView &view, const QModelIndex &row, int column)
{
    return row.sibling(row.row(), column).data().value<ProcessCountBar>();
}

// Puts one row's numbers into a single string, processes first and then threads, each as
// count/total. With two threads in each waiting rank, main > compute reads "8/16 8/24": 8 of 16
// processes and 8 of 24 threads.
QString counts(const KyrParallelStackView &view, const QStringList &path)
{
    const QModelIndex index = StackViewSession::row(view, path);
    // A path without a row gives a readable text, so the comparison in the test fails with "no
    // row" instead of reading cells through an invalid index.
    if (!index.isValid())
        return QStringLiteral("no row");
    const ProcessCountBar processes = bar(view, index, 1);
    const ProcessCountBar threads = bar(view, index, 2);
    return QStringLiteral("%1/%2 %3/%4").arg(processes.count).arg(processes.total).arg(threads.count).arg(threads.total);
}

// Keeps the data events it is offered.
class DataLog : public OfflineLog
{
public:
    // The log is registered for exactly its own lifetime. Tests declare it ahead of the view, so
    // it is in place when a tree is shown and is removed only after the view has gone.
    DataLog() { OfflineSupport::instance()->registerLog(this); }
    // Without the removal OfflineSupport would keep a pointer to a destroyed log, and
    // treesAreTabledOnlyForALog, which starts by requiring an empty list of logs, would fail.
    ~DataLog() override { OfflineSupport::instance()->removeLog(this); }
    void log(const LogbookEvent *event) override
    {
        // Events of other kinds are dropped. LogData is copied, so the tests can read it after
        // this call has returned, whatever becomes of the event.
        if (const auto *data = dynamic_cast<const LogData *>(event))
            events << LogData(*data);
    }
    QString contentsText() const override { return QString(); }
    QList<LogData> events;
};

// Counts the tables made of its trees.
class TablingView : public KyrParallelStackView
{
public:
    TablingView() : KyrParallelStackView(nullptr) {}
    // Counts the call and passes it on unchanged, so the view behaves as usual while the test sees
    // how often a table was built.
    QList<QStringList> tableRows(bool allColumns, bool csv, bool customColumn, bool marked) override
    {
        ++tables;
        return KyrParallelStackView::tableRows(allColumns, csv, customColumn, marked);
    }
    int tables = 0;
};

// Lists the texts in menu order. Separators are left out, so the expected lists need not say where
// the groups of actions are divided.
QStringList entries(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

} // namespace

// Each test makes its own session and view, the session first so that it outlives the view. The
// usual order is to pause ranks, set the mode, settle() so that the queued request goes out, and
// then let answerLast() play a reply built for the ranks of that request. Before settle() there
// may be no request to answer.
class TestKyrParallelStackView : public QObject
{
    Q_OBJECT

private slots:
    // A runaway recursion of 200,000 frames is shown, listed and exported.
    void runawayRecursion()
    {
        StackViewSession s;
        // The test keeps ownership of the tree, and the view gets only a raw pointer. Root is
        // declared before the view, so it is destroyed after it.
        auto root = std::make_unique<KyrPSVModelItem>();
        PSVModelItem *item = root.get();
        const int depth = 200000;
        for (int level = 0; level < depth; ++level) {
            auto child = std::make_unique<KyrPSVModelItem>(Position(QStringLiteral("f%1").arg(level), QString(), -1, -1, 0));
            // The raw pointer has to be taken before the move, because child is empty afterwards.
            // It becomes the parent of the next level, which makes a single chain built in a loop
            // without recursion.
            PSVModelItem *raw = child.get();
            item->appendChild(std::move(child));
            item = raw;
        }
        KyrParallelStackView view(nullptr);
        view.show();
        view.setPsvData(root.get());
        // repaint() paints at once instead of waiting for the event loop, so painting the deep
        // tree is part of the test.
        view.viewport()->repaint();
        QBuffer buffer;
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(view.writeExport(&buffer, ParallelStackView::XmlFormat, false));
        // The root item was given no position and adds no frame element, so the count is exactly
        // the 200,000 children.
        QCOMPARE(buffer.data().count("<frame"), depth);
        // Makes the view let go of the tree while it still exists.
        view.setPsvData(nullptr);
    }

    void requestsFollowTheScope_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("request");
        const QString command = QStringLiteral("get parallel stack model debugger ");
        // With ranks 2-5 and 9 paused, a request names the paused ranks that lie in the scope. All
        // processes gives 2-5,9; the group 8-15 leaves only 9; the current process is 9 itself,
        // and there currentGroupRanks stays empty.
        QTest::newRow("all processes") << int(AllProcesses)
                                       << command + "2-5,9 yes: currentGroupRanks=8-15; focus=group; full=no";
        QTest::newRow("current group") << int(CurrentGroup)
                                       << command + "9 yes: currentGroupRanks=8-15; focus=group; full=no";
        QTest::newRow("current process") << int(CurrentProcess)
                                         << command + "9 yes: currentGroupRanks=; focus=group; full=no";
    }
    void requestsFollowTheScope()
    {
        QFETCH(int, mode);
        QFETCH(QString, request);
        StackViewSession s;
        auto *group = new VProcessGroup(QStringLiteral("Upper"), QColor());
        // The upper bound is exclusive: ProcessSet(8, 16) holds ranks 8 to 15, as the expected
        // currentGroupRanks shows.
        group->addProcesses(ProcessSet(8, 16));
        group->setCurrentProcessByIndex(9);
        VProcessGroup::setCurrent(group);
        // The group and the paused ranks are set up before the view exists, so its first request
        // already sees the final scope.
        StackViewSession::pause(QStringLiteral("2-5,9"));

        KyrParallelStackView view(nullptr);
        view.setMode(mode, false);
        StackViewSession::settle();
        // Creating the view and setting its mode together cost one request, not one each.
        QCOMPARE(s.stackRequestCount(), 1);
        QCOMPARE(s.session.describeLast(), request);
    }

    // Later stops cost only their own stacks, merged into the tree shown;
    // a process of the last request that runs on makes the next request a
    // full one.
    void stopsExtendTheTreeShown()
    {
        StackViewSession s;
        StackViewSession::pause(QStringLiteral("0-2"));
        KyrParallelStackView view(nullptr);
        view.setMode(AllProcesses, false);
        StackViewSession::settle();
        QCOMPARE(s.session.describeLast(), QStringLiteral("get parallel stack model debugger 0-2 yes: "
                                                          "currentGroupRanks=0-15; focus=group; full=no"));
        QVERIFY(s.answerLast(view));
        QCOMPARE(counts(view, {"main"}), QStringLiteral("3/3 3/3"));

        StackViewSession::pause(QStringLiteral("3-4,8-9"));
        // This request leaves at once: it is checked without settle(), unlike the one that
        // followed setMode(). It names only the four new ranks, not 0-2, whose stacks are already
        // in the tree.
        view.processesJustStopped(ProcessSet(QStringLiteral("3-4,8-9")));
        QCOMPARE(s.session.describeLast(), QStringLiteral("get parallel stack model debugger 3-4,8-9 yes: "
                                                          "currentGroupRanks=0-15; focus=group; full=no"));
        QVERIFY(s.answerLast(view));
        // The merge adds 4 ranks to the 3 shown. Ranks 0-4 stand in compute (5 of 7) and 8-9 in
        // MPI_Wait (2 of 7). With one thread per process the thread numbers are the same.
        QCOMPARE(counts(view, {"main"}), QStringLiteral("7/7 7/7"));
        QCOMPARE(counts(view, {"main", "compute"}), QStringLiteral("5/7 5/7"));
        QCOMPARE(counts(view, {"main", "MPI_Wait"}), QStringLiteral("2/7 2/7"));
        QVERIFY(view.isTreeValid());

        // Rank 1 runs on: the tree goes at once, the next request names
        // every rank still paused.
        StackViewSession::run(QStringLiteral("1"));
        view.processesJustPlayed(ProcessSet(1));
        // Checked before settle(), since the old tree must go with the notification itself and not
        // only when the next reply arrives.
        QVERIFY(!view.rootItem());
        StackViewSession::settle();
        QCOMPARE(s.stackRequestCount(), 3);
        QCOMPARE(s.session.lastSent().nodes, QStringLiteral("0,2-4,8-9"));
        QVERIFY(s.answerLast(view));
        // The total falls to 6, which shows that the full reply replaced the old tree. Merged into
        // it, the ranks would have kept the former 7 or been counted twice.
        QCOMPARE(counts(view, {"main"}), QStringLiteral("6/6 6/6"));
    }

    // A burst of notifications in one pass of the event loop costs one
    // request; nothing paused in scope sends nothing.
    void burstsCoalesceAndEmptyScopesSendNothing()
    {
        StackViewSession s;
        KyrParallelStackView view(nullptr);
        view.setMode(AllProcesses, false);
        StackViewSession::settle();
        QCOMPARE(s.stackRequestCount(), 0);

        StackViewSession::pause(QStringLiteral("0-15"));
        // The three calls come without a pass of the event loop between them, so they can only be
        // served together by the settle() below.
        view.processChanged();
        view.ranksChanged();
        view.processChanged();
        StackViewSession::settle();
        QCOMPARE(s.stackRequestCount(), 1);
    }

    void showsProcessAndThreadCounts()
    {
        StackViewSession s(2);
        StackViewSession::pause(QStringLiteral("0-15"));
        KyrParallelStackView view(nullptr);
        view.setMode(AllProcesses, false);
        StackViewSession::settle();
        // The Threads column starts hidden. It can only be brought back by the reply, which is the
        // first thing to tell the view how many threads there are.
        QVERIFY(view.isColumnHidden(2));
        QVERIFY(s.answerLast(view));
        // Ranks 0-7 have one thread each and ranks 8-15 two each: 8 + 16 = 24 threads in 16
        // processes.
        QCOMPARE(counts(view, {"main"}), QStringLiteral("16/16 24/24"));
        QCOMPARE(counts(view, {"main", "compute"}), QStringLiteral("8/16 8/24"));
        QCOMPARE(counts(view, {"main", "MPI_Wait"}), QStringLiteral("8/16 16/24"));
        // More threads than processes bring the Threads column back.
        QVERIFY(!view.isColumnHidden(2));
        QVERIFY(!view.isColumnHidden(1));
        const QModelIndex wait = StackViewSession::row(view, {"main", "MPI_Wait"});
        // The text of a cell is the bare count, without the total that its bar also carries. The
        // custom column gives the ranks of the row instead of a number.
        QCOMPARE(view.kyrModel()->cellText(wait.sibling(wait.row(), 2)), QStringLiteral("16"));
        QCOMPARE(view.customColumnText(wait), QStringLiteral("8-15"));
    }

    // Column 1 (processes) is hidden for a single process or thread, column 2 (threads) only for a
    // single thread.
    void columnsFollowTheMode()
    {
        StackViewSession s;
        KyrParallelStackView view(nullptr);
        view.setMode(AllProcesses, false);
        // Shown by hand, because no reply arrives in this test to do it. The last check relies on
        // this choice: it must survive the stay in CurrentThread, which hides the column for a
        // while.
        view.setColumnHidden(2, false);
        view.setMode(CurrentProcess, false);
        QVERIFY(view.isColumnHidden(1));
        QVERIFY(!view.isColumnHidden(2));
        view.setMode(CurrentThread, false);
        QVERIFY(view.isColumnHidden(1));
        QVERIFY(view.isColumnHidden(2));
        view.setMode(CurrentGroup, false);
        QVERIFY(!view.isColumnHidden(1));
        QVERIFY(!view.isColumnHidden(2));
    }

    // The current thread's tree is built here: no request goes out.
    void currentThreadTreeIsLocal()
    {
        StackViewSession s;
        StackViewSession::pause(QStringLiteral("0-15"));
        // Each stack is written innermost first, while row() takes its path outermost first.
        // Thread 0 of the list is the current one, so only main > compute may appear.
        StackViewSession::setThreads(0, {{"compute", "main"}, {"MPI_Wait", "main"}});
        KyrParallelStackView view(nullptr);
        view.setMode(CurrentThread, false);
        StackViewSession::settle();
        QCOMPARE(s.stackRequestCount(), 0);
        QVERIFY(StackViewSession::row(view, {"main", "compute"}).isValid());
        QVERIFY(!StackViewSession::row(view, {"main", "MPI_Wait"}).isValid());
        // The title shows the thread's id, and setThreads() numbers ids from 1, so the current
        // thread at index 0 is called Thread 1.
        QCOMPARE(view.tabTitle(), QStringLiteral("Stack (Thread 1)"));
    }

    // In the current process's scope the tool tip names the threads that
    // stand in a frame, by their ids.
    void toolTipNamesTheThreadsOfTheCurrentProcess()
    {
        StackViewSession s;
        StackViewSession::pause(QStringLiteral("0-15"));
        // The reply played below gives rank 0 just one thread, in compute. The two threads
        // expected in the tool tip of main can therefore only come from this list.
        StackViewSession::setThreads(0, {{"compute", "main"}, {"MPI_Wait", "main"}});
        KyrParallelStackView view(nullptr);
        view.setMode(CurrentProcess, false);
        StackViewSession::settle();
        QCOMPARE(s.session.lastSent().nodes, QStringLiteral("0"));
        QVERIFY(s.answerLast(view));
        const QString main = StackViewSession::row(view, {"main"}).data(Qt::ToolTipRole).toString();
        QVERIFY2(main.contains(QLatin1String("2 Threads: #1-2")), qPrintable(main));
        const QString compute = StackViewSession::row(view, {"main", "compute"}).data(Qt::ToolTipRole).toString();
        QVERIFY2(compute.contains(QLatin1String("1 Thread: #1")), qPrintable(compute));
    }

    // Choosing a row: the frame in the current thread, another thread of the
    // current process, or another process (queued, with the first group).
    void choosingAFrame_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QList<int>>("frames");
        QTest::addColumn<QList<int>>("threads");
        QTest::addColumn<int>("processes");
        // Frames and threads are counted from 0, frames from the innermost: in the stack compute,
        // main the row of main is frame 1. The thread in MPI_Wait is the second of the list, so
        // changeThread carries 1, and no frame change goes with it.
        QTest::newRow("innermost frame of the current thread") << QStringList{"main", "compute"} << QList<int>{0}
                                                               << QList<int>{} << 0;
        QTest::newRow("outer frame of the current thread") << QStringList{"main"} << QList<int>{1} << QList<int>{}
                                                           << 0;
        QTest::newRow("another thread") << QStringList{"main", "MPI_Wait"} << QList<int>{} << QList<int>{1} << 0;
    }
    void choosingAFrame()
    {
        QFETCH(QStringList, path);
        QFETCH(QList<int>, frames);
        QFETCH(QList<int>, threads);
        QFETCH(int, processes);
        StackViewSession s;
        StackViewSession::pause(QStringLiteral("0-15"));
        StackViewSession::setThreads(0, {{"compute", "main"}, {"MPI_Wait", "main"}});
        KyrParallelStackView view(nullptr);
        view.setMode(AllProcesses, false);
        StackViewSession::settle();
        // The spies are connected before the reply is played, so that a signal sent by the view's
        // own selection would be caught too.
        QSignalSpy frame(&view, &KyrParallelStackView::changeFrame);
        QSignalSpy thread(&view, &KyrParallelStackView::changeThread);
        QSignalSpy process(&view, &KyrParallelStackView::changeProcess);
        QVERIFY(s.answerLast(view));
        // The view's own selection of the current frame chooses nothing.
        QCOMPARE(view.currentIndex(), StackViewSession::row(view, {"main", "compute"}));
        StackViewSession::settle();
        QCOMPARE(frame.count() + thread.count() + process.count(), 0);

        // In the reply only ranks 8-15 stand in MPI_Wait, but the thread list set above puts a
        // thread of rank 0 there as well. A thread of the current process is preferred, so no
        // process change is expected.
        view.indexChosen(StackViewSession::row(view, path));
        StackViewSession::settle();
        QList<int> framesSeen, threadsSeen;
        // The arguments are collected, not just counted, so a wrong index shows up as well as a
        // missing or repeated signal.
        for (const QList<QVariant> &args : frame)
            framesSeen << args.at(0).toInt();
        for (const QList<QVariant> &args : thread)
            threadsSeen << args.at(0).toInt();
        QCOMPARE(framesSeen, frames);
        QCOMPARE(threadsSeen, threads);
        QCOMPARE(process.count(), processes);
    }

    void choosingAFrameOfAnotherProcess()
    {
        StackViewSession s;
        StackViewSession::pause(QStringLiteral("0-15"));
        // Rank 0 has no thread in MPI_Wait this time, so choosing that row has to go to another
        // process.
        StackViewSession::setThreads(0, {{"compute", "main"}});
        KyrParallelStackView view(nullptr);
        view.setMode(AllProcesses, false);
        StackViewSession::settle();
        QVERIFY(s.answerLast(view));
        QSignalSpy frame(&view, &KyrParallelStackView::changeFrame);
        QSignalSpy thread(&view, &KyrParallelStackView::changeThread);
        QSignalSpy process(&view, &KyrParallelStackView::changeProcess);

        view.indexChosen(StackViewSession::row(view, {"main", "MPI_Wait"}));
        // The backend is first told which thread to take, in a request to rank 8, the lowest rank
        // of the row. changeProcess follows only once the event loop runs, so the count is still 0
        // here.
        QCOMPARE(process.count(), 0);
        QCOMPARE(s.session.lastSent().name, QStringLiteral("set thread by stack"));
        QCOMPARE(s.session.lastSent().nodes, QStringLiteral("8"));
        QVERIFY(process.wait(5000));
        QCOMPARE(process.at(0).at(0).toString(), QStringLiteral("All"));
        // The signal names the process by its table index, not by its rank.
        QCOMPARE(process.at(0).at(1).toInt(), vprocessAt(8)->tableIndex());
        QCOMPARE(frame.count() + thread.count(), 0);
    }

    // "New Group" on a tree of a plain request asks for the complete tree
    // first and makes the group of exactly the ranks standing in the row.
    void newGroupTakesTheRanksOfTheRow()
    {
        StackViewSession s;
        StackViewSession::pause(QStringLiteral("0-15"));
        KyrParallelStackView view(nullptr);
        view.setMode(AllProcesses, false);
        StackViewSession::settle();
        QVERIFY(s.answerLast(view));
        QVERIFY(!view.hasCompleteTree());
        QSignalSpy groups(&view, &KyrParallelStackView::addGroupAndSetCurrent);

        view.setCurrentIndex(StackViewSession::row(view, {"main", "MPI_Wait"}));
        view.createGroupFromCurrentItem();
        // The tree came from a request with full=no, so no group is made yet. The complete tree is
        // requested, and the group follows once that reply has been taken in.
        QCOMPARE(groups.count(), 0);
        QVERIFY(s.session.describeLast().contains(QStringLiteral("full=yes")));
        QVERIFY(s.answerLast(view));
        QTRY_COMPARE(groups.count(), 1);
        QCOMPARE(groups.at(0).at(0).toString(), QStringLiteral("MPI_Wait"));
        QCOMPARE(groups.at(0).at(1).value<ProcessRankSet>().toString(), QStringLiteral("8-15"));

        // The tree is complete now: the group comes at once, and a taken
        // name gives way to the position's text.
        new VProcessGroup(QStringLiteral("compute"), QColor());
        // An unchanged request count proves that the second group was made from the tree already
        // held.
        const int requests = s.stackRequestCount();
        view.setCurrentIndex(StackViewSession::row(view, {"main", "compute"}));
        view.createGroupFromCurrentItem();
        QCOMPARE(s.stackRequestCount(), requests);
        QCOMPARE(groups.count(), 2);
        QCOMPARE(groups.at(1).at(0).toString(), Position(QStringLiteral("compute"), QStringLiteral("/src/app.c"), 8,
                                                         -1, 0).toString());
        QCOMPARE(groups.at(1).at(1).value<ProcessRankSet>().toString(), QStringLiteral("0-7"));
    }

    // The current scope decides the entries. New Group and the Processes column belong to group
    // focus, with the 8 ranks of MPI_Wait in the text. Process focus adds Display: Current
    // Process, a single process loses the choice of display, and thread focus offers only the two
    // thread displays.
    void contextMenuFollowsTheSession_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<int>("focus");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("group focus") << true << int(Morphable::GroupFocus) << int(AllProcesses)
                                     << QStringList{"New Group (8 processes)", "Show Threads Column",
                                                    "Show Processes Column", "Display: All Processes",
                                                    "Display: Current Group"};
        QTest::newRow("process focus") << true << int(Morphable::ProcessFocus) << int(CurrentProcess)
                                       << QStringList{"Show Threads Column", "Display: All Processes",
                                                      "Display: Current Group", "Display: Current Process"};
        QTest::newRow("one process") << false << int(Morphable::ProcessFocus) << int(CurrentProcess)
                                     << QStringList{"Show Threads Column"};
        QTest::newRow("one process, thread focus") << false << int(Morphable::ThreadFocus) << int(CurrentThread)
                                                   << QStringList{"Display: All Threads", "Display: Current Thread"};
    }
    void contextMenuFollowsTheSession()
    {
        QFETCH(bool, multi);
        QFETCH(int, focus);
        QFETCH(int, mode);
        QFETCH(QStringList, expected);
        StackViewSession s;
        StackViewSession::pause(QStringLiteral("0-15"));
        KyrParallelStackView view(nullptr);
        view.setMode(AllProcesses, false);
        StackViewSession::settle();
        QVERIFY(s.answerLast(view));
        PSVModelItem *wait = ParallelStackViewModel::itemOf(StackViewSession::row(view, {"main", "MPI_Wait"}));
        QVERIFY(wait);

        Morphable::setMultiProcess(multi);
        Morphable::setFocusMode(focus);
        // Lets anything queued by the focus change run first, so that the mode set next has the
        // last word.
        StackViewSession::settle();
        view.setMode(mode, false);
        QMenu menu;
        view.addItemActions(&menu, wait);
        // These settings are static and outlast the test. They are put back before the comparison,
        // because a failing QCOMPARE returns from the function and would leave them to the tests
        // that follow.
        Morphable::setMultiProcess(false);
        Morphable::setFocusMode(Morphable::GroupFocus);
        QCOMPARE(entries(menu), expected);
    }

    // Every tree shown goes to the logbook as a table of its rows.
    void treesAreLogged()
    {
        DataLog log;
        StackViewSession s;
        StackViewSession::pause(QStringLiteral("8-15"));
        KyrParallelStackView view(nullptr);
        view.setMode(AllProcesses, false);
        StackViewSession::settle();
        QVERIFY(s.answerLast(view));
        QCOMPARE(log.events.size(), 1);
        QCOMPARE(log.events.at(0).kind(), int(LogData::Stacks));
        const QVariantList rows = log.events.at(0).value().toList();
        // Ranks 8-15 give a tree of two frames, main and MPI_Wait, but the table has three rows.
        // The innermost frame is the last one, at index 2.
        QCOMPARE(rows.size(), 3);
        const QString wait = rows.at(2).toStringList().join(QLatin1Char('|'));
        QVERIFY2(wait.contains(QLatin1String("MPI_Wait")), qPrintable(wait));
        QVERIFY2(wait.contains(ProcessSet(8, 16).toDisplayString(true)), qPrintable(wait));
    }

    // A tree shown while no log would take its table makes none.
    void treesAreTabledOnlyForALog()
    {
        QVERIFY(OfflineSupport::instance()->logs().isEmpty());
        StackViewSession s;
        StackViewSession::pause(QStringLiteral("8-15"));
        {
            // The inner block destroys this view before the log is registered, so the event
            // counted below can only come from the second view.
            TablingView view;
            view.setMode(AllProcesses, false);
            StackViewSession::settle();
            QVERIFY(s.answerLast(view));
            QCOMPARE(view.tables, 0);
        }
        DataLog log;
        TablingView view;
        view.setMode(AllProcesses, false);
        StackViewSession::settle();
        QVERIFY(s.answerLast(view));
        // One tree shown costs one table and gives one event, although the view could have built
        // the table separately for other uses.
        QCOMPARE(view.tables, 1);
        QCOMPARE(log.events.size(), 1);
    }

    // The configuration file may hold any number as the mode.
    void unknownModeSendsNothing()
    {
        StackViewSession s;
        StackViewSession::pause(QStringLiteral("0-15"));
        KyrParallelStackView view(nullptr);
        // Lets out whatever creating the view has queued, so that the number taken next is a fair
        // base for comparison.
        StackViewSession::settle();
        const int requests = s.stackRequestCount();
        // Each call covers one message, and Qt Test fails the test if an announced message does
        // not come. The warning is therefore expected twice.
        QTest::ignoreMessage(QtWarningMsg, "Internal error: 7 is an unrecognised stack mode");
        QTest::ignoreMessage(QtWarningMsg, "Internal error: 7 is an unrecognised stack mode");
        view.setMode(7, false);
        StackViewSession::settle();
        QCOMPARE(s.stackRequestCount(), requests);
        // An unknown mode has no scope to name, so the title is the plain word.
        QCOMPARE(view.tabTitle(), QStringLiteral("Stacks"));
    }

    void exportWritesTheRanksAndProcessCount()
    {
        StackViewSession s(2);
        StackViewSession::pause(QStringLiteral("8-11"));
        KyrParallelStackView view(nullptr);
        view.setMode(AllProcesses, false);
        StackViewSession::settle();
        QVERIFY(s.answerLast(view));
        QString xml;
        QXmlStreamWriter writer(&xml);
        // writeFrameAttributes() adds attributes only, and QXmlStreamWriter takes these only
        // directly after a start element, so the test opens and closes the element itself.
        writer.writeStartElement(QStringLiteral("frame"));
        view.writeFrameAttributes(ParallelStackViewModel::itemOf(StackViewSession::row(view, {"main", "MPI_Wait"})),
                                  writer);
        writer.writeEndElement();
        // The threadcount attribute holds the number of processes: 4 for ranks 8-11, not the 4 x 2
        // = 8 threads. The session has two threads per waiting rank so that the two numbers
        // differ.
        QCOMPARE(xml, QStringLiteral("<frame processes=\"8-11\" threadcount=\"4\"/>"));
    }
};

CORVETH_TEST_MAIN(TestKyrParallelStackView)
#include "tst_kyrparallelstackview.moc"
