// The profiler's stack view over merged trees: it deletes its model, opens
// the tree where the time goes (the factor's boundary, MPI worker threads,
// thread entries, rows without source), selects the heaviest child of a row
// the user opens and the row the user closes, finds the hottest frame,
// reports chosen rows and follows positions chosen elsewhere without
// reporting them back, keeps its column settings in the configuration, fits
// its columns once it shows where it was hidden when its tree came and
// once the rows of a new tree are open again, and
// exports its table as text, CSV and XML.

#include "stacktrees.h"

#include "config/kyrconfig.h"
#include "config/orqconfig.h"
#include "gui/guiworkpace.h"
#include "gui/openmemory.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "profiler/data/compactscalarmetric.h"
#include "profiler/gui/profilerdataselection.h"
#include "profiler/gui/stacks/energydatamodel.h"
#include "profiler/gui/stacks/orqparallelstackview.h"
#include "profiler/gui/stacks/orqparallelstackviewmodel.h"
#include "tests/profile-gui/testprofiles.h"
#include "tests/support/testmain.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

using namespace StackTrees;
using Model = OrqParallelStackViewModel;

namespace {

// What a view reported: "function|file|line|reason" per report.
struct Reports
{
    QStringList list;

    void listen(OrqParallelStackView *view)
    {
        QObject::connect(view, &OrqParallelStackView::selectedPositionChanged, view,
                         [this](const QString &function, const QString &file, int line,
                                Orq::PositionChangeReason reason) {
                             list << QStringLiteral("%1|%2|%3|%4").arg(function, file).arg(line).arg(int(reason));
                         });
    }
};

// The functions of the expanded rows among `functions`.
QStringList expandedAmong(const OrqParallelStackView &view, const QStringList &functions)
{
    QStringList expanded;
    for (const QString &function : functions) {
        const QModelIndex index = rowOf(view.model(), function);
        if (index.isValid() && view.isExpanded(index))
            expanded << function;
    }
    return expanded;
}

// The tree of the expansion cases: main → p → a, b (each with one leaf
// below it), with p's two children as the case sets them.
std::unique_ptr<MultiSamplePSVModelRootItem> expansionTree(int a, quint32 aKind, int b, quint32 bKind)
{
    Window window;
    OrqPSVModelItem *tree = window.tree(a + b);
    OrqPSVModelItem *main = frame(tree, "main", a + b, "/src/main.c", 9, OrqSpecialMain);
    OrqPSVModelItem *p = frame(main, "p", a + b, "/src/p.c", 3);
    frame(frame(p, "a", a, "/src/a.c", 4, aKind), "a1", a, "/src/a.c", 5);
    frame(frame(p, "b", b, "/src/b.c", 6, bKind), "b1", b, "/src/b.c", 7);
    return window.merged();
}

QString dfsFirst(const QAbstractItemModel *model, const QStringList &functions,
                 const QModelIndex &parent = QModelIndex())
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (functions.contains(functionOf(index)))
            return functionOf(index);
        const QString below = dfsFirst(model, functions, index);
        if (!below.isEmpty())
            return below;
    }
    return QString();
}

} // namespace

class TestOrqParallelStackView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void deletesItsModel();

    void sensibleExpansion_data();
    void sensibleExpansion();
    void topLevelRowsWithoutSource();
    void openingByHandSelectsHeaviestChild_data();
    void openingByHandSelectsHeaviestChild();
    void closingSelectsClosedRow();
    void aNewTreeKeepsTheChosenRowByItsFrames_data();
    void aNewTreeKeepsTheChosenRowByItsFrames();

    void hottestFrame_data();
    void hottestFrame();
    void openingAtTheHottestFrameTakesTheFirstTieInRowOrder_data();
    void openingAtTheHottestFrameTakesTheFirstTieInRowOrder();
    void openingAtTheHottestFrameFindsItBelowAnyOfManyCallers_data();
    void openingAtTheHottestFrameFindsItBelowAnyOfManyCallers();
    void theHottestFrameMayFollowACalleeTheViewHides();

    void jumpsToOpenMpRegions();
    void followsPositionsWithoutBounce();
    void reportsNearestFrameWithLocalFile();

    void columnSettingsAreSharedAndStored();
    void columnsFitTheRowsOnceShown();
    void columnsFitOnceTheRowsAreOpenAgain();
    void functionsViewMenu();

    void exportsTable();
    void exportsEnergyMetricsInXml();

private:
    std::unique_ptr<TestSupport::TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
};

void TestOrqParallelStackView::initTestCase()
{
    m_home = std::make_unique<TestSupport::TemporaryHome>();
    QVERIFY(m_home->isValid());
    m_config = std::make_unique<KyrConfig>(m_home->path() + QStringLiteral("/system.conf"),
                                           m_home->path() + QStringLiteral("/user.conf"));
    TestSupport::unsetSwitch("ENERGY_METRIC_LEVEL");
}

void TestOrqParallelStackView::init()
{
    OrqConfig *config = m_config->orqConfig();
    config->setPsvSelfColumnVisible(false);
    config->setPsvChildColumnVisible(false);
    config->setPsvMpiColumnVisible(true);
    config->setPsvOmpOverheadColumnVisible(true);
    config->setPsvPositionColumnVisible(true);
    config->setPsvSourceColumnVisible(true);
    config->setPsvRegionsTimeColumnVisible(false);
    config->setPsvLibraryColumnVisible(true);
}

void TestOrqParallelStackView::deletesItsModel()
{
    auto tree = expansionTree(18, OrqSpecialNone, 2, OrqSpecialNone);
    QPointer<OrqParallelStackViewModel> model;
    {
        QWidget dock;
        auto *view = new OrqParallelStackView(&dock, nullptr, nullptr, nullptr, 0, 0, 1);
        model = view->orqModel();
        QVERIFY(model);
        view->setPsvData(tree.get());
        QVERIFY(model->rowCount() > 0);
    }
    QVERIFY(model.isNull());

    // Alone, and the functions layout alike.
    auto *view = new OrqParallelStackView(nullptr, nullptr, nullptr, nullptr, 1, 1, 0);
    model = view->orqModel();
    delete view;
    QVERIFY(model.isNull());
}

void TestOrqParallelStackView::sensibleExpansion_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<uint>("aKind");
    QTest::addColumn<int>("b");
    QTest::addColumn<uint>("bKind");
    QTest::addColumn<QStringList>("expanded");

    const uint none = OrqSpecialNone;
    QTest::newRow("a child above the factor opens") << 18 << none << 2 << none << QStringList{"main", "p", "a"};
    // 17 of 20 is exactly the factor 0.85: not more.
    QTest::newRow("a child at the factor stays closed") << 17 << none << 3 << none << QStringList{"main", "p"};
    QTest::newRow("an MPI worker thread never opens")
        << 18 << uint(OrqSpecialMpiThread) << 2 << none << QStringList{"main", "p"};
    QTest::newRow("thread entries open whatever their time")
        << 18 << none << 2 << uint(OrqSpecialThread) << QStringList{"main", "p", "a", "b"};
    QTest::newRow("OpenMP threads too") << 10 << uint(OrqSpecialOmpThread) << 10 << uint(OrqSpecialOmpMonitor)
                                        << QStringList{"main", "p", "a", "b"};
}

void TestOrqParallelStackView::sensibleExpansion()
{
    QFETCH(int, a);
    QFETCH(uint, aKind);
    QFETCH(int, b);
    QFETCH(uint, bKind);
    QFETCH(QStringList, expanded);

    auto tree = expansionTree(a, aKind, b, bKind);
    MultiSamplePSVModelItem *p = node(tree.get(), "p");
    QCOMPARE(p->childTime(0), double(a + b));
    QCOMPARE(node(tree.get(), "a")->totalTime(0), double(a));

    // A view in sight lays its rows out as it opens them; one out of sight
    // does not.
    for (const bool shown : {false, true}) {
        OrqParallelStackView view(nullptr, nullptr, nullptr, nullptr, 0, 0, 1);
        view.resize(800, 400);
        view.setVisible(shown);
        view.setPsvData(tree.get());
        QCOMPARE(expandedAmong(view, {"main", "p", "a", "b"}), expanded);
        // Opening a new tree moves no selection.
        QVERIFY(!view.currentIndex().isValid());
        QCoreApplication::processEvents();
        QCOMPARE(expandedAmong(view, {"main", "p", "a", "b"}), expanded);
    }
}

void TestOrqParallelStackView::topLevelRowsWithoutSource()
{
    // No top-level row leads to source: all of them open.
    Window bare;
    OrqPSVModelItem *tree = bare.tree(15);
    frame(frame(tree, "x", 10, QString()), "x1", 10, QString());
    frame(frame(tree, "y", 5, QString()), "y1", 5, QString());
    auto root = bare.merged();
    OrqParallelStackView view(nullptr, nullptr, nullptr, nullptr, 0, 0, 1);
    view.setPsvData(root.get());
    QCOMPARE(expandedAmong(view, {"x", "y"}), (QStringList{"x", "y"}));

    // With one that does, only that one.
    Window mixed;
    tree = mixed.tree(15);
    frame(frame(tree, "x", 10, QString()), "x1", 10, QString());
    frame(frame(tree, "y", 5, "/src/y.c", 2), "y1", 5, "/src/y.c", 3);
    root = mixed.merged();
    // (A new view: the base view keeps the rows its user had open across
    // a new tree.)
    OrqParallelStackView fresh(nullptr, nullptr, nullptr, nullptr, 0, 0, 1);
    fresh.setPsvData(root.get());
    QCOMPARE(expandedAmong(fresh, {"x", "y"}), QStringList{"y"});

    // An empty tree shows nothing and selects nothing.
    fresh.setPsvData(nullptr);
    QCOMPARE(fresh.model()->rowCount(), 0);
    fresh.setSensibleExpansion();
    QVERIFY(!fresh.currentIndex().isValid());
}

void TestOrqParallelStackView::openingByHandSelectsHeaviestChild_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("pSelf");
    QTest::addColumn<QString>("selected");

    QTest::newRow("the heaviest child") << 12 << 6 << 2 << "a";
    QTest::newRow("the row itself when its own time is larger") << 4 << 3 << 13 << "p";
}

void TestOrqParallelStackView::openingByHandSelectsHeaviestChild()
{
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, pSelf);
    QFETCH(QString, selected);

    Window window;
    OrqPSVModelItem *tree = window.tree(a + b + pSelf);
    OrqPSVModelItem *main = frame(tree, "main", a + b + pSelf, "/src/main.c", 9, OrqSpecialMain);
    OrqPSVModelItem *p = frame(main, "p", a + b + pSelf, "/src/p.c", 3);
    frame(p, "a", a, "/src/a.c", 4);
    frame(p, "b", b, "/src/b.c", 6);
    auto root = window.merged();

    OrqParallelStackView view(nullptr, nullptr, nullptr, nullptr, 0, 0, 1);
    Reports reports;
    reports.listen(&view);
    view.setPsvData(root.get());
    const QModelIndex pRow = rowOf(view.model(), "p");
    view.collapse(pRow);
    QVERIFY(!view.currentIndex().isValid());
    view.expand(pRow);
    QCOMPARE(functionOf(view.currentIndex()), selected);
    QVERIFY(view.selectionModel()->isRowSelected(view.currentIndex().row(), view.currentIndex().parent()));
    // Chosen as a user chooses a row: the source view follows.
    QCOMPARE(reports.list.size(), 1);
    QVERIFY(reports.list.first().startsWith(selected + "|"));
}

void TestOrqParallelStackView::closingSelectsClosedRow()
{
    auto tree = expansionTree(18, OrqSpecialNone, 2, OrqSpecialNone);
    OrqParallelStackView view(nullptr, nullptr, nullptr, nullptr, 0, 0, 1);
    view.setPsvData(tree.get());
    const QModelIndex a1 = rowOf(view.model(), "a1");
    view.selectionModel()->setCurrentIndex(a1, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    // Closing a row beside the selection leaves it.
    view.collapse(rowOf(view.model(), "b"));
    QCOMPARE(functionOf(view.currentIndex()), QStringLiteral("a1"));
    // Closing an ancestor of the selected row selects the closed row.
    view.collapse(rowOf(view.model(), "p"));
    QCOMPARE(functionOf(view.currentIndex()), QStringLiteral("p"));
}

// A function's rows of its own lines show no name, and a new tree (another
// range of windows) may order them otherwise: the row chosen, in its name
// cell or in another, stays the chosen one by its frames, and one the new
// tree lacks leaves none chosen.
void TestOrqParallelStackView::aNewTreeKeepsTheChosenRowByItsFrames_data()
{
    QTest::addColumn<int>("line5");
    QTest::addColumn<int>("line6");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("kept");
    const int name = OrqParallelStackViewModel::FunctionColumn;
    const int source = OrqParallelStackViewModel::SourceColumn;
    QTest::newRow("the lines' order turned round, name cell") << 2 << 8 << name << true;
    QTest::newRow("the lines' order turned round, Source cell") << 2 << 8 << source << true;
    QTest::newRow("the chosen line not sampled") << 10 << 0 << name << false;
}

void TestOrqParallelStackView::aNewTreeKeepsTheChosenRowByItsFrames()
{
    QFETCH(int, line5);
    QFETCH(int, line6);
    QFETCH(int, column);
    QFETCH(bool, kept);
    // p's own lines 5 and 6, below main.
    const auto lines = [](Window &window, int five, int six) {
        OrqPSVModelItem *tree = window.tree(five + six);
        OrqPSVModelItem *main = frame(tree, "main", five + six, "/src/main.c", 9, OrqSpecialMain);
        OrqPSVModelItem *p = frame(main, "p", five + six, "/src/main.c", 20);
        for (const auto &[line, samples] : {std::pair<int, int>{5, five}, {6, six}}) {
            if (samples > 0)
                frame(p, "p", samples, "/src/p.c", line);
        }
        return window.merged();
    };
    Window first;
    auto before = lines(first, 8, 2);
    Window second;
    auto after = lines(second, line5, line6);

    OrqParallelStackView view(nullptr, nullptr, nullptr, nullptr, 0, 0, 1);
    view.setPsvData(before.get());
    const auto rowAtLine = [&view](int line) {
        const QModelIndex p = rowOf(view.model(), "p");
        for (int row = 0; row < view.model()->rowCount(p); ++row) {
            const QModelIndex child = view.model()->index(row, 0, p);
            if (ParallelStackViewModel::itemOf(child)->position().line == line)
                return child;
        }
        return QModelIndex();
    };
    view.expand(rowOf(view.model(), "p"));
    const QModelIndex chosen = rowAtLine(6);
    QVERIFY(chosen.isValid());
    QCOMPARE(chosen.row(), 1);
    view.selectionModel()->setCurrentIndex(chosen.siblingAtColumn(column),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    view.setPsvData(after.get());
    if (!kept) {
        QVERIFY(!view.currentIndex().isValid());
        QVERIFY(view.selectionModel()->selectedRows().isEmpty());
        return;
    }
    const QModelIndex current = view.currentIndex();
    QVERIFY(current.isValid());
    QCOMPARE(ParallelStackViewModel::itemOf(current)->position().line, 6);
    QCOMPARE(current.siblingAtColumn(0).row(), 0);
    QCOMPARE(view.selectionModel()->selectedRows(), QModelIndexList{current.siblingAtColumn(0)});
}

void TestOrqParallelStackView::hottestFrame_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<bool>("collapseAll");
    QTest::addColumn<QString>("selected");

    // main(30) → f(15) → g(10, no source); h(12).
    QTest::newRow("callees without source count for their caller") << 0 << false << "f";
    // Only the visible rows: main alone, scored with its own time.
    QTest::newRow("rows inside closed rows are not searched") << 0 << true << "main";
    // main(24) → f(12), h(12): equal scores keep the row met first.
    QTest::newRow("a tie keeps the earlier row") << 1 << false << "first of f, h";
    // No frame has a source position: nothing is selected.
    QTest::newRow("no candidate clears the current row") << 2 << false << "";
}

void TestOrqParallelStackView::hottestFrame()
{
    QFETCH(int, shape);
    QFETCH(bool, collapseAll);
    QFETCH(QString, selected);

    Window window;
    if (shape == 0) {
        OrqPSVModelItem *main = frame(window.tree(30), "main", 30, "/src/main.c", 9, OrqSpecialMain);
        frame(frame(main, "f", 15, "/src/f.c", 2), "g", 10, QString());
        frame(main, "h", 12, "/src/h.c", 2);
    } else if (shape == 1) {
        OrqPSVModelItem *main = frame(window.tree(24), "main", 24, "/src/main.c", 9, OrqSpecialMain);
        frame(main, "f", 12, "/src/f.c", 2);
        frame(main, "h", 12, "/src/h.c", 2);
    } else {
        frame(frame(window.tree(8), "x", 8, QString()), "y", 8, QString());
    }
    auto root = window.merged();

    OrqParallelStackView view(nullptr, nullptr, nullptr, nullptr, 0, 0, 1);
    view.setPsvData(root.get());
    if (collapseAll)
        view.collapseAll();
    // A row current before the search.
    view.setCurrentIndex(view.model()->index(0, 0));
    view.selectHottestFrame();
    if (selected == "first of f, h")
        selected = dfsFirst(view.model(), {"f", "h"});
    QCOMPARE(functionOf(view.currentIndex()), selected);
}

void TestOrqParallelStackView::openingAtTheHottestFrameTakesTheFirstTieInRowOrder_data()
{
    QTest::addColumn<int>("callers");
    QTest::addColumn<int>("leavesEach");

    // main → a, b, each calling two leaves of equal score.
    QTest::newRow("leaves under two callers") << 2 << 2;
    // main → a, calling 300 leaves of equal score.
    QTest::newRow("a wide tie") << 1 << 300;
}

void TestOrqParallelStackView::openingAtTheHottestFrameTakesTheFirstTieInRowOrder()
{
    // Whatever column orders the rows, and either way, the frame opened at
    // is the first of the leaves that a walk over the rows meets.
    QFETCH(int, callers);
    QFETCH(int, leavesEach);
    const int leafTime = 10;
    Window window;
    const int total = callers * leavesEach * leafTime;
    OrqPSVModelItem *main = frame(window.tree(total), "main", total, "/src/main.c", 9, OrqSpecialMain);
    QStringList leaves;
    for (int c = 0; c < callers; ++c) {
        const QString caller = QString(QLatin1Char('a' + c));
        OrqPSVModelItem *calling = frame(main, caller, leavesEach * leafTime, QStringLiteral("/src/%1.c").arg(caller), 30 - c);
        for (int l = 0; l < leavesEach; ++l) {
            // Names, files and lines in different orders.
            const QString leaf = QStringLiteral("%1%2").arg(caller).arg((l * 7) % leavesEach);
            frame(calling, leaf, leafTime, QStringLiteral("/src/%1.c").arg(QChar(QLatin1Char('z' - l % 20))),
                  1 + (l * 13) % 97);
            leaves << leaf;
        }
    }
    auto root = window.merged();

    OrqParallelStackView view(nullptr, nullptr, nullptr, nullptr, 0, 0, 1);
    view.setPsvData(root.get());
    QSet<QString> opened;
    for (int column = 0; column < view.model()->columnCount(); ++column) {
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            view.sortByColumn(column, order);
            view.collapseAll();
            view.openAtHottestFrame();
            const QString chosen = functionOf(view.currentIndex());
            QCOMPARE(chosen, dfsFirst(view.model(), leaves));
            opened << chosen;
        }
    }
    // The orders met different leaves first.
    QVERIFY(opened.size() > 1);
}

void TestOrqParallelStackView::openingAtTheHottestFrameFindsItBelowAnyOfManyCallers_data()
{
    QTest::addColumn<int>("hot");

    // main → 200 callers, each calling a leaf of its own time; below the
    // hot caller's leaf lies the one frame scoring best. The search shares
    // the callers out over the pool's threads.
    QTest::newRow("below the first caller") << 0;
    QTest::newRow("below a middle caller") << 117;
    QTest::newRow("below the last caller") << 199;
}

void TestOrqParallelStackView::openingAtTheHottestFrameFindsItBelowAnyOfManyCallers()
{
    QFETCH(int, hot);
    const int callers = 200;
    const int time = 10;
    const int hotTime = 30;
    const int total = (callers - 1) * time + hotTime;
    Window window;
    OrqPSVModelItem *main = frame(window.tree(total), "main", total, "/src/main.c", 9, OrqSpecialMain);
    for (int c = 0; c < callers; ++c) {
        const int own = c == hot ? hotTime : time;
        const QString file = QStringLiteral("/src/c%1.c").arg(c);
        OrqPSVModelItem *leaf =
            frame(frame(main, QStringLiteral("c%1").arg(c), own, file, 3), QStringLiteral("l%1").arg(c), own, file, 7);
        if (c == hot)
            frame(leaf, "deep", own, QStringLiteral("/src/deep.c"), 11);
    }
    auto root = window.merged();

    OrqParallelStackView view(nullptr, nullptr, nullptr, nullptr, 0, 0, 1);
    view.setPsvData(root.get());
    view.collapseAll();
    view.openAtHottestFrame();
    QCOMPARE(functionOf(view.currentIndex()), QStringLiteral("deep"));
    QCOMPARE(functionOf(view.currentIndex().parent()), QStringLiteral("l%1").arg(hot));
}

void TestOrqParallelStackView::theHottestFrameMayFollowACalleeTheViewHides()
{
    // Over main threads, a callee sampled on other threads only is no row:
    // main → elsewhere (hidden), hot → leaf. hot scores its own 7 less its
    // leaf's 2, above main's 3 and the leaf's 2.
    Window window;
    OrqPSVModelItem *main = frame(window.tree(10), "main", 10, "/src/main.c", 9, OrqSpecialMain);
    main->appendChild(
        std::make_unique<OrqPSVModelItem>(Position("elsewhere", "/src/e.c", 4, -1, 0), 3, 0, 0, 0));
    frame(frame(main, "hot", 7, "/src/h.c", 2), "leaf", 2, "/src/l.c", 5);
    auto root = window.merged();

    OrqParallelStackView view(nullptr, nullptr, nullptr, nullptr, 2, 0, 1);
    view.setPsvData(root.get());
    QVERIFY(!rowOf(view.model(), "elsewhere").isValid());
    view.collapseAll();
    view.openAtHottestFrame();
    QCOMPARE(functionOf(view.currentIndex()), QStringLiteral("hot"));
}

void TestOrqParallelStackView::jumpsToOpenMpRegions()
{
    // main → region (an OpenMP region frame, calling loop) and a leaf
    // region frame.
    Window window;
    OrqPSVModelItem *main = frame(window.tree(20), "main", 20, "/src/main.c", 9, OrqSpecialMain);
    frame(frame(main, "region", 12, "/src/r.c", 5, OrqSpecialOmp), "loop", 12, "/src/r.c", 7);
    frame(main, "leaf_region", 6, "/src/l.c", 3, OrqSpecialOmp);
    auto root = window.merged();

    OrqParallelStackView view(nullptr, nullptr, nullptr, nullptr, 1, 0, 1);
    view.resize(800, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setPsvData(root.get());
    view.expandAll();
    QList<Position> jumps;
    connect(&view, &OrqParallelStackView::requestJumpToOmpRegion, this,
            [&jumps](const Position &position) { jumps << position; });
    const QModelIndex region = rowOf(view.model(), "region");
    const QModelIndex leaf = rowOf(view.model(), "leaf_region");
    // As the window system delivers a double click: press, release, the
    // double click, release.
    const auto doubleClick = [&view](const QModelIndex &index) {
        QWidget *viewport = view.viewport();
        const QPoint at = view.visualRect(index).center();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &twice);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
    };
    const auto menuOf = [&view](const QModelIndex &index) {
        auto menu = std::make_unique<QMenu>();
        view.addItemActions(menu.get(), ParallelStackViewModel::itemOf(index));
        return menu;
    };

    // Off (every view but the OpenMP stacks): no menu entry, no jump.
    QVERIFY(!view.isJumpToOmpRegionEnabled());
    QVERIFY(!menuOf(region)->actions().first()->text().startsWith("Jump"));
    doubleClick(leaf);
    QVERIFY(jumps.isEmpty());

    view.setJumpToOmpRegionEnabled(true);
    // A region frame's menu offers the jump, in bold, to its position.
    const std::unique_ptr<QMenu> menu = menuOf(region);
    QAction *jump = menu->actions().first();
    QCOMPARE(jump->text(), QStringLiteral("Jump to OpenMP region details"));
    QCOMPARE(jump->font().weight(), 75);
    jump->trigger();
    QCOMPARE(jumps.size(), 1);
    QCOMPARE(jumps.last(), Position("region", "/src/r.c", 5, -1, 0));
    // Other frames have no such entry.
    QVERIFY(!menuOf(rowOf(view.model(), "loop"))->actions().first()->text().startsWith("Jump"));

    // A double click on a region frame without children jumps; on one with
    // children it opens or closes the row as anywhere else.
    doubleClick(leaf);
    QCOMPARE(jumps.size(), 2);
    QCOMPARE(jumps.last().function, QStringLiteral("leaf_region"));
    QVERIFY(view.isExpanded(region));
    doubleClick(region);
    QCOMPARE(jumps.size(), 2);
    QVERIFY(!view.isExpanded(region));

    // An action without a position does nothing.
    QAction stray;
    connect(&stray, &QAction::triggered, &view, &OrqParallelStackView::jumpToOmpRegion);
    stray.trigger();
    QCOMPARE(jumps.size(), 2);
}

void TestOrqParallelStackView::followsPositionsWithoutBounce()
{
    auto tree = expansionTree(18, OrqSpecialNone, 2, OrqSpecialNone);
    OrqParallelStackView first(nullptr, nullptr, nullptr, nullptr, 0, 0, 1);
    OrqParallelStackView second(nullptr, nullptr, nullptr, nullptr, 2, 0, 1);
    Reports firstReports;
    Reports secondReports;
    firstReports.listen(&first);
    secondReports.listen(&second);
    // The main window's relay: every report goes to every view.
    QObject relay;
    for (OrqParallelStackView *view : {&first, &second}) {
        QObject::connect(view, &OrqParallelStackView::selectedPositionChanged, &relay,
                         [&first, &second](const QString &function, const QString &file, int line,
                                           Orq::PositionChangeReason reason) {
                             first.setSelectedPosition(function, file, line, reason);
                             second.setSelectedPosition(function, file, line, reason);
                         });
    }
    first.setPsvData(tree.get());
    second.setPsvData(tree.get());
    QVERIFY(firstReports.list.isEmpty() && secondReports.list.isEmpty());

    // A row chosen in one view is reported once, and nothing comes back.
    const QModelIndex b = rowOf(first.model(), "b");
    first.selectionModel()->setCurrentIndex(b, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(firstReports.list, QStringList{"b|/src/b.c|6|0"});
    QVERIFY(secondReports.list.isEmpty());
    QCOMPARE(functionOf(first.currentIndex()), QStringLiteral("b"));
    QVERIFY(!second.currentIndex().isValid());

    // A position from elsewhere (the jump to an OpenMP region) is followed
    // by both and reported by neither.
    first.setSelectedPosition("a1", "/src/a.c", 5, Orq::JumpToOmpRegion);
    second.setSelectedPosition("a1", "/src/a.c", 5, Orq::JumpToOmpRegion);
    QCOMPARE(functionOf(first.currentIndex()), QStringLiteral("a1"));
    QCOMPARE(functionOf(second.currentIndex()), QStringLiteral("a1"));
    QVERIFY(first.selectionModel()->isRowSelected(first.currentIndex().row(), first.currentIndex().parent()));
    QCOMPARE(firstReports.list.size(), 1);
    QVERIFY(secondReports.list.isEmpty());

    // A position no row has clears the current row.
    first.setSelectedPosition("nowhere", "/src/none.c", 1, Orq::CodeEditor);
    QVERIFY(!first.currentIndex().isValid());
    QCOMPARE(firstReports.list.size(), 1);
}

void TestOrqParallelStackView::reportsNearestFrameWithLocalFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString mainFile = dir.filePath("main.c");
    QVERIFY(TestSupport::writeFile(mainFile, "int main(void) { return 0; }\n"));
    Window window;
    OrqPSVModelItem *main = frame(window.tree(10), "main", 10, mainFile, 9, OrqSpecialMain);
    frame(main, "printf", 4, QString());
    frame(main, "elsewhere", 4, "/gone/lib.c", 12);
    auto root = window.merged();

    for (bool withIndex : {true, false}) {
        ProjectFilesIndex index(nullptr, QStringList());
        OrqParallelStackView view(nullptr, nullptr, withIndex ? &index : nullptr, nullptr, 0, 0, 1);
        Reports reports;
        reports.listen(&view);
        view.setPsvData(root.get());
        for (const char *function : {"printf", "elsewhere", "main"}) {
            view.selectionModel()->setCurrentIndex(rowOf(view.model(), function),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        const QString mainReport = QStringLiteral("main|%1|9|0").arg(mainFile);
        // With the index: the nearest frame whose file is here. Without:
        // the row's own position when it has a file and a line.
        const QStringList expected = withIndex ? QStringList{mainReport, mainReport, mainReport}
                                               : QStringList{"elsewhere|/gone/lib.c|12|0", mainReport};
        QCOMPARE(reports.list, expected);
    }
}

void TestOrqParallelStackView::columnSettingsAreSharedAndStored()
{
    OrqParallelStackView stacks(nullptr, nullptr, nullptr, nullptr, 0, 0, 1);
    OrqParallelStackView other(nullptr, nullptr, nullptr, nullptr, 2, 0, 1);
    OrqConfig *config = m_config->orqConfig();

    // The defaults: self, child and regions hidden, the others shown.
    const QList<int> hidden{Model::SelfOrTotalColumn, Model::ChildColumn, Model::RegionsColumn};
    for (int column = 1; column <= Model::PositionColumn; ++column)
        QCOMPARE(stacks.isColumnHidden(column), hidden.contains(column));

    // A toggle flips the column, stores it, and every view follows.
    const struct
    {
        void (OrqParallelStackView::*toggle)();
        int column;
        bool (OrqConfig::*stored)() const;
    } toggles[] = {
        {&OrqParallelStackView::toggleSelfColumn, Model::SelfOrTotalColumn, &OrqConfig::isPsvSelfColumnVisible},
        {&OrqParallelStackView::toggleChildColumn, Model::ChildColumn, &OrqConfig::isPsvChildColumnVisible},
        {&OrqParallelStackView::toggleMpiColumn, Model::MpiColumn, &OrqConfig::isPsvMpiColumnVisible},
        {&OrqParallelStackView::toggleOmpOverheadColumn, Model::OverheadColumn,
         &OrqConfig::isPsvOmpOverheadColumnVisible},
        {&OrqParallelStackView::toggleLibraryColumn, Model::LibraryColumn, &OrqConfig::isPsvLibraryColumnVisible},
        {&OrqParallelStackView::toggleSourceColumn, Model::SourceColumn, &OrqConfig::isPsvSourceColumnVisible},
        {&OrqParallelStackView::togglePositionColumn, Model::PositionColumn, &OrqConfig::isPsvPositionColumnVisible},
    };
    for (const auto &toggle : toggles) {
        const bool shown = !stacks.isColumnHidden(toggle.column);
        (stacks.*toggle.toggle)();
        QCOMPARE(stacks.isColumnHidden(toggle.column), shown);
        QCOMPARE((config->*toggle.stored)(), !shown);
        // The notice arrives from the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(other.isColumnHidden(toggle.column), shown, TestSupport::scaledTimeout(60000));
        QCOMPARE(stacks.isColumnHidden(toggle.column), shown);
    }

    // The regions column shows only for a tree with regions.
    stacks.toggleRegionsTimeColumn();
    QVERIFY(config->isPsvRegionsTimeColumnVisible());
    QTRY_VERIFY_WITH_TIMEOUT(stacks.isColumnHidden(Model::RegionsColumn), TestSupport::scaledTimeout(60000));

    // Other keys change nothing.
    stacks.setColumnHidden(Model::MpiColumn, false);
    stacks.configChanged(QStringLiteral("orq postprocessing"));
    QVERIFY(!stacks.isColumnHidden(Model::MpiColumn));
    stacks.configChanged();
    QCOMPARE(stacks.isColumnHidden(Model::MpiColumn), !config->isPsvMpiColumnVisible());
}

void TestOrqParallelStackView::columnsFitTheRowsOnceShown()
{
    // A view that is hidden (a dock behind another's tab) when a new tree
    // comes fits its columns to that tree's rows when it shows again, as a
    // view that was in sight throughout does.
    const auto tree = [](const QString &file) {
        Window window;
        frame(window.tree(10), "f", 10, file, 4);
        return window.merged();
    };
    const auto shortNames = tree(QStringLiteral("/src/f.c"));
    const auto longNames = tree(QStringLiteral("/src/a_source_file_whose_name_takes_up_a_good_deal_of_room.c"));
    const auto shownView = [](MultiSamplePSVModelRootItem *root) {
        auto view = std::make_unique<OrqParallelStackView>(nullptr, nullptr, nullptr, nullptr, 0, 0, 1);
        view->resize(1600, 400);
        view->show();
        view->setPsvData(root);
        QCoreApplication::processEvents();
        return view;
    };
    const auto inSight = shownView(longNames.get());
    const auto view = shownView(shortNames.get());
    const int shortPositions = view->columnWidth(Model::PositionColumn);
    QVERIFY(inSight->columnWidth(Model::PositionColumn) > shortPositions);

    view->hide();
    view->setPsvData(longNames.get());
    QCoreApplication::processEvents();
    view->show();
    QCoreApplication::processEvents();
    for (int column = 0; column < view->model()->columnCount(); ++column)
        QCOMPARE(view->columnWidth(column), inSight->columnWidth(column));
}

void TestOrqParallelStackView::columnsFitOnceTheRowsAreOpenAgain()
{
    // While the display memory opens a new tree's rows again, the events
    // run between its steps and the view's width may change (its scroll
    // bar comes and goes as the rows are opened): the rows in view are not
    // yet the tree's, and measuring them (up to a thousand rows each time)
    // went on for as long as the rows took to open. The columns are fitted
    // once they are open, as a view given the same tree without the pace.
    class MeasuredView : public OrqParallelStackView
    {
    public:
        MeasuredView() : OrqParallelStackView(nullptr, nullptr, nullptr, nullptr, 0, 0, 1) {}
        int measuredWhileOpening = 0;
        int measured = 0;
        // Fits: each measures the name column once.
        int fits = 0;

    protected:
        int sizeHintForColumn(int column) const override
        {
            auto *self = const_cast<MeasuredView *>(this);
            ++self->measured;
            if (column == OrqParallelStackViewModel::FunctionColumn)
                ++self->fits;
            if (displayMemory()->isOpeningRows())
                ++self->measuredWhileOpening;
            return OrqParallelStackView::sizeHintForColumn(column);
        }
    };
    const QString file = QStringLiteral("/src/a_source_file_whose_name_takes_up_a_good_deal_of_room.c");
    // Two halves below main, which the view does not open itself: its own
    // opening of a new tree shows a few rows, without a scroll bar.
    const auto tree = [&file](int weight) {
        Window window;
        OrqPSVModelItem *main = frame(window.tree(600 * weight), "main", 600 * weight, "/src/main.c", 9, OrqSpecialMain);
        for (int half = 0; half < 2; ++half) {
            OrqPSVModelItem *part = frame(main, half ? "h" : "g", 300 * weight, "/src/main.c", 20 + half);
            for (int i = 300 * half; i < 300 * (half + 1); ++i)
                frame(frame(part, QStringLiteral("f%1").arg(i), weight, file, 10 + i), "leaf", weight, file, 700 + i);
        }
        return window.merged();
    };
    const auto before = tree(1);
    const auto after = tree(2);
    MeasuredView paced;
    MeasuredView plain;
    for (MeasuredView *view : {&paced, &plain}) {
        view->resize(1200, 400);
        view->show();
        view->setPsvData(before.get());
        view->expandAll();
        QCoreApplication::processEvents();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&paced));
    int handOvers = 0;
    {
        const GuiWorkPace::Scope pace(
            [&](const GuiWorkPace::Step &) {
                ++handOvers;
                paced.resize(handOvers % 2 ? 1180 : 1200, 400);
                QCoreApplication::processEvents();
                return true;
            },
            0);
        paced.measured = 0;
        paced.setPsvData(after.get());
    }
    QCoreApplication::processEvents();
    plain.resize(paced.size());
    QCoreApplication::processEvents();
    // The fits from the reset on: once, at the width the scroll bars
    // leave. The reset's view without rows hid the vertical one; the fits
    // at the width without it (as the rows were laid out) and at the
    // tree's install were made for nothing.
    QObject counting;
    connect(plain.model(), &QAbstractItemModel::modelAboutToBeReset, &counting, [&plain] { plain.fits = 0; });
    plain.setPsvData(after.get());
    QCoreApplication::processEvents();
    QCOMPARE(plain.fits, 1);
    QCOMPARE(plain.viewport()->width(), paced.viewport()->width());
    QVERIFY2(handOvers > 2, qPrintable(QString::number(handOvers)));
    QCOMPARE(paced.measuredWhileOpening, 0);
    QVERIFY(paced.measured > 0);
    // Both gave the rows back.
    const auto openBelowMain = [](const MeasuredView &view) {
        int open = 0;
        for (const QString &half : {QStringLiteral("g"), QStringLiteral("h")}) {
            const QModelIndex part = rowOf(view.model(), half);
            for (int row = 0; row < view.model()->rowCount(part); ++row)
                open += view.isExpanded(view.model()->index(row, 0, part)) ? 1 : 0;
        }
        return open;
    };
    QVERIFY2(openBelowMain(paced) > 100, qPrintable(QString::number(openBelowMain(paced))));
    QCOMPARE(openBelowMain(paced), openBelowMain(plain));
    for (int column = 0; column < paced.model()->columnCount(); ++column)
        QCOMPARE(paced.columnWidth(column), plain.columnWidth(column));
}

void TestOrqParallelStackView::functionsViewMenu()
{
    OrqParallelStackView functions(nullptr, nullptr, nullptr, nullptr, 1, 1, 0);
    OrqParallelStackView stacks(nullptr, nullptr, nullptr, nullptr, 0, 0, 1);
    const auto texts = [](OrqParallelStackView &view) {
        QMenu menu;
        view.addItemActions(&menu, nullptr);
        QStringList list;
        for (QAction *action : menu.actions()) {
            if (!action->isSeparator())
                list << action->text() + (action->isChecked() ? "*" : "");
        }
        return list;
    };
    QCOMPARE(texts(stacks), (QStringList{"Show self time column", "Show child time column", "Show MPI column*",
                                         "Show OpenMP overhead column*", "Show source code column*",
                                         "Show library column*", "Show position column*"}));
    QCOMPARE(texts(functions),
             (QStringList{"Show MPI column*", "Show OpenMP overhead column*", "Show library column*"}));
    // The functions view does not apply the self and child settings.
    m_config->orqConfig()->setPsvSelfColumnVisible(false);
    QVERIFY(!functions.isColumnHidden(Model::SelfOrTotalColumn));
}

void TestOrqParallelStackView::exportsTable()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    const std::unique_ptr<ProfilerData> profile = TestProfiles::gather(TestProfiles::CpuOnly, dir.path(), &error);
    QVERIFY2(profile, qPrintable(error));
    MultiSamplePSVModelRootItem *regions = nullptr;
    MultiSamplePSVModelRootItem *functions = nullptr;
    std::unique_ptr<MultiSamplePSVModelRootItem> root(profile->buildCpuTree(
        nullptr, 0, 1, 0, TestProfiles::windows - 1, &regions, &functions, nullptr, nullptr));
    std::unique_ptr<MultiSamplePSVModelRootItem> ownedRegions(regions);
    std::unique_ptr<MultiSamplePSVModelRootItem> ownedFunctions(functions);
    QVERIFY(root);

    OrqParallelStackView view(nullptr, nullptr, nullptr, nullptr, 0, 0, 1);
    view.setPsvData(root.get());
    const QAbstractItemModel *model = view.model();
    const QString nameTitle = model->headerData(0, Qt::Horizontal).toString();
    QCOMPARE(nameTitle, QStringLiteral("Function(s) on line"));

    const QList<QStringList> csv = view.tableRows(false, true, false, false);
    const QStringList header = csv.first();
    QCOMPARE(header.first(), QStringLiteral("depth"));
    const int nameAt = header.indexOf(nameTitle);
    QVERIFY(nameAt > 0);
    // Position and source, when the model has them, come after the name.
    QStringList after;
    for (int column : {int(Model::PositionColumn), int(Model::SourceColumn)}) {
        if (column < model->columnCount() && !view.isColumnHidden(column))
            after << model->headerData(column, Qt::Horizontal).toString();
    }
    QCOMPARE(header.mid(nameAt + 1), after);

    // One row per row of the tree, depth first, the depth its own column
    // and the name plain.
    QStringList names;
    QList<int> depths;
    std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int depth) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            names << view.orqModel()->cellText(index);
            depths << depth;
            walk(index, depth + 1);
        }
    };
    walk(QModelIndex(), 0);
    QVERIFY(names.size() >= 2);
    QCOMPARE(csv.size(), names.size() + 1);
    for (int row = 0; row < names.size(); ++row) {
        QCOMPARE(csv.at(row + 1).size(), header.size());
        QCOMPARE(csv.at(row + 1).first(), QString::number(depths.at(row)));
        QCOMPARE(csv.at(row + 1).at(nameAt), names.at(row));
    }
    QCOMPARE(names.first(), QStringLiteral("main"));


    // The copied text: no depth column, the name after a tab and two
    // blanks a level.
    const QList<QStringList> text = view.tableRows(false, false, false, false);
    QCOMPARE(text.first(), header.mid(1));
    for (int row = 0; row < names.size(); ++row)
        QCOMPARE(text.at(row + 1).at(nameAt - 1), "\t" + QString(2 * depths.at(row), ' ') + names.at(row));

    // Hidden columns count when asked for.
    if (model->columnCount() > Model::RegionsColumn) {
        QVERIFY(view.isColumnHidden(Model::RegionsColumn));
        QVERIFY(!header.contains(model->headerData(Model::RegionsColumn, Qt::Horizontal).toString()));
        QVERIFY(view.tableRows(true, true, false, false)
                    .first()
                    .contains(model->headerData(Model::RegionsColumn, Qt::Horizontal).toString()));
    }

    // The file export is the same table, written whole.
    const QString path = dir.filePath("stacks.csv");
    view.exportToPath(path, ParallelStackView::CsvFormat);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(view.writeExport(&buffer, ParallelStackView::CsvFormat, false));
    QCOMPARE(TestSupport::fileContentsOf(path), buffer.data());
    QVERIFY(buffer.data().startsWith("\"depth\""));
}

void TestOrqParallelStackView::exportsEnergyMetricsInXml()
{
    // A profile for the energy cells' window length, and a tree whose rows
    // carry CPU power.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString error;
    const std::unique_ptr<ProfilerData> profile = TestProfiles::gather(TestProfiles::CpuOnly, dir.path(), &error);
    QVERIFY2(profile, qPrintable(error));
    ProfilerDataSelection selection(nullptr, nullptr, nullptr);
    selection.setProfilerData(profile.get());

    const auto power = [](double watts) {
        CompactScalarMetricMap map;
        map.insert("rapl_power", CompactScalarMetric("rapl_power", MetricValue(watts)));
        return map;
    };
    Window window;
    OrqPSVModelItem *main = frame(window.tree(10), "main", 10, "/src/main.c", 9, OrqSpecialMain);
    frame(main, "work", 6, "/src/work.c", 3);
    frame(main, "idle", 2, "/src/idle.c", 4);
    auto root = window.merged();
    node(root.get(), "work")->setCompactMetrics(power(40));
    node(root.get(), "work")->addChildCompactMetrics(power(80));
    node(root.get(), "main")->addChildCompactMetrics(power(120));
    root->addTreeCompactMetrics(power(160));

    qputenv("ORQ_ENERGY_METRIC_LEVEL", "line|function");
    OrqParallelStackView view(nullptr, &selection, nullptr, nullptr, 1, 1, 0);
    qunsetenv("ORQ_ENERGY_METRIC_LEVEL");
    QVERIFY(view.hasFunctionEnergyLevel());
    QCOMPARE(view.model()->columnCount(), 12);
    view.setPsvData(root.get());
    // The energy entries sit in a "Metrics" menu, usable once the profile
    // has CPU power.
    const auto energyEntries = [&view] {
        QMenu menu;
        view.addItemActions(&menu, nullptr);
        QStringList entries;
        for (QAction *action : menu.actions()) {
            if (!action->menu())
                continue;
            entries << action->text();
            for (QAction *entry : action->menu()->actions())
                entries << entry->text() + (entry->isEnabled() ? "" : " (off)");
        }
        return entries;
    };
    QCOMPARE(energyEntries(),
             (QStringList{"Metrics", "Show self CPU energy column (off)", "Show child CPU energy column (off)",
                          "Show self CPU power column (off)", "Show child CPU power column (off)"}));
    view.setCpuPowerAvailable(false);
    QVERIFY(view.isColumnHidden(Model::SelfEnergyColumn) && view.isColumnHidden(Model::ChildPowerColumn));
    view.setCpuPowerAvailable(true);
    QVERIFY(!view.isColumnHidden(Model::SelfEnergyColumn) && !view.isColumnHidden(Model::ChildPowerColumn));
    QCOMPARE(energyEntries().at(1), QStringLiteral("Show self CPU energy column"));

    const QModelIndex work = rowOf(view.model(), "work");
    QVERIFY(work.isValid());
    const auto energyText = [&](int column) {
        const EnergyDataModel energy = view.model()->data(work.sibling(work.row(), column)).value<EnergyDataModel>();
        return energy.hasValue() ? QString::number(energy.valueIn(EnergyDataModel::Joules), 'g', 6) : QString();
    };
    const QString self = energyText(Model::SelfEnergyColumn);
    const QString child = energyText(Model::ChildEnergyColumn);
    QVERIFY(!self.isEmpty() && !child.isEmpty());

    // The "metric" elements of each frame, "name|unit|text", after its
    // child frames.
    const auto metricsOf = [&view](bool allColumns) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        view.writeExport(&buffer, ParallelStackView::XmlFormat, allColumns);
        QMap<QString, QStringList> metrics;
        QXmlStreamReader reader(buffer.data());
        QStringList functions;
        QString last;
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("frame"))
                functions << QString();
            else if (reader.isStartElement() && reader.name() == QLatin1String("function"))
                functions.last() = reader.readElementText();
            else if (reader.isEndElement() && reader.name() == QLatin1String("frame"))
                last = functions.takeLast();
            else if (reader.isStartElement() && reader.name() == QLatin1String("position"))
                last.clear();
            else if (reader.isStartElement() && reader.name() == QLatin1String("metric")) {
                const QString name = reader.attributes().value("name").toString();
                const QString unit = reader.attributes().value("unit").toString();
                // With the frame that ended last before it, if any since
                // this frame's position.
                metrics[functions.last()] << QStringLiteral("%1|%2|%3").arg(name, unit, reader.readElementText())
                                                 + (last.isEmpty() ? "" : " after " + last);
            }
        }
        return reader.hasError() ? QMap<QString, QStringList>{{"error", {reader.errorString()}}} : metrics;
    };
    QMap<QString, QStringList> metrics = metricsOf(false);
    QCOMPARE(metrics.keys(), (QStringList{"main", "work"}));
    QCOMPARE(metrics.value("work"),
             (QStringList{"self_rapl_energy|J|" + self, "child_rapl_energy|J|" + child}));
    // A frame's metrics follow its child frames.
    QCOMPARE(metrics.value("main").size(), 1);
    QVERIFY(metrics.value("main").first().startsWith("child_rapl_energy|J|"));
    const QString mainMetric = metrics.value("main").first();
    QVERIFY2(mainMetric.endsWith(" after work") || mainMetric.endsWith(" after idle"), qPrintable(mainMetric));

    // A hidden energy column is left out unless hidden columns are asked for.
    view.toggleSelfCpuEnergyColumn();
    QVERIFY(view.isColumnHidden(Model::SelfEnergyColumn));
    metrics = metricsOf(false);
    QCOMPARE(metrics.value("work"), QStringList{"child_rapl_energy|J|" + child});
    QCOMPARE(metricsOf(true).value("work").size(), 2);
    // The export writes the first share column's "Self time" as "Self".
    const QStringList header = view.tableRows(false, true, false, false).first();
    QCOMPARE(view.model()->headerData(Model::GlyphColumn, Qt::Horizontal).toString(), QStringLiteral("Self time"));
    QCOMPARE(header.mid(0, 3), (QStringList{"depth", "Self", "Total"}));
    QVERIFY(!header.contains("Self time"));

    // The energy toggles store no setting.
    OrqConfig::BlockTable written;
    m_config->orqConfig()->writeViewSettings(written);
    QVERIFY(!written.value("orq parallel stack view").contains("show self cpu energy column"));
}

CORVETH_TEST_MAIN(TestOrqParallelStackView)
#include "tst_orqparallelstackview.moc"
