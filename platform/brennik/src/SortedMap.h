// A map held as one array of (key, value) pairs in key order, for maps that are filled once in
// key order and then only read and walked: a body record's geometry. Finding a key is a binary
// search over contiguous entries, walking runs through the array, and making or dropping the
// map is one allocation rather than one per entry.
//
// The entries are given all at once, already in increasing key order. Keys are not to be changed
// through an iterator.
#pragma once

#include "EntryArray.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace brennik {

template <class Key, class T>
class SortedMap : public EntryArray<SortedMap<Key, T>, Key, T> {
    using Base = EntryArray<SortedMap<Key, T>, Key, T>;
    using Base::m_entries;

public:
    using typename Base::const_iterator;
    using typename Base::iterator;
    using typename Base::value_type;

    const_iterator find(const Key& key) const
    {
        const auto it = LowerBound(m_entries.begin(), m_entries.end(), key);
        return it != m_entries.end() && it->first == key ? it : m_entries.end();
    }
    iterator find(const Key& key)
    {
        const auto it = LowerBound(m_entries.begin(), m_entries.end(), key);
        return it != m_entries.end() && it->first == key ? it : m_entries.end();
    }

    // Takes over entries already in increasing key order as the whole map.
    void TakeSorted(std::vector<value_type>&& entries) { m_entries = std::move(entries); }

private:
    template <class It>
    static It LowerBound(It first, It last, const Key& key)
    {
        return std::lower_bound(first, last, key, [](const value_type& entry, const Key& k) {
            return entry.first < k;
        });
    }
};

}  // namespace brennik
