// Geometry compared by its definition rather than by its points: two curves or surfaces are
// defined alike when they are of the same kinds nested the same way (a B-spline over the same
// knots, an extrusion of the same curve along the same direction, an offset of the same
// surface) and every number of the definitions agrees within the tolerance.
#pragma once

#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>

namespace brennik {

bool SameDefinition(const Handle(Geom_Curve) & a, const Handle(Geom_Curve) & b, double tolerance);
bool SameDefinition(const Handle(Geom_Surface) & a, const Handle(Geom_Surface) & b,
                    double tolerance);
bool SameDefinition(const Handle(Geom2d_Curve) & a, const Handle(Geom2d_Curve) & b,
                    double tolerance);

}  // namespace brennik
