#include "engine/ShapeChecks.h"

#include "SessionStores.h"
#include "engine/CallLimit.h"
#include "engine/ExactType.h"
#include "engine/HistoryRecorder.h"
#include "engine/ReshapedFaceCheck.h"
#include "engine/TouchedCheck.h"
#include "hxr_test.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Shell.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Domain.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepGProp_Vinert.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElCLib.hxx>
#include <ElSLib.hxx>
#include <GProp_GProps.hxx>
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
#include <NCollection_DataMap.hxx>
#include <NCollection_IndexedDataMap.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_OrientedShapeMapHasher.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace hxr::engine {
namespace {

// The share of the faces' summed shares of a volume that their integration may be off by.
constexpr double kShareRounding = 1e-9;

}  // namespace

double VolumeOf(const TopoDS_Shape& shape)
{
    double volume = 0.0;
    for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) {
        GProp_GProps props;
        BRepGProp::VolumeProperties(it.Current(), props);
        volume += props.Mass();
    }
    return volume;
}

double VolumeShare(const TopoDS_Shape& face, const gp_Pnt& apex)
{
    BRepGProp_Face surface(TopoDS::Face(face));
    BRepGProp_Domain domain(TopoDS::Face(face));
    BRepGProp_Vinert cone(surface, domain, apex, apex);
    return cone.Mass();
}

bool LowestAlong(const TopoDS_Shape& shape, const gp_Dir& direction, double& lowest)
{
    lowest = std::numeric_limits<double>::infinity();
    const gp_XYZ n = direction.XYZ();
    const auto take = [&](const gp_Pnt& point) { lowest = std::min(lowest, point.XYZ().Dot(n)); };
    TopTools_IndexedMapOfShape vertices, edges, faces;
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    for (int i = 1; i <= vertices.Extent(); ++i)
        take(BRep_Tool::Pnt(TopoDS::Vertex(vertices(i))));
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
        if (BRep_Tool::Degenerated(edge))
            continue;
        const BRepAdaptor_Curve curve(edge);
        // A circle or ellipse c + a cos t X + b sin t Y is lowest where (cos t, sin t) runs
        // against (a n.X, b n.Y).
        double a = 0.0, b = 0.0;
        gp_Ax2 frame;
        if (curve.GetType() == GeomAbs_Line) {
            continue;
        } else if (curve.GetType() == GeomAbs_Circle) {
            a = b = curve.Circle().Radius();
            frame = curve.Circle().Position();
        } else if (curve.GetType() == GeomAbs_Ellipse) {
            a = curve.Ellipse().MajorRadius();
            b = curve.Ellipse().MinorRadius();
            frame = curve.Ellipse().Position();
        } else {
            return false;
        }
        const double x = a * n.Dot(frame.XDirection().XYZ()),
                     y = b * n.Dot(frame.YDirection().XYZ());
        if (std::hypot(x, y) <= Precision::Confusion())
            continue;  // level all round: its vertices tell
        const double first = curve.FirstParameter();
        const double t = ElCLib::InPeriod(std::atan2(-y, -x), first, first + 2.0 * M_PI);
        if (t <= curve.LastParameter())
            take(curve.Value(t));
    }
    for (int i = 1; i <= faces.Extent(); ++i) {
        const TopoDS_Face& face = TopoDS::Face(faces(i));
        const BRepAdaptor_Surface surface(face, false);
        gp_Pnt point;
        if (surface.GetType() == GeomAbs_Plane || surface.GetType() == GeomAbs_Cylinder ||
            surface.GetType() == GeomAbs_Cone) {
            continue;
        } else if (surface.GetType() == GeomAbs_Sphere) {
            const gp_Sphere sphere = surface.Sphere();
            point = sphere.Location().Translated(-sphere.Radius() * gp_Vec(direction));
        } else if (surface.GetType() == GeomAbs_Torus) {
            // Lowest round the axis where the direction's part across the axis points, and
            // round the tube where (cos v, sin v) runs along (that part's size, -n.Z).
            const gp_Torus torus = surface.Torus();
            const gp_Ax3& frame = torus.Position();
            const double x = n.Dot(frame.XDirection().XYZ()), y = n.Dot(frame.YDirection().XYZ()),
                         z = n.Dot(frame.Direction().XYZ()), across = std::hypot(x, y);
            const double u = across <= Precision::Confusion() ? 0.0 : std::atan2(-y, -x);
            point = ElSLib::TorusValue(u, std::atan2(-z, across), frame, torus.MajorRadius(),
                                       torus.MinorRadius());
        } else {
            return false;
        }
        if (BRepClass_FaceClassifier(face, point, Precision::Confusion()).State() != TopAbs_OUT)
            take(point);
    }
    return lowest < std::numeric_limits<double>::infinity();
}

double AreaOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props);
    return props.Mass();
}

bool PlaneNormal(const TopoDS_Face& face, gp_Dir& normal, gp_Pln* plane)
{
    const BRepAdaptor_Surface surface(face, false);
    if (surface.GetType() != GeomAbs_Plane)
        return false;
    if (plane != nullptr)
        *plane = surface.Plane();
    // The plane's own normal runs along its axis where its frame is right-handed and against it
    // where it is left-handed (as parts from other systems have them).
    const gp_Ax3 frame = surface.Plane().Position();
    normal = frame.Direction();
    if (frame.Direct() != (face.Orientation() != TopAbs_REVERSED))
        normal.Reverse();
    return true;
}

double SmallestExtent(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    return SmallestExtent(box);
}

bool ElementaryParameters(const Adaptor3d_Surface& surface, const gp_Pnt& point, double& u,
                          double& v)
{
    switch (surface.GetType()) {
        case GeomAbs_Plane:
            ElSLib::Parameters(surface.Plane(), point, u, v);
            return true;
        case GeomAbs_Cylinder:
            ElSLib::Parameters(surface.Cylinder(), point, u, v);
            return true;
        case GeomAbs_Cone:
            ElSLib::Parameters(surface.Cone(), point, u, v);
            return true;
        case GeomAbs_Sphere:
            ElSLib::Parameters(surface.Sphere(), point, u, v);
            return true;
        case GeomAbs_Torus:
            ElSLib::Parameters(surface.Torus(), point, u, v);
            return true;
        default:
            return false;
    }
}

double SmallestExtent(const Bnd_Box& box)
{
    if (box.IsVoid())
        return 0.0;
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return std::min({x1 - x0, y1 - y0, z1 - z0});
}

int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    return map.Extent();
}

bool ContainsSubShape(const TopoDS_Shape& body, const TopoDS_Shape& sub)
{
    if (sub.IsNull() || body.IsNull())
        return false;
    for (TopExp_Explorer it(body, sub.ShapeType()); it.More(); it.Next()) {
        if (it.Current().IsSame(sub))
            return true;
    }
    return false;
}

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

// One use of an edge by a face: its curve on the face's surface, the range used and the way.
struct TraceStep {
    Handle(Geom2d_Curve) curve;
    double first = 0.0;
    double last = 0.0;
    int way = 0;
    gp_XY start;  // where it starts, to order the steps by their geometry alone
};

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

}  // namespace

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

namespace {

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

}  // namespace

bool RebuiltAsItWas(const TopoDS_Face& source, const TopoDS_Face& product)
{
    return SameSurfaceAlike(source, product) && SameTrace(TraceOf(source), TraceOf(product));
}

bool MeasuredAsItWas(const TopoDS_Face& source, const TopoDS_Face& product)
{
    return SameSurfaceAlike(source, product) && SameTrace(WalkOf(source), WalkOf(product));
}

bool AllFacesOfBody(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces,
                    std::string& detail)
{
    if (faces.empty()) {
        detail = "no faces given";
        return false;
    }
    if (faces.size() > 16) {
        TopTools_IndexedMapOfShape map;
        TopExp::MapShapes(body, TopAbs_FACE, map);
        for (const TopoDS_Shape& face : faces) {
            if (face.IsNull() || face.ShapeType() != TopAbs_FACE || !map.Contains(face)) {
                detail = "a given entity is not a face of the body";
                return false;
            }
        }
        return true;
    }
    // A few faces: one walk over the body's faces that stops once every given face is met,
    // without a map of all of them (a move of one face of a large body asks this of one face).
    std::vector<TopoDS_Shape> missing;
    for (const TopoDS_Shape& face : faces) {
        if (face.IsNull() || face.ShapeType() != TopAbs_FACE) {
            detail = "a given entity is not a face of the body";
            return false;
        }
        missing.push_back(face);
    }
    for (TopExp_Explorer it(body, TopAbs_FACE); it.More() && !missing.empty(); it.Next()) {
        missing.erase(
            std::remove_if(missing.begin(), missing.end(),
                           [&](const TopoDS_Shape& face) { return face.IsSame(it.Current()); }),
            missing.end());
    }
    if (!missing.empty()) {
        detail = "a given entity is not a face of the body";
        return false;
    }
    return true;
}

namespace {

// Each face of a solid as it lies in it, by the side it turns out.
using FaceSides = NCollection_DataMap<TopoDS_Shape, TopAbs_Orientation, TopTools_ShapeMapHasher>;

// The changed faces the last check found valid, kept for the next check: each later step of a
// drag starts again from the same body, and the faces the first step's removal of blends rebuilt
// come out of every step as the very same faces, each found valid once. The shapes held keep
// their faces alive, so no later face can be taken for one of them.
FaceSides& LastValidFaces()
{
    thread_local brennik::SessionKept<FaceSides> t_valid;
    return t_valid.Get();
}

// Whether `product` is `source` remade on its very surface, placed and turned alike, with some of
// its wires kept as they were (the same wire, used the same way): a face whose blend was made
// again keeps its holes. Such a face needs its new wires checked alone, against the kept ones
// they come near, as a face that says which wires it rebuilt (CheckRebuiltFaces): a kept wire is
// valid against every other, the face having been valid, and a kept edge keeps its parameter
// curve on that surface. `newEdges` gets the edges the source did not have.
bool KeepsWiresOnItsSurface(const TopoDS_Face& source, const TopoDS_Face& product,
                            TopTools_IndexedMapOfShape& newEdges)
{
    TopLoc_Location sourcePlace, productPlace;
    if (source.Orientation() != product.Orientation() ||
        BRep_Tool::Surface(source, sourcePlace) != BRep_Tool::Surface(product, productPlace) ||
        !sourcePlace.IsEqual(productPlace))
        return false;
    // The source's wires as it uses them, found by the wire whichever way round (a face of many
    // holes is not compared wire by wire).
    TopTools_IndexedMapOfShape wires;
    for (TopoDS_Iterator was(source); was.More(); was.Next())
        wires.Add(was.Value());
    bool kept = false;
    for (TopoDS_Iterator wire(product); wire.More(); wire.Next()) {
        const int was = wires.FindIndex(wire.Value());
        if (was == 0)
            continue;
        // A wire used the other way is no wire kept: the full check judges the face.
        if (wires(was).Orientation() != wire.Value().Orientation())
            return false;
        kept = true;
    }
    if (!kept)
        return false;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(source, TopAbs_EDGE, edges);
    ForEachSubShape(product, TopAbs_EDGE, [&](const TopoDS_Shape& edge) {
        if (!edges.Contains(edge))
            newEdges.Add(edge);
        return true;
    });
    return true;
}

}  // namespace

int CheckChangedShape(const TopoDS_Shape& result, const History& history, std::string& detail,
                      const RebuiltWires* rebuilt, const TopoDS_Shape* input)
{
    if (result.IsNull()) {
        detail = "no result shape";
        return ErrorAlgorithmFailed;
    }
    TopTools_MapOfShape changed;
    TopTools_IndexedMapOfShape inPart;
    std::vector<std::pair<TopoDS_Face, TopoDS_Face>> partly;
    for (const EntityOutcome& outcome : history.faces) {
        if (outcome.fate == Fate::FateUnchanged || outcome.fate == Fate::FateDeleted)
            continue;
        for (const TopoDS_Shape& product : outcome.products) {
            const TopoDS_Shape* part = rebuilt != nullptr ? rebuilt->Seek(product) : nullptr;
            const TopoDS_Face& source = TopoDS::Face(outcome.source);
            if (outcome.products.size() != 1 ||
                (part == nullptr &&
                 (outcome.fate != Fate::FateModified ||
                  !KeepsWiresOnItsSurface(source, TopoDS::Face(product), inPart)))) {
                changed.Add(product);
                continue;
            }
            partly.emplace_back(source, TopoDS::Face(product));
            if (part != nullptr)
                TopExp::MapShapes(*part, TopAbs_EDGE, inPart);
        }
    }
    for (const TopoDS_Shape& created : history.created) {
        if (created.ShapeType() == TopAbs_FACE)
            changed.Add(created);
    }
    for (const DerivedEntity& derived : history.derived) {
        if (derived.product.ShapeType() == TopAbs_FACE)
            changed.Add(derived.product);
    }
    // Faces the last check found valid are not analysed again: the same face, turned alike.
    FaceSides& known = LastValidFaces();
    FaceSides valid;
    for (TopTools_MapOfShape::Iterator it(changed); it.More(); it.Next()) {
        const TopAbs_Orientation* side = known.Seek(it.Key());
        if (side == nullptr || *side != it.Key().Orientation()) {
            BRepCheck_Analyzer analyzer(it.Key(), true);
            if (!analyzer.IsValid()) {
                detail = "a changed face is not valid";
                return ErrorInvalidResult;
            }
        }
        valid.Bind(it.Key(), it.Key().Orientation());
    }
    if (!valid.IsEmpty())
        known = std::move(valid);
    if (!partly.empty()) {
        TopTools_MapOfShape edges;
        for (int i = 1; i <= inPart.Extent(); ++i)
            edges.Add(inPart(i));
        if (int error = CheckRebuiltFaces(partly, edges, rebuilt, detail))
            return error;
    }
    return input != nullptr ? CheckSolidsAgainst(*input, result, detail)
                            : CheckSolids(result, detail);
}

namespace {

bool Oriented(const TopoDS_Shape& shape)
{
    return shape.Orientation() == TopAbs_FORWARD || shape.Orientation() == TopAbs_REVERSED;
}

// The root of a face's set among sets joined by their roots, halving the path on the way.
int RootOf(std::vector<int>& parent, int face)
{
    while (parent[face] != face) {
        parent[face] = parent[parent[face]];
        face = parent[face];
    }
    return face;
}

// The faces of a shell found plainly closed and, per edge, the faces that use it: what a later
// shell that differs from it in a few faces is judged against.
struct ClosedShell {
    struct Uses {
        int count = 0;
        int face = 0;   // the first face that uses the edge
        int other = 0;  // the second, where there is one
    };
    TopoDS_Shape shell;
    TopTools_IndexedMapOfShape faces;
    NCollection_IndexedDataMap<TopoDS_Shape, Uses, TopTools_ShapeMapHasher> edges;
};

// The last shell a whole walk found plainly closed: a change checks the body it took blends off
// and then the body it made the blends again on, which differs from the first only in the faces
// around the blends. The shape held keeps its faces alive, so no later face can be taken for one
// of them. Per thread, as the calls are.
std::unique_ptr<ClosedShell>& LastClosedShell()
{
    thread_local brennik::SessionKept<std::unique_ptr<ClosedShell>> t_last;
    return t_last.Get();
}

// Whether every one of `nodes` (faces) is reached from every other over the edges they share.
bool FacesJoined(const std::vector<TopoDS_Shape>& nodes)
{
    NCollection_DataMap<TopoDS_Shape, int, TopTools_ShapeMapHasher> firstUser;
    std::vector<int> parent(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
        parent[i] = static_cast<int>(i);
    for (size_t i = 0; i < nodes.size(); ++i) {
        ForEachSubShape(nodes[i], TopAbs_EDGE, [&](const TopoDS_Shape& edge) {
            const int* first = firstUser.Seek(edge);
            if (first == nullptr) {
                firstUser.Bind(edge, static_cast<int>(i));
                return true;
            }
            const int a = RootOf(parent, *first), b = RootOf(parent, static_cast<int>(i));
            if (a != b)
                parent[std::max(a, b)] = std::min(a, b);
            return true;
        });
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (RootOf(parent, static_cast<int>(i)) != 0)
            return false;
    }
    return true;
}

// Whether `shell` is plainly closed, told from what it lost and gained against the last shell a
// whole walk found so: the edges of the faces lost and gained must still be used twice (once if
// degenerate), with the uses of every other edge as they were; and the faces gained with the kept
// faces that met a lost one must hang together, for then any two kept faces are still joined (a
// way between them over lost faces goes round over those instead) and so is every face gained.
// False when that does not show it, and the shell is walked whole.
bool ClosedBesideLast(const TopoDS_Shape& shell)
{
    const ClosedShell* last = LastClosedShell().get();
    if (last == nullptr)
        return false;
    const int known = last->faces.Extent();
    std::vector<char> kept(static_cast<size_t>(known) + 1, 0);
    TopTools_IndexedMapOfShape gained;
    int keptFaces = 0;
    const bool plain = ForEachSubShape(shell, TopAbs_FACE, [&](const TopoDS_Shape& face) {
        if (!Oriented(face))
            return false;
        const int index = last->faces.FindIndex(face);
        if (index > 0 && last->faces(index).Orientation() == face.Orientation()) {
            if (kept[static_cast<size_t>(index)] != 0)
                return false;
            kept[static_cast<size_t>(index)] = 1;
            ++keptFaces;
            return true;
        }
        const int before = gained.Extent();
        return gained.Add(face) > before;
    });
    // Past half the faces changed, a whole walk costs no more.
    if (!plain || keptFaces == 0 || 2 * (known - keptFaces + gained.Extent()) > known)
        return false;
    for (int i = 1; i <= gained.Extent(); ++i) {
        const int index = last->faces.FindIndex(gained(i));
        if (index > 0 && kept[static_cast<size_t>(index)] != 0)
            return false;  // a face held twice, turned both ways
    }
    NCollection_DataMap<TopoDS_Shape, int, TopTools_ShapeMapHasher> change;
    const auto count = [&](const TopoDS_Shape& face, int by) {
        return ForEachSubShape(face, TopAbs_EDGE, [&](const TopoDS_Shape& edge) {
            if (!Oriented(edge))
                return false;
            if (int* uses = change.ChangeSeek(edge)) {
                *uses += by;
            } else {
                change.Bind(edge, by);
            }
            return true;
        });
    };
    std::vector<int> lost;
    for (int i = 1; i <= known; ++i) {
        if (kept[static_cast<size_t>(i)] == 0) {
            lost.push_back(i);
            count(last->faces(i), -1);
        }
    }
    if (lost.empty())
        return gained.IsEmpty();
    for (int i = 1; i <= gained.Extent(); ++i) {
        if (!count(gained(i), 1))
            return false;
    }
    for (NCollection_DataMap<TopoDS_Shape, int, TopTools_ShapeMapHasher>::Iterator it(change);
         it.More(); it.Next()) {
        const ClosedShell::Uses* before = last->edges.Seek(it.Key());
        const int uses = (before != nullptr ? before->count : 0) + it.Value();
        if (uses != 0 && uses != 2 &&
            !(uses == 1 && BRep_Tool::Degenerated(TopoDS::Edge(it.Key()))))
            return false;
    }
    std::vector<TopoDS_Shape> joined;
    for (int i = 1; i <= gained.Extent(); ++i)
        joined.push_back(gained(i));
    std::vector<char> met(kept.size(), 0);
    for (int face : lost) {
        ForEachSubShape(last->faces(face), TopAbs_EDGE, [&](const TopoDS_Shape& edge) {
            const ClosedShell::Uses* uses = last->edges.Seek(edge);
            for (int user : {uses->face, uses->other}) {
                if (user > 0 && kept[static_cast<size_t>(user)] != 0 &&
                    met[static_cast<size_t>(user)] == 0) {
                    met[static_cast<size_t>(user)] = 1;
                    joined.push_back(last->faces(user));
                }
            }
            return true;
        });
    }
    return FacesJoined(joined);
}

// Whether a shell is plainly closed, in one walk over its faces' edges: every face and edge
// oriented, no face twice, each edge bounding the faces twice (a degenerate edge once, a seam
// twice in one face), and every face reached from every other over shared edges. Those are the
// conditions under which the library's check of the shell finds it closed by the common path;
// false leaves the verdict to that check (which walks the shell several times). A shell near the
// last one found so is judged from the faces between them alone.
bool PlainlyClosed(const TopoDS_Shape& shell)
{
    if (ClosedBesideLast(shell))
        return true;
    auto walked = std::make_unique<ClosedShell>();
    TopTools_IndexedMapOfShape& faces = walked->faces;
    NCollection_IndexedDataMap<TopoDS_Shape, ClosedShell::Uses, TopTools_ShapeMapHasher>& edges =
        walked->edges;
    std::vector<int> parent(1, 0);
    const bool plain = ForEachSubShape(shell, TopAbs_FACE, [&](const TopoDS_Shape& face) {
        const int before = faces.Extent();
        const int index = faces.Add(face);
        if (index <= before || !Oriented(face))
            return false;
        parent.push_back(index);
        return ForEachSubShape(face, TopAbs_EDGE, [&](const TopoDS_Shape& edge) {
            if (!Oriented(edge))
                return false;
            ClosedShell::Uses* uses = edges.ChangeSeek(edge);
            if (uses == nullptr) {
                edges.Add(edge, ClosedShell::Uses{1, index, 0});
                return true;
            }
            if (++uses->count == 2)
                uses->other = index;
            const int a = RootOf(parent, uses->face), b = RootOf(parent, index);
            if (a != b)
                parent[std::max(a, b)] = std::min(a, b);
            return true;
        });
    });
    if (!plain || faces.IsEmpty())
        return false;
    for (int i = 1; i <= edges.Extent(); ++i) {
        const int count = edges(i).count;
        if (count != 2 && !(count == 1 && BRep_Tool::Degenerated(TopoDS::Edge(edges.FindKey(i)))))
            return false;
    }
    for (int i = 1; i <= faces.Extent(); ++i) {
        if (RootOf(parent, i) != 1)
            return false;
    }
    walked->shell = shell;
    LastClosedShell() = std::move(walked);
    return true;
}

int CheckShellsClosed(const TopoDS_Shape& solid, std::string& detail)
{
    for (TopExp_Explorer shell(solid, TopAbs_SHELL); shell.More(); shell.Next()) {
        if (!ShellClosed(TopoDS::Shell(shell.Current()))) {
            detail = "a shell of a solid is open";
            return ErrorInvalidResult;
        }
    }
    return ErrorNone;
}

int CheckVolume(double volume, std::string& detail)
{
    if (volume > 0.0)
        return ErrorNone;
    detail = volume < 0.0 ? "a solid turned inside out" : "a solid has no volume";
    return volume < 0.0 ? ErrorFaceInverted : ErrorInvalidResult;
}

// The one solid of a shape, or a null shape when it has none or more than one.
TopoDS_Shape OnlySolid(const TopoDS_Shape& shape)
{
    TopExp_Explorer solid(shape, TopAbs_SOLID);
    if (!solid.More())
        return {};
    TopoDS_Shape only = solid.Current();
    solid.Next();
    return solid.More() ? TopoDS_Shape() : only;
}

// How many faces the checks of changes have integrated.
std::atomic<int>& Integrated()
{
    static std::atomic<int> s_integrated{0};
    return s_integrated;
}

// The shares of a volume that the faces a change gained add, from the point they were measured
// from, where the library integrated them: the next step of a drag loses exactly the faces this
// one gained, and from the same point their shares are those found now, so that a face on a
// spline, slow to integrate, is integrated once.
struct ChangeShares {
    gp_Pnt apex;
    NCollection_DataMap<TopoDS_Shape, double, TopTools_OrientedShapeMapHasher> gained;
};

// The shares a change measures, and those an earlier change measured from the same point.
struct ShareBook {
    std::shared_ptr<ChangeShares> found;
    const ChangeShares* earlier = nullptr;

    const gp_Pnt& Apex() const { return found->apex; }

    // A face's share of its solid's volume, as `sign` counts it.
    double ShareOf(const TopoDS_Shape& face, double sign)
    {
        double share = 0.0;
        if (ClosedFormShare(TopoDS::Face(face), Apex(), share))
            return share;
        if (const double* kept = earlier != nullptr ? earlier->gained.Seek(face) : nullptr)
            return *kept;
        share = VolumeShare(face, Apex());
        ++Integrated();
        if (sign > 0.0)
            found->gained.Bind(face, share);
        return share;
    }
};

// A face's share of its solid's volume, and the size of that share.
void AddShare(const TopoDS_Shape& face, ShareBook& book, double sign, double& change, double& size)
{
    const double share = book.ShareOf(face, sign);
    change += sign * share;
    size += std::fabs(share);
}

// The face on the same surface, placed and turned as `face`, holding the wires of `face` that
// `other` does not hold as they lie in it; null when the two hold none in common.
TopoDS_Shape WiresHeldAlone(const TopoDS_Shape& face, const TopoDS_Shape& other)
{
    TopTools_DataMapOfShapeShape common;  // each wire of the other as it lies there
    for (TopoDS_Iterator w(other, false, false); w.More(); w.Next())
        common.Bind(w.Value(), w.Value());
    std::vector<TopoDS_Shape> alone;
    bool shared = false;
    for (TopoDS_Iterator w(face, false, false); w.More(); w.Next()) {
        const TopoDS_Shape* there = common.Seek(w.Value());
        const bool same = there != nullptr && there->IsEqual(w.Value());
        shared = shared || same;
        if (!same)
            alone.push_back(w.Value());
    }
    if (!shared)
        return {};
    TopoDS_Shape part = face.EmptyCopied();
    BRep_Builder builder;
    for (const TopoDS_Shape& wire : alone)
        builder.Add(part, wire);
    return part;
}

// The edges of a face as they bound it turned forward, with how often each is held so (a seam
// twice, once each way).
using BoundingEdges =
    NCollection_DataMap<TopoDS_Shape, std::pair<int, int>, TopTools_ShapeMapHasher>;
BoundingEdges EdgesOf(const TopoDS_Shape& face)
{
    BoundingEdges edges;
    for (TopExp_Explorer it(face.Oriented(TopAbs_FORWARD), TopAbs_EDGE); it.More(); it.Next()) {
        std::pair<int, int>* held = edges.ChangeSeek(it.Current());
        if (held == nullptr)
            held = edges.Bound(it.Current(), {0, 0});
        (it.Current().Orientation() == TopAbs_REVERSED ? held->second : held->first) += 1;
    }
    return edges;
}

// The edges `face` holds that `other` does not, as they bound it, on a face on the same surface
// placed and turned as `face`; `theirs` gets those `other` holds alone so on one placed and turned
// as `other`. False when they hold no edge alike.
bool EdgesHeldAlone(const TopoDS_Shape& face, const TopoDS_Shape& other, TopoDS_Shape& mine,
                    TopoDS_Shape& theirs)
{
    BoundingEdges left = EdgesOf(other);
    BRep_Builder builder;
    TopoDS_Wire own, others;
    builder.MakeWire(own);
    builder.MakeWire(others);
    bool shared = false;
    for (TopExp_Explorer it(face.Oriented(TopAbs_FORWARD), TopAbs_EDGE); it.More(); it.Next()) {
        std::pair<int, int>* held = left.ChangeSeek(it.Current());
        int* count = held == nullptr                                 ? nullptr
                     : it.Current().Orientation() == TopAbs_REVERSED ? &held->second
                                                                     : &held->first;
        if (count != nullptr && *count > 0) {
            --*count;
            shared = true;
        } else {
            builder.Add(own, it.Current());
        }
    }
    if (!shared)
        return false;
    for (BoundingEdges::Iterator it(left); it.More(); it.Next()) {
        for (int i = 0; i < it.Value().first; ++i)
            builder.Add(others, it.Key().Oriented(TopAbs_FORWARD));
        for (int i = 0; i < it.Value().second; ++i)
            builder.Add(others, it.Key().Oriented(TopAbs_REVERSED));
    }
    mine = face.EmptyCopied();
    builder.Add(mine, own);
    theirs = other.EmptyCopied();
    builder.Add(theirs, others);
    return true;
}

// Measures the faces the result gained less those it lost, from the apex. A face's share is what
// the boundaries of its wires add up to over its surface, so a wire that a gained and a lost face
// on one surface, placed and turned alike, both hold adds the same to both and cancels: of such
// faces (a face with many holes rebuilt in a few) only the wires one holds alone are measured.
// So does an edge both hold alike: of a face rebuilt in a few edges of its one wire (a wall cut
// back where a face beside it moved, its other edges long splines) only those edges are measured.
void AddChange(const std::vector<TopoDS_Shape>& gained, const FaceSides& lost, ShareBook& book,
               double& change, double& size)
{
    const gp_Pnt& apex = book.Apex();
    // The lost faces by their surfaces.
    std::multimap<const Standard_Transient*, TopoDS_Shape> lostOn;
    for (FaceSides::Iterator it(lost); it.More(); it.Next()) {
        TopLoc_Location place;
        lostOn.emplace(BRep_Tool::Surface(TopoDS::Face(it.Key()), place).get(), it.Key());
    }
    TopTools_MapOfShape paired;
    for (const TopoDS_Shape& face : gained) {
        TopLoc_Location place;
        const Standard_Transient* surface = BRep_Tool::Surface(TopoDS::Face(face), place).get();
        TopoDS_Shape mine, theirs;
        const auto range = lostOn.equal_range(surface);
        const auto alike = [&](const TopoDS_Shape& other) {
            TopLoc_Location otherPlace;
            BRep_Tool::Surface(TopoDS::Face(other), otherPlace);
            return !paired.Contains(other) && other.Orientation() == face.Orientation() &&
                   otherPlace.IsEqual(place) && face.Location().IsEqual(other.Location());
        };
        if (face.NbChildren() > 1) {
            for (auto it = range.first; it != range.second && mine.IsNull(); ++it) {
                const TopoDS_Shape& other = it->second;
                if (other.NbChildren() <= 1 || !alike(other))
                    continue;
                mine = WiresHeldAlone(face, other);
                if (mine.IsNull())
                    continue;
                theirs = WiresHeldAlone(other, face);
                paired.Add(other);
            }
        }
        if (mine.IsNull()) {
            // Edge by edge only where both sides have a closed form: it sums what each edge adds
            // from the same start, while the library's integration of a face starts each edge
            // from where that face's domain starts.
            double ownShare = 0.0, theirShare = 0.0;
            bool apart = false;
            for (auto it = range.first; it != range.second && !apart; ++it) {
                if (!alike(it->second) || !EdgesHeldAlone(face, it->second, mine, theirs))
                    continue;
                apart = ClosedFormShare(TopoDS::Face(mine), apex, ownShare) &&
                        ClosedFormShare(TopoDS::Face(theirs), apex, theirShare);
                if (apart)
                    paired.Add(it->second);
            }
            if (!apart) {
                AddShare(face, book, 1.0, change, size);
            } else {
                change += ownShare - theirShare;
                size += std::fabs(ownShare - theirShare);
            }
            continue;
        }
        if (mine.NbChildren() > 0)
            AddShare(mine, book, 1.0, change, size);
        if (theirs.NbChildren() > 0)
            AddShare(theirs, book, -1.0, change, size);
    }
    for (FaceSides::Iterator it(lost); it.More(); it.Next())
        if (!paired.Contains(it.Key()))
            AddShare(it.Key(), book, -1.0, change, size);
}

// The surface of a face when it is a plane or a cylinder (or, with `tori`, a torus) placed
// without scaling or mirroring, with the placement; null for any other face, which the closed
// forms below leave alone.
Handle(Geom_ElementarySurface)
    PlainSurfaceOf(const TopoDS_Face& face, gp_Trsf& trsf, bool tori = false)
{
    TopLoc_Location place;
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face, place);
    trsf = place.Transformation();
    if (surface.IsNull() || trsf.IsNegative() || std::fabs(trsf.ScaleFactor() - 1.0) > 1e-12)
        return Handle(Geom_ElementarySurface)();
    if (!surface->IsKind(STANDARD_TYPE(Geom_Plane)) &&
        !surface->IsKind(STANDARD_TYPE(Geom_CylindricalSurface)) &&
        !(tori && surface->IsKind(STANDARD_TYPE(Geom_ToroidalSurface))))
        return Handle(Geom_ElementarySurface)();
    return Handle(Geom_ElementarySurface)::DownCast(surface);
}

// Walks the boundary of a face's parameter domain as the face runs forward, handing each edge's
// curve in the parameters (untrimmed), its range and +1 or -1 as the edge runs with the curve or
// against it to `piece`; false when an edge is neither forward nor reversed, has no such curve,
// or `piece` answers false.
template <typename Piece>
bool EachBoundaryPiece(const TopoDS_Face& face, const Piece& piece)
{
    const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
    for (TopExp_Explorer it(forward, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        if (edge.Orientation() != TopAbs_FORWARD && edge.Orientation() != TopAbs_REVERSED)
            return false;
        double first = 0.0, last = 0.0;
        Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, forward, first, last);
        if (curve.IsNull())
            return false;
        while (curve->IsKind(STANDARD_TYPE(Geom2d_TrimmedCurve)))
            curve = Handle(Geom2d_TrimmedCurve)::DownCast(curve)->BasisCurve();
        if (!piece(curve, first, last, edge.Orientation() == TopAbs_REVERSED ? -1.0 : 1.0))
            return false;
    }
    return true;
}

// The integral of u dv - v du along a line or circle of a plane's parameters over [first, last]
// (twice the area it sweeps round the origin); false for any other curve.
bool TwiceSweptOnPlane(const Handle(Geom2d_Curve) & curve, double first, double last, double& twice)
{
    const gp_Pnt2d p0 = curve->Value(first), p1 = curve->Value(last);
    if (curve->IsKind(STANDARD_TYPE(Geom2d_Line))) {
        twice = p0.XY() ^ p1.XY();
        return true;
    }
    if (!curve->IsKind(STANDARD_TYPE(Geom2d_Circle)))
        return false;
    const gp_Circ2d circle = Handle(Geom2d_Circle)::DownCast(curve)->Circ2d();
    const gp_XY c = circle.Location().XY();
    const double turn = circle.IsDirect() ? 1.0 : -1.0;
    twice = (c ^ (p1.XY() - p0.XY())) + circle.Radius() * circle.Radius() * turn * (last - first);
    return true;
}

// Three times the cone volume from an apex at `d` from the centre (in the torus's frame) that the
// part of a torus over the parameter domain a face's boundary walks adds, where every piece of that
// boundary runs along u or along v. With rho = R + r cos v and s = +1 on a right-handed frame
// (-1 on a left-handed one), (P - apex) . (Pu ^ Pv) = s r rho (dz sin v + cos v (dx cos u +
// dy sin u) + rho cos v + r sin^2 v); Green's theorem takes its integral in u, G, round the
// boundary against dv, which a piece along u does not add to, and which a piece along v at u = c
// adds in closed form: s r (c (dz I1 + I2 + r I3) + (dx sin c - dy cos c) I4) between its ends,
// with I1..I4 the integrals of rho sin v, rho^2 cos v, rho sin^2 v and rho cos v. False where a
// piece runs across both.
bool TorusConeVolume(const TopoDS_Face& face, const gp_Torus& torus, const gp_XYZ& d,
                     double& thrice)
{
    const gp_Ax3& frame = torus.Position();
    const double R = torus.MajorRadius(), r = torus.MinorRadius();
    const double s = frame.Direct() ? 1.0 : -1.0;
    const double dx = d.Dot(frame.XDirection().XYZ()), dy = d.Dot(frame.YDirection().XYZ());
    const double dz = d.Dot(frame.Direction().XYZ());
    const auto inV = [&](double v) {  // dz I1 + I2 + r I3, and I4
        const double c = std::cos(v), n = std::sin(v);
        const double i1 = -R * c + 0.5 * r * n * n;
        const double i2 = R * R * n + R * r * (v + n * c) + r * r * (n - n * n * n / 3.0);
        const double i3 = 0.5 * R * (v - n * c) + r * n * n * n / 3.0;
        return std::pair<double, double>(dz * i1 + i2 + r * i3, R * n + 0.5 * r * (v + n * c));
    };
    double sum = 0.0;
    const bool whole = EachBoundaryPiece(
        face, [&](const Handle(Geom2d_Curve) & curve, double first, double last, double sign) {
            if (!curve->IsKind(STANDARD_TYPE(Geom2d_Line)))
                return false;
            const gp_Pnt2d p0 = curve->Value(first), p1 = curve->Value(last);
            const double du = p1.X() - p0.X(), dv = p1.Y() - p0.Y();
            if (std::fabs(dv) <= 1e-12 * std::max(1.0, std::fabs(du)))
                return true;  // along u: adds nothing against dv
            if (std::fabs(du) > 1e-12 * std::max(1.0, std::fabs(dv)))
                return false;
            const double c = 0.5 * (p0.X() + p1.X());
            const auto [a0, b0] = inV(p0.Y());
            const auto [a1, b1] = inV(p1.Y());
            sum += sign * (c * (a1 - a0) + (dx * std::sin(c) - dy * std::cos(c)) * (b1 - b0));
            return true;
        });
    if (!whole)
        return false;
    thrice = s * r * sum;
    return true;
}

}  // namespace

bool ClosedFormShare(const TopoDS_Face& face, const gp_Pnt& apex, double& share)
{
    gp_Trsf trsf;
    const Handle(Geom_ElementarySurface) surface = PlainSurfaceOf(face, trsf, true);
    if (surface.IsNull())
        return false;
    const gp_XYZ a = apex.Transformed(trsf.Inverted()).XYZ();
    if (const Handle(Geom_ToroidalSurface) torus =
            Handle(Geom_ToroidalSurface)::DownCast(surface)) {
        double thrice = 0.0;
        if (!TorusConeVolume(face, torus->Torus(), torus->Location().XYZ() - a, thrice))
            return false;
        share = (face.Orientation() == TopAbs_REVERSED ? -thrice : thrice) / 3.0;
        return true;
    }
    const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface);
    const Handle(Geom_CylindricalSurface) cylinder =
        Handle(Geom_CylindricalSurface)::DownCast(surface);
    const gp_Ax3 frame = surface->Position();
    const gp_XYZ x = frame.XDirection().XYZ(), y = frame.YDirection().XYZ();
    const gp_XYZ z = frame.Direction().XYZ(), d = frame.Location().XYZ() - a;
    // On a plane the integrand is the constant d . (x ^ y). On a cylinder of radius r,
    // Pu ^ Pv = r (cos u A + sin u B), and the integrand is f(u) = r (alpha cos u + beta sin u +
    // r sigma); its integral F in u goes round the boundary against dv.
    const double r = plane.IsNull() ? cylinder->Radius() : 0.0;
    const gp_XYZ A = y.Crossed(z), B = z.Crossed(x);
    const double h = d.Dot(x.Crossed(y)), alpha = d.Dot(A), beta = d.Dot(B), sigma = x.Dot(A);
    const auto F = [&](double u) {
        return r * (alpha * std::sin(u) - beta * std::cos(u) + r * sigma * u);
    };
    const auto integralOfF = [&](double u) {
        return r * (-alpha * std::cos(u) - beta * std::sin(u) + 0.5 * r * sigma * u * u);
    };
    double sum = 0.0;  // of u dv - v du on a plane, of F(u) dv on a cylinder
    const bool whole = EachBoundaryPiece(
        face, [&](const Handle(Geom2d_Curve) & curve, double first, double last, double sign) {
            if (!plane.IsNull()) {
                double twice = 0.0;
                if (!TwiceSweptOnPlane(curve, first, last, twice))
                    return false;
                sum += sign * twice;
                return true;
            }
            if (!curve->IsKind(STANDARD_TYPE(Geom2d_Line)))
                return false;
            const gp_Pnt2d p0 = curve->Value(first), p1 = curve->Value(last);
            const double du = p1.X() - p0.X(), dv = p1.Y() - p0.Y();
            // A nearly upright line is taken at its middle u, where dividing by du would round.
            if (std::fabs(du) <= 1e-6)
                sum += sign * F(0.5 * (p0.X() + p1.X())) * dv;
            else
                sum += sign * dv / du * (integralOfF(p1.X()) - integralOfF(p0.X()));
            return true;
        });
    if (!whole)
        return false;
    const double forwardShare = plane.IsNull() ? sum / 3.0 : h * 0.5 * sum / 3.0;
    share = face.Orientation() == TopAbs_REVERSED ? -forwardShare : forwardShare;
    return true;
}

double FaceShare(const TopoDS_Shape& face, const gp_Pnt& apex)
{
    double share = 0.0;
    return ClosedFormShare(TopoDS::Face(face), apex, share) ? share : VolumeShare(face, apex);
}

bool ClosedFormArea(const TopoDS_Face& face, double& area)
{
    gp_Trsf trsf;
    const Handle(Geom_ElementarySurface) surface = PlainSurfaceOf(face, trsf);
    if (surface.IsNull())
        return false;
    const Handle(Geom_CylindricalSurface) cylinder =
        Handle(Geom_CylindricalSurface)::DownCast(surface);
    // The domain's area is half the integral of u dv - v du round it, or on a cylinder the
    // integral of u dv; the plane's parameters are lengths, a cylinder's u an angle at its radius.
    double sum = 0.0;
    const bool whole = EachBoundaryPiece(
        face, [&](const Handle(Geom2d_Curve) & curve, double first, double last, double sign) {
            if (cylinder.IsNull()) {
                double twice = 0.0;
                if (!TwiceSweptOnPlane(curve, first, last, twice))
                    return false;
                sum += sign * 0.5 * twice;
                return true;
            }
            if (!curve->IsKind(STANDARD_TYPE(Geom2d_Line)))
                return false;
            const gp_Pnt2d p0 = curve->Value(first), p1 = curve->Value(last);
            sum += sign * 0.5 * (p0.X() + p1.X()) * (p1.Y() - p0.Y());
            return true;
        });
    if (!whole)
        return false;
    area = std::fabs(cylinder.IsNull() ? sum : cylinder->Radius() * sum);
    return true;
}

int CheckSolids(const TopoDS_Shape& shape, std::string& detail)
{
    for (TopExp_Explorer solid(shape, TopAbs_SOLID); solid.More(); solid.Next()) {
        if (int error = CheckShellsClosed(solid.Current(), detail))
            return error;
        if (int error = CheckVolume(VolumeOf(solid.Current()), detail))
            return error;
    }
    return ErrorNone;
}

namespace {

// A wire that is one whole circle, with the sense it runs round `normal` (+1 anticlockwise, -1
// clockwise); false for any other wire.
bool WholeCircle(const TopoDS_Shape& wire, const gp_Dir& normal, gp_Circ& circle, int& sense)
{
    constexpr double kSame = 1e-9;
    double turned = 0.0;
    sense = 0;
    bool first = true;
    for (TopExp_Explorer it(wire, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        const BRepAdaptor_Curve curve(edge);
        if (curve.GetType() != GeomAbs_Circle)
            return false;
        const gp_Circ own = curve.Circle();
        const double along = own.Axis().Direction().Dot(normal);
        if (std::abs(std::abs(along) - 1.0) > kSame)
            return false;
        const int way = (along > 0.0) == (edge.Orientation() == TopAbs_FORWARD) ? 1 : -1;
        if (first) {
            circle = own;
            sense = way;
            first = false;
        } else if (way != sense || std::abs(own.Radius() - circle.Radius()) > kSame ||
                   own.Location().Distance(circle.Location()) > kSame) {
            return false;
        }
        turned += curve.LastParameter() - curve.FirstParameter();
    }
    return !first && std::abs(turned - 2.0 * M_PI) <= kSame;
}

}  // namespace

bool IsClearCircularRing(const TopoDS_Face& rim)
{
    const TopoDS_Face forward = TopoDS::Face(rim.Oriented(TopAbs_FORWARD));
    BRepAdaptor_Surface surface(forward, false);
    if (surface.GetType() != GeomAbs_Plane || forward.NbChildren() != 2)
        return false;
    const gp_Ax3 position = surface.Plane().Position();
    const gp_Dir normal = position.XDirection().Crossed(position.YDirection());
    gp_Circ circles[2];
    int senses[2] = {0, 0};
    int n = 0;
    double tolerance = 0.0;
    for (TopoDS_Iterator it(forward); it.More(); it.Next(), ++n) {
        if (!WholeCircle(it.Value(), normal, circles[n], senses[n]) ||
            std::abs(normal.XYZ().Dot(circles[n].Location().XYZ() - position.Location().XYZ())) >
                Precision::Confusion())
            return false;
        for (TopExp_Explorer e(it.Value(), TopAbs_EDGE); e.More(); e.Next())
            tolerance = std::max(tolerance, BRep_Tool::Tolerance(TopoDS::Edge(e.Current())));
    }
    if (senses[0] == senses[1])
        return false;
    const gp_Circ& outer = senses[0] > 0 ? circles[0] : circles[1];
    const gp_Circ& inner = senses[0] > 0 ? circles[1] : circles[0];
    const double clearance =
        outer.Radius() - inner.Radius() - outer.Location().Distance(inner.Location());
    return clearance > 4.0 * tolerance + Precision::Confusion();
}

double VolumeByFaces(const TopoDS_Shape& solid)
{
    const TopExp_Explorer vertex(solid, TopAbs_VERTEX);
    if (!vertex.More())
        return VolumeOf(solid);
    const gp_Pnt apex = BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current()));
    double volume = 0.0;
    for (TopExp_Explorer it(solid, TopAbs_FACE); it.More(); it.Next())
        volume += FaceShare(it.Current(), apex);
    return volume;
}

namespace {

// What a face's boundary starts with as TraceOf orders it, with its length: a face rebuilt as it
// was has the same, and few other faces do.
using TraceKey = std::tuple<size_t, int, double, double>;
TraceKey KeyOf(const std::vector<TraceStep>& trace)
{
    return TraceKey(trace.size(), trace.front().way, trace.front().first, trace.front().last);
}

// Takes out of `gained` and `lost` each face gained that is a face lost rebuilt as it was, with
// that face: the two add the same to a volume and cancel, and a healing hands back rebuilt so
// most of the faces round what it took away, often large faces on splines or with many holes.
// Each face is traced once, for its key and for the comparison both: a face with many holes
// has a long trace.
void DropRebuiltAsTheyWere(std::vector<TopoDS_Shape>& gained, FaceSides& lost)
{
    if (gained.empty() || lost.IsEmpty())
        return;
    struct Traced {
        TopoDS_Shape face;
        std::vector<TraceStep> trace;
    };
    std::multimap<TraceKey, Traced> lostBy;
    for (FaceSides::Iterator it(lost); it.More(); it.Next()) {
        std::vector<TraceStep> trace = TraceOf(TopoDS::Face(it.Key()));
        if (!trace.empty()) {
            const TraceKey key = KeyOf(trace);
            lostBy.emplace(key, Traced{it.Key(), std::move(trace)});
        }
    }
    if (lostBy.empty())
        return;
    std::vector<TopoDS_Shape> changed;
    for (const TopoDS_Shape& face : gained) {
        const std::vector<TraceStep> trace = TraceOf(TopoDS::Face(face));
        bool same = false;
        if (!trace.empty()) {
            const auto range = lostBy.equal_range(KeyOf(trace));
            for (auto it = range.first; it != range.second; ++it) {
                const TopoDS_Face& was = TopoDS::Face(it->second.face);
                if (SameSurfaceAlike(was, TopoDS::Face(face)) &&
                    SameTrace(it->second.trace, trace)) {
                    same = true;
                    lost.UnBind(was);
                    lostBy.erase(it);
                    break;
                }
            }
        }
        if (!same)
            changed.push_back(face);
    }
    gained = std::move(changed);
}

// The faces of a solid against those of another: `sides` holds the other's faces by the side
// they turn out, and loses each one the solid holds as it is, on the same side; `gained` gets the
// solid's faces that are not so held. False when a face bounds the other twice.
bool FacesApart(const TopoDS_Shape& other, const TopoDS_Shape& solid, FaceSides& sides,
                std::vector<TopoDS_Shape>& gained, int& faces)
{
    faces = 0;
    for (TopExp_Explorer it(other, TopAbs_FACE); it.More(); it.Next(), ++faces) {
        if (!sides.Bind(it.Current(), it.Current().Orientation()))
            return false;
    }
    for (TopExp_Explorer it(solid, TopAbs_FACE); it.More(); it.Next()) {
        const TopAbs_Orientation* side = sides.Seek(it.Current());
        if (side != nullptr && *side == it.Current().Orientation()) {
            sides.UnBind(it.Current());
        } else {
            gained.push_back(it.Current());
        }
    }
    return true;
}

using PointKey = std::tuple<double, double, double>;
PointKey PointKeyOf(const gp_Pnt& point) { return PointKey(point.X(), point.Y(), point.Z()); }

// Where the vertices of the faces are.
std::set<PointKey> VertexPoints(const FaceSides& faces)
{
    std::set<PointKey> points;
    for (FaceSides::Iterator it(faces); it.More(); it.Next()) {
        for (TopExp_Explorer vertex(it.Key(), TopAbs_VERTEX); vertex.More(); vertex.Next()) {
            points.insert(PointKeyOf(BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current()))));
        }
    }
    return points;
}

// The point a change's shares are measured from: a point of the change, so that they stay of its
// size. Where a face it gained and one it lost have a vertex at one point, that point: it stays
// while a drag's later steps change the same faces again, so that they all measure from it. Else
// a vertex of the first face gained (or lost).
gp_Pnt ApexOf(const std::vector<TopoDS_Shape>& gained, const FaceSides& lost,
              const std::set<PointKey>& lostPoints)
{
    for (const TopoDS_Shape& face : gained) {
        for (TopExp_Explorer vertex(face, TopAbs_VERTEX); vertex.More(); vertex.Next()) {
            const gp_Pnt point = BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current()));
            if (lostPoints.count(PointKeyOf(point)) > 0)
                return point;
        }
    }
    const TopoDS_Shape near = gained.empty() ? FaceSides::Iterator(lost).Key() : gained.front();
    const TopExp_Explorer vertex(near, TopAbs_VERTEX);
    return vertex.More() ? BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current())) : gp_Pnt(0, 0, 0);
}

// What the faces gained less those lost add to a volume, and the size of the shares measured,
// with what was integrated for them; a face gained that is one lost rebuilt as it was cancels it
// unmeasured. `earlier`, when given, is what the change that made the solid the faces are lost
// from measured: the shares are measured from its point where that is a point of this change
// too, so that the faces it gained and this change loses are not integrated again.
std::shared_ptr<const ChangeShares> MeasureChange(std::vector<TopoDS_Shape> gained, FaceSides lost,
                                                  const ChangeShares* earlier, double& change,
                                                  double& size)
{
    DropRebuiltAsTheyWere(gained, lost);
    if (gained.empty() && lost.IsEmpty())
        return nullptr;
    ShareBook book{std::make_shared<ChangeShares>()};
    const std::set<PointKey> lostPoints = VertexPoints(lost);
    if (earlier != nullptr && lostPoints.count(PointKeyOf(earlier->apex)) > 0) {
        book.found->apex = earlier->apex;
        book.earlier = earlier;
    } else {
        book.found->apex = ApexOf(gained, lost, lostPoints);
    }
    AddChange(gained, lost, book, change, size);
    return book.found;
}

// The solids whose volumes a check last measured, or found from a measured one by the faces
// changed since, kept for the next checks: each later step of a drag starts again from the same
// body, so its result differs from the body in every face the first step's removal of blends
// rebuilt (often most of them), yet from the last step's result only in the faces the step
// moves and the blends made again beside them; and a change made on a body known here (the
// result of an earlier change, or a body an undo brought back) needs only its own faces
// measured. The shapes held keep their faces alive, so no later face can be taken for one of
// them. A change that adds material to an input never measured is not measured whole either:
// its result is held by what the change added over that input's volume, which, the input
// being a sound body, is positive; so the next change, which may take the same material away
// again, is weighed against the sum of the changes rather than against a whole measure.
struct MeasuredSolid {
    TopoDS_Shape solid;
    double volume = 0.0;    // the volume, or over a base what the changes since add to the base's
    bool overBase = false;  // whether `volume` is over a base input's (positive) unmeasured volume
    double size = 0.0;      // over a base: the summed sizes of the shares measured since it
    // What the change that found the volume measured; null where the whole solid was measured.
    std::shared_ptr<const ChangeShares> shares;
};

// The most recent first; a few, so that what they keep alive stays small.
constexpr size_t kKnownSolids = 4;

// Per thread, as the calls are.
std::vector<MeasuredSolid>& KnownSolids()
{
    thread_local brennik::SessionKept<std::vector<MeasuredSolid>> t_known;
    return t_known.Get();
}

void Remember(const MeasuredSolid& measured)
{
    std::vector<MeasuredSolid>& known = KnownSolids();
    known.erase(
        std::remove_if(known.begin(), known.end(),
                       [&](const MeasuredSolid& k) { return k.solid.IsEqual(measured.solid); }),
        known.end());
    known.insert(known.begin(), measured);
    if (known.size() > kKnownSolids)
        known.resize(kKnownSolids);
}

// What is known of the volume of the solid as it is placed and turned; false when nothing is.
bool KnownSolid(const TopoDS_Shape& solid, MeasuredSolid& known)
{
    for (const MeasuredSolid& k : KnownSolids()) {
        if (k.solid.IsEqual(solid)) {
            known = k;
            return true;
        }
    }
    return false;
}

// A volume found from a known one by a measured change is taken as positive only while it stays
// clear of nothing by this share of the known volume, and by this share of the faces measured:
// far beyond what the integration rounds, so that where a measure of the whole solid could
// tell otherwise it is still made.
constexpr double kKnownVolumeShare = 1e-2;
constexpr double kChangeRounding = 1e-4;

// Whether a volume found as `known` changed by `change` (measured over faces of shares summing
// to `size`) is surely positive.
bool ClearlyPositive(double known, double change, double size)
{
    return known + change > kKnownVolumeShare * known + kChangeRounding * size;
}

// Whether `after`, which differs from the solid `known` by a change of `change` (measured over
// faces of shares summing to `size`), surely has a positive volume; when it has, it is
// remembered with its volume found so.
bool PositiveByChange(const MeasuredSolid& known, const TopoDS_Shape& after, double change,
                      double size, const std::shared_ptr<const ChangeShares>& shares)
{
    if (known.overBase) {
        // Over a positive base, a sum of changes that takes nothing away (but for what the
        // integration rounds) leaves the volume positive.
        const double sizes = known.size + size;
        if (known.volume + change < -kShareRounding * sizes)
            return false;
        Remember(MeasuredSolid{after, known.volume + change, true, sizes, shares});
        return true;
    }
    if (!(known.volume > 0.0) || !ClearlyPositive(known.volume, change, size))
        return false;
    Remember(MeasuredSolid{after, known.volume + change, false, 0.0, shares});
    return true;
}

int MeasureWhole(const TopoDS_Shape& solid, std::string& detail)
{
    const double volume = VolumeByFaces(solid);
    Remember(MeasuredSolid{solid, volume, false, 0.0, nullptr});
    return CheckVolume(volume, detail);
}

// Whether the last solid measured, when it differs from `after` in at most `limit` faces, tells
// that `after`'s volume is positive; false when it cannot tell, and the caller goes on as
// without it.
bool PositiveByLastMeasured(const TopoDS_Shape& after, int limit)
{
    if (KnownSolids().empty())
        return false;
    const MeasuredSolid last = KnownSolids().front();
    if (!last.overBase && !(last.volume > 0.0))
        return false;
    FaceSides lost;
    std::vector<TopoDS_Shape> gained;
    int faces = 0;
    if (!FacesApart(last.solid, after, lost, gained, faces) ||
        static_cast<int>(gained.size()) + lost.Extent() > std::min(faces, limit))
        return false;
    double change = 0.0, size = 0.0;
    std::shared_ptr<const ChangeShares> shares;
    if (!gained.empty() || !lost.IsEmpty())
        shares = MeasureChange(gained, lost, last.shares.get(), change, size);
    return PositiveByChange(last, after, change, size, shares);
}

}  // namespace

int CheckSolidsAgainst(const TopoDS_Shape& input, const TopoDS_Shape& result, std::string& detail)
{
    const TopoDS_Shape before = OnlySolid(input), after = OnlySolid(result);
    if (before.IsNull() || after.IsNull())
        return CheckSolids(result, detail);
    if (int error = CheckShellsClosed(after, detail))
        return error;
    // By the divergence theorem a solid's volume is the sum of what each of its faces adds, and
    // a face adds the same wherever it bounds on the same side. The faces the result shares
    // with the input cancel; what is left is the faces the result gained less those it lost.
    // A face turned the other way counts as lost and gained, so a solid turned inside out,
    // whole or in part, changes by twice what the turned faces added.
    FaceSides sides;
    std::vector<TopoDS_Shape> gained;
    int faces = 0;
    if (!FacesApart(before, after, sides, gained, faces))
        return MeasureWhole(after, detail);  // a face that bounds the solid twice
    const int apart = static_cast<int>(gained.size()) + sides.Extent();
    if (apart == 0)
        return ErrorNone;
    // The last solid measured tells the volume from no more faces than the input does, and
    // without measuring the whole result where the change takes material away.
    if (PositiveByLastMeasured(after, apart))
        return ErrorNone;
    // Measuring more faces than the result has costs more than measuring the result.
    if (apart > faces)
        return MeasureWhole(after, detail);
    double change = 0.0, size = 0.0;
    const std::shared_ptr<const ChangeShares> shares =
        MeasureChange(gained, sides, nullptr, change, size);
    // An input of known volume gives the result's by the change alone, whichever way it goes.
    MeasuredSolid known;
    if (KnownSolid(before, known) && PositiveByChange(known, after, change, size, shares))
        return ErrorNone;
    // The input's volume is positive, so a change that takes nothing away (but for what the
    // integration rounds) leaves it so; one that takes material away may have taken it all.
    if (PositiveByChange(MeasuredSolid{before, 0.0, true, 0.0, nullptr}, after, change, size,
                         shares))
        return ErrorNone;
    return MeasureWhole(after, detail);
}

namespace {

Result Finish(const TopoDS_Shape& input, History history, const TopoDS_Shape& output, bool reshape,
              const RebuiltWires* rebuilt = nullptr)
{
    std::string detail;
    const bool reshaped = reshape && !output.IsNull() && KeepsTopology(history);
    int error = reshaped ? CheckReshapedFaces(history, detail, rebuilt)
                         : CheckChangedShape(output, history, detail, rebuilt, &input);
    // The quick checks above refuse most faults at their cost; what passes them is held to the
    // library's full check wherever it changed before it may count as made (the reshape check
    // having judged the faces' wires against one another).
    if (error == ErrorNone)
        error = CheckTouched(output, history, detail, reshaped);
    if (error != ErrorNone)
        return Result::Failure(error, detail);
    Result result;
    result.history = std::move(history);
    result.ok = true;
    result.shape = output;
    return result;
}

}  // namespace

Result FinishOperation(const TopoDS_Shape& input, const TopoDS_Shape& output,
                       const BRepTools_History& history, const FaceJudge& sameFace,
                       const RebuiltWires* rebuilt)
{
    return Finish(input, RecordHistory(input, output, history, sameFace), output, false, rebuilt);
}

Result FinishReshape(const TopoDS_Shape& input, const TopoDS_Shape& output,
                     const BRepTools_History& history, const FaceJudge& sameFace)
{
    return Finish(input, RecordHistory(input, output, history, sameFace), output, true);
}

Result FinishReshape(const TopoDS_Shape& input, const TopoDS_Shape& output,
                     const std::vector<Replacement>& replaced, const FaceJudge& sameFace,
                     const RebuiltWires* rebuilt, const EdgeVerdicts* compared)
{
    return Finish(input, RecordReplacements(input, replaced, sameFace, compared), output, true,
                  rebuilt);
}

namespace {

// The count of shapes still to pass before the one a test makes empty; 0 for none.
int& EmptyShapeCountdown()
{
    static int s_countdown = 0;
    return s_countdown;
}

}  // namespace

bool Made(const TopoDS_Shape& shape)
{
    int& countdown = EmptyShapeCountdown();
    if (countdown > 0 && --countdown == 0)
        return false;
    return !shape.IsNull();
}

void ForgetEmptyShape() { EmptyShapeCountdown() = 0; }

bool EmptyShapeAwaited() { return EmptyShapeCountdown() > 0; }

bool ShellClosed(const TopoDS_Shell& shell)
{
    return PlainlyClosed(shell) || BRepCheck_Shell(shell).Closed() == BRepCheck_NoError;
}

}  // namespace hxr::engine

namespace hxr::test {

void EmptyNthShape(int n) { hxr::engine::EmptyShapeCountdown() = n > 0 ? n : 0; }

int FacesIntegratedByChecks() { return hxr::engine::Integrated().load(); }

}  // namespace hxr::test

namespace hxr::engine {

Result GuardOperation(const std::function<Result()>& body)
{
    try {
        Result result = body();
        if (!result.ok && PastLimit())
            result.detail = "stopped at the call's limit (" + result.detail + ")";
        return result;
    } catch (const Standard_Failure& failure) {
        return Result::Failure(ErrorAlgorithmFailed, std::string("geometric exception ") +
                                                         failure.DynamicType()->Name() + ": " +
                                                         failure.GetMessageString());
    } catch (const std::exception& failure) {
        return Result::Failure(ErrorAlgorithmFailed, failure.what());
    }
}

}  // namespace hxr::engine
