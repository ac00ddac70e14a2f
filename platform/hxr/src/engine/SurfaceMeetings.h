// Where two surfaces meet: the meeting followed along an edge's old curve by Newton's method, the
// circles where a plane crosses a torus, the exact circle or line a found spline is, and the way a
// found curve runs.
#pragma once

#include "engine/PointProjection.h"

#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <vector>

namespace hxr::engine {

// The curve where two surfaces meet along an edge's old spline, when they cross at clear angles all
// along it: a spline through the meeting's points followed from the old curve, that lies on both
// surfaces within the intersector's tolerance between them (made denser where it does not). Far
// cheaper than the intersector's search over the surfaces, which follows the same meeting. Null
// where that fails.
Handle(Geom_Curve)
    FollowedMeeting(Probe& a, Probe& b, const Handle(Geom_Curve) & old, double first, double last);

// The circle or line that an intersection found as a spline is, when the edge was a circle or a
// line: surfaces of revolution about one axis meet in circles about it, which the intersector may
// give as splines, and on a spline an edge that went all the way round cannot close. The circle
// through three of the spline's points (the line through its ends) is taken when the spline lies
// on it and it lies on both surfaces; the spline otherwise.
Handle(Geom_Curve) ExactAsBefore(const Handle(Geom_Curve) & found, const Handle(Geom_Curve) & old,
                                 const Handle(Geom_Surface) & a, const Handle(Geom_Surface) & b);

// Where a plane square to a torus's axis crosses its tube: the two circles about the axis at the
// plane's height h, of radii R + s and |R - s| with s = sqrt(r^2 - h^2). On a torus bounded about
// its face the intersector walks them as splines, which can take a drag's step most of its time,
// and a circle edge then gets the circle through three of their points. False where the surfaces
// are not so placed or a circle would shrink to a point or none (the plane touching the tube or
// passing beside it): the intersector decides those.
bool PlaneAcrossTorus(const Handle(Geom_Surface) & a, const Handle(Geom_Surface) & b,
                      std::vector<Handle(Geom_Curve)>& circles);

// The curve running the way an edge's old curve ran at its middle, so that the edge's vertices
// keep their order along it.
Handle(Geom_Curve)
    RunningAs(const Handle(Geom_Curve) & curve, const gp_Pnt& middle, const gp_Vec& tangent);

}  // namespace hxr::engine
