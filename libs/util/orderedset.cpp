#include "libs/util/orderedset.h"

#include <QRandomGenerator>

#include <cstdlib>
#include <new>

QOrderedSetData QOrderedSetData::shared_null = {
    &shared_null,
    {&shared_null, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
     nullptr, nullptr},
    Q_BASIC_ATOMIC_INITIALIZER(1),
    0, 0, 0,
    false, true, false, 0};

QOrderedSetData *QOrderedSetData::createData()
{
    return createData(0);
}

QOrderedSetData *QOrderedSetData::createData(int alignment)
{
    QOrderedSetData *d = new QOrderedSetData;
    d->backward = d;
    d->forward[0] = d;
    for (int i = 1; i <= LastLevel; ++i)
        d->forward[i] = nullptr;
    d->ref.storeRelaxed(1);
    d->topLevel = 0;
    d->size = 0;
    d->randomBits = 0;
    d->insertInOrder = false;
    d->sharable = true;
    d->strictAlignment = alignment > 8;
    d->reserved = 0;
    return d;
}

void QOrderedSetData::continueFreeData(int offset)
{
    Node *e = endNode();
    Node *cur = e->forward[0];
    while (cur != e) {
        Node *next = cur->forward[0];
        void *block = reinterpret_cast<char *>(cur) - offset;
        if (strictAlignment)
            qFreeAligned(block);
        else
            ::free(block);
        cur = next;
    }
    delete this;
}

QOrderedSetData::Node *QOrderedSetData::node_create(Node *update[], int offset)
{
    return node_create(update, offset, 0);
}

QOrderedSetData::Node *QOrderedSetData::node_create(Node *update[], int offset, int alignment)
{
    int level = 0;
    uint mask = (1u << Sparseness) - 1;
    while ((randomBits & mask) == mask && level < LastLevel) {
        ++level;
        mask <<= Sparseness;
    }

    if (level > topLevel) {
        Node *e = endNode();
        level = ++topLevel;
        e->forward[level] = e;
        update[level] = e;
    }

    ++randomBits;
    if (level == 3 && !insertInOrder)
        randomBits = QRandomGenerator::global()->generate();

    const size_t bytes = size_t(offset) + sizeof(Node) + size_t(level) * sizeof(Node *);
    void *block = strictAlignment ? qMallocAligned(bytes, size_t(alignment)) : ::malloc(bytes);
    if (!block)
        qBadAlloc();

    Node *node = reinterpret_cast<Node *>(reinterpret_cast<char *>(block) + offset);
    node->backward = update[0];
    update[0]->forward[0]->backward = node;
    for (int i = level; i >= 0; --i) {
        node->forward[i] = update[i]->forward[i];
        update[i]->forward[i] = node;
        update[i] = node;
    }
    ++size;
    return node;
}

void QOrderedSetData::node_delete(Node *update[], int offset, Node *node)
{
    node->forward[0]->backward = node->backward;
    for (int i = 0; i <= topLevel; ++i) {
        if (update[i]->forward[i] != node)
            break;
        update[i]->forward[i] = node->forward[i];
    }
    --size;
    void *block = reinterpret_cast<char *>(node) - offset;
    if (strictAlignment)
        qFreeAligned(block);
    else
        ::free(block);
}
