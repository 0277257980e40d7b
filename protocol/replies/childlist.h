#pragma once

// The owned children of a stack-tree node in one word. Profiles make trees
// of millions of nodes, most of them leaves or nodes of one child (every
// frame of a call path that no other path shares), so a node keeps a
// single word: null without children, the one child itself, or, marked by
// its lowest bit, a block holding the list's size and capacity followed by
// its entries. The capacity doubles from 1, as a std::vector's does, and
// the 8 bytes of size and capacity fit in the room the heap leaves over in
// the chunk of a vector's block of that capacity: for no number of
// children does a list take more (none for one child, a 32-byte chunk for
// two). An entry may be empty; a list of one empty entry keeps a block, and
// an entry moved out of a list of one that keeps none leaves it empty.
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
    ChildList(ChildList &&other) noexcept : m_word(std::move(other.m_word)) {}
    ChildList &operator=(ChildList &&other) noexcept
    {
        if (this != &other) {
            clear();
            m_word = std::move(other.m_word);
        }
        return *this;
    }
    ChildList(const ChildList &) = delete;
    ChildList &operator=(const ChildList &) = delete;
    ~ChildList() { clear(); }

    size_t size() const
    {
        const quintptr word = bits();
        return (word & 1) != 0 ? blockAt(word)->size : size_t(word != 0);
    }
    bool empty() const { return size() == 0; }
    // The entries the list has room for: 1 for its one child held in the
    // word, 0 without either.
    size_t capacity() const
    {
        const quintptr word = bits();
        return (word & 1) != 0 ? blockAt(word)->capacity : size_t(word != 0);
    }

    Entry &operator[](size_t index) { return begin()[index]; }
    const Entry &operator[](size_t index) const { return begin()[index]; }
    Entry &back() { return end()[-1]; }
    // The word itself without a block: its one child, or no entry.
    Entry *begin()
    {
        const quintptr word = bits();
        return (word & 1) != 0 ? entriesOf(blockAt(word)) : &m_word;
    }
    Entry *end()
    {
        const quintptr word = bits();
        return (word & 1) != 0 ? entriesOf(blockAt(word)) + blockAt(word)->size : &m_word + (word != 0);
    }
    const Entry *begin() const
    {
        const quintptr word = bits();
        return (word & 1) != 0 ? entriesOf(blockAt(word)) : &m_word;
    }
    const Entry *end() const
    {
        const quintptr word = bits();
        return (word & 1) != 0 ? entriesOf(blockAt(word)) + blockAt(word)->size : &m_word + (word != 0);
    }

    void push_back(Entry &&entry)
    {
        // Taken first: the entry may be one of this list's own, which a
        // new block leaves behind.
        Entry taken = std::move(entry);
        Block *held = block();
        if (!held && !m_word && taken) {
            m_word = std::move(taken);
            return;
        }
        if (!held || held->size == held->capacity)
            held = grow();
        new (entriesOf(held) + held->size) Entry(std::move(taken));
        ++held->size;
    }
    void pop_back()
    {
        Block *held = block();
        if (!held) {
            m_word.reset();
            return;
        }
        entriesOf(held)[held->size - 1].~Entry();
        --held->size;
    }
    // Removes the entry at `index`; those after it move up one place.
    void erase(size_t index)
    {
        Block *held = block();
        if (!held) {
            m_word.reset();
            return;
        }
        Entry *first = entriesOf(held);
        std::move(first + index + 1, first + held->size, first + index);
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
        Block *held = block();
        if (!held) {
            m_word.reset();
            return;
        }
        // The word holds no item to delete.
        (void)m_word.release();
        for (quint32 i = 0; i < held->size; ++i)
            entriesOf(held)[i].~Entry();
        ::operator delete(held);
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
    quintptr bits() const
    {
        static_assert(alignof(Item) >= 2, "the lowest bit of an item's address marks a block");
        return reinterpret_cast<quintptr>(m_word.get());
    }
    static Block *blockAt(quintptr word) { return reinterpret_cast<Block *>(word - 1); }
    // The block the word marks, or null when it holds no block.
    Block *block() const
    {
        const quintptr word = bits();
        return (word & 1) != 0 ? blockAt(word) : nullptr;
    }

    // A block of twice the room, holding the entries (a held child first);
    // the word marks it.
    Block *grow()
    {
        Block *old = block();
        const quint32 size = old ? old->size : (m_word ? 1 : 0);
        const quint32 capacity = old ? old->capacity : (m_word ? 1 : 0);
        if (capacity > 0x7fffffffu)
            throw std::bad_alloc();
        const quint32 grown = capacity ? capacity * 2 : 1;
        auto *made = static_cast<Block *>(::operator new(sizeof(Block) + sizeof(Entry) * size_t(grown)));
        new (made) Block{size, grown};
        if (old) {
            for (quint32 i = 0; i < size; ++i)
                new (entriesOf(made) + i) Entry(std::move(entriesOf(old)[i]));
            clear();
        } else if (m_word) {
            new (entriesOf(made)) Entry(std::move(m_word));
        }
        m_word.reset(reinterpret_cast<Item *>(reinterpret_cast<quintptr>(made) + 1));
        return made;
    }

    // The one child, or the block's address plus one, or null.
    Entry m_word;
};
