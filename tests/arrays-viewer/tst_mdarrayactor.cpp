// The array viewer end to end, offscreen, over the scripted launch side and
// its synthetic array (tests/support/model/syntheticarray.h): a[i][j] =
// 100·i + j of 100 × 50 elements, 25 rows on each of 4 ranks. A typed
// bracket asks for the definition and fills the rows; Evaluate asks for the
// cells in view only, a scroll for the missing ones only; a filter merges
// the ranks' answers; the statistics are asked once; Go To and the
// comparison across processes; tables too big to show; the CSV table and
// list and the HDF5 exports of the slice, the progress bar following the
// ranks' answers.

#include "viewerworld.h"

#include "debugger/gui/arrays/draggablewidget.h"
#include "debugger/gui/arrays/dimensionwidget.h"
#include "debugger/gui/arrays/mdaactions.h"
#include "debugger/gui/arrays/statisticswidget.h"
#include "gui/morphable.h"
#include "testmain.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtEndian>

#include <cstring>

using namespace ViewerTesting;

namespace {

// Collects the answers of a request.
class CollectingAction : public Action
{
public:
    // Answers of another type fall through the cast and are dropped, so the size of the list
    // counts array answers only.
    void handleResponse(Command *, Response *response) override
    {
        // The shared pointer takes a reference of its own, so the answer can still be read after
        // this call has returned.
        if (auto *array = dynamic_cast<ArrayResponse *>(response))
            answers << QExplicitlySharedDataPointer<ArrayResponse>(array);
    }
    // In order of arrival. The test copies the list out when the action signals its completion.
    QList<QExplicitlySharedDataPointer<ArrayResponse>> answers;
};

// Records the title and text of every message box that runs modally and
// closes it with Ok, for as long as it lives.
class ModalBoxRecorder
{
public:
    // A modal box runs an event loop of its own and holds up the code that opened it, so the test
    // cannot close it in its next statement. A timer still fires inside that loop and can reach
    // the box from there.
    ModalBoxRecorder()
    {
        m_timer.setInterval(5);
        // The timer is a member, so the connection ends with it and the lambda cannot run on a
        // recorder that is gone.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The cast gives null both when nothing modal is open and when the modal widget is
            // some other dialog, which is then left alone.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Noted before the box is closed, in the form "title|text" that the expected strings
            // of the test data use.
            boxes << box->windowTitle() + QLatin1Char('|') + box->text();
            box->done(QMessageBox::Ok);
        });
        m_timer.start();
    }
    // The boxes whose title names an export.
    QStringList exportBoxes() const { return boxes.filter(QStringLiteral("Export")); }

    // Holds the other message boxes too. exportBoxes() picks from it by looking for "Export" in
    // the whole entry.
    QStringList boxes;

private:
    QTimer m_timer;
};

// The values of the file's one dataset as h5dump shows them, in the
// dataset's order; empty (with h5dump's output in `shown`) when it cannot
// read the file.
QStringList dumpedValues(const QString &h5dump, const QString &path, QString *shown)
{
    QProcess dump;
    // Width 0 asks h5dump for the longest lines it can write, so that rows of values are not
    // folded at its default width.
    dump.start(h5dump, {QStringLiteral("-w"), QStringLiteral("0"), path});
    if (!dump.waitForFinished(TestSupport::scaledTimeout(60000)))
        return QStringList();
    *shown = QString::fromUtf8(dump.readAllStandardOutput() + dump.readAllStandardError());
    if (dump.exitCode() != 0)
        return QStringList();
    QStringList values;
    // A data line starts with the indices of its first value, three of them for a dataset of rank,
    // row and column: "(1,24,0): 4900, 4901" gives " 4900, 4901". Lines of the header do not
    // match. The multiline option lets ^ and $ stand at each line and not just at the ends of the
    // output.
    static const QRegularExpression dataLine(QStringLiteral("^\\s*\\(\\d+,\\d+,\\d+\\):(.*)$"),
                                             QRegularExpression::MultilineOption);
    // h5dump ends a line with a comma when more values follow. Skipping the empty parts keeps that
    // comma from adding a value that is not there.
    for (auto match = dataLine.globalMatch(*shown); match.hasNext();)
        for (const QString &value : match.next().captured(1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            values << value.trimmed();
    return values;
}

} // namespace

// Drives the array viewer from the user's side and checks three things against each other: the
// commands that go out, the cells the table then shows and the boxes that appear. Each test
// function, and each row of its data, gets a fresh ViewerWorld, while the home folder is shared by
// the whole run. Most tests follow one pattern: type the array, evaluate, take a mark in the list
// of sent commands, act, then look only at what was sent after the mark. Switching the backend's
// answering off holds its replies back, so that a state between request and answer can be
// examined.
class TestMDArrayActor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aTypedBracketAsksForTheDefinitionAndFillsTheRows();
    void evaluateAsksForTheCellsInViewAndAScrollForTheMissingOnes();
    void aFilterMergesTheRanksAnswers();
    void theStatisticsAreAskedOnce();
    void goToAndCompareAcrossProcesses();
    void aStaggeredArrayTakesItsBoundsFromTheFirstAnswer();
    void distributedDimensionsMustMatchTheGroup();
    void wholeSliceJobsAskAboveFourMillionCells_data();
    void wholeSliceJobsAskAboveFourMillionCells();
    void tablesTooBigAreRefused_data();
    void tablesTooBigAreRefused();
    void wholeSlicesComeAsDoublesInEitherByteOrder();
    void visualisingAnythingButABasicTypeIsRefused_data();
    void visualisingAnythingButABasicTypeIsRefused();
    void closingTheViewerWhileTheTypeIsAskedLeavesNothingBehind();
    void anExportToAFileThatCannotBeOpenedAsksNothing();
    void exportsFromTheSessionFollowTheProgress_data();
    void exportsFromTheSessionFollowTheProgress();
    void anExportWhoseProcessFailsKeepsWhatItCan_data();
    void anExportWhoseProcessFailsKeepsWhatItCan();
    void autoUpdateRefetchesWhenTheProcessesStop();

private:
    void typeArray() { m_world->typeArray(); }
    void evaluate() { m_world->evaluate(); }
    QList<SentText> sentSince(int mark, const QString &name) const { return m_world->sentSince(mark, name); }
    // The view's delayed refresh of the cells in view, which evaluating sets
    // going, has run and nothing is asked: under load it fires late, so a
    // mark taken before it would count its request as the test's.
    bool viewIsSettled() const
    {
        // Two separate states have to be over: a refresh that is due but has sent nothing yet, and
        // a request that is out but not answered. Waiting for one alone could let the other slip
        // in after the mark.
        return !m_world->actor->isRefreshPending() && !m_world->actor->hasRunningActions(true);
    }

    // Declared before the world, so that it is destroyed after it and the folder outlives whatever
    // the world keeps there.
    std::unique_ptr<TestSupport::TemporaryHome> m_home;
    std::unique_ptr<ViewerWorld> m_world;
};

// Runs once, before the first test. The home has to exist first because the debugger window is
// prepared with its path.
void TestMDArrayActor::initTestCase()
{
    m_home = std::make_unique<TestSupport::TemporaryHome>();
    DebuggerWindow::prepare(m_home->path());
}

// Runs before each test function and each data row. When the check fails here, Qt Test does not
// run the test itself, so the tests can rely on a world that is ready.
void TestMDArrayActor::init()
{
    m_world = std::make_unique<ViewerWorld>(m_home->path());
    QVERIFY(m_world->isReady());
}

// Runs after failed tests as well, so a half-finished viewer does not reach into the next test.
void TestMDArrayActor::cleanup()
{
    m_world.reset();
}

void TestMDArrayActor::aTypedBracketAsksForTheDefinitionAndFillsTheRows()
{
    // A mark is the number of commands sent so far. sentSince() is then asked about the commands
    // after it, which keeps the set-up's traffic out of the counts.
    const int mark = m_world->session->far->sent.size();
    typeArray();
    const QList<SentText> asked = sentSince(mark, QStringLiteral("get array definition"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(parameters(asked.first()).value(QStringLiteral("var")), QStringLiteral("a"));
    ArrayExpressionEditor *editor = m_world->actor->viewer()->editor();
    // The ranks form a dimension of their own in front of the array's two, and it is the
    // distributed one.
    QCOMPARE(editor->distributedDimensionCount(), 1);
    const ArrayExpression expression = editor->arrayExpression();
    // Bounds are inclusive and local to a rank: 0 to 3 for the rank, 0 to 24 for the row, 0 to 49
    // for the column.
    QCOMPARE(expression.zMins(), (QVector<qint64>{0, 0, 0}));
    QCOMPARE(expression.zMaxs(), (QVector<qint64>{rankCount - 1, rowsPerRank - 1, columnCount - 1}));
    // Axis 0 runs down the table and axis 1 across it. Rank and row share axis 0, which makes 4 ×
    // 25 = 100 table rows of 50 columns.
    QCOMPARE(expression.axes(), (QVector<int>{0, 0, 1}));
}

void TestMDArrayActor::evaluateAsksForTheCellsInViewAndAScrollForTheMissingOnes()
{
    typeArray();
    int mark = m_world->session->far->sent.size();
    // The spy has to be in place before evaluating, because the fills are counted as soon as
    // evaluate() returns.
    QSignalSpy fills(m_world->actor, &MDArrayActor::newData);
    evaluate();
    // Without a filter each rank's answer is placed as it comes: ranks 0
    // and 1 hold the rows in view, ranks 2 and 3 answer with no cells.
    QCOMPARE(fills.size(), 2);
    QCOMPARE(m_world->actor->rowCount(), quint64(rankCount * rowsPerRank));
    QCOMPARE(m_world->actor->columnCount(), quint64(columnCount));
    // One command addressed to the four ranks together, not one command for each.
    QList<SentText> asked = sentSince(mark, QStringLiteral("evaluate array expression"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().nodes, QStringLiteral("0-3"));
    MDATable *table = m_world->actor->table();
    // How many rows fit depends on the window and the font, so the last one is measured. Above 25
    // the view reaches into rank 1's rows; below 80 there is room left for the scroll by ten rows
    // further down.
    const qint64 lastRow = table->rowAt(table->viewport()->height());
    const qint64 lastColumn = table->columnAt(table->viewport()->width());
    QVERIFY2(lastRow > 25 && lastRow < 80, qPrintable(QString::number(lastRow)));
    QHash<QString, QString> p = parameters(asked.first());
    QCOMPARE(p.value(QStringLiteral("yorigin")), QStringLiteral("0,0"));
    // Extents are counts, not last indices: a view of rows 0 to 30 asks for 31.
    const QStringList extents = p.value(QStringLiteral("yextents")).split(QLatin1Char(','));
    QCOMPARE(extents.value(0), QString::number(lastRow + 1));
    // The number of columns asked for is taken from the request itself. It must be a real part of
    // the 50, or the test would not show that the request is limited to the view.
    const int shownColumns = extents.value(1).toInt();
    QVERIFY(shownColumns > 0 && shownColumns < columnCount);
    Q_UNUSED(lastColumn)
    QCOMPARE(p.value(QStringLiteral("ymins")), QStringLiteral("0,0"));
    // The bounds stay those of the whole slice, last row 99 and last column 49. The origin and the
    // extents are what narrow the request to the view.
    QCOMPARE(p.value(QStringLiteral("ymaxs")), QStringLiteral("99,49"));
    QVERIFY(!p.contains(QStringLiteral("filter")));
    // The four ranks' rows are in place.
    for (qint64 row : {qint64(0), qint64(24), qint64(25), lastRow})
        QCOMPARE(table->text(row, 3), cellValue(row, 3));
    // The last column asked for is filled, while the row below the view and the column to its
    // right are still empty: no more arrived than was asked for.
    QCOMPARE(table->text(0, shownColumns - 1), cellValue(0, shownColumns - 1));
    QVERIFY(table->text(lastRow + 1, 0).isEmpty());
    QVERIFY(table->text(0, shownColumns).isEmpty());

    // A scroll asks for the rows now in view that have not arrived.
    mark = m_world->session->far->sent.size();
    // The scroll bar counts in pixels, hence the multiplication by the row height. Ten rows
    // further down, part of the view is already filled and part is not.
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->value() + 10 * table->rowHeight());
    // A scroll is answered by the view's delayed refresh, so the request does not go out at once.
    QTRY_COMPARE(sentSince(mark, QStringLiteral("evaluate array expression")).size(), 1);
    p = parameters(sentSince(mark, QStringLiteral("evaluate array expression")).first());
    // The request starts at the first row that has not arrived: with rows 0 to 30 in place, at 31.
    QCOMPARE(p.value(QStringLiteral("yorigin")), QStringLiteral("%1,0").arg(lastRow + 1));
    // The missing cells still span the slice (columns to the right of the
    // first view have not arrived).
    QCOMPARE(p.value(QStringLiteral("ymins")), QStringLiteral("0,0"));
    QCOMPARE(p.value(QStringLiteral("ymaxs")), QStringLiteral("99,49"));
    QTRY_COMPARE(table->text(lastRow + 5, 7), cellValue(lastRow + 5, 7));
    // Nothing may still be running when the next mark is taken, or a late request would be counted
    // against the check that follows.
    QTRY_VERIFY(!m_world->actor->hasRunningActions(true));

    // Cells that have arrived are not asked again.
    mark = m_world->session->far->sent.size();
    // Called directly, without a scroll, for a region that lies wholly inside what the first view
    // brought.
    m_world->actor->updateRegion(0, 0, uindex_t(lastRow), 3, true);
    QCOMPARE(sentSince(mark, QStringLiteral("evaluate array expression")).size(), 0);
}

void TestMDArrayActor::aFilterMergesTheRanksAnswers()
{
    typeArray();
    MDArrayViewer *viewer = m_world->actor->viewer();
    viewer->findChild<QCheckBox *>(QStringLiteral("filterCheckBox"))->setChecked(true);
    // The condition splits the array between two rows: the largest value of row 9 is 949, and row
    // 10 starts at 1000.
    viewer->findChild<QLineEdit *>(QStringLiteral("filterLineEdit"))->setText(QStringLiteral("$value >= 1000"));
    QSignalSpy fills(m_world->actor, &MDArrayActor::newData);
    // With answering off the replies are held, so the request can be read and the four replies
    // counted before any of them fills the table. There is one reply held for each rank, although
    // one command was sent.
    m_world->backend->answering = false;
    const int mark = m_world->session->far->sent.size();
    viewer->findChild<QPushButton *>(QStringLiteral("evaluateButton"))->click();
    QTRY_COMPARE(m_world->backend->held.size(), rankCount);
    const QHash<QString, QString> p = parameters(sentSince(mark, QStringLiteral("evaluate array expression")).first());
    QCOMPARE(p.value(QStringLiteral("filter")), QStringLiteral("$value >= 1000"));
    QCOMPARE(p.value(QStringLiteral("extend")), QStringLiteral("true"));
    // Four answers, one fill.
    m_world->backend->answering = true;
    // The held replies are let go together. The table should wait for all ranks before it fills,
    // since which rows stay visible depends on the merged result.
    m_world->backend->release();
    QTRY_VERIFY(fills.size() >= 1);
    QCOMPARE(fills.first().at(0).toInt(), 0);
    // Rows without a passing value are hidden, and filtered values are not
    // shown; the rows now in view arrive by further requests.
    MDATable *table = m_world->actor->table();
    // Rows 0 to 9 hold 0 to 949 and have no value that passes.
    for (int row = 0; row < 10; ++row)
        QVERIFY(table->isRowHidden(row));
    QVERIFY(!table->isRowHidden(10));
    QVERIFY(!table->isColumnHidden(0));
    // The value here would be 502.
    QVERIFY(table->text(5, 2).isEmpty());
    // 1002, from rank 0. Row 29 is rank 1's local row 4 with 2902, so the two checks together show
    // that the answers of both ranks went into the one fill.
    QCOMPARE(table->text(10, 2), cellValue(10, 2));
    QCOMPARE(table->text(29, 2), cellValue(29, 2));
    // Hiding ten rows moves later ones up into view that the first request did not cover. They
    // cost at least one more request.
    QTRY_VERIFY(sentSince(mark, QStringLiteral("evaluate array expression")).size() >= 2);
    QTRY_COMPARE(table->text(30, 2), cellValue(30, 2));
}

void TestMDArrayActor::theStatisticsAreAskedOnce()
{
    typeArray();
    evaluate();
    const int mark = m_world->session->far->sent.size();
    QTabWidget *tabs = m_world->actor->viewer()->tabWidget();
    // Showing the second tab is what asks for the statistics; evaluating alone does not need to
    // have done so.
    tabs->setCurrentIndex(1);
    // The count is 100 × 50 = 5000. The mean is 100 · 49.5 + 24.5 = 4974.5, and the largest value
    // is a[99][49] = 9949. These figures can come out only if the four ranks' parts are combined.
    QTRY_COMPARE(m_world->actor->statisticsPanel()->labelText(QStringLiteral("statsCount")), QStringLiteral("5000"));
    QCOMPARE(m_world->actor->statisticsPanel()->labelText(QStringLiteral("statsMean")), QStringLiteral("4974.5"));
    QCOMPARE(m_world->actor->statisticsPanel()->labelText(QStringLiteral("statsMax")), QStringLiteral("9949"));
    // Leaving the tab and coming back must show the figures already there. The wait below gives a
    // second request, if there were one, the time to appear in the count.
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(1);
    QTRY_VERIFY(!m_world->actor->hasRunningActions(true));
    const QList<SentText> asked = sentSince(mark, QStringLiteral("evaluate array expression statistics"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().nodes, QStringLiteral("0-3"));
}

void TestMDArrayActor::goToAndCompareAcrossProcesses()
{
    typeArray();
    evaluate();
    // Rank 1's local row 3, column 4: table row 28.
    QCOMPARE(m_world->actor->gotoElementLogic(QStringLiteral("1, 3, 4")), GoToElementResult::Success);
    // 25 rows of rank 0 come first, then three of rank 1: 25 + 3 = 28. Blanks after the commas are
    // accepted.
    QCOMPARE(m_world->actor->table()->currentRow(), qint64(28));
    QCOMPARE(m_world->actor->table()->currentColumn(), qint64(4));
    // What is typed, and the box it leads to as "title: text". An empty input counts as a wrong
    // number of subscripts, not as a wrong subscript. "4, 0, 0" has the right form but names a
    // fifth rank, while the ranks end at 3.
    const QList<QPair<QString, QString>> refused = {
        {QStringLiteral("1"), QStringLiteral("Error in syntax: Number of dimensions does not match array.")},
        {QStringLiteral("1,x,4"),
         QStringLiteral("Invalid Subscript: The subscript must be a comma separated list of integers.")},
        {QString(), QStringLiteral("Error in syntax: Number of dimensions does not match array.")},
        {QStringLiteral("4, 0, 0"),
         QStringLiteral("Array Index Error: Index for at least one array dimension was out of bounds.")},
        // A local subscript past its bounds does not reach another rank's row.
        {QStringLiteral("0, 28, 4"),
         QStringLiteral("Array Index Error: Index for at least one array dimension was out of bounds.")},
    };
    for (const auto &entry : refused) {
        // Emptied on each pass, so that the comparison sees the box of this input alone and would
        // notice a second one.
        m_world->boxes.clear();
        m_world->actor->gotoElement(entry.first);
        QCOMPARE(m_world->boxes, QStringList{entry.second});
    }
    // The refused inputs have not moved the current cell.
    QCOMPARE(m_world->actor->table()->currentRow(), qint64(28));

    // The element's own expression is compared across processes.
    QVERIFY(Morphable::isMultiProcess());
    QSignalSpy compared(m_world->actor, &MDArrayActor::compareAcrossProcesses);
    // A selection of a single cell, table row 28 and column 4, which is the element reached above.
    m_world->actor->table()->selectCells(28, 4, 28, 4);
    m_world->actor->emitCompareElementAcrossProcesses();
    QCOMPARE(compared.size(), 1);
    const ArrayExpression shown = m_world->actor->viewer()->arrayExpression();
    // The expected text is built from the full index, rank included, by the same expression that
    // the viewer shows.
    QCOMPARE(compared.first().first().toString(),
             shown.expressionForIndex(QVector<qint64>{1, 3, 4}));
    // The subscripts are the rank's own, 3 and 4, and not the table row 28.
    QVERIFY(compared.first().first().toString().contains(QLatin1String("[3][4]")));
}

void TestMDArrayActor::aStaggeredArrayTakesItsBoundsFromTheFirstAnswer()
{
    typeArray();
    ArrayExpressionEditor *editor = m_world->actor->viewer()->editor();
    editor->useStaggeredArray(true);
    DimensionWidget *rows = nullptr;
    // Looks for the dimension that is local to a rank and runs down the table. Of rank, row and
    // column, the rank is distributed and the column lies on the other axis, so one is left.
    for (DimensionWidget *dimension : editor->dimensionWidgets()) {
        if (!dimension->isDistributed() && dimension->shownDisplay() == 0)
            rows = dimension;
    }
    QVERIFY(rows && rows->fromLineEdit() && rows->toLineEdit());
    // Narrows each rank to its local rows 0 to 9, so the table has 4 × 10 = 40 rows and no longer
    // 100.
    rows->fromLineEdit()->setText(QStringLiteral("0"));
    rows->toLineEdit()->setText(QStringLiteral("9"));
    const int mark = m_world->mark();
    m_world->evaluate();
    const QList<SentText> asked = sentSince(mark, QStringLiteral("evaluate array expression"));
    // Two round trips are needed because the size of the table is known only from the first
    // answer.
    QVERIFY(asked.size() >= 2);
    // The first asks for no cells, and its answer's bounds make the table;
    // the next one brings the cells in view.
    QCOMPARE(parameters(asked.at(0)).value(QStringLiteral("zmaxexprsindep")), QStringLiteral("9,49"));
    QVERIFY(!parameters(asked.at(0)).contains(QStringLiteral("ymins")));
    QCOMPARE(parameters(asked.at(1)).value(QStringLiteral("yorigin")), QStringLiteral("0,0"));
    QCOMPARE(m_world->actor->rowCount(), quint64(rankCount * 10));
    // The bounds taken from the first answer: ranks 0 to 3, local rows 0 to 9, columns 0 to 49.
    QCOMPARE(m_world->actor->definition().zMaxs(), (QVector<qint64>{rankCount - 1, 9, columnCount - 1}));
    MDATable *table = m_world->actor->table();
    QCOMPARE(table->numRows(), qint64(rankCount * 10));
    // Table row 10 is rank 1's local row 0, global row 25.
    QTRY_COMPARE(table->text(10, 3), cellValue(rowsPerRank, 3));
    // Table row 9 is rank 0's last row of the slice. Its neighbour checked above, table row 10,
    // already belongs to rank 1, so the rows 10 to 24 of rank 0 are left out.
    QCOMPARE(table->text(9, 3), cellValue(9, 3));
}

void TestMDArrayActor::distributedDimensionsMustMatchTheGroup()
{
    ArrayExpressionEditor *editor = m_world->actor->viewer()->editor();
    // The expression is replaced only once the editor has no work of its own going on.
    QTRY_VERIFY(!m_world->actor->editorActor()->isBusy());
    editor->setArrayExpression(ArrayExpression(QStringLiteral("a[$i]"), {QStringLiteral("p"), QStringLiteral("i")}, 1,
                                               {0, 0}, {7, 9}, {0, 1}, false, {}, {}, QString(), QString()));
    // Makes the first dimension, p with bounds 0 to 7, the distributed one. That asks for 8
    // processes where the group has 4.
    editor->setDistributedDimensionCount(1);
    // Clicking a disabled button does nothing in Qt, so the test first waits until the button can
    // take the click.
    QTRY_VERIFY(m_world->actor->viewer()->findChild<QPushButton *>(QStringLiteral("evaluateButton"))->isEnabled());
    const int mark = m_world->session->far->sent.size();
    m_world->actor->viewer()->findChild<QPushButton *>(QStringLiteral("evaluateButton"))->click();
    QCOMPARE(m_world->boxes,
             QStringList{QStringLiteral("Invalid Distributed Dimensions: The product of the distributed dimensions does "
                                        "not equal the number of processes in the current group.\nProduct of "
                                        "distributed dimensions: 8\nSize of current group (All): 4\n")});
    // Gives anything the click may have queued its turn. Without it a request sent a moment later
    // would escape the count of zero.
    QCoreApplication::processEvents();
    QCOMPARE(sentSince(mark, QStringLiteral("evaluate array expression")).size(), 0);
}

void TestMDArrayActor::wholeSliceJobsAskAboveFourMillionCells_data()
{
    // The slice has 2000 rows, so this number sets the cells: 2000 columns make exactly 4,000,000,
    // which is still within the limit, and 2001 make 4,002,000, the next size above it.
    QTest::addColumn<qint64>("columns");
    QTest::addColumn<QString>("box");
    // Cells are still missing, so above 100,000 the job asks in any case;
    // only above 4,000,000 does it warn that the slice may be too big.
    QTest::newRow("4,000,000") << qint64(2000)
                               << QStringLiteral("Array Viewer: To perform this action Tavik Kyr must retrieve all the elements");
    QTest::newRow("4,002,000") << qint64(2001)
                               << QStringLiteral("Array Viewer: The array slice may be too big to perform this action.");
}

void TestMDArrayActor::wholeSliceJobsAskAboveFourMillionCells()
{
    QFETCH(qint64, columns);
    QFETCH(QString, box);
    ArrayExpressionEditor *editor = m_world->actor->viewer()->editor();
    QTRY_VERIFY(!m_world->actor->editorActor()->isBusy());
    editor->setArrayExpression(ArrayExpression(QStringLiteral("b[$i][$j]"), {QStringLiteral("i"), QStringLiteral("j")},
                                               0, {0, 0}, {1999, columns - 1}, {0, 1}, false, {}, {}, QString(),
                                               QString()));
    QTRY_VERIFY(m_world->actor->viewer()->findChild<QPushButton *>(QStringLiteral("evaluateButton"))->isEnabled());
    m_world->actor->viewer()->findChild<QPushButton *>(QStringLiteral("evaluateButton"))->click();
    // The cells in view have come, but by far not the whole slice, which is why the job still has
    // something to retrieve.
    QTRY_VERIFY(!m_world->actor->hasRunningActions(true));
    // Evaluating a slice of this size asks nothing by itself. The question belongs to jobs that
    // need the whole of it.
    QVERIFY(m_world->boxes.isEmpty());
    // The reply the world gives to the next question. Both replies are tried, to see that the
    // result follows them.
    m_world->answer = QMessageBox::No;
    QVERIFY(!m_world->actor->confirmFullRetrieval(false));
    m_world->answer = QMessageBox::Yes;
    QVERIFY(m_world->actor->confirmFullRetrieval(false));
    // One box for each call: the Yes or No of an earlier call is not remembered.
    QCOMPARE(m_world->boxes.size(), 2);
    QVERIFY2(m_world->boxes.first().startsWith(box), qPrintable(m_world->boxes.first()));
}

void TestMDArrayActor::tablesTooBigAreRefused_data()
{
    // Inclusive upper bounds of the two dimensions, so a maximum of 100000000 stands for one row
    // more than the limit named in the box.
    QTest::addColumn<QVector<qint64>>("maximums");
    // With axes 0 and 1 the second dimension lies across the table and does not add rows. With
    // both on axis 0 the two sizes are multiplied into the number of rows.
    QTest::addColumn<QVector<int>>("axes");
    // 100,000,001 rows of 20 pixels.
    QTest::newRow("rows") << QVector<qint64>{100000000, 0} << QVector<int>{0, 1};
    // 2^32 × 2^32 rows: the product wraps to 0 in 64 bits.
    QTest::newRow("overflow") << QVector<qint64>{4294967295LL, 4294967295LL} << QVector<int>{0, 0};
}

void TestMDArrayActor::tablesTooBigAreRefused()
{
    QFETCH(QVector<qint64>, maximums);
    QFETCH(QVector<int>, axes);
    ArrayExpressionEditor *editor = m_world->actor->viewer()->editor();
    QTRY_VERIFY(!m_world->actor->editorActor()->isBusy());
    editor->setArrayExpression(ArrayExpression(QStringLiteral("b[$i][$j]"), {QStringLiteral("i"), QStringLiteral("j")},
                                               0, {0, 0}, maximums, axes, false, {}, {}, QString(), QString()));
    // Makes sure that the editor has kept the bounds as given, so the refusal below is about the
    // size meant here.
    QCOMPARE(editor->arrayExpression().zMaxs(), maximums);
    const int mark = m_world->session->far->sent.size();
    QTRY_VERIFY(m_world->actor->viewer()->findChild<QPushButton *>(QStringLiteral("evaluateButton"))->isEnabled());
    m_world->actor->viewer()->findChild<QPushButton *>(QStringLiteral("evaluateButton"))->click();
    QCOMPARE(m_world->boxes.size(), 1);
    QVERIFY2(m_world->boxes.first().startsWith(QLatin1String("Table Too Big: The table is too big to view all at once.")),
             qPrintable(m_world->boxes.first()));
    // The box names the limit and gives the same text in both cases, also where the number of rows
    // does not fit into 64 bits.
    QVERIFY(m_world->boxes.first().contains(QLatin1String("Max. visible rows supported: 100000000\n")));
    QCoreApplication::processEvents();
    // The size is checked before anything goes out: no command was sent, and the table keeps no
    // rows.
    QCOMPARE(sentSince(mark, QStringLiteral("evaluate array expression")).size(), 0);
    QCOMPARE(m_world->actor->table()->numRows(), qint64(0));
}

void TestMDArrayActor::wholeSlicesComeAsDoublesInEitherByteOrder()
{
    typeArray();
    evaluate();
    for (bool bigEndian : {false, true}) {
        // Changes the order in which the backend packs its values. The answer has to be readable
        // either way, as a process may run on a machine of the other byte order.
        m_world->backend->bigEndian = bigEndian;
        auto *action = new CollectingAction;
        QPointer<CollectingAction> alive(action);
        QList<QExplicitlySharedDataPointer<ArrayResponse>> answers;
        // The answers are copied out at the moment of completion, while the action is there to be
        // read. The rest of the test then no longer depends on how long the action lives.
        connect(action, &Action::actionCompleted, this, [&] { answers = action->answers; });
        const int mark = m_world->session->far->sent.size();
        m_world->actor->requestSlice(true, false, true, true, false, action);
        const QHash<QString, QString> p = parameters(sentSince(mark, QStringLiteral("evaluate array expression")).first());
        QCOMPARE(p.value(QStringLiteral("binary")), QStringLiteral("true"));
        QCOMPARE(p.value(QStringLiteral("convert to double")), QStringLiteral("true"));
        // Without an origin the request is for the whole slice and not for a part in view.
        QVERIFY(!p.contains(QStringLiteral("yorigin")));
        // One answer for each rank, with no merging in between: this action receives them as they
        // are.
        QTRY_COMPARE(answers.size(), rankCount);
        for (const auto &answer : answers) {
            for (const ArrayBlock &block : answer->blocks()) {
                // The values come as Base64 text. The run checked here is one row of the array, 50
                // doubles of 8 bytes, 400 bytes in all.
                const QByteArray bytes = QByteArray::fromBase64(block.runs().first().packedText().toLatin1());
                QCOMPARE(bytes.size(), columnCount * 8);
                quint64 bits = 0;
                // Column 7 starts at byte 8 · 7 = 56. Copying the bytes avoids reading a number
                // through a pointer that may not be aligned for it.
                std::memcpy(&bits, bytes.constData() + 8 * 7, 8);
                // The order is put right on the integer, and only then are the bits taken as a
                // double. Bytes in the wrong order would not be a meaningful double to convert.
                bits = bigEndian ? qFromBigEndian(bits) : qFromLittleEndian(bits);
                double value = 0;
                std::memcpy(&value, &bits, 8);
                // The block says at which row of the slice it starts. For row 25 the value has to
                // be 2507.
                QCOMPARE(value, SyntheticArrayBackend::valueAt(qint64(block.from().at(0)), 7));
            }
        }
    }
}

void TestMDArrayActor::visualisingAnythingButABasicTypeIsRefused_data()
{
    QTest::addColumn<QString>("type");
    // The part of the message after the program's name, which the test puts in front of it.
    QTest::addColumn<QString>("text");
    const QString basic = QStringLiteral(" can only visualise basic types like int, double, INTEGER, REAL, etc.");
    QTest::newRow("struct") << QStringLiteral("struct vec3") << basic;
    QTest::newRow("logical") << QStringLiteral("LOGICAL") << basic;
    QTest::newRow("complex") << QStringLiteral("complex double") << QStringLiteral(" can't visualise complex numbers.");
}

void TestMDArrayActor::visualisingAnythingButABasicTypeIsRefused()
{
    QFETCH(QString, type);
    QFETCH(QString, text);
    typeArray();
    evaluate();
    QTRY_VERIFY(viewIsSettled());
    // Changed only after the array has been evaluated, so the set-up runs with the usual type and
    // the query below meets the new one.
    m_world->backend->typeName = type;
    auto *action = new MDAVisualiseAction(m_world->actor);
    // Turns null when the action is destroyed, which is how the test sees the end of it without
    // touching a pointer that may dangle.
    QPointer<MDAVisualiseAction> alive(action);
    const int mark = m_world->session->far->sent.size();
    m_world->actor->requestElementType(action);
    const QList<SentText> asked = sentSince(mark, QStringLiteral("get type"));
    QCOMPARE(asked.size(), 1);
    // The first element of the slice.
    QCOMPARE(parameters(asked.first()).value(QStringLiteral("var")), QStringLiteral("a[(0)][(0)]"));
    // The refusal has to end the action as well as show the box.
    QTRY_VERIFY(alive.isNull());
    // The box is a child of the viewer and is found there, not in the list of boxes the world
    // keeps.
    QTRY_VERIFY(m_world->actor->viewer()->findChild<QMessageBox *>());
    auto *box = m_world->actor->viewer()->findChild<QMessageBox *>();
    QCOMPARE(box->windowTitle(), QStringLiteral("Visualise Error"));
    QCOMPARE(box->text(), QStringLiteral("Tavik Kyr") + text);
    box->close();
    delete box;
    // The type is asked before any data, so a refusal costs one small query and no transfer of the
    // slice.
    QCOMPARE(sentSince(mark, QStringLiteral("evaluate array expression")).size(), 0);
}

void TestMDArrayActor::closingTheViewerWhileTheTypeIsAskedLeavesNothingBehind()
{
    typeArray();
    evaluate();
    QTRY_VERIFY(viewIsSettled());
    // Holds the reply to the type query back, so that the viewer is closed while the action is
    // still waiting.
    m_world->backend->answering = false;
    auto *action = new MDAVisualiseAction(m_world->actor);
    QPointer<MDAVisualiseAction> alive(action);
    const int mark = m_world->session->far->sent.size();
    m_world->actor->requestElementType(action);
    QCOMPARE(sentSince(mark, QStringLiteral("get type")).size(), 1);
    // The world's own pointer would dangle after the close; this one turns null and can be waited
    // for.
    QPointer<MDArrayActor> actor(m_world->actor);
    const int beforeEnd = m_world->mark();
    emit m_world->gui->sessionTerminating();
    QTRY_VERIFY(actor.isNull());
    // Keeps the world from using the actor it no longer has when it is taken down.
    m_world->actor = nullptr;
    // The waiting action goes together with the actor.
    QVERIFY(alive.isNull());
    // Going, the actor asked for nothing more.
    QCOMPARE(sentSince(beforeEnd, QStringLiteral("evaluate array expression")).size(), 0);
    // The answer that comes after finds no action to reach.
    m_world->backend->answering = true;
    m_world->backend->release();
    // Runs what the late reply has set going, so that a request or a crash caused by it would show
    // up within this test.
    ModelSession::settle();
    QCOMPARE(sentSince(mark, QStringLiteral("evaluate array expression")).size(), 0);
}

void TestMDArrayActor::anExportToAFileThatCannotBeOpenedAsksNothing()
{
    typeArray();
    evaluate();
    QString filters;
    // Stands in for the file dialog: it is given the filters on offer, reports the chosen one and
    // returns the path.
    m_world->actor->setSaveFileFunction([&](const QString &offered, QString *chosen) {
        filters = offered;
        *chosen = QStringLiteral("Table (*.csv)");
        // The folders do not exist, so the file cannot be created there, whatever rights the user
        // running the test has.
        return m_home->path() + QStringLiteral("/missing/folder/slice.csv");
    });
    QTRY_VERIFY(viewIsSettled());
    const int mark = m_world->session->far->sent.size();
    m_world->actor->exportData();
    // The exact text matters to the export, since the filter chosen from it comes back as a string
    // and selects the format.
    QCOMPARE(filters, QStringLiteral("List (*.csv);;Table (*.csv);;Hierarchical Data Format v5 (*.hdf5)"));
    QCOMPARE(m_world->boxes,
             QStringList{QStringLiteral("Export Error: Could not open file for writing.\nMake sure you have write access.")});
    ModelSession::settle();
    // The file is tried before the slice is requested. In the other order the ranks would send
    // their data for nothing.
    QCOMPARE(sentSince(mark, QStringLiteral("evaluate array expression")).size(), 0);
    QVERIFY(!m_world->actor->hasRunningActions(true));
}

void TestMDArrayActor::exportsFromTheSessionFollowTheProgress_data()
{
    // The filter decides the format and not the name of the file: table and list both end in .csv
    // and differ only here.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("file");
    QTest::newRow("table") << QStringLiteral("Table (*.csv)") << QStringLiteral("table.csv");
    QTest::newRow("list") << QStringLiteral("List (*.csv)") << QStringLiteral("list.csv");
    QTest::newRow("hdf5") << QStringLiteral("Hierarchical Data Format v5 (*.hdf5)") << QStringLiteral("slice.hdf5");
}

void TestMDArrayActor::exportsFromTheSessionFollowTheProgress()
{
    QFETCH(QString, filter);
    QFETCH(QString, file);
    typeArray();
    evaluate();
    const QString path = m_home->path() + QLatin1Char('/') + file;
    m_world->actor->setSaveFileFunction([&](const QString &, QString *chosen) {
        *chosen = filter;
        return path;
    });
    // Collects each value the bar takes. With four ranks it should pass 50 when two have answered
    // and end at 100.
    QList<int> progress;
    connect(m_world->actor->viewer()->progressBar(), &QProgressBar::valueChanged, this,
            [&progress](int value) { progress << value; });
    m_world->actor->exportData();
    // A box ends the wait too, so a failed export is reported by its own text below and not by a
    // time-out.
    QTRY_VERIFY_WITH_TIMEOUT(progress.contains(100) || !m_world->boxes.isEmpty(), TestSupport::scaledTimeout(60000));
    // The bar at 100 does not yet mean that the action has ended. The file is read only when
    // nothing is running any more.
    QTRY_VERIFY_WITH_TIMEOUT(!m_world->actor->hasRunningActions(true), TestSupport::scaledTimeout(60000));
    QVERIFY2(m_world->boxes.isEmpty(), qPrintable(m_world->boxes.join(QLatin1Char('\n'))));
    // Each rank's answer moves the bar on, up to the whole.
    QVERIFY2(progress.contains(50) && progress.last() == 100, qPrintable(QString::number(progress.size())));
    QByteArray expected;
    // The table has one line for each table row, values only, with no header and no indices.
    if (file == QLatin1String("table.csv")) {
        for (int row = 0; row < rankCount * rowsPerRank; ++row) {
            QStringList cells;
            for (int column = 0; column < columnCount; ++column)
                cells << cellValue(row, column);
            expected += cells.join(QLatin1Char(',')).toUtf8() + '\n';
        }
    } else if (file == QLatin1String("list.csv")) {
        // The list has one line for each element, with the rank and its local subscripts in front.
        // Rank 1, row 0, column 3 is global row 25 and gives "1,0,3,2503".
        expected = "\"p\",\"i\",\"j\",\"value\"\n";
        for (int rank = 0; rank < rankCount; ++rank)
            for (int row = 0; row < rowsPerRank; ++row)
                for (int column = 0; column < columnCount; ++column)
                    expected += QStringLiteral("%1,%2,%3,%4\n")
                                    .arg(rank).arg(row).arg(column)
                                    .arg(cellValue(rank * rowsPerRank + row, column)).toUtf8();
    } else {
        // Only the reading back needs h5dump. The export itself, its progress and the absence of
        // boxes have been checked by now.
        const QString h5dump = TestSupport::findProgram(QStringLiteral("h5dump"));
        if (h5dump.isEmpty())
            SKIP_FOR_MISSING_PROGRAM("h5dump (Debian package hdf5-tools) is needed to read the file back");
        QString shown;
        const QStringList values = dumpedValues(h5dump, path, &shown);
        QVERIFY2(!values.isEmpty(), qPrintable(shown));
        // The dataset is named after the expression, has 32-bit integers as elements and one
        // dimension each for rank, local row and column.
        QVERIFY(shown.contains(QLatin1String("DATASET \"a[$i][$j]\"")));
        QVERIFY(shown.contains(QLatin1String("DATATYPE  H5T_STD_I32LE")));
        QVERIFY(shown.contains(QLatin1String("SIMPLE { ( 4, 25, 50 ) / ( 4, 25, 50 ) }")));
        // The values, in the dataset's order, are the synthetic ones.
        QStringList synthetic;
        // The last index of the dataset runs fastest, so rank, local row and column in turn give
        // the same order as the 100 global rows one after the other.
        for (int row = 0; row < rankCount * rowsPerRank; ++row)
            for (int column = 0; column < columnCount; ++column)
                synthetic << cellValue(row, column);
        QCOMPARE(values, synthetic);
        // An HDF5 file is compared by its values and not by its bytes, so it does not go on to the
        // comparison of the text files.
        return;
    }
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), expected);
}

void TestMDArrayActor::anExportWhoseProcessFailsKeepsWhatItCan_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("failing");  // -1: none; the viewer closes instead
    QTest::addColumn<QString>("box");  // {file} for the file's path
    QTest::addColumn<int>("ranksWritten");  // -1: the old file stays
    QTest::addColumn<QString>("failingCommand");
    const QString table = QStringLiteral("Table (*.csv)");
    const QString list = QStringLiteral("List (*.csv)");
    const QString hdf5 = QStringLiteral("Hierarchical Data Format v5 (*.hdf5)");
    const QString evaluate = QStringLiteral("evaluate array expression");
    // Only %1 is filled in here. The mark {file} passes through arg() untouched and is replaced in
    // the test, where the path is known.
    const QString notWritten = QStringLiteral("The export to {file} failed: processes %1 did not answer. No file was "
                                              "written.");
    // When rank 2 fails, ranks 0 and 1 have answered and rank 3 is cancelled with it, hence "2-3".
    // When rank 0 fails, nobody has answered and the box names "0-3".
    QTest::newRow("table, rank 2 fails") << table << "t.csv" << 2 << "Export Error|" + notWritten.arg("2-3") << -1
                                         << evaluate;
    QTest::newRow("table, rank 0 fails first") << table << "t.csv" << 0 << "Export Error|" + notWritten.arg("0-3")
                                               << -1 << evaluate;
    // Two ranks' elements are kept, because each line of a list says which element it holds. With
    // no rank at all, as in the next row, there is nothing to keep and the old file stays.
    QTest::newRow("list, rank 2 fails") << list << "l.csv" << 2
                                        << "Export Error|Processes 2-3 did not answer: {file} holds the elements of "
                                           "the other processes only."
                                        << 2 << evaluate;
    QTest::newRow("list, rank 0 fails first") << list << "l.csv" << 0 << "Export Error|" + notWritten.arg("0-3")
                                              << -1 << evaluate;
    // Here the missing ranks still have their places in the dataset, so the file is complete in
    // shape and only partly filled.
    QTest::newRow("hdf5, rank 2 fails") << hdf5 << "s.hdf5" << 2
                                        << "HDF5 Export Error|Processes 2-3 did not answer: their elements in {file} "
                                           "keep the dataset's fill value."
                                        << 2 << evaluate;
    QTest::newRow("hdf5, rank 0 fails first") << hdf5 << "s.hdf5" << 0
                                              << "HDF5 Export Error|" + notWritten.arg("0-3") << -1 << evaluate;
    // The type is asked of process 0 alone, so the box names that one process and no range. The
    // failure comes before any data has been requested.
    QTest::newRow("hdf5, the type query fails") << hdf5 << "s.hdf5" << 0
                                                << "HDF5 Export Error|The export to {file} failed: process 0 did not "
                                                   "answer. No file was written."
                                                << -1 << "get type";
    // Closing the viewer is the user's own cancel.
    QTest::newRow("list, viewer closed") << list << "l.csv" << -1 << QString() << -1 << evaluate;
    // An empty box text means that no box is expected.
    QTest::newRow("hdf5, viewer closed") << hdf5 << "s.hdf5" << -1 << QString() << -1 << evaluate;
}

// The backend's error reply for one rank cancels the ranks still owing
// their answers. The export then ends with what came: the list and the
// HDF5 file hold the answered ranks' data, the table (whose lines do not
// say which cells they hold) is not written; a box names the missing
// ranks. An old file at the place is replaced whole or stays as it was.
void TestMDArrayActor::anExportWhoseProcessFailsKeepsWhatItCan()
{
    QFETCH(QString, filter);
    QFETCH(QString, file);
    QFETCH(int, failing);
    QFETCH(QString, box);
    QFETCH(int, ranksWritten);
    QFETCH(QString, failingCommand);
    // Looked up before anything else, so that a run without h5dump skips at once, and only in the
    // cases that have an HDF5 file to read back.
    const QString h5dump = TestSupport::findProgram(QStringLiteral("h5dump"));
    if (file.endsWith(QLatin1String(".hdf5")) && ranksWritten > 0 && h5dump.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("h5dump (Debian package hdf5-tools) is needed to read the file back");
    typeArray();
    evaluate();
    QTRY_VERIFY(viewIsSettled());
    const QString path = m_home->path() + QLatin1Char('/') + file;
    // An old file is put in the way first. Afterwards it shows whether the export replaced it or
    // left it alone.
    QVERIFY(TestSupport::writeFile(path, "old\n"));
    m_world->actor->setSaveFileFunction([&](const QString &, QString *chosen) {
        *chosen = filter;
        return path;
    });
    // Has to be there before the export starts: its boxes are modal, and without someone to close
    // them the test would stand still.
    ModalBoxRecorder recorder;
    const int mark = m_world->mark();
    if (failing >= 0) {
        // Set after the array has been evaluated, so the failure strikes the export and not the
        // set-up.
        m_world->backend->failingRanks = ProcessSet(failing);
        // Limits the failure to one command. In most HDF5 cases the type query has to succeed for
        // the data request to be reached at all.
        m_world->backend->failingCommands = QStringList{failingCommand};
    } else {
        m_world->backend->answering = false;
    }
    m_world->actor->exportData();
    if (failing >= 0) {
        QTRY_VERIFY_WITH_TIMEOUT(!recorder.exportBoxes().isEmpty(), TestSupport::scaledTimeout(60000));
        QTRY_VERIFY(!m_world->actor->hasRunningActions(true));
    } else {
        // The HDF5 export asks for the type first.
        if (file.endsWith(QLatin1String(".hdf5"))) {
            QTRY_VERIFY(!m_world->sentSince(mark, QStringLiteral("get type")).isEmpty());
            // Lets the held type reply through. Answering is still off, so the data request that
            // follows is held in its turn.
            m_world->backend->release();
        }
        // The viewer must be closed with the data request under way; closed earlier, there would
        // be no export to cancel.
        QTRY_VERIFY(!m_world->sentSince(mark, QStringLiteral("evaluate array expression")).isEmpty());
        delete m_world->actor;
        // The world must not use or delete the actor a second time when cleanup() takes it down.
        m_world->actor = nullptr;
        m_world->backend->answering = true;
        // The replies to the cancelled request arrive after the viewer has gone and must neither
        // write a file nor open a box.
        m_world->backend->release();
    }
    ModelSession::settle();
    // The whole list is compared, so a second box counts as a failure just as a missing one does.
    QCOMPARE(recorder.exportBoxes(), box.isEmpty() ? QStringList() : QStringList{QString(box).replace("{file}", path)});
    // Nothing is left beside the file.
    QCOMPARE(QDir(m_home->path()).entryList({file + QLatin1Char('*'), QLatin1Char('.') + file + QLatin1Char('*')},
                                            QDir::Files | QDir::Hidden),
             QStringList{file});
    // The old content has to be there to the byte, which also rules out a file that was emptied
    // before the export failed.
    if (ranksWritten < 0) {
        QCOMPARE(TestSupport::fileContentsOf(path), QByteArray("old\n"));
        return;
    }
    QStringList expected;
    // Ranks 0 and 1 answered, so global rows 0 to 49 hold their values. From row 50 on the dataset
    // shows its fill value, 0.
    for (int row = 0; row < rankCount * rowsPerRank; ++row)
        for (int column = 0; column < columnCount; ++column)
            expected << (row < ranksWritten * rowsPerRank ? cellValue(row, column) : QStringLiteral("0"));
    if (file.endsWith(QLatin1String(".hdf5"))) {
        QString shown;
        QCOMPARE(dumpedValues(h5dump, path, &shown), expected);
        return;
    }
    // The list simply ends after the last rank that answered. It has no lines for the missing
    // elements.
    QByteArray lines = "\"p\",\"i\",\"j\",\"value\"\n";
    for (int rank = 0; rank < ranksWritten; ++rank)
        for (int row = 0; row < rowsPerRank; ++row)
            for (int column = 0; column < columnCount; ++column)
                lines += QStringLiteral("%1,%2,%3,%4\n")
                             .arg(rank).arg(row).arg(column)
                             .arg(cellValue(rank * rowsPerRank + row, column)).toUtf8();
    QCOMPARE(TestSupport::fileContentsOf(path), lines);
}

void TestMDArrayActor::autoUpdateRefetchesWhenTheProcessesStop()
{
    typeArray();
    evaluate();
    QTRY_VERIFY(viewIsSettled());
    MDATable *table = m_world->actor->table();
    // The starting point: the cell is filled, so that its going empty later on means something.
    QCOMPARE(table->text(3, 3), cellValue(3, 3));
    // Off: a stop leaves the table as it was.
    int mark = m_world->session->far->sent.size();
    emit m_world->gui->currentProcessStopped();
    QCOMPARE(table->text(3, 3), cellValue(3, 3));
    QCOMPARE(sentSince(mark, QStringLiteral("evaluate array expression")).size(), 0);
    auto *autoUpdate = m_world->actor->viewer()->findChild<QCheckBox *>(QStringLiteral("autoUpdateCheckBox"));
    QVERIFY(autoUpdate->isEnabled());
    autoUpdate->setChecked(true);
    // Holding the replies makes the moment visible in which the old values are gone and the new
    // ones have not come.
    m_world->backend->answering = false;
    emit m_world->gui->currentProcessStopped();
    // The cells go and the view is asked for again, quietly.
    QVERIFY(table->text(3, 3).isEmpty());
    // Checked without waiting: the stop itself sends the request, and just one, which starts again
    // at the top left of the view.
    QCOMPARE(sentSince(mark, QStringLiteral("evaluate array expression")).size(), 1);
    QCOMPARE(parameters(sentSince(mark, QStringLiteral("evaluate array expression")).first()).value(QStringLiteral("yorigin")),
             QStringLiteral("0,0"));
    m_world->backend->answering = true;
    m_world->backend->release();
    QTRY_COMPARE(table->text(3, 3), cellValue(3, 3));
    // Switched off again, the next stop asks for nothing, so the setting is read at each stop.
    autoUpdate->setChecked(false);
    mark = m_world->session->far->sent.size();
    emit m_world->gui->currentProcessStopped();
    QCOMPARE(sentSince(mark, QStringLiteral("evaluate array expression")).size(), 0);
}

CORVETH_TEST_MAIN(TestMDArrayActor)
#include "tst_mdarrayactor.moc"
