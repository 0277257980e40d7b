#include "libs/util/orderedset.h"
#include "testmain.h"

#include <QTest>
#include <QRandomGenerator>

#include <algorithm>
#include <vector>

using Node = QOrderedSetData::Node;

// A minimal typed set of ints over the storage, as a container would use
// it: 8 bytes of payload in front of every node.
namespace {

constexpr int Offset = 8;

int &keyOf(Node *node)
{
    return *reinterpret_cast<int *>(reinterpret_cast<char *>(node) - Offset);
}

// Fills `update` with the nodes after which `key` belongs on every level
// and returns the first node not less than the key (or the end).
Node *findUpdate(QOrderedSetData *d, int key, Node *update[])
{
    Node *e = d->endNode();
    Node *cur = e;
    Node *next = e;
    for (int i = d->topLevel; i >= 0; --i) {
        while ((next = cur->forward[i]) != e && keyOf(next) < key)
            cur = next;
        update[i] = cur;
    }
    return next;
}

Node *insertKey(QOrderedSetData *d, int key, int alignment = 0)
{
    Node *update[QOrderedSetData::LastLevel + 1];
    findUpdate(d, key, update);
    Node *node = d->node_create(update, Offset, alignment);
    keyOf(node) = key;
    return node;
}

bool eraseKey(QOrderedSetData *d, int key)
{
    Node *update[QOrderedSetData::LastLevel + 1];
    Node *node = findUpdate(d, key, update);
    if (node == d->endNode() || keyOf(node) != key)
        return false;
    d->node_delete(update, Offset, node);
    return true;
}

bool containsKey(QOrderedSetData *d, int key)
{
    Node *update[QOrderedSetData::LastLevel + 1];
    Node *node = findUpdate(d, key, update);
    return node != d->endNode() && keyOf(node) == key;
}

// Level 0 holds every node in order with matching back links; each higher
// level is an ordered sub-list ending at the header.
QString checkStructure(QOrderedSetData *d)
{
    Node *e = d->endNode();
    Node *prev = e;
    int count = 0;
    for (Node *cur = e->forward[0]; cur != e; cur = cur->forward[0]) {
        if (cur->backward != prev)
            return QStringLiteral("bad back link at %1").arg(keyOf(cur));
        if (prev != e && keyOf(prev) >= keyOf(cur))
            return QStringLiteral("level 0 out of order at %1").arg(keyOf(cur));
        prev = cur;
        if (++count > d->size)
            return QStringLiteral("more nodes than the count");
    }
    if (reinterpret_cast<Node *>(d->backward) != prev)
        return QStringLiteral("header back link is not the last node");
    if (count != d->size)
        return QStringLiteral("count %1, size %2").arg(count).arg(d->size);
    for (int level = 1; level <= d->topLevel; ++level) {
        Node *last = e;
        int steps = 0;
        for (Node *cur = e->forward[level]; cur != e; cur = cur->forward[level]) {
            if (!cur || ++steps > count)
                return QStringLiteral("level %1 does not end at the header").arg(level);
            if (last != e && keyOf(last) >= keyOf(cur))
                return QStringLiteral("level %1 out of order").arg(level);
            last = cur;
        }
    }
    return QString();
}

} // namespace

class tst_OrderedSet : public QObject
{
    Q_OBJECT

private slots:
    void sharedNull();
    void newHeader();
    void levelChoice();
    void inOrderNeverDrawsRandom();
    void levelThreeRedraws();
    void deleteOnlyNode();
    void insertAndDeleteMany();
    void strictAlignment();
};

void tst_OrderedSet::sharedNull()
{
    QOrderedSetData &n = QOrderedSetData::shared_null;
    QCOMPARE(n.backward, &n);
    QCOMPARE(n.forward[0], &n);
    for (int i = 1; i <= QOrderedSetData::LastLevel; ++i)
        QVERIFY(!n.forward[i]);
    QCOMPARE(n.ref.loadRelaxed(), 1);
    QCOMPARE(n.topLevel, 0);
    QCOMPARE(n.size, 0);
    QCOMPARE(n.randomBits, 0u);
    QVERIFY(n.sharable);
    QVERIFY(!n.insertInOrder);
    QVERIFY(!n.strictAlignment);
}

void tst_OrderedSet::newHeader()
{
    QOrderedSetData *d = QOrderedSetData::createData();
    QCOMPARE(d->backward, d);
    QCOMPARE(d->forward[0], d);
    QCOMPARE(d->ref.loadRelaxed(), 1);
    QCOMPARE(d->size, 0);
    QCOMPARE(d->topLevel, 0);
    QVERIFY(d->sharable);
    QVERIFY(!d->insertInOrder);
    QVERIFY(!d->strictAlignment);
    QVERIFY(checkStructure(d).isEmpty());
    d->continueFreeData(Offset); // frees the header only
}

void tst_OrderedSet::levelChoice()
{
    QOrderedSetData *d = QOrderedSetData::createData();
    d->insertInOrder = true;

    // Level bits 0: level 0; the header's level-1 link stays unused.
    Node *first = insertKey(d, 10);
    QCOMPARE(d->topLevel, 0);
    QVERIFY(!d->forward[1]);
    QCOMPARE(d->randomBits, 1u);

    // Three low bits set: one level up, and the top level grows with it.
    d->randomBits = 7;
    Node *second = insertKey(d, 20);
    QCOMPARE(d->topLevel, 1);
    QCOMPARE(d->endNode()->forward[1], second);
    QCOMPARE(second->forward[1], d->endNode());
    QCOMPARE(d->randomBits, 8u);

    // All bits set asks for the highest level, but the top level grows by
    // one at a time.
    d->randomBits = 0x3fffffff;
    Node *third = insertKey(d, 30);
    QCOMPARE(d->topLevel, 2);
    QCOMPARE(d->endNode()->forward[2], third);
    QCOMPARE(second->forward[1], third);
    QCOMPARE(first->forward[0], second);
    QVERIFY(checkStructure(d).isEmpty());
    d->continueFreeData(Offset);
}

void tst_OrderedSet::inOrderNeverDrawsRandom()
{
    QOrderedSetData *d = QOrderedSetData::createData();
    d->insertInOrder = true;
    // In key order, reusing `update` from node to node as a copy does.
    Node *update[QOrderedSetData::LastLevel + 1];
    for (int i = 0; i <= QOrderedSetData::LastLevel; ++i)
        update[i] = d->endNode();
    for (int k = 0; k < 1000; ++k) {
        Node *node = d->node_create(update, Offset);
        keyOf(node) = k;
    }
    // The level bits only counted: no random value was drawn.
    QCOMPARE(d->randomBits, 1000u);
    QCOMPARE(d->size, 1000);
    QVERIFY(d->topLevel >= 2);
    const QString problem = checkStructure(d);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    for (int k = 0; k < 1000; k += 37)
        QVERIFY(containsKey(d, k));
    QVERIFY(!containsKey(d, 1000));
    d->continueFreeData(Offset);
}

void tst_OrderedSet::levelThreeRedraws()
{
    QOrderedSetData *d = QOrderedSetData::createData();
    // Grow the top level to 2 first so that a level-3 node can be made.
    d->insertInOrder = true;
    d->randomBits = 7;
    insertKey(d, 1);
    d->randomBits = 0x3f;
    insertKey(d, 2);
    QCOMPARE(d->topLevel, 2);

    d->insertInOrder = false;
    // Level 2 only counts up.
    d->randomBits = 0x3f;
    insertKey(d, 3);
    QCOMPARE(d->randomBits, 0x40u);
    // Level 3 draws fresh bits (a draw equal to the counter is a 2^-32 chance
    // per node; over several nodes it cannot happen by accident).
    int redrawn = 0;
    for (int k = 0; k < 8; ++k) {
        d->randomBits = 0x1ff;
        insertKey(d, 10 + k);
        if (d->randomBits != 0x200u)
            ++redrawn;
    }
    QVERIFY(redrawn >= 7);
    QCOMPARE(d->topLevel, 3);
    QVERIFY(checkStructure(d).isEmpty());
    d->continueFreeData(Offset);
}

void tst_OrderedSet::deleteOnlyNode()
{
    QOrderedSetData *d = QOrderedSetData::createData();
    d->randomBits = 7; // a level-1 node, so that two levels must be unlinked
    insertKey(d, 5);
    QCOMPARE(d->size, 1);
    QVERIFY(eraseKey(d, 5));
    QCOMPARE(d->size, 0);
    QCOMPARE(d->backward, d);
    QCOMPARE(d->forward[0], d);
    QCOMPARE(d->forward[1], d);
    QVERIFY(checkStructure(d).isEmpty());
    d->continueFreeData(Offset);
}

void tst_OrderedSet::insertAndDeleteMany()
{
    QOrderedSetData *d = QOrderedSetData::createData();
    std::vector<int> keys(3000);
    for (int i = 0; i < int(keys.size()); ++i)
        keys[i] = i * 3;
    QRandomGenerator generator(42);
    std::shuffle(keys.begin(), keys.end(), generator);
    for (int key : keys)
        insertKey(d, key);
    QString problem = checkStructure(d);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(d->size, 3000);

    std::shuffle(keys.begin(), keys.end(), generator);
    for (int i = 0; i < 2000; ++i)
        QVERIFY(eraseKey(d, keys[i]));
    QVERIFY(!eraseKey(d, keys[0]));
    problem = checkStructure(d);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(d->size, 1000);
    for (int i = 0; i < 3000; i += 7)
        QCOMPARE(containsKey(d, keys[i]), i >= 2000);
    // Frees the remaining nodes and the header.
    d->continueFreeData(Offset);
}

void tst_OrderedSet::strictAlignment()
{
    QOrderedSetData *plain = QOrderedSetData::createData(8);
    QVERIFY(!plain->strictAlignment);
    plain->continueFreeData(Offset);

    QOrderedSetData *sixteen = QOrderedSetData::createData(16);
    QVERIFY(sixteen->strictAlignment);
    sixteen->continueFreeData(Offset);

    QOrderedSetData *d = QOrderedSetData::createData(64);
    QVERIFY(d->strictAlignment);
    for (int k = 0; k < 200; ++k) {
        Node *node = insertKey(d, (k * 7919) % 200, 64);
        // The payload, at the start of the block, sits on the alignment.
        QCOMPARE(quintptr(&keyOf(node)) % 64, quintptr(0));
    }
    for (int k = 0; k < 100; ++k)
        QVERIFY(eraseKey(d, k * 2));
    QVERIFY(checkStructure(d).isEmpty());
    // The aligned blocks go back through the aligned free (a plain free of
    // them would abort).
    d->continueFreeData(Offset);
}

CORVETH_TEST_GUILESS_MAIN(tst_OrderedSet)
#include "tst_orderedset.moc"
