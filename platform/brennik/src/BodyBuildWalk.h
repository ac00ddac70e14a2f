// Walks that meet a shape's faces, and what lies under a face, in the order a walk of the whole
// shape meets them, without mapping the shape: what the builders of records made from an old
// one read a new shape by.
#pragma once

#include "ShapeChildren.h"

#include <TopAbs.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shape.hxx>

#include <cstddef>
#include <type_traits>

namespace brennik {

// Meets the faces of a shape as a walk of the whole shape first meets them, each as met: false,
// at once, when `meet` answers false or the walk meets something other than compounds, solids
// and shells above the faces (which a record kept by its faces alone could not stand for).
template <class Meet>
bool EachFaceOf(const TopoDS_Shape& shape, Meet& meet)
{
    switch (shape.ShapeType()) {
        case TopAbs_FACE:
            return meet(shape);
        case TopAbs_COMPOUND:
        case TopAbs_COMPSOLID:
        case TopAbs_SOLID:
        case TopAbs_SHELL:
            for (TopoDS_Iterator it(shape); it.More(); it.Next())
                if (!EachFaceOf(it.Value(), meet))
                    return false;
            return true;
        default:
            return false;
    }
}

// Meets the faces of `now` as EachFaceOf does, `now` walked beside `was`: a face a shell of
// `now` holds in the place where the matching shell of `was` holds the same face, alike turned
// and placed, goes to `kept` instead, unmet, so that a shape made from another by replacing a
// few faces is not walked through all the others. `kept(n)` passes over n such faces at once
// where `known` tells the places the two shells may differ at, and so every other place.
template <class Meet, class Kept>
bool EachFaceBeside(const TopoDS_Shape& was, const TopoDS_Shape& now, Meet& meet, Kept& kept,
                    KnownChildSlots known)
{
    const TopAbs_ShapeEnum type = now.ShapeType();
    if (type == TopAbs_SHELL && was.ShapeType() == TopAbs_SHELL &&
        was.Orientation() == now.Orientation() && was.Location().IsEqual(now.Location())) {
        const TopoDS_ListOfShape& from = ChildrenOf(was.TShape());
        const TopoDS_ListOfShape& to = ChildrenOf(now.TShape());
        ChildSlots places;
        if (from.Size() == to.Size() && known != nullptr &&
            known(was.TShape(), now.TShape(), places)) {
            std::size_t next = 0;  // the first place not yet passed
            for (const auto& place : places) {
                if (place.first < next || place.first >= static_cast<std::size_t>(to.Size()) ||
                    !kept(place.first - next))
                    return false;
                const TopoDS_Shape face = ChildAsMet(now, place.second.Value());
                if (face.ShapeType() != TopAbs_FACE || !meet(face))
                    return false;
                next = place.first + 1;
            }
            return kept(static_cast<std::size_t>(to.Size()) - next);
        }
        if (from.Size() == to.Size()) {
            TopoDS_ListOfShape::Iterator a(from), b(to);
            for (; b.More(); a.Next(), b.Next()) {
                if (a.Value().IsEqual(b.Value())) {
                    if (!kept(1))
                        return false;
                    continue;
                }
                const TopoDS_Shape face = ChildAsMet(now, b.Value());
                if (face.ShapeType() != TopAbs_FACE || !meet(face))
                    return false;
            }
            return true;
        }
    }
    if (type != TopAbs_COMPOUND && type != TopAbs_COMPSOLID && type != TopAbs_SOLID &&
        type != TopAbs_SHELL)
        return EachFaceOf(now, meet);
    if (was.ShapeType() != type || was.TShape()->NbChildren() != now.TShape()->NbChildren())
        return EachFaceOf(now, meet);
    TopoDS_Iterator a(was), b(now);
    for (; b.More(); a.Next(), b.Next())
        if (!EachFaceBeside(a.Value(), b.Value(), meet, kept, known))
            return false;
    return true;
}

// A member of a wire or of an edge as a walk of the wire meets it: the member its container
// holds, turned and placed as the walk leaves it. Made into a shape of its own only when asked:
// a walk that only looks members up passes over the container's list without copying each
// member, which would write to every member's shared data (its reference count) as it goes.
class MetMember {
public:
    MetMember(const TopoDS_Shape& held, TopAbs_Orientation turn, const TopLoc_Location* place)
        : m_held(held), m_turn(turn), m_place(place)
    {
    }
    TopAbs_ShapeEnum ShapeType() const { return m_held.ShapeType(); }
    // The member as the walk meets it.
    TopoDS_Shape Shape() const
    {
        TopoDS_Shape met = m_held;
        met.Orientation(TopAbs::Compose(m_turn, m_held.Orientation()));
        if (m_place != nullptr)
            met.Move(*m_place);
        return met;
    }
    // The tag `tagOf` gives the member (shape maps look at the entity and its place alone); a
    // `tagOf` that takes the member itself is handed it as it is.
    template <class TagOf>
    int TagBy(const TagOf& tagOf) const
    {
        if constexpr (std::is_invocable_v<const TagOf&, const MetMember&>)
            return tagOf(*this);
        else
            return m_place == nullptr ? tagOf(m_held) : tagOf(Shape());
    }
    // Whether the member as met is the shape, orientation aside (as shape maps compare them).
    bool IsSame(const TopoDS_Shape& shape) const
    {
        if (m_held.TShape() != shape.TShape())
            return false;
        return m_place == nullptr ? m_held.Location().IsEqual(shape.Location())
                                  : Shape().Location().IsEqual(shape.Location());
    }
    TopAbs_Orientation Turn() const { return TopAbs::Compose(m_turn, m_held.Orientation()); }

private:
    const TopoDS_Shape& m_held;
    TopAbs_Orientation m_turn;       // the container's turn as met
    const TopLoc_Location* m_place;  // the container's place as met, null when none
};

// Meets what a walk of the whole shape meets under one wire of a face, the wire as the face
// holds it: its edges in order, each followed by its vertices, each with its tag by `tagOf` (0
// fails, as does a wire that is none, or a member of it that is no edge), each as a MetMember.
template <class TagOf, class Meet>
bool EachMemberUnderWire(const TopoDS_Shape& face, const TopoDS_Shape& held, const TagOf& tagOf,
                         Meet& meet)
{
    if (held.ShapeType() != TopAbs_WIRE)
        return false;
    const TopoDS_Shape wire = ChildAsMet(face, held);
    const TopLoc_Location* wirePlace = wire.Location().IsIdentity() ? nullptr : &wire.Location();
    TopLoc_Location edgePlace;
    for (TopoDS_ListOfShape::Iterator it(ChildrenOf(wire.TShape())); it.More(); it.Next()) {
        const MetMember edge(it.Value(), wire.Orientation(), wirePlace);
        if (edge.ShapeType() != TopAbs_EDGE)
            return false;
        const int tag = edge.TagBy(tagOf);
        if (tag == 0 || !meet(tag, edge))
            return false;
        // The edge's members are turned by the edge as met and placed by its place as met.
        const TopLoc_Location* place = nullptr;
        if (wirePlace != nullptr) {
            edgePlace = *wirePlace * it.Value().Location();
            place = edgePlace.IsIdentity() ? nullptr : &edgePlace;
        } else if (!it.Value().Location().IsIdentity()) {
            place = &it.Value().Location();
        }
        for (TopoDS_ListOfShape::Iterator v(ChildrenOf(it.Value().TShape())); v.More(); v.Next()) {
            const MetMember vertex(v.Value(), edge.Turn(), place);
            const int at = vertex.TagBy(tagOf);
            if (at == 0 || !meet(at, vertex))
                return false;
        }
    }
    return true;
}

// As EachMemberUnderWire, each member met as a shape of its own.
template <class TagOf, class Meet>
bool EachUnderWire(const TopoDS_Shape& face, const TopoDS_Shape& held, const TagOf& tagOf,
                   Meet& meet)
{
    auto asShape = [&](int tag, const MetMember& member) { return meet(tag, member.Shape()); };
    return EachMemberUnderWire(face, held, tagOf, asShape);
}

// Meets what a walk of the whole shape meets under a face: what EachUnderWire meets under each
// of its wires in order.
template <class TagOf, class Meet>
bool EachUnderFace(const TopoDS_Shape& face, const TagOf& tagOf, Meet&& meet)
{
    for (TopoDS_ListOfShape::Iterator held(ChildrenOf(face.TShape())); held.More(); held.Next())
        if (!EachUnderWire(face, held.Value(), tagOf, meet))
            return false;
    return true;
}

}  // namespace brennik
