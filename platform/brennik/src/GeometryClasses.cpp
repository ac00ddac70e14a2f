// The kernel's class tokens of OCCT curves and surfaces, the sense of a surface's standard form,
// and the type token of a body's shape.
#include "BodyShapeChecks.h"
#include "BodyStore.h"

#include <Geom_BSplineCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>

namespace brennik {

int ClassOfCurve(const Handle(Geom_Curve) & curve)
{
    // Seen through by type, not by cast: a record takes the class of each new curve it holds,
    // thousands in a step of a drag. A trimmed curve holds its basis, so the pointer stays good.
    const Geom_Curve* c = curve.get();
    while (c != nullptr && c->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
        c = static_cast<const Geom_TrimmedCurve*>(c)->BasisCurve().get();
    if (c == nullptr)
        return BQ_CLASS_null;
    if (c->IsKind(STANDARD_TYPE(Geom_Line)))
        return BQ_CLASS_line;
    if (c->IsKind(STANDARD_TYPE(Geom_Circle)))
        return BQ_CLASS_circle;
    if (c->IsKind(STANDARD_TYPE(Geom_Ellipse)))
        return BQ_CLASS_ellipse;
    if (c->IsKind(STANDARD_TYPE(Geom_BSplineCurve)) || c->IsKind(STANDARD_TYPE(Geom_BezierCurve)))
        return BQ_CLASS_bcurve;
    if (c->IsKind(STANDARD_TYPE(Geom_OffsetCurve)))
        return BQ_CLASS_fcurve;
    return BQ_CLASS_icurve;
}

int ClassOfSurface(const Handle(Geom_Surface) & surface)
{
    const Geom_Surface* s = surface.get();
    while (s != nullptr && s->IsKind(STANDARD_TYPE(Geom_RectangularTrimmedSurface)))
        s = static_cast<const Geom_RectangularTrimmedSurface*>(s)->BasisSurface().get();
    if (s == nullptr)
        return BQ_CLASS_null;
    if (s->IsKind(STANDARD_TYPE(Geom_Plane)))
        return BQ_CLASS_plane;
    if (s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface)))
        return BQ_CLASS_cyl;
    if (s->IsKind(STANDARD_TYPE(Geom_ConicalSurface)))
        return BQ_CLASS_cone;
    if (s->IsKind(STANDARD_TYPE(Geom_SphericalSurface)))
        return BQ_CLASS_sphere;
    if (s->IsKind(STANDARD_TYPE(Geom_ToroidalSurface)))
        return BQ_CLASS_torus;
    if (s->IsKind(STANDARD_TYPE(Geom_OffsetSurface)))
        return BQ_CLASS_offset;
    if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion)))
        return BQ_CLASS_swept;
    if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution)))
        return BQ_CLASS_spun;
    return BQ_CLASS_bsurf;
}

double StandardNormalSign(const Handle(Geom_Surface) & surface)
{
    Handle(Geom_Surface) s = surface;
    for (;;) {
        if (auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(s))
            s = trimmed->BasisSurface();
        else if (auto offset = Handle(Geom_OffsetSurface)::DownCast(s))
            s = offset->BasisSurface();
        else
            break;
    }
    auto elementary = Handle(Geom_ElementarySurface)::DownCast(s);
    return !elementary.IsNull() && !elementary->Position().Direct() ? -1.0 : 1.0;
}

bool FaceAgreesWithSurface(const TopoDS_Shape& face, const Handle(Geom_Surface) & surface)
{
    return (face.Orientation() != TopAbs_REVERSED) == (StandardNormalSign(surface) > 0.0);
}

int BodyTypeOf(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return BQ_BODY_type_empty;
    // Whether the shape holds a sub-shape of the type (stopping at the first).
    auto holds = [&shape](TopAbs_ShapeEnum type) {
        return !EachOf(shape, type, [](const TopoDS_Shape&) { return false; });
    };
    if (holds(TopAbs_SOLID))
        return BQ_BODY_type_solid;
    if (holds(TopAbs_FACE))
        return BQ_BODY_type_sheet;
    if (holds(TopAbs_EDGE))
        return BQ_BODY_type_wire;
    if (holds(TopAbs_VERTEX))
        return BQ_BODY_type_minimum;
    return BQ_BODY_type_empty;
}

}  // namespace brennik
