// A map from tags to values, shared between copies piece by piece (copy on write per piece): the
// tags are split into runs of 256, each run's entries held in a leaf, 256 leaves under a branch
// and the branches under a root. Copying the map costs one pointer; a change copies the root,
// one branch and one leaf, so a partition state that its marks share and that an edit then
// changes in a few places costs the edit those places, not a copy of every entry. Walking the
// map meets the entries in tag order.
//
// Reading never copies, and iterators only read. Every write makes the pieces on its path this
// object's own first and counts as a change of state (NoteStateChange), so that the tag index
// answers nothing it found before a write. Each leaf is an ordered map, so that, as in one, a
// reference to an entry stays valid through writes of other entries: a reference read before
// a write still names the entry, in this object or in the copy that kept the old piece; except
// in a map of plain integers (the partition's owner index), whose leaves are sorted arrays: a
// write there that makes the leaf its own copies it in one piece rather than node by node, and a
// reference to an entry lasts only until the next write of its leaf. Tags are not negative.
#pragma once

#include "TagIndex.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace brennik {

// The entries of one leaf in a sorted array, with the part of an ordered map's interface a leaf
// uses. An entry's key is const, as a map's, so an entry put anywhere but last rebuilds the
// array: a leaf holds at most a run of tags, and entries mostly come in tag order.
template <class T>
class SortedEntries {
public:
    using value_type = std::pair<const int, T>;
    using Array = std::vector<value_type>;
    using iterator = typename Array::iterator;
    using const_iterator = typename Array::const_iterator;

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    bool empty() const { return m_entries.empty(); }
    const_iterator lower_bound(int key) const { return LowerBound(m_entries, key); }
    iterator lower_bound(int key) { return LowerBound(m_entries, key); }
    const_iterator find(int key) const
    {
        const auto at = lower_bound(key);
        return at != end() && at->first == key ? at : end();
    }
    template <class Value>
    iterator emplace_hint(const_iterator at, int key, Value&& value)
    {
        const std::size_t place = static_cast<std::size_t>(at - begin());
        if (place == m_entries.size()) {
            m_entries.emplace_back(key, std::forward<Value>(value));
            return m_entries.end() - 1;
        }
        Array made;
        made.reserve(m_entries.size() + 1);
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (i == place)
                made.emplace_back(key, std::forward<Value>(value));
            made.push_back(m_entries[i]);
        }
        m_entries.swap(made);
        return m_entries.begin() + static_cast<std::ptrdiff_t>(place);
    }
    std::size_t erase(int key)
    {
        const auto at = find(key);
        if (at == end())
            return 0;
        if (at + 1 == end()) {
            m_entries.pop_back();
            return 1;
        }
        Array made;
        made.reserve(m_entries.size() - 1);
        for (auto it = begin(); it != end(); ++it)
            if (it != at)
                made.push_back(*it);
        m_entries.swap(made);
        return 1;
    }
    // Erases the entries of the keys in [first, last), ascending, the array rebuilt once for all
    // of them; the number erased.
    std::size_t EraseSorted(const int* first, const int* last)
    {
        if (last - first == 1)
            return erase(*first);
        Array made;
        made.reserve(m_entries.size());
        for (const value_type& entry : m_entries) {
            while (first != last && *first < entry.first)
                ++first;
            if (first == last || *first != entry.first)
                made.push_back(entry);
        }
        const std::size_t erased = m_entries.size() - made.size();
        m_entries.swap(made);
        return erased;
    }

private:
    template <class Entries>
    static auto LowerBound(Entries& entries, int key)
    {
        return std::lower_bound(entries.begin(), entries.end(), key,
                                [](const value_type& entry, int k) { return entry.first < k; });
    }
    Array m_entries;
};

template <class T>
class SharedTagMap {
    static constexpr int kLeafBits = 8;
    static constexpr int kBranchBits = 8;
    static constexpr std::size_t kFan = std::size_t(1) << kLeafBits;
    static_assert(kLeafBits == kBranchBits, "leaves and branches hold runs of one length");

public:
    using key_type = int;
    using mapped_type = T;
    using value_type = std::pair<const int, T>;

private:
    using Entries =
        std::conditional_t<std::is_same<T, int>::value, SortedEntries<T>, std::map<int, T>>;
    struct Leaf {
        Entries entries;
    };
    struct Branch {
        std::array<std::shared_ptr<Leaf>, kFan> leaves;
        std::size_t used = 0;  // leaves present
    };
    struct Root {
        std::vector<std::shared_ptr<Branch>> branches;
        std::size_t size = 0;
    };

    static std::size_t BranchOf(int key)
    {
        return static_cast<std::size_t>(key) >> (2 * kLeafBits);
    }
    static std::size_t LeafOf(int key)
    {
        return (static_cast<std::size_t>(key) >> kLeafBits) & (kFan - 1);
    }

public:
    class const_iterator {
    public:
        const value_type& operator*() const { return *m_at; }
        const value_type* operator->() const { return &*m_at; }
        const_iterator& operator++()
        {
            if (++m_at == Leaf().end()) {
                ++m_leaf;
                Settle();
            }
            return *this;
        }
        bool operator==(const const_iterator& other) const
        {
            const bool atEnd = m_branch >= m_root->branches.size();
            const bool otherAtEnd = other.m_branch >= other.m_root->branches.size();
            if (atEnd || otherAtEnd)
                return atEnd == otherAtEnd;
            return m_branch == other.m_branch && m_leaf == other.m_leaf && m_at == other.m_at;
        }
        bool operator!=(const const_iterator& other) const { return !(*this == other); }

    private:
        friend class SharedTagMap;
        const_iterator(const Root* root, std::size_t branch, std::size_t leaf)
            : m_root(root), m_branch(branch), m_leaf(leaf)
        {
        }
        const Entries& Leaf() const { return m_root->branches[m_branch]->leaves[m_leaf]->entries; }
        // Moves on to the first entry of the first present leaf from here (the end when there
        // is none).
        void Settle()
        {
            const auto& branches = m_root->branches;
            for (; m_branch < branches.size(); ++m_branch, m_leaf = 0) {
                if (!branches[m_branch])
                    continue;
                for (; m_leaf < kFan; ++m_leaf)
                    if (branches[m_branch]->leaves[m_leaf]) {
                        m_at = Leaf().begin();
                        return;
                    }
            }
            m_branch = branches.size();
            m_leaf = 0;
        }
        const Root* m_root;
        std::size_t m_branch, m_leaf;
        typename Entries::const_iterator m_at{};
    };
    using iterator = const_iterator;

    SharedTagMap() : m_root(std::make_shared<Root>()) {}
    SharedTagMap(const SharedTagMap&) = default;
    // A moved-from map stays a valid, shared one: copies never leave a null behind.
    SharedTagMap(SharedTagMap&& other) noexcept : m_root(other.m_root) {}
    SharedTagMap& operator=(const SharedTagMap& other)
    {
        NoteStateChange();
        m_root = other.m_root;
        return *this;
    }
    SharedTagMap& operator=(SharedTagMap&& other) noexcept
    {
        NoteStateChange();
        m_root = other.m_root;
        return *this;
    }

    // Reading.
    const SharedTagMap& View() const { return *this; }
    std::size_t size() const { return m_root->size; }
    bool empty() const { return m_root->size == 0; }
    const_iterator begin() const
    {
        const_iterator it(m_root.get(), 0, 0);
        it.Settle();
        return it;
    }
    const_iterator end() const { return const_iterator(m_root.get(), m_root->branches.size(), 0); }
    const_iterator find(int key) const
    {
        const Leaf* leaf = LeafFor(key);
        if (!leaf)
            return end();
        auto at = leaf->entries.find(key);
        if (at == leaf->entries.end())
            return end();
        return At(key, at);
    }
    const_iterator lower_bound(int key) const
    {
        if (key < 0)
            return begin();
        if (BranchOf(key) >= m_root->branches.size())
            return end();
        const Leaf* leaf = LeafFor(key);
        if (leaf) {
            auto at = leaf->entries.lower_bound(key);
            if (at != leaf->entries.end())
                return At(key, at);
        }
        // The first entry of the leaves after the key's own.
        const_iterator it(m_root.get(), BranchOf(key), LeafOf(key) + 1);
        if (it.m_leaf == kFan) {
            ++it.m_branch;
            it.m_leaf = 0;
        }
        it.Settle();
        return it;
    }
    std::size_t count(int key) const { return find(key) != end() ? 1 : 0; }
    const T& at(int key) const
    {
        auto it = find(key);
        if (it == end())
            throw std::out_of_range("no entry of the tag");
        return it->second;
    }

    // Writing: the pieces on the key's path become this object's own first.
    T& operator[](int key)
    {
        return Slot(key, [] { return T(); })->second;
    }
    T& at(int key)
    {
        if (find(key) == end())
            throw std::out_of_range("no entry of the tag");
        return operator[](key);
    }
    // Adds the entry unless the key is present; as a map's emplace, with an iterator to read.
    template <class Value>
    std::pair<const_iterator, bool> emplace(int key, Value&& value)
    {
        const bool added = find(key) == end();
        if (added)
            Slot(key, [&] { return T(std::forward<Value>(value)); });
        return {find(key), added};
    }
    std::size_t erase(int key)
    {
        NoteStateChange();
        if (find(key) == end())
            return 0;
        Root& root = OwnRoot();
        std::shared_ptr<Branch>& branch = root.branches[BranchOf(key)];
        OwnPiece(branch);
        std::shared_ptr<Leaf>& leaf = branch->leaves[LeafOf(key)];
        OwnPiece(leaf);
        leaf->entries.erase(key);
        --root.size;
        if (leaf->entries.empty()) {
            leaf.reset();
            if (--branch->used == 0)
                branch.reset();
        }
        return 1;
    }
    void erase(const_iterator at) { erase(at->first); }
    // Erases the entries of the keys, given in ascending order: each leaf they lie in is made
    // this object's own and rewritten once, not once for each of its keys, as a body's new record
    // that drops thousands of tags of one run would otherwise rebuild its leaf for every one.
    void EraseSorted(const std::vector<int>& keys)
    {
        NoteStateChange();
        for (std::size_t from = 0, to = 0; from < keys.size(); from = to) {
            to = from + 1;
            while (to < keys.size() && keys[to] >> kLeafBits == keys[from] >> kLeafBits)
                ++to;
            EraseInLeaf(keys.data() + from, keys.data() + to);
        }
    }
    // Every entry from `first` on.
    void EraseFrom(int first)
    {
        std::vector<int> keys;
        for (auto it = lower_bound(first); it != end(); ++it)
            keys.push_back(it->first);
        for (int key : keys)
            erase(key);
    }
    void clear()
    {
        NoteStateChange();
        m_root = std::make_shared<Root>();
    }

private:
    const_iterator At(int key, typename Entries::const_iterator at) const
    {
        const_iterator it(m_root.get(), BranchOf(key), LeafOf(key));
        it.m_at = at;
        return it;
    }
    const Leaf* LeafFor(int key) const
    {
        if (key < 0 || BranchOf(key) >= m_root->branches.size())
            return nullptr;
        const Branch* branch = m_root->branches[BranchOf(key)].get();
        return branch ? branch->leaves[LeafOf(key)].get() : nullptr;
    }
    static std::size_t EraseKeys(SortedEntries<T>& entries, const int* first, const int* last)
    {
        return entries.EraseSorted(first, last);
    }
    static std::size_t EraseKeys(std::map<int, T>& entries, const int* first, const int* last)
    {
        std::size_t erased = 0;
        for (; first != last; ++first)
            erased += entries.erase(*first);
        return erased;
    }
    // Erases the keys of [first, last), ascending and all in one leaf; a leaf holding none of them
    // is left shared.
    void EraseInLeaf(const int* first, const int* last)
    {
        const Leaf* present = LeafFor(*first);
        if (!present || std::none_of(first, last, [&](int key) {
                return present->entries.find(key) != present->entries.end();
            }))
            return;
        Root& root = OwnRoot();
        std::shared_ptr<Branch>& branch = root.branches[BranchOf(*first)];
        OwnPiece(branch);
        std::shared_ptr<Leaf>& leaf = branch->leaves[LeafOf(*first)];
        OwnPiece(leaf);
        root.size -= EraseKeys(leaf->entries, first, last);
        if (leaf->entries.empty()) {
            leaf.reset();
            if (--branch->used == 0)
                branch.reset();
        }
    }
    template <class Piece>
    static void OwnPiece(std::shared_ptr<Piece>& piece)
    {
        if (!piece)
            piece = std::make_shared<Piece>();
        else if (piece.use_count() > 1)
            piece = std::make_shared<Piece>(*piece);
    }
    Root& OwnRoot()
    {
        if (m_root.use_count() > 1)
            m_root = std::make_shared<Root>(*m_root);
        return *m_root;
    }
    // The entry of the key, made with `make` when absent, on a path this object owns.
    template <class Make>
    std::pair<const int, T>* Slot(int key, Make make)
    {
        NoteStateChange();
        Root& root = OwnRoot();
        if (BranchOf(key) >= root.branches.size())
            root.branches.resize(BranchOf(key) + 1);
        std::shared_ptr<Branch>& branch = root.branches[BranchOf(key)];
        OwnPiece(branch);
        std::shared_ptr<Leaf>& leaf = branch->leaves[LeafOf(key)];
        if (!leaf)
            ++branch->used;
        OwnPiece(leaf);
        auto at = leaf->entries.lower_bound(key);
        if (at == leaf->entries.end() || at->first != key) {
            at = leaf->entries.emplace_hint(at, key, make());
            ++root.size;
        }
        return &*at;
    }

    std::shared_ptr<Root> m_root;
};

}  // namespace brennik
