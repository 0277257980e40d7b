#pragma once

// The hidden sections of one header of the cell table, kept as disjoint,
// never touching ranges in a balanced search tree ordered by range start.
// Every node also records how many hidden sections lie in its subtrees, so
// that a section index and its visual position (the number of visible
// sections before it) convert into each other in logarithmic time, however
// many sections the header has. Hiding or showing any contiguous run trims
// and merges whole ranges; it never visits the run's sections one by one.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QPair>
#include <QVector>
#include <QtGlobal>

class KYR_UTIL_GUI_EXPORT HiddenRangeTree
{
public:
    struct Range
    {
        qint64 start = 0;
        qint64 length = 0;
        bool operator==(const Range &other) const { return start == other.start && length == other.length; }
    };

    HiddenRangeTree() = default;
    ~HiddenRangeTree();
    Q_DISABLE_COPY(HiddenRangeTree)

    // The range containing a; without exactOnly, when none does, the range
    // that ends right before a or starts right after it, else a neighbour.
    // Null when the tree is empty (or, with exactOnly, when a is visible).
    const Range *find(qint64 a, bool exactOnly) const;

    bool isHidden(qint64 a) const { return find(a, true) != nullptr; }
    // True when a ... b lie in one hidden range.
    bool isRangeHidden(qint64 a, qint64 b) const;

    void hide(qint64 a) { hideRange(a, a); }
    void hideRange(qint64 from, qint64 to);
    void show(qint64 a) { showRange(a, a); }
    void showRange(qint64 from, qint64 to);

    // The section that is the v-th visible one, counting from 0.
    qint64 logicalFromVisual(qint64 v) const;
    // The number of visible sections before section x; a hidden section
    // gets the position of the first section of its range.
    qint64 visualFromLogical(qint64 x) const;

    void clear();
    bool isEmpty() const { return m_root == nullptr; }

    // The ranges in increasing order.
    QVector<Range> ranges() const;
    // True when every node's subtree sums are exact, the order and the
    // balance rules hold and no two ranges touch.
    bool checkInvariants() const;

private:
    struct Node;
    static void freeTree(Node *node);
    static qint64 total(const Node *node);
    static void refresh(Node *node);
    static void split(Node *node, qint64 key, Node *&less, Node *&rest);
    static Node *merge(Node *left, Node *right);
    static Node *lastNode(Node *node);
    static Node *detachLast(Node *&tree);
    Node *makeNode(qint64 start, qint64 length);

    Node *m_root = nullptr;
    quint32 m_seed = 0x9e3779b9u;
};
