// Hit counts: moving and renaming hits in a list, adding records, changing
// a node's category (with and without a category that claims its callees),
// one category's slice, the per-window operations of the tree builders
// (folds, self-hit reattribution, subtract, absorbing child categories) and
// the time and glyph-bin evaluations under a window's scaling.

#include "profiler/gui/categories/hitcounts.h"
#include "profiler/gui/categories/hitcountsscaling.h"
#include "testmain.h"

#include <QTest>

#include <cstring>
#include <vector>

namespace {

// A merged tree keeps a record a node for each window it was sampled in.
static_assert(sizeof(HitCounts) <= 56, "a window's record takes more than 56 bytes");

// A: plain, B: plain, C: claims its callees and counts sleeping samples,
// S: counts sleeping samples.
class HitTestPhylum : public CategoryPhylum
{
public:
    HitTestPhylum()
        : CategoryPhylum({}, {Category("A", "a", "A", "A", "in A", 0), Category("B", "b", "B", "B", "in B", 0),
                              Category("C", "c", "C", "C", "in C", 3), Category("S", "s", "S", "S", "in S", 1)})
    {
    }
    CategoryRef a = findCategory("A");
    CategoryRef b = findCategory("B");
    CategoryRef c = findCategory("C");
    CategoryRef s = findCategory("S");
};

const HitTestPhylum &hitPhylum()
{
    static const HitTestPhylum phylum;
    return phylum;
}

// "K=n K=n" of a list, keys by category key ("nullptr" for none).
QString listText(const HitCountList &list)
{
    QStringList parts;
    for (const HitCountList::Entry &entry : list.entries())
        parts << QStringLiteral("%1=%2").arg(categoryKeyText(entry.first)).arg(entry.second);
    return parts.join(QLatin1Char(' '));
}

HitCountList hitList(const QList<QPair<CategoryRef, qint64>> &pairs)
{
    HitCountList list;
    for (const auto &pair : pairs)
        list.add(pair.first, pair.second);
    return list;
}

} // namespace

class TestHitCounts : public QObject
{
    Q_OBJECT

private slots:
    void moveHits();
    void listStorage();
    void renameCategory();
    void add();
    void changeCategory();
    void forCategory();
    void builderOperations();
    void absorbChildCategories();
    void timeEvaluations();
    void activityKindTimesMatchKindTime();
    void binShares();
};

void TestHitCounts::moveHits()
{
    const HitTestPhylum &p = hitPhylum();
    const struct {
        const char *name;
        QList<QPair<CategoryRef, qint64>> before;
        CategoryRef from;
        CategoryRef to;
        qint64 amount;
        const char *after;
        qint64 left;
    } cases[] = {
        {"whole pair relabelled", {{p.a, 3}}, p.a, p.b, 5, "B=3", 2},
        {"part moves to a new pair", {{p.a, 8}}, p.a, p.b, 5, "A=3 B=5", 0},
        {"whole pair into an existing one", {{p.a, 3}, {p.b, 1}}, p.a, p.b, 5, "B=4", 2},
        {"part into an existing one", {{p.b, 1}, {p.a, 8}}, p.a, p.b, 5, "B=6 A=3", 0},
        {"no from pair", {{p.b, 1}}, p.a, p.b, 5, "B=1", 5},
        {"empty list", {}, p.a, p.b, 5, "", 5},
        {"from equals to", {{p.a, 3}}, p.a, p.a, 5, "A=3", 0},
        {"into the null category", {{p.a, 3}, {p.c, 2}}, p.a, nullptr, 3, "nullptr=3 C=2", 0},
    };
    for (const auto &c : cases) {
        HitCountList list = hitList(c.before);
        QCOMPARE(list.moveHits(c.from, c.to, c.amount), c.left);
        QVERIFY2(listText(list) == QLatin1String(c.after), c.name);
    }
}

void TestHitCounts::listStorage()
{
    // Lists of every length around the pairs a list keeps in itself, copied,
    // moved and assigned over each other; pairs removed from the middle.
    const HitTestPhylum &p = hitPhylum();
    const QList<QPair<CategoryRef, qint64>> all = {{p.a, 1}, {p.b, 2}, {nullptr, 3}, {p.c, 4}, {p.s, 5}};
    for (int n = 0; n <= all.size(); ++n) {
        const HitCountList list = hitList(all.mid(0, n));
        const QString text = listText(list);
        QCOMPARE(list.size(), n);
        HitCountList copy(list);
        QCOMPARE(listText(copy), text);
        QVERIFY(copy == list);
        HitCountList moved(std::move(copy));
        QCOMPARE(listText(moved), text);
        QVERIFY(copy.isEmpty());
        copy.add(p.a, 7); // a moved-from list is usable
        QCOMPARE(listText(copy), QStringLiteral("A=7"));
        for (int m = 0; m <= all.size(); ++m) {
            HitCountList target = hitList(all.mid(all.size() - m, m));
            target = list;
            QCOMPARE(listText(target), text);
            HitCountList other = hitList(all.mid(all.size() - m, m));
            const QString otherText = listText(other);
            target = std::move(other);
            QCOMPARE(listText(target), otherText);
        }
        HitCountList self = list;
        const HitCountList &alias = self;
        self = alias;
        QCOMPARE(listText(self), text);
        self.addAll(alias);
        QCOMPARE(self.sum(), 2 * list.sum());
    }

    // One pair of the null category lives in the list as any other pair.
    HitCountList none = hitList({{nullptr, 3}});
    QCOMPARE(none.size(), 1);
    QCOMPARE(none.count(nullptr), qint64(3));
    QVERIFY(HitCountList(none) == none);
    QCOMPARE(none.moveHits(nullptr, p.a, 1), qint64(0));
    QCOMPARE(listText(none), QStringLiteral("nullptr=2 A=1"));

    HitCountList list = hitList(all);
    QCOMPARE(list.moveHits(nullptr, p.b, 10), qint64(7));
    QCOMPARE(listText(list), QStringLiteral("A=1 B=5 C=4 S=5"));
    list.renameCategory(p.a, p.s);
    QCOMPARE(listText(list), QStringLiteral("B=5 C=4 S=6"));
    list.renameCategory(p.b, p.c);
    QCOMPARE(listText(list), QStringLiteral("C=9 S=6"));
    QVERIFY(list != hitList({{p.s, 6}, {p.c, 9}}));
    QVERIFY(list == hitList({{p.c, 9}, {p.s, 6}}));
    list.clear();
    QVERIFY(list.isEmpty());
    QVERIFY(!list.hasNonZero());
    list.add(p.b, 0);
    QVERIFY(!list.hasNonZero());
}

void TestHitCounts::renameCategory()
{
    const HitTestPhylum &p = hitPhylum();
    HitCountList list = hitList({{p.a, 3}, {p.c, 2}});
    list.renameCategory(p.a, p.b);
    QCOMPARE(listText(list), QStringLiteral("B=3 C=2"));
    list.renameCategory(p.c, p.b);
    QCOMPARE(listText(list), QStringLiteral("B=5"));
    list.renameCategory(p.s, p.b);
    list.renameCategory(p.b, p.b);
    QCOMPARE(listText(list), QStringLiteral("B=5"));
}

void TestHitCounts::add()
{
    const HitTestPhylum &p = hitPhylum();
    // Into an empty record: a copy, the null category included.
    HitCounts other;
    other.addChildHits(2, 1, p.a);
    other.activeSelfHits = 1;
    HitCounts target;
    target.category = p.b;
    target.add(other);
    QCOMPARE(target, other);
    QCOMPARE(target.category, CategoryRef(nullptr));

    // Into a non-empty record: sums; its own category stays unless null.
    HitCounts more;
    more.addHits(1, 0, 1, 0, p.c);
    target.add(more);
    QCOMPARE(target.category, p.c);
    QCOMPARE(listText(target.mActiveSelfAndChildHits), QStringLiteral("A=2 C=1"));
    QCOMPARE(target.activeSelfHits, qint64(2));
    HitCounts third;
    third.addHits(4, 0, 0, 0, p.b);
    target.add(third);
    QCOMPARE(target.category, p.c);

    // A record of zero counts is empty and adds nothing.
    HitCounts zeros;
    zeros.addHits(0, 0, 5, 5, p.a);
    QVERIFY(zeros.isEmpty());
    const HitCounts before = target;
    target.add(zeros);
    QCOMPARE(target, before);
    QVERIFY(zeros.forCategory(p.a).isEmpty());
}

void TestHitCounts::changeCategory()
{
    const HitTestPhylum &p = hitPhylum();
    HitCounts counts;
    counts.addHits(5, 3, 2, 1, p.a);
    counts.addChildHits(4, 0, p.b);

    // A plain category takes the self hits only.
    HitCounts plain = counts;
    plain.changeCategory(p.s, p.a);
    QCOMPARE(listText(plain.mActiveSelfAndChildHits), QStringLiteral("A=3 B=4 S=2"));
    QCOMPARE(listText(plain.mSleepingSelfAndChildHits), QStringLiteral("A=2 B=0 S=1"));
    QCOMPARE(plain.category, p.s);

    // At most what the old pair holds.
    HitCounts small;
    small.addHits(1, 0, 0, 0, p.a);
    small.activeSelfHits = 4;
    small.changeCategory(p.b, p.a);
    QCOMPARE(listText(small.mActiveSelfAndChildHits), QStringLiteral("B=1"));

    // A category that claims its callees takes every hit of the old one.
    HitCounts claims = counts;
    claims.changeCategory(p.c, p.a);
    QCOMPARE(listText(claims.mActiveSelfAndChildHits), QStringLiteral("C=5 B=4"));
    QCOMPARE(listText(claims.mSleepingSelfAndChildHits), QStringLiteral("C=3 B=0"));
    QCOMPARE(claims.category, p.c);

    // Equal categories: nothing happens.
    HitCounts same = counts;
    same.changeCategory(p.a, p.a);
    QCOMPARE(same, counts);
}

void TestHitCounts::forCategory()
{
    const HitTestPhylum &p = hitPhylum();
    HitCounts counts;
    counts.addHits(5, 0, 2, 1, p.a);
    counts.addChildHits(0, 3, p.b);

    const HitCounts own = counts.forCategory(p.a);
    QCOMPARE(listText(own.mActiveSelfAndChildHits), QStringLiteral("A=5"));
    QVERIFY(own.mSleepingSelfAndChildHits.isEmpty());
    QCOMPARE(own.activeSelfHits, qint64(2));
    QCOMPARE(own.sleepingSelfHits, qint64(1));
    QCOMPARE(own.category, p.a);

    const HitCounts child = counts.forCategory(p.b);
    QVERIFY(child.mActiveSelfAndChildHits.isEmpty());
    QCOMPARE(listText(child.mSleepingSelfAndChildHits), QStringLiteral("B=3"));
    QCOMPARE(child.activeSelfHits, qint64(0));
    QCOMPARE(child.category, p.b);

    const HitCounts none = counts.forCategory(p.c);
    QVERIFY(none.isEmpty());
    QCOMPARE(none.category, CategoryRef(nullptr));
}

void TestHitCounts::builderOperations()
{
    const HitTestPhylum &p = hitPhylum();
    HitCounts source;
    source.addHits(4, 2, 1, 1, p.a);
    source.addChildHits(3, 0, p.b);

    HitCounts folded;
    HitCounts::foldWithSelfHits(folded, source, nullptr);
    QCOMPARE(listText(folded.mActiveSelfAndChildHits), QStringLiteral("nullptr=7"));
    QCOMPARE(listText(folded.mSleepingSelfAndChildHits), QStringLiteral("nullptr=2"));
    QCOMPARE(folded.activeSelfHits, qint64(1));
    HitCounts foldedBare;
    foldedBare.category = p.s;
    HitCounts::foldWithoutSelfHits(foldedBare, source, p.c);
    QCOMPARE(listText(foldedBare.mActiveSelfAndChildHits), QStringLiteral("C=7"));
    QCOMPARE(foldedBare.activeSelfHits, qint64(0));
    QCOMPARE(foldedBare.category, p.s);

    // The source's self hits move from its category to the target's.
    HitCounts merged;
    merged.addHits(1, 0, 0, 0, p.s);
    HitCounts::mergeReattributingSelfHits(merged, source, p.c);
    QCOMPARE(listText(merged.mActiveSelfAndChildHits), QStringLiteral("S=2 A=3 B=3"));
    QCOMPARE(listText(merged.mSleepingSelfAndChildHits), QStringLiteral("S=1 A=1 B=0"));
    QCOMPARE(merged.activeSelfHits, qint64(1));
    HitCounts reattributed;
    reattributed.addHits(2, 0, 0, 0, p.a);
    reattributed.category = nullptr;
    HitCounts::reattributeSelfHits(reattributed, source, p.b);
    QCOMPARE(reattributed.category, p.b);
    QCOMPARE(listText(reattributed.mActiveSelfAndChildHits), QStringLiteral("A=1 B=1"));

    HitCounts lists;
    HitCounts::addLists(lists, source, p.c);
    QCOMPARE(lists.category, p.c);
    QCOMPARE(lists.activeSelfHits, qint64(0));
    HitCounts::addListsSetCategory(lists, source, p.s);
    QCOMPARE(lists.category, p.s);
    QCOMPARE(listText(lists.mActiveSelfAndChildHits), QStringLiteral("A=8 B=6"));

    // Subtracting everything clears the category.
    HitCounts::subtract(lists, source);
    QCOMPARE(lists.category, p.s);
    HitCounts::subtract(lists, source);
    QCOMPARE(lists.totalCount(), qint64(0));
    QCOMPARE(lists.category, CategoryRef(nullptr));

    // An empty source changes nothing.
    const HitCounts before = merged;
    for (auto operation : {&HitCounts::foldWithSelfHits, &HitCounts::foldWithoutSelfHits,
                           &HitCounts::mergeReattributingSelfHits, &HitCounts::reattributeSelfHits,
                           &HitCounts::addLists, &HitCounts::addListsSetCategory, &HitCounts::absorbChildCategories})
        operation(merged, HitCounts(), p.b);
    HitCounts::subtract(merged, HitCounts());
    QCOMPARE(merged, before);

    // The per-window form applies an operation window by window.
    HitCountsRuns targetRuns(4);
    HitCountsRuns sourceRuns(4);
    sourceRuns.at(1) = source;
    sourceRuns.at(3) = source;
    combineHitCounts(targetRuns, sourceRuns, nullptr, &HitCounts::foldWithSelfHits);
    QCOMPARE(targetRuns.valueAt(3), folded);
    QCOMPARE(targetRuns.valueAt(1), folded);
    QVERIFY(targetRuns.valueAt(2).isEmpty());
}

void TestHitCounts::absorbChildCategories()
{
    const HitTestPhylum &p = hitPhylum();
    // The parent's inclusive counts are all under A; its children are in B
    // and C. Up to each child's count moves out of A.
    HitCounts parent;
    parent.addHits(10, 4, 2, 0, p.a);
    HitCounts child;
    child.addChildHits(3, 1, p.b);
    child.addChildHits(1, 0, p.a);
    HitCounts::absorbChildCategories(parent, child, p.a);
    QCOMPARE(listText(parent.mActiveSelfAndChildHits), QStringLiteral("A=7 B=3"));
    QCOMPARE(listText(parent.mSleepingSelfAndChildHits), QStringLiteral("A=3 B=1"));

    // More than the base entry holds: the base pair is renamed whole.
    HitCounts greedy;
    greedy.addChildHits(20, 0, p.c);
    HitCounts::absorbChildCategories(parent, greedy, p.a);
    QCOMPARE(listText(parent.mActiveSelfAndChildHits), QStringLiteral("C=7 B=3"));
    QCOMPARE(parent.category, p.a);
}

void TestHitCounts::timeEvaluations()
{
    const HitTestPhylum &p = hitPhylum();
    HitCountsScaling scaling(&p, 10);
    scaling.setActiveFactor(p.a, 0.5);
    scaling.setSleepingFactor(p.a, 0.25);
    scaling.setSleepingFactor(p.s, 2.0);
    scaling.activeHitsScaleFactor.removeAll(HitCountsScaling::Factor(p.b, 1.0)); // B has no factor: 0

    HitCounts counts;
    counts.addHits(8, 4, 2, 4, p.a); // own category A; sleeping not counted as A time
    counts.addChildHits(6, 0, p.b);
    counts.addChildHits(1, 3, p.s);

    QCOMPARE(counts.categoryTime(p.a, scaling), 4.0);
    QCOMPARE(counts.categoryTime(p.s, scaling), 1.0 + 6.0);
    QCOMPARE(counts.sleepingCategoryTime(p.a, scaling), 1.0);
    QCOMPARE(counts.sleepingCategoryTime(p.s, scaling), 0.0);
    QCOMPARE(counts.scaledCount(p.a, scaling), 5.0);
    QCOMPARE(counts.busyCount(p.s), qint64(4));
    QCOMPARE(counts.busyCount(p.a), qint64(8));

    const double expected[] = {
        (8 - 2) * 0.5 + 0 + 1 + 3 * 2.0, // child: active without self, S's sleeping
        2 * 0.5,                         // self: A does not count sleeping
        8 * 0.5 + 0 + 1 + 3 * 2.0,       // self and child
        (4 - 4) * 0.25,                  // sleeping child: A's sleeping without self
        4 * 0.25,                        // sleeping self
        4 * 0.25,                        // sleeping self and child
        8 * 0.5 + 1 + 4 * 0.25 + 3 * 2.0, // all
    };
    for (int kind = 0; kind < 7; ++kind)
        QCOMPARE(counts.kindTime(kind, scaling), expected[kind]);
    QCOMPARE(counts.kindTime(7, scaling), 0.0);

    // A null own category and an empty scaling give times of 0.
    HitCounts orphan;
    orphan.addChildHits(3, 3, nullptr);
    orphan.category = nullptr;
    for (int kind = 0; kind < 7; ++kind)
        QCOMPARE(orphan.kindTime(kind, HitCountsScaling()), 0.0);
}

void TestHitCounts::activityKindTimesMatchKindTime()
{
    // The one-walk evaluation gives every kind bit for bit as kindTime does,
    // with factors that round, negative self differences, a null own
    // category and categories absent from the scaling.
    const HitTestPhylum &p = hitPhylum();
    HitCountsScaling scaling(&p, 10);
    scaling.setActiveFactor(p.a, 0.1);
    scaling.setSleepingFactor(p.a, 1.0 / 3);
    scaling.setActiveFactor(p.c, 0.7);
    scaling.setSleepingFactor(p.s, 2.0 / 7);
    scaling.activeHitsScaleFactor.removeAll(HitCountsScaling::Factor(p.b, 1.0));

    std::vector<HitCounts> records(5);
    records[0].addHits(8, 4, 2, 4, p.a);
    records[0].addChildHits(6, 0, p.b);
    records[0].addChildHits(1, 3, p.s);
    records[1].addHits(13, 11, 17, 5, p.s); // self above the pair
    records[1].addChildHits(3, 9, p.c);
    records[1].addChildHits(7, 1, nullptr);
    records[2].addChildHits(5, 5, nullptr);
    records[2].activeSelfHits = 3;
    records[3].addHits(9, 2, 9, 2, p.c);
    records[3].addChildHits(1, 1, p.a);
    records[3].addChildHits(2, 2, p.b);
    for (std::size_t r = 0; r < records.size(); ++r) {
        double times[6];
        records[r].activityKindTimes(scaling, times);
        for (int kind = 0; kind < 6; ++kind) {
            const double expected = records[r].kindTime(kind, scaling);
            QVERIFY2(std::memcmp(&times[kind], &expected, sizeof expected) == 0,
                     qPrintable(QStringLiteral("record %1 kind %2: %3 against %4")
                                    .arg(r)
                                    .arg(kind)
                                    .arg(times[kind], 0, 'g', 17)
                                    .arg(expected, 0, 'g', 17)));
        }
    }
}

void TestHitCounts::binShares()
{
    const HitTestPhylum &p = hitPhylum();
    HitCountsScaling scaling(&p, 10);
    scaling.setActiveFactor(p.b, 0.5);
    const CategoryRef sleeping = p.s;

    HitCounts counts;
    counts.addHits(4, 2, 1, 2, p.a);
    counts.addChildHits(2, 1, p.b);
    counts.addChildHits(0, 0, p.c);
    const QMap<CategoryRef, float> all = counts.binShares(scaling, sleeping);
    // Sleeping hits of categories that do not count them go to the sleeping
    // category; pairs of 0 make no entry.
    const QMap<CategoryRef, float> expectedAll{{p.a, 4.0f}, {p.b, 1.0f}, {p.s, 3.0f}};
    QCOMPARE(all, expectedAll);
    const QMap<CategoryRef, float> self = counts.selfBinShares(scaling, sleeping);
    const QMap<CategoryRef, float> expectedSelf{{p.a, 1.0f}, {p.s, 2.0f}};
    QCOMPARE(self, expectedSelf);

    // A node of a category that claims its callees owns every share.
    HitCounts claims;
    claims.addHits(1, 1, 1, 1, p.c);
    claims.addChildHits(2, 2, p.b);
    const QMap<CategoryRef, float> owned{{p.c, 1.0f + 1.0f + 1.0f + 2.0f}};
    QCOMPARE(claims.binShares(scaling, sleeping), owned);
    QCOMPARE(claims.selfBinShares(scaling, sleeping), owned);
}

CORVETH_TEST_GUILESS_MAIN(TestHitCounts)
#include "tst_hitcounts.moc"
