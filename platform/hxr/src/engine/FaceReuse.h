// A later step of a drag rebuilds the same face of the body it started from again, with the same
// few wires made anew: a face with many holes, of which the step moves one, would otherwise be
// filled with every wire it keeps at each step, and the one the step before made freed wire by
// wire. Instead the face made for an earlier step, once nothing but the shell kept for the next
// step holds it, takes the new wires at the places where it differs from the face it was made
// from, so a step costs the wires it changes.
#pragma once

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

namespace hxr::engine {

// `made` (forward, unplaced, empty on the new face's surface) filled as `source` (the forward face
// it replaces) with its wires `rebuilt` (in the face's order) replaced by `wires`, from a kept face
// made from `source` with the same wires replaced that nothing else holds: false, with `made` left
// alone, when no kept face fits.
bool ReuseRebuiltFace(const TopoDS_Face& source, const std::vector<TopoDS_Shape>& rebuilt,
                      const std::vector<TopoDS_Shape>& wires, TopoDS_Face& made);

// Keeps the face `made` from `source` (both forward) with some of its wires replaced, with the
// places where the two differ, for a later rebuild of `source`.
void KeepRebuiltFace(const TopoDS_Face& source, const TopoDS_Face& made);

}  // namespace hxr::engine
