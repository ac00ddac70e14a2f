// Whether the faces a change touched run through the faces around them: the library's own
// search for faces, edges and vertices that meet other than where they share a boundary, held to
// the pairs in which a touched face takes part. The check of each touched face alone and of how
// its shell holds its edges cannot see two faces crossing, nor a shared edge that the library no
// longer finds where the two faces meet (its section of the faces then runs apart from the edge).
#pragma once

#include "engine/EngineResult.h"

#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <string>

namespace hxr::engine {

// Checks the faces of `touched` (faces of `result`) against the faces that share a vertex with
// them (a face run through one it does not meet is found before, by the faces a moved plane
// sweeps): each pair whose boxes meet and of faces one of which is touched is intersected as the
// library's self-interference search intersects it, and what it counts there refuses: a section of
// the two that does not lie on their shared edges (one face running through the other), or the two
// lying on one another. A touched face of a plane, a quadric or a ring whose every edge it shares
// with a face it is known to meet there alone (a plane square to the axis of a hole, a blend beside
// the faces it joins) is left out: a drag step of a plate of many holes and blended bosses searches
// nothing. Faces of rings, B-splines and other surfaces are left out too: the library's section of
// them costs a marching search, up to a tenth of a second and more a pair, beyond a step's budget.
// Faces already passed by the check before, the very faces, are left out too. Returns ErrorNone, or
// ErrorInvalidResult with the reason in `detail`, also where the search could not be made.
int CheckTouchedInterference(const TopoDS_Shape& result, const TopTools_MapOfShape& touched,
                             Why& detail);

}  // namespace hxr::engine

namespace hxr::test {

// How many touched faces the search for faces running through one another has taken in.
int InterferenceFacesSearched();

}  // namespace hxr::test
