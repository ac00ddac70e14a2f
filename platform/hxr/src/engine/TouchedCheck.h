// The geometry library's full check of what a change touched, and no more: every face the change
// modified, split, merged, created or brought in, with its wires, edges and vertices, and the
// way the shell holds each edge of them. The cost follows the change: a drag step that moved two
// faces of a large part checks those two faces and their edges, not the part.
#pragma once

#include "engine/EngineResult.h"

#include <TopoDS_Shape.hxx>

#include <string>

namespace hxr::engine {

// Checks `result` where `history` says it changed:
// - each touched face passes the library's check with its geometric controls (its surface, its
//   wires closed, not crossing themselves or one another, holes inside the outer boundary, and
//   every edge lying on every curve it carries, within its tolerance);
// - each edge of a touched face is used by two faces of its shell in opposite senses (or twice
//   by one face, as a seam), so the shell stays orientable with no free or overused edge; where
//   the history keeps the topology the untouched faces are not walked: an edge kept from the
//   input must be used by its touched face as the face's source used it, and an edge made anew
//   only touched faces can use;
// - where the topology changed, each shell holds one connected set of faces, and the shells of
//   a solid lie apart as the library's check of a solid finds them (none overlapping another,
//   none enclosing another but as its hole).
// `wiresJudged` says that the faces' wires were already judged against one another (none
// crossing another or itself, holes inside the outer boundary and outside each other), as the
// check of a reshape judges every face it lists: on a face of many wires (a plate's face of many
// holes) the library's check then leaves out its own search of them, pair by pair, which costs
// more than the step, and checks the rest in full; a face of a few wires is searched anyway. A face
// passed either way is not checked again by the checks after it. Returns ErrorNone, or
// ErrorInvalidResult with the reason in `detail`.
int CheckTouched(const TopoDS_Shape& result, const History& history, Why& detail,
                 bool wiresJudged = false);

}  // namespace hxr::engine

namespace hxr::test {

// How many faces the check of touched entities has given to the library's full check.
int TouchedFacesChecked();

}  // namespace hxr::test
