/*
 * Replays hides and shows on a HiddenRangeTree and compares the merged ranges and positions it
 * reports with expected ones. Short scripted edits cover how ranges join and split, a fixed layout
 * covers the mapping between logical and visual positions, and spans of billions of sections cover
 * cost and 64-bit arithmetic. The last test makes random edits to the tree and to a std::set of
 * hidden sections side by side, then compares them section by section. The scripted and random
 * tests check the tree's invariants after each edit, so a failure points at the edit that caused
 * it.
 */
#include "libs/util-gui/hiddenrangetree.h"

#include "tests/support/testmain.h"

#include <QRandomGenerator>
#include <QTest>

#include <set>

namespace {

using Ranges = QVector<HiddenRangeTree::Range>;

// The second number of a pair is a length, not a last section: sections 10 to 19 are { 10, 10 }.
Ranges rangesOf(std::initializer_list<std::pair<qint64, qint64>> list)
{
    Ranges result;
    for (const auto &p : list)
        result.append({ p.first, p.second });
    return result;
}

} // namespace

class TestHiddenRangeTree : public QObject
{
    Q_OBJECT

private slots:
    void hideAndShowMerge_data()
    {
        // Both ends of H and S are included, so H2,4 hides 2, 3 and 4 and reads 2+3.
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QString>("expected");
        // ops: h a | H a b | s a | S a b; expected: start+length ...
        QTest::newRow("adjacent singles merge") << "h5 h7 h6" << "5+3";
        QTest::newRow("range over a single") << "h3 H2,4" << "2+3";
        QTest::newRow("split by show") << "H3,9 s6" << "3+3 7+3";
        QTest::newRow("show the only section") << "h4 s4" << "";
        QTest::newRow("bridge two ranges") << "H1,3 H7,9 H4,6" << "1+9";
        // 3 to 10 swallows 4-5 and 8-9 and touches 1-2, giving 1 to 10. Section 11 stays visible
        // and keeps 12-14 apart.
        QTest::newRow("overlap several") << "H1,2 H4,5 H8,9 H12,14 H3,10" << "1+10 12+3";
        QTest::newRow("overlap left edge only") << "H5,9 H2,6" << "2+8";
        QTest::newRow("touching after") << "H5,9 H2,4" << "2+8";
        QTest::newRow("inside an existing range") << "H1,20 H5,6" << "1+20";
        // Cuts 1-3 down to 1, drops 5-7 whole and cuts 9-11 down to 11.
        QTest::newRow("show across ranges") << "H1,3 H5,7 H9,11 S2,10" << "1+1 11+1";
        QTest::newRow("show inside one range") << "H1,20 S5,6" << "1+4 7+14";
        QTest::newRow("show nothing hidden") << "H1,3 S5,9" << "1+3";
        QTest::newRow("start and end of a range") << "H3,6 s3 s6" << "4+2";
    }

    void hideAndShowMerge()
    {
        QFETCH(QString, ops);
        QFETCH(QString, expected);
        HiddenRangeTree tree;
        for (const QString &op : ops.split(' ', Qt::SkipEmptyParts)) {
            const QStringList args = op.mid(1).split(',');
            const qint64 a = args.at(0).toLongLong();
            // The single-section ops have no second argument; value() then yields a default string
            // where at() would be out of range.
            const qint64 b = args.value(1).toLongLong();
            switch (op.at(0).toLatin1()) {
            case 'h': tree.hide(a); break;
            case 'H': tree.hideRange(a, b); break;
            case 's': tree.show(a); break;
            case 'S': tree.showRange(a, b); break;
            }
            QVERIFY(tree.checkInvariants());
        }
        QStringList got;
        for (const auto &r : tree.ranges())
            got << QString("%1+%2").arg(r.start).arg(r.length);
        QCOMPARE(got.join(' '), expected);
    }

    void positions()
    {
        HiddenRangeTree tree;
        tree.hideRange(3, 9);
        // A hidden section takes the position of the next visible one: only 0, 1 and 2 are visible
        // before 8, so both 8 and 10 map to 3.
        QCOMPARE(tree.visualFromLogical(8), qint64(3));
        QCOMPARE(tree.visualFromLogical(10), qint64(3));
        tree.show(6);
        QCOMPARE(tree.visualFromLogical(10), qint64(4));
        // The visible sections now run 0, 1, 2, 6, 10.
        QCOMPARE(tree.logicalFromVisual(3), qint64(6));
        QCOMPARE(tree.logicalFromVisual(2), qint64(2));
        QCOMPARE(tree.logicalFromVisual(4), qint64(10));
        QVERIFY(tree.isRangeHidden(3, 5));
        QVERIFY(!tree.isRangeHidden(3, 6));
        QVERIFY(tree.isHidden(9) && !tree.isHidden(6) && !tree.isHidden(10));
    }

    // Spans of billions of sections cost a few tree operations, not one per
    // section (a loop over the span would not finish).
    void hugeSpans()
    {
        HiddenRangeTree tree;
        const qint64 billion = 1000000000LL;
        tree.hideRange(10, 5 * billion);
        tree.hideRange(6 * billion, 9 * billion);
        tree.hideRange(2 * billion, 7 * billion); // merges both
        // Sections 10 to 9 billion, both included, hence the length 9 billion - 10 + 1.
        QCOMPARE(tree.ranges(), rangesOf({ { 10, 9 * billion - 9 } }));
        tree.showRange(3 * billion, 4 * billion);
        QCOMPARE(tree.ranges(), rangesOf({ { 10, 3 * billion - 10 }, { 4 * billion + 1, 5 * billion } }));
        // Visible before it: 10 sections at the start, a billion and one in the gap, and 4 after
        // the last range.
        QCOMPARE(tree.visualFromLogical(9 * billion + 5), qint64(billion + 15));
        QCOMPARE(tree.logicalFromVisual(10), qint64(3 * billion));
        QVERIFY(tree.checkInvariants());
    }

    // Random hides and shows against a plain set of hidden sections.
    void randomAgainstModel()
    {
        HiddenRangeTree tree;
        std::set<qint64> model;
        // The fixed seed repeats the same edits on every run, so a failing step can be reproduced.
        QRandomGenerator random(42);
        const qint64 size = 400;
        for (int step = 0; step < 3000; ++step) {
            const qint64 a = random.bounded(int(size));
            const qint64 b = std::min(size - 1, a + random.bounded(12));
            const int op = random.bounded(4);
            if (op == 0) {
                tree.hide(a);
                model.insert(a);
            } else if (op == 1) {
                tree.show(a);
                model.erase(a);
            } else if (op == 2) {
                tree.hideRange(a, b);
                for (qint64 i = a; i <= b; ++i)
                    model.insert(i);
            } else {
                tree.showRange(a, b);
                for (qint64 i = a; i <= b; ++i)
                    model.erase(i);
            }
            QVERIFY(tree.checkInvariants());
        }
        // Counts the visible sections below x, which is the visual position x must have if it is
        // visible.
        qint64 visible = 0;
        for (qint64 x = 0; x < size; ++x) {
            const bool hidden = model.count(x);
            QCOMPARE(tree.isHidden(x), hidden);
            if (!hidden) {
                QCOMPARE(tree.visualFromLogical(x), visible);
                QCOMPARE(tree.logicalFromVisual(visible), x);
                ++visible;
            }
        }
    }
};

CORVETH_TEST_APPLESS_MAIN(TestHiddenRangeTree)
#include "tst_hiddenrangetree.moc"
