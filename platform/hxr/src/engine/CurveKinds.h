// What a curve is under its trims: its basis, whether it is a line or a conic, the whole of a
// trimmed line or conic, and a copy taken as its own kind.
#pragma once

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>

namespace hxr::engine {

// A copy of a curve, or the curve moved, is a curve of its kind: no cast need tell it so, at the
// thousands of curves a step of a drag copies or moves.
template <class Curve, class Made>
Handle(Curve) AsCurve(const opencascade::handle<Made>& made)
{
    return Handle(Curve)(static_cast<Curve*>(made.get()));
}

// A curve with its trims taken off, in space or on a surface.
// The kinds are told by their exact type (none of them is derived from), not by a cast: these
// are asked for every edge a step remakes.
Handle(Geom_Curve) BasisOf(const Handle(Geom_Curve) & curve);

Handle(Geom2d_Curve) BasisOf(const Handle(Geom2d_Curve) & curve);

// Whether the curve, its trims taken off, is a line or a conic.
bool LineOrConic(const Handle(Geom_Curve) & curve);

// Lines and conics from the intersector may come trimmed; the modifier wants the whole
// curve so that the vertex parameters can lie anywhere on it.
Handle(Geom_Curve) Untrimmed(const Handle(Geom_Curve) & curve);

}  // namespace hxr::engine
