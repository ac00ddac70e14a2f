#pragma once
// A set of addresses in one open-addressed array: membership of an object by its address alone,
// for registries that gain and lose an entry with every object made or destroyed. A set that
// allocates a node per entry spends more on the allocation than on the test, and then reads
// memory scattered over the heap to answer it. Linear probing in a power of two of slots, kept
// at least half empty; an erase shifts the entries behind it back, so no marker of a removed
// entry ever lengthens a search. Null is never held.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QEL {

class AddressSet {
public:
    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    void clear()
    {
        m_slots.clear();
        m_count = 0;
    }
    // Slots enough for count addresses without growing.
    void reserve(size_t count)
    {
        if (2 * count > m_slots.size())
            Rebuild(SlotsFor(count));
    }

    bool contains(const void* address) const
    {
        if (!address || m_count == 0)
            return false;
        return m_slots[SlotOf(address)] == address;
    }
    // False when null or held already.
    bool insert(const void* address)
    {
        if (!address)
            return false;
        if (2 * (m_count + 1) > m_slots.size())
            Rebuild(SlotsFor(m_count + 1));
        const void*& slot = m_slots[SlotOf(address)];
        if (slot == address)
            return false;
        slot = address;
        ++m_count;
        return true;
    }
    // False when it was not held.
    bool erase(const void* address)
    {
        if (!contains(address))
            return false;
        const size_t mask = m_slots.size() - 1;
        size_t hole = SlotOf(address);
        for (size_t next = (hole + 1) & mask; m_slots[next]; next = (next + 1) & mask) {
            // An entry moves back into the hole unless its home lies cyclically after the hole
            // and no later than where it sits.
            const size_t home = HomeOf(m_slots[next]);
            const bool stays =
                hole <= next ? hole < home && home <= next : hole < home || home <= next;
            if (stays)
                continue;
            m_slots[hole] = m_slots[next];
            hole = next;
        }
        m_slots[hole] = nullptr;
        --m_count;
        return true;
    }

private:
    static size_t SlotsFor(size_t count)
    {
        size_t slots = 16;
        while (slots < 2 * count)
            slots *= 2;
        return slots;
    }
    // Fibonacci hashing of the address, its low alignment bits dropped.
    size_t HomeOf(const void* address) const
    {
        const std::uint64_t value = reinterpret_cast<std::uintptr_t>(address) >> 3;
        return static_cast<size_t>((value * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    // The slot that holds the address, else the empty slot where it would go.
    size_t SlotOf(const void* address) const
    {
        const size_t mask = m_slots.size() - 1;
        size_t slot = HomeOf(address);
        while (m_slots[slot] && m_slots[slot] != address)
            slot = (slot + 1) & mask;
        return slot;
    }
    void Rebuild(size_t slots)
    {
        std::vector<const void*> old(slots, nullptr);
        old.swap(m_slots);
        m_shift = 64;
        for (size_t size = slots; size > 1; size /= 2)
            --m_shift;
        for (const void* address : old)
            if (address)
                m_slots[SlotOf(address)] = address;
    }

    std::vector<const void*> m_slots;
    size_t m_count = 0;
    int m_shift = 64;
};

}  // namespace QEL
