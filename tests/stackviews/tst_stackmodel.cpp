// The stack-tree model over small trees: rows and parents in tree order and
// sorted (each item's rows ordered when first asked for), the function
// column's text and order, filtered children, the search by position, width
// measuring, the row delegate's greying, and a chain of frames as deep as a
// runaway recursion makes.

#include "stacktree.h"

#include "debugger/gui/stacks/parallelstackviewitemdelegate.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"

#include "tests/support/testmain.h"

#include <QAbstractItemModelTester>
#include <QFontMetrics>
#include <QPoint>
#include <QTest>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

using StackTree::frame;
using StackTree::functionsUnder;

namespace {

// Hides every frame whose function starts with "hidden".
class FilteringModel : public ParallelStackViewModel
{
public:
    // The match is case sensitive and looks at the item alone. Frames below a hidden one go with
    // it, because no row leads to them any more.
    bool isItemShown(PSVModelItem *item) const override
    {
        return !item->position().function.startsWith(QLatin1String("hidden"));
    }
};

// A model whose last column can be given a sort key.
template<typename Base>
class KeyableModel : public Base
{
public:
    using ParallelStackViewModel::setLastColumnSortKey;
};

// Visits every item the model's rows reach, each before its children, as
// a search of the whole tree walks them.
void forEachReachableItem(const ParallelStackViewModel &model, const std::function<void(PSVModelItem *)> &visit)
{
    // Pending items are kept in a vector instead of on the call stack, so the depth of the tree
    // doesn't matter. Taking from the back visits the last child first. The root itself is not
    // visited, since it is no row.
    std::vector<PSVModelItem *> pending;
    model.appendReachableChildren(model.getRootItem(), pending);
    while (!pending.empty()) {
        PSVModelItem *item = pending.back();
        pending.pop_back();
        visit(item);
        model.appendReachableChildren(item, pending);
    }
}

// One frame of the sorting data. An empty file with line -1 stands for a frame without source.
struct Child
{
    QString function;
    QString file;
    int line;
};

} // namespace

// QTest columns hold their values as QVariants, which need this for a type of our own. It
// specializes a Qt template, so it has to stand outside the anonymous namespace and before the
// first use.
Q_DECLARE_METATYPE(QList<Child>)

class TestStackModel : public QObject
{
    Q_OBJECT

private:
    // Expected widths and the model's own are measured with the same default font, so they can be
    // compared exactly on any platform.
    QFontMetrics metrics() const { return QFontMetrics(QFont()); }

private slots:
    void emptyModel()
    {
        ParallelStackViewModel model;
        // A null root is a valid way to empty the model. The function column and its header stay.
        model.setRootItem(nullptr, true, metrics());
        QCOMPARE(model.rowCount(), 0);
        QVERIFY(!model.hasChildren());
        // False although true was passed above: without a root there is nothing that could cover
        // the ranks.
        QVERIFY(!model.coversAllRanks());
        QCOMPARE(model.columnCount(), 1);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Function"));
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    }

    void rowsAndParentsInTreeAndSortedOrder()
    {
        // The root is declared before the model so that it is destroyed after it. The model points
        // into this tree, while each parent owns the frames appended to it.
        PSVModelItem root;
        PSVModelItem *main = frame(&root, QStringLiteral("main"), QStringLiteral("/src/a.c"), 10);
        frame(main, QStringLiteral("zeta"), QStringLiteral("/src/a.c"), 30);
        PSVModelItem *alpha = frame(main, QStringLiteral("alpha"), QStringLiteral("/src/b.c"), 5);
        frame(alpha, QStringLiteral("leaf"), QStringLiteral("/src/b.c"), 8);

        ParallelStackViewModel model;
        // The tester is attached before the tree is installed, so it checks the model's
        // consistency through the reset and the sorts below, and reports a problem as a test
        // failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRootItem(&root, false, metrics());
        QVERIFY(!model.coversAllRanks());

        // Tree order without a sort column.
        const QModelIndex mainIndex = model.index(0, 0);
        QCOMPARE(functionsUnder(model, mainIndex), (QStringList{"zeta", "alpha"}));
        // The root item is not a row, so the parent of a top-level row is the invalid index.
        QCOMPARE(model.parent(mainIndex), QModelIndex());
        QCOMPARE(model.parent(model.index(1, 0, mainIndex)), mainIndex);

        // Sorted, the tree itself stays in its order.
        model.sort(0, Qt::DescendingOrder);
        // Descending happens to equal the tree's order here; the ascending sort that follows is
        // what shows rows moving.
        QCOMPARE(functionsUnder(model, model.index(0, 0)), (QStringList{"zeta", "alpha"}));
        model.sort(0, Qt::AscendingOrder);
        QCOMPARE(functionsUnder(model, model.index(0, 0)), (QStringList{"alpha", "zeta"}));
        // Indexes are fetched again after a sort, since a plain QModelIndex isn't updated when its
        // row moves.
        const QModelIndex alphaIndex = model.index(0, 0, model.index(0, 0));
        QCOMPARE(model.parent(model.index(0, 0, alphaIndex)), alphaIndex);
        // Depth counts from 0 at the top: main is 0, alpha 1 and leaf 2.
        QCOMPARE(model.depthOf(model.index(0, 0, alphaIndex)), 2);
        QCOMPARE(root.child(0)->child(0)->position().function, QStringLiteral("zeta"));

        // The expected message must be announced before the call that prints it, and the test
        // fails if it doesn't come. Row 2 is one past the end of the two children.
        QTest::ignoreMessage(QtDebugMsg, "(ParallelStackViewModel::index) Requested row 2 but only 2 "
                                         "children available");
        QVERIFY(!model.index(2, 0, model.index(0, 0)).isValid());
        QVERIFY(!model.index(0, 1).isValid());
    }

    void functionText()
    {
        PSVModelItem root;
        PSVModelItem *plain = frame(&root, QStringLiteral("main"), QStringLiteral("/src/a.c"), 10, 0x1234);
        // Same position as the row before, address included, so the setting below is the one thing
        // that can make their texts differ.
        PSVModelItem *withAddress = frame(&root, QStringLiteral("main"), QStringLiteral("/src/a.c"), 10, 0x1234);
        // Once merging takes the address into account, the text has to show it, or rows that
        // differ in nothing else would look alike. It is padded to 16 hex digits.
        withAddress->setMergeIgnoresAddress(false);
        frame(&root, QString());
        ParallelStackViewModel model;
        model.setRootItem(&root, true, metrics());
        QCOMPARE(model.index(0, 0).data().toString(), plain->position().toString());
        QCOMPARE(model.index(1, 0).data().toString(), plain->position().toString()
                                                          + QStringLiteral(" at 0x0000000000001234"));
        QCOMPARE(model.index(2, 0).data().toString(), QStringLiteral("<unknown stack frame>"));
        QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("<tt>/src/a.c:10</tt>"));
        QCOMPARE(model.index(2, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("(no debug info)"));
        // A role the model doesn't serve gives an invalid QVariant, which leaves views to their
        // defaults.
        QVERIFY(!model.index(0, 0).data(Qt::UserRole).isValid());
    }

    void functionOrder_data()
    {
        QTest::addColumn<QList<Child>>("children");
        QTest::addColumn<QStringList>("ascending");
        QTest::addColumn<QStringList>("descending");

        QTest::newRow("unknown names last")
            << QList<Child>{{"??", "/a.c", 1}, {"", "/a.c", 2}, {"beta", "", -1}, {"alpha", "/a.c", 9}}
            << QStringList{"alpha", "beta", "??", ""} << QStringList{"alpha", "beta", "", "??"};
        QTest::newRow("frames with source first")
            << QList<Child>{{"aaa", "", -1}, {"bbb", "/a.c", 0}, {"zzz", "/z.c", 4}}
            << QStringList{"zzz", "aaa", "bbb"} << QStringList{"zzz", "bbb", "aaa"};
        // Within one file the line decides, not the name: 3, 11, 20 gives g, h, f, where sorting
        // by name would give f, g, h.
        QTest::newRow("same file by line")
            << QList<Child>{{"f", "/a.c", 20}, {"g", "/a.c", 3}, {"h", "/a.c", 11}}
            << QStringList{"g", "h", "f"} << QStringList{"f", "h", "g"};
        // The two f frames are equal in everything that is compared. That they keep their order is
        // checked by pointer in the test function.
        QTest::newRow("same place keeps tree order")
            << QList<Child>{{"f", "/a.c", 7}, {"f", "/a.c", 7}, {"e", "/a.c", 1}}
            << QStringList{"e", "f", "f"} << QStringList{"f", "f", "e"};
        // The names decide between different files: a comes first although its file, /y.c, sorts
        // after /x.c.
        QTest::newRow("other files by text")
            << QList<Child>{{"b", "/x.c", 1}, {"a", "/y.c", 1}} << QStringList{"a", "b"} << QStringList{"b", "a"};
    }

    void functionOrder()
    {
        QFETCH(QList<Child>, children);
        QFETCH(QStringList, ascending);
        QFETCH(QStringList, descending);
        PSVModelItem root;
        QList<PSVModelItem *> items;
        for (const Child &child : children)
            items << frame(&root, child.function, child.file, child.line);
        ParallelStackViewModel model;
        model.setRootItem(&root, true, metrics());
        model.sort(0, Qt::AscendingOrder);
        QCOMPARE(functionsUnder(model), ascending);
        model.sort(0, Qt::DescendingOrder);
        QCOMPARE(functionsUnder(model), descending);
        // Both frames are called f, so the list of names can't tell them apart. The item pointers
        // show that the first one is still first after the descending sort, where a reversed
        // ascending result would have swapped them.
        if (QTest::currentDataTag() == QByteArray("same place keeps tree order")) {
            QCOMPARE(model.index(0, 0).internalPointer(), items[0]);
            QCOMPARE(model.index(1, 0).internalPointer(), items[1]);
        }
    }

    void filterAppliesOnlyWhenSorted()
    {
        PSVModelItem root;
        PSVModelItem *main = frame(&root, QStringLiteral("main"), QStringLiteral("/a.c"), 1);
        PSVModelItem *hidden = frame(main, QStringLiteral("hiddenHelper"), QStringLiteral("/a.c"), 2);
        frame(hidden, QStringLiteral("below"), QStringLiteral("/a.c"), 3);
        frame(main, QStringLiteral("shown"), QStringLiteral("/a.c"), 4);

        FilteringModel model;
        model.setRootItem(&root, true, metrics());
        // In tree order isItemShown has no effect, and the hidden frame is a row like the others.
        QCOMPARE(functionsUnder(model, model.index(0, 0)), (QStringList{"hiddenHelper", "shown"}));
        model.sort(0, Qt::AscendingOrder);
        QCOMPARE(functionsUnder(model, model.index(0, 0)), QStringList{"shown"});
        const Position below(QStringLiteral("below"), QStringLiteral("/a.c"), 3, -1, 0);
        // The search follows the model's rows, so a frame under a hidden one can't be found, even
        // though its own name would be shown.
        QVERIFY(!ParallelStackViewModel::findIndex(&model, below).isValid());
        // Column -1 means no sorting: it brings back the tree's order and with it the hidden row.
        model.sort(-1, Qt::AscendingOrder);
        QCOMPARE(functionsUnder(model, model.index(0, 0)), (QStringList{"hiddenHelper", "shown"}));
    }

    // Hiding rows and sorting by key are crossed, because the result must be the same plain sort
    // whichever way the rows are ordered.
    void sortedRowsMatchAPlainSort_data()
    {
        QTest::addColumn<bool>("filtering");
        QTest::addColumn<bool>("keyed");
        QTest::newRow("every row shown") << false << false;
        QTest::newRow("rows hidden") << true << false;
        QTest::newRow("by key") << false << true;
        QTest::newRow("by key, rows hidden") << true << true;
    }

    void sortedRowsMatchAPlainSort()
    {
        // A random tree of wide and single-child frames (some already in
        // order, some hidden), sorted both ways: every item's rows are its
        // shown children sorted plainly, and every row's parent leads back.
        QFETCH(bool, filtering);
        QFETCH(bool, keyed);
        // The fixed seed builds the same tree in each run, so a failure can be repeated.
        std::mt19937 random(11);
        PSVModelItem root;
        // The root is in the list as a possible parent, which makes 601 entries after the loop.
        std::vector<PSVModelItem *> items{&root};
        for (int i = 0; i < 600; ++i) {
            PSVModelItem *parent = items[random() % items.size()];
            // There are just 40 different lines for 600 frames, so siblings with equal lines occur
            // and the order of ties gets tested too.
            const int line = int(random() % 40);
            const QString name = QStringLiteral("%1f%2").arg(random() % 9 == 0 ? QStringLiteral("hidden") : QString())
                                     .arg(random() % 50);
            items.push_back(frame(parent, name, QStringLiteral("/src/x.c"), line));
        }
        const auto byLine = [](PSVModelItem *a, PSVModelItem *b) { return a->position().line < b->position().line; };
        // Swaps the arguments instead of negating byLine. Equal lines stay equal that way, which a
        // stable sort needs to keep them in tree order, and the comparison remains a valid strict
        // ordering.
        const auto byLineDown = [](PSVModelItem *a, PSVModelItem *b) { return b->position().line < a->position().line; };
        std::unique_ptr<ParallelStackViewModel> model;
        // setLastColumnSortKey can be called from here only through KeyableModel, a type that is
        // lost once the model is held by its base class. This function keeps the call reachable.
        std::function<void(ParallelStackViewModel::KeyFunction)> setKey;
        if (filtering) {
            auto made = std::make_unique<KeyableModel<FilteringModel>>();
            // The raw pointer is taken before made is moved from. The move hands over ownership
            // but leaves the object where it is, so the pointer holds for as long as model does.
            setKey = [raw = made.get()](ParallelStackViewModel::KeyFunction key) { raw->setLastColumnSortKey(key); };
            model = std::move(made);
        } else {
            auto made = std::make_unique<KeyableModel<ParallelStackViewModel>>();
            setKey = [raw = made.get()](ParallelStackViewModel::KeyFunction key) { raw->setLastColumnSortKey(key); };
            model = std::move(made);
        }
        // The column has to be added before the key is set, as the key applies to the last column.
        // It becomes column 1, after the function column.
        model->addColumn(QStringLiteral("Line"), nullptr, nullptr, 10, byLine, byLineDown);
        if (keyed) {
            setKey([](PSVModelItem *item, ParallelStackViewModel::SortKey *key) {
                // The group is the same for each item, so the line alone decides and the key
                // agrees with the two comparisons above.
                key->group = 1;
                key->value = item->position().line;
                return true;
            });
        }
        model->setRootItem(&root, true, metrics());
        // Unsorted, the rows are the whole tree: a walk over the items
        // reaches every one.
        int walked = 0;
        forEachReachableItem(*model, [&walked](PSVModelItem *) { ++walked; });
        // The walk leaves out the root, so 600 of the 601 entries are expected.
        QCOMPARE(walked, int(items.size()) - 1);
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            model->sort(1, order);
            // The walk over the items reaches the rows the model gives.
            std::set<PSVModelItem *> walkedItems;
            // Collected anew after each sort, since sorting is what puts the filter into effect.
            forEachReachableItem(*model, [&walkedItems](PSVModelItem *item) { walkedItems.insert(item); });
            // The invalid index stands for the root, so the first round checks the top-level rows.
            std::vector<QModelIndex> pending{QModelIndex()};
            int reached = 0;
            while (!pending.empty()) {
                const QModelIndex index = pending.back();
                pending.pop_back();
                PSVModelItem *item = index.isValid() ? ParallelStackViewModel::itemOf(index) : &root;
                QList<PSVModelItem *> expected;
                for (PSVModelItem *child : item->children()) {
                    if (model->isItemShown(child))
                        expected << child;
                }
                // The two lambdas have different types, and the conditional operator needs a
                // common one, hence the std::function around the first.
                std::stable_sort(expected.begin(), expected.end(),
                                 order == Qt::AscendingOrder ? std::function<bool(PSVModelItem *, PSVModelItem *)>(byLine)
                                                             : byLineDown);
                QCOMPARE(model->rowCount(index), expected.size());
                for (int row = 0; row < expected.size(); ++row) {
                    const QModelIndex child = model->index(row, 0, index);
                    QCOMPARE(ParallelStackViewModel::itemOf(child), expected.at(row));
                    QCOMPARE(model->parent(child), index);
                    // Erasing ties the two walks together: a result of 1 means the item walk had
                    // found this row's item and no earlier row had used it. The set being empty at
                    // the end shows it found nothing else.
                    QVERIFY(walkedItems.erase(expected.at(row)) == 1);
                    pending.push_back(child);
                }
                ++reached;
            }
            // Guards against a loop that passes by checking next to nothing. The count includes
            // the root, so 601 is reached when nothing is hidden. With hidden frames whole
            // subtrees drop out, hence the loose bound.
            QVERIFY(reached > (filtering ? 100 : 600));
            QVERIFY(walkedItems.empty());
        }
    }

    void onlyTheRowsAskedForAreOrdered()
    {
        // A tree of many wide levels is not ordered whole when it is
        // installed or sorted: an item's rows are ordered when first asked
        // for, once, by the sort of the moment.
        PSVModelItem root;
        std::vector<PSVModelItem *> level{&root};
        for (int depth = 0; depth < 3; ++depth) {
            std::vector<PSVModelItem *> next;
            // 7 and 12 share no factor, so (i * 7) % 12 gives each line from 0 to 11 once but out
            // of order: 0, 7, 2, 9, 4 and so on. The three levels hold 12, 144 and 1728 frames.
            for (PSVModelItem *parent : level)
                for (int i = 0; i < 12; ++i)
                    next.push_back(frame(parent, QStringLiteral("f%1").arg(i), QStringLiteral("/src/x.c"), (i * 7) % 12));
            level.swap(next);
        }
        KeyableModel<ParallelStackViewModel> model;
        const auto byLine = [](PSVModelItem *a, PSVModelItem *b) { return a->position().line < b->position().line; };
        const auto byLineDown = [](PSVModelItem *a, PSVModelItem *b) { return b->position().line < a->position().line; };
        model.addColumn(QStringLiteral("Line"), nullptr, nullptr, 10, byLine, byLineDown);
        int keysAsked = 0;
        // Counts the keys the model asks for. Ordering one item's rows asks for one key per child,
        // 12 here, so the count tells how many items had their rows ordered.
        model.setLastColumnSortKey([&keysAsked](PSVModelItem *item, ParallelStackViewModel::SortKey *key) {
            ++keysAsked;
            key->value = item->position().line;
            return true;
        });
        // Sorting comes before installing the tree, so the tree arrives with a sort already in
        // force and still no key may be asked for.
        model.sort(1, Qt::DescendingOrder);
        model.setRootItem(&root, true, metrics());
        QCOMPARE(keysAsked, 0);

        // Reading the rows is what makes the model order them, so a call to this helper can itself
        // raise keysAsked.
        const auto lines = [&model](const QModelIndex &parent) {
            QList<int> found;
            for (int row = 0; row < model.rowCount(parent); ++row)
                found << ParallelStackViewModel::itemOf(model.index(row, 0, parent))->position().line;
            return found;
        };
        const QList<int> descending{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
        QCOMPARE(lines(QModelIndex()), descending);
        QCOMPARE(keysAsked, 12);
        const QModelIndex first = model.index(0, 0);
        // Getting this index orders the rows under first, and listing lines(deeper) orders those
        // under deeper. With the 12 from the top level that makes 36.
        const QModelIndex deeper = model.index(3, 0, first);
        QCOMPARE(lines(deeper), descending);
        QCOMPARE(model.parent(model.index(0, 0, deeper)), deeper);
        QCOMPARE(model.parent(deeper), first);
        QCOMPARE(keysAsked, 36);
        // Listing the top level again uses the order already made, so the count stays at 36.
        QCOMPARE(lines(QModelIndex()), descending);
        QCOMPARE(keysAsked, 36);

        keysAsked = 0;
        model.sort(1, Qt::AscendingOrder);
        QCOMPARE(keysAsked, 0);
        // Ordering starts afresh after a new sort: 12 keys for the top level, to find row 11, and
        // 12 for the rows below it.
        QCOMPARE(lines(model.index(11, 0)), QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
        QCOMPARE(keysAsked, 24);

        // A walk over every item orders no rows.
        keysAsked = 0;
        model.sort(1, Qt::DescendingOrder);
        int walked = 0;
        forEachReachableItem(model, [&walked](PSVModelItem *) { ++walked; });
        // The walk reaches the frames of all three levels, 1884 in total, without needing them in
        // order.
        QCOMPARE(walked, 12 + 144 + 1728);
        QCOMPARE(keysAsked, 0);
    }

    void findIndexModes()
    {
        PSVModelItem root;
        PSVModelItem *main = frame(&root, QStringLiteral("main"), QStringLiteral("/a.c"), 1);
        PSVModelItem *child = frame(main, QStringLiteral("work"), QStringLiteral("/a.c"), 5);
        // The one frame here with an address, used by the last checks.
        frame(child, QStringLiteral("leaf"), QStringLiteral("/b.c"), 9, 0x40);
        ParallelStackViewModel model;
        model.setRootItem(&root, true, metrics());
        const QModelIndex mainIndex = model.index(0, 0);
        const QModelIndex workIndex = model.index(0, 0, mainIndex);
        const QModelIndex leafIndex = model.index(0, 0, workIndex);
        const Position mainPos(QStringLiteral("main"), QStringLiteral("/a.c"), 1, -1, 0);
        // Address 0 stands for a missing one, so this position matches the leaf at 0x40.
        const Position leafPos(QStringLiteral("leaf"), QStringLiteral("/b.c"), 9, -1, 0);

        using M = ParallelStackViewModel;
        QCOMPARE(M::findIndex(&model, leafPos), leafIndex);
        // The start counts as a candidate in this mode. FindBelowStart, two checks further on,
        // leaves it out and finds nothing for the same position.
        QCOMPARE(M::findIndex(&model, mainPos, mainIndex, M::FindStartAndSubtree), mainIndex);
        QCOMPARE(M::findIndex(&model, mainPos, mainIndex, M::FindStartOnly), mainIndex);
        QVERIFY(!M::findIndex(&model, mainPos, mainIndex, M::FindBelowStart).isValid());
        QCOMPARE(M::findIndex(&model, leafPos, mainIndex, M::FindBelowStart), leafIndex);
        // The leaf is two levels below main, and FindDirectChildren looks at one. From work it is
        // a direct child and is found.
        QVERIFY(!M::findIndex(&model, leafPos, mainIndex, M::FindDirectChildren).isValid());
        QCOMPARE(M::findIndex(&model, leafPos, workIndex, M::FindDirectChildren), leafIndex);
        QVERIFY(!M::findIndex(&model, leafPos, workIndex, M::FindStartOnly).isValid());
        // Addresses on both sides must agree; one missing matches any.
        const Position otherAddress(QStringLiteral("leaf"), QStringLiteral("/b.c"), 9, -1, 0x41);
        const Position sameAddress(QStringLiteral("leaf"), QStringLiteral("/b.c"), 9, -1, 0x40);
        // 0x41 against 0x40: when both sides have an address, the same function, file and line are
        // not enough.
        QVERIFY(!M::findIndex(&model, otherAddress).isValid());
        QCOMPARE(M::findIndex(&model, sameAddress), leafIndex);
    }

    void columnsAndMeasuring()
    {
        // The root's text is the widest of all, to show that it is left out of the measuring
        // because it is no row.
        PSVModelItem root(Position(QStringLiteral("a root text far wider than any frame below it")));
        PSVModelItem *main = frame(&root, QStringLiteral("m"));
        frame(main, QStringLiteral("hiddenButWiderThanTheRest"));
        // Supplies the cell value of both extra columns: the item's number of children in the
        // tree, whether they are shown or not.
        const auto counts = [](PSVModelItem *item, PSVModelItem *, const ParallelStackViewModel *) {
            return QVariant(item->childCount());
        };

        FilteringModel model;
        // A column's width can be given as a sample text, measured in the font at hand, or as a
        // number of pixels, as in the next column.
        model.addColumn(QStringLiteral("Children"), counts, nullptr, QStringLiteral("0000"));
        model.addColumn(QStringLiteral("Fixed"), counts, nullptr, 42);
        QCOMPARE(model.columnCount(), 3);
        const QFontMetrics fm = metrics();
        QCOMPARE(model.columnWidthHint(1, fm), fm.horizontalAdvance(QStringLiteral("0000")));
        QCOMPARE(model.columnWidthHint(2, fm), 42);
        QCOMPARE(model.columnWidthHint(0, fm),
                 fm.horizontalAdvance(QStringLiteral("A_long_class_name::some_long_function_name")));

        // Sorting is switched on so that the filter is in force while the widths are measured.
        model.sort(0, Qt::AscendingOrder);
        model.setRootItem(&root, true, fm);
        // The hidden frame still counts towards the width, though it is no row under this sort.
        // The measuring goes over the tree, not over the rows.
        QCOMPARE(model.numberWidth(0), fm.horizontalAdvance(QStringLiteral("hiddenButWiderThanTheRest")));
        QCOMPARE(model.numberWidth(1), fm.horizontalAdvance(QStringLiteral("1")));
        QCOMPARE(model.index(0, 1).data().toInt(), 1);
        model.setRootItem(nullptr, true, fm);
        // Emptying the model resets the measured widths, so none are left over from the previous
        // tree.
        QCOMPARE(model.numberWidth(0), 0);

        model.setMeasureColumnWidths(false);
        model.setRootItem(&root, true, fm);
        // With measuring off, the columns get a fixed width whatever the tree holds.
        QCOMPARE(model.numberWidth(0), 80);
        QCOMPARE(model.numberWidth(2), 80);

        model.removeExtraColumns();
        QCOMPARE(model.columnCount(), 1);
    }

    void deepTree()
    {
        // Runaway recursion: a chain of 200,000 frames is measured, sorted,
        // walked row by row and searched without running out of stack.
        const int depth = 200000;
        PSVModelItem root;
        PSVModelItem *item = &root;
        // The lines run 10, 11, 12 and start over, so the whole chain has just three different
        // texts.
        for (int i = 0; i < depth; ++i)
            item = frame(item, QStringLiteral("recurse"), QStringLiteral("/src/deep.c"), 10 + i % 3);
        // A name and line of its own make the deepest frame recognizable at the end of the walk
        // and give the search a single target.
        PSVModelItem *innermost = frame(item, QStringLiteral("overflow"), QStringLiteral("/src/deep.c"), 99);
        frame(&root, QStringLiteral("main"));

        ParallelStackViewModel model;
        model.sort(0, Qt::AscendingOrder);
        const QFontMetrics fm = metrics();
        model.setRootItem(&root, true, fm);
        int widest = 0;
        const PSVModelItem *top = root.child(0);
        const PSVModelItem *samples[] = {top, top->child(0), top->child(0)->child(0), root.child(1), innermost};
        for (const PSVModelItem *sample : samples)
            widest = std::max(widest, fm.horizontalAdvance(sample->position().toString()));
        QCOMPARE(model.numberWidth(0), widest);

        // Sorted, "main" (no source) comes after the frames with source.
        QCOMPARE(functionsUnder(model), QStringList({QStringLiteral("recurse"), QStringLiteral("main")}));
        QModelIndex index = model.index(0, 0);
        int rows = 1;
        // Each frame of the chain has one row below it, so the loop ends at the innermost frame,
        // which has none. The count starts at 1 for the top row and ends at 200,001.
        while (model.rowCount(index) == 1) {
            const QModelIndex below = model.index(0, 0, index);
            // A plain if with QFAIL names the row where the parent went wrong, which a bare
            // comparison would not.
            if (model.parent(below) != index)
                QFAIL(qPrintable(QStringLiteral("row %1 has the wrong parent").arg(rows)));
            index = below;
            ++rows;
        }
        QCOMPARE(rows, depth + 1);
        QCOMPARE(ParallelStackViewModel::itemOf(index), innermost);
        QCOMPARE(ParallelStackViewModel::findIndex(&model, innermost->position()), index);
        // A name that isn't there makes the search go through the whole chain before it gives up.
        QVERIFY(!ParallelStackViewModel::findIndex(&model, Position(QStringLiteral("absent"))).isValid());
    }

    void textWidthOfUnknownType()
    {
        ParallelStackViewModel model;
        // An invalid QVariant has no text and measures 0, without a warning.
        QCOMPARE(model.getTextWidth(QVariant(), metrics()), 0);
        QCOMPARE(model.getTextWidth(QVariant(12), metrics()), metrics().horizontalAdvance(QStringLiteral("12")));
        // The text has to match the model's warning to the letter, including the two spaces before
        // "to".
        QTest::ignoreMessage(QtWarningMsg,
                             "(ParallelStackViewModel) Unable to determine text width for QVariant contents of type "
                             "\"QPoint\". Override ParallelStackViewModel::getTextWidth(QVariant,QFontMetrics)  to "
                             "handle this type.");
        QCOMPARE(model.getTextWidth(QVariant(QPoint(1, 2)), metrics()), 0);
    }

    void delegateGreying_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("source");
        QTest::addColumn<bool>("special");
        QTest::addColumn<bool>("greyed");
        struct Case
        {
            int mode;
            bool source, special, greyed;
        };
        // Without the predicate a frame is greyed when it has no source. The modes combine that
        // with the predicate: for a frame without source that the predicate doesn't pick, mode 2
        // greys it and modes 1 and 3 don't.
        const Case cases[] = {
            // mode 0 ignores the predicate
            {0, false, true, true}, {0, true, true, false},
            // mode 1: only the predicate
            {1, false, false, false}, {1, true, true, true},
            // mode 2: either
            {2, false, false, true}, {2, true, true, true}, {2, true, false, false},
            // mode 3: both
            {3, false, true, true}, {3, false, false, false}, {3, true, true, false},
        };
        // The values go into the row's name, so a failure shows which combination broke.
        for (const Case &c : cases) {
            QTest::addRow("mode %d source %d special %d", c.mode, int(c.source), int(c.special))
                << c.mode << c.source << c.special << c.greyed;
        }
    }

    void delegateGreying()
    {
        QFETCH(int, mode);
        QFETCH(bool, source);
        QFETCH(bool, special);
        QFETCH(bool, greyed);
        PSVModelItem root;
        PSVModelItem *item = source ? frame(&root, QStringLiteral("f"), QStringLiteral("/a.c"), 3)
                                    : frame(&root, QStringLiteral("f"), QStringLiteral("/a.c"), 0);
        ParallelStackViewModel model;
        model.setRootItem(&root, true, metrics());
        ParallelStackViewItemDelegate delegate;
        // The predicate answers true for this one item at most, so the greying also depends on the
        // delegate passing it the item behind the index.
        delegate.setGreyingMode([item, special](PSVModelItem *i) { return special && i == item; }, mode);
        QCOMPARE(delegate.isGreyed(model.index(0, 0)), greyed);
    }
};

CORVETH_TEST_MAIN(TestStackModel)

#include "tst_stackmodel.moc"
