// Builds the result of a change of face surfaces from the entities it changed alone. The
// modification has worked out every new surface, curve, point and parameter; what it moved
// is made anew here, and every face, wire, edge and vertex it left as it was is shared with
// the body, so that a change that moves one face of a large body costs what that face and
// its neighbours do.
#pragma once

#include "engine/FaceSurfaceModification.h"
#include "engine/HistoryRecorder.h"
#include "engine/ReshapedFaceCheck.h"

#include <BRep_Builder.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <NCollection_BaseAllocator.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <array>
#include <utility>
#include <vector>

namespace hxr::engine {

// What a rebuild made: the new body, each entity it replaced with its replacement (faces as
// the body holds them, then edges, then vertices, each in the order the body meets them),
// and each face rebuilt in part by the wires made anew in it.
struct ReshapeProducts {
    TopoDS_Shape shape;
    std::vector<Replacement> replaced;
    RebuiltWires rebuiltWires;
};

// Rebuilds `body` under `modification`, prepared on a shape holding `faces`: each pair is a
// face of the body and the face the modification saw (the same face, or a copy of it cut down
// to some of its wires), and every face around an edge or a vertex the modification moves
// must be among them. False, with nothing made, for what the rebuild does not build (a
// degenerated edge that would need a new place, a parameter curve the modification could
// not make): the caller then runs the general modifier.
bool RebuildReshaped(const TopoDS_Shape& body,
                     const std::vector<std::pair<TopoDS_Face, TopoDS_Face>>& faces,
                     FaceSurfaceModification& modification, ReshapeProducts& products);

// An edge made anew on a curve in space over a range, then given a parameter curve on each face
// around it, filled in as the library's builder fills them. At each call the builder searches
// what the edge holds, for the range a parameter curve takes and for one on the same surface to
// drop; a new edge holds only what was filled in here, so its curves go straight in, and the
// builder is asked only where its search could find something (a second curve on a surface, or
// an unbounded range).
class FreshEdge {
public:
    // With `lists`, the edge's lists (its vertices, its curves) take their nodes from it.
    FreshEdge(const Handle(Geom_Curve) & curve, double tolerance, double first, double last,
              const Handle(NCollection_BaseAllocator) & lists = nullptr);

    // The edge, for its vertices to be added and for what is asked of it once filled.
    TopoDS_Edge& Edge() { return m_edge; }
    // A parameter curve on `face` (its surface placed as the face holds it).
    void AddOn(const Handle(Geom2d_Curve) & pcurve, const TopoDS_Face& face, double tolerance)
    {
        AddOn(pcurve, nullptr, face, tolerance);
    }
    // The two parameter curves of a seam of `face`; with `reversed` null, the one above.
    void AddOn(const Handle(Geom2d_Curve) & forward, const Handle(Geom2d_Curve) & reversed,
               const TopoDS_Face& face, double tolerance);

private:
    // True when a curve on `surface` placed by `place` may go straight in, noting that it has.
    bool Fills(const Handle(Geom_Surface) & surface, const TopLoc_Location& place);

    BRep_Builder m_builder;
    TopoDS_Edge m_edge;
    double m_first = 0.0, m_last = 0.0;
    bool m_direct = true;
    std::array<std::pair<const Geom_Surface*, TopLoc_Location>, 2> m_on;
    size_t m_count = 0;
};

// The body with some of its faces replaced (each key as the body holds it, by the face to
// put in its place, also as the body is to hold it), made by copying only the shells, solids
// and compounds above a replaced face; everything else is shared with the body.
TopoDS_Shape ReplaceFaces(const TopoDS_Shape& shape, const TopTools_DataMapOfShapeShape& replaced);

}  // namespace hxr::engine
