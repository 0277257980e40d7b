#pragma once

// A sequence whose elements keep their place while others are appended or
// erased, and whose position (the summed weights of the elements before it)
// is found in logarithmic time.
//
// It is a skip list in sequence order: each node has 1 to 12 levels, and
// every forward link records the weight it spans. A link that leads to the
// end spans the weight from its node to the end, so the position of a node
// is the total weight less the spans summed from it to the end along the
// highest links.
//
// The list is implicitly shared: copies share one data block, and every
// change detaches first (copying the nodes in order, with their levels).
// Iterators point at nodes; they stay valid across appends and erasures of
// other elements, but after a detach they still point into the block they
// came from. detach() tells whether it copied, so that holders of
// iterators can rebuild them.

#include <QRandomGenerator64>
#include <QSharedData>
#include <QExplicitlySharedDataPointer>
#include <QtGlobal>

#include <array>
#include <memory>
#include <utility>

template <typename T>
class QIndexableSkipList
{
public:
    enum { LevelCount = 12, LastLevel = LevelCount - 1 };

private:
    struct Node
    {
        Node(const T &v, int w, int levels) : value(v), weight(w), levelCount(levels) {}
        T value;
        int weight = 1;
        int levelCount = 1;
        std::array<Node *, LevelCount> next{};
        std::array<int, LevelCount> span{};
    };

    struct Data : public QSharedData
    {
        Data() = default;
        Data(const Data &other)
            : QSharedData(), randomWord(other.randomWord)
        {
            // Node by node, in order, each with the levels it had: the copy
            // has the same shape and draws no random bits.
            for (const Node *node = other.head.next[0]; node; node = node->next[0])
                appendNode(node->value, node->weight, node->levelCount - 1);
        }
        ~Data() { clear(); }
        Data &operator=(const Data &) = delete;

        void clear()
        {
            Node *node = head.next[0];
            while (node) {
                Node *next = node->next[0];
                delete node;
                node = next;
            }
            head.next.fill(nullptr);
            head.span.fill(0);
            topLevel = 0;
            count = 0;
            totalWeight = 0;
        }

        // The top level index of a new node: one level for every group of
        // three set bits at the low end of the running word, at most one
        // above the list's current top.
        int drawLevel()
        {
            int level = 0;
            quint32 word = randomWord;
            while (level < LastLevel && (word & 7u) == 7u) {
                ++level;
                word >>= 3;
            }
            if (level > topLevel + 1)
                level = topLevel + 1;
            ++randomWord;
            if (level == 3)
                randomWord = quint32(QRandomGenerator64::global()->generate());
            return level;
        }

        // The node before the end at every level (the head where a level
        // has no node).
        void lastNodes(std::array<Node *, LevelCount> &last)
        {
            Node *node = &head;
            for (int level = topLevel; level >= 0; --level) {
                while (node->next[level])
                    node = node->next[level];
                last[level] = node;
            }
            for (int level = topLevel + 1; level < LevelCount; ++level)
                last[level] = &head;
        }

        Node *appendNode(const T &value, int weight, int topIndex)
        {
            std::array<Node *, LevelCount> last{};
            lastNodes(last);
            auto owned = std::make_unique<Node>(value, weight, topIndex + 1);
            Node *node = owned.release();
            for (int level = 0; level < LevelCount; ++level) {
                if (level <= topIndex) {
                    // The link to the end now leads to the new node and spans
                    // one more element's weight; the node's own link leads to
                    // the end and spans nothing.
                    last[level]->next[level] = node;
                    last[level]->span[level] += weight;
                } else {
                    last[level]->span[level] += weight;
                }
            }
            if (topIndex > topLevel)
                topLevel = topIndex;
            ++count;
            totalWeight += weight;
            return node;
        }

        // The nodes whose links at each level pass over or lead to `target`.
        void predecessors(const Node *target, std::array<Node *, LevelCount> &update)
        {
            const int targetEnd = positionOf(target) + target->weight;
            Node *node = &head;
            int reached = 0; // summed weight up to and including `node`
            for (int level = LastLevel; level >= 0; --level) {
                while (node->next[level] && reached + node->span[level] < targetEnd) {
                    reached += node->span[level];
                    node = node->next[level];
                }
                update[level] = node;
            }
        }

        void eraseNode(Node *target)
        {
            std::array<Node *, LevelCount> update{};
            predecessors(target, update);
            for (int level = 0; level < LevelCount; ++level) {
                Node *before = update[level];
                if (before->next[level] == target) {
                    before->next[level] = target->next[level];
                    before->span[level] += target->span[level] - target->weight;
                } else {
                    before->span[level] -= target->weight;
                }
            }
            while (topLevel > 0 && !head.next[topLevel])
                --topLevel;
            --count;
            totalWeight -= target->weight;
            delete target;
        }

        int positionOf(const Node *node) const
        {
            const int weight = node->weight;
            int toEnd = 0;
            while (node) {
                const int level = node->levelCount - 1;
                toEnd += node->span[level];
                node = node->next[level];
            }
            // The spans from the node to the end cover what follows it; the
            // node's own weight lies before them.
            return totalWeight - toEnd - weight;
        }

        Node head{T(), 0, LevelCount};
        int topLevel = 0;
        int count = 0;
        int totalWeight = 0;
        quint32 randomWord = 0;
    };

public:
    class const_iterator
    {
    public:
        const_iterator() = default;
        const T &operator*() const { return m_node->value; }
        const T *operator->() const { return &m_node->value; }
        const_iterator &operator++()
        {
            m_node = m_node->next[0];
            return *this;
        }
        bool operator==(const const_iterator &other) const { return m_node == other.m_node; }
        bool operator!=(const const_iterator &other) const { return m_node != other.m_node; }
        bool isEnd() const { return !m_node; }

    private:
        friend class QIndexableSkipList;
        explicit const_iterator(Node *node) : m_node(node) {}
        Node *m_node = nullptr;
    };

    class iterator
    {
    public:
        iterator() = default;
        T &operator*() const { return m_node->value; }
        T *operator->() const { return &m_node->value; }
        iterator &operator++()
        {
            m_node = m_node->next[0];
            return *this;
        }
        bool operator==(const iterator &other) const { return m_node == other.m_node; }
        bool operator!=(const iterator &other) const { return m_node != other.m_node; }
        bool isEnd() const { return !m_node; }
        operator const_iterator() const { return const_iterator(m_node); }

    private:
        friend class QIndexableSkipList;
        explicit iterator(Node *node) : m_node(node) {}
        Node *m_node = nullptr;
    };

    QIndexableSkipList() : d(new Data) {}

    int size() const { return d->count; }
    bool isEmpty() const { return d->count == 0; }
    int totalWeight() const { return d->totalWeight; }
    bool isShared() const { return d->ref.loadRelaxed() > 1; }

    // Makes the data block this list's own. True when it had to copy, which
    // leaves every iterator taken before pointing into the other copy.
    bool detach()
    {
        if (!isShared())
            return false;
        d.detach();
        return true;
    }

    // Appends a copy of `value` after the last element; detaches first.
    iterator append(const T &value, int weight = 1)
    {
        detach();
        return iterator(d->appendNode(value, weight, d->drawLevel()));
    }

    // Erases the element and answers the one after it; detaches first, so
    // `position` must belong to an unshared list.
    iterator erase(iterator position)
    {
        Q_ASSERT(!isShared());
        Node *next = position.m_node->next[0];
        d->eraseNode(position.m_node);
        return iterator(next);
    }

    void clear()
    {
        if (isShared())
            d = new Data;
        else
            d->clear();
    }

    // The position of the element: the weights of the elements before it
    // (its 0-based index when every weight is 1). The end's is the total.
    int indexOf(const_iterator position) const
    {
        return position.m_node ? d->positionOf(position.m_node) : d->totalWeight;
    }

    // The element at `index` (0 <= index < size()) for weights of 1.
    const T &at(int index) const { return *findByIndex(index); }
    const_iterator findByIndex(int index) const
    {
        Node *node = &d->head;
        int reached = 0;
        for (int level = d->topLevel; level >= 0; --level) {
            while (node->next[level] && reached + node->span[level] <= index) {
                reached += node->span[level];
                node = node->next[level];
            }
        }
        // `node` ends on the last element whose summed weight is at most
        // index; the wanted one follows it.
        return const_iterator(node->next[0]);
    }

    iterator begin()
    {
        detach();
        return iterator(d->head.next[0]);
    }
    iterator end() { return iterator(nullptr); }
    const_iterator begin() const { return const_iterator(d->head.next[0]); }
    const_iterator end() const { return const_iterator(nullptr); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }

    // The mutable iterator of a const one taken from this (unshared) list.
    iterator toMutable(const_iterator position)
    {
        Q_ASSERT(!isShared());
        return iterator(position.m_node);
    }

private:
    QExplicitlySharedDataPointer<Data> d;
};
