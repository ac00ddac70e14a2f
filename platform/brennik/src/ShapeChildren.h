// The list of children a shape's TShape holds, as the shape's container holds them (neither
// placed nor turned by it). OCCT lets only its builder and iterator reach the list; the builder
// can only append or remove, which reorders a shell's faces, and the iterator copies every child
// it passes. Reading the list beside another is cheap, and a face put in its place in a list
// nothing else holds keeps every other face where it was.
#pragma once

#include <TopoDS_Shape.hxx>

#include <cstddef>
#include <utility>
#include <vector>

namespace brennik {

TopoDS_ListOfShape& ChildrenOf(const Handle(TopoDS_TShape) & shape);

// A child as a walk of its container `parent` (as met) meets it: turned and placed by it.
TopoDS_Shape ChildAsMet(const TopoDS_Shape& parent, const TopoDS_Shape& child);

// The places where a container made from another by putting other children in a few places may
// hold other children than it, in order: each by its position among the children, with the
// made container's list there. Every other place holds the same child in both.
using ChildSlots = std::vector<std::pair<std::size_t, TopoDS_ListOfShape::Iterator>>;

// Asked of a container `was` and one `now` made from it: true, with `places`, when whoever made
// `now` knows where the two may differ; false when that is not known (the two are then walked
// side by side). Lets a caller that changes a few faces of a large shell say so, rather than have
// every face of the shell looked at again.
using KnownChildSlots = bool (*)(const Handle(TopoDS_TShape) & was,
                                 const Handle(TopoDS_TShape) & now, ChildSlots& places);

}  // namespace brennik
