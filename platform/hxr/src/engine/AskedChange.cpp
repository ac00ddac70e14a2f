#include "engine/AskedChange.h"

#include "engine/BlendOps.h"
#include "engine/ChangedSurfaces.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <cmath>

namespace hxr::engine {

namespace {

// How far a moved face may lie off its asked place: the distance the change itself holds a
// face's vertices to.
constexpr double kPlaceTolerance = 1e-6;
// How far apart two directions asked to be one may be, in radians.
constexpr double kAngleTolerance = 1e-9;
// How far a blend made again may be off its radius, relative to it.
constexpr double kRadiusTolerance = 1e-7;

bool Parallel(const gp_Dir& a, const gp_Dir& b) { return a.IsParallel(b, kAngleTolerance); }

bool Near(double a, double b) { return std::fabs(a - b) <= kPlaceTolerance; }

bool OnLine(const gp_Ax1& axis, const gp_Pnt& point)
{
    return gp_Lin(axis).Distance(point) <= kPlaceTolerance;
}

// Whether `made` is the surface `expected` to the tolerances above where the face lies (`at`, a
// point of it): a part placed far from its origin tells a plane or an axis by a point far along
// it, where a turn within the angle's tolerance moves the surface further than the face itself
// moves. True where either is of a kind not measured here.
bool SameElementary(const Handle(Geom_Surface) & expected, const Handle(Geom_Surface) & made,
                    const gp_Pnt& at, Reason& why)
{
    const GeomAdaptor_Surface want(expected), got(made);
    switch (want.GetType()) {
        case GeomAbs_Plane:
        case GeomAbs_Cylinder:
        case GeomAbs_Cone:
        case GeomAbs_Sphere:
        case GeomAbs_Torus:
            break;
        default:
            return true;
    }
    why = Reason::ReasonFaceOffMovedSurface;
    if (got.GetType() != want.GetType())
        return false;
    switch (want.GetType()) {
        case GeomAbs_Plane: {
            const gp_Pln a = want.Plane(), b = got.Plane();
            const gp_Vec off(b.Location(), at);
            const gp_Pnt onMade = at.Translated(-off.Dot(gp_Vec(b.Axis().Direction())) *
                                                gp_Vec(b.Axis().Direction()));
            return Parallel(a.Axis().Direction(), b.Axis().Direction()) &&
                   a.Distance(onMade) <= kPlaceTolerance;
        }
        case GeomAbs_Cylinder: {
            const gp_Cylinder a = want.Cylinder(), b = got.Cylinder();
            const gp_Vec along(b.Axis().Direction());
            const gp_Pnt onAxis =
                b.Location().Translated(gp_Vec(b.Location(), at).Dot(along) * along);
            if (!Parallel(a.Axis().Direction(), b.Axis().Direction()) ||
                !OnLine(a.Axis(), onAxis)) {
                why = Reason::ReasonCylinderAxisMoved;
                return false;
            }
            return Near(a.Radius(), b.Radius());
        }
        case GeomAbs_Cone: {
            const gp_Cone a = want.Cone(), b = got.Cone();
            if (!Parallel(a.Axis().Direction(), b.Axis().Direction()) ||
                a.Apex().Distance(b.Apex()) > kPlaceTolerance) {
                why = Reason::ReasonConeAxisMoved;
                return false;
            }
            return std::fabs(a.SemiAngle() - b.SemiAngle()) <= kAngleTolerance;
        }
        case GeomAbs_Sphere: {
            const gp_Sphere a = want.Sphere(), b = got.Sphere();
            return a.Location().Distance(b.Location()) <= kPlaceTolerance &&
                   Near(a.Radius(), b.Radius());
        }
        case GeomAbs_Torus: {
            const gp_Torus a = want.Torus(), b = got.Torus();
            return Parallel(a.Axis().Direction(), b.Axis().Direction()) &&
                   a.Location().Distance(b.Location()) <= kPlaceTolerance &&
                   Near(a.MajorRadius(), b.MajorRadius()) && Near(a.MinorRadius(), b.MinorRadius());
        }
        default:
            return true;
    }
}

// The faces of `shape` that meet each edge of `face`: what recognising it as a blend reads, found
// without mapping every edge of a large body. `inShape` gets the face as the shape holds it,
// turned as it bounds the solid (a history may hold it turned otherwise).
TopTools_IndexedDataMapOfShapeListOfShape EdgeFacesAround(const TopoDS_Shape& shape,
                                                          const TopoDS_Shape& face,
                                                          TopoDS_Shape& inShape)
{
    inShape = face;
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    for (TopExp_Explorer edge(face, TopAbs_EDGE); edge.More(); edge.Next())
        if (!edgeFaces.Contains(edge.Current()))
            edgeFaces.Add(edge.Current(), TopTools_ListOfShape());
    for (TopExp_Explorer other(shape, TopAbs_FACE); other.More(); other.Next()) {
        if (other.Current().IsSame(face))
            inShape = other.Current();
        TopTools_MapOfShape seen;
        for (TopExp_Explorer edge(other.Current(), TopAbs_EDGE); edge.More(); edge.Next()) {
            TopTools_ListOfShape* faces = edgeFaces.ChangeSeek(edge.Current());
            if (faces != nullptr && seen.Add(edge.Current()))
                faces->Append(other.Current());
        }
    }
    return edgeFaces;
}

// Whether `face` of `shape` is a blend, as IdentifyBlend finds one, with its radius in `info`. A
// blend that runs on smoothly into a face across its end (a corner patch between blends made
// together) is still a blend between its two supports: what it runs into is no support of it.
bool BlendIn(const TopoDS_Shape& shape, const TopoDS_Shape& face, BlendInfo& info, Why& why)
{
    TopoDS_Shape held;
    const auto edgeFaces = EdgeFacesAround(shape, face, held);
    std::vector<TopoDS_Shape> runInto;
    bool blend = IdentifyBlend(edgeFaces, held, runInto, info, why);
    while (!blend && !info.runsInto.IsNull() && runInto.size() < 8) {
        runInto.push_back(info.runsInto);
        blend = IdentifyBlend(edgeFaces, held, runInto, info, why);
    }
    return blend;
}

// A face that was a blend and was asked to be made again is still a blend, of the radius asked
// where one was. A face named with its blends that was none (a corner patch between them)
// is made again with them and measured by them.
int CheckReblend(const TopoDS_Shape& body, const FaceChange& change, const TopoDS_Shape& made,
                 const TopoDS_Shape& result, Why& detail)
{
    BlendInfo before;
    Why why;
    if (!BlendIn(body, change.face, before, why))
        return ErrorNone;
    BlendInfo after;
    if (!BlendIn(result, made, after, why)) {
        detail = Why(Reason::ReasonBlendNoLongerBlend).Because(why).At(made);
        return ErrorInvalidResult;
    }
    // Where no radius was asked the blend is made again to fit its supports as they moved (a
    // rounded end between two walls takes half their new distance), so only an asked radius is
    // measured.
    const double asked = change.radius;
    if (asked > 0.0 && std::fabs(after.radius - asked) > kRadiusTolerance * std::max(1.0, asked)) {
        detail = Reason::ReasonBlendLostRadius;
        return ErrorInvalidResult;
    }
    return ErrorNone;
}

}  // namespace

int CheckAskedChanges(const TopoDS_Shape& body, const std::vector<FaceChange>& asked,
                      const Result& result, Why& detail)
{
    for (const FaceChange& change : asked) {
        // A face the history does not name is in the result as it was.
        const EntityOutcome* outcome = result.history.Find(change.face);
        const TopoDS_Shape made = outcome == nullptr              ? change.face
                                  : outcome->products.size() == 1 ? outcome->products.front()
                                                                  : TopoDS_Shape();
        if (made.IsNull() || (outcome != nullptr && outcome->fate == Fate::FateDeleted)) {
            detail = Reason::ReasonAskedFaceNotOneFace;
            return ErrorInvalidResult;
        }
        const TopoDS_Face& face = TopoDS::Face(change.face);
        Handle(Geom_Surface) expected;
        switch (change.kind) {
            case FaceChangeKind::FaceChangeReblend:
                if (int error = CheckReblend(body, change, made, result.shape, detail))
                    return error;
                continue;
            case FaceChangeKind::FaceChangeTransform:
                expected = MovedSurface(face, change.motion);
                break;
            case FaceChangeKind::FaceChangeOffset: {
                Why why;
                if (!change.referenceFace.IsNull() ||
                    OffsetSurface(face, change.distance, expected, why) != ErrorNone)
                    continue;
                break;
            }
            default:
                continue;
        }
        Reason why = Reason::ReasonNone;
        TopExp_Explorer vertex(made, TopAbs_VERTEX);
        const gp_Pnt at = vertex.More() ? BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current()))
                                        : gp_Pnt(0.0, 0.0, 0.0);
        if (!SameElementary(expected, BRep_Tool::Surface(TopoDS::Face(made)), at, why)) {
            detail = Why(why).At(made);
            return ErrorInvalidResult;
        }
    }
    return ErrorNone;
}

}  // namespace hxr::engine
