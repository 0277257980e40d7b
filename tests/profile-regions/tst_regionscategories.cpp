// The regions as categories: the footprint family of a profile, the
// regions family made from its labels (ids, formats, orders), the colour
// assignment by share, and the regions model's items and sort proxy.

#include "profiler/data/footprinthashtable.h"
#include "profiler/gui/categories/footprintcategoryphylum.h"
#include "profiler/gui/categories/regions/regioncolourassigner.h"
#include "profiler/gui/categories/regions/regionsmodelitem.h"
#include "profiler/gui/categories/regions/regionssortfilterproxymodel.h"
#include "profiler/gui/categories/regionscategoryphylum.h"
#include "editor/colorscheme.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

#include <memory>

namespace {

// Shows a null entry as the text "null" instead of dereferencing it, so a list with a missing
// category gives a readable mismatch, not a crash.
QStringList namesOf(const CategoryList &list)
{
    QStringList names;
    for (CategoryRef category : list)
        names << (category ? category->key() : QStringLiteral("null"));
    return names;
}

// The labels go through a set, so duplicates collapse and their order is lost; a test that needs
// an order looks categories up by label and sets the order itself. The three formats differ so
// that name, tool tip and description can be told apart.
QSharedPointer<RegionsCategoryPhylum> regionsOf(const QStringList &labels)
{
    return QSharedPointer<RegionsCategoryPhylum>::create(QSet<QString>(labels.begin(), labels.end()),
                                                         QStringLiteral("%1"), QStringLiteral("tip %1"),
                                                         QStringLiteral("in %1"));
}

// A root with one item per label whose hits are the given counts, in that
// order; the root's total is the counts' sum.
std::unique_ptr<RegionsModelRootItem> modelOf(const QSharedPointer<RegionsCategoryPhylum> &phylum,
                                              const QStringList &labels, const QList<int> &counts)
{
    // Passing the root to an item's constructor sets its parent but does not list it as a child;
    // appendChild does that.
    auto root = std::make_unique<RegionsModelRootItem>(phylum);
    qint64 total = 0;
    for (int i = 0; i < labels.size(); ++i) {
        auto *item = new RegionsModelItem(root.get(), phylum->categoryForLabel(labels.at(i)));
        // One window is enough here: all of an item's hits go into window 0. A label without a
        // count gets 0, since value() returns a default past the list's end.
        item->resetHits(1);
        item->addActiveHits(0, counts.value(i));
        total += counts.value(i);
        root->appendChild(item);
    }
    // Shares are taken against this total, so it must be set before a test reads a percentage:
    // counts 5, 9 and 5 give 19, and the first item's share is 500/19, about 26.3.
    root->setTotalHits(total);
    return root;
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once per row of its _data
// partner. Each test builds its own phylum and model, so no state passes from one to the next.
class RegionsCategoriesTest : public QObject
{
    Q_OBJECT

private slots:
    void footprintCategories_data();
    void footprintCategories();
    void footprintRegionLabelsShortestFirst();
    void emptyFootprintTable();
    void regionIdsAndFormats_data();
    void regionIdsAndFormats();
    void regionOrder();
    void colourAssignment_data();
    void colourAssignment();
    void equalSharesKeepTheirOrder();
    void itemSignals();
    void itemTreeAndSorting();
    void proxySortsOnlyItsColumns();
};

// One footprint: key, id, name and the two rich texts, whose labels come
// from the profiled program and are escaped.
void RegionsCategoriesTest::footprintCategories_data()
{
    // The joined text is expected where plain text is shown, in id and name; the escaped one
    // inside the tool tip and description.
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("joined");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("two labels") << QStringList{"a", "b"} << "a,b" << "a,b";
    // A footprint with an empty sequence still has a category, whose id and name are empty.
    QTest::newRow("no labels") << QStringList{} << "" << "";
    QTest::newRow("markup") << QStringList{"<b>x</b>", "y&z"} << "<b>x</b>,y&z" << "&lt;b&gt;x&lt;/b&gt;,y&amp;z";
}

void RegionsCategoriesTest::footprintCategories()
{
    QFETCH(QStringList, labels);
    QFETCH(QString, joined);
    QFETCH(QString, escaped);

    FootprintHashTable table;
    // The key is put in directly, not hashed from the labels, so that its text is known in
    // advance: 255 reads ff, in lower case without prefix or padding.
    table.insert(255, labels);
    const FootprintCategoryPhylum phylum(table);
    const CategoryRef category = phylum.categoryForFootprint(255);
    QVERIFY(category);
    QCOMPARE(category->key(), QStringLiteral("ff"));
    QCOMPARE(category->id(), joined);
    QCOMPARE(category->name(), joined);
    QCOMPARE(category->toolTip(), QStringLiteral("%1 (hex hash ff)").arg(escaped));
    QCOMPARE(category->description(), QStringLiteral("The sequence of region labels: <tt>%1</tt>").arg(escaped));
    // The category leads back to both its labels and its numeric key, while a key not in the
    // table, such as 254 below, gives null.
    QCOMPARE(phylum.labelsOf(category), labels);
    QCOMPARE(phylum.footprintOf(category), quint64(255));
    QVERIFY(!phylum.categoryForFootprint(254));
}

void RegionsCategoriesTest::footprintRegionLabelsShortestFirst()
{
    FootprintHashTable table;
    // The longer footprint goes in first on purpose. Reading the shortest first, {x} gives x, {y,
    // x} adds y and {x, y, z} adds z; starting from {y, x} would put y in front.
    insertFootprint(table, {"y", "x"});
    insertFootprint(table, {"x"});
    insertFootprint(table, {"x", "y", "z"});
    const FootprintCategoryPhylum phylum(table);
    QCOMPARE(phylum.regionLabels(), QStringList({"x", "y", "z"}));
    QCOMPARE(phylum.categories().size(), 3);
}

void RegionsCategoriesTest::emptyFootprintTable()
{
    // Braces are needed: with parentheses the line would declare a function that returns a phylum.
    const FootprintCategoryPhylum phylum{FootprintHashTable()};
    QVERIFY(phylum.isEmpty());
    QVERIFY(phylum.regionLabels().isEmpty());
    // Key 0 is also what footprintOf returns for a null category, so an empty table must not
    // answer it with a category.
    QVERIFY(!phylum.categoryForFootprint(0));
    QVERIFY(phylum.labelsOf(nullptr).isEmpty());
    QCOMPARE(phylum.footprintOf(nullptr), quint64(0));
}

void RegionsCategoriesTest::regionIdsAndFormats_data()
{
    // The first four columns are the input, the last four the expected texts, which the test reads
    // by column name through QTEST.
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("nameFormat");
    QTest::addColumn<QString>("toolTipFormat");
    QTest::addColumn<QString>("descriptionFormat");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("description");

    // In the id a space becomes an underscore and the # is dropped, while the key and the name
    // keep the label as it is.
    QTest::newRow("spaces and punctuation")
        << "my region #2" << "%1" << "The instrumented region <tt>%1</tt>" << "in the instrumented region <tt>%1</tt>"
        << "my_region_2" << "my region #2" << "The instrumented region <tt>my region #2</tt>"
        << "in the instrumented region <tt>my region #2</tt>";
    // An empty name or tool tip format falls back to the bare label; an empty description format
    // leaves the description empty.
    QTest::newRow("empty formats") << "solve" << "" << "" << "" << "solve" << "solve" << "solve" << "";
    // The name is plain text; the rich texts escape the label.
    QTest::newRow("markup") << "<i>a&b</i>" << "%1" << "The instrumented region <tt>%1</tt>"
                            << "in the instrumented region <tt>%1</tt>" << "iabi" << "<i>a&b</i>"
                            << "The instrumented region <tt>&lt;i&gt;a&amp;b&lt;/i&gt;</tt>"
                            << "in the instrumented region <tt>&lt;i&gt;a&amp;b&lt;/i&gt;</tt>";
}

void RegionsCategoriesTest::regionIdsAndFormats()
{
    QFETCH(QString, label);
    QFETCH(QString, nameFormat);
    QFETCH(QString, toolTipFormat);
    QFETCH(QString, descriptionFormat);

    const RegionsCategoryPhylum phylum({label}, nameFormat, toolTipFormat, descriptionFormat);
    const CategoryRef category = phylum.categoryForLabel(label);
    QVERIFY(category);
    QCOMPARE(category->key(), label);
    // QTEST fetches the expected value from the named column itself, which is why these four
    // columns have no QFETCH above.
    QTEST(category->id(), "id");
    QTEST(category->name(), "name");
    QTEST(category->toolTip(), "toolTip");
    QTEST(category->description(), "description");
    QVERIFY(category->countsSleepingSamples());
    QVERIFY(!category->includesCallees());
    // The lookup needs the whole label: one more character and the result is null.
    QVERIFY(!phylum.categoryForLabel(label + QLatin1Char('x')));
}

void RegionsCategoriesTest::regionOrder()
{
    const QSharedPointer<RegionsCategoryPhylum> phylum = regionsOf({"A", "B", "C"});
    // Before the first reassignment every colour is invalid.
    QVERIFY(!phylum->colour(phylum->categoryForLabel("A")).isValid());
    // The glyph's background is not a region colour; it becomes valid only through setFixedColours
    // further down.
    QVERIFY(!phylum->glyphInfo()->backgroundColour().isValid());
    const CategoryList order{phylum->categoryForLabel("A"), phylum->categoryForLabel("B"),
                             phylum->categoryForLabel("C")};
    // The phylum was made from an unordered set, so the order is given explicitly before the lists
    // are compared.
    phylum->setRegionOrder(order);
    QCOMPARE(namesOf(phylum->categories()), QStringList({"A", "B", "C"}));
    QCOMPARE(namesOf(phylum->scalingOrder()), QStringList({"A", "B", "C"}));
    QCOMPARE(namesOf(phylum->displayTable()), QStringList({"A", "B", "C"}));
    // Glyphs take the regions in reverse: for the order A, B, C they run C, B, A, in the phylum
    // and in its glyph info alike.
    QCOMPARE(namesOf(phylum->glyphOrder()), QStringList({"C", "B", "A"}));
    QCOMPARE(namesOf(phylum->glyphInfo()->glyphOrder()), QStringList({"C", "B", "A"}));
    phylum->setFixedColours(Qt::white, Qt::gray);
    QCOMPARE(phylum->glyphInfo()->backgroundColour(), QColor(Qt::white));
    QCOMPARE(phylum->glyphInfo()->secondaryColour(), QColor(Qt::gray));
    // The fixed colours do not give the regions any: A has not been assigned one, and its rescaled
    // colour stays invalid.
    QVERIFY(!phylum->glyphInfo()->rescaledColour(order.first()).isValid());
}

// The regions by share, largest first: styles 70 to 85 of the scheme, then
// ten greys darkest first, then black.
void RegionsCategoriesTest::colourAssignment_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("greys"); // the grey levels after the scheme's colours, -1 black

    // Three regions fit into the sixteen scheme colours, so the grey list is empty and is not
    // read.
    QTest::newRow("three") << 3 << QList<int>{};
    // Four regions remain after the sixteen, and their greys rise from 62 in steps of 37.
    QTest::newRow("twenty") << 20 << QList<int>{62, 99, 136, 173};
    // Fourteen remain, but there are only ten greys, from 62 to 197 in steps of 15, so the last
    // four are black.
    QTest::newRow("thirty") << 30 << QList<int>{62, 77, 92, 107, 122, 137, 152, 167, 182, 197, -1, -1, -1, -1};
}

void RegionsCategoriesTest::colourAssignment()
{
    QFETCH(int, count);
    QFETCH(QList<int>, greys);

    QStringList labels;
    QList<int> counts;
    // Given smallest first, so that the assignment has to reorder them.
    for (int i = 0; i < count; ++i) {
        // The counts run from 1 to count without ties, so each region has exactly one possible
        // rank.
        labels << QStringLiteral("r%1").arg(i);
        counts << i + 1;
    }
    Scrivel::ColorScheme scheme;
    // The red part carries the style's offset from 70, so a wrong colour tells which style it came
    // from.
    for (int k = 0; k < 16; ++k)
        scheme.setFormatFor(Scrivel::TextStyle(70 + k), Scrivel::Format(QColor(k, 100, 200), QColor()));
    const QSharedPointer<RegionsCategoryPhylum> phylum = regionsOf(labels);
    const std::unique_ptr<RegionsModelRootItem> root = modelOf(phylum, labels, counts);
    QSignalSpy colours(root.get(), &RegionsModelRootItem::modelItemColourChanged);
    RegionColourAssigner(scheme).assign(root->children());
    // The assignment stores its colours silently: no item emits a colour change while it runs.
    QCOMPARE(colours.count(), 0);
    const QList<RegionsModelItem *> items = root->children();
    for (int rank = 0; rank < count; ++rank) {
        // The children keep their order, smallest first, so rank 0 is the last one. With twenty
        // regions, rank 16 is item 3, with 4 hits, and takes the first grey, 62.
        const RegionsModelItem *item = items.at(count - 1 - rank);
        QColor expected;
        if (rank < 16)
            expected = QColor(rank, 100, 200);
        else if (greys.at(rank - 16) < 0)
            expected = QColor(Qt::black);
        else
            expected = QColor(greys.at(rank - 16), greys.at(rank - 16), greys.at(rank - 16));
        QVERIFY2(item->colour() == expected, qPrintable(QStringLiteral("rank %1: %2").arg(rank).arg(item->colour().name())));
    }
}

void RegionsCategoriesTest::equalSharesKeepTheirOrder()
{
    Scrivel::ColorScheme scheme;
    scheme.setFormatFor(Scrivel::TextStyle(70), Scrivel::Format(Qt::red, QColor()));
    scheme.setFormatFor(Scrivel::TextStyle(71), Scrivel::Format(Qt::green, QColor()));
    scheme.setFormatFor(Scrivel::TextStyle(72), Scrivel::Format(Qt::blue, QColor()));
    const QSharedPointer<RegionsCategoryPhylum> phylum = regionsOf({"p", "q", "r"});
    // The 9 hits of q take the first colour, red. p and r tie at 5, and p, listed earlier, gets
    // green before r gets blue.
    const std::unique_ptr<RegionsModelRootItem> root = modelOf(phylum, {"p", "q", "r"}, {5, 9, 5});
    RegionColourAssigner(scheme).assign(root->children());
    QCOMPARE(root->child(0)->colour(), QColor(Qt::green));
    QCOMPARE(root->child(1)->colour(), QColor(Qt::red));
    QCOMPARE(root->child(2)->colour(), QColor(Qt::blue));
    // The greys of the Part's example: ten levels from 62 in steps of 15.
    const QList<QColor> greys = RegionColourAssigner(scheme).greys(10);
    QCOMPARE(greys.first(), QColor(62, 62, 62));
    QCOMPARE(greys.last(), QColor(197, 197, 197));
}

void RegionsCategoriesTest::itemSignals()
{
    const QSharedPointer<RegionsCategoryPhylum> phylum = regionsOf({"p", "q"});
    const std::unique_ptr<RegionsModelRootItem> root = modelOf(phylum, {"p", "q"}, {0, 0});
    QSignalSpy enabled(root.get(), &RegionsModelRootItem::modelItemEnabledStatusChanged);
    QSignalSpy colours(root.get(), &RegionsModelRootItem::modelItemColourChanged);
    RegionsModelItem *p = root->child(0);

    // The item is already disabled, so asking for a signal emits none.
    p->setEnabled(false, true);
    QCOMPARE(enabled.count(), 0);
    p->setEnabled(true, true);
    QCOMPARE(enabled.count(), 1);
    // This does change the state, but the second argument is false, so nobody is told and the
    // count stays at 1.
    p->setEnabled(false, false);
    QCOMPARE(enabled.count(), 1);
    QVERIFY(root->isFullyDisabled());
    // Both items change, yet the root sends one signal for the whole call. A signal per item would
    // rebuild the listeners' data twice.
    root->setEnabledRecursively(true, true);
    QCOMPARE(enabled.count(), 2);
    QVERIFY(root->isFullyEnabled());
    // Unlike setEnabled on one item, the recursive call notifies even when nothing changes.
    root->setEnabledRecursively(true, true);
    QCOMPARE(enabled.count(), 3);
    root->setEnabledRecursively(false, true);
    QVERIFY(root->isFullyDisabled());

    p->setColour(Qt::red, true);
    QCOMPARE(colours.count(), 1);
    // The colour can be read back from the phylum under the item's region, so whoever holds the
    // phylum sees the same colour as the item.
    QCOMPARE(phylum->colour(p->region()), QColor(Qt::red));
    // Setting the colour an item already has emits nothing.
    p->setColour(Qt::red, true);
    QCOMPARE(colours.count(), 1);
    // A silent change is stored all the same, as the last comparison shows.
    p->setColour(Qt::blue, false);
    QCOMPARE(colours.count(), 1);
    QCOMPARE(p->colour(), QColor(Qt::blue));

    // A total of 0: every share is 0, no division.
    QCOMPARE(p->percentage(), 0.0f);
}

void RegionsCategoriesTest::itemTreeAndSorting()
{
    const QSharedPointer<RegionsCategoryPhylum> phylum = regionsOf({"p", "q", "r"});
    const std::unique_ptr<RegionsModelRootItem> root = modelOf(phylum, {"p", "q", "r"}, {5, 9, 5});
    RegionsModelItem *p = root->child(0);
    // Appending an item that is already a child must not list it twice: the count stays 3.
    root->appendChild(p);
    QCOMPARE(root->childCount(), 3);
    QCOMPARE(p->parent(), static_cast<RegionsModelItem *>(root.get()));
    // The stranger names the root as its parent but was never appended, so its index is -1.
    // Without a region its name is a null string.
    RegionsModelItem stranger(root.get(), nullptr);
    QCOMPARE(root->indexOfChild(&stranger), -1);
    QCOMPARE(stranger.name(), QString());
    QCOMPARE(p->percentage(), 5.0f * 100.0f / 19.0f);

    // Sorts by hits, largest first; p and r tie at 5 and keep their order. Items are moved, not
    // made anew, so child indices change: r is still at 2 but p is now at 1.
    root->sortChildren();
    QCOMPARE(root->child(0)->name(), QStringLiteral("q"));
    QCOMPARE(root->child(1)->name(), QStringLiteral("p"));
    QCOMPARE(root->child(2)->name(), QStringLiteral("r"));

    // Sleeping hits count in the totals but paint as the region's active time.
    RegionsModelItem *r = root->child(2);
    // Resetting to two windows drops the 5 active hits from before, so the total below is 4 and
    // not 9.
    r->resetHits(2);
    r->addSleepingHits(1, 4);
    QCOMPARE(r->sleepingHits(), qint64(4));
    QCOMPARE(r->totalHits(), qint64(4));
    QCOMPARE(r->windowHits().valueAt(1).mActiveSelfAndChildHits.count(r->region()), qint64(4));
    QCOMPARE(r->windowHits().valueAt(1).mSleepingSelfAndChildHits.count(r->region()), qint64(0));
}

void RegionsCategoriesTest::proxySortsOnlyItsColumns()
{
    QStandardItemModel source(3, 4);
    const QList<int> values{2, 3, 1};
    // Columns 0, 2 and 3 hold 2, 3, 1, and column 1 the same values negated, so a sort by column 1
    // would give the opposite row order and be noticed.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            source.setData(source.index(row, column), values.at(row) * (column == 1 ? -1 : 1));
    // The set names the columns that may be sorted by: 2 and 3.
    RegionsSortFilterProxyModel proxy({2, 3}, nullptr);
    proxy.setSourceModel(&source);
    // Reads column 0 through the proxy, whose values identify the rows in their present order.
    const auto column0 = [&proxy] {
        QList<int> list;
        for (int row = 0; row < proxy.rowCount(); ++row)
            list << proxy.index(row, 0).data().toInt();
        return list;
    };
    proxy.sort(3, Qt::DescendingOrder);
    QCOMPARE(column0(), QList<int>({3, 2, 1}));
    // Sorting by -2, -3, -1 downwards would give 1, 2, 3; the request is ignored and the order of
    // the last accepted sort stays.
    proxy.sort(1, Qt::DescendingOrder);
    QCOMPARE(column0(), QList<int>({3, 2, 1}));
    proxy.sort(2, Qt::AscendingOrder);
    QCOMPARE(column0(), QList<int>({1, 2, 3}));
}

CORVETH_TEST_MAIN(RegionsCategoriesTest)

#include "tst_regionscategories.moc"
