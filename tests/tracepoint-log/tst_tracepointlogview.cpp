// The visible side of the tracepoint log: the text filter behind the
// panel's filter line, the process filter following the focus, and the
// view's jump to source, Create Group, Clear and following of the tail,
// with offscreen widgets.

#include "tracepointmessages.h"

#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/values/simplebreakpoint.h"
#include "debugger/gui/logbook/tracepointlogmodel.h"
#include "debugger/gui/logbook/tracepointlogpanel.h"
#include "debugger/gui/logbook/tracepointlogview.h"
#include "debugger/gui/logbook/tracepointprocessfilter.h"
#include "debugger/gui/logbook/tracepointtextfilter.h"
#include "debugger/gui/variables/variablelistdelegate.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/morphable.h"
#include "modelsession.h"
#include "modalanswers.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAction>
#include <QFileDialog>
#include <QHelpEvent>
#include <QTemporaryDir>
#include <QToolTip>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace TracepointMessages;

namespace {

// Model, both filters and the view in their fixed chain.
struct TracepointLogChain
{
    // The model is told of the text filter although that filter sits two steps behind it, because
    // an export goes by the text filter. The view shows the last filter, so a row has to pass both
    // to be visible.
    TracepointLogChain()
    {
        model.setTextFilter(&text);
        view->setModel(&text);
    }
    // The order of these members matters. Each filter takes the address of the one before it, and
    // the view, being last, is destroyed first, while the models it shows still exist.
    TracepointLogModel model;
    TracepointProcessFilter processes{nullptr, &model};
    TracepointTextFilter text{nullptr, &processes};
    std::unique_ptr<TracepointLogView> view = std::make_unique<TracepointLogView>(nullptr);
};

} // namespace

// Tests that need rows build a chain of their own, so rows don't carry over from one test to the
// next. Process groups and the focus mode are static state that outlasts a test and has to be put
// back.
class TestTracepointLogView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function, and after each data row of a data-driven one,
    // even when a check failed.
    void cleanup();
    void filterLine_data();
    void filterLine();
    void processFilterFollowsTheFocus();
    void sourcePosition_data();
    void sourcePosition();
    void doubleClickJumpsToSource();
    void createGroupUnitesTheSelectedProcesses();
    void clearAndReset();
    void followsTheTail();
    void saveAsHtmlAsksForTheFile();
    void valueCellsAreMeasuredWhenTheyChange();
    void toolTipsShowTheExactValues();
    void pressOnAValueTellsWhichVariable();
};

void TestTracepointLogView::cleanup()
{
    // The tests create groups with new and keep no owner for them. Groups left behind would also
    // take up names such as "User Defined 1", which createGroupUnitesTheSelectedProcesses() counts
    // on being free.
    VProcessGroup::deleteAll();
}

// The expected number is how many of the three rows made in filterLine() remain. The filter sees
// the text as displayed and matches whole words, with punctuation taken literally.
void TestTracepointLogView::filterLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("rows");
    QTest::newRow("empty line") << QString() << 3;
    QTest::newRow("label word") << QStringLiteral("relax") << 1;
    // "rel" begins the word "relax" but stops inside it, so it doesn't match, while "relax" one
    // row up does.
    QTest::newRow("word start only") << QStringLiteral("rel") << 0;
    QTest::newRow("full stop literal") << QStringLiteral("solver.c") << 1;
    QTest::newRow("full stop is no wildcard") << QStringLiteral("solverxc") << 0;
    // An unescaped parenthesis would make an invalid regular expression. The text ends at
    // "solver", just before the full stop, which counts as the end of a word.
    QTest::newRow("parenthesis literal") << QStringLiteral("relax (solver") << 1;
    QTest::newRow("variable name with colon") << QStringLiteral("count:") << 0; // the colon ends no word
    QTest::newRow("variable name") << QStringLiteral("count") << 2;
    // The value 1.23456 appears in its cell as 1.2e+00. The filter finds that short form and not
    // the exact digits, which are left to the tool tip.
    QTest::newRow("compact value") << QStringLiteral("1.2e+00") << 1;
    QTest::newRow("exact value is not shown") << QStringLiteral("1.23456") << 0;
    QTest::newRow("process set") << QStringLiteral("0-1") << 1;
    QTest::newRow("case sensitive") << QStringLiteral("Relax") << 0;
}

void TestTracepointLogView::filterLine()
{
    QFETCH(QString, line);
    QFETCH(int, rows);
    BreakpointModel breakpoints;
    // The first hit carries this breakpoint's id, so its row is labelled with the function and the
    // place. The ids 40 and 41 of the other hits belong to no breakpoint made here.
    SimpleBreakpoint place(QStringLiteral("/src/solver.c"), 12, QStringLiteral("relax"), QString(),
                           SimpleBreakpoint::TracepointType);
    TracepointLogChain chain;
    // Three different tracepoint ids give three rows. Two of them hold "count" and one "total",
    // which is where the expected 2 for "count" comes from.
    chain.model.addTracepoints(QStringLiteral("<response name=\"tracepoints\">%1%2%3</response>")
                                   .arg(hit("0-1", place.id(), 1, variable("count", "1.23456", "1.23456", QString())),
                                        hit("2", 40, 1, variable("count", "7", "7", QString())),
                                        hit("3", 41, 1, variable("total", "3", "3", QString()))));
    // release() hands the view over to the panel, so chain.view is null from here on. The panel is
    // declared after the chain and is thus destroyed before the filters it works on.
    TracepointLogPanel panel(nullptr, chain.view.release(), &chain.text);
    QCOMPARE(chain.text.rowCount(), 3);

    // The filter changes half a second after the last keystroke; one row
    // waits for the timer, the others run its slot at once.
    QSignalSpy timeout(panel.filterTimer(), &QTimer::timeout);
    // A line edit reports a change only when its text really differs. The empty row therefore
    // types "x" and "y" before clearing, so that ending up empty is a change as well.
    panel.filterLine()->setText(QStringLiteral("x"));
    panel.filterLine()->setText(line.isEmpty() ? QStringLiteral("y") : line);
    if (line.isEmpty())
        panel.filterLine()->clear();
    // The edits have started the timer but haven't reached the filter yet, so all three rows are
    // still there.
    QVERIFY(panel.filterTimer()->isActive());
    QCOMPARE(panel.filterTimer()->interval(), 500);
    QCOMPARE(chain.text.rowCount(), 3);
    if (QTest::currentDataTag() == QLatin1String("label word")) {
        QVERIFY(TestSupport::waitForSignals(timeout));
        // Both edits together lead to a single timeout, so the second keystroke restarted the
        // timer instead of queueing another run.
        QCOMPARE(timeout.size(), 1);
    } else {
        // The timer is stopped first so that it can't run the slot a second time after the direct
        // call.
        panel.filterTimer()->stop();
        panel.updateFilter();
    }
    QCOMPARE(chain.text.rowCount(), rows);
}

// The filter is brought up to date by hand after each change of group or focus mode. The rows hold
// the processes 0-1, 2 and 3, and each step counts how many get through.
void TestTracepointLogView::processFilterFollowsTheFocus()
{
    ModelSession session(4);
    auto *all = new VProcessGroup(QStringLiteral("All"), Qt::black);
    all->addProcesses(ProcessRankSet(QStringLiteral("0-3")));
    auto *pair = new VProcessGroup(QStringLiteral("Pair"), Qt::red);
    pair->addProcesses(ProcessRankSet(QStringLiteral("1-2")));
    TracepointLogChain chain;
    // Each entry reads processes/tracepoint id/sequence number, so these are three hits of
    // tracepoint 1 with different sequence numbers, which stay separate rows.
    chain.model.addTracepoints(message({"0-1/1/1", "2/1/2", "3/1/3"}));

    // Without a current group the filter keeps showing everything.
    VProcessGroup::setCurrent(nullptr);
    chain.processes.updateProcessFilter();
    QVERIFY(chain.processes.showsAll());
    QCOMPARE(chain.text.rowCount(), 3);

    // The group holds all four processes of the session, so there is nothing to hide and the
    // filter reports that it shows everything even though a group is current.
    Morphable::setFocusMode(Morphable::GroupFocus);
    VProcessGroup::setCurrent(all);
    chain.processes.updateProcessFilter();
    QVERIFY(chain.processes.showsAll());
    QCOMPARE(chain.text.rowCount(), 3);

    VProcessGroup::setCurrent(pair);
    chain.processes.updateProcessFilter();
    QVERIFY(!chain.processes.showsAll());
    // A row passes when it shares at least one process with the group. With 1-2 current, the row
    // 0-1 stays because of process 1 and the row 2 stays, while the row 3 is hidden.
    QCOMPARE(chain.text.rowCount(), 2);

    // Process focus: the current process of the current group.
    VProcessGroup::setCurrent(all);
    // The index counts within the group. In 0-3 the index 3 is also rank 3, which the check of
    // currentProcessRank() confirms.
    all->setCurrentProcessByIndex(3);
    Morphable::setFocusMode(Morphable::ProcessFocus);
    chain.processes.updateProcessFilter();
    QCOMPARE(all->currentProcessRank(), 3);
    QCOMPARE(chain.processes.focusSet(), ProcessSet(3));
    QCOMPARE(chain.text.rowCount(), 1);
    // Column 1 ends with the processes of the row, so this tells that the right row is left and
    // not just the right number of them.
    QVERIFY(chain.text.index(0, 1).data().toString().endsWith(QLatin1String(" 3")));

    // An export writes every row the text filter passes, hidden ones too.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("all.html"));
    QVERIFY(chain.model.exportToFile(path));
    // The view shows one row at this point, yet three messages are written, because the export
    // passes by the process filter.
    QCOMPARE(TestSupport::fileContentsOf(path).count("name=\"message-"), 3);
    // The focus mode is static and cleanup() doesn't reset it, so it is set back here for the
    // tests that follow.
    Morphable::setFocusMode(Morphable::GroupFocus);
}

// A line of -1 marks a label without a source position. For these rows the function has to return
// false.
void TestTracepointLogView::sourcePosition_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("line");
    QTest::newRow("function and place") << "relax (solver.c:12)" << "solver.c" << 12;
    QTest::newRow("place") << "dir/main.c:7" << "dir/main.c" << 7;
    // The colon before the line number is the last one. Splitting at the first would give "C" as
    // the file.
    QTest::newRow("windows-like path") << "C:/a.c:3" << "C:/a.c" << 3;
    QTest::newRow("function only") << "relax" << QString() << -1;
    QTest::newRow("id") << "42" << QString() << -1;
    QTest::newRow("line not a number") << "a.c:x" << QString() << -1;
}

void TestTracepointLogView::sourcePosition()
{
    QFETCH(QString, label);
    QFETCH(QString, file);
    QFETCH(int, line);
    QString foundFile;
    // Both results start at the values expected for a label without a position, so a failed call
    // must leave them empty and -1.
    int foundLine = -1;
    QCOMPARE(TracepointLogView::sourcePosition(label, &foundFile, &foundLine), line >= 0);
    QCOMPARE(foundFile, file);
    QCOMPARE(foundLine, line);
}

void TestTracepointLogView::doubleClickJumpsToSource()
{
    BreakpointModel breakpoints;
    SimpleBreakpoint place(QStringLiteral("/src/solver.c"), 12, QStringLiteral("relax"), QString(),
                           SimpleBreakpoint::TracepointType);
    TracepointLogChain chain;
    // The first row has the id of a breakpoint with a known place, while 77 matches none and
    // leaves a label without a position.
    chain.model.addTracepoints(message({QStringLiteral("0/%1/1").arg(place.id()), "1/77/1"}));
    QSignalSpy jumps(chain.view.get(), &TracepointLogView::jumpTo);
    // The signal is emitted directly, so no visible view is needed. The column clicked makes no
    // difference: column 2 of the first row still jumps, and column 0 of the second has nowhere to
    // go.
    emit chain.view->doubleClicked(chain.text.index(0, 2));
    emit chain.view->doubleClicked(chain.text.index(1, 0));
    QCOMPARE(jumps.size(), 1);
    // The file comes without its directory, as the label shows it, not as the /src/solver.c the
    // breakpoint was made with.
    QCOMPARE(jumps.at(0).at(0).toString(), QStringLiteral("solver.c"));
    QCOMPARE(jumps.at(0).at(1).toInt(), 12);
}

void TestTracepointLogView::createGroupUnitesTheSelectedProcesses()
{
    TracepointLogChain chain;
    chain.model.addTracepoints(message({"0-1/1/1", "2/1/2", "3/1/3"}));
    TracepointLogView &view = *chain.view;
    QVERIFY(!view.createGroupAction()->isEnabled());
    // selectRow() replaces the selection, so the second row has to be added through the selection
    // model with the Select flag.
    view.selectRow(0);
    view.selectionModel()->select(chain.text.index(2, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QVERIFY(view.createGroupAction()->isEnabled());

    QSignalSpy groups(&view, &TracepointLogView::addGroup);
    // The view announces the group by signal and creates none itself. The test therefore makes
    // "User Defined 1" by hand, and the next call has to move on to the next free name.
    view.createGroupAction()->trigger();
    new VProcessGroup(QStringLiteral("User Defined 1"), Qt::blue);
    view.createGroup();
    QCOMPARE(groups.size(), 2);
    QCOMPARE(groups.at(0).at(0).toString(), QStringLiteral("User Defined 1"));
    // The rows 0-1 and 3 are selected and the row 2 between them isn't, so the union has a gap.
    QCOMPARE(groups.at(0).at(1).value<ProcessRankSet>(), ProcessRankSet(QStringLiteral("0-1,3")));
    QCOMPARE(groups.at(1).at(0).toString(), QStringLiteral("User Defined 2"));
}

void TestTracepointLogView::clearAndReset()
{
    TracepointLogChain chain;
    // clear() on the view emits a signal and the model does the clearing. Without this connection
    // the rows would stay.
    connect(chain.view.get(), &TracepointLogView::clearTracepoints, &chain.model, &TracepointLogModel::clear);
    chain.model.addTracepoints(message({"0/1/1", "1/1/2"}));
    chain.view->selectRow(1);
    QVERIFY(chain.view->createGroupAction()->isEnabled());
    QSignalSpy cleared(chain.view.get(), &TracepointLogView::clearTracepoints);
    chain.view->clear();
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(chain.text.rowCount(), 0);
    // The selection went with the rows, and the action has to follow it, or it could be triggered
    // with no processes to group.
    QVERIFY(!chain.view->createGroupAction()->isEnabled());
    // The entries are taken by position, and entry 2 is left out. saveAsHtmlAsksForTheFile()
    // relies on entry 3 as well, so a change in the menu's order touches both tests.
    const QStringList menu{chain.view->contextMenu()->actions().value(0)->text(),
                           chain.view->contextMenu()->actions().value(1)->text(),
                           chain.view->contextMenu()->actions().value(3)->text()};
    QCOMPARE(menu, (QStringList{"&Create Group", "C&lear", "&Save as HTML..."}));
}

void TestTracepointLogView::followsTheTail()
{
    TracepointLogChain chain;
    TracepointLogView &view = *chain.view;
    // The view is kept low so that thirty rows can't fit and the scroll bar gets a range.
    view.resize(400, 150);
    view.show();
    // Each message has a new sequence number. Hits with the same id and number would join in one
    // row and the view would not grow.
    for (int seq = 1; seq <= 30; ++seq)
        chain.model.addTracepoints(message({QStringLiteral("0/1/%1").arg(seq)}));
    QScrollBar *bar = view.verticalScrollBar();
    // The range of the scroll bar is updated when the view lays out its rows, which may happen
    // later in the event loop, hence the wait.
    QVERIFY(TestSupport::waitUntil([bar] { return bar->maximum() > 0; }, 10000));
    bar->setValue(bar->maximum());

    // At the end: new rows keep the view at the end.
    int before = bar->maximum();
    for (int seq = 31; seq <= 40; ++seq)
        chain.model.addTracepoints(message({QStringLiteral("0/1/%1").arg(seq)}));
    // Waiting for the maximum to grow makes sure that the new rows are laid out. Before that, the
    // old value would equal the old maximum and the check would prove nothing.
    QVERIFY(TestSupport::waitUntil([bar, before] { return bar->maximum() > before; }, 10000));
    QCOMPARE(bar->value(), bar->maximum());

    // Scrolled up: new rows leave it where it is.
    bar->setValue(0);
    before = bar->maximum();
    for (int seq = 41; seq <= 50; ++seq)
        chain.model.addTracepoints(message({QStringLiteral("0/1/%1").arg(seq)}));
    QVERIFY(TestSupport::waitUntil([bar, before] { return bar->maximum() > before; }, 10000));
    QCOMPARE(bar->value(), 0);
}

void TestTracepointLogView::saveAsHtmlAsksForTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TracepointLogChain chain;
    // The signal is overloaded, so qOverload picks the form with the file name. The connection
    // lets the test see the file really written.
    connect(chain.view.get(), qOverload<const QString &>(&TracepointLogView::exportToFile), &chain.model,
            &TracepointLogModel::exportToFile);
    chain.model.addTracepoints(message({"0/1/1"}));
    QSignalSpy chosen(chain.view.get(), qOverload<const QString &>(&TracepointLogView::exportToFile));
    QAction *save = chain.view->contextMenu()->actions().value(3);

    // Cancelled: nothing is exported.
    TestSupport::whenModal<QFileDialog>([](QFileDialog *dialog) { dialog->reject(); });
    save->trigger();
    QCOMPARE(chosen.size(), 0);

    const QString path = dir.filePath(QStringLiteral("tracepoints.html"));
    QString caption;
    // The handler has to be set up before trigger(), which doesn't return until the dialog is
    // closed. For the same reason the captured locals are still alive when it runs.
    TestSupport::whenModal<QFileDialog>([&](QFileDialog *dialog) {
        caption = dialog->windowTitle();
        TestSupport::answerFileDialog(dialog, path);
    });
    save->trigger();
    QCOMPARE(caption, QStringLiteral("Save Tracepoint Log"));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), path);
    QVERIFY(TestSupport::fileContentsOf(path).contains("Tracepoint Log"));
}

void TestTracepointLogView::valueCellsAreMeasuredWhenTheyChange()
{
    TracepointLogChain chain;
    TracepointLogView &view = *chain.view;
    view.resize(400, 200);
    view.show();
    VariableListDelegate *delegate = view.variableListDelegate();
    const QString x = variable("x", "1", "1", QString());
    // Adding the row only asks for a measurement. The size hint is ready once the delegate has no
    // requests pending.
    chain.model.addTracepoints(QStringLiteral("<response name=\"tracepoints\">%1</response>").arg(hit("0", 1, 1, x)));
    QVERIFY(delegate->hasPendingSizeHints());
    // The delegate measures in one batch half a second after the last request.
    QVERIFY(TestSupport::waitUntil([delegate] { return !delegate->hasPendingSizeHints(); }, 10000));
    const QSize first = chain.text.index(0, 2).data(Qt::SizeHintRole).toSize();
    QVERIFY(first.width() > 0);

    // A process joins with a longer variable list: the cell is measured again.
    const QString more = variable("x", "2", "2", QString()) + variable("a_much_longer_name", "3", "3", QString());
    // Tracepoint id and sequence number are the same as before, so process 1 joins row 0 and no
    // second row appears.
    chain.model.addTracepoints(QStringLiteral("<response name=\"tracepoints\">%1</response>").arg(hit("1", 1, 1, more)));
    QVERIFY(delegate->hasPendingSizeHints());
    QVERIFY(TestSupport::waitUntil([delegate] { return !delegate->hasPendingSizeHints(); }, 10000));
    QVERIFY(chain.text.index(0, 2).data(Qt::SizeHintRole).toSize().width() > first.width());
    // The column's width is taken from the delegate's cache, so the new measurement has to have
    // reached it too.
    QCOMPARE(view.sizeHintForColumn(2), delegate->cachedColumnWidth(2));
}

void TestTracepointLogView::toolTipsShowTheExactValues()
{
    TracepointLogChain chain;
    TracepointLogView &view = *chain.view;
    view.resize(400, 200);
    view.show();
    chain.model.addTracepoints(QStringLiteral("<response name=\"tracepoints\">%1</response>")
                                   .arg(hit("0", 1, 1, variable("x", "1.23456", "1.23456", QString()))));
    // A row has no valid rectangle until the view is laid out, and the event below needs a point
    // inside the cell.
    QVERIFY(TestSupport::waitUntil([&view] { return view.visualRect(view.model()->index(0, 0)).isValid(); }, 10000));
    const QPoint inCell = view.visualRect(view.model()->index(0, 0)).center();
    // The event goes to the viewport and takes its position in viewport coordinates, the same ones
    // visualRect() uses.
    QHelpEvent onCell(QEvent::ToolTip, inCell, view.viewport()->mapToGlobal(inCell));
    QVERIFY(QCoreApplication::sendEvent(view.viewport(), &onCell));
    QCOMPARE(QToolTip::text(), QStringLiteral("x: 1.23456"));

    // With a single row in a view 200 pixels high, a point just above the bottom edge lies on no
    // item.
    const QPoint below(5, view.viewport()->height() - 2);
    QHelpEvent empty(QEvent::ToolTip, below, view.viewport()->mapToGlobal(below));
    QCoreApplication::sendEvent(view.viewport(), &empty);
    // Events start out accepted, so this shows that the view explicitly ignored the request.
    QVERIFY(!empty.isAccepted());
}

void TestTracepointLogView::pressOnAValueTellsWhichVariable()
{
    TracepointLogChain chain;
    TracepointLogView &view = *chain.view;
    view.resize(600, 200);
    view.show();
    chain.model.addTracepoints(QStringLiteral("<response name=\"tracepoints\">%1</response>")
                                   .arg(hit("0", 1, 1, variable("x", "1", "1", QString()))));
    const QModelIndex cell = view.model()->index(0, 2);
    QVERIFY(TestSupport::waitUntil([&] { return view.visualRect(cell).width() > 0; }, 10000));
    const QRect rect = view.visualRect(cell);
    // The layout is asked for with a rectangle at the origin, so its results are relative to the
    // cell. The press below adds the cell's top left corner to get viewport coordinates.
    const QList<VariableListDelegate::GroupLayout> groups =
        view.variableListDelegate()->layout(QRect(QPoint(0, 0), rect.size()), cell);
    QVERIFY(!groups.isEmpty() && !groups.at(0).isEmpty());
    QSignalSpy clicked(&view, &TracepointLogView::variableClicked);
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, rect.topLeft() + groups.at(0).at(0).first.center());
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.at(0).at(0).toModelIndex(), cell);
    // The second argument is the position of the variable within the cell, here the first and only
    // one.
    QCOMPARE(clicked.at(0).at(1).toInt(), 0);
    // A press in column 0 hits no variable, so the count stays at one.
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.visualRect(view.model()->index(0, 0)).center());
    QCOMPARE(clicked.size(), 1);
}

CORVETH_TEST_MAIN(TestTracepointLogView)
#include "tst_tracepointlogview.moc"
