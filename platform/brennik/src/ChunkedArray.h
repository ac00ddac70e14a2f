// An array held in chunks of a fixed size, each chunk shared between copies of the array until
// one of them changes an element in it. A body record is copied for each change of its body and
// kept by the marks; copying its arrays this way costs a pointer per chunk, and the new record
// copies only the chunks of the entries it changes, however many entries the body holds.
// Elements are read through the const operator[] and written through Mut, which copies the
// element's chunk first when another array holds it too. Not for use from several threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace brennik {

template <class T>
class ChunkedArray {
public:
    static constexpr std::size_t kChunk = 64;

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    const T& operator[](std::size_t i) const { return (*m_chunks[i / kChunk])[i % kChunk]; }
    // The element, its chunk this array's own.
    T& Mut(std::size_t i)
    {
        std::shared_ptr<Chunk>& chunk = m_chunks[i / kChunk];
        if (chunk.use_count() != 1)
            chunk = std::make_shared<Chunk>(*chunk);
        return (*chunk)[i % kChunk];
    }
    const T& back() const { return (*this)[m_size - 1]; }
    void reserve(std::size_t n) { m_chunks.reserve((n + kChunk - 1) / kChunk); }
    template <class... Args>
    void emplace_back(Args&&... args)
    {
        if (m_size % kChunk == 0) {
            m_chunks.push_back(std::make_shared<Chunk>());
            m_chunks.back()->reserve(kChunk);
        } else if (m_chunks.back().use_count() != 1) {
            m_chunks.back() = std::make_shared<Chunk>(*m_chunks.back());
        }
        m_chunks.back()->emplace_back(std::forward<Args>(args)...);
        ++m_size;
    }
    // n copies of the value, every chunk this array's own.
    void assign(std::size_t n, const T& value)
    {
        m_chunks.clear();
        m_size = 0;
        for (std::size_t from = 0; from < n; from += kChunk)
            m_chunks.push_back(std::make_shared<Chunk>(std::min(kChunk, n - from), value));
        m_size = n;
    }
    void swap(ChunkedArray& other)
    {
        m_chunks.swap(other.m_chunks);
        std::swap(m_size, other.m_size);
    }

    // Reads the elements in order; the position of one is `it - begin()`.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const ChunkedArray* array, std::size_t at) : m_array(array), m_at(at) {}
        const T& operator*() const { return (*m_array)[m_at]; }
        const T* operator->() const { return &(*m_array)[m_at]; }
        const_iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++m_at;
            return was;
        }
        const_iterator operator+(std::ptrdiff_t n) const
        {
            return const_iterator(m_array, m_at + static_cast<std::size_t>(n));
        }
        std::ptrdiff_t operator-(const const_iterator& other) const
        {
            return static_cast<std::ptrdiff_t>(m_at) - static_cast<std::ptrdiff_t>(other.m_at);
        }
        bool operator==(const const_iterator& other) const { return m_at == other.m_at; }
        bool operator!=(const const_iterator& other) const { return m_at != other.m_at; }
        std::size_t Position() const { return m_at; }

    private:
        const ChunkedArray* m_array = nullptr;
        std::size_t m_at = 0;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_size); }

private:
    using Chunk = std::vector<T>;
    std::vector<std::shared_ptr<Chunk>> m_chunks;
    std::size_t m_size = 0;
};

}  // namespace brennik
