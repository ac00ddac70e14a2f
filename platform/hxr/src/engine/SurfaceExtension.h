// A spline surface extended beyond its ends, keeping the part it had where it was.
#pragma once

#include <Geom_BSplineSurface.hxx>
#include <Geom_Surface.hxx>

namespace hxr::engine {

// The spline surface extended by `lengths[side]` beyond each of its ends that the box of
// parameters [u1, u2] x [v1, v2] reaches, in a direction it does not close in, for each side with
// a length (u1, u2, v1, v2 in turn); null where none is extended or the extension would not keep
// the surface as it was within the box.
Handle(Geom_Surface) ExtendedToReach(const Handle(Geom_BSplineSurface) & spline, double u1,
                                     double u2, double v1, double v2, const double lengths[4]);

}  // namespace hxr::engine
