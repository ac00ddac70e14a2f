#pragma once
// The marks of a rollback manager in the order they were made, kept so that removing one in
// any order costs the same little as appending one: an application drops its undo steps oldest
// first as often as newest first, and a vector closing the gap of each removed mark made
// deleting the oldest of n marks cost n.
//
// A removed mark leaves a hole in place; a tree of live counts over the slots (a Fenwick tree)
// turns a mark's position among the live marks into its slot and back by halving, and the slots
// are closed up once the holes outnumber the live marks, which spreads that cost over the
// removals that made them. Trailing holes go at once, so the last slot is always a live mark.

#include <cstddef>
#include <vector>

namespace QEL {

class RollbackState;

class MarkList {
public:
    int Count() const { return static_cast<int>(m_slots.size() - m_holes); }
    bool Empty() const { return m_slots.empty(); }
    // The mark at a position among the live marks, oldest first; null when out of range.
    RollbackState* At(int index) const;
    RollbackState* Back() const { return m_slots.empty() ? nullptr : m_slots.back().state; }
    // The position of the mark with that tag, or -1. The tags are those the marks had when
    // appended, which must not decrease from one mark to the next.
    int Find(int markTag) const;
    bool Contains(const void* pointer) const;

    void Append(RollbackState* mark, int markTag);
    // Takes the mark at the position out; the caller owns it from then on.
    RollbackState* Remove(int index);
    RollbackState* PopBack() { return Remove(Count() - 1); }

private:
    struct Slot {
        RollbackState* state;  // null once removed
        int tag;               // kept after removal, so that the slots stay sorted by tag
    };

    int SlotOf(int index) const;
    // Live marks in slots [0, slot).
    int LiveBefore(size_t slot) const;
    void AddToTree(size_t slot, int delta);
    void RebuildTree();
    void TrimTrailingHoles();
    void CloseHoles();

    std::vector<Slot> m_slots;
    // m_tree[i - 1] counts the live slots in (i - lowbit(i), i], one-based.
    std::vector<int> m_tree;
    size_t m_holes = 0;
};

}  // namespace QEL
