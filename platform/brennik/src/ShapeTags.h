// The tags of a body record's faces, edges and vertices by their shapes, orientation aside (as
// OCCT's shape maps compare them: the same TShape at the same place). One array of slots, hashed
// by TShape address (open addressing, linear probing): copying it for the next record of a body
// is one copy of the array, with no node per shape to make, and a record that replaces a few of
// its entities' shapes rebinds just those.
#pragma once

#include "HashSlots.h"

#include <TopLoc_Location.hxx>
#include <TopoDS_Shape.hxx>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brennik {

class ShapeTags {
public:
    void Reserve(std::size_t n)
    {
        const std::size_t size = slots::CountFor(n);
        if (size > m_slots.size())
            Rehash(size);
    }
    // The tag of the shape (orientation aside), null when it is none of the record's.
    const int* Seek(const TopoDS_Shape& shape) const
    {
        const std::size_t at = Find(shape);
        return at == kNone ? nullptr : &m_slots[at].tag;
    }
    // Binds the shape to the tag (a shape bound already takes the new tag).
    void Bind(const TopoDS_Shape& shape, int tag)
    {
        const std::size_t at = Find(shape);
        if (at != kNone) {
            m_slots[at].tag = tag;
            return;
        }
        if (slots::Crowded(m_count, m_slots.size()))
            Rehash(m_slots.empty() ? 16 : 2 * m_slots.size());
        Put(Slot{shape.TShape().get(), shape.Location(), tag});
    }
    // Drops the shape's binding; false when it had none.
    bool Unbind(const TopoDS_Shape& shape)
    {
        const std::size_t at = Find(shape);
        if (at == kNone)
            return false;
        slots::Vacate(m_slots, at, IsEmpty, [this](const Slot& slot) { return HomeOf(slot); });
        --m_count;
        return true;
    }
    int Extent() const { return static_cast<int>(m_count); }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // The TShape's address is its identity here: the record that holds this index holds every
    // shape bound in it (its entities' shapes), so no address outlives its TShape.
    struct Slot {
        const void* tshape = nullptr;
        TopLoc_Location location;
        int tag = 0;  // 0 for an empty slot
    };
    std::size_t Find(const TopoDS_Shape& shape) const
    {
        if (m_slots.empty() || shape.IsNull())
            return kNone;
        const void* key = shape.TShape().get();
        for (std::size_t i = Home(key, shape.Location()); m_slots[i].tag != 0;
             i = slots::Next(i, m_slots.size()))
            if (m_slots[i].tshape == key && m_slots[i].location.IsEqual(shape.Location()))
                return i;
        return kNone;
    }
    std::size_t Home(const void* tshape, const TopLoc_Location& location) const
    {
        const std::uint64_t placed =
            location.IsIdentity() ? 0u : static_cast<std::uint64_t>(location.HashCode(1 << 30));
        return slots::Home(
            static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(tshape)) ^ (placed << 3),
            m_shift);
    }
    static bool IsEmpty(const Slot& slot) { return slot.tag == 0; }
    std::size_t HomeOf(const Slot& slot) const { return Home(slot.tshape, slot.location); }
    void Put(Slot&& slot)
    {
        slots::Put(m_slots, HomeOf(slot), std::move(slot), IsEmpty);
        ++m_count;
    }
    void Rehash(std::size_t size)
    {
        slots::Regrow(m_slots, m_shift, size, IsEmpty,
                      [this](const Slot& slot) { return HomeOf(slot); });
    }

    std::vector<Slot> m_slots;  // a power of two in size, at most half full
    std::size_t m_count = 0;
    int m_shift = 64;
};

}  // namespace brennik
