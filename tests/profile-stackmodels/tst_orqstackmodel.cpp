// The profiler's CPU stack model (OrqParallelStackViewModel) over merged
// trees built from in-code samples: the model tester over the stacks and
// the functions layouts, the orders of the name and position columns for a
// "??" frame, the insignificant-items row in the numeric columns, the share
// texts of the cells, and tooltips of names that look like markup.

#include "common/position.h"
#include "profiler/data/orqpsvmodelitem.h"
#include "profiler/data/profile/glyphs/cputimeglyphdata.h"
#include "profiler/data/profile/glyphs/regionstimeglyphdata.h"
#include "profiler/data/profile/merged/multisamplepsvmodelitem.h"
#include "profiler/data/profile/merged/multisamplepsvmodelrootitem.h"
#include "profiler/data/profile/orqnomenclature.h"
#include "profiler/data/sample.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "profiler/gui/graphs/timeglyphdelegate.h"
#include "profiler/gui/stacks/orqparallelstackviewmodel.h"
#include "testmain.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFontMetrics>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <memory>
#include <vector>

namespace {

// One window's CPU tree, frame by frame: the samples on all cores and on
// main threads are the same.
struct Samples
{
    // Each sample is an allocation of its own, so the raw pointers in `list` stay valid when this
    // vector grows. The merged roots are built from those pointers, which is why the tests declare
    // their Samples before the root and so destroy them after it.
    std::vector<std::unique_ptr<Sample>> owned;
    QList<Sample *> list;

    // Adds a sample with the window's total count on its tree and returns that tree, to which the
    // caller hangs the outermost frames. The sample keeps ownership of the tree. The counts given
    // to the frames are not checked against the total, so a caller has to make them add up.
    OrqPSVModelItem *addWindow(int samples)
    {
        owned.push_back(std::make_unique<Sample>());
        list << owned.back().get();
        OrqPSVModelItem *tree = owned.back()->cpuTree();
        tree->addSampleCounts(OrqPSVModelItem(Position(), samples, 0, samples, 0), 1);
        return tree;
    }
};

// Appends a frame to `parent`, which takes ownership, and returns it so that calls can be nested
// to build a stack. A negative `mainThreadSamples` means the same count as `samples`. Zero is a
// real value, for a frame that runs on other threads only.
OrqPSVModelItem *frame(OrqPSVModelItem *parent, const QString &function, int samples, const QString &file = QString(),
                       int line = 0, quint32 kind = OrqSpecialNone, int mainThreadSamples = -1)
{
    auto item = std::make_unique<OrqPSVModelItem>(Position(function, file, line, -1, 0), samples, 0,
                                                  mainThreadSamples < 0 ? samples : mainThreadSamples, 0);
    item->setSpecial(kind);
    // A frame without a file gets no library either, and so stands for a function without debug
    // information.
    if (!file.isEmpty())
        item->setLibrary(QStringLiteral("libapp.so"));
    // The pointer is taken before the move, after which `item` is empty.
    OrqPSVModelItem *raw = item.get();
    parent->appendChild(std::move(item));
    return raw;
}

// Both names hold angle brackets. The first is an ordinary template name, the second contains a
// complete image tag that rich text would turn into a picture if it were not escaped.
const QString templateName = QStringLiteral("std::vector<int>::push_back");
const QString markupName = QStringLiteral("draw<img src=\"x.png\">");

// main (100 samples of 100 cores) calling named frames with and without
// source, a "??" frame, a line that calls the markup-named function, and
// five one-sample frames that fold into the insignificant-items row.
std::unique_ptr<MultiSamplePSVModelRootItem> foldedTree(Samples &samples)
{
    // The children take up all of main's time: 25 + 20 + 15 + 15 + 20 + 5 × 1 = 100. Main has no
    // time of its own, and with 100 samples on 100 cores each count reads directly as a
    // percentage. Tests below rely on these shares, such as 25.00 for alpha and 20.00 for caller.
    OrqPSVModelItem *main = frame(samples.addWindow(100), QStringLiteral("main"), 100, QStringLiteral("/src/main.c"), 1,
                                  OrqSpecialMain);
    frame(main, QStringLiteral("alpha"), 25, QStringLiteral("/src/a.c"), 5);
    frame(main, QStringLiteral("zeta"), 20, QStringLiteral("/src/z.c"), 9);
    frame(main, templateName, 15);
    frame(main, QStringLiteral("??"), 15);
    // The inner call makes the line and the outer one hangs its callee below it. Both have 20
    // samples, so the whole time of the line is in the function it calls.
    frame(frame(main, QStringLiteral("caller"), 20, QStringLiteral("/src/c.c"), 7), markupName, 20);
    // Each has a line of its own, so they stay five separate items when they are folded, as the
    // tooltip of the insignificant-items row counts them.
    for (int i = 1; i <= 5; ++i)
        frame(main, QStringLiteral("tiny%1").arg(i), 1, QStringLiteral("/src/t.c"), i);
    auto root = std::make_unique<MultiSamplePSVModelRootItem>(100, samples.list, 0, samples.list.size() - 1,
                                                              QSharedPointer<CategoryPhylum>(),
                                                              FootprintCategoryPhylumPtr());
    // This step brings in the insignificant-items row. The tests that call categorise() on their
    // root instead get their small frames as plain rows.
    MultiSamplePSVModelRootItem::finishTree(root.get(), 0.05, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
    return root;
}

// The cast is not checked. It holds because the models here are given MultiSamplePSVModelRootItem
// trees through install().
MultiSamplePSVModelItem *asRow(const QModelIndex &index)
{
    return static_cast<MultiSamplePSVModelItem *>(ParallelStackViewModel::itemOf(index));
}

// The row of main's children (or main itself) whose frame names that
// function; `others` finds the insignificant-items row.
QModelIndex rowOf(const OrqParallelStackViewModel &model, const QString &function, bool others = false)
{
    // Searches the first top-level row and its direct children, no deeper: the markup-named
    // function, which lies below caller, is not found this way. With `others` set, the name is
    // ignored and main itself is not considered. The result is an invalid index if nothing fits.
    const QModelIndex main = model.index(0, 0);
    if (!others && asRow(main)->position().function == function)
        return main;
    for (int row = 0; row < model.rowCount(main); ++row) {
        const QModelIndex index = model.index(row, 0, main);
        if (others ? asRow(index)->isOthersNode() : asRow(index)->position().function == function)
            return index;
    }
    return QModelIndex();
}

// Renders the text as a tooltip would show it: tags disappear and entities turn into their
// characters, so an escaped "&lt;img" reads "<img" again while a real image tag leaves no such
// text.
QString plainText(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText();
}

// The model gets a plain pointer and the test keeps the tree. A null root empties the model.
void install(OrqParallelStackViewModel &model, MultiSamplePSVModelRootItem *root)
{
    model.setRootItem(root, true, QFontMetrics(QApplication::font()));
}

} // namespace

class TestOrqStackModel : public QObject
{
    Q_OBJECT

private slots:
    void passesTheModelTester_data();
    void passesTheModelTester();
    void unnamedFramesSortLast_data();
    void unnamedFramesSortLast();
    void insignificantRowIsSmallest_data();
    void insignificantRowIsSmallest();
    void shareTexts();
    void markupInNamesStaysText_data();
    void markupInNamesStaysText();
    void tooltipParts_data();
    void tooltipParts();
    void partialTraceHeaders();
    void rowIcons();
    void energyColumnsByLevel_data();
    void energyColumnsByLevel();
    void mainThreadAndRegionsModes();
    void glyphsMadeOncePerRow();
    void sortingAgainInTheSameOrder();
};

void TestOrqStackModel::passesTheModelTester_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("functionsLayout");
    // The scope numbers used throughout these tests are 0 for the stacks of all threads, 1 for the
    // functions and 2 for the stacks of the main thread.
    QTest::newRow("stacks, all threads") << 0 << 0;
    QTest::newRow("stacks, main thread") << 2 << 0;
    QTest::newRow("functions") << 1 << 1;
}

void TestOrqStackModel::passesTheModelTester()
{
    QFETCH(int, scope);
    QFETCH(int, functionsLayout);
    Samples samples;
    auto root = foldedTree(samples);
    OrqParallelStackViewModel model(nullptr, nullptr, scope, functionsLayout, 1);
    // Attached while the model is still empty, so that the tester also watches the tree being
    // installed, sorted and taken away. In this mode a broken model rule counts as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    install(model, root.get());
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), functionsLayout ? 8 : 10);
    // The results of the sorting are not looked at here. Each order just gives the tester a
    // rearranged model to check.
    for (int column = 0; column < model.columnCount(); ++column) {
        model.sort(column, Qt::AscendingOrder);
        model.sort(column, Qt::DescendingOrder);
    }
    model.setRegionsFocusedTimeGlyphModeEnabled(true);
    // Picks a scope other than the current one in every row of the table (0 to 2, 1 to 2, 2 to 0),
    // so that the switch is a real change.
    model.setDataScope(scope == 2 ? 0 : 2);
    model.configChanged(QStringLiteral("orq parallel stack view"));
    install(model, nullptr);
    QCOMPARE(model.rowCount(), 0);
}

void TestOrqStackModel::unnamedFramesSortLast_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    // Two columns by two orders give four rows. The order travels as an int and is cast back in
    // the test.
    for (int column : {int(OrqParallelStackViewModel::FunctionColumn), int(OrqParallelStackViewModel::PositionColumn)})
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder})
            QTest::addRow("column %d, %s", column, order == Qt::AscendingOrder ? "ascending" : "descending")
                << column << int(order);
}

void TestOrqStackModel::unnamedFramesSortLast()
{
    QFETCH(int, column);
    QFETCH(int, order);
    Samples samples;
    auto root = foldedTree(samples);
    OrqParallelStackViewModel model(nullptr, nullptr, 0, 0, 1);
    install(model, root.get());
    model.sort(column, Qt::SortOrder(order));
    const QModelIndex main = model.index(0, 0);
    QStringList functions;
    for (int row = 0; row < model.rowCount(main); ++row)
        functions << asRow(model.index(row, 0, main))->position().function;
    // Has to be found before the loop below runs: with -1 the loop would start at row 0 and
    // complain about the named frames instead of the missing one.
    const int unknown = functions.indexOf(QStringLiteral("??"));
    QVERIFY2(unknown >= 0, qPrintable(functions.join(QLatin1Char('|'))));
    for (int row = unknown + 1; row < functions.size(); ++row)
        QVERIFY2(functions.at(row).isEmpty(), qPrintable(functions.join(QLatin1Char('|'))));
    // Named frames with a source position come first, in both orders.
    QVERIFY2(functions.indexOf(QStringLiteral("alpha")) < functions.indexOf(templateName),
             qPrintable(functions.join(QLatin1Char('|'))));
    QVERIFY2(functions.indexOf(QStringLiteral("zeta")) < functions.indexOf(templateName),
             qPrintable(functions.join(QLatin1Char('|'))));
}

void TestOrqStackModel::insignificantRowIsSmallest_data()
{
    QTest::addColumn<int>("coreTime");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    for (int coreTime : {1, 0})
        for (int column = OrqParallelStackViewModel::GlyphColumn; column <= OrqParallelStackViewModel::RegionsColumn;
             ++column)
            for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder})
                QTest::addRow("core time %d, column %d, %s", coreTime, column,
                              order == Qt::AscendingOrder ? "ascending" : "descending")
                    << coreTime << column << int(order);
}

void TestOrqStackModel::insignificantRowIsSmallest()
{
    QFETCH(int, coreTime);
    QFETCH(int, column);
    QFETCH(int, order);
    Samples samples;
    auto root = foldedTree(samples);
    OrqParallelStackViewModel model(nullptr, nullptr, 0, 0, coreTime);
    install(model, root.get());
    model.sort(column, Qt::SortOrder(order));
    const QModelIndex main = model.index(0, 0);
    const int rows = model.rowCount(main);
    // The comparison at the end reads rows 1 and 2 in ascending order, so there must be at least
    // three.
    QVERIFY(rows > 2);
    // Stays -1 if no such row exists, which matches neither of the places expected below.
    int insignificant = -1;
    for (int row = 0; row < rows; ++row)
        if (asRow(model.index(row, 0, main))->isOthersNode())
            insignificant = row;
    // Being the smallest, it leads in ascending order and closes in descending order: of main's
    // six rows, it is row 0 or row 5.
    QCOMPARE(insignificant, order == Qt::AscendingOrder ? 0 : rows - 1);
    // The others keep the column's order (a stable sort of equal values).
    auto *item = asRow(model.index(order == Qt::AscendingOrder ? 1 : 0, 0, main));
    // Together with `item` this is the first pair of ordinary rows. Ascending order has the
    // insignificant row at 0, so the pair is rows 1 and 2. In descending order it is rows 0 and 1.
    auto *next = asRow(model.index(order == Qt::AscendingOrder ? 2 : 1, 0, main));
    // The order of the values themselves is checked for this one column and setting. For the other
    // combinations the test is about the place of the insignificant row.
    if (column == OrqParallelStackViewModel::SelfOrTotalColumn && coreTime == 0)
        QVERIFY(order == Qt::AscendingOrder ? item->totalTime(0) <= next->totalTime(0)
                                            : item->totalTime(0) >= next->totalTime(0));
}

void TestOrqStackModel::shareTexts()
{
    // 10,000 cores in one window: a sample is 0.01 %.
    Samples samples;
    // The frames below add up to it: 1234 + 10 + 5 + 1 = 1250.
    OrqPSVModelItem *window = samples.addWindow(1250);
    // 1234 of 10,000 is 12.34 %, shown as 12.3%. All of it is in inner, so it belongs in the Child
    // column and leaves outer no time of its own.
    OrqPSVModelItem *outer = frame(window, QStringLiteral("outer"), 1234, QStringLiteral("/src/o.c"), 3);
    frame(outer, QStringLiteral("inner"), 1234, QStringLiteral("/src/i.c"), 4);
    // 10 of 10,000 is 0.10 %, the smallest share here that is written as a number. The 5 samples
    // of the next frame are 0.05 % and show as <0.1%, which tells them from a blank cell with no
    // time at all.
    frame(window, QStringLiteral("small"), 10, QStringLiteral("/src/s.c"), 5);
    frame(window, QStringLiteral("smaller"), 5, QStringLiteral("/src/s.c"), 6);
    frame(window, QStringLiteral("none"), 1, QStringLiteral("/src/s.c"), 7);
    auto root = std::make_unique<MultiSamplePSVModelRootItem>(10000, samples.list, 0, 0,
                                                              QSharedPointer<CategoryPhylum>(),
                                                              FootprintCategoryPhylumPtr());
    root->categorise(nullptr, nullptr);
    OrqParallelStackViewModel model(nullptr, nullptr, 0, 0, 1);
    install(model, root.get());
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Self"));
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Child"));
    // Maps the top-level rows by function name, so the checks don't depend on how the model orders
    // them.
    QHash<QString, QModelIndex> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        rows.insert(asRow(index)->position().function, index);
    }
    // Reads a cell of a row by way of the index kept for its first column. It knows the window's
    // outermost frames. The function inner lies one level lower and is not in `rows`.
    const auto cell = [&](const QString &function, int column) {
        const QModelIndex index = rows.value(function);
        return model.index(index.row(), column, index.parent()).data().toString();
    };
    // No self time: a blank cell, not 0 %.
    QCOMPARE(cell(QStringLiteral("outer"), 2), QString());
    QCOMPARE(cell(QStringLiteral("outer"), 3), QStringLiteral("12.3%"));
    QCOMPARE(cell(QStringLiteral("small"), 2), QStringLiteral("0.1%"));
    QCOMPARE(cell(QStringLiteral("smaller"), 2), QStringLiteral("<0.1%"));
    QCOMPARE(cell(QStringLiteral("small"), 3), QString());
    // MPI and overhead leave exactly 0 blank too.
    QCOMPARE(cell(QStringLiteral("small"), 4), QString());
    QCOMPARE(cell(QStringLiteral("small"), 5), QString());
    // The glyph column copies as its share.
    QCOMPARE(model.cellText(model.index(rows.value(QStringLiteral("outer")).row(), 1)), QStringLiteral("12.3%"));
    QCOMPARE(cell(QStringLiteral("outer"), OrqParallelStackViewModel::PositionColumn), QStringLiteral("o.c:3"));
}

void TestOrqStackModel::markupInNamesStaysText_data()
{
    // `function` picks the row and `shown` is the text its tooltip must have once rendered. For
    // caller the two differ, because there the dangerous name is that of the callee.
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("shown");
    QTest::newRow("template, no debug info") << templateName << templateName + QStringLiteral(" (no debug info)");
    QTest::newRow("markup, no debug info") << markupName << markupName + QStringLiteral(" (no debug info)");
    // The line calling it names its callee in the child sentence.
    QTest::newRow("markup, callee of a line")
        << QStringLiteral("caller") << QStringLiteral("(%1) called from this line").arg(markupName);
}

void TestOrqStackModel::markupInNamesStaysText()
{
    QFETCH(QString, function);
    QFETCH(QString, shown);
    Samples samples;
    auto root = foldedTree(samples);
    OrqParallelStackViewModel model(nullptr, nullptr, 0, 0, 1);
    OrqNomenclature nomenclature;
    model.setNomenclature(&nomenclature);
    install(model, root.get());
    QModelIndex found;
    const QModelIndex main = model.index(0, 0);
    // Looks through main's children and one level below them, since the markup-named function
    // hangs under caller. Both loops stop as soon as a row is found, so the first match stays.
    for (int row = 0; row < model.rowCount(main) && !found.isValid(); ++row) {
        const QModelIndex index = model.index(row, 0, main);
        if (asRow(index)->position().function == function)
            found = index;
        for (int below = 0; below < model.rowCount(index) && !found.isValid(); ++below)
            if (asRow(model.index(below, 0, index))->position().function == function)
                found = model.index(below, 0, index);
    }
    QVERIFY(found.isValid());
    const QString html = found.data(Qt::ToolTipRole).toString();
    // This check and the next one belong together. The source must hold no image tag, yet the
    // rendered text must still show the name in full, so neither passing it through raw nor
    // cutting it out will do.
    QVERIFY2(!html.contains(QLatin1String("<img")), qPrintable(html));
    QVERIFY2(plainText(html).contains(shown), qPrintable(plainText(html)));
    // Every column of the row has the same tooltip.
    QCOMPARE(model.index(found.row(), 7, found.parent()).data(Qt::ToolTipRole).toString(), html);
}

void TestOrqStackModel::tooltipParts_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("functionsLayout");
    QTest::addColumn<QString>("function");
    // A piece of the tooltip's HTML source, not of its rendered text. Entities, tags and line
    // breaks therefore have to match to the letter.
    QTest::addColumn<QString>("part");
    QTest::newRow("stacks: path, line and library")
        << 0 << 0 << QStringLiteral("alpha")
        << QStringLiteral("<p><tt>/src/a.c:5</tt><br/>from <em>libapp.so</em></p>");
    // The functions layout gives the path alone, where the stacks layout adds ":5" for the same
    // frame.
    QTest::newRow("functions: path without the line")
        << 1 << 1 << QStringLiteral("alpha") << QStringLiteral("<p><tt>/src/a.c</tt><br/>from <em>libapp.so</em></p>");
    // Caller has 20 of 100 samples, and frame() gave it the same count on the main thread, hence
    // 20.00. The callee's name has its brackets and quotes escaped.
    QTest::newRow("main thread: the child sentence")
        << 2 << 0 << QStringLiteral("caller")
        << QStringLiteral("<strong>20.00</strong>% of selected time on the main thread was in <strong>1</strong> "
                          "function (<em>draw&lt;img src=&quot;x.png&quot;&gt;</em>) called from this line");
    // Its own time is on its line; a frame without debug information has
    // none, and its time shows on the line that called it.
    QTest::newRow("stacks: time on the row's line")
        << 0 << 0 << QStringLiteral("alpha")
        << QStringLiteral("<strong>25.00</strong>% of selected time in non&#8209;function code on this line<br/>");
    // The function has 15 of the 100 samples and calls nothing, so all of its 15.00 % is its own.
    QTest::newRow("stacks: no debug info, time on the caller's line")
        << 0 << 0 << templateName
        << QStringLiteral("<strong>15.00</strong>% of selected time in this function itself, shown on the caller's "
                          "line<br/>");
    // The empty function name makes the test look for the insignificant-items row instead of a
    // named one.
    QTest::newRow("insignificant items")
        << 0 << 0 << QString()
        << QStringLiteral("<p><span style=\"white-space: nowrap\"><strong>5</strong> items, each contributing &lt;1% "
                          "of the total selected runtime</span></p>");
}

void TestOrqStackModel::tooltipParts()
{
    QFETCH(int, scope);
    QFETCH(int, functionsLayout);
    QFETCH(QString, function);
    QFETCH(QString, part);
    Samples samples;
    auto root = foldedTree(samples);
    // An index with neither a project nor any files: the tooltips are made with one at hand that
    // has nothing to find.
    ProjectFilesIndex files(nullptr, QStringList());
    OrqParallelStackViewModel model(nullptr, &files, scope, functionsLayout, 1);
    OrqNomenclature nomenclature;
    model.setNomenclature(&nomenclature);
    install(model, root.get());
    const QModelIndex index = rowOf(model, function, function.isEmpty());
    QVERIFY(index.isValid());
    const QString html = index.data(Qt::ToolTipRole).toString();
    QVERIFY2(html.contains(part), qPrintable(html));
}

void TestOrqStackModel::partialTraceHeaders()
{
    // A partial trace below main with one frame, one below a thread with
    // three; the main-thread scope names its runtime.
    Samples samples;
    // The window splits evenly between main and the thread, 20 samples each, so either partial
    // trace holds 50.00 % of the total.
    OrqPSVModelItem *window = samples.addWindow(40);
    OrqPSVModelItem *main = frame(window, QStringLiteral("main"), 20, QStringLiteral("/src/main.c"), 1, OrqSpecialMain);
    // The inner call hangs the partial trace below main and the outer one puts its single lost
    // frame under it.
    frame(frame(main, QStringLiteral("[partial trace]"), 20), QStringLiteral("lost"), 20, QStringLiteral("/src/l.c"), 1);
    OrqPSVModelItem *thread =
        frame(window, QStringLiteral("start"), 20, QStringLiteral("/src/t.c"), 1, OrqSpecialThread, 0);
    // Zero main-thread samples, like the thread above it, so this whole branch belongs to another
    // thread.
    OrqPSVModelItem *partial = frame(thread, QStringLiteral("[partial trace]"), 20, QString(), 0, OrqSpecialNone, 0);
    for (int i = 1; i <= 3; ++i)
        frame(partial, QStringLiteral("lost%1").arg(i), i == 3 ? 10 : 5, QStringLiteral("/src/l.c"), i + 1,
              OrqSpecialNone, 0);
    auto root = std::make_unique<MultiSamplePSVModelRootItem>(40, samples.list, 0, 0, QSharedPointer<CategoryPhylum>(),
                                                              FootprintCategoryPhylumPtr());
    root->categorise(nullptr, nullptr);
    OrqParallelStackViewModel model(nullptr, nullptr, 0, 0, 1);
    install(model, root.get());
    // Keyed by the number of frames under the partial trace, 1 or 3, so it doesn't matter which of
    // the two top-level rows comes first.
    QHash<int, QString> tips;
    for (int top = 0; top < model.rowCount(); ++top) {
        const QModelIndex parent = model.index(top, 0);
        const QModelIndex partialRow = model.index(0, 0, parent);
        // The frames were built with OrqSpecialNone, so the kind seen here has to come from the
        // making of the merged tree and not from the sample.
        QCOMPARE(asRow(partialRow)->specialKind(), quint32(OrqSpecialPartial));
        tips.insert(asRow(partialRow)->childCount(), partialRow.data(Qt::ToolTipRole).toString());
    }
    // One item takes the singular wording, three items the plural one.
    QVERIFY2(tips.value(1).contains(QStringLiteral("for where this function was called from")), qPrintable(tips[1]));
    QVERIFY2(tips.value(1).contains(QStringLiteral("<strong>1</strong> item contributing <strong>50.00</strong>% of "
                                                   "the total selected runtime")),
             qPrintable(tips[1]));
    QVERIFY2(tips.value(3).contains(QStringLiteral("for where these functions were called from")), qPrintable(tips[3]));
    QVERIFY2(tips.value(3).contains(QStringLiteral("<strong>3</strong> items, together contributing")),
             qPrintable(tips[3]));
    // The compiler flags keep their hyphens unbroken.
    QVERIFY2(tips.value(3).contains(QStringLiteral("<tt>&#8209;fno&#8209;omit&#8209;frame&#8209;pointer</tt>")),
             qPrintable(tips[3]));

    model.setDataScope(2);
    // Fetched anew, since a change of scope resets the model and makes older indexes invalid. The
    // thread has no samples on the main thread, so the first top-level row is main.
    const QModelIndex mainPartial = model.index(0, 0, model.index(0, 0));
    QVERIFY2(mainPartial.data(Qt::ToolTipRole).toString().contains(QStringLiteral("of the total selected main thread "
                                                                                  "runtime")),
             qPrintable(mainPartial.data(Qt::ToolTipRole).toString()));
}

void TestOrqStackModel::rowIcons()
{
    Samples samples;
    auto root = foldedTree(samples);
    OrqParallelStackViewModel model(nullptr, nullptr, 0, 0, 1);
    install(model, root.get());
    QVERIFY(!model.emptyPixmap().isNull());
    const QModelIndex main = model.index(0, 0);
    // The icon belongs to main's first column. Neither the next column of the same row nor an
    // ordinary frame such as alpha has one.
    QVERIFY(!main.data(Qt::DecorationRole).value<QPixmap>().isNull());
    QVERIFY(!model.index(0, 1).data(Qt::DecorationRole).isValid());
    QVERIFY(!rowOf(model, QStringLiteral("alpha")).data(Qt::DecorationRole).isValid());
}

void TestOrqStackModel::energyColumnsByLevel_data()
{
    // A null array stands for the variable not being set at all, which is not the same as an empty
    // value.
    QTest::addColumn<QByteArray>("levels");
    QTest::addColumn<int>("functionsLayout");
    QTest::addColumn<int>("columns");
    QTest::newRow("unset, functions") << QByteArray() << 1 << 8;
    // Naming the function level adds four columns to the eight of the functions layout. The stacks
    // layout keeps its ten with the same setting, and the capitalised word adds none, so case
    // matters.
    QTest::newRow("line and function, functions") << QByteArray("line|function") << 1 << 12;
    QTest::newRow("capital Function, functions") << QByteArray("Function") << 1 << 8;
    QTest::newRow("line and function, stacks") << QByteArray("line|function") << 0 << 10;
}

void TestOrqStackModel::energyColumnsByLevel()
{
    QFETCH(QByteArray, levels);
    QFETCH(int, functionsLayout);
    QFETCH(int, columns);
    // Clears a value inherited from the environment the test is started in, which would otherwise
    // decide the row that expects the variable unset.
    TestSupport::unsetSwitch("ENERGY_METRIC_LEVEL");
    if (!levels.isNull())
        qputenv("ORQ_ENERGY_METRIC_LEVEL", levels);
    OrqParallelStackViewModel model(nullptr, nullptr, 1, functionsLayout, 0);
    // Removed again before the columns are counted. The model must therefore have taken in the
    // levels while it was constructed, and the tests that follow find the variable unset.
    TestSupport::unsetSwitch("ENERGY_METRIC_LEVEL");
    QCOMPARE(model.columnCount(), columns);
    // The headers are asked for without any tree installed.
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(),
             functionsLayout ? QStringLiteral("Function") : QStringLiteral("Function(s) on line"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Self time"));
    if (columns == 12)
        QCOMPARE(model.headerData(11, Qt::Horizontal).toString(), QStringLiteral("Child CPU power"));
}

void TestOrqStackModel::mainThreadAndRegionsModes()
{
    // "worker" runs on other threads only: the Main Thread Stacks scope
    // hides it, the others keep it.
    Samples samples;
    // Of main's 40 samples 30 are on the main thread. Those are the 30 of work, while worker's 10
    // are all elsewhere.
    OrqPSVModelItem *main = frame(samples.addWindow(40), QStringLiteral("main"), 40, QStringLiteral("/src/main.c"), 1,
                                  OrqSpecialMain, 30);
    frame(main, QStringLiteral("work"), 30, QStringLiteral("/src/w.c"), 2);
    frame(main, QStringLiteral("worker"), 10, QStringLiteral("/src/w.c"), 3, OrqSpecialNone, 0);
    auto root = std::make_unique<MultiSamplePSVModelRootItem>(40, samples.list, 0, 0, QSharedPointer<CategoryPhylum>(),
                                                              FootprintCategoryPhylumPtr());
    root->categorise(nullptr, nullptr);
    OrqParallelStackViewModel model(nullptr, nullptr, 0, 0, 1);
    install(model, root.get());
    // Sorted before the scope changes, so that the new scope has an order to take over.
    model.sort(OrqParallelStackViewModel::SelfOrTotalColumn, Qt::DescendingOrder);
    QCOMPARE(model.rowCount(model.index(0, 0)), 2);
    model.setDataScope(2);
    QCOMPARE(model.dataScope(), 2);
    QCOMPARE(model.rowCount(model.index(0, 0)), 1);
    QCOMPARE(asRow(model.index(0, 0, model.index(0, 0)))->position().function, QStringLiteral("work"));
    // The time glyph's order leaves it out as well, in both directions (its
    // key tells the scope's filter the row's time there).
    for (Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
        model.sort(OrqParallelStackViewModel::GlyphColumn, order);
        QCOMPARE(model.rowCount(model.index(0, 0)), 1);
        QCOMPARE(asRow(model.index(0, 0, model.index(0, 0)))->position().function, QStringLiteral("work"));
    }

    // Created just before the switch, so it counts the header signal of this one call. Exactly one
    // is expected.
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
    model.setRegionsFocusedTimeGlyphModeEnabled(true);
    QCOMPARE(headers.count(), 1);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(),
             QStringLiteral("Total core time in selected regions"));
    // In this mode, sorting by the glyph means sorting by the time in the regions, and the model
    // reports the regions column as its sort column from then on.
    model.sort(OrqParallelStackViewModel::GlyphColumn, Qt::AscendingOrder);
    QCOMPARE(model.sortColumn(), int(OrqParallelStackViewModel::RegionsColumn));
}

void TestOrqStackModel::glyphsMadeOncePerRow()
{
    // A repaint reads every visible glyph again: the row hands out the
    // glyph it made first (the painter knows it by its shared data) until
    // what the glyph shows changes.
    Samples samples;
    auto root = foldedTree(samples);
    OrqParallelStackViewModel model(nullptr, nullptr, 0, 0, 1);
    install(model, root.get());
    const QModelIndex alpha = rowOf(model, QStringLiteral("alpha")).siblingAtColumn(OrqParallelStackViewModel::GlyphColumn);
    // Kept for the length of the test, so the glyph's data stays alive and its address can't be
    // given to a later one. That makes the comparison of addresses below a sound proof of sharing.
    const QVariant first = alpha.data();
    QVERIFY(first.isValid());
    QCOMPARE(alpha.data().constData(), first.constData());
    QCOMPARE(rowOf(model, QStringLiteral("zeta")).siblingAtColumn(1).data().constData(),
             rowOf(model, QStringLiteral("zeta")).siblingAtColumn(1).data().constData());

    // The two kinds of glyph travel as different variant types, so the type alone tells which one
    // a cell hands out. The check that they differ comes first, as the later comparisons would
    // mean nothing otherwise.
    const int cpuType = first.userType();
    const int regionsType = asRow(alpha)->regionsTimeGlyphData(0).toVariant().userType();
    QVERIFY(cpuType != regionsType);
    model.setRegionsFocusedTimeGlyphModeEnabled(true);
    QCOMPARE(rowOf(model, QStringLiteral("alpha")).siblingAtColumn(1).data().userType(), regionsType);
    // Switching back has to bring the CPU glyph again: the one made for the regions must not be
    // handed out once the mode is off.
    model.setRegionsFocusedTimeGlyphModeEnabled(false);
    QCOMPARE(rowOf(model, QStringLiteral("alpha")).siblingAtColumn(1).data().userType(), cpuType);

    // A new tree shows its own glyphs.
    install(model, nullptr);
    Samples otherSamples;
    // The same function name with another share: alpha had 25 of 100 samples and now has 3 of 10,
    // which is 30 %. A glyph left over from the first tree would show a different text.
    OrqPSVModelItem *main = frame(otherSamples.addWindow(10), QStringLiteral("main"), 10, QStringLiteral("/src/m.c"), 1,
                                  OrqSpecialMain);
    frame(main, QStringLiteral("alpha"), 3, QStringLiteral("/src/a.c"), 5);
    auto other = std::make_unique<MultiSamplePSVModelRootItem>(10, otherSamples.list, 0, 0,
                                                               QSharedPointer<CategoryPhylum>(),
                                                               FootprintCategoryPhylumPtr());
    install(model, other.get());
    const QModelIndex newAlpha = rowOf(model, QStringLiteral("alpha")).siblingAtColumn(1);
    // The expected text is worked out from the new row itself, so the check follows the tree and
    // not a fixed wording.
    QCOMPARE(TimeGlyphDelegate::shareText(newAlpha.data().value<CpuTimeGlyphData>()),
             TimeGlyphDelegate::shareText(asRow(newAlpha)->cpuTimeGlyphData(0, true)));
}

void TestOrqStackModel::sortingAgainInTheSameOrder()
{
    // A view applies its sort indicator after each install, which sorted
    // the tree by it already: the rows stay and the model is not reset.
    Samples samples;
    auto root = foldedTree(samples);
    OrqParallelStackViewModel model(nullptr, nullptr, 0, 0, 1);
    // Set while the model is still empty. The install that follows sorts by it, which is why
    // alpha, with the largest share of 25, is already first.
    model.sort(OrqParallelStackViewModel::SelfOrTotalColumn, Qt::DescendingOrder);
    install(model, root.get());
    // Makes its indexes afresh on each call, because those from before a reset can't be used any
    // more.
    const auto firstChild = [&model] { return asRow(model.index(0, 0, model.index(0, 0)))->position().function; };
    QCOMPARE(firstChild(), QStringLiteral("alpha"));
    // Created after the install, whose own reset is thus not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
    model.sort(OrqParallelStackViewModel::SelfOrTotalColumn, Qt::DescendingOrder);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(firstChild(), QStringLiteral("alpha"));

    model.sort(OrqParallelStackViewModel::SelfOrTotalColumn, Qt::AscendingOrder);
    // A different order does rearrange the tree, at the cost of one reset. The smallest row leads
    // now, so alpha is no longer first.
    QCOMPARE(resets.count(), 1);
    QVERIFY(firstChild() != QStringLiteral("alpha"));
    // Unlike sort() with an unchanged order, resort() goes through with the sorting and resets the
    // model each time it is called.
    model.resort();
    QCOMPARE(resets.count(), 2);
    // A new scope's columns come sorted by the same column.
    model.setDataScope(1);
    QCOMPARE(resets.count(), 3);
    // The same column and order once more. The count stays at 3, so the change of scope kept both
    // and had sorted by them already.
    model.sort(OrqParallelStackViewModel::SelfOrTotalColumn, Qt::AscendingOrder);
    QCOMPARE(resets.count(), 3);
}

CORVETH_TEST_MAIN(TestOrqStackModel)
#include "tst_orqstackmodel.moc"
