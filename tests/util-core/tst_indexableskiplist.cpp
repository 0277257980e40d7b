// The indexable skip list against a plain vector: positions after appends
// and erasures, weights, and copies that detach.

#include "libs/util/qindexableskiplist.h"
#include "testmain.h"

#include <QRandomGenerator>
#include <QTest>

#include <vector>

class TestIndexableSkipList : public QObject
{
    Q_OBJECT

private slots:
    void positionsFollowAppendsAndErasures();
    void weights();
    void copiesDetach();
};

typedef QIndexableSkipList<int> IntSkipList;

void TestIndexableSkipList::positionsFollowAppendsAndErasures()
{
    IntSkipList list;
    std::vector<IntSkipList::iterator> model;
    QRandomGenerator random(7);
    int next = 0;
    // Enough elements for several levels; erasures at random places keep
    // every remaining element's index in step with the model.
    for (int round = 0; round < 3000; ++round) {
        if (model.empty() || random.bounded(3) != 0) {
            model.push_back(list.append(next++));
        } else {
            const int at = int(random.bounded(quint32(model.size())));
            list.erase(model[size_t(at)]);
            model.erase(model.begin() + at);
        }
    }
    QCOMPARE(list.size(), int(model.size()));
    for (size_t i = 0; i < model.size(); ++i) {
        QCOMPARE(list.indexOf(model[i]), int(i));
        QCOMPARE(list.at(int(i)), *model[i]);
    }
    int walked = 0;
    for (IntSkipList::const_iterator it = list.constBegin(); it != list.constEnd(); ++it)
        QCOMPARE(*it, *model[size_t(walked++)]);
    QCOMPARE(walked, list.size());
    QCOMPARE(list.indexOf(list.constEnd()), list.size());

    // Erasing everything leaves an empty list that still appends.
    for (IntSkipList::iterator it : model)
        list.erase(it);
    QVERIFY(list.isEmpty());
    IntSkipList::iterator again = list.append(5);
    QCOMPARE(list.indexOf(again), 0);
}

void TestIndexableSkipList::weights()
{
    IntSkipList list;
    IntSkipList::iterator a = list.append(1, 3);
    IntSkipList::iterator b = list.append(2, 2);
    IntSkipList::iterator c = list.append(3, 1);
    QCOMPARE(list.totalWeight(), 6);
    QCOMPARE(list.indexOf(b), 3);
    QCOMPARE(list.indexOf(c), 5);
    list.erase(a);
    QCOMPARE(list.indexOf(b), 0);
    QCOMPARE(list.indexOf(c), 2);
    QCOMPARE(list.totalWeight(), 3);
}

void TestIndexableSkipList::copiesDetach()
{
    IntSkipList list;
    for (int i = 0; i < 100; ++i)
        list.append(i);
    IntSkipList copy = list;
    QVERIFY(list.isShared());
    QVERIFY(copy.detach());
    QVERIFY(!copy.detach());
    copy.append(100);
    QCOMPARE(list.size(), 100);
    QCOMPARE(copy.size(), 101);
    for (int i = 0; i < 100; ++i)
        QCOMPARE(copy.at(i), list.at(i));
    // Iterating a shared copy is not disturbed by changes to the original.
    IntSkipList shared = list;
    list.append(7);
    int count = 0;
    for (int value : shared)
        QCOMPARE(value, count++);
    QCOMPARE(count, 100);
}

CORVETH_TEST_GUILESS_MAIN(TestIndexableSkipList)
#include "tst_indexableskiplist.moc"
