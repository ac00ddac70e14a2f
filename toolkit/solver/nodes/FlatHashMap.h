#pragma once
// A hash map of small keys and values held in one table, for the Solver's lookups that every
// face it meets goes through: finding an entry touches one or two neighbouring slots, and the
// entries cost no allocation of their own. Entries are kept in no order; a walk meets each
// once. An insertion may move every entry, so no pointer to a value outlives the next one.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace QEL {

template <class Key, class Value, class Hash, class Equal>
class FlatHashMap {
public:
    using Entry = std::pair<Key, Value>;

    template <class Slot, class EntryType>
    class Walk {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<EntryType>;
        using difference_type = std::ptrdiff_t;
        using pointer = EntryType*;
        using reference = EntryType&;

        Walk(Slot* slot, Slot* end) : m_slot(slot), m_end(end) { Skip(); }
        EntryType& operator*() const { return m_slot->entry; }
        EntryType* operator->() const { return &m_slot->entry; }
        Walk& operator++()
        {
            ++m_slot;
            Skip();
            return *this;
        }
        bool operator==(const Walk& other) const { return m_slot == other.m_slot; }
        bool operator!=(const Walk& other) const { return m_slot != other.m_slot; }

    private:
        void Skip()
        {
            while (m_slot != m_end && m_slot->state != kFull)
                ++m_slot;
        }
        Slot* m_slot;
        Slot* m_end;
    };

private:
    enum State : std::uint8_t { kEmpty = 0, kFull = 1, kErased = 2 };
    struct Slot {
        Entry entry;
        State state = kEmpty;
    };

public:
    using iterator = Walk<Slot, Entry>;
    using const_iterator = Walk<const Slot, const Entry>;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear()
    {
        m_slots.clear();
        m_size = m_erased = 0;
    }

    iterator begin() { return iterator(m_slots.data(), m_slots.data() + m_slots.size()); }
    iterator end()
    {
        return iterator(m_slots.data() + m_slots.size(), m_slots.data() + m_slots.size());
    }
    const_iterator begin() const
    {
        return const_iterator(m_slots.data(), m_slots.data() + m_slots.size());
    }
    const_iterator end() const
    {
        return const_iterator(m_slots.data() + m_slots.size(), m_slots.data() + m_slots.size());
    }

    // The value of the key, or null.
    Value* Find(const Key& key)
    {
        const size_t at = Locate(key);
        return at == kNone ? nullptr : &m_slots[at].entry.second;
    }
    const Value* Find(const Key& key) const
    {
        const size_t at = Locate(key);
        return at == kNone ? nullptr : &m_slots[at].entry.second;
    }

    // The key's value, made from Value() when the key is new.
    Value& operator[](const Key& key)
    {
        if (const size_t at = Locate(key); at != kNone)
            return m_slots[at].entry.second;
        if ((m_size + m_erased + 1) * 2 > m_slots.size())
            Grow();
        const size_t mask = m_slots.size() - 1;
        size_t at = Start(key);
        while (m_slots[at].state == kFull)
            at = (at + 1) & mask;
        if (m_slots[at].state == kErased)
            --m_erased;
        m_slots[at].entry = Entry(key, Value());
        m_slots[at].state = kFull;
        ++m_size;
        return m_slots[at].entry.second;
    }

    // True when the key was there.
    bool Erase(const Key& key)
    {
        const size_t at = Locate(key);
        if (at == kNone)
            return false;
        m_slots[at].state = kErased;
        m_slots[at].entry = Entry();
        --m_size;
        ++m_erased;
        return true;
    }

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    // Fibonacci hashing spreads keys that differ only in their low bits, as tags do.
    size_t Start(const Key& key) const
    {
        const std::uint64_t mixed = static_cast<std::uint64_t>(Hash()(key)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(mixed >> m_shift);
    }

    size_t Locate(const Key& key) const
    {
        if (m_size == 0)
            return kNone;
        const size_t mask = m_slots.size() - 1;
        for (size_t at = Start(key);; at = (at + 1) & mask) {
            const Slot& slot = m_slots[at];
            if (slot.state == kEmpty)
                return kNone;
            if (slot.state == kFull && Equal()(slot.entry.first, key))
                return at;
        }
    }

    void Grow()
    {
        size_t capacity = 16;
        while (capacity < (m_size + 1) * 4)
            capacity *= 2;
        std::vector<Slot> old(capacity);
        old.swap(m_slots);
        m_shift = 64;
        for (size_t c = capacity; c > 1; c >>= 1)
            --m_shift;
        m_size = m_erased = 0;
        const size_t mask = m_slots.size() - 1;
        for (Slot& slot : old) {
            if (slot.state != kFull)
                continue;
            size_t at = Start(slot.entry.first);
            while (m_slots[at].state == kFull)
                at = (at + 1) & mask;
            m_slots[at].entry = std::move(slot.entry);
            m_slots[at].state = kFull;
            ++m_size;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_size = 0;
    size_t m_erased = 0;
    unsigned m_shift = 64;
};

}  // namespace QEL
