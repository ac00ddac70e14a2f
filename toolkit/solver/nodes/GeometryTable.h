#pragma once
// The Solver's geometry of each (entity, Instance) key: a hash of the entity finds the key's
// entries, which lie together in one list in the order they were made. Keys are matched as
// GeometryKeyLess orders them, an Instance by its tag; the Instances are compared by address
// first, so that finding a key that is there reads no Instance.

#include "solver/nodes/FlatHashMap.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace QEL {

class Geometry;
class Instance;

template <class Key, class TagOf>
class GeometryTable {
public:
    // The key's geometry, or null.
    Geometry* Find(const Key& key) const
    {
        const std::uint32_t at = Locate(key);
        return at == kNone ? nullptr : m_entries[at].geometry;
    }

    // The key's slot, made empty when the key is new.
    Geometry*& operator[](const Key& key)
    {
        const std::uint32_t at = Locate(key);
        if (at != kNone)
            return m_entries[at].geometry;
        const std::uint32_t made = static_cast<std::uint32_t>(m_entries.size());
        Entry entry;
        entry.entity = key.first;
        entry.instance = key.second;
        if (std::uint32_t* first = m_first.Find(key.first)) {
            entry.next = *first;
            *first = made;
        } else {
            m_first[key.first] = made;
        }
        m_entries.push_back(entry);
        ++m_size;
        return m_entries.back().geometry;
    }

    // True when the key was there.
    bool Erase(const Key& key)
    {
        std::uint32_t* link = m_first.Find(key.first);
        const std::uint32_t at = Locate(key);
        if (!link || at == kNone)
            return false;
        while (*link != at)
            link = &m_entries[*link].next;
        *link = m_entries[at].next;
        m_entries[at].erased = true;
        m_entries[at].geometry = nullptr;
        --m_size;
        return true;
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    void clear()
    {
        m_first.clear();
        m_entries.clear();
        m_size = 0;
    }

    // Calls visit(key, geometry) for every entry, in the order they were made.
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        for (const Entry& entry : m_entries)
            if (!entry.erased)
                visit(Key(entry.entity, entry.instance), entry.geometry);
    }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    struct Entry {
        Instance* instance = nullptr;
        Geometry* geometry = nullptr;
        int entity = 0;
        std::uint32_t next = kNone;
        bool erased = false;
    };

    std::uint32_t Locate(const Key& key) const
    {
        const std::uint32_t* first = m_first.Find(key.first);
        if (!first)
            return kNone;
        for (std::uint32_t at = *first; at != kNone; at = m_entries[at].next)
            if (m_entries[at].instance == key.second)
                return at;
        // Another Instance with the same tag stands for the same key. No Instance has the tag
        // of none (a tag is never negative), so only two Instances need their tags read.
        if (!key.second)
            return kNone;
        const TagOf tagOf;
        for (std::uint32_t at = *first; at != kNone; at = m_entries[at].next)
            if (m_entries[at].instance && tagOf(m_entries[at].instance) == tagOf(key.second))
                return at;
        return kNone;
    }

    // The first entry of each entity; each entry names the next of its entity.
    FlatHashMap<int, std::uint32_t, std::hash<int>, std::equal_to<int>> m_first;
    std::vector<Entry> m_entries;
    size_t m_size = 0;
};

}  // namespace QEL
