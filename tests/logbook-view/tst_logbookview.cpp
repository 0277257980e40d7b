/*
 * Gives a logbook view one event at a time and checks the tree it builds: time, processes, icon
 * and text in columns 0 to 3. Some events make a new top row, while others join an existing one:
 * stops and tracepoint hits merge until the next play message, and data goes below the current
 * stop or selection. The view therefore remembers rows and tracepoints between events, and the
 * tests for removal, clearing and replay check that it forgets them in time. Writing the run's log
 * is replaced by a counter, so the rules for when it is written need no files.
 */
#include "debugger/gui/logbook/logbookview.h"
#include "testmain.h"

#include "debugger/gui/logbook/logbookwidget.h"
#include "gui/logaddtracepoint.h"
#include "gui/logbook.h"
#include "gui/logbookevent.h"
#include "gui/logdata.h"
#include "gui/logoutput.h"
#include "gui/lograwoutput.h"
#include "gui/logtracepoints.h"
#include "gui/offlinesupport.h"
#include "offlinetesting.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

// Rows show the time since the first event, so tests give offsets in milliseconds from this fixed
// start.
const QDateTime startTime = QDateTime::fromMSecsSinceEpoch(1700000000000);

template <typename Event>
Event timed(Event event, int ms)
{
    event.setTime(startTime.addMSecs(ms));
    return event;
}

// The play message stands for the user's next request. Many tests use it to end the merging of
// stops and tracepoint hits, not for its own row.
LogMessage play(int ms = 0)
{
    return timed(LogMessage(LogMessage::ProgressPlay, QStringLiteral("Play"), ProcessSet(0, 3)), ms);
}

// The text does not mention the rank, so stops of different ranks read the same and can share a
// row. updateText() has to run first, to replace <what>.
LogStop stopAt(int rank, int ms = 0, int type = LogStop::UserDefinedBreakpoint)
{
    LogStop stop(QStringLiteral("<what> stopped at breakpoint 1"), ProcessSet(rank));
    stop.setStopType(type);
    stop.updateText();
    return timed(stop, ms);
}

LogRawOutput raw(const QString &channel, const QString &text, int ms = 0)
{
    return timed(LogRawOutput(ProcessSet(0), QStringLiteral("stdout"), channel, text.toUtf8(), text), ms);
}

// Builds the value of a locals event from lists of flags, value and further parts, with an empty
// pixmap put in second place. {"CHANGED EQUAL", "2", "", "x"} becomes five entries: the flags, the
// pixmap, "2", "" and "x". An empty list still gives its flags and pixmap.
QVariantMap locals(const QMap<QString, QStringList> &values)
{
    QVariantMap map;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        QVariantList entry{it.value().value(0), QPixmap()};
        for (int i = 1; i < it.value().size(); ++i)
            entry << it.value().at(i);
        map.insert(it.key(), entry);
    }
    return map;
}

// One value fills both min and max, so the hit shows a single number and not a range. The time is
// fixed at one second after startTime. The nodes and value go in with one arg() call, so a percent
// sign in the first cannot be taken for the place of the second.
QString hitsXml(int id, int seq, const QString &nodes, const QString &value)
{
    return QStringLiteral("<response name=\"tracepoints\"><tracepoint id=\"%1\" seq=\"%2\" nodes=\"%3\" "
                          "time_last_updated=\"1700000001000\"><variable name=\"x\"><ranges min=\"%4\" max=\"%4\"/>"
                          "</variable></tracepoint></response>")
        .arg(id)
        .arg(seq)
        .arg(nodes, value);
}

QStringList childTexts(const QTreeWidgetItem *row, int column)
{
    QStringList texts;
    for (int i = 0; i < row->childCount(); ++i)
        texts << row->child(i)->text(column);
    return texts;
}

// A view that counts the writes of the run's log.
class CountingView : public LogbookView
{
public:
    CountingView() : LogbookView(1, nullptr, nullptr) {}
    // Overrides the real writing, so a flush or a play message only raises the count and nothing
    // reaches the disk.
    void writeOfflineLog() override { ++writes; }
    int writes = 0;
};

} // namespace

class TestLogbookView : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CountingView> m_view;

    // The rows belong to the tree. A pointer from top() is good only until that row is removed or
    // the view is cleared.
    QTreeWidget *tree() const { return m_view->widget()->tree(); }
    QTreeWidgetItem *top(int row) const { return tree()->topLevelItem(row); }

    template <typename Event>
    void give(const Event &event)
    {
        m_view->log(&event);
    }

private slots:
    void init()
    {
        m_view = std::make_unique<CountingView>();
        // The snapshot flag does not belong to the view, so a new view alone would not clear what
        // an earlier test left set.
        OfflineSupport::instance()->setSnapshotInProgress(false);
    }
    void cleanup() { m_view.reset(); }

    void messageRows()
    {
        LogMessage box(LogMessage::MsgBoxWarning, QStringLiteral("Careful"), QStringLiteral("line 1\nline 2"));
        box.setRanks(ProcessSet(2));
        QPixmap big(44, 30);
        big.fill(Qt::red);
        box.setPixmap(big);
        give(timed(box, 0));
        // The unique_ptr keeps the annotation, and log() is only lent a pointer to it.
        std::unique_ptr<LogMessage> note(LogMessage::createAnnotation(QStringLiteral("my note")));
        QPixmap small(16, 16);
        small.fill(Qt::blue);
        note->setPixmap(small);
        // 65500 ms is one minute and 5.5 seconds, and the row shows 1:05: the half second is cut,
        // not rounded up.
        note->setTime(startTime.addMSecs(65500));
        m_view->log(note.get());

        QCOMPARE(tree()->columnCount(), 4);
        QCOMPARE(tree()->topLevelItemCount(), 2);
        QTreeWidgetItem *row = top(0);
        QCOMPARE(row->text(0), QStringLiteral("0:00"));
        QCOMPARE(row->text(1), QStringLiteral("2"));
        QCOMPARE(row->text(3), QStringLiteral("Careful"));
        // The 44 by 30 image is halved to 22 by 15 and keeps its proportions, while the 16 by 16
        // one further down stays as it is.
        QCOMPARE(row->data(2, Qt::DecorationRole).value<QPixmap>().size(), QSize(22, 15));
        QCOMPARE(row->childCount(), 1);
        // Details take two levels, a label row and below it the text, both across all columns. The
        // text keeps its line feed within a single row.
        QCOMPARE(row->child(0)->text(0), OfflineLog::detailsLabel());
        QVERIFY(row->child(0)->isFirstColumnSpanned());
        QCOMPARE(row->child(0)->child(0)->text(0), QStringLiteral("line 1\nline 2"));
        QVERIFY(row->child(0)->child(0)->isFirstColumnSpanned());
        QVERIFY(!row->isFirstColumnSpanned());

        QCOMPARE(top(1)->text(0), QStringLiteral("1:05"));
        QCOMPARE(top(1)->text(1), QStringLiteral("n/a"));
        QCOMPARE(top(1)->data(2, Qt::DecorationRole).value<QPixmap>().size(), QSize(16, 16));
        QCOMPARE(top(1)->childCount(), 0);
        // Every event is kept in the view's logbook.
        QCOMPARE(m_view->logbook()->count(), 2);
        QVERIFY(m_view->contentsText().endsWith(QLatin1String("1:05 n/a  my note \n\n")));
    }

    void rawOutputLines_data()
    {
        QTest::addColumn<QString>("secondChannel");
        QTest::addColumn<QStringList>("lines");
        // The pieces are "a\nb" and "c\n". On the same channel the second piece continues the open
        // line, giving "a" and "bc"; on another channel it starts a line of its own, giving "a",
        // "b" and "c".
        QTest::newRow("same channel") << QStringLiteral("output") << QStringList{"a", "bc"};
        QTest::newRow("other channel") << QStringLiteral("error") << QStringList{"a", "b", "c"};
    }

    void rawOutputLines()
    {
        QFETCH(QString, secondChannel);
        QFETCH(QStringList, lines);
        give(play());
        give(raw(QStringLiteral("output"), QStringLiteral("a\nb"), 1500));
        give(raw(secondChannel, QStringLiteral("c\n"), 1600));
        // An empty piece must add no line, which the exact list of children below would reveal.
        give(raw(secondChannel, QString(), 1700));
        QCOMPARE(tree()->topLevelItemCount(), 2);
        QTreeWidgetItem *group = top(1);
        QCOMPARE(group->text(3), QStringLiteral("Output"));
        // The output came from process 0, but neither the group nor its lines name a process in
        // this form of the event.
        QCOMPARE(group->text(1), QString());
        QCOMPARE(childTexts(group, 3), lines);
        QCOMPARE(group->child(0)->text(0), QStringLiteral("0:01.500"));
        QCOMPARE(group->child(0)->text(1), QString());
        const bool red = secondChannel == QLatin1String("error");
        QTreeWidgetItem *last = group->child(group->childCount() - 1);
        // A line of the error channel is red in all four columns. The first line, from the output
        // channel, has no colour set at all and so follows the tree's own.
        for (int column = 0; column < 4; ++column)
            QCOMPARE(last->data(column, Qt::ForegroundRole).value<QColor>() == QColor(Qt::red), red);
        QVERIFY(!group->child(0)->data(3, Qt::ForegroundRole).isValid());
    }

    void olderOutputForm()
    {
        // Unlike the raw form, this one fills the process column: with the ranks if there are any,
        // otherwise with the name given first, here "p". One closing line feed is cut from the
        // text, so "two\n\n" keeps one.
        give(timed(LogOutput(QStringLiteral("p"), OutputBlock(ProcessSet(1), QStringLiteral("error"),
                                                              QStringLiteral("bad\n"))), 10));
        give(timed(LogOutput(QStringLiteral("p"), OutputBlock(ProcessSet(), QStringLiteral("output"),
                                                              QStringLiteral("two\n\n"))), 20));
        QTreeWidgetItem *group = top(0);
        QCOMPARE(childTexts(group, 3), (QStringList{"bad", "two\n"}));
        QCOMPARE(childTexts(group, 1), (QStringList{"1", "p"}));
        for (int column = 0; column < 4; ++column)
            QCOMPARE(group->child(0)->data(column, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    }

    void stopsMergeUntilNextRequest()
    {
        give(play());
        give(stopAt(0, 100));
        give(stopAt(1, 200));
        QCOMPARE(tree()->topLevelItemCount(), 2);
        QCOMPARE(top(1)->text(1), QStringLiteral("0-1"));
        // The third stop has the same text as the first two, so the play message between them is
        // what gives it a new row.
        give(play(300));
        give(stopAt(2, 400));
        QCOMPARE(tree()->topLevelItemCount(), 4);
        QCOMPARE(top(3)->text(1), QStringLiteral("2"));
    }

    void dataSections()
    {
        give(stopAt(0));
        QTreeWidgetItem *stopRow = top(0);
        // CHANGED makes a value bold and dark blue, EQUAL makes it italic and dark green. With
        // both, as for b, the two font styles add up and the blue wins. Empty parts are skipped
        // when the value is put together, so "2", "" and "x" show as "2 x".
        give(LogData(LogData::Locals, locals({{"a", {"", "1"}}, {"b", {"CHANGED EQUAL", "2", "", "x"}},
                                              {"c", {"EQUAL", "3"}}}),
                     ProcessSet(0)));
        QCOMPARE(stopRow->childCount(), 1);
        QTreeWidgetItem *section = stopRow->child(0);
        QCOMPARE(section->text(0), LogData::kindTitle(LogData::Locals));
        QVERIFY(section->isFirstColumnSpanned());
        QCOMPARE(childTexts(section, 1), (QStringList{"a", "b", "c"}));
        QCOMPARE(childTexts(section, 3), (QStringList{"1", "2 x", "3"}));
        const QFont b = section->child(1)->data(3, Qt::FontRole).value<QFont>();
        QVERIFY(b.bold() && b.italic());
        QCOMPARE(section->child(1)->data(3, Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkBlue));
        QCOMPARE(section->child(2)->data(3, Qt::ForegroundRole).value<QColor>(), QColor(Qt::darkGreen));
        QVERIFY(section->child(2)->data(3, Qt::FontRole).value<QFont>().italic());
        QVERIFY(!section->child(0)->data(3, Qt::ForegroundRole).isValid());

        // Again: the same section, updated in place, keeps its state.
        section->setExpanded(true);
        QTreeWidgetItem *firstRow = section->child(0);
        // Three rows shrink to two: the first is reused for the new a, the list then holds z, and
        // nothing of b or c remains. Reusing the section instead of building it anew is what keeps
        // it expanded.
        give(LogData(LogData::Locals, locals({{"a", {"", "10"}}, {"z", {"", "26"}}}), ProcessSet(0)));
        QCOMPARE(stopRow->childCount(), 1);
        QCOMPARE(stopRow->child(0), section);
        QVERIFY(section->isExpanded());
        QCOMPARE(section->child(0), firstRow);
        QCOMPARE(childTexts(section, 3), (QStringList{"10", "26"}));

        // The current stack goes before the locals; only its closing line
        // feed is cut.
        give(LogData(LogData::CurrentStack, QStringLiteral("main\nf"), ProcessSet(0)));
        QCOMPARE(stopRow->child(0)->text(0), LogData::kindTitle(LogData::CurrentStack));
        QCOMPARE(stopRow->child(0)->child(0)->text(0), QStringLiteral("main\nf"));
        give(LogData(LogData::CurrentStack, QStringLiteral("main\ng\n"), ProcessSet(0)));
        QCOMPARE(stopRow->child(0)->child(0)->text(0), QStringLiteral("main\ng"));
        QCOMPARE(stopRow->childCount(), 2);

        {
            // The braces limit the variable to this one event. With merging off, the locals get a
            // second section at the end, and the one from before stays unchanged.
            TestSupport::ScopedEnv noMerge("KYR_LOGBOOK_DISABLE_MERGE", "1");
            give(LogData(LogData::Locals, locals({{"a", {"", "11"}}}), ProcessSet(0)));
        }
        QCOMPARE(childTexts(stopRow, 0), (QStringList{LogData::kindTitle(LogData::CurrentStack),
                                                      LogData::kindTitle(LogData::Locals),
                                                      LogData::kindTitle(LogData::Locals)}));
        QCOMPARE(childTexts(stopRow->child(2), 3), QStringList{"11"});
    }

    void dataWithoutSelectionIsIgnored()
    {
        give(play());
        // A play message is no place for data, so the stack is dropped rather than hung below the
        // last row. Unknown data is dropped as well.
        give(LogData(LogData::CurrentStack, QStringLiteral("main\n"), ProcessSet(0)));
        give(LogData(LogData::Unknown, QStringLiteral("x"), ProcessSet(0)));
        QCOMPARE(tree()->topLevelItemCount(), 1);
        QCOMPARE(top(0)->childCount(), 0);
        give(timed(LogMessage(LogMessage::Select, QStringLiteral("Select 3"), ProcessSet(3)), 10));
        // The selection does accept data, as the stack after this shows, but an empty list must
        // not leave a section without content.
        give(LogData(LogData::VariablesForStacks, QVariantList(), ProcessSet(0)));
        QCOMPARE(top(1)->childCount(), 0);
        give(LogData(LogData::CurrentStack, QStringLiteral("main\n"), ProcessSet(3)));
        QCOMPARE(top(1)->childCount(), 1);
    }

    void stacksTable_data()
    {
        QTest::addColumn<bool>("testMode");
        QTest::newRow("rich") << false;
        QTest::newRow("plain in test mode") << true;
    }

    void stacksTable()
    {
        QFETCH(bool, testMode);
        // The mode is set before the event is given and stays until the test returns, so both the
        // building and the reading of the row see it.
        TestSupport::ScopedEnv mode("KYR_OFFLINE_TEST_MODE", testMode ? "1" : nullptr);
        give(stopAt(0));
        const QVariantList rows{QVariant(QVariantList{"Processes", "Function"}),
                                QVariant(QVariantList{"0-3", "main"})};
        give(LogData(LogData::Stacks, rows, ProcessSet(0)));
        QTreeWidgetItem *text = top(0)->child(0)->child(0);
        // This role tells whether the text is rich, so that the table markup is not shown as plain
        // characters.
        QCOMPARE(text->data(0, Qt::UserRole).toBool(), !testMode);
        // Plain columns are padded to their widest cell. "Processes" has nine characters, so "0-3"
        // is followed by six spaces of padding and one between the columns.
        if (testMode)
            QCOMPARE(text->text(0), QStringLiteral("Processes Function\n0-3       main\n"));
        else
            QVERIFY(text->text(0).contains(QLatin1String("<table")) && text->text(0).contains(QLatin1String("main")));
    }

    void tracepointChangesAndJumps()
    {
        QSignalSpy functions(m_view.get(), &LogbookView::jumpToFunction);
        QSignalSpy lines(m_view.get(), &LogbookView::jumpToFileLine);
        // The function name is empty, so a double click goes to the file and line. Giving the
        // event twice must leave one row, since tracepoint 5 is already known.
        const LogAddTracepoint add(QString(), QStringLiteral("a.c"), 10, 5, QStringLiteral("Add tracepoint 5"),
                                   ProcessSet(0));
        give(add);
        give(add);
        QCOMPARE(tree()->topLevelItemCount(), 1);
        m_view->onItemDoubleClicked(top(0), 0);
        QCOMPARE(lines.count(), 1);
        QCOMPARE(lines.at(0), (QVariantList{"a.c", 10}));

        // The edit gives tracepoint 5 a function, and the older row then jumps there too: a row
        // keeps only the id, and the place is looked up at the click. A function goes before the
        // file and line.
        give(LogEditTracepoint(QStringLiteral("work"), QStringLiteral("b.c"), 20, 5, QStringLiteral("Edit 5"),
                               ProcessSet(0)));
        QCOMPARE(tree()->topLevelItemCount(), 2);
        m_view->onItemDoubleClicked(top(0), 3);
        // The tree's double click reaches the view.
        emit tree()->itemDoubleClicked(top(1), 0);
        QCOMPARE(functions.count(), 2);
        QCOMPARE(functions.at(0).at(0).toString(), QStringLiteral("work"));

        // No id, an unknown id, no row: nothing or the empty location.
        give(play());
        m_view->onItemDoubleClicked(top(2), 0);
        m_view->onItemDoubleClicked(nullptr, 0);
        // One jump to a line and two to a function came before, so the row without an id and the
        // null row added none.
        QCOMPARE(functions.count() + lines.count(), 3);
        top(2)->setData(0, LogbookView::TracepointIdRole, 99);
        m_view->onItemDoubleClicked(top(2), 0);
        QCOMPARE(lines.last(), (QVariantList{QString(), 0}));
    }

    void tracepointHitsMergeInPlace()
    {
        // The name is set before the hits arrive, because their rows show it in place of the bare
        // id.
        m_view->logbook()->setTracepointName(4, QStringLiteral("tp four"));
        give(play());
        give(LogTracepoints(hitsXml(4, 1, QStringLiteral("0"), QStringLiteral("7"))));
        give(LogTracepoints(hitsXml(4, 2, QStringLiteral("0"), QStringLiteral("8"))));
        QCOMPARE(tree()->topLevelItemCount(), 2);
        QTreeWidgetItem *group = top(1);
        QCOMPARE(group->text(3), QStringLiteral("Tracepoints"));
        QCOMPARE(group->childCount(), 2);
        QTreeWidgetItem *first = group->child(0);
        QCOMPARE(first->data(3, Qt::UserRole).toInt(), 2);
        QCOMPARE(first->data(0, LogbookView::TracepointIdRole).toInt(), 4);
        QCOMPARE(first->text(1), QStringLiteral("0"));
        // The text column holds a list of cells, each a list itself: first the tracepoint's name,
        // then one cell for each variable, with label and value apart.
        const QVariantList cells = first->data(3, Qt::DisplayRole).toList();
        QCOMPARE(cells.value(0).toList(), QVariantList{"tp four"});
        QCOMPARE(cells.value(1).toList(), (QVariantList{"x:", "7"}));

        // Rank 1 passes the first pass too: the first row takes it in.
        give(LogTracepoints(hitsXml(4, 1, QStringLiteral("1"), QStringLiteral("9"))));
        // The hit has the tracepoint and seq of the first row, so it joins that row although a
        // later pass has been shown since. Had it gone to the end, there would be three children.
        QCOMPARE(group->childCount(), 2);
        QCOMPARE(group->child(0), first);
        QCOMPARE(first->text(1), QStringLiteral("0-1"));
        QCOMPARE(first->data(3, Qt::DisplayRole).toList().value(0).toList(), QVariantList{"tp four"});

        // A reply-less event and the next request's new group.
        give(LogTracepoints());
        give(play(10));
        give(LogTracepoints(hitsXml(4, 3, QStringLiteral("0"), QStringLiteral("1"))));
        QCOMPARE(tree()->topLevelItemCount(), 4);
        QCOMPARE(top(3)->childCount(), 1);
    }

    // Replaying another logbook forgets the tracepoints of the one before,
    // so its own add events show.
    void replayForgetsOtherTracepoints()
    {
        give(LogAddTracepoint(QString(), QStringLiteral("old.c"), 1, 5, QStringLiteral("Add 5"), ProcessSet(0)));
        Logbook other;
        other.add(new LogAddTracepoint(QString(), QStringLiteral("new.c"), 2, 5, QStringLiteral("Add 5 again"),
                                       ProcessSet(0)));
        // fromXml() changes only the logbook, and the old row stays until replay(). Both logbooks
        // use id 5, so if the view still knew it, the new add event would count as a repeat and
        // show no row.
        QVERIFY(m_view->logbook()->fromXml(other.toXml()));
        m_view->replay();
        QCOMPARE(tree()->topLevelItemCount(), 1);
        QCOMPARE(top(0)->text(3), QStringLiteral("Add 5 again"));
        QSignalSpy lines(m_view.get(), &LogbookView::jumpToFileLine);
        m_view->onItemDoubleClicked(top(0), 0);
        QCOMPARE(lines.value(0), (QVariantList{"new.c", 2}));
    }

    // A removed row is no longer the place where data, output, hits or a
    // repeated stop go.
    void removedRowsAreForgotten()
    {
        give(play());
        give(stopAt(0, 10));
        give(raw(QStringLiteral("output"), QStringLiteral("x\n"), 20));
        give(LogTracepoints(hitsXml(4, 1, QStringLiteral("0"), QStringLiteral("7"))));
        QCOMPARE(tree()->topLevelItemCount(), 4);
        QVERIFY(!m_view->removeItemContaining(QStringLiteral("no such row")));
        // The search ignores case: "BREAKPOINT 1" finds the stop at breakpoint 1. Each call takes
        // away one top row, which leaves the play message alone.
        for (const char *text : {"BREAKPOINT 1", "Output", "Tracepoints"})
            QVERIFY(m_view->removeItemContaining(QLatin1String(text)));
        QCOMPARE(tree()->topLevelItemCount(), 1);
        // With the stop's row gone there is nowhere to put a stack, and it must not end up below
        // the play message, as the check for no children shows.
        give(LogData(LogData::CurrentStack, QStringLiteral("main\n"), ProcessSet(0)));
        give(raw(QStringLiteral("output"), QStringLiteral("y\n"), 30));
        give(LogTracepoints(hitsXml(4, 1, QStringLiteral("1"), QStringLiteral("8"))));
        give(stopAt(1, 40));
        // The play message is joined by new rows for output, hits and the stop, and none for the
        // stack. The hit repeats the tracepoint and seq of a removed row and still gets a fresh
        // group.
        QCOMPARE(tree()->topLevelItemCount(), 4);
        QCOMPARE(top(0)->childCount(), 0);
        QCOMPARE(childTexts(top(1), 3), QStringList{"y"});
        QCOMPARE(top(2)->childCount(), 1);
        // A new row for the stop, with every process that reported it since the request.
        QCOMPARE(top(3)->text(1), QStringLiteral("0-1"));
    }

    void clearStartsTimeAgain()
    {
        give(play(5000));
        give(play(9000));
        // The first event at 5000 ms counts as zero, so 9000 ms shows as 0:04. After clear() the
        // next event becomes zero, even at 20000 ms.
        QCOMPARE(top(1)->text(0), QStringLiteral("0:04"));
        m_view->clear();
        QCOMPARE(tree()->topLevelItemCount(), 0);
        QCOMPARE(m_view->logbook()->count(), 0);
        give(play(20000));
        QCOMPARE(top(0)->text(0), QStringLiteral("0:00"));
    }

    // The view ends a snapshot when the job plays again or stops for
    // another reason, so the next snapshot is taken, not skipped; the run's
    // log is written at the request.
    void snapshotsEnd()
    {
        OfflineSupport *offline = OfflineSupport::instance();
        offline->setSnapshotInProgress(true);
        give(timed(LogMessage(LogMessage::Snapshot, QStringLiteral("Snapshot"), ProcessSet(0)), 0));
        // A stop made by the snapshot itself must not end it, or the flag would fall while the
        // snapshot is still being taken.
        give(stopAt(0, 10, LogStop::Snapshot));
        QVERIFY(offline->snapshotInProgress());
        QCOMPARE(m_view->writes, 0);
        give(play(20));
        QVERIFY(!offline->snapshotInProgress());
        QCOMPARE(m_view->writes, 1);
        // No stop came since the last play message, so a second one in a row writes nothing.
        give(play(30));
        QCOMPARE(m_view->writes, 1);

        // A plain stop message during a snapshot ends it; the log waits for
        // the next request.
        offline->setSnapshotInProgress(true);
        give(timed(LogMessage(LogMessage::Stop, QStringLiteral("Stopped"), ProcessSet(0)), 40));
        QVERIFY(!offline->snapshotInProgress());
        QCOMPARE(m_view->writes, 1);
        give(play(50));
        QCOMPARE(m_view->writes, 2);

        // A flush writes even right after a play message has done so, without waiting for a stop.
        m_view->flushPending();
        QCOMPARE(m_view->writes, 3);
    }

    void replayOfStoredLogbookGivesLiveRows()
    {
        // The name is set only on this logbook. The second view is never told of it, so it has to
        // travel in the XML for the rows to match.
        m_view->logbook()->setTracepointName(4, QStringLiteral("tp four"));
        give(timed(LogMessage(LogMessage::Info, QStringLiteral("Started"), QStringLiteral("details")), 0));
        give(play(100));
        give(stopAt(0, 200));
        give(stopAt(1, 210));
        give(LogData(LogData::Locals, locals({{"a", {"CHANGED", "1"}}}), ProcessSet(0)));
        give(LogData(LogData::CurrentStack, QStringLiteral("main\n"), ProcessSet(0)));
        give(play(300));
        give(raw(QStringLiteral("output"), QStringLiteral("hello\nwor"), 400));
        give(raw(QStringLiteral("output"), QStringLiteral("ld\n"), 410));
        give(LogAddTracepoint(QStringLiteral("f"), QStringLiteral("a.c"), 3, 4, QStringLiteral("Add 4"),
                              ProcessSet(0)));
        give(LogTracepoints(hitsXml(4, 1, QStringLiteral("0-1"), QStringLiteral("5"))));
        const QString live = m_view->contentsText();
        QVERIFY(live.contains(QLatin1String("hello")) && live.contains(QLatin1String("world")));
        QVERIFY(live.contains(QLatin1String("tp four x: 5")));
        // The hit's time is one second after the first event. Row 6 is the group of hits, after
        // the message, play, the merged stop, play, the output and the added tracepoint.
        QCOMPARE(m_view->elapsedText(QDateTime::fromMSecsSinceEpoch(1700000001000)),
                 top(6)->child(0)->text(0));

        CountingView reopened;
        // Reading the XML fills the logbook but shows nothing; replay() then builds the rows from
        // the stored events.
        QVERIFY(reopened.logbook()->fromXml(m_view->logbook()->toUtf8()));
        reopened.replay();
        // A stored tracepoints event keeps its hits' times only as far as
        // the event's copy does; the hit rows are compared without them.
        const auto withoutHitTimes = [](const QString &text) {
            // Only lines with the tracepoint's name are changed: everything up to their first
            // space, where the time stands, is cut. Other lines are compared whole, times
            // included.
            QStringList lines = text.split(QLatin1Char('\n'));
            for (QString &line : lines) {
                if (line.contains(QLatin1String("tp four")))
                    line = line.section(QLatin1Char(' '), 1);
            }
            return lines;
        };
        QCOMPARE(withoutHitTimes(reopened.contentsText()), withoutHitTimes(live));
        // Equal counts show that replay() only displays the stored events and does not add them to
        // the logbook a second time.
        QCOMPARE(reopened.logbook()->count(), m_view->logbook()->count());
    }
};

CORVETH_TEST_MAIN(TestLogbookView)
#include "tst_logbookview.moc"
