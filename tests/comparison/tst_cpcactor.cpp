// The comparison actor's decisions on small sessions: which groups are
// sampled, what an empty sample leaves, how pointer values are grouped by
// where they point, the row menu's group, and relabelling that waits for
// the processes to become idle.

#include "comparisontesting.h"

#include "debugger/gui/variables/gputhreadranges.h"
#include "debugger/model/action.h"
#include "debugger/model/idlewatcher.h"
#include "gui/processsettext.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/replies/threadsresponse.h"
#include "protocol/replies/variablesresponse.h"
#include "config/kyrconfig.h"
#include "debugger/gui/arrays/statisticswidget.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using namespace ComparisonTesting;

namespace {

// A reply of pointer values: each value with its processes by location.
QString pointerReply(int uid, const QString &nodes, const QList<QPair<QString, QList<Held>>> &values)
{
    // Everything goes into one variable element, so the entries of `values` are alternative values
    // of the same expression p, not separate variables.
    QString text = QStringLiteral("<response name=\"variables\" command=\"evaluate expression\" uid=\"%1\" "
                                  "nodes=\"%2\"><variable><name>p</name>")
                       .arg(uid)
                       .arg(nodes);
    for (const auto &value : values) {
        // The value's own ranks are the union of its locations' processes, so the two parts of the
        // reply cannot disagree. Heap 0-1 and null pointer 2 together give the processes 0, 1 and
        // 2.
        ProcessSet all;
        QString locations;
        for (const Held &at : value.second) {
            all.unite(ProcessSet(at.second));
            // The two-argument form of arg() replaces both markers in one pass, so a percent sign
            // inside a location name is not taken for a marker. Nothing is escaped for XML, so
            // locations and values must be plain text.
            locations += QStringLiteral("<location_ranks location=\"%1\">%2</location_ranks>").arg(at.first, at.second);
        }
        text += QStringLiteral("<value ranks=\"%1\"><type>int *</type><scalar>%2</scalar>"
                               "<pointer_location_ranks>%3</pointer_location_ranks></value>")
                    .arg(processSetToString(all), value.first, locations);
    }
    return text + QStringLiteral("</variable></response>");
}

} // namespace

// The usual course of a test is to take a mark, start a comparison, look up the requests sent
// since that mark, and answer one under its own uid. The model changes once the event loop has
// delivered the answer, hence the QTRY checks after a reply. Each test builds its own small
// session, so no state passes from one to the next.
class TestCPCActor : public QObject
{
    Q_OBJECT

private slots:
    // The rows sit on both sides of the limit: 299 processes are all evaluated, 300 are sampled.
    // The divisor is the whole part of the square root, 17.3 giving 17 and 31.6 giving 31. The 0
    // in the first row is a filler, since the test returns before it reads the divisor.
    void largeGroupsAreSampled_data()
    {
        QTest::addColumn<int>("processes");
        QTest::addColumn<bool>("sampled");
        QTest::addColumn<int>("divisor");
        QTest::newRow("299") << 299 << false << 0;
        QTest::newRow("300") << 300 << true << 17;
        QTest::newRow("1000") << 1000 << true << 31;
    }

    void largeGroupsAreSampled()
    {
        QFETCH(int, processes);
        QFETCH(bool, sampled);
        ComparisonSession s(processes);
        const int mark = s.mark();
        s.compare(QStringLiteral("x"));
        // The two requests exclude each other: a sampled group sends no evaluation until its
        // sample is in, and a small group sends its evaluation at once.
        QCOMPARE(s.sentSince(mark, QStringLiteral("sample expression")).size(), sampled ? 1 : 0);
        QCOMPARE(s.sentSince(mark, QStringLiteral("evaluate expression")).size(), sampled ? 0 : 1);
        if (!sampled) {
            // With no sample to bring them, the statistics have to come with the values
            // themselves. "full" = "no" asks for shortened process lists.
            const QMap<QString, QString> asked = parameters(s.sentSince(mark, QStringLiteral("evaluate expression")).first().text);
            QCOMPARE(asked.value(QStringLiteral("statistics")), QStringLiteral("yes"));
            QCOMPARE(asked.value(QStringLiteral("full")), QStringLiteral("no"));
            return;
        }
        QFETCH(int, divisor);
        QCOMPARE(s.actor->sampleDivisor(), divisor);
    }

    // While memory debugging is in effect a small group's values come with
    // whole process lists.
    void memoryDebuggingAsksForWholeLists_data()
    {
        // The expected result is "enabled or enabled for now, and not disabled for now": the last
        // row shows that the temporary switch wins over the permanent one.
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("temporarilyEnabled");
        QTest::addColumn<bool>("temporarilyDisabled");
        QTest::addColumn<bool>("whole");
        QTest::newRow("off") << false << false << false << false;
        QTest::newRow("on") << true << false << false << true;
        QTest::newRow("on for now") << false << true << false << true;
        QTest::newRow("off for now") << true << false << true << false;
    }

    void memoryDebuggingAsksForWholeLists()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, temporarilyEnabled);
        QFETCH(bool, temporarilyDisabled);
        QFETCH(bool, whole);
        // Declaration order matters here: the configuration's files lie in the temporary home, and
        // destruction runs backwards, so the session goes first, then the configuration, then the
        // folder.
        TestSupport::TemporaryHome home;
        KyrConfig config(home.path() + QStringLiteral("/system.conf"), home.path() + QStringLiteral("/user.conf"));
        config.setAutoAlignStackFrames(false);
        config.setMemoryDebuggingEnabled(enabled);
        config.setMemoryDebuggingTemporarilyEnabled(temporarilyEnabled);
        config.setMemoryDebuggingTemporarilyDisabled(temporarilyDisabled);
        ComparisonSession s(8);
        const int mark = s.mark();
        s.compare(QStringLiteral("p"));
        const QList<SentText> asked = s.sentSince(mark, QStringLiteral("evaluate expression"));
        QCOMPARE(asked.size(), 1);
        // Whole lists are asked for by leaving "full" out, not by sending "yes", so the test looks
        // for the parameter's absence.
        QCOMPARE(!parameters(asked.first().text).contains(QStringLiteral("full")), whole);
    }

    void anEmptySampleLeavesOnePageWithoutBounds()
    {
        // 400 processes are above the sampling limit, so the comparison starts with a sample,
        // which is then answered with no values.
        ComparisonSession s(400);
        s.actor->show();
        int mark = s.mark();
        s.compare(QStringLiteral("x"));
        const SentText sample = s.sentSince(mark, QStringLiteral("sample expression")).first();
        mark = s.mark();
        s.reply(variablesReply(QStringLiteral("sample expression"), sample.uid, QStringLiteral("0-399"), {}));
        // Pages number one more than the sampled keys, so no keys still leave one page, and it
        // holds a single row for the table to draw.
        QTRY_COMPARE(s.model()->rowCount(), 1);
        QCOMPARE(s.model()->pageCount(), 1);
        // Drawing the table is what requests a page, so the evaluation is looked for only after
        // this.
        s.drawTable();
        QTRY_COMPARE(s.sentSince(mark, QStringLiteral("evaluate expression")).size(), 1);
        const QMap<QString, QString> asked = parameters(s.sentSince(mark, QStringLiteral("evaluate expression")).first().text);
        // A bound is a neighbouring key, and without keys there is neither a lower nor an upper
        // one: the request covers all values. Statistics are not asked for again, as they belong
        // to the sample request.
        QVERIFY(!asked.contains(QStringLiteral("min")));
        QVERIFY(!asked.contains(QStringLiteral("max")));
        QVERIFY(!asked.contains(QStringLiteral("statistics")));
    }

    void aSampleBelowThePageCountGivesPagesOfOneRow()
    {
        ComparisonSession s(400);
        s.compare(QStringLiteral("x"));
        QCOMPARE(s.actor->sampleDivisor(), 20);
        // Three keys from an answer of only five processes estimate
        // 3 x 5 / 20 = 0 rows: the four pages still get a row each.
        const QString text = variablesReply(QStringLiteral("sample expression"), -1, QStringLiteral("0-4"),
                                            {Held("1", "0"), Held("2", "1"), Held("3", "2-4")});
        // The response is shared by reference count, and holding it here keeps it alive through
        // sampleResult() and frees it at the end of the test. The cast is unchecked, so the text
        // has to be a variables reply.
        const QExplicitlySharedDataPointer<VariablesResponse> answer(
            static_cast<VariablesResponse *>(ResponseFactory::createResponse(text)));
        QVERIFY(answer);
        // The sample is handed straight to the actor instead of going through the session, which
        // is why its uid can be -1 rather than that of the request sent.
        s.actor->sampleResult(answer.data());
        QCOMPARE(s.model()->pageCount(), 4);
        QCOMPARE(s.actor->estimatedRowCount(), 0);
        // Zero estimated rows over four pages would divide down to no rows at all. An empty table
        // would draw nothing and so request nothing, hence the minimum of one row a page.
        QCOMPARE(s.model()->rowCount(), 4);
        QCOMPARE(s.actor->pageKeys(), QStringList({"1", "2", "3"}));
    }

    void pointerValuesAreGroupedByLocation()
    {
        ComparisonSession s(6);
        s.actor->show();
        const int mark = s.mark();
        s.compare(QStringLiteral("p"));
        const SentText asked = s.sentSince(mark, QStringLiteral("evaluate expression")).first();
        // Two values turn into three rows, because 0x10 is split by location: process 2 holds it
        // as a null pointer, processes 0-1 on the heap. Of 0x20 just process 3 remains, since 4
        // and 5 are left out.
        s.reply(pointerReply(asked.uid, QStringLiteral("0-5"),
                             {{QStringLiteral("0x10"), {Held("heap", "0-1"), Held("null pointer", "2")}},
                              {QStringLiteral("0x20"), {Held("heap", "3"), Held("not in scope", "4"), Held("memkind", "5")}}}));
        QTRY_COMPARE(s.model()->rowCount(), 3);
        // Kind 1 (null) before kind 3 (heap), values in order within a kind;
        // processes whose pointer is not in scope or in memkind are in no row.
        QCOMPARE(s.model()->rowData(0).text, QStringLiteral("0x10"));
        QCOMPARE(s.model()->rowData(0).locationKind, int(PointerNull));
        QCOMPARE(s.model()->rowData(0).processes, ProcessSet(2));
        QCOMPARE(s.model()->rowData(1).processes, ProcessSet(QStringLiteral("0-1")));
        QCOMPARE(s.model()->rowData(2).text, QStringLiteral("0x20"));
        QCOMPARE(s.model()->rowData(2).processes, ProcessSet(3));
        // Column 0 holds the location and is shown here because the values are pointers.
        QVERIFY(!s.table()->isColumnHidden(0));
        QCOMPARE(s.model()->index(1, 0).data().toString(), QStringLiteral("heap"));
    }

    void switchingTheModeClearsButDoesNotCancel()
    {
        ComparisonSession s(4);
        const int mark = s.mark();
        s.compare(QStringLiteral("x"));
        const SentText asked = s.sentSince(mark, QStringLiteral("evaluate expression")).first();
        // The last argument is the count in the reply's statistics, which the label checked below
        // repeats.
        s.reply(variablesReply(QStringLiteral("evaluate expression"), asked.uid, QStringLiteral("0-3"), {Held("1", "0-3")}, 4));
        QTRY_COMPARE(s.model()->rowCount(), 1);
        QCOMPARE(s.window()->statisticsWidget()->labelText(QStringLiteral("statsCount")), QStringLiteral("4"));
        s.model()->setAllRanks(false);
        // This request is left unanswered on purpose, so that an action is still running when the
        // mode changes.
        s.actor->fetchAll();
        QVERIFY(s.actor->hasRunningActions(true));

        s.actor->compareAcrossThreads();
        QCOMPARE(s.model()->rowCount(), 0);
        QVERIFY(s.window()->statisticsWidget()->labelText(QStringLiteral("statsCount")).isEmpty());
        QVERIFY(s.actor->hasRunningActions(true));
        // The next comparison cancels it.
        s.actor->compareAcrossProcs();
        s.compare(QStringLiteral("y"));
        // One action means that the unanswered fetch is gone and just the request for y is left;
        // without the cancelling there would be two.
        QCOMPARE(s.actor->actions().size(), 1);
    }

    void theRowMenuMakesOneGroup()
    {
        ComparisonSession s(4);
        s.actor->show();
        int mark = s.mark();
        s.compare(QStringLiteral("flag"));
        const SentText asked = s.sentSince(mark, QStringLiteral("evaluate expression")).first();
        const QList<Held> values = {Held("", "0-1"), Held("1", "2-3")};
        s.reply(variablesReply(QStringLiteral("evaluate expression"), asked.uid, QStringLiteral("0-3"), values));
        QTRY_COMPARE(s.model()->rowCount(), 2);
        // The empty value sorts after the number.
        QCOMPARE(s.model()->rowData(1).text, QString());
        // Row 1 is the empty value held by processes 0-1, so the group made below must carry those
        // processes and not 2-3.
        s.actor->compareRightButton(QPoint(10, 10), s.table()->model()->index(1, 1));
        QVERIFY(s.actor->rowMenu()->actions().first()->isEnabled());
        // The popup is closed, but its actions stay usable: the first one is triggered directly
        // further down.
        s.actor->rowMenu()->hide();

        // The shortened process lists are fetched whole before the group.
        QSignalSpy groups(s.actor.get(), &CPCActor::addGroups);
        mark = s.mark();
        s.actor->rowMenu()->actions().first()->trigger();
        QTRY_COMPARE(s.sentSince(mark, QStringLiteral("evaluate expression")).size(), 1);
        const SentText all = s.sentSince(mark, QStringLiteral("evaluate expression")).first();
        // The answer repeats the same values, so the row chosen before the refetch can be found
        // again in the new table.
        s.reply(variablesReply(QStringLiteral("evaluate expression"), all.uid, QStringLiteral("0-3"), values));
        QTRY_COMPARE(groups.count(), 1);
        // The first() calls pick the first emission and then its first argument, which is the list
        // of groups.
        const QList<CPCVariableData> made = groups.first().first().value<QList<CPCVariableData>>();
        QCOMPARE(made.size(), 1);
        // An empty value names its group "<...>".
        QCOMPARE(made.first().text, QStringLiteral("flag=<...>"));
        QCOMPARE(made.first().processes, ProcessSet(QStringLiteral("0-1")));
    }

    void relabellingWaitsUntilTheProcessesAreIdle()
    {
        ComparisonSession s(4);
        IdleWatcher watcher;
        s.actor->setIdleWatcher(&watcher);
        int mark = s.mark();
        s.compare(QStringLiteral("3 - rank"));
        const SentText asked = s.sentSince(mark, QStringLiteral("evaluate expression")).first();
        // The lists are marked as whole so that relabelling can use them as they are. If it had to
        // refetch them, its own request would also become the last evaluation, which is the one
        // picked as the other view's further down.
        s.model()->setAllRanks(true);
        // The processes are numbered in reverse, one distinct integer each, as relabelling
        // requires. The value 0 for process 3 is acceptable as a new number.
        const QList<Held> values = {Held("3", "0"), Held("2", "1"), Held("1", "2"), Held("0", "3")};
        s.reply(variablesReply(QStringLiteral("evaluate expression"), asked.uid, QStringLiteral("0-3"), values));
        QTRY_COMPARE(s.model()->rowCount(), 4);
        s.model()->setAllRanks(true);

        // A request of another view still owes answers.
        // The system model deletes the action once it is answered.
        QPointer<Action> other = new Action;
        // This request goes out through the master of process 0 and not through the actor, so it
        // is no action of the comparison, yet it keeps the process busy.
        vprocessAt(0)->master()->getExpressionForCPC(QStringLiteral("y"), QString(), QString(), 0, other.data());
        mark = s.mark();
        s.actor->assignNewRanks();
        // Relabelling is accepted but held back: no remap request has gone out, and the disabled
        // button keeps a new comparison from starting meanwhile.
        QVERIFY(s.sentSince(mark, QStringLiteral("remap node ids")).isEmpty());
        QVERIFY(!s.window()->compareButton()->isEnabled());
        // The search starts at 0 because the other view's request was sent before the latest mark
        // was taken.
        const SentText pending = s.sentSince(0, QStringLiteral("evaluate expression")).last();
        s.reply(variablesReply(QStringLiteral("evaluate expression"), pending.uid, QStringLiteral("0"), {Held("1", "0")}));
        QTRY_VERIFY(!other);
        // The watcher is made to look at the processes now, so the test does not depend on when it
        // would do so by itself.
        watcher.updateNow();
        QTRY_COMPARE(s.sentSince(mark, QStringLiteral("remap node ids")).size(), 1);
        QVERIFY(s.window()->compareButton()->isEnabled());
        QVERIFY(s.boxes.isEmpty());
    }

    // With stack frames aligned, each thread is compared at the function of
    // the current thread's frame.
    void threadsAlignOnTheCurrentFunction()
    {
        TestSupport::TemporaryHome home;
        KyrConfig config(home.path() + QStringLiteral("/system.conf"), home.path() + QStringLiteral("/user.conf"));
        config.setAutoAlignStackFrames(true);
        // One process is enough, since its threads are what is compared. The configuration is set
        // beforehand because the window's box is expected to show it.
        ComparisonSession s(1);
        QVERIFY(s.window()->isAlignStackFramesChecked());
        // The fixture has placeholders for uid and nodes, which must be filled in before the text
        // is parsed. Handing the threads to the process gives the comparison something to
        // enumerate.
        QString text = ScriptedLSystem2Impl::fixtureText(QStringLiteral("threads-two.xml"));
        text.replace(QLatin1String("{uid}"), QLatin1String("-1")).replace(QLatin1String("{nodes}"), QStringLiteral("0"));
        const QExplicitlySharedDataPointer<ThreadsResponse> threads(
            static_cast<ThreadsResponse *>(ResponseFactory::createResponse(text)));
        VProcess::current()->receiveThreads(threads.data());
        VProcess::current()->setThread(1);
        s.actor->compareAcrossThreads();
        const int mark = s.mark();
        s.compare(QStringLiteral("tid"));
        const QList<SentText> asked = s.sentSince(mark, QStringLiteral("evaluate expression"));
        // Two threads give two requests, and both must carry the alignment.
        QCOMPARE(asked.size(), 2);
        for (const SentText &request : asked)
            QCOMPARE(parameters(request.text).value(QStringLiteral("syncframe")), QStringLiteral("other"));
        // Unticking the box turns the alignment off in the configuration.
        s.window()->findChild<QCheckBox *>(QStringLiteral("alignStackFrames"))->setChecked(false);
        QVERIFY(!config.autoAlignStackFrames());
        const int again = s.mark();
        s.compare(QStringLiteral("tid"));
        // Both threads are still asked; switching the alignment off changes the requests, not
        // their number.
        QCOMPARE(s.sentSince(again, QStringLiteral("evaluate expression")).size(), 2);
        QVERIFY(!parameters(s.sentSince(again, QStringLiteral("evaluate expression")).first().text)
                     .contains(QStringLiteral("syncframe")));
    }

    void gpuThreadRangesSummary()
    {
        ComparisonSession s(1);
        // The kernel's thread has the id 7, but the text expected below calls it "Kernel 1": the
        // summary shows the GPU thread number, not the id that keys the map.
        const QString threads = QStringLiteral(
            "<response name=\"threads\" command=\"get threads\" uid=\"-1\" nodes=\"0\" active=\"0\">"
            "<response name=\"thread\" gid=\"10000\" id=\"7\" modelid=\"7\" displayid=\"7\" architecture=\"cuda\">"
            "<gputhreads active=\"1\"/></response></response>");
        const QExplicitlySharedDataPointer<ThreadsResponse> list(
            static_cast<ThreadsResponse *>(ResponseFactory::createResponse(threads)));
        QVERIFY(list);
        VProcess::current()->receiveThreads(list.data());
        QCOMPARE(VProcess::current()->gpuThreadNumberAt(0), 1);

        const GpuThreadIdx low(0, 0, 0, 0, 0, 0);
        QMap<int, QList<GpuThreadRange>> ranges;
        // The range starts and ends at the same thread, so both ends print alike. Key 8 has no
        // ranges and must add no line to the summary.
        ranges[7] = {GpuThreadRange(low, low, 1)};
        ranges[8] = {};
        QCOMPARE(gpuThreadRangesHtml(ranges),
                 QStringLiteral("<p style='white-space:pre;'>Kernel 1: 1 GPU thread<br/>"
                                "<tt>&lt;&lt;&lt;(0,0,0),(0,0,0)&gt;&gt;&gt;</tt> &hellip; "
                                "<tt>&lt;&lt;&lt;(0,0,0),(0,0,0)&gt;&gt;&gt;</tt> (1 thread)</p>"));

        QList<GpuThreadRange> seven;
        // The sizes run from 1 to 7, adding up to 28. The heading counts all of them, while the
        // list stops after five ranges, so its last line is the one with 5 threads, followed by
        // dots.
        for (int i = 0; i < 7; ++i)
            seven << GpuThreadRange(low, low, i + 1);
        ranges[7] = seven;
        const QString html = gpuThreadRangesHtml(ranges);
        QVERIFY2(html.startsWith(QStringLiteral("<p style='white-space:pre;'>Kernel 1: 28 GPU threads<br/>")),
                 qPrintable(html));
        QCOMPARE(html.count(QStringLiteral("&hellip;")), 5);
        QVERIFY2(html.endsWith(QStringLiteral("(5 threads)<br/>...</p>")), qPrintable(html));
        // No kernels give an empty string, not an empty paragraph.
        QVERIFY(gpuThreadRangesHtml({}).isEmpty());
    }
};

// The class is declared in a source file and not in a header, so the meta-object code its Q_OBJECT
// needs is included right after.
CORVETH_TEST_MAIN(TestCPCActor)
#include "tst_cpcactor.moc"
