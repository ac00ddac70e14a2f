// Tags by an OCCT object's address and a placement, in one array of slots hashed by both (open
// addressing, linear probing): copying the table for the next record of a body shares the array
// chunk by chunk, with no node per key to make, and a record that replaces a few of its entities'
// shapes rebinds just those, copying the chunks they lie in. A body record keeps two: its faces,
// edges and vertices by their shapes, orientation aside (as OCCT's shape maps compare them: the
// same TShape at the same place), and its face and edge geometry by geometry object and placement.
#pragma once

#include "ChunkedArray.h"
#include "HashSlots.h"

#include <Standard_Handle.hxx>
#include <Standard_Transient.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Shape.hxx>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace brennik {

// Held is what a slot keeps of its object: its address alone, when whoever holds the table
// holds every object bound in it, or a handle that keeps the object, and so its address, alive.
template <class Held>
class PlacedTags {
public:
    void Reserve(std::size_t n)
    {
        const std::size_t size = slots::CountFor(n);
        if (size > m_slots.size())
            Rehash(size);
    }
    // The tag of the object at the placement, null when it has none.
    const int* Seek(const void* object, const TopLoc_Location& location) const
    {
        const std::size_t at = Find(object, location);
        return at == kNone ? nullptr : &m_slots[at].tag;
    }
    // Binds the object at the placement to the tag (one bound already takes the new tag).
    void Bind(const Held& held, const TopLoc_Location& location, int tag)
    {
        const std::size_t at = Find(AddressOf(held), location);
        if (at != kNone) {
            m_slots.Mut(at).tag = tag;
            return;
        }
        Add(Slot{held, location, tag});
    }
    // Binds the object at the placement to the tag unless it has one: false then, its binding
    // left as it was.
    bool BindNew(const Held& held, const TopLoc_Location& location, int tag)
    {
        if (Find(AddressOf(held), location) != kNone)
            return false;
        Add(Slot{held, location, tag});
        return true;
    }
    // Drops the binding; false when there was none.
    bool Unbind(const void* object, const TopLoc_Location& location)
    {
        const std::size_t at = Find(object, location);
        if (at == kNone)
            return false;
        slots::Vacate(m_slots, at, IsEmpty, [this](const Slot& slot) { return HomeOf(slot); });
        --m_count;
        return true;
    }
    int Extent() const { return static_cast<int>(m_count); }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    struct Slot {
        Held held{};
        TopLoc_Location location;
        int tag = 0;  // 0 for an empty slot
    };
    static const void* AddressOf(const void* address) { return address; }
    static const void* AddressOf(const Handle(Standard_Transient) & object) { return object.get(); }
    std::size_t Find(const void* object, const TopLoc_Location& location) const
    {
        if (m_slots.empty())
            return kNone;
        for (std::size_t i = Home(object, location); m_slots[i].tag != 0;
             i = slots::Next(i, m_slots.size()))
            if (AddressOf(m_slots[i].held) == object && m_slots[i].location.IsEqual(location))
                return i;
        return kNone;
    }
    std::size_t Home(const void* object, const TopLoc_Location& location) const
    {
        const std::uint64_t placed =
            location.IsIdentity() ? 0u : static_cast<std::uint64_t>(location.HashCode(1 << 30));
        return slots::Home(
            static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object)) ^ (placed << 3),
            m_shift);
    }
    static bool IsEmpty(const Slot& slot) { return slot.tag == 0; }
    std::size_t HomeOf(const Slot& slot) const { return Home(AddressOf(slot.held), slot.location); }
    void Add(Slot&& slot)
    {
        if (slots::Crowded(m_count, m_slots.size()))
            Rehash(m_slots.empty() ? 16 : 2 * m_slots.size());
        Put(std::move(slot));
    }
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

    // A power of two in size, at most half full; shared with the table's copies chunk by chunk.
    ChunkedArray<Slot> m_slots;
    std::size_t m_count = 0;
    int m_shift = 64;
};

// A body record's faces, edges and vertices by their shapes, orientation aside. The TShape's
// address is its identity here: the record that holds this index holds every shape bound in it
// (its entities' shapes), so no address outlives its TShape.
class ShapeTags {
public:
    void Reserve(std::size_t n) { m_tags.Reserve(n); }
    // The tag of the shape (orientation aside), null when it is none of the record's.
    const int* Seek(const TopoDS_Shape& shape) const
    {
        return shape.IsNull() ? nullptr : m_tags.Seek(shape.TShape().get(), shape.Location());
    }
    // Binds the shape to the tag (a shape bound already takes the new tag).
    void Bind(const TopoDS_Shape& shape, int tag)
    {
        m_tags.Bind(shape.TShape().get(), shape.Location(), tag);
    }
    // Binds the shape to the tag unless it has one (orientation aside): false then.
    bool BindNew(const TopoDS_Shape& shape, int tag)
    {
        return m_tags.BindNew(shape.TShape().get(), shape.Location(), tag);
    }
    // Drops the shape's binding; false when it had none.
    bool Unbind(const TopoDS_Shape& shape)
    {
        return !shape.IsNull() && m_tags.Unbind(shape.TShape().get(), shape.Location());
    }
    int Extent() const { return m_tags.Extent(); }

private:
    PlacedTags<const void*> m_tags;
};

// A body record's face and edge geometry by OCCT geometry object and placement, each object held
// so that its address stays its own.
using GeomKeys = PlacedTags<Handle(Standard_Transient)>;

}  // namespace brennik
