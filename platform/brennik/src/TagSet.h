// A set of tags (never 0) in one array, open addressing with linear probing: for sets filled
// with as many tags as a body has entities, where a node-based set would allocate once a tag
// and free as often, on memory scattered across the heap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brennik {

class TagSet {
public:
    void Reserve(std::size_t count)
    {
        std::size_t size = 16;
        while (size < 2 * count)
            size *= 2;
        if (size > m_slots.size())
            Rehash(size);
    }
    bool Contains(int tag) const
    {
        if (m_slots.empty())
            return false;
        for (std::size_t i = Home(tag);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i] == tag)
                return true;
            if (m_slots[i] == 0)
                return false;
        }
    }
    std::size_t Size() const { return m_count; }
    void Insert(int tag)
    {
        if (2 * (m_count + 1) > m_slots.size())
            Rehash(m_slots.empty() ? 16 : 2 * m_slots.size());
        std::size_t i = Home(tag);
        while (m_slots[i] != 0 && m_slots[i] != tag)
            i = (i + 1) & (m_slots.size() - 1);
        if (m_slots[i] == 0) {
            m_slots[i] = tag;
            ++m_count;
        }
    }

private:
    // The top bits of a Fibonacci product: consecutive tags spread evenly.
    std::size_t Home(int tag) const
    {
        const std::uint64_t h =
            static_cast<std::uint64_t>(static_cast<std::uint32_t>(tag)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> m_shift);
    }
    void Rehash(std::size_t size)
    {
        std::vector<int> slots(size, 0);
        slots.swap(m_slots);
        m_shift = 64;
        for (std::size_t n = size; n > 1; n >>= 1)
            --m_shift;
        m_count = 0;
        for (int tag : slots)
            if (tag != 0)
                Insert(tag);
    }

    std::vector<int> m_slots;  // 0 for an empty slot; a power of two in size, at most half full
    std::size_t m_count = 0;
    int m_shift = 64;
};

}  // namespace brennik
