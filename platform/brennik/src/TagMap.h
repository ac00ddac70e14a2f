// A map from tags to values held in two arrays: the entries in the order they were added, and an
// index of them hashed by tag (open addressing, linear probing). For a body record's entities,
// which are added once as the record is built and then only looked up: making, copying or
// dropping the map costs a few allocations rather than one per entity, and the entries lie
// together rather than across the heap. Walking it meets the entries in the order they were
// added. Entries are never removed; adding one may move the others.
#pragma once

#include "EntryArray.h"
#include "HashSlots.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace brennik {

template <class T>
class TagMap : public EntryArray<TagMap<T>, int, T> {
    using Base = EntryArray<TagMap<T>, int, T>;
    using Base::m_entries;  // in the order added

public:
    using typename Base::const_iterator;
    using typename Base::iterator;

    void reserve(std::size_t n)
    {
        m_entries.reserve(n);
        const std::size_t size = slots::CountFor(n);
        if (size > m_index.size())
            Rehash(size);
    }
    const_iterator find(int key) const
    {
        const std::size_t at = Seek(key);
        return at == kNone ? m_entries.end() : m_entries.begin() + static_cast<std::ptrdiff_t>(at);
    }
    iterator find(int key)
    {
        const std::size_t at = Seek(key);
        return at == kNone ? m_entries.end() : m_entries.begin() + static_cast<std::ptrdiff_t>(at);
    }

    // Adds the entry unless the key is present; as a map's emplace.
    template <class Value>
    std::pair<iterator, bool> emplace(int key, Value&& value)
    {
        const std::size_t at = Seek(key);
        if (at != kNone)
            return {m_entries.begin() + static_cast<std::ptrdiff_t>(at), false};
        Add(key, std::forward<Value>(value));
        return {m_entries.end() - 1, true};
    }
    T& operator[](int key)
    {
        const std::size_t at = Seek(key);
        if (at != kNone)
            return m_entries[at].second;
        Add(key, T());
        return m_entries.back().second;
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    std::size_t Seek(int key) const
    {
        if (m_index.empty())
            return kNone;
        for (std::size_t i = slots::Home(key, m_shift);; i = slots::Next(i, m_index.size())) {
            const std::uint32_t slot = m_index[i];
            if (slot == 0)
                return kNone;
            if (m_entries[slot - 1].first == key)
                return slot - 1;
        }
    }
    template <class Value>
    void Add(int key, Value&& value)
    {
        if (slots::Crowded(m_entries.size(), m_index.size()))
            Rehash(m_index.empty() ? 16 : 2 * m_index.size());
        m_entries.emplace_back(key, std::forward<Value>(value));
        Place(m_entries.size());
    }
    // Enters the entry at position `slot - 1` into the index.
    void Place(std::size_t slot)
    {
        std::size_t i = slots::Home(m_entries[slot - 1].first, m_shift);
        while (m_index[i] != 0)
            i = slots::Next(i, m_index.size());
        m_index[i] = static_cast<std::uint32_t>(slot);
    }
    void Rehash(std::size_t size)
    {
        m_index.assign(size, 0);
        m_shift = slots::ShiftFor(size);
        for (std::size_t slot = 1; slot <= m_entries.size(); ++slot)
            Place(slot);
    }

    // Entry position + 1, 0 for an empty slot; a power of two in size, at most half full.
    std::vector<std::uint32_t> m_index;
    int m_shift = 64;
};

}  // namespace brennik
