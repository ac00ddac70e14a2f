// Whether surfaces, curves of a surface's parameters and faces are one in geometry: a face
// rebuilt as it was, told by its surface and the trace of its boundary.
#include "engine/ShapeChecks.h"

#include "engine/ExactType.h"
#include "engine/ShapeCheckParts.h"

#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Ellipse.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace hxr::engine {

namespace {

bool Equal(const gp_XYZ& a, const gp_XYZ& b)
{
    return a.X() == b.X() && a.Y() == b.Y() && a.Z() == b.Z();
}

bool Equal(const gp_XY& a, const gp_XY& b) { return a.X() == b.X() && a.Y() == b.Y(); }

bool SameFrame(const gp_Ax3& a, const gp_Ax3& b)
{
    return Equal(a.Location().XYZ(), b.Location().XYZ()) &&
           Equal(a.Direction().XYZ(), b.Direction().XYZ()) &&
           Equal(a.XDirection().XYZ(), b.XDirection().XYZ()) &&
           Equal(a.YDirection().XYZ(), b.YDirection().XYZ());
}

bool SameFrame2d(const gp_Ax22d& a, const gp_Ax22d& b)
{
    return Equal(a.Location().XY(), b.Location().XY()) &&
           Equal(a.XDirection().XY(), b.XDirection().XY()) &&
           Equal(a.YDirection().XY(), b.YDirection().XY());
}

template <typename Array>
bool SameArray(const Array& a, const Array& b)
{
    if (a.Lower() != b.Lower() || a.Upper() != b.Upper())
        return false;
    for (int i = a.Lower(); i <= a.Upper(); ++i) {
        if (!(a.Value(i) == b.Value(i)))
            return false;
    }
    return true;
}

bool SamePoles(const TColgp_Array2OfPnt& a, const TColgp_Array2OfPnt& b)
{
    if (a.LowerRow() != b.LowerRow() || a.UpperRow() != b.UpperRow() ||
        a.LowerCol() != b.LowerCol() || a.UpperCol() != b.UpperCol())
        return false;
    for (int i = a.LowerRow(); i <= a.UpperRow(); ++i) {
        for (int j = a.LowerCol(); j <= a.UpperCol(); ++j) {
            if (!Equal(a(i, j).XYZ(), b(i, j).XYZ()))
                return false;
        }
    }
    return true;
}

bool SamePoles2d(const TColgp_Array1OfPnt2d& a, const TColgp_Array1OfPnt2d& b)
{
    if (a.Lower() != b.Lower() || a.Upper() != b.Upper())
        return false;
    for (int i = a.Lower(); i <= a.Upper(); ++i) {
        if (!Equal(a(i).XY(), b(i).XY()))
            return false;
    }
    return true;
}

bool SameWeights2(const TColStd_Array2OfReal* a, const TColStd_Array2OfReal* b)
{
    if ((a == nullptr) != (b == nullptr))
        return false;
    if (a == nullptr)
        return true;
    if (a->LowerRow() != b->LowerRow() || a->UpperRow() != b->UpperRow() ||
        a->LowerCol() != b->LowerCol() || a->UpperCol() != b->UpperCol())
        return false;
    for (int i = a->LowerRow(); i <= a->UpperRow(); ++i) {
        for (int j = a->LowerCol(); j <= a->UpperCol(); ++j) {
            if ((*a)(i, j) != (*b)(i, j))
                return false;
        }
    }
    return true;
}

// Whether two surfaces are one in geometry: the same object, or of one kind with every defining
// number equal. Surfaces of kinds not read here are taken as different.
bool SameSurface(const Handle(Geom_Surface) & a, const Handle(Geom_Surface) & b)
{
    if (a == b)
        return true;
    if (a.IsNull() || b.IsNull() || a->DynamicType() != b->DynamicType())
        return false;
    if (const auto pa = Handle(Geom_Plane)::DownCast(a))
        return SameFrame(pa->Position(), Handle(Geom_Plane)::DownCast(b)->Position());
    if (const auto ca = Handle(Geom_CylindricalSurface)::DownCast(a)) {
        const auto cb = Handle(Geom_CylindricalSurface)::DownCast(b);
        return ca->Radius() == cb->Radius() && SameFrame(ca->Position(), cb->Position());
    }
    if (const auto ca = Handle(Geom_ConicalSurface)::DownCast(a)) {
        const auto cb = Handle(Geom_ConicalSurface)::DownCast(b);
        return ca->RefRadius() == cb->RefRadius() && ca->SemiAngle() == cb->SemiAngle() &&
               SameFrame(ca->Position(), cb->Position());
    }
    if (const auto sa = Handle(Geom_SphericalSurface)::DownCast(a)) {
        const auto sb = Handle(Geom_SphericalSurface)::DownCast(b);
        return sa->Radius() == sb->Radius() && SameFrame(sa->Position(), sb->Position());
    }
    if (const auto ta = Handle(Geom_ToroidalSurface)::DownCast(a)) {
        const auto tb = Handle(Geom_ToroidalSurface)::DownCast(b);
        return ta->MajorRadius() == tb->MajorRadius() && ta->MinorRadius() == tb->MinorRadius() &&
               SameFrame(ta->Position(), tb->Position());
    }
    if (const auto ra = Handle(Geom_RectangularTrimmedSurface)::DownCast(a)) {
        const auto rb = Handle(Geom_RectangularTrimmedSurface)::DownCast(b);
        double a0, a1, a2, a3, b0, b1, b2, b3;
        ra->Bounds(a0, a1, a2, a3);
        rb->Bounds(b0, b1, b2, b3);
        return a0 == b0 && a1 == b1 && a2 == b2 && a3 == b3 &&
               SameSurface(ra->BasisSurface(), rb->BasisSurface());
    }
    if (const auto ba = Handle(Geom_BSplineSurface)::DownCast(a)) {
        const auto bb = Handle(Geom_BSplineSurface)::DownCast(b);
        return ba->UDegree() == bb->UDegree() && ba->VDegree() == bb->VDegree() &&
               ba->IsUPeriodic() == bb->IsUPeriodic() && ba->IsVPeriodic() == bb->IsVPeriodic() &&
               SameArray(ba->UKnots(), bb->UKnots()) && SameArray(ba->VKnots(), bb->VKnots()) &&
               SameArray(ba->UMultiplicities(), bb->UMultiplicities()) &&
               SameArray(ba->VMultiplicities(), bb->VMultiplicities()) &&
               SamePoles(ba->Poles(), bb->Poles()) && SameWeights2(ba->Weights(), bb->Weights());
    }
    return false;
}

// A face's boundary as its surface's parameters trace it, edge by edge in the order a walk of
// the face meets them; empty where an edge has no curve there.
std::vector<TraceStep> WalkOf(const TopoDS_Face& face)
{
    std::vector<TraceStep> trace;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
        TraceStep step;
        step.curve =
            BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()), face, step.first, step.last);
        if (step.curve.IsNull())
            return {};
        step.way = static_cast<int>(e.Current().Orientation());
        step.start = step.curve->Value(step.first).XY();
        trace.push_back(std::move(step));
    }
    return trace;
}

}  // namespace

// The walk in an order that depends neither on the edges themselves nor on the curve objects.
std::vector<TraceStep> TraceOf(const TopoDS_Face& face)
{
    std::vector<TraceStep> trace = WalkOf(face);
    std::sort(trace.begin(), trace.end(), [](const TraceStep& a, const TraceStep& b) {
        return std::make_tuple(a.way, a.first, a.last, a.start.X(), a.start.Y()) <
               std::make_tuple(b.way, b.first, b.last, b.start.X(), b.start.Y());
    });
    return trace;
}

bool SameCurve2d(Handle(Geom2d_Curve) a, Handle(Geom2d_Curve) b)
{
    // Told by the exact kinds (none of these has a subclass): a face every hole meets holds
    // thousands of parameter curves, each compared at every step of a drag.
    const auto basis = [](Handle(Geom2d_Curve) & curve) {
        while (!curve.IsNull() && IsExactly<Geom2d_TrimmedCurve>(*curve))
            curve = static_cast<const Geom2d_TrimmedCurve*>(curve.get())->BasisCurve();
    };
    // A trimmed curve runs as its basis does; the range it is used over is told apart.
    basis(a);
    basis(b);
    if (a == b)
        return true;
    if (a.IsNull() || b.IsNull() || a->DynamicType() != b->DynamicType())
        return false;
    const Standard_Type* type = a->DynamicType().get();
    if (type == TypeOf<Geom2d_Line>()) {
        const gp_Ax2d pa = static_cast<const Geom2d_Line*>(a.get())->Position();
        const gp_Ax2d pb = static_cast<const Geom2d_Line*>(b.get())->Position();
        return Equal(pa.Location().XY(), pb.Location().XY()) &&
               Equal(pa.Direction().XY(), pb.Direction().XY());
    }
    if (type == TypeOf<Geom2d_Circle>()) {
        const auto* ca = static_cast<const Geom2d_Circle*>(a.get());
        const auto* cb = static_cast<const Geom2d_Circle*>(b.get());
        return ca->Radius() == cb->Radius() && SameFrame2d(ca->Position(), cb->Position());
    }
    if (type == TypeOf<Geom2d_Ellipse>()) {
        const auto* ea = static_cast<const Geom2d_Ellipse*>(a.get());
        const auto* eb = static_cast<const Geom2d_Ellipse*>(b.get());
        return ea->MajorRadius() == eb->MajorRadius() && ea->MinorRadius() == eb->MinorRadius() &&
               SameFrame2d(ea->Position(), eb->Position());
    }
    if (type == TypeOf<Geom2d_BSplineCurve>()) {
        const auto* ba = static_cast<const Geom2d_BSplineCurve*>(a.get());
        const auto* bb = static_cast<const Geom2d_BSplineCurve*>(b.get());
        if (ba->Degree() != bb->Degree() || ba->IsPeriodic() != bb->IsPeriodic() ||
            ba->IsRational() != bb->IsRational() || !SameArray(ba->Knots(), bb->Knots()) ||
            !SameArray(ba->Multiplicities(), bb->Multiplicities()) ||
            !SamePoles2d(ba->Poles(), bb->Poles()))
            return false;
        return !ba->IsRational() || SameArray(*ba->Weights(), *bb->Weights());
    }
    return false;
}

// Whether two faces lie on one surface (the very one or one of the same geometry), placed and
// turned alike: what RebuiltAsItWas asks before it traces their boundaries.
bool SameSurfaceAlike(const TopoDS_Face& source, const TopoDS_Face& product)
{
    TopLoc_Location sourcePlace, productPlace;
    return source.Orientation() == product.Orientation() &&
           SameSurface(BRep_Tool::Surface(source, sourcePlace),
                       BRep_Tool::Surface(product, productPlace)) &&
           sourcePlace.IsEqual(productPlace);
}

// Whether two faces' traces are one: the same curves (or alike) over the same ranges, used the
// same way, step by step.
bool SameTrace(const std::vector<TraceStep>& before, const std::vector<TraceStep>& after)
{
    if (before.empty() || before.size() != after.size())
        return false;
    for (size_t i = 0; i < before.size(); ++i) {
        const TraceStep &a = before[i], &b = after[i];
        if (a.way != b.way || a.first != b.first || a.last != b.last ||
            !SameCurve2d(a.curve, b.curve))
            return false;
    }
    return true;
}

bool RebuiltAsItWas(const TopoDS_Face& source, const TopoDS_Face& product)
{
    return SameSurfaceAlike(source, product) && SameTrace(TraceOf(source), TraceOf(product));
}

bool MeasuredAsItWas(const TopoDS_Face& source, const TopoDS_Face& product)
{
    return SameSurfaceAlike(source, product) && SameTrace(WalkOf(source), WalkOf(product));
}

}  // namespace hxr::engine
