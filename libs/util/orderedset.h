#pragma once

#include "libs/util/kyrutil_global.h"

#include <QAtomicInt>

// The untyped storage of an ordered set container: a skip list of nodes in
// key order. The typed container searches, compares keys, copies payloads
// and manages the reference count; this only allocates and links nodes,
// picks their levels and frees them.
//
// The header doubles as the end marker: its first two fields have the layout
// of a node, so it stands in any link as the node after the last one. The
// container's payload lies immediately before each node (`offset` bytes).
struct KYR_UTIL_EXPORT QOrderedSetData
{
    struct Node
    {
        Node *backward;
        Node *forward[1]; // as many as the node's level plus one
    };

    enum { LastLevel = 11, Sparseness = 3 };

    QOrderedSetData *backward;
    QOrderedSetData *forward[QOrderedSetData::LastLevel + 1];
    QBasicAtomicInt ref;
    int topLevel;
    int size;
    uint randomBits;
    uint insertInOrder : 1;
    uint sharable : 1;
    uint strictAlignment : 1;
    uint reserved : 29;

    static QOrderedSetData *createData();
    static QOrderedSetData *createData(int alignment);
    void continueFreeData(int offset);
    Node *node_create(Node *update[], int offset);
    Node *node_create(Node *update[], int offset, int alignment);
    void node_delete(Node *update[], int offset, Node *node);

    Node *endNode() { return reinterpret_cast<Node *>(this); }

    static QOrderedSetData shared_null;
};
