// A map held as (key, value) pairs in key order, in chunks of a few dozen entries each, every
// chunk shared between copies of the map until one of them changes an entry in it: a body
// record's geometry. A body record is copied for each change of its body and kept by the marks;
// copying its geometry this way costs a pointer per chunk, and the next record copies only the
// chunks of the entries it drops, changes or adds, however much geometry the body holds. Finding
// a key is a binary search over the chunks' first keys and then within one chunk; walking runs
// through the chunks in order.
//
// Entries are read through a const map. Reaching an entry through a map that is not const (at,
// or a walk of it) makes its chunk the map's own first. Keys are not to be changed through an
// iterator. Not for use from several threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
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
    // Entries a chunk is filled with when the map is made, and the most an insertion lets it
    // grow to before splitting it in two.
    static constexpr std::size_t kChunk = 64;

private:
    using Chunk = std::vector<value_type>;
    using Chunks = std::vector<std::shared_ptr<Chunk>>;

    // A place in the map: a chunk and an entry in it (the end: one past the last chunk).
    template <class Map, class Value>
    class Cursor {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::pair<Key, T>;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Cursor() = default;
        Cursor(Map* map, std::size_t chunk, std::size_t at) : m_map(map), m_chunk(chunk), m_at(at)
        {
        }
        template <class OtherMap, class OtherValue>
        Cursor(const Cursor<OtherMap, OtherValue>& other)
            : m_map(other.m_map), m_chunk(other.m_chunk), m_at(other.m_at)
        {
        }
        Value& operator*() const { return m_map->Entry(m_chunk, m_at); }
        Value* operator->() const { return &m_map->Entry(m_chunk, m_at); }
        Cursor& operator++()
        {
            if (++m_at == m_map->m_chunks[m_chunk]->size()) {
                ++m_chunk;
                m_at = 0;
            }
            return *this;
        }
        Cursor operator++(int)
        {
            Cursor was = *this;
            ++*this;
            return was;
        }
        template <class OtherMap, class OtherValue>
        bool operator==(const Cursor<OtherMap, OtherValue>& other) const
        {
            return m_chunk == other.m_chunk && m_at == other.m_at;
        }
        template <class OtherMap, class OtherValue>
        bool operator!=(const Cursor<OtherMap, OtherValue>& other) const
        {
            return !(*this == other);
        }

    private:
        template <class, class>
        friend class Cursor;
        friend class SortedMap;
        Map* m_map = nullptr;
        std::size_t m_chunk = 0, m_at = 0;
    };

public:
    using const_iterator = Cursor<const SortedMap, const value_type>;
    using iterator = Cursor<SortedMap, value_type>;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const_iterator begin() const { return const_iterator(this, 0, 0); }
    const_iterator end() const { return const_iterator(this, m_chunks.size(), 0); }
    iterator begin() { return iterator(this, 0, 0); }
    iterator end() { return iterator(this, m_chunks.size(), 0); }

    const_iterator find(const Key& key) const
    {
        std::size_t chunk = 0, at = 0;
        return Seek(key, chunk, at) ? const_iterator(this, chunk, at) : end();
    }
    iterator find(const Key& key)
    {
        std::size_t chunk = 0, at = 0;
        return Seek(key, chunk, at) ? iterator(this, chunk, at) : end();
    }
    std::size_t count(const Key& key) const { return find(key) != end() ? 1 : 0; }
    const T& at(const Key& key) const
    {
        const auto it = find(key);
        if (it == end())
            throw std::out_of_range("no entry for the key");
        return it->second;
    }
    T& at(const Key& key)
    {
        const auto it = find(key);
        if (it == end())
            throw std::out_of_range("no entry for the key");
        return it->second;
    }

    // Takes over entries already in increasing key order as the whole map.
    void TakeSorted(std::vector<value_type>&& entries)
    {
        m_chunks.clear();
        m_firsts.clear();
        m_size = entries.size();
        for (std::size_t from = 0; from < entries.size(); from += kChunk) {
            const std::size_t to = std::min(entries.size(), from + kChunk);
            auto chunk = std::make_shared<Chunk>();
            chunk->reserve(to - from);
            std::move(entries.begin() + static_cast<std::ptrdiff_t>(from),
                      entries.begin() + static_cast<std::ptrdiff_t>(to),
                      std::back_inserter(*chunk));
            m_firsts.push_back(chunk->front().first);
            m_chunks.push_back(std::move(chunk));
        }
        entries.clear();
    }
    // Adds the entry in its place; false, with the map as it was, when the key is present.
    bool insert(value_type&& entry)
    {
        if (m_chunks.empty()) {
            m_chunks.push_back(std::make_shared<Chunk>(1, std::move(entry)));
            m_firsts.push_back(m_chunks.back()->front().first);
            m_size = 1;
            return true;
        }
        // The chunk whose range takes the key: the last whose first key is not past it (the
        // first chunk for a key before every other).
        const std::size_t chunk = ChunkFor(entry.first);
        const Chunk& held = *m_chunks[chunk];
        const auto place = LowerBound(held, entry.first);
        if (place != held.end() && place->first == entry.first)
            return false;
        const std::size_t at = static_cast<std::size_t>(place - held.begin());
        Chunk& own = Own(chunk);
        own.insert(own.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
        m_firsts[chunk] = own.front().first;
        ++m_size;
        if (own.size() > 2 * kChunk) {
            auto second = std::make_shared<Chunk>(
                std::make_move_iterator(own.begin() + static_cast<std::ptrdiff_t>(kChunk)),
                std::make_move_iterator(own.end()));
            own.resize(kChunk);
            m_firsts.insert(m_firsts.begin() + static_cast<std::ptrdiff_t>(chunk) + 1,
                            second->front().first);
            m_chunks.insert(m_chunks.begin() + static_cast<std::ptrdiff_t>(chunk) + 1,
                            std::move(second));
        }
        return true;
    }
    // Drops the key's entry; false when there was none.
    bool erase(const Key& key)
    {
        std::size_t chunk = 0, at = 0;
        if (!Seek(key, chunk, at))
            return false;
        --m_size;
        if (m_chunks[chunk]->size() == 1) {
            m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(chunk));
            m_firsts.erase(m_firsts.begin() + static_cast<std::ptrdiff_t>(chunk));
            return true;
        }
        Chunk& own = Own(chunk);
        own.erase(own.begin() + static_cast<std::ptrdiff_t>(at));
        m_firsts[chunk] = own.front().first;
        return true;
    }

    // Drops the entries of the keys, given in increasing order (keys without one are passed
    // over): each chunk holding any of them is made the map's own and rewritten once, not once
    // for each, as a record giving up thousands of its geometry's entries would otherwise.
    void EraseSorted(const std::vector<Key>& keys)
    {
        bool emptied = false;
        for (std::size_t from = 0, to = 0; from < keys.size() && !m_chunks.empty(); from = to) {
            // The keys in the range of the chunk that takes the first of them.
            const std::size_t chunk = ChunkFor(keys[from]);
            to = from + 1;
            while (to < keys.size() &&
                   (chunk + 1 == m_firsts.size() || keys[to] < m_firsts[chunk + 1]))
                ++to;
            const std::size_t dropped = EraseInChunk(chunk, keys.data() + from, keys.data() + to);
            m_size -= dropped;
            emptied = emptied || (dropped != 0 && m_chunks[chunk]->empty());
        }
        if (!emptied)
            return;
        std::size_t kept = 0;
        for (std::size_t chunk = 0; chunk < m_chunks.size(); ++chunk) {
            if (m_chunks[chunk]->empty())
                continue;
            m_chunks[kept] = std::move(m_chunks[chunk]);
            m_firsts[kept++] = m_firsts[chunk];
        }
        m_chunks.resize(kept);
        m_firsts.resize(kept);
    }

    // Walks the entries of two maps side by side in key order, calling `onlyFirst` with each
    // entry whose key `first` holds and `second` does not, and `onlySecond` the other way round.
    // Entries are not compared: what a chunk both maps share holds is passed over unread, so two
    // maps one of which was copied from the other and then changed in a few entries are compared
    // at the cost of those entries' chunks.
    template <class OnlyFirst, class OnlySecond>
    static void Differences(const SortedMap& first, const SortedMap& second, OnlyFirst&& onlyFirst,
                            OnlySecond&& onlySecond)
    {
        const_iterator a = first.begin(), b = second.begin();
        const const_iterator aEnd = first.end(), bEnd = second.end();
        while (a != aEnd || b != bEnd) {
            if (a != aEnd && b != bEnd && a.m_at == 0 && b.m_at == 0 &&
                first.m_chunks[a.m_chunk] == second.m_chunks[b.m_chunk]) {
                a = const_iterator(&first, a.m_chunk + 1, 0);
                b = const_iterator(&second, b.m_chunk + 1, 0);
                continue;
            }
            if (b == bEnd || (a != aEnd && a->first < b->first)) {
                onlyFirst(*a);
                ++a;
            } else if (a == aEnd || b->first < a->first) {
                onlySecond(*b);
                ++b;
            } else {
                ++a;
                ++b;
            }
        }
    }

private:
    static typename Chunk::const_iterator LowerBound(const Chunk& chunk, const Key& key)
    {
        return std::lower_bound(
            chunk.begin(), chunk.end(), key,
            [](const value_type& entry, const Key& k) { return entry.first < k; });
    }
    std::size_t ChunkFor(const Key& key) const
    {
        const auto after = std::upper_bound(m_firsts.begin(), m_firsts.end(), key);
        return after == m_firsts.begin() ? 0
                                         : static_cast<std::size_t>(after - m_firsts.begin()) - 1;
    }
    bool Seek(const Key& key, std::size_t& chunk, std::size_t& at) const
    {
        if (m_chunks.empty())
            return false;
        chunk = ChunkFor(key);
        const Chunk& held = *m_chunks[chunk];
        const auto place = LowerBound(held, key);
        if (place == held.end() || place->first != key)
            return false;
        at = static_cast<std::size_t>(place - held.begin());
        return true;
    }
    // Drops the entries of the keys in [first, last), increasing, from the chunk; the number
    // dropped. A chunk holding none of them stays shared.
    std::size_t EraseInChunk(std::size_t chunk, const Key* first, const Key* last)
    {
        const Chunk& held = *m_chunks[chunk];
        auto dropsAny = [&] {
            auto at = held.begin();
            for (const Key* key = first; key != last; ++key) {
                at = std::lower_bound(
                    at, held.end(), *key,
                    [](const value_type& entry, const Key& k) { return entry.first < k; });
                if (at != held.end() && at->first == *key)
                    return true;
            }
            return false;
        };
        if (!dropsAny())
            return 0;
        Chunk& own = Own(chunk);
        std::size_t kept = 0;
        for (std::size_t at = 0; at < own.size(); ++at) {
            while (first != last && *first < own[at].first)
                ++first;
            if (first != last && *first == own[at].first)
                continue;
            if (kept != at)
                own[kept] = std::move(own[at]);
            ++kept;
        }
        const std::size_t dropped = own.size() - kept;
        own.erase(own.begin() + static_cast<std::ptrdiff_t>(kept), own.end());
        if (!own.empty())
            m_firsts[chunk] = own.front().first;
        return dropped;
    }
    Chunk& Own(std::size_t chunk)
    {
        std::shared_ptr<Chunk>& held = m_chunks[chunk];
        if (held.use_count() != 1)
            held = std::make_shared<Chunk>(*held);
        return *held;
    }
    const value_type& Entry(std::size_t chunk, std::size_t at) const
    {
        return (*m_chunks[chunk])[at];
    }
    value_type& Entry(std::size_t chunk, std::size_t at) { return Own(chunk)[at]; }

    Chunks m_chunks;            // each holding at least one entry
    std::vector<Key> m_firsts;  // each chunk's first key
    std::size_t m_size = 0;
};

}  // namespace brennik
