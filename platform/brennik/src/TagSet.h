// A set of keys (tags, never 0, or addresses, never null) in one array, open addressing with
// linear probing: for sets filled with as many keys as a body has entities, where a node-based
// set would allocate once a key and free as often, on memory scattered across the heap.
#pragma once

#include "HashSlots.h"

#include <cstddef>
#include <vector>

namespace brennik {

// Key is int or const void*; its zero value marks an empty slot.
template <class Key>
class KeySet {
public:
    void Reserve(std::size_t count)
    {
        const std::size_t size = slots::CountFor(count);
        if (size > m_slots.size())
            Rehash(size);
    }
    bool Contains(Key key) const
    {
        if (m_slots.empty())
            return false;
        for (std::size_t i = slots::Home(key, m_shift);; i = slots::Next(i, m_slots.size())) {
            if (m_slots[i] == key)
                return true;
            if (m_slots[i] == Key{})
                return false;
        }
    }
    std::size_t Size() const { return m_count; }
    // Adds the key; false when it was in the set already.
    bool Insert(Key key)
    {
        if (slots::Crowded(m_count, m_slots.size()))
            Rehash(m_slots.empty() ? 16 : 2 * m_slots.size());
        std::size_t i = slots::Home(key, m_shift);
        while (m_slots[i] != Key{} && m_slots[i] != key)
            i = slots::Next(i, m_slots.size());
        if (m_slots[i] != Key{})
            return false;
        m_slots[i] = key;
        ++m_count;
        return true;
    }

private:
    void Rehash(std::size_t size)
    {
        std::vector<Key> old(size, Key{});
        old.swap(m_slots);
        m_shift = slots::ShiftFor(size);
        m_count = 0;
        for (Key key : old)
            if (key != Key{})
                Insert(key);
    }

    std::vector<Key> m_slots;  // a power of two in size, at most half full
    std::size_t m_count = 0;
    int m_shift = 64;
};

using TagSet = KeySet<int>;
// Shapes by their TShape's address.
using AddressSet = KeySet<const void*>;

}  // namespace brennik
