// A map from tags to values held in two arrays: the entries in the order they were added, and an
// index of them hashed by tag (open addressing, linear probing). For a body record's entities,
// which are added once as the record is built and then only looked up, or given new values by
// the next record of the body: both arrays are shared with the map's copies (the entries chunk by
// chunk, see ChunkedArray.h), so that copying the map costs a pointer per chunk and a change of a
// few entries copies their chunks alone, and the entries lie together rather than across the
// heap. Walking it meets the entries in the order they were added. Entries are never removed.
// Walking a map that is not const, or reaching an entry through it, makes the chunks met its own:
// walk a const map to read.
#pragma once

#include "ChunkedArray.h"
#include "HashSlots.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace brennik {

template <class T>
class TagMap {
    using Entries = ChunkedArray<std::pair<int, T>>;

public:
    using key_type = int;
    using mapped_type = T;
    using value_type = std::pair<int, T>;
    using const_iterator = typename Entries::const_iterator;

    // Reaches the entries of a map that is not const: each entry reached is the map's own.
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::pair<int, T>;
        using difference_type = std::ptrdiff_t;
        using pointer = value_type*;
        using reference = value_type&;

        iterator() = default;
        iterator(Entries* entries, std::size_t at) : m_entries(entries), m_at(at) {}
        value_type& operator*() const { return m_entries->Mut(m_at); }
        value_type* operator->() const { return &m_entries->Mut(m_at); }
        iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        std::ptrdiff_t operator-(const iterator& other) const
        {
            return static_cast<std::ptrdiff_t>(m_at) - static_cast<std::ptrdiff_t>(other.m_at);
        }
        bool operator==(const iterator& other) const { return m_at == other.m_at; }
        bool operator!=(const iterator& other) const { return m_at != other.m_at; }
        operator const_iterator() const { return const_iterator(m_entries, m_at); }

    private:
        Entries* m_entries = nullptr;
        std::size_t m_at = 0;
    };

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    iterator begin() { return iterator(&m_entries, 0); }
    iterator end() { return iterator(&m_entries, m_entries.size()); }

    void reserve(std::size_t n)
    {
        m_entries.reserve(n);
        const std::size_t size = slots::CountFor(n);
        if (size > IndexSize())
            Rehash(size);
    }
    const_iterator find(int key) const
    {
        const std::size_t at = Seek(key);
        return at == kNone ? end() : const_iterator(&m_entries, at);
    }
    iterator find(int key)
    {
        const std::size_t at = Seek(key);
        return at == kNone ? end() : iterator(&m_entries, at);
    }
    std::size_t count(int key) const { return Seek(key) != kNone ? 1 : 0; }
    const T& at(int key) const
    {
        const std::size_t at = Seek(key);
        if (at == kNone)
            throw std::out_of_range("no entry for the key");
        return m_entries[at].second;
    }
    T& at(int key)
    {
        const std::size_t at = Seek(key);
        if (at == kNone)
            throw std::out_of_range("no entry for the key");
        return m_entries.Mut(at).second;
    }

    // Adds the entry unless the key is present; as a map's emplace.
    template <class Value>
    std::pair<iterator, bool> emplace(int key, Value&& value)
    {
        const std::size_t at = Seek(key);
        if (at != kNone)
            return {iterator(&m_entries, at), false};
        Add(key, std::forward<Value>(value));
        return {iterator(&m_entries, m_entries.size() - 1), true};
    }
    T& operator[](int key)
    {
        const std::size_t at = Seek(key);
        if (at != kNone)
            return m_entries.Mut(at).second;
        Add(key, T());
        return m_entries.Mut(m_entries.size() - 1).second;
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    using Index = std::vector<std::uint32_t>;

    std::size_t IndexSize() const { return m_index ? m_index->size() : 0; }
    std::size_t Seek(int key) const
    {
        if (!m_index)
            return kNone;
        const Index& index = *m_index;
        for (std::size_t i = slots::Home(key, m_shift);; i = slots::Next(i, index.size())) {
            const std::uint32_t slot = index[i];
            if (slot == 0)
                return kNone;
            if (m_entries[slot - 1].first == key)
                return slot - 1;
        }
    }
    template <class Value>
    void Add(int key, Value&& value)
    {
        if (slots::Crowded(m_entries.size(), IndexSize()))
            Rehash(IndexSize() == 0 ? 16 : 2 * IndexSize());
        else if (m_index.use_count() != 1)
            m_index = std::make_shared<Index>(*m_index);
        m_entries.emplace_back(key, std::forward<Value>(value));
        Place(*m_index, m_entries.size());
    }
    // Enters the entry at position `slot - 1` into the index.
    void Place(Index& index, std::size_t slot) const
    {
        std::size_t i = slots::Home(m_entries[slot - 1].first, m_shift);
        while (index[i] != 0)
            i = slots::Next(i, index.size());
        index[i] = static_cast<std::uint32_t>(slot);
    }
    void Rehash(std::size_t size)
    {
        auto index = std::make_shared<Index>(size, 0);
        m_shift = slots::ShiftFor(size);
        for (std::size_t slot = 1; slot <= m_entries.size(); ++slot)
            Place(*index, slot);
        m_index = std::move(index);
    }

    Entries m_entries;  // in the order added
    // Entry position + 1, 0 for an empty slot; a power of two in size, at most half full. Shared
    // with the map's copies until one adds an entry.
    std::shared_ptr<Index> m_index;
    int m_shift = 64;
};

}  // namespace brennik
