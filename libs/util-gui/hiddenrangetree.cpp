/*
 * Keeps hidden runs as nodes of a treap and translates between section indexes and visible
 * positions. hideRange() and showRange() take the same path: split() cuts the tree at the run's
 * edges, the pieces inside are dropped or trimmed, and merge() joins what remains with at most one
 * new node. Lookups walk down from the root and add up the hidden counts they pass. refresh() has
 * to run from the bottom up after relinking, since it relies on the children's stored sums.
 */
#include "libs/util-gui/hiddenrangetree.h"

#include <algorithm>
#include <functional>
#include <limits>

// A treap: ordered by start, heap-ordered by a pseudo-random priority, which
// keeps the expected depth logarithmic. Split and merge keep the sums exact.
struct HiddenRangeTree::Node
{
    Range range;
    qint64 leftHidden = 0;
    qint64 rightHidden = 0;
    quint32 priority = 0;
    Node *left = nullptr;
    Node *right = nullptr;
};

HiddenRangeTree::~HiddenRangeTree()
{
    clear();
}

void HiddenRangeTree::clear()
{
    freeTree(m_root);
    m_root = nullptr;
}

void HiddenRangeTree::freeTree(Node *node)
{
    // Recursion covers left subtrees only, while the loop follows the right links, which are read
    // before their node is deleted.
    while (node) {
        freeTree(node->left);
        Node *right = node->right;
        delete node;
        node = right;
    }
}

qint64 HiddenRangeTree::total(const Node *node)
{
    // Takes constant time from the stored sums, so the result is exact only while the node's own
    // sums are.
    return node ? node->leftHidden + node->range.length + node->rightHidden : 0;
}

void HiddenRangeTree::refresh(Node *node)
{
    node->leftHidden = total(node->left);
    node->rightHidden = total(node->right);
}

// The new node's sums stay 0, which is right for a node without children. The seed starts nonzero,
// and xorshift never turns a nonzero value into 0. clear() leaves the seed where it is, so a
// cleared tree goes on with new priorities.
HiddenRangeTree::Node *HiddenRangeTree::makeNode(qint64 start, qint64 length)
{
    // xorshift32: deterministic, so equal histories give equal trees.
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    Node *node = new Node;
    node->range = { start, length };
    node->priority = m_seed;
    return node;
}

// less: the nodes whose start is below key; rest: the others.
void HiddenRangeTree::split(Node *node, qint64 key, Node *&less, Node *&rest)
{
    if (!node) {
        less = rest = nullptr;
        return;
    }
    if (node->range.start < key) {
        // The link goes in by value as the subtree to cut and by reference as the place for its
        // lower part, so that part is hung back without a parent pointer. With key 5 and starts 2,
        // 5 and 9, only 2 ends up in less.
        split(node->right, key, node->right, rest);
        less = node;
    } else {
        split(node->left, key, less, node->left);
        rest = node;
    }
    refresh(node);
}

HiddenRangeTree::Node *HiddenRangeTree::merge(Node *left, Node *right)
{
    if (!left)
        return right;
    if (!right)
        return left;
    // Every start in left must lie below every start in right, as only priorities are compared
    // here. The larger priority becomes the root; on a tie it is the right tree's node.
    if (left->priority > right->priority) {
        left->right = merge(left->right, right);
        refresh(left);
        return left;
    }
    right->left = merge(left, right->left);
    refresh(right);
    return right;
}

HiddenRangeTree::Node *HiddenRangeTree::lastNode(Node *node)
{
    while (node && node->right)
        node = node->right;
    return node;
}

// Takes the last node out of the tree and returns it (null for an empty tree).
HiddenRangeTree::Node *HiddenRangeTree::detachLast(Node *&tree)
{
    if (!tree)
        return nullptr;
    if (!tree->right) {
        Node *last = tree;
        // tree is the parent's own link or the caller's root, so this assignment unlinks the node
        // and moves its left subtree up into its place.
        tree = tree->left;
        last->left = nullptr;
        refresh(last);
        return last;
    }
    Node *last = detachLast(tree->right);
    refresh(tree);
    return last;
}

const HiddenRangeTree::Range *HiddenRangeTree::find(qint64 a, bool exactOnly) const
{
    const Node *neighbour = nullptr;
    // Ends as the deepest node visited, the fallback when no range contains or touches a.
    const Node *last = nullptr;
    for (const Node *node = m_root; node;) {
        last = node;
        const qint64 s = node->range.start;
        const qint64 l = node->range.length;
        if (a < s) {
            // Ranges on both sides can touch a: with 2..4 and 6..7 hidden, section 5 touches each,
            // and the one met later on the way down is returned.
            if (s == a + 1)
                neighbour = node;
            node = node->left;
        } else if (a < s + l) {
            return &node->range;
        } else {
            if (a == s + l)
                neighbour = node;
            node = node->right;
        }
    }
    if (exactOnly)
        return nullptr;
    return neighbour ? &neighbour->range : (last ? &last->range : nullptr);
}

bool HiddenRangeTree::isRangeHidden(qint64 a, qint64 b) const
{
    // Since ranges never touch, an unbroken hidden run lies in a single range, and one lookup of a
    // decides for b too.
    const Range *range = find(a, true);
    return range && b < range->start + range->length;
}

void HiddenRangeTree::hideRange(qint64 from, qint64 to)
{
    if (to < from)
        return;
    Node *less = nullptr;
    Node *rest = nullptr;
    split(m_root, from, less, rest);
    // A range that starts before the run and reaches it (or ends right
    // before it) is absorbed.
    if (Node *prev = lastNode(less); prev && prev->range.start + prev->range.length >= from) {
        prev = detachLast(less);
        from = prev->range.start;
        to = std::max(to, prev->range.start + prev->range.length - 1);
        delete prev;
    }
    // So is every range that starts inside the run or right after it.
    Node *inside = nullptr;
    Node *after = nullptr;
    split(rest, to == std::numeric_limits<qint64>::max() ? to : to + 2, inside, after);
    // The last range inside has the furthest end, so it alone can push to outward.
    if (Node *tail = lastNode(inside))
        to = std::max(to, tail->range.start + tail->range.length - 1);
    freeTree(inside);
    m_root = merge(merge(less, makeNode(from, to - from + 1)), after);
}

void HiddenRangeTree::showRange(qint64 from, qint64 to)
{
    if (to < from || !m_root)
        return;
    Node *less = nullptr;
    Node *rest = nullptr;
    split(m_root, from, less, rest);
    Node *tailPiece = nullptr;
    // With 2..9 hidden, showing 4..5 cuts the range to 2..3 and makes a tail at 6 of length 10 - 5
    // - 1 = 4.
    if (Node *prev = lastNode(less); prev && prev->range.start + prev->range.length > from) {
        // A range that starts before the run loses its part inside it and
        // keeps a separate tail when it reaches past the run.
        const qint64 end = prev->range.start + prev->range.length; // exclusive
        prev = detachLast(less);
        prev->range.length = from - prev->range.start;
        less = merge(less, prev);
        if (end > to + 1)
            tailPiece = makeNode(to + 1, end - to - 1);
    }
    Node *inside = nullptr;
    Node *after = nullptr;
    split(rest, to == std::numeric_limits<qint64>::max() ? to : to + 1, inside, after);
    // This never replaces a tail made above: a range from before the run that reaches past it
    // leaves no room for one starting inside.
    if (Node *last = lastNode(inside)) {
        const qint64 end = last->range.start + last->range.length;
        if (end > to + 1)
            tailPiece = makeNode(to + 1, end - to - 1);
    }
    freeTree(inside);
    m_root = merge(merge(less, tailPiece), after);
}

qint64 HiddenRangeTree::logicalFromVisual(qint64 v) const
{
    qint64 sum = 0;
    for (const Node *node = m_root; node;) {
        // The right side counts the visible sections before this range. With 2..4 hidden, position
        // 2 is not below 2 - 0 - 0, so 3 is added and section 5 results.
        if (v < node->range.start - node->leftHidden - sum) {
            node = node->left;
        } else {
            sum += node->leftHidden + node->range.length;
            node = node->right;
        }
    }
    return v + sum;
}

qint64 HiddenRangeTree::visualFromLogical(qint64 x) const
{
    qint64 sum = 0;
    for (const Node *node = m_root; node;) {
        const qint64 s = node->range.start;
        if (x < s) {
            node = node->left;
        } else if (x < s + node->range.length) {
            // The whole range shares this position: with 2..4 hidden, section 3 gives 2 - 0 - 0 =
            // 2, while section 6 falls through to 6 - 3 = 3.
            return s - node->leftHidden - sum;
        } else {
            sum += node->leftHidden + node->range.length;
            node = node->right;
        }
    }
    return x - sum;
}

QVector<HiddenRangeTree::Range> HiddenRangeTree::ranges() const
{
    QVector<Range> result;
    // The lambda calls itself through the std::function it captures by reference; visiting left,
    // node, right yields rising starts.
    std::function<void(const Node *)> walk = [&](const Node *node) {
        if (!node)
            return;
        walk(node->left);
        result.append(node->range);
        walk(node->right);
    };
    walk(m_root);
    return result;
}

bool HiddenRangeTree::checkInvariants() const
{
    std::function<bool(const Node *)> sumsAndHeap = [&](const Node *node) {
        if (!node)
            return true;
        if (node->range.length < 1 || node->leftHidden != total(node->left) || node->rightHidden != total(node->right))
            return false;
        // Equal priorities pass, since merge() can place one above the other.
        if ((node->left && node->left->priority > node->priority) || (node->right && node->right->priority > node->priority))
            return false;
        return sumsAndHeap(node->left) && sumsAndHeap(node->right);
    };
    if (!sumsAndHeap(m_root))
        return false;
    const QVector<Range> all = ranges();
    for (int i = 1; i < all.size(); ++i) {
        // At least one visible section must separate two ranges: 2..4 followed by a range at 5
        // fails, since 5 <= 2 + 3.
        if (all[i].start <= all[i - 1].start + all[i - 1].length)
            return false; // overlapping or touching
    }
    return true;
}
