/*
 * Strips trims off curves by their exact type. BasisOf follows a chain of trimmed curves down to
 * the first curve that is not one, in space or on a surface. LineOrConic asks that basis its kind.
 * Untrimmed takes off one trim only, and only where a line or a conic lies under it; any other
 * curve comes back as it was given.
 */
#include "engine/CurveKinds.h"

#include <Geom2d_Curve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Conic.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>

namespace hxr::engine {

Handle(Geom_Curve) BasisOf(const Handle(Geom_Curve) & curve)
{
    Handle(Geom_Curve) whole = curve;
    while (!whole.IsNull() && whole->DynamicType() == STANDARD_TYPE(Geom_TrimmedCurve))
        whole = static_cast<const Geom_TrimmedCurve*>(whole.get())->BasisCurve();
    return whole;
}

Handle(Geom2d_Curve) BasisOf(const Handle(Geom2d_Curve) & curve)
{
    Handle(Geom2d_Curve) whole = curve;
    while (!whole.IsNull() && whole->DynamicType() == STANDARD_TYPE(Geom2d_TrimmedCurve))
        whole = static_cast<const Geom2d_TrimmedCurve*>(whole.get())->BasisCurve();
    return whole;
}

bool LineOrConic(const Handle(Geom_Curve) & curve)
{
    const Handle(Geom_Curve) basis = BasisOf(curve);
    // IsKind, not the exact type, so that every kind of conic counts here.
    return basis->IsKind(STANDARD_TYPE(Geom_Line)) || basis->IsKind(STANDARD_TYPE(Geom_Conic));
}

Handle(Geom_Curve) Untrimmed(const Handle(Geom_Curve) & curve)
{
    if (curve.IsNull() || curve->DynamicType() != STANDARD_TYPE(Geom_TrimmedCurve))
        return curve;
    // One trim only, unlike BasisOf: a trim of a trimmed line comes back as it was given.
    Handle(Geom_Curve) basis = static_cast<const Geom_TrimmedCurve*>(curve.get())->BasisCurve();
    if (basis->IsKind(STANDARD_TYPE(Geom_Line)) || basis->IsKind(STANDARD_TYPE(Geom_Conic))) {
        return basis;
    }
    return curve;
}

}  // namespace hxr::engine
