// A set of tags (never 0) in one array, open addressing with linear probing: for sets filled
// with as many tags as a body has entities, where a node-based set would allocate once a tag
// and free as often, on memory scattered across the heap.
#pragma once

#include "HashSlots.h"

#include <cstddef>
#include <vector>

namespace brennik {

class TagSet {
public:
    void Reserve(std::size_t count)
    {
        const std::size_t size = slots::CountFor(count);
        if (size > m_slots.size())
            Rehash(size);
    }
    bool Contains(int tag) const
    {
        if (m_slots.empty())
            return false;
        for (std::size_t i = slots::Home(tag, m_shift);; i = slots::Next(i, m_slots.size())) {
            if (m_slots[i] == tag)
                return true;
            if (m_slots[i] == 0)
                return false;
        }
    }
    std::size_t Size() const { return m_count; }
    void Insert(int tag)
    {
        if (slots::Crowded(m_count, m_slots.size()))
            Rehash(m_slots.empty() ? 16 : 2 * m_slots.size());
        std::size_t i = slots::Home(tag, m_shift);
        while (m_slots[i] != 0 && m_slots[i] != tag)
            i = slots::Next(i, m_slots.size());
        if (m_slots[i] == 0) {
            m_slots[i] = tag;
            ++m_count;
        }
    }

private:
    void Rehash(std::size_t size)
    {
        std::vector<int> old(size, 0);
        old.swap(m_slots);
        m_shift = slots::ShiftFor(size);
        m_count = 0;
        for (int tag : old)
            if (tag != 0)
                Insert(tag);
    }

    std::vector<int> m_slots;  // 0 for an empty slot; a power of two in size, at most half full
    std::size_t m_count = 0;
    int m_shift = 64;
};

}  // namespace brennik
