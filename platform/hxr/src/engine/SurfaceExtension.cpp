/*
 * Extends a spline surface past the non-periodic bounds that a parameter box reaches, using the
 * kernel's extension on a copy, and keeps the result only if it still matches the original at nine
 * points of the box.
 */
#include "engine/SurfaceExtension.h"

#include <GeomLib.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BoundedSurface.hxx>
#include <Geom_Surface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>

#include <algorithm>

namespace hxr::engine {

Handle(Geom_Surface) ExtendedToReach(const Handle(Geom_BSplineSurface) & spline, double u1,
                                     double u2, double v1, double v2, const double lengths[4])
{
    double b1 = 0.0, b2 = 0.0, c1 = 0.0, c2 = 0.0;
    spline->Bounds(b1, b2, c1, c2);
    // A box end within a millionth of the span reaches the bound: with u bounds [0, 10], u1 =
    // 0.000005 does.
    const double marginU = 1e-6 * std::max(b2 - b1, 1e-9);
    const double marginV = 1e-6 * std::max(c2 - c1, 1e-9);
    const bool ends[4] = {
        !spline->IsUPeriodic() && u1 <= b1 + marginU, !spline->IsUPeriodic() && u2 >= b2 - marginU,
        !spline->IsVPeriodic() && v1 <= c1 + marginV, !spline->IsVPeriodic() && v2 >= c2 - marginV};
    Handle(Geom_BoundedSurface) extended;
    try {
        for (int side = 0; side < 4; ++side) {
            // The negated test also skips a NaN length; if no side is extended the handle stays
            // null, and so does the result.
            if (!ends[side] || !(lengths[side] > 0.0))
                continue;
            if (extended.IsNull())
                extended = Handle(Geom_BoundedSurface)::DownCast(spline->Copy());
            // Sides 0 and 1 extend in u and sides 2 and 3 in v; odd sides extend past the upper
            // bound.
            GeomLib::ExtendSurfByLength(extended, lengths[side], 1, side < 2, side % 2 == 1);
        }
    } catch (const Standard_Failure&) {
        return nullptr;
    }
    // The face keeps its parameter curves on it: the old part must lie where it did, to the
    // last rounding, at the corners and the middle of the box.
    const Handle(Geom_BSplineSurface) made = Handle(Geom_BSplineSurface)::DownCast(extended);
    if (made.IsNull())
        return nullptr;
    for (double u : {u1, 0.5 * (u1 + u2), u2})
        for (double v : {v1, 0.5 * (v1 + v2), v2})
            if (made->Value(u, v).Distance(spline->Value(u, v)) > Precision::Confusion())
                return nullptr;
    return Handle(Geom_Surface)(made);
}

}  // namespace hxr::engine
