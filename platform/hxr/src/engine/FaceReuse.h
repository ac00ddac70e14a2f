// A later step of a drag rebuilds the same face of the body it started from again, with the same
// few wires made anew: a face with many holes, of which the step moves one, would otherwise be
// filled with every wire it keeps at each step, and the one the step before made freed wire by
// wire. Instead the face made for an earlier step, once nothing but the shell kept for the next
// step holds it, takes the new wires at the places where it differs from the face it was made
// from, so a step costs the wires it changes.
#pragma once

#include "ShapeChildren.h"

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <vector>

namespace hxr::engine {

// `made` (forward, unplaced, empty on the new face's surface) filled as `source` (the forward face
// it replaces) with its wires `rebuilt` (in the face's order) replaced by `wires`, from a kept face
// made from `source` with the same wires replaced that nothing else holds, or else filled itself at
// the places such a kept face says and kept: false, with `made` left alone, when no kept face
// fits.
bool ReuseRebuiltFace(const TopoDS_Face& source, const std::vector<TopoDS_Shape>& rebuilt,
                      const std::vector<TopoDS_Shape>& wires, TopoDS_Face& made);

// Keeps the face `made` from `source` (both forward) with some of its wires replaced, with the
// places where the two differ, for a later rebuild of `source`.
void KeepRebuiltFace(const TopoDS_Face& source, const TopoDS_Face& made);

// When `face` is a face kept by KeepRebuiltFace: `face` with the spare kept beside it in place of
// its own, for a kept copy of the shell that holds it; false otherwise.
bool SpareOfKeptFace(const TopoDS_Shape& face, TopoDS_Shape& spare);

// The mark of the spare kept beside the kept face of `mark` (made with the same wires, so holding
// the same list until either is refilled): zero when there is none.
std::uint64_t SpareMark(std::uint64_t mark);

// Where the face `now` may hold other wires than `was`, when one of the two is a kept face made
// from the other (as a KnownChildSlots tells): false when no kept face is the one made of them.
bool KeptFaceSlots(const Handle(TopoDS_TShape) & was, const Handle(TopoDS_TShape) & now,
                   brennik::ChildSlots& places);

// KeptShellSlots or KeptFaceSlots, whichever knows the two.
bool KeptChildSlots(const Handle(TopoDS_TShape) & was, const Handle(TopoDS_TShape) & now,
                    brennik::ChildSlots& places);

// When `face` (forward, unplaced) is a kept face: the wires at the places where it was made to
// differ from its source, in the face's order, and a mark of that keeping that no other keeping
// gets; otherwise zero. Only a refill writes in a kept face's list, and only at those places (a
// face put in a shell is frozen), so while the mark is the same, its other wires are unchanged.
std::uint64_t RefilledWires(const TopoDS_Face& face, std::vector<TopoDS_Shape>& wires);

}  // namespace hxr::engine
