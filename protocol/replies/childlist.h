#pragma once

// The owned children of a stack-tree node in one word. Profiles make trees
// of millions of nodes, most of them leaves, so a node keeps a single
// pointer: null without children, else a block holding the list's size and
// capacity followed by its entries. The capacity doubles from 1, as a
// std::vector's does, and the 8 bytes of size and capacity fit in the room
// the heap leaves over in the chunk of a vector's block of that capacity:
// for no number of children does a list take more (a 32-byte chunk for one
// or two). An entry may be empty.
//
// A template, so that its members are compiled where Item is complete: a
// node's class holds a list of its own kind.

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

template <typename Item>
class ChildList
{
public:
    using Entry = std::unique_ptr<Item>;

    ChildList() = default;
    ChildList(ChildList &&other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    ChildList &operator=(ChildList &&other) noexcept
    {
        if (this != &other) {
            clear();
            m_block = std::exchange(other.m_block, nullptr);
        }
        return *this;
    }
    ChildList(const ChildList &) = delete;
    ChildList &operator=(const ChildList &) = delete;
    ~ChildList() { clear(); }

    size_t size() const { return m_block ? m_block->size : 0; }
    bool empty() const { return size() == 0; }
    // The entries the block has room for; 0 without a block.
    size_t capacity() const { return m_block ? m_block->capacity : 0; }

    Entry &operator[](size_t index) { return entriesOf(m_block)[index]; }
    const Entry &operator[](size_t index) const { return entriesOf(m_block)[index]; }
    Entry &back() { return entriesOf(m_block)[m_block->size - 1]; }
    Entry *begin() { return m_block ? entriesOf(m_block) : nullptr; }
    Entry *end() { return m_block ? entriesOf(m_block) + m_block->size : nullptr; }
    const Entry *begin() const { return m_block ? entriesOf(m_block) : nullptr; }
    const Entry *end() const { return m_block ? entriesOf(m_block) + m_block->size : nullptr; }

    void push_back(Entry &&entry)
    {
        // Taken first: the entry may be one of this list's own, which a
        // new block leaves behind.
        Entry taken = std::move(entry);
        if (!m_block || m_block->size == m_block->capacity)
            grow();
        new (entriesOf(m_block) + m_block->size) Entry(std::move(taken));
        ++m_block->size;
    }
    void pop_back()
    {
        back().~Entry();
        --m_block->size;
    }
    // Removes the entry at `index`; those after it move up one place.
    void erase(size_t index)
    {
        Entry *first = entriesOf(m_block);
        std::move(first + index + 1, first + m_block->size, first + index);
        pop_back();
    }
    // Removes the empty entries, keeping the order of the others.
    void removeNulls()
    {
        const size_t kept = size_t(std::remove(begin(), end(), nullptr) - begin());
        while (size() > kept)
            pop_back();
    }
    // Destroys the entries in their order and frees the block.
    void clear()
    {
        if (!m_block)
            return;
        for (Entry &entry : *this)
            entry.~Entry();
        ::operator delete(m_block);
        m_block = nullptr;
    }

private:
    struct Block
    {
        quint32 size;
        quint32 capacity;
    };
    static_assert(sizeof(Block) % alignof(Entry) == 0, "the entries follow the block's header");

    static Entry *entriesOf(Block *block)
    {
        return reinterpret_cast<Entry *>(reinterpret_cast<char *>(block) + sizeof(Block));
    }

    void grow()
    {
        const quint32 size = m_block ? m_block->size : 0;
        const quint32 capacity = m_block ? m_block->capacity : 0;
        if (capacity > 0x7fffffffu)
            throw std::bad_alloc();
        const quint32 grown = capacity ? capacity * 2 : 1;
        auto *block = static_cast<Block *>(::operator new(sizeof(Block) + sizeof(Entry) * size_t(grown)));
        new (block) Block{size, grown};
        for (quint32 i = 0; i < size; ++i)
            new (entriesOf(block) + i) Entry(std::move(entriesOf(m_block)[i]));
        clear();
        m_block = block;
    }

    Block *m_block = nullptr;
};
