// A map held as one array of (key, value) pairs in key order, for maps that are filled once in
// key order and then only read and walked: a body record's geometry. Finding a key is a binary
// search over contiguous entries, walking runs through the array, and making or dropping the
// map is one allocation rather than one per entry.
//
// The entries are given all at once, already in increasing key order. Keys are not to be changed
// through an iterator.
#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

namespace brennik {

template <class Key, class T>
class SortedMap {
public:
    using key_type = Key;
    using mapped_type = T;
    using value_type = std::pair<Key, T>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }

    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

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
    std::size_t count(const Key& key) const { return find(key) != end() ? 1 : 0; }
    const T& at(const Key& key) const
    {
        const auto it = find(key);
        if (it == end())
            throw std::out_of_range("SortedMap::at");
        return it->second;
    }
    T& at(const Key& key)
    {
        const auto it = find(key);
        if (it == end())
            throw std::out_of_range("SortedMap::at");
        return it->second;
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

    std::vector<value_type> m_entries;
};

}  // namespace brennik
