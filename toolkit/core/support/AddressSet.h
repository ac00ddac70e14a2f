#pragma once
// Sets and maps keyed by address in one open-addressed array: membership of an object by its
// address alone, for registries that gain and lose an entry with every object made or
// destroyed. A container that allocates a node per entry spends more on the allocation than on
// the test, and then reads memory scattered over the heap to answer it; a copy of it is as many
// allocations again, where a copy of the array is one. Linear probing in a power of two of
// slots, kept at least half empty; an erase shifts the entries behind it back, so no marker of
// a removed entry ever lengthens a search. Null is never held.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace QEL {

// The array and its probing, over slots that hold the address as `key`; an empty slot holds
// null and a value-initialised rest.
template <typename Slot>
class AddressTable {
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
    bool contains(const void* address) const { return Find(address) != nullptr; }
    // False when it was not held.
    bool erase(const void* address)
    {
        if (!contains(address))
            return false;
        const size_t mask = m_slots.size() - 1;
        size_t hole = SlotOf(address);
        for (size_t next = (hole + 1) & mask; m_slots[next].key; next = (next + 1) & mask) {
            // An entry moves back into the hole unless its home lies cyclically after the hole
            // and no later than where it sits.
            const size_t home = HomeOf(m_slots[next].key);
            const bool stays =
                hole <= next ? hole < home && home <= next : hole < home || home <= next;
            if (stays)
                continue;
            m_slots[hole] = m_slots[next];
            hole = next;
        }
        m_slots[hole] = Slot();
        --m_count;
        return true;
    }
    // Calls visit with every held slot, in the order of the array; visit must not change the
    // table. Put into another table, the addresses need one reserved for them all: in this order
    // they would crowd the first slots of a smaller one.
    template <typename Visit>
    void ForEach(Visit&& visit) const
    {
        if (m_count == 0)
            return;
        for (const Slot& slot : m_slots)
            if (slot.key)
                visit(slot);
    }

protected:
    // The slot holding the address; null when it is not held.
    const Slot* Find(const void* address) const
    {
        if (!address || m_count == 0)
            return nullptr;
        const Slot& slot = m_slots[SlotOf(address)];
        return slot.key == address ? &slot : nullptr;
    }
    Slot* Find(const void* address)
    {
        return const_cast<Slot*>(static_cast<const AddressTable&>(*this).Find(address));
    }
    // The slot of a non-null address, made (value-initialised) when not held; added tells which.
    Slot& Emplace(const void* address, bool& added)
    {
        if (2 * (m_count + 1) > m_slots.size())
            Rebuild(SlotsFor(m_count + 1));
        Slot& slot = m_slots[SlotOf(address)];
        added = slot.key != address;
        if (added) {
            slot = Slot();
            slot.key = address;
            ++m_count;
        }
        return slot;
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
        while (m_slots[slot].key && m_slots[slot].key != address)
            slot = (slot + 1) & mask;
        return slot;
    }
    void Rebuild(size_t slots)
    {
        std::vector<Slot> old(slots);
        old.swap(m_slots);
        m_shift = 64;
        for (size_t size = slots; size > 1; size /= 2)
            --m_shift;
        for (const Slot& slot : old)
            if (slot.key)
                m_slots[SlotOf(slot.key)] = slot;
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
    int m_shift = 64;
};

struct AddressSlot {
    const void* key = nullptr;
};

class AddressSet : public AddressTable<AddressSlot> {
public:
    // False when null or held already.
    bool insert(const void* address)
    {
        bool added = false;
        if (address)
            Emplace(address, added);
        return added;
    }
};

template <typename Value>
struct AddressValueSlot {
    const void* key = nullptr;
    Value value = Value();
};

// Each held address with a value.
template <typename Value>
class AddressMap : public AddressTable<AddressValueSlot<Value>> {
public:
    using Slot = AddressValueSlot<Value>;
    // The address's value, made value-initialised when not held; the address must not be null.
    // Valid until the next insertion or erase.
    Value& operator[](const void* address)
    {
        bool added = false;
        return this->Emplace(address, added).value;
    }
    // Null when not held; valid until the next insertion or erase.
    const Value* find(const void* address) const
    {
        const Slot* slot = this->Find(address);
        return slot ? &slot->value : nullptr;
    }
    Value* find(const void* address)
    {
        Slot* slot = this->Find(address);
        return slot ? &slot->value : nullptr;
    }
};

}  // namespace QEL
