// The list of children a shape's TShape holds, as the shape's container holds them (neither
// placed nor turned by it). OCCT lets only its builder and iterator reach the list; the builder
// can only append or remove, which reorders a shell's faces, and the iterator copies every child
// it passes. Reading the list beside another is cheap, and a face put in its place in a list
// nothing else holds keeps every other face where it was.
#pragma once

#include <TopoDS_Shape.hxx>

namespace brennik {

TopoDS_ListOfShape& ChildrenOf(const Handle(TopoDS_TShape) & shape);

// A child as a walk of its container `parent` (as met) meets it: turned and placed by it.
TopoDS_Shape ChildAsMet(const TopoDS_Shape& parent, const TopoDS_Shape& child);

}  // namespace brennik
