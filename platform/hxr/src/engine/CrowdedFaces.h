// Splitting planar faces that carry many holes into pieces of a few holes each.
#pragma once

#include <BRepTools_History.hxx>
#include <TopoDS_Shape.hxx>

namespace hxr::engine {

// The offset algorithm intersects each pair of neighbouring faces as whole faces, so a face
// with hundreds of holes (a plate's top) is worked through once per hole: the offset of a
// part grows with the square of its size. Split, each hole's pair is worked on a piece of a
// few holes only.
//
// Each planar face of the solid with more than a few inner wires is cut by straight lines on
// it, at gaps between its holes' extents along either axis of its surface, into cells of a
// few holes each. The face's outer edges that a line crosses are split with it (and so are
// the neighbours' that share them); the holes' edges stay as they were, and the pieces lie on
// the face's own surface, so merging the faces that lie on one surface gives the face back.
// The split shape is checked: its rebuilt faces valid, its shells closed and its volume the
// shape's. False (and `split` unset) when the shape is not one solid (or a compound of one), no
// face needs splitting or the split is not sound; `history` runs from `shape` to `split`.
bool SplitCrowdedFaces(const TopoDS_Shape& shape, TopoDS_Shape& split, BRepTools_History& history);

}  // namespace hxr::engine
