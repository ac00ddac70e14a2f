/*
 * While no mark has been removed, a position is its slot and the tree is only kept current by
 * Append; once holes exist, At, Find and Remove go through it. Remove clears the slot and updates
 * the tree, then trims trailing holes, then closes up.
 */
#include "core/rollback/MarkList.h"

#include <algorithm>

namespace QEL {

namespace {

// The lowest set bit, as i & -i: 12 (binary 1100) gives 4.
size_t LowBit(size_t i) { return i & (~i + 1); }

}  // namespace

RollbackState* MarkList::At(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_slots[static_cast<size_t>(SlotOf(index))].state;
}

int MarkList::SlotOf(int index) const
{
    if (m_holes == 0)
        return index;
    // Descends the tree to the first slot with index + 1 live marks up to and including it.
    size_t slot = 0;
    int remaining = index + 1;
    size_t step = 1;
    while (step * 2 <= m_tree.size())
        step *= 2;
    for (; step > 0; step /= 2) {
        // A node whose range holds fewer live marks than still needed is passed over whole.
        // Example: slots live, hole, live, live and index 1: node 4 holds 3, not fewer than 2;
        // node 2 holds 1, so slot becomes 2 with 1 left; node 3 holds 1, so slot 2 is returned.
        if (slot + step <= m_tree.size() && m_tree[slot + step - 1] < remaining) {
            slot += step;
            remaining -= m_tree[slot - 1];
        }
    }
    return static_cast<int>(slot);
}

int MarkList::LiveBefore(size_t slot) const
{
    if (m_holes == 0)
        return static_cast<int>(slot);
    int live = 0;
    for (size_t i = slot; i > 0; i -= LowBit(i))
        live += m_tree[i - 1];
    return live;
}

int MarkList::Find(int markTag) const
{
    // Tag 0 finds nothing, even if a mark holds it.
    if (markTag == 0)
        return -1;
    auto slot = std::lower_bound(m_slots.begin(), m_slots.end(), markTag,
                                 [](const Slot& mark, int tag) { return mark.tag < tag; });
    // Removed slots keep their tags, so the first live slot among equal tags is the answer.
    for (; slot != m_slots.end() && slot->tag == markTag; ++slot)
        if (slot->state)
            return LiveBefore(static_cast<size_t>(slot - m_slots.begin()));
    return -1;
}

bool MarkList::Contains(const void* pointer) const
{
    if (!pointer)
        return false;
    for (const Slot& slot : m_slots)
        if (slot.state == pointer)
            return true;
    return false;
}

void MarkList::Append(RollbackState* mark, int markTag)
{
    m_slots.push_back({mark, markTag});
    // The new node counts its own slot and the live ones of the range it covers below it.
    const size_t i = m_slots.size();
    // Example: appending slot 4 after live, hole, live gives 1 + LiveBefore(3) - LiveBefore(0) = 1
    // + 2 - 0 = 3.
    m_tree.push_back(1 + LiveBefore(i - 1) - LiveBefore(i - LowBit(i)));
}

RollbackState* MarkList::Remove(int index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    const size_t slot = static_cast<size_t>(SlotOf(index));
    RollbackState* mark = m_slots[slot].state;
    m_slots[slot].state = nullptr;
    ++m_holes;
    AddToTree(slot, -1);
    TrimTrailingHoles();
    // Example: removing the middle of three live marks leaves one hole against two; removing the
    // first then leaves two against one, and the slots close up.
    if (m_holes > static_cast<size_t>(Count()))
        CloseHoles();
    return mark;
}

void MarkList::AddToTree(size_t slot, int delta)
{
    for (size_t i = slot + 1; i <= m_tree.size(); i += LowBit(i))
        m_tree[i - 1] += delta;
}

void MarkList::RebuildTree()
{
    m_tree.assign(m_slots.size(), 0);
    // Each node adds its own slot and passes its total to its parent, whose index is larger, so
    // every node is complete when the loop reaches it.
    for (size_t i = 1; i <= m_tree.size(); ++i) {
        m_tree[i - 1] += m_slots[i - 1].state ? 1 : 0;
        const size_t parent = i + LowBit(i);
        if (parent <= m_tree.size())
            m_tree[parent - 1] += m_tree[i - 1];
    }
}

void MarkList::TrimTrailingHoles()
{
    // A node covers only slots at or below its own, so dropping the last slot drops its node
    // and leaves the others true.
    while (!m_slots.empty() && !m_slots.back().state) {
        m_slots.pop_back();
        m_tree.pop_back();
        --m_holes;
    }
}

void MarkList::CloseHoles()
{
    // remove_if keeps the order, so the slots stay sorted by tag.
    m_slots.erase(std::remove_if(m_slots.begin(), m_slots.end(),
                                 [](const Slot& slot) { return slot.state == nullptr; }),
                  m_slots.end());
    m_holes = 0;
    RebuildTree();
}

}  // namespace QEL
