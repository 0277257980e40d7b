#pragma once

// The children of one wide stack-tree node filed by frame key: a hash of
// the function, line and column, which every way of matching children
// compares exactly, and of the code address for the searches that compare
// it exactly too (an index is made for one or the other). A key lists the
// children that have it in their order, so a search that tries them in
// turn finds the same first match as a scan of all children, without
// visiting the others. Different frames may share a key; the search's own
// comparison tells them apart.

#include <QtGlobal>

#include <unordered_map>
#include <vector>

class QString;

class ChildIndex
{
public:
    static constexpr quint32 End = 0xffffffffu;

    explicit ChildIndex(bool withAddress) : m_withAddress(withAddress) {}

    // `address` is left out (taken as 0) by an index without addresses.
    quint64 frameKey(const QString &function, int line, int column, quint64 address) const;
    bool withAddress() const { return m_withAddress; }

    // Files the child at `index` (the next one: indexes rise by one).
    void add(quint64 key, quint32 index);
    // The first child with the key, or End.
    quint32 first(quint64 key) const;
    // The child after `index` with the same key, or End.
    quint32 next(quint32 index) const { return m_next[index]; }

private:
    struct Chain
    {
        quint32 first;
        quint32 last;
    };
    std::unordered_map<quint64, Chain> m_chains;
    std::vector<quint32> m_next;
    bool m_withAddress;
};
