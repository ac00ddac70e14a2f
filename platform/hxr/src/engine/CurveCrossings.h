// Where a curve meets a surface: crossings in closed form or by the intersector (searched near a
// point first), a crossing near a point settled by Newton's method, a curve touching a surface, and
// how dear a search is.
#pragma once

#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include <vector>

namespace hxr::engine {

// The points where a curve meets a surface: a line and a plane in closed form (none when the
// line runs along the plane).
std::vector<gp_Pnt> Intersections(const Handle(Geom_Curve) & curve,
                                  const Handle(Geom_Surface) & surface);

// The crossings of a curve with a surface among which the one nearest `old` is wanted, and that
// one only where it lies nearer than `within`. Where the intersector must search for them (a
// curve other than a line met by a surface other than a plane, cylinder, cone or sphere) it
// refines every crossing its sampling of the whole curve suggests, far ones too, and a curve that
// runs along a blend or a spline surface suggests many: the search is made first on the stretch
// of the curve within reach of `old`, and where the nearest crossing found there lies within that
// reach, no crossing elsewhere on the curve is nearer. Where none lies within a reach of `within`
// or more, none elsewhere lies nearer than `within` either: the stretch's crossings are all that
// need be told. Else, or where the stretch grows past half the curve, the whole curve is searched.
std::vector<gp_Pnt> CrossingsNear(const Handle(Geom_Curve) & curve,
                                  const Handle(Geom_Surface) & surface, const gp_Pnt& old,
                                  double within);

// Where a curve touches a surface it does not cross, near `old`: the point of the curve nearest
// the surface, where it lies on it. An edge between faces that all touch the face it runs into
// (blends tangent to the wall they end on) meets that face in a double point, which the
// intersector finds or misses by a rounding; the nearest point is found either way. An open curve
// is searched over a stretch about its point nearest `old`, a hundred times as long as the curve
// lies from it: the meeting moves along the curve about as far as the curve moved.
bool TouchNear(const Handle(Geom_Curve) & curve, const Handle(Geom_Surface) & surface,
               const gp_Pnt& old, gp_Pnt& touch);

// How dear finding the crossings of the curve with the surface is: 0 where they are found in
// closed form or on a few samples, 1 where a torus met by a curve that is no line or conic has the
// intersector refine every crossing its samples of the torus suggest, 2 where a spline surface
// must be searched.
constexpr int kDearestSearch = 2;

int SearchCost(const Handle(Geom_Curve) & curve, const Handle(Geom_Surface) & surface);

// True when the line or circle lies wholly on the plane or cylinder. Other pairs answer
// false: the caller then intersects the surfaces.
bool LiesOnSurface(const Handle(Geom_Curve) & curve, const Handle(Geom_Surface) & surface);

// Where a curve crosses a spline surface nearest a vertex's old place, found by Newton's method on
// the curve's parameter and the surface's from where the vertex lay (`uv` on the surface, the
// point nearest it on the curve), rather than by a search of the whole surface. It is taken only
// where it is sure to be the crossing nearest that place: the curve crosses at a clear angle, and
// over a stretch of it either side that runs out of reach (farther from the old place than the
// crossing) its distance from the surface's sheet there grows steadily away from the crossing, on
// a sheet that does not turn; any other stretch of the curve (a line or a circle has none) keeps
// out of reach. False where it is not sure: the caller then searches.
bool CrossingNear(const Handle(Geom_Curve) & curve, const Handle(Geom_Surface) & surface,
                  const gp_Pnt& old, gp_Pnt2d uv, gp_Pnt& crossing);

}  // namespace hxr::engine
