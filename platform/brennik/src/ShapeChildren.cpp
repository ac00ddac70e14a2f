#include "ShapeChildren.h"

#include <TopAbs.hxx>
#include <TopoDS_TShape.hxx>

namespace brennik {

namespace {

// An explicit instantiation may name a private member: it hands a pointer to the list out here.
TopoDS_ListOfShape TopoDS_TShape::*ChildrenMember();

template <TopoDS_ListOfShape TopoDS_TShape::*Member>
struct ChildrenAccess {
    friend TopoDS_ListOfShape TopoDS_TShape::*ChildrenMember() { return Member; }
};

template struct ChildrenAccess<&TopoDS_TShape::myShapes>;

}  // namespace

TopoDS_ListOfShape& ChildrenOf(const Handle(TopoDS_TShape) & shape)
{
    return shape.get()->*ChildrenMember();
}

TopoDS_Shape ChildAsMet(const TopoDS_Shape& parent, const TopoDS_Shape& child)
{
    TopoDS_Shape met = child;
    met.Orientation(TopAbs::Compose(parent.Orientation(), child.Orientation()));
    if (!parent.Location().IsIdentity())
        met.Move(parent.Location());
    return met;
}

}  // namespace brennik
