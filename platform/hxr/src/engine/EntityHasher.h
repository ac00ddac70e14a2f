// A hasher for the maps the engine only asks, never walks.
#pragma once

#include <Standard_Handle.hxx>
#include <TopoDS_Shape.hxx>

namespace hxr::engine {

// Hashes a shape by its entity alone where it is not placed, and as the library's own hasher does
// where it is: the maps a change keeps by edge, vertex and face are asked tens of thousands of
// times a step, and nearly every shape they are asked for is unplaced. Shapes that are the same
// hash alike either way. The order of a map's items follows its hashes: only a map that is never
// walked may take it.
struct EntityHasher {
    static Standard_Integer HashCode(const TopoDS_Shape& shape, Standard_Integer upper)
    {
        return shape.Location().IsIdentity() ? ::HashCode(shape.TShape().get(), upper)
                                             : shape.HashCode(upper);
    }
    static Standard_Boolean IsEqual(const TopoDS_Shape& a, const TopoDS_Shape& b)
    {
        return a.IsSame(b);
    }
};

}  // namespace hxr::engine
