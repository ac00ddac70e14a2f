// A later step of a drag replaces the same few faces of a shell again. Building the shell anew
// each time, and freeing the one the step before made, walks every face of the body; instead
// the shell made two replacements ago, which by then nothing but this keeps, is brought up to
// date at the few places where it can differ, so a step costs what it replaces.
#pragma once

#include "ShapeChildren.h"

#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopoDS_Shape.hxx>

#include <cstddef>
#include <utility>
#include <vector>

namespace hxr::engine {

// The shell `shape` (held by the body unplaced and unturned) with the faces `replaced` names put
// in place, made from a kept shell nothing else holds, or else copied anew and kept, with the
// faces put at the places a kept shell made from or as `shape` says: false, with `result` left
// alone, when no kept shell fits (it was made from another shell, or a replaced face lies where
// the kept shells do not differ).
bool ReuseReplacedShell(const TopoDS_Shape& shape, const TopTools_DataMapOfShapeShape& replaced,
                        TopoDS_Shape& result);

// Keeps the shell `made` from `shape` (held by the body unplaced and unturned) by replacing some
// of its faces, with the places where the two differ, for the next replacement of either; and
// beside it a spare filled alike, which the next replacement of `shape` takes while `made` is
// still held, the two then taking turns.
void KeepReplacedShell(const TopoDS_Shape& shape, const TopoDS_Shape& made);

// The places, side by side, where the children of `result` differ from those of `source` (and,
// with `positions`, where they lie among the children): false when the two hold different
// numbers of children.
using ChildPlaces =
    std::vector<std::pair<TopoDS_ListOfShape::Iterator, TopoDS_ListOfShape::Iterator>>;
bool DifferingChildren(const Handle(TopoDS_TShape) & source, const Handle(TopoDS_TShape) & result,
                       ChildPlaces& places, std::vector<std::size_t>* positions = nullptr);

// Lets go of every kept shell, and with them the faces only they still hold. Kept for the next
// step of the same drag, a pair left when the drag ends holds what that drag's last steps made
// until a later edit's step pushes it out and pays for freeing it.
void ForgetKeptShells();

// A place where a container kept with the one it was made from may hold another child than it,
// in each one's list, and its position among the children.
struct KeptSlot {
    TopoDS_ListOfShape::Iterator source;
    TopoDS_ListOfShape::Iterator result;
    std::size_t position;
};

// A container like `shape`, empty, as closed and as orientable, and in `inside` the same one
// unplaced and unturned, to take children as the container holds them, not placed or turned again.
TopoDS_Shape EmptyLike(const TopoDS_Shape& shape, TopoDS_Shape& inside);

// Fills `inside` (empty, free, unplaced and unturned) with the children of `source` as the
// builder's adding would, the child at the position of each of `places` (ascending) replaced by
// its `values` entry unless that is null, and gives in `slots` the places where the two then
// differ, as DifferingChildren finds them: false, with `inside` left empty, when `inside` is not
// so or a value is of another kind than the child it replaces. A child is taken to lie once in
// `source`.
bool FillAtSlots(const Handle(TopoDS_TShape) & source, const std::vector<KeptSlot>& places,
                 const std::vector<const TopoDS_Shape*>& values, TopoDS_Shape& inside,
                 std::vector<KeptSlot>& slots);

// The places of `result`, made from `source`, where the two differ, appended to `slots` as
// DifferingChildren finds them: false when the two hold different numbers of children.
bool DifferingSlots(const Handle(TopoDS_TShape) & source, const Handle(TopoDS_TShape) & result,
                    std::vector<KeptSlot>& slots);

// Fills `inside` as FillAtSlots does into a spare of the container kept with `source` and its
// `slots`: at each slot the child the kept one holds there, or that child's own spare where
// `spareOf` (which may be null) gives one, so that both are refilled together.
bool FillSpare(const Handle(TopoDS_TShape) & source, const std::vector<KeptSlot>& slots,
               bool (*spareOf)(const TopoDS_Shape&, TopoDS_Shape&), TopoDS_Shape& inside,
               std::vector<KeptSlot>& spareSlots);

// The places `slots` where `result`, kept with the `source` it was made from, may differ from it,
// as a KnownChildSlots tells them of the two asked either way: false when they are not `was` and
// `now`.
bool KeptPairSlots(const Handle(TopoDS_TShape) & source, const Handle(TopoDS_TShape) & result,
                   const std::vector<KeptSlot>& slots, const Handle(TopoDS_TShape) & was,
                   const Handle(TopoDS_TShape) & now, brennik::ChildSlots& places);

// Where the shell `now` may hold other faces than `was`, when one of the two was made from the
// other by replacing faces and both are kept: the kernel's record of a body then looks at those
// places alone. False when no kept pair is the two.
bool KeptShellSlots(const Handle(TopoDS_TShape) & was, const Handle(TopoDS_TShape) & now,
                    brennik::ChildSlots& places);

// Whether `face` is held, at a place where it was replaced, by a kept shell that nothing but the
// keeping holds: no body holds it through that shell.
bool InKeptShellAlone(const Handle(TopoDS_TShape) & face);

}  // namespace hxr::engine
