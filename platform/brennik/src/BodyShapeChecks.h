// The checks of a shape that may become a body, beyond its being well formed.
#pragma once

#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

namespace brennik {

// A shape's faces, edges and vertices, each once, in the order TopExp::MapShapes finds them:
// the checks map them anyway, and whoever builds a body of the shape next needs the same maps.
// With them, what lies under each face and edge, by numbers in the maps (from 1), each once in
// the order TopExp_Explorer meets it there: `faceEdges` holds the edges of face i from
// faceEdgesAt[i - 1] to faceEdgesAt[i], and so on.
struct SubShapeMaps {
    TopTools_IndexedMapOfShape faces, edges, vertices;
    std::vector<int> faceEdgesAt, faceEdges, faceVerticesAt, faceVertices, edgeVerticesAt,
        edgeVertices;
};

// Calls `visit` with each sub-shape of the type that TopExp_Explorer(shape, type) finds, in the
// same order, placed and oriented alike, without the explorer's own allocations. Stops, false,
// as soon as `visit` answers false.
template <class Visit>
bool EachOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum type, Visit&& visit)
{
    if (shape.ShapeType() == type)
        return visit(shape);
    if (shape.ShapeType() > type)
        return true;
    for (TopoDS_Iterator it(shape); it.More(); it.Next()) {
        const TopoDS_Shape& sub = it.Value();
        if (sub.ShapeType() == type) {
            if (!visit(sub))
                return false;
        } else if (sub.ShapeType() < type && !EachOf(sub, type, visit)) {
            return false;
        }
    }
    return true;
}

// Whether the shape passes OCCT's checks of every sub-shape (vertices on their edges, edges'
// curves agreeing, wires closed and oriented, a face's wires apart and nested, shells closed
// and oriented, solids sound) and every solid encloses a positive volume. Refuses exactly
// what OCCT's whole-shape checker and volume integration refuse: what the per-sub-shape
// checks cannot accept outright is handed to those.
bool ShapeChecksHold(const TopoDS_Shape& shape, SubShapeMaps* maps = nullptr);

// Whether the per-sub-shape checks accept the shape by themselves (a shape whose every face
// lies in a shell and every edge on a face, its planes' wires nested plainly and its solids'
// volumes clearly positive); false leaves the verdict to OCCT's whole-shape checks.
bool ShapeChecksAcceptOutright(const TopoDS_Shape& shape, SubShapeMaps* maps = nullptr);

}  // namespace brennik
