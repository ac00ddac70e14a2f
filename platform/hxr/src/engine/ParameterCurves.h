// Parameter curves of an edge's new curve on a face's surface: a line's on a plane, one settled
// from the old parameter curve on a spline surface (a rim running round it too), the shift a
// translation makes of a surface's parameters, and how far a parameter curve strays from its edge.
#pragma once

#include <Geom2d_Curve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Vec.hxx>
#include <gp_Vec2d.hxx>

namespace hxr::engine {

// A line's parameter curve on a plane, worked out as the library's projection works it out (the
// same numbers, trimmed alike) without the adaptors a projection sets up: the corners between
// planar walls that a moved face slides along (a plate's pockets and ribs) are many, each keeps
// its line with a new end, and each takes one on both its walls at every step. Null for any other
// curve or surface.
Handle(Geom2d_Curve) LineOnPlane(const Handle(Geom_Curve) & curve,
                                 const Handle(Geom_Surface) & surface, double& reached);

// The parameter curve on a face's surface of an edge's new spline, from the edge's old parameter
// curve on that surface (which the face keeps): points of the new curve settled on the surface
// from where the old parameter curve was at the same share of the edge, and a curve through them
// at the new curve's parameters, checked between them against the new curve. `strays` gets how far
// it strays at most. The projection of the curve onto a spline surface searches the whole surface
// for each of its points. Null where a point does not settle or the curve strays past `allowed`,
// and, on a surface that closes on itself, where a point settles past the surface's bounds: there
// the same place is named on the other side, and the curve would leave the face's parameters.
Handle(Geom2d_Curve)
    SettledCurve2d(const Handle(Geom_Curve) & curve, double first, double last,
                   const Handle(Geom_Surface) & surface, const Handle(Geom2d_Curve) & old,
                   double oldFirst, double oldLast, double allowed, double& strays);

// The parameter curve on a spline surface of the whole of a closed edge's new periodic curve (a
// rim running round the surface), settled as above from the edge's old parameter curve: cubic
// between points settled on the surface, each with its tangent, so that each piece depends on its
// two ends alone and is checked and halved on its own till it lies within `kIntersection` of the
// curve, as near as a projection would put it. Across a knot of many multiplicities the surface
// is only once differentiable, and so is the curve its parameters trace; the curve's own knots
// join its pieces less smoothly too: points are settled at all of them, or no number of pieces
// would reach it there. Null where a point does not settle, too many pieces are needed or the
// curve made strays past `allowed`; `strays` gets how far it strays at most.
Handle(Geom2d_Curve)
    SettledRim(const Handle(Geom_Curve) & curve, double first, double last,
               const Handle(Geom_BSplineSurface) & surface, const Handle(Geom2d_Curve) & old,
               double oldFirst, double oldLast, double allowed, double& strays);

// The shift of parameters by which a translation along `along` carries the surface onto itself:
// a plane slid within itself, a cylinder slid along its axis. False for any other surface or
// direction.
bool ParameterShift(const Handle(Geom_Surface) & surface, const gp_Vec& along, gp_Vec2d& shift);

// How far a parameter curve on the surface strays from the edge's curve over [first, last], as
// told by kStraySamples samples, where a stray up to `settled` changes nothing the caller makes of
// it. A line in space over a line on a plane, or over a line along a cylinder's axis, runs
// affinely in the parameter on both sides: the gap between them is convex and largest at an end.
// When the ends' gap, with room for rounding, stays within `settled`, the inner samples could
// tell no more, and only the two ends are measured: the edges a step of a drag stretches along
// the walls it slides on are such lines, thousands of them on a large part.
double SampledStray(const Handle(Geom_Curve) & curve, const Handle(Geom2d_Curve) & pcurve,
                    const Handle(Geom_Surface) & surface, double first, double last,
                    double settled);

}  // namespace hxr::engine

namespace hxr::test {

// Whether the stray of a parameter curve from its edge's curve is told from their ends where both
// run affinely and that settles it (as by default), or from all the samples.
void MeasureAffineStraysAtEnds(bool atEnds);
// How many strays the ends told.
int AffineStrayCount();
// The stray as the face change measures it, where a stray up to `settled` changes nothing.
double SampledStray(const Handle(Geom_Curve) & curve, const Handle(Geom2d_Curve) & pcurve,
                    const Handle(Geom_Surface) & surface, double first, double last,
                    double settled);

}  // namespace hxr::test
