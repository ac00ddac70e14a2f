// What the files of the shape checks share among themselves: a face's sides in a solid, a face's
// boundary traced in its surface's parameters, and a solid's shells checked closed.
#pragma once

#include "engine/RefusalReason.h"

#include <Geom2d_Curve.hxx>
#include <NCollection_DataMap.hxx>
#include <TopAbs_Orientation.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_XY.hxx>

#include <string>
#include <vector>

namespace hxr::engine {

// Each face of a solid as it lies in it, by the side it turns out.
using FaceSides = NCollection_DataMap<TopoDS_Shape, TopAbs_Orientation, TopTools_ShapeMapHasher>;

// Whether a shape is turned forward or reversed (neither internal nor external).
bool Oriented(const TopoDS_Shape& shape);

// One use of an edge by a face: its curve on the face's surface, the range used and the way.
struct TraceStep {
    Handle(Geom2d_Curve) curve;
    double first = 0.0;
    double last = 0.0;
    int way = 0;
    gp_XY start;  // where it starts, to order the steps by their geometry alone
};

// A face's boundary as its surface's parameters trace it, edge by edge, in an order that depends
// neither on the edges themselves nor on the curve objects; empty where an edge has no curve there.
std::vector<TraceStep> TraceOf(const TopoDS_Face& face);

// Whether two faces lie on one surface (the very one or one of the same geometry), placed and
// turned alike: what RebuiltAsItWas asks before it traces their boundaries.
bool SameSurfaceAlike(const TopoDS_Face& source, const TopoDS_Face& product);

// Whether two faces' traces are one: the same curves (or alike) over the same ranges, used the
// same way, step by step.
bool SameTrace(const std::vector<TraceStep>& before, const std::vector<TraceStep>& after);

// Checks that every shell of a solid is closed; fills `detail` otherwise.
int CheckShellsClosed(const TopoDS_Shape& solid, Why& detail);

}  // namespace hxr::engine
