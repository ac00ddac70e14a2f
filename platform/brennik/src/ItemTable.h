#pragma once
// A partition's application items by tag, in one array. A tracked change makes an item for every
// face, edge and change it reports and drops them all at the start of the next call: thousands
// of items made and dropped per drag step, which a node per item would allocate and free one by
// one.

#include "HashSlots.h"

#include <cstddef>
#include <vector>

namespace brennik {

class ItemTable {
public:
    bool Contains(int tag) const { return Slot(tag) != nullptr; }
    // The item's pointer; the tag must be held.
    void* At(int tag) const { return Slot(tag)->pointer; }
    bool Empty() const { return m_count == 0; }

    // Holds the tag (> 0, not held yet) with its pointer.
    void Insert(int tag, void* pointer)
    {
        if (slots::Crowded(m_count + m_removed, m_slots.size()))
            Rebuild(slots::CountFor(2 * (m_count + 1)));
        Entry* place = nullptr;
        for (std::size_t i = slots::Home(tag, m_shift);; i = slots::Next(i, m_slots.size())) {
            Entry& entry = m_slots[i];
            if (entry.tag == kRemoved && !place)
                place = &entry;
            if (entry.tag == kEmpty) {
                if (!place)
                    place = &entry;
                break;
            }
        }
        if (place->tag == kRemoved)
            --m_removed;
        *place = Entry{tag, pointer};
        ++m_count;
    }

    // Room for `more` items beyond those held, so that inserting them moves nothing: one move
    // of the table, at most, however many are inserted.
    void Reserve(std::size_t more)
    {
        if (more > 0 && slots::Crowded(m_count + m_removed + more - 1, m_slots.size()))
            Rebuild(slots::CountFor(2 * (m_count + more)));
    }

    // False when the tag was not held.
    bool Erase(int tag)
    {
        Entry* entry = Slot(tag);
        if (!entry)
            return false;
        entry->tag = kRemoved;
        entry->pointer = nullptr;
        --m_count;
        ++m_removed;
        // The last item gone: the slots start empty again rather than keep a trail of removed
        // ones for every later search to walk over.
        if (m_count == 0) {
            m_slots.assign(m_slots.size(), Entry{});
            m_removed = 0;
        }
        return true;
    }

private:
    static constexpr int kEmpty = 0;
    static constexpr int kRemoved = -1;
    struct Entry {
        int tag = kEmpty;
        void* pointer = nullptr;
    };

    Entry* Slot(int tag)
    {
        return const_cast<Entry*>(static_cast<const ItemTable*>(this)->Slot(tag));
    }
    const Entry* Slot(int tag) const
    {
        if (tag <= 0 || m_count == 0)
            return nullptr;
        for (std::size_t i = slots::Home(tag, m_shift);; i = slots::Next(i, m_slots.size())) {
            const Entry& entry = m_slots[i];
            if (entry.tag == tag)
                return &entry;
            if (entry.tag == kEmpty)
                return nullptr;
        }
    }

    // Moves the held items, without the removed ones, into `size` slots (a power of two).
    void Rebuild(std::size_t size)
    {
        m_shift = slots::ShiftFor(size);
        std::vector<Entry> old(size);
        old.swap(m_slots);
        m_count = 0;
        m_removed = 0;
        for (const Entry& entry : old)
            if (entry.tag > 0)
                Insert(entry.tag, entry.pointer);
    }

    std::vector<Entry> m_slots;
    std::size_t m_count = 0;
    std::size_t m_removed = 0;
    int m_shift = 64;
};

}  // namespace brennik
