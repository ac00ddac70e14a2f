// What a map held as one array of (key, value) entries offers, however it finds a key: the walk
// over the entries, their count, and the lookups made from the map's own `find`. Making, copying
// or dropping such a map costs an allocation or two rather than one per entry, and its entries
// lie together rather than across the heap.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

namespace brennik {

template <class Map, class Key, class T>
class EntryArray {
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

    std::size_t count(const Key& key) const { return Self().find(key) != end() ? 1 : 0; }
    const T& at(const Key& key) const
    {
        const auto it = Self().find(key);
        if (it == end())
            throw std::out_of_range("no entry for the key");
        return it->second;
    }
    T& at(const Key& key)
    {
        const auto it = static_cast<Map&>(*this).find(key);
        if (it == end())
            throw std::out_of_range("no entry for the key");
        return it->second;
    }

protected:
    std::vector<value_type> m_entries;

private:
    const Map& Self() const { return static_cast<const Map&>(*this); }
};

}  // namespace brennik
