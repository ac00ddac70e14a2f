// Whether one solid lies clear inside another: what lets a void be joined to a body as an inner
// shell without a Boolean.
#pragma once

#include "engine/RefusalReason.h"

#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <string>

namespace hxr::engine {

// True when the solid `inner` lies inside the solid `body`, its shell apart from the body's and
// not running into itself: the body with `inner`'s shell turned inwards is then a valid solid
// with a void. Each must be one solid of one shell, with no entity in common.
//
// Shown face pair by face pair over every pair whose boxes meet (the faces of `inner` with one
// another and with the body's): two faces meet only where an edge of one meets the other, or
// along a closed piece of the curves in which their surfaces meet, and two faces that share
// edges or vertices must meet nowhere else. A pair the test cannot judge counts as meeting: a
// surface other than a plane, cylinder, cone, sphere or torus, surfaces that lie on one
// another, an edge on the other face's surface, an intersection the analytic solvers do not
// give, a point too near a face's boundary to tell which side it lies. False, with the reason
// in `detail`, when the solids meet or it cannot be shown that they do not.
bool LiesClearInside(const TopoDS_Shape& body, const TopoDS_Shape& inner, Why& detail);

// Whether every two faces of the body that share an edge lie on surfaces whose meeting the test
// works out analytically (planes, cylinders, cones, spheres and tori in the cases the analytic
// solvers take): only then can faces moved off those surfaces be shown clear, and moving them
// need not ask a general surface intersection, which may take without end. False, with the
// reason in `detail`, otherwise.
bool NeighboursMeetKnown(const TopoDS_Shape& body, Why& detail);

// The same test for walls open through the body's faces: `walled` is one shell made of faces of
// `body`, kept as they were, and the faces `added` (the moved inner faces; faces that lie within
// a face of the body, such as the rims of an opening, may count among the kept ones, the body's
// validity then answering for them). `rimEdges` are the rims' edges that the added faces bound:
// each lies within its opening, on the rims' surface along their boundary only, and is not taken
// for an edge running into a rim of its opening. True when every added face meets no face of
// the shell other than along the edges and vertices they share, and the added faces lie inside
// `body`: the shell then bounds a valid solid. False, with the reason in `detail`, otherwise or
// when it cannot be shown.
bool WallsClearThroughOpenings(const TopoDS_Shape& body, const TopoDS_Shape& walled,
                               const TopTools_IndexedMapOfShape& added,
                               const TopTools_IndexedMapOfShape& rimEdges, Why& detail);

}  // namespace hxr::engine
