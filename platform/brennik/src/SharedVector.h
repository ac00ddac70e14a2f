// A vector shared between copies until one of them is changed (copy on write), for the lists
// held in records that partition states copy whole: copying such a record then costs a pointer
// for the list rather than a copy of every element in it.
//
// Reading through a const object never copies; every non-const member first makes the list
// this object's own, so a reference obtained through a non-const object points into a list no
// other copy sees.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace brennik {

template <class T>
class SharedVector {
public:
    SharedVector() : m_items(std::make_shared<std::vector<T>>()) {}

    // Reading.
    std::size_t size() const { return m_items->size(); }
    bool empty() const { return m_items->empty(); }
    const T& operator[](std::size_t i) const { return (*m_items)[i]; }
    typename std::vector<T>::const_iterator begin() const { return m_items->cbegin(); }
    typename std::vector<T>::const_iterator end() const { return m_items->cend(); }

    // Writing: the list becomes this object's own first.
    T& operator[](std::size_t i) { return Own()[i]; }
    void push_back(const T& item) { Own().push_back(item); }
    void resize(std::size_t size) { Own().resize(size); }

private:
    std::vector<T>& Own()
    {
        if (m_items.use_count() > 1)
            m_items = std::make_shared<std::vector<T>>(*m_items);
        return *m_items;
    }

    std::shared_ptr<std::vector<T>> m_items;
};

}  // namespace brennik
