#include "engine/FaceSurfaceModification.h"

#include "SessionStores.h"
#include "engine/CallLimit.h"
#include "engine/ChildWalk.h"
#include "engine/CurveCrossings.h"
#include "engine/CurveKinds.h"
#include "engine/EngineResult.h"
#include "engine/KeptByShape.h"
#include "engine/MeetTolerances.h"
#include "engine/ParameterCurves.h"
#include "engine/PointProjection.h"
#include "engine/SurfaceExtension.h"
#include "engine/SurfaceMeetings.h"

#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeCircle.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <GeomAPI_IntSS.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomProjLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Conic.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <NCollection_Map.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopAbs.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>

#include <gp_Ax2d.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace hxr::engine {
namespace {

// Faces whose normals differ by less than this meet smoothly.
constexpr double kSmoothAngle = 1e-3;

bool Holds(const TopTools_ListOfShape& shapes, const TopoDS_Shape& shape)
{
    for (TopTools_ListOfShape::Iterator it(shapes); it.More(); it.Next()) {
        if (it.Value().IsSame(shape))
            return true;
    }
    return false;
}

// Whether two pairs of coordinates are the same to the last bit, the sign of a zero included.
bool SameBits(const gp_XY& a, const gp_XY& b)
{
    const double left[2] = {a.X(), a.Y()}, right[2] = {b.X(), b.Y()};
    return std::memcmp(left, right, sizeof left) == 0;
}

// A motion that turns nothing: a translation, however it was composed.
bool IsTranslation(const gp_Trsf& motion)
{
    if (motion.Form() == gp_Identity || motion.Form() == gp_Translation)
        return true;
    constexpr double kTurn = 1e-14;
    if (std::abs(motion.ScaleFactor() - 1.0) > kTurn)
        return false;
    const gp_Mat turn = motion.HVectorialPart();
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            if (std::abs(turn(i, j) - (i == j ? 1.0 : 0.0)) > kTurn)
                return false;
    return true;
}

// How far a point carried to the offsets of faces that meet all but smoothly may lie off them:
// the entity's own tolerance, or the distance times the largest angle taken as smooth.
double SmoothSlack(double tolerance, double distance)
{
    return std::max({kMeetTolerance, tolerance, 2.0 * std::abs(distance) * kSmoothAngle});
}

}  // namespace

bool SameMotion(const gp_Trsf& a, const gp_Trsf& b, double tolerance)
{
    if (std::abs(a.ScaleFactor() - b.ScaleFactor()) > tolerance)
        return false;
    if ((a.TranslationPart() - b.TranslationPart()).Modulus() > tolerance)
        return false;
    const gp_Mat ma = a.HVectorialPart(), mb = b.HVectorialPart();
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            if (std::abs(ma(r, c) - mb(r, c)) > tolerance)
                return false;
        }
    }
    return true;
}

FaceSurfaceModification::FaceSurfaceModification(const TopoDS_Shape& body)
    : m_allocator(new NCollection_IncAllocator()),
      m_body(body),
      m_faces(1, m_allocator),
      m_edges(1, m_allocator),
      m_points(1, m_allocator),
      m_ranges(1, m_allocator),
      m_middles(1, m_allocator),
      m_tolerances(1, m_allocator),
      m_bounded(1, m_allocator),
      m_placed(1, m_allocator),
      m_extended(1, m_allocator)
{
    HoldKeptProjections();
}

FaceSurfaceModification::~FaceSurfaceModification() { DropKeptProjections(); }

void FaceSurfaceModification::SetSurface(const TopoDS_Face& face,
                                         const Handle(Geom_Surface) & surface, const gp_Trsf* rigid,
                                         bool sameParameters)
{
    FaceData data;
    data.surface = surface;
    data.sameParameters = sameParameters || rigid != nullptr;
    if (rigid != nullptr) {
        data.rigid = true;
        data.motion = *rigid;
        data.translation = IsTranslation(data.motion);
    }
    m_faces.Bind(face, data);
}

void FaceSurfaceModification::SetOffset(const TopoDS_Face& face, double distance)
{
    if (FaceData* data = m_faces.ChangeSeek(face)) {
        data->offset = true;
        data->distance = distance;
    }
}

bool FaceSurfaceModification::CommonOffset(const TopTools_ListOfShape& faces,
                                           double& distance) const
{
    bool first = true;
    for (TopTools_ListOfShape::Iterator it(faces); it.More(); it.Next()) {
        const FaceData* data = m_faces.Seek(it.Value());
        if (data == nullptr || !data->offset)
            return false;
        if (first) {
            distance = data->distance;
            first = false;
        } else if (std::abs(distance - data->distance) > 1e-12) {
            return false;
        }
    }
    return !first;
}

Handle(Geom_Curve) FaceSurfaceModification::SmoothOffsetCurve(const TopoDS_Edge& edge,
                                                              const TopTools_ListOfShape& faces,
                                                              double& tolerance) const
{
    double distance = 0.0;
    if (faces.Extent() != 2 || !CommonOffset(faces, distance))
        return nullptr;
    const TopoDS_Face& a = TopoDS::Face(faces.First());
    const TopoDS_Face& b = TopoDS::Face(faces.Last());
    double first = 0.0, last = 0.0;
    const Handle(Geom_Curve) old = BRep_Tool::Curve(edge, first, last);
    if (old.IsNull())
        return nullptr;
    // Smooth: the faces' normals are parallel along the edge.
    for (double at : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        gp_Dir normals[2];
        int k = 0;
        bool known = true;
        for (const TopoDS_Face* face : {&a, &b}) {
            double f = 0.0, l = 0.0;
            const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, *face, f, l);
            if (pcurve.IsNull())
                return nullptr;
            known = known && NormalAt(BRep_Tool::Surface(*face), pcurve->Value(f + at * (l - f)),
                                      normals[k++]);
        }
        if (!known || !normals[0].IsParallel(normals[1], kSmoothAngle))
            return nullptr;
    }
    // The old curve's points carried onto the new surfaces, each to its nearest point there: on
    // the offset of a surface that is the point moved along the normal by the distance.
    // Faces that meet all but smoothly, as parts from other systems do, part by up to the
    // distance times the angle between them: the edge may lie that far off either.
    const Handle(Geom_Surface) onA = SurfaceOf(a), onB = SurfaceOf(b);
    const double allowed = SmoothSlack(BRep_Tool::Tolerance(edge), distance);
    tolerance = 0.0;
    constexpr int kPoints = 17;
    TColgp_Array1OfPnt points(1, kPoints);
    GeomAPI_ProjectPointOnSurf projection;
    for (int i = 1; i <= kPoints; ++i) {
        const gp_Pnt point = old->Value(first + (last - first) * (i - 1) / (kPoints - 1));
        projection.Init(point, onA);
        if (projection.NbPoints() == 0 ||
            std::abs(projection.LowerDistance() - std::abs(distance)) > allowed)
            return nullptr;
        points(i) = projection.NearestPoint();
        const double off = DistanceToSurface(points(i), onB);
        if (off > allowed)
            return nullptr;
        tolerance = std::max(tolerance, off);
    }
    const Handle(Geom_Curve) basis = Untrimmed(old);
    Handle(Geom_Curve) curve;
    if (basis->IsKind(STANDARD_TYPE(Geom_Line))) {
        if (points(1).Distance(points(kPoints)) <= kLengthTolerance)
            return nullptr;
        curve = new Geom_Line(points(1), gp_Dir(gp_Vec(points(1), points(kPoints))));
    } else if (basis->IsKind(STANDARD_TYPE(Geom_Circle))) {
        // Three points a third of the edge apart: the ends of an edge that goes all the way round
        // are one point.
        GC_MakeCircle circle(points(1), points(1 + (kPoints - 1) / 3),
                             points(1 + 2 * (kPoints - 1) / 3));
        if (!circle.IsDone())
            return nullptr;
        curve = circle.Value();
    } else {
        GeomAPI_PointsToBSpline fit(points, 3, 8, GeomAbs_C2, 0.1 * allowed);
        if (!fit.IsDone())
            return nullptr;
        curve = fit.Curve();
    }
    for (int i = 1; i <= kPoints; ++i) {
        double parameter = 0.0, off = 0.0;
        if (!ProjectOnCurve(points(i), curve, parameter, off) || off > allowed)
            return nullptr;
        tolerance = std::max(tolerance, off);
    }
    return curve;
}

double FaceSurfaceModification::EndAllowance(const TopoDS_Edge& edge,
                                             const TopoDS_Vertex& vertex) const
{
    return EndAllowance(m_edges.Seek(edge), vertex);
}

double FaceSurfaceModification::EndAllowance(const EdgeData* data,
                                             const TopoDS_Vertex& vertex) const
{
    double allowed = std::max(kMeetTolerance, BRep_Tool::Tolerance(vertex));
    if (const double* off = m_tolerances.Seek(vertex))
        allowed = std::max(allowed, 2.0 * *off);
    if (data != nullptr)
        allowed = std::max({allowed, 2.0 * data->tolerance, data->slack});
    return allowed;
}

const Handle(Geom_Surface) & FaceSurfaceModification::SurfaceOf(const TopoDS_Shape& face) const
{
    if (const FaceData* data = m_faces.Seek(face))
        return data->surface;
    return StayingSurfaceOf(face);
}

const Handle(Geom_Surface) & FaceSurfaceModification::StayingSurfaceOf(
                                 const TopoDS_Shape& face) const
{
    if (const Handle(Geom_Surface)* placed = m_placed.Seek(face))
        return *placed;
    return *m_placed.Bound(face, BRep_Tool::Surface(TopoDS::Face(face)));
}

Handle(Geom_Curve) FaceSurfaceModification::CurveOf(const TopoDS_Shape& edge) const
{
    if (const EdgeData* data = m_edges.Seek(edge))
        return data->curve;
    double first, last;
    return Untrimmed(BRep_Tool::Curve(TopoDS::Edge(edge), first, last));
}

Handle(Geom_Surface) FaceSurfaceModification::BoundedSurfaceOf(const TopoDS_Shape& shape) const
{
    if (const Handle(Geom_Surface)* known = m_bounded.Seek(shape))
        return *known;
    const Handle(Geom_Surface) bounded = BoundSurface(shape);
    m_bounded.Bind(shape, bounded);
    return bounded;
}

Handle(Geom_Surface) FaceSurfaceModification::BoundSurface(const TopoDS_Shape& shape) const
{
    const TopoDS_Face& face = TopoDS::Face(shape);
    Handle(Geom_Surface) surface = SurfaceOf(face);
    if (const Handle(Geom_RectangularTrimmedSurface) trimmed =
            Handle(Geom_RectangularTrimmedSurface)::DownCast(surface))
        surface = trimmed->BasisSurface();
    // The face's box of parameters on the surface: its own while the surface keeps the old one's
    // parameters, else that of its vertices put on the new surface. A closed edge has one vertex
    // however far it runs round (a disc's rim): points along it are put on the surface too, or
    // the box would shrink to that vertex and the face's neighbours would be sought about it
    // alone.
    double u1 = 0.0, u2 = 0.0, v1 = 0.0, v2 = 0.0;
    const FaceData* data = m_faces.Seek(face);
    if (data == nullptr || data->sameParameters) {
        BRepTools::UVBounds(face, u1, u2, v1, v2);
    } else {
        bool first = true;
        const auto include = [&](const gp_Pnt& point) {
            double u = 0.0, v = 0.0;
            if (!ParametersOn(surface, point, u, v))
                return;
            u1 = first ? u : std::min(u1, u);
            u2 = first ? u : std::max(u2, u);
            v1 = first ? v : std::min(v1, v);
            v2 = first ? v : std::max(v2, v);
            first = false;
        };
        for (TopExp_Explorer it(face, TopAbs_VERTEX); it.More(); it.Next())
            include(BRep_Tool::Pnt(TopoDS::Vertex(it.Current())));
        for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
            TopoDS_Vertex start, end;
            TopExp::Vertices(edge, start, end);
            if (BRep_Tool::Degenerated(edge) || start.IsNull() || !start.IsSame(end))
                continue;
            double from = 0.0, to = 0.0;
            const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, from, to);
            if (curve.IsNull())
                continue;
            for (double at : {0.25, 0.5, 0.75})
                include(curve->Value(from + at * (to - from)));
        }
        if (first)
            return surface;
    }
    // Twice the face's span beyond it on every side (the neighbours of a changed face reach out
    // to meet it), a whole period where the surface closes, and never past the surface's own
    // bounds or, on a cone, past its apex.
    double b1 = 0.0, b2 = 0.0, c1 = 0.0, c2 = 0.0;
    surface->Bounds(b1, b2, c1, c2);
    const auto widen = [](double& lo, double& hi, bool periodic, double period, double min,
                          double max) {
        const double span = std::max(hi - lo, 1e-3);
        if (periodic) {
            const double middle = 0.5 * (lo + hi);
            lo = middle - 0.5 * period;
            hi = middle + 0.5 * period;
            return;
        }
        lo = std::max(lo - 2.0 * span - 1.0, min);
        hi = std::min(hi + 2.0 * span + 1.0, max);
    };
    widen(u1, u2, surface->IsUPeriodic(), surface->IsUPeriodic() ? surface->UPeriod() : 0.0, b1,
          b2);
    widen(v1, v2, surface->IsVPeriodic(), surface->IsVPeriodic() ? surface->VPeriod() : 0.0, c1,
          c2);
    if (const Handle(Geom_ConicalSurface) cone = Handle(Geom_ConicalSurface)::DownCast(surface)) {
        const double apex = -cone->RefRadius() / std::sin(cone->SemiAngle());
        const double margin = 1e-3 * std::max(v2 - v1, 1e-3);
        if (v1 < apex && v2 > apex) {
            double fu1 = 0.0, fu2 = 0.0, fv1 = 0.0, fv2 = 0.0;
            BRepTools::UVBounds(face, fu1, fu2, fv1, fv2);
            if (fv1 >= apex)
                v1 = apex + margin;
            else
                v2 = apex - margin;
        }
    }
    if (!(u2 > u1) || !(v2 > v1))
        return surface;
    return new Geom_RectangularTrimmedSurface(surface, u1, u2, v1, v2);
}

gp_Pnt FaceSurfaceModification::PointOf(const TopoDS_Shape& vertex) const
{
    if (const gp_Pnt* point = m_points.Seek(vertex))
        return *point;
    return BRep_Tool::Pnt(TopoDS::Vertex(vertex));
}

bool FaceSurfaceModification::CommonMotion(const TopTools_ListOfShape& faces, gp_Trsf& motion) const
{
    bool first = true;
    for (TopTools_ListOfShape::Iterator it(faces); it.More(); it.Next()) {
        const FaceData* data = m_faces.Seek(it.Value());
        if (data == nullptr || !data->rigid)
            return false;
        if (first) {
            motion = data->motion;
            first = false;
        } else if (!SameMotion(motion, data->motion)) {
            return false;
        }
    }
    return !first;
}

Handle(Geom_Curve) FaceSurfaceModification::CarriedCurve(const Handle(Geom_Curve) & old,
                                                         const TopTools_ListOfShape& faces,
                                                         TopoDS_Shape& carrier) const
{
    if (faces.Extent() != 2)
        return nullptr;
    const FaceData* first = m_faces.Seek(faces.First());
    const FaceData* second = m_faces.Seek(faces.Last());
    if ((first == nullptr) == (second == nullptr))
        return nullptr;
    const FaceData* moving = first != nullptr ? first : second;
    if (!moving->rigid)
        return nullptr;
    const TopoDS_Shape& still = first != nullptr ? faces.Last() : faces.First();
    Handle(Geom_Curve) moved = AsCurve<Geom_Curve>(Untrimmed(old)->Transformed(moving->motion));
    if (moved.IsNull())
        return nullptr;
    // A translation that slides the still surface within itself (a plane along itself, a cylinder
    // along its axis) carries any curve on it onto it again, as near as the old one lay: the
    // meeting of the moved surface with it is the old one moved, whatever its kind, and needs no
    // search of the two surfaces (which on a spline surface costs a drag's step most of its time).
    gp_Vec2d shift;
    const bool slides = moving->translation &&
                        ParameterShift(SurfaceOf(still), moving->motion.TranslationPart(), shift);
    if (!slides && !LiesOnSurface(moved, SurfaceOf(still)))
        return nullptr;
    carrier = first != nullptr ? faces.First() : faces.Last();
    return moved;
}

bool FaceSurfaceModification::NearCrossing(const Handle(Geom_Curve) & curve,
                                           const TopoDS_Shape& face, const TopoDS_Vertex& vertex,
                                           const gp_Pnt& old, gp_Pnt& crossing) const
{
    const Handle(Geom_Surface) surface = SurfaceOf(face);
    if (surface->DynamicType() != STANDARD_TYPE(Geom_BSplineSurface))
        return false;
    const FaceData* changed = m_faces.Seek(face);
    if (changed != nullptr && !changed->sameParameters)
        return false;
    gp_Pnt2d uv;
    try {
        uv = BRep_Tool::Parameters(vertex, TopoDS::Face(face));
    } catch (const Standard_Failure&) {
        return false;
    }
    return CrossingNear(curve, surface, old, uv, crossing);
}

bool FaceSurfaceModification::Within(const gp_Pnt& point, const TopoDS_Shape& face,
                                     const TopoDS_Vertex& vertex, double allowed) const
{
    const Handle(Geom_Surface) surface = SurfaceOf(face);
    if (surface->IsKind(STANDARD_TYPE(Geom_BSplineSurface))) {
        gp_Pnt2d uv;
        try {
            uv = BRep_Tool::Parameters(vertex, TopoDS::Face(face));
        } catch (const Standard_Failure&) {
            return DistanceToSurface(point, surface) <= allowed;
        }
        // A vertex that keeps its place on the surface (one moved with it) lies where the face
        // puts it: at a corner where the surface's parameter directions run together Newton's
        // method has no step to take, and the search of the whole surface is all the cost.
        if (surface->Value(uv.X(), uv.Y()).Distance(point) <= allowed)
            return true;
        if (SettleOn(surface, point, uv) &&
            surface->Value(uv.X(), uv.Y()).Distance(point) <= allowed)
            return true;
    }
    return DistanceToSurface(point, surface) <= allowed;
}

void FaceSurfaceModification::MapAround()
{
    if (m_keptReach != nullptr && *m_keptReach) {
        m_reach = *m_keptReach;
        return;
    }
    auto reach = std::make_shared<ReachMap>();
    // Only an edge or a vertex of a changed face can get a new curve or point, and only an edge
    // with an end at such a vertex a new range: those alone are mapped, in one walk that meets
    // them in the order the shape holds them. Each shape around is listed once, where it is first
    // met. The maps and lists are many small nodes, kept together in one pool that goes at once.
    const Handle(NCollection_IncAllocator) scratch = new NCollection_IncAllocator();
    // The faces are met in any order: what they add is only asked.
    NCollection_Map<TopoDS_Shape, EntityHasher> edges(1, scratch), vertices(1, scratch);
    for (EntityMap<FaceData>::Iterator face(m_faces); face.More(); face.Next()) {
        for (TopExp_Explorer e(face.Key(), TopAbs_EDGE); e.More(); e.Next())
            edges.Add(e.Current());
        for (TopExp_Explorer v(face.Key(), TopAbs_VERTEX); v.More(); v.Next())
            vertices.Add(v.Current());
    }
    auto append = [&reach](ReachMap::Around& map, const TopoDS_Shape& key,
                           const TopoDS_Shape& item) {
        TopTools_ListOfShape* list = map.ChangeSeek(key);
        if (list == nullptr)
            list = &map.ChangeFromIndex(map.Add(key, TopTools_ListOfShape(reach->allocator)));
        if (!Holds(*list, item))
            list->Append(item);
    };
    for (TopExp_Explorer face(m_body, TopAbs_FACE); face.More(); face.Next()) {
        for (TopoDS_Iterator w(face.Current()); w.More(); w.Next()) {
            for (TopoDS_Iterator e(w.Value()); e.More(); e.Next()) {
                const TopoDS_Shape& edge = e.Value();
                bool around = edges.Contains(edge);
                for (TopoDS_Iterator v(edge); v.More(); v.Next()) {
                    if (!vertices.Contains(v.Value()))
                        continue;
                    around = true;
                    append(reach->vertexEdges, v.Value(), edge);
                    append(reach->vertexFaces, v.Value(), face.Current());
                }
                if (around)
                    append(reach->edgeFaces, edge, face.Current());
            }
        }
    }
    m_reach = reach;
    if (m_keptReach != nullptr)
        *m_keptReach = m_reach;
}

FaceSurfaceModification::AroundPlace FaceSurfaceModification::PlaceAround(
    const TopoDS_Edge& edge, const TopoDS_Face& face) const
{
    AroundPlace place;
    place.index = m_reach ? m_reach->edgeFaces.FindIndex(edge) : 0;
    if (place.index > 0) {
        TopTools_ListOfShape::Iterator it(m_reach->edgeFaces(place.index));
        for (; it.More() && !it.Value().IsSame(face); it.Next())
            ++place.position;
        if (!it.More())
            place.position = ReachMap::kClosedFaces;
    }
    return place;
}

bool FaceSurfaceModification::ClosedOn(const TopoDS_Edge& edge, const TopoDS_Face& face) const
{
    return ClosedOn(edge, face, PlaceAround(edge, face));
}

bool FaceSurfaceModification::ClosedOn(const TopoDS_Edge& edge, const TopoDS_Face& face,
                                       const AroundPlace& place) const
{
    const int index = place.index;
    const int position = place.position;
    if (index <= 0 || position >= ReachMap::kClosedFaces)
        return BRep_Tool::IsClosed(edge, face);
    std::vector<unsigned char>& kept = m_reach->closedOn;
    if (kept.size() <= static_cast<size_t>(index))
        kept.resize(static_cast<size_t>(m_reach->edgeFaces.Extent()) + 1, 0);
    unsigned char& bits = kept[static_cast<size_t>(index)];
    const unsigned char told = static_cast<unsigned char>(1u << (2 * position));
    const unsigned char closed = static_cast<unsigned char>(told << 1);
    if ((bits & told) == 0)
        bits = static_cast<unsigned char>(bits | told |
                                          (BRep_Tool::IsClosed(edge, face) ? closed : 0));
    return (bits & closed) != 0;
}

Handle(Geom2d_Curve) FaceSurfaceModification::HeldCurveOnFace(const TopoDS_Edge& E,
                                                              const TopoDS_Face& F,
                                                              const AroundPlace* place,
                                                              double& first, double& last) const
{
    if (place == nullptr || place->index <= 0 || place->position >= ReachMap::kHeldFaces ||
        !m_reach)
        return BRep_Tool::CurveOnSurface(E, F, first, last);
    // The library takes the edge turned as the face is, and on a seam the curve of the side the
    // edge is then reversed on: the same edge and face give one of two answers.
    TopAbs_Orientation side = E.Orientation();
    if (F.Orientation() == TopAbs_REVERSED)
        side = TopAbs::Reverse(side);
    const size_t slot = (static_cast<size_t>(place->index) * ReachMap::kHeldFaces +
                         static_cast<size_t>(place->position)) *
                            2 +
                        (side == TopAbs_REVERSED ? 1 : 0);
    std::vector<ReachMap::HeldCurve>& held = m_reach->heldCurves;
    if (held.size() <= slot)
        held.resize((static_cast<size_t>(m_reach->edgeFaces.Extent()) + 1) * ReachMap::kHeldFaces *
                    2);
    ReachMap::HeldCurve& kept = held[slot];
    if (kept.told) {
        first = kept.first;
        last = kept.last;
        return kept.curve;
    }
    // A curve the library makes afresh for want of one held (on a plane) is not kept.
    Standard_Boolean stored = Standard_False;
    Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(E, F, first, last, &stored);
    if (stored) {
        kept.curve = curve;
        kept.first = first;
        kept.last = last;
        kept.told = true;
    }
    return curve;
}

const Handle(Geom_Surface) & FaceSurfaceModification::UnplacedSurfaceOf(
                                 const TopoDS_Shape& face) const
{
    if (const FaceData* data = m_faces.Seek(face))
        return data->surface;
    TopLoc_Location location;
    return BRep_Tool::Surface(TopoDS::Face(face), location);
}

bool FaceSurfaceModification::CostlyToPlace(const TopoDS_Vertex& vertex) const
{
    if (!m_reach)
        return false;
    const int index = m_reach->vertexFaces.FindIndex(vertex);
    return index > 0 ? CostlyToPlace(vertex, index) : SearchesToPlace(vertex);
}

bool FaceSurfaceModification::SearchesToPlace(const TopoDS_Vertex& vertex) const
{
    const TopTools_ListOfShape* edges = m_reach->vertexEdges.Seek(vertex);
    if (edges == nullptr)
        return false;
    const TopTools_ListOfShape& faces = m_reach->vertexFaces.FindFromKey(vertex);
    // Only a face of such a kind can make it costly: the faces at a vertex are fewer to ask than
    // its edges' curves, and most often all planes and cylinders.
    const auto costly = [this](const TopoDS_Shape& face) {
        const Handle(Standard_Type)& type = UnplacedSurfaceOf(face)->DynamicType();
        return type != STANDARD_TYPE(Geom_Plane) &&
               type != STANDARD_TYPE(Geom_CylindricalSurface) &&
               type != STANDARD_TYPE(Geom_ConicalSurface) &&
               type != STANDARD_TYPE(Geom_SphericalSurface) &&
               type != STANDARD_TYPE(Geom_BSplineSurface);
    };
    if (std::none_of(faces.cbegin(), faces.cend(), costly))
        return false;
    for (const TopoDS_Shape& shape : *edges) {
        const TopoDS_Edge& edge = TopoDS::Edge(shape);
        TopLoc_Location location;
        double first, last;
        const Handle(Geom_Curve) old = BRep_Tool::Curve(edge, location, first, last);
        if (old.IsNull() || BasisOf(old)->IsKind(STANDARD_TYPE(Geom_Line)))
            continue;
        const TopTools_ListOfShape* edgeFaces = m_reach->edgeFaces.Seek(edge);
        for (const TopoDS_Shape& face : faces) {
            if ((edgeFaces == nullptr || !Holds(*edgeFaces, face)) && costly(face))
                return true;
        }
    }
    return false;
}

void FaceSurfaceModification::KeepCostlyKinds()
{
    std::vector<std::pair<TopoDS_Shape, Handle(Standard_Type)>>& kinds = m_reach->costlyKinds;
    const auto kindOf = [](const FaceData& data) {
        return data.surface.IsNull() ? Handle(Standard_Type)() : data.surface->DynamicType();
    };
    bool same = kinds.size() == static_cast<size_t>(m_faces.Extent());
    for (EntityMap<FaceData>::Iterator face(m_faces); same && face.More(); face.Next()) {
        const Handle(Standard_Type) kind = kindOf(face.Value());
        same = std::any_of(kinds.cbegin(), kinds.cend(), [&](const auto& told) {
            return told.first.IsSame(face.Key()) && told.second == kind;
        });
    }
    if (same)
        return;
    m_reach->costlyToPlace.clear();
    kinds.clear();
    for (EntityMap<FaceData>::Iterator face(m_faces); face.More(); face.Next())
        kinds.emplace_back(face.Key(), kindOf(face.Value()));
}

bool FaceSurfaceModification::CostlyToPlace(const TopoDS_Vertex& vertex, int index) const
{
    std::vector<unsigned char>& kept = m_reach->costlyToPlace;
    if (kept.size() <= static_cast<size_t>(index))
        kept.resize(static_cast<size_t>(m_reach->vertexFaces.Extent()) + 1, 0);
    unsigned char& told = kept[static_cast<size_t>(index)];
    if (told == 0)
        told = SearchesToPlace(vertex) ? 2 : 1;
    return told == 2;
}

void FaceSurfaceModification::ExtendSplineNeighbours()
{
    // Per face that stays on a spline, how far beyond each end of its box of parameters a
    // changed neighbour moves out from it (u1, u2, v1, v2).
    struct Reach {
        TopoDS_Shape face;
        Handle(Geom_BSplineSurface) spline;
        double box[4] = {0.0, 0.0, 0.0, 0.0};
        double lengths[4] = {0.0, 0.0, 0.0, 0.0};
    };
    std::vector<Reach> reaches;
    for (int i = 1; i <= m_reach->edgeFaces.Extent(); ++i) {
        const TopTools_ListOfShape& faces = m_reach->edgeFaces(i);
        if (faces.Extent() != 2)
            continue;
        const FaceData* first = m_faces.Seek(faces.First());
        const FaceData* last = m_faces.Seek(faces.Last());
        if ((first == nullptr) == (last == nullptr))
            continue;
        const TopoDS_Face& still = TopoDS::Face(first != nullptr ? faces.Last() : faces.First());
        const FaceData& moving = first != nullptr ? *first : *last;
        const Handle(Geom_BSplineSurface) spline =
            Handle(Geom_BSplineSurface)::DownCast(UnplacedSurfaceOf(still));
        if (spline.IsNull() || (spline->IsUPeriodic() && spline->IsVPeriodic()))
            continue;
        const TopoDS_Edge& edge = TopoDS::Edge(m_reach->edgeFaces.FindKey(i));
        double pf = 0.0, pl = 0.0;
        const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, still, pf, pl);
        double cf = 0.0, cl = 0.0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, cf, cl);
        if (pcurve.IsNull() || curve.IsNull())
            continue;
        auto reach = std::find_if(reaches.begin(), reaches.end(),
                                  [&](const Reach& r) { return r.face.IsSame(still); });
        if (reach == reaches.end()) {
            Reach made;
            made.face = still;
            made.spline = Handle(Geom_BSplineSurface)::DownCast(StayingSurfaceOf(still));
            if (made.spline.IsNull())
                continue;
            BRepTools::UVBounds(still, made.box[0], made.box[1], made.box[2], made.box[3]);
            reaches.push_back(made);
            reach = std::prev(reaches.end());
        }
        // Where the edge's middle goes: onto the changed face's new surface, nearest where it was.
        const gp_Pnt middle = curve->Value(0.5 * (cf + cl));
        const gp_Pnt2d uv = pcurve->Value(0.5 * (pf + pl));
        GeomAPI_ProjectPointOnSurf& onto = ProjectionOnto(moving.surface, middle);
        if (onto.NbPoints() == 0)
            continue;
        const gp_Vec away(middle, onto.NearestPoint());
        // The end of the box the edge lies along, and the surface's way out of it there.
        const double* box = reach->box;
        const double spans[2] = {std::max(box[1] - box[0], 1e-12),
                                 std::max(box[3] - box[2], 1e-12)};
        const double gaps[4] = {(uv.X() - box[0]) / spans[0], (box[1] - uv.X()) / spans[0],
                                (uv.Y() - box[2]) / spans[1], (box[3] - uv.Y()) / spans[1]};
        const int side = static_cast<int>(std::min_element(gaps, gaps + 4) - gaps);
        gp_Pnt point;
        gp_Vec du, dv;
        reach->spline->D1(uv.X(), uv.Y(), point, du, dv);
        gp_Vec out = side < 2 ? du : dv;
        if (side % 2 == 0)
            out.Reverse();
        if (out.Magnitude() < gp::Resolution() || away.Dot(out) <= Precision::Confusion())
            continue;
        // Well past where the edge goes: its ends may go further than its middle.
        reach->lengths[side] = std::max(reach->lengths[side], 4.0 * away.Magnitude());
    }
    // A face that runs on smoothly into another that stays, along an edge with an end on a
    // changed face, is not extended: that edge would have to run on past its end where the two
    // touch, which no intersection finds, and the change is refused as soon as without it.
    const auto touchesAStayingSpline = [this](const TopoDS_Shape& face) {
        for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
            const TopTools_ListOfShape* around = m_reach->edgeFaces.Seek(edge);
            if (around == nullptr || around->Extent() != 2 ||
                std::any_of(around->cbegin(), around->cend(),
                            [this](const TopoDS_Shape& f) { return m_faces.IsBound(f); }))
                continue;
            bool endOnChanged = false;
            for (TopoDS_Iterator v(edge); v.More() && !endOnChanged; v.Next()) {
                const TopTools_ListOfShape* faces = m_reach->vertexFaces.Seek(v.Value());
                endOnChanged = faces != nullptr && std::any_of(faces->cbegin(), faces->cend(),
                                                               [this](const TopoDS_Shape& f) {
                                                                   return m_faces.IsBound(f);
                                                               });
            }
            if (endOnChanged && SplinesTouchAlong(edge, *around))
                return true;
        }
        return false;
    };
    for (const Reach& reach : reaches) {
        if (std::none_of(reach.lengths, reach.lengths + 4, [](double l) { return l > 0.0; }) ||
            touchesAStayingSpline(reach.face))
            continue;
        const Handle(Geom_Surface) extended = ExtendedToReach(
            reach.spline, reach.box[0], reach.box[1], reach.box[2], reach.box[3], reach.lengths);
        if (extended.IsNull())
            continue;
        m_placed.Bind(reach.face, extended);
        m_extended.Bind(reach.face, true);
        m_bounded.UnBind(reach.face);
    }
}

int FaceSurfaceModification::Prepare(Why& detail)
{
    MapAround();
    ExtendSplineNeighbours();
    // Each vertex is placed as soon as its edges have their curves, so that a vertex that finds
    // no place ends the change before the searches for the curves of edges far from it. A vertex
    // whose place needs a long search of its own (CostlyToPlace) is put off until every edge has
    // its curve, so that a change an edge refuses ends before that search. A vertex reads the
    // curves of its own edges alone, and it may give new ones to its spline edges (one followed
    // from its old curve, one between faces that stay), never to a line or a conic: a vertex that
    // shares a spline edge with one put off is put off too, the vertices put off keep their order
    // as the others do, and each vertex is placed after its edges, so the curves and points made
    // are those of making all the edges first.
    const int edgeCount = m_reach->edgeFaces.Extent();
    const int vertexCount = m_reach->vertexFaces.Extent();
    // Each edge mapped may get a curve and a range, each vertex a point: the maps are sized for
    // them once, not doubled as they fill (none is walked, so their size changes nothing made).
    m_edges.ReSize(std::max(edgeCount, 1));
    m_ranges.ReSize(std::max(edgeCount, 1));
    m_points.ReSize(std::max(vertexCount, 1));
    KeepCostlyKinds();
    std::vector<bool> edgeDone(static_cast<size_t>(edgeCount) + 1, false);
    // The spline edges of the vertices put off, by index.
    std::vector<bool> heldBack(static_cast<size_t>(edgeCount) + 1, false);
    std::vector<int> putOff;
    // An edge's curve may take a long intersection of spline surfaces: the call's limit is asked
    // between them, which the intersector itself never asks.
    const auto pastLimit = [&detail] {
        if (!PastLimit())
            return false;
        detail = Reason::ReasonChangePastLimit;
        return true;
    };
    const auto prepareEdge = [&](int i) {
        if (edgeDone[static_cast<size_t>(i)])
            return static_cast<int>(ErrorNone);
        if (pastLimit())
            return static_cast<int>(ErrorAlgorithmFailed);
        edgeDone[static_cast<size_t>(i)] = true;
        // The reach maps edges alone: told so without reading one whose faces all stay.
        return PrepareEdge(static_cast<const TopoDS_Edge&>(m_reach->edgeFaces.FindKey(i)),
                           m_reach->edgeFaces(i), detail);
    };
    const auto isSpline = [&](int i) {
        TopLoc_Location location;
        double first, last;
        const Handle(Geom_Curve) old =
            BRep_Tool::Curve(TopoDS::Edge(m_reach->edgeFaces.FindKey(i)), location, first, last);
        return !old.IsNull() && !LineOrConic(old);
    };
    for (int i = 1; i <= vertexCount; ++i) {
        const TopoDS_Vertex& vertex = TopoDS::Vertex(m_reach->vertexFaces.FindKey(i));
        bool sharesHeldBack = false;
        if (const TopTools_ListOfShape* edges = m_reach->vertexEdges.Seek(vertex)) {
            for (const TopoDS_Shape& edge : *edges) {
                const int index = m_reach->edgeFaces.FindIndex(edge);
                const int error = index == 0 ? static_cast<int>(ErrorNone) : prepareEdge(index);
                if (error != ErrorNone)
                    return error;
                sharesHeldBack =
                    sharesHeldBack || (index != 0 && heldBack[static_cast<size_t>(index)]);
            }
        }
        if (sharesHeldBack || CostlyToPlace(vertex, i)) {
            putOff.push_back(i);
            for (const TopoDS_Shape& edge : m_reach->vertexEdges.FindFromKey(vertex)) {
                const int index = m_reach->edgeFaces.FindIndex(edge);
                if (index != 0 && isSpline(index))
                    heldBack[static_cast<size_t>(index)] = true;
            }
            continue;
        }
        const int error = PrepareVertex(vertex, detail);
        if (error != ErrorNone)
            return error;
    }
    for (int i = 1; i <= edgeCount; ++i) {
        const int error = prepareEdge(i);
        if (error != ErrorNone)
            return error;
    }
    for (const int i : putOff) {
        if (pastLimit())
            return ErrorAlgorithmFailed;
        const int error = PrepareVertex(TopoDS::Vertex(m_reach->vertexFaces.FindKey(i)), detail);
        if (error != ErrorNone)
            return error;
    }
    // An edge that followed its surfaces' meeting from its old curve may end short of where a
    // vertex went: it is made again by the intersector, and its vertices found again with it.
    // Where no edge followed one (faces carried or moved within themselves), none is looked up.
    for (int i = 1; m_followedAny && i <= m_reach->edgeFaces.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(m_reach->edgeFaces.FindKey(i));
        EdgeData* data = m_edges.ChangeSeek(edge);
        if (data == nullptr || !data->followed)
            continue;
        TopoDS_Vertex ends[2];
        EndsOf(edge, ends[0], ends[1]);
        bool reached = true;
        for (const TopoDS_Vertex& end : ends) {
            double parameter = 0.0, off = 0.0;
            reached = reached && ProjectedOnCurve(PointOf(end), data->curve, parameter, off) &&
                      off <= EndAllowance(edge, end);
        }
        if (reached)
            continue;
        double first = 0.0, last = 0.0;
        const Handle(Geom_Curve) old = BRep_Tool::Curve(edge, first, last);
        const Handle(Geom_Curve) curve = MeetingAsBefore(m_reach->edgeFaces(i), old, first, last);
        if (curve.IsNull())
            return Unmet(edge, detail);
        data->curve = curve;
        data->followed = false;
        for (const TopoDS_Vertex& end : ends) {
            m_points.UnBind(end);
            m_tolerances.UnBind(end);
            const int error = PrepareVertex(end, detail);
            if (error != ErrorNone)
                return error;
        }
    }
    // Every edge that gets a new curve or has a vertex that moves needs its new range.
    for (int i = 1; i <= m_reach->edgeFaces.Extent(); ++i) {
        const TopoDS_Edge& edge = static_cast<const TopoDS_Edge&>(m_reach->edgeFaces.FindKey(i));
        const bool curved = m_edges.IsBound(edge);
        bool touched = curved;
        // Whichever way the edge is held, its ends are the same vertices: walked as it holds them.
        for (ChildWalk it(edge, false); it.More() && !touched; it.Next()) {
            touched = m_points.IsBound(it.Value());
        }
        if (!touched)
            continue;
        if (!curved && !BRep_Tool::Degenerated(edge)) {
            // An edge whose faces stay but whose end moves keeps its line or circle; it gets the
            // whole curve so that its new ends are not cut off by an old trim.
            double first, last;
            EdgeData data;
            data.curve = Untrimmed(BRep_Tool::Curve(edge, first, last));
            data.ownCurve = true;
            if (!data.curve.IsNull())
                m_edges.Bind(edge, data);
        }
        const int error = PrepareRange(edge, detail);
        if (error != ErrorNone)
            return error;
    }
    return ErrorNone;
}

Handle(Geom_Curve) FaceSurfaceModification::Intersected(const TopTools_ListOfShape& faces,
                                                        const Handle(Geom_Curve) & old,
                                                        const gp_Pnt& near) const
{
    std::vector<Handle(Geom_Curve)> found;
    if (!Untrimmed(old)->IsKind(STANDARD_TYPE(Geom_Circle)) ||
        !PlaneAcrossTorus(SurfaceOf(faces.First()), SurfaceOf(faces.Last()), found)) {
        // Each surface bounded about its face: the intersector searches the boundaries of the
        // domains it is given, and on the boundless domain of a cone or a torus that search need
        // not end. A line or a conic found is taken whole.
        GeomAPI_IntSS intersection(BoundedSurfaceOf(faces.First()), BoundedSurfaceOf(faces.Last()),
                                   kIntersection);
        if (!intersection.IsDone())
            return nullptr;
        for (int i = 1; i <= intersection.NbLines(); ++i)
            found.push_back(Untrimmed(intersection.Line(i)));
    }
    Handle(Geom_Curve) curve;
    double best = std::numeric_limits<double>::max();
    for (const Handle(Geom_Curve) & candidate : found) {
        double parameter, distance;
        if (ProjectOnCurve(near, candidate, parameter, distance) && distance < best) {
            best = distance;
            curve = candidate;
        }
    }
    if (curve.IsNull())
        return nullptr;
    curve = ExactAsBefore(curve, Untrimmed(old), SurfaceOf(faces.First()), SurfaceOf(faces.Last()));
    // Where the old curve closed, a spline found closed is made periodic: an edge that went all
    // the way round closes on it again.
    const Handle(Geom_BSplineCurve) spline = Handle(Geom_BSplineCurve)::DownCast(curve);
    if (!spline.IsNull() && !spline->IsPeriodic() && spline->IsClosed() && old->IsClosed()) {
        const Handle(Geom_BSplineCurve) periodic =
            Handle(Geom_BSplineCurve)::DownCast(spline->Copy());
        periodic->SetPeriodic();
        curve = periodic;
    }
    return curve;
}

Handle(Geom_Curve) FaceSurfaceModification::MeetingAsBefore(const TopTools_ListOfShape& faces,
                                                            const Handle(Geom_Curve) & old,
                                                            double first, double last) const
{
    gp_Pnt middle;
    gp_Vec tangent;
    old->D1(0.5 * (first + last), middle, tangent);
    const Handle(Geom_Curve) curve = Intersected(faces, old, middle);
    return curve.IsNull() ? curve : RunningAs(curve, middle, tangent);
}

bool FaceSurfaceModification::SplinesTouchAlong(const TopoDS_Edge& edge,
                                                const TopTools_ListOfShape& faces) const
{
    if (faces.Extent() != 2)
        return false;
    gp_Vec normals[2];
    int i = 0;
    for (const TopoDS_Shape& face : faces) {
        const Handle(Geom_Surface)& surface = SurfaceOf(face);
        if (surface->DynamicType() != STANDARD_TYPE(Geom_BSplineSurface))
            return false;
        const FaceData* changed = m_faces.Seek(face);
        if (changed != nullptr && !changed->sameParameters)
            return false;
        double first = 0.0, last = 0.0;
        const Handle(Geom2d_Curve) pcurve =
            BRep_Tool::CurveOnSurface(edge, TopoDS::Face(face), first, last);
        if (pcurve.IsNull())
            return false;
        const gp_Pnt2d uv = pcurve->Value(0.5 * (first + last));
        gp_Pnt point;
        gp_Vec du, dv;
        surface->D1(uv.X(), uv.Y(), point, du, dv);
        normals[i] = du.Crossed(dv);
        if (normals[i].Magnitude() < gp::Resolution())
            return false;
        ++i;
    }
    const double angle = normals[0].Angle(normals[1]);
    return std::min(angle, M_PI - angle) < kSmoothAngle;
}

bool FaceSurfaceModification::IntersectFollowed(const TopTools_ListOfShape& edges)
{
    bool intersected = false;
    for (const TopoDS_Shape& shape : edges) {
        EdgeData* data = m_edges.ChangeSeek(shape);
        if (data == nullptr || !data->followed)
            continue;
        const TopTools_ListOfShape& faces = m_reach->edgeFaces.FindFromKey(shape);
        bool onSpline = false;
        for (const TopoDS_Shape& face : faces)
            onSpline =
                onSpline || SurfaceOf(face)->DynamicType() == STANDARD_TYPE(Geom_BSplineSurface);
        // Spline faces that touch along the edge meet there tangentially, where the intersector
        // traces no line however long it searches: the followed meeting is kept.
        if (!onSpline || SplinesTouchAlong(TopoDS::Edge(shape), faces))
            continue;
        double first = 0.0, last = 0.0;
        const Handle(Geom_Curve) old = BRep_Tool::Curve(TopoDS::Edge(shape), first, last);
        const Handle(Geom_Curve) curve = MeetingAsBefore(faces, old, first, last);
        if (curve.IsNull())
            continue;
        data->curve = curve;
        data->followed = false;
        intersected = true;
    }
    return intersected;
}

namespace {

// Where the faces of an edge that stays meet over their surfaces extended. Both faces and the
// edge stay as they are in the body, so a drag's later steps, which change the same body again,
// find the same meeting: it is kept for them, by edge, with the faces it was found on.
struct StayingMeeting {
    TopoDS_Shape first, last;  // the edge's faces, in the order the meeting was sought
    Handle(Geom_Curve) curve;  // null where they were found not to meet
    bool extended = false;     // sought over a surface extended beyond its ends
};

KeptByShape<StayingMeeting, 16>& StayingMeetings()
{
    thread_local brennik::SessionKept<KeptByShape<StayingMeeting, 16>> t_meetings;
    return t_meetings.Get();
}

}  // namespace

bool FaceSurfaceModification::ExtendStayingEdges(const TopTools_ListOfShape& edges)
{
    bool extended = false;
    for (const TopoDS_Shape& shape : edges) {
        const TopoDS_Edge& edge = TopoDS::Edge(shape);
        if (m_edges.IsBound(edge) || BRep_Tool::Degenerated(edge))
            continue;
        const TopTools_ListOfShape& faces = m_reach->edgeFaces.FindFromKey(edge);
        double first = 0.0, last = 0.0;
        const Handle(Geom_Curve) old = BRep_Tool::Curve(edge, first, last);
        if (faces.Extent() != 2 || old.IsNull())
            continue;
        // Spline faces that touch along the edge (walls running on smoothly into each other) meet
        // tangentially: no intersection of their surfaces extended is sought.
        if (LineOrConic(old) || SplinesTouchAlong(edge, faces))
            continue;
        const bool extendedFaces = IsExtended(faces.First()) || IsExtended(faces.Last());
        const StayingMeeting& meeting = StayingMeetings().Of(
            edge.Oriented(TopAbs_FORWARD),
            [&](const TopoDS_Shape&) {
                return StayingMeeting{faces.First(), faces.Last(),
                                      MeetingAsBefore(faces, old, first, last), extendedFaces};
            },
            [&](const StayingMeeting& kept) {
                return kept.first.IsEqual(faces.First()) && kept.last.IsEqual(faces.Last()) &&
                       kept.extended == extendedFaces;
            });
        if (meeting.curve.IsNull())
            continue;
        // A copy of its own to each result, which may reshape its curves in place.
        EdgeData data;
        data.curve = Handle(Geom_Curve)::DownCast(meeting.curve->Copy());
        m_edges.Bind(edge, data);
        extended = true;
    }
    return extended;
}

int FaceSurfaceModification::Unmet(const TopoDS_Edge& edge, Why& detail)
{
    m_unmetEdge = {edge};
    const TopTools_ListOfShape& faces = m_reach->edgeFaces.FindFromKey(edge);
    m_unmetEdge.insert(m_unmetEdge.end(), faces.cbegin(), faces.cend());
    detail = Reason::ReasonNeighboursPartWays;
    return ErrorTopologyChangeNeeded;
}

int FaceSurfaceModification::PrepareEdge(const TopoDS_Edge& edge, const TopTools_ListOfShape& faces,
                                         Why& detail)
{
    bool changed = false;
    for (TopTools_ListOfShape::Iterator it(faces); it.More() && !changed; it.Next())
        changed = m_faces.IsBound(it.Value());
    if (!changed || BRep_Tool::Degenerated(edge))
        return ErrorNone;

    double first, last;
    Handle(Geom_Curve) old = BRep_Tool::Curve(edge, first, last);
    if (old.IsNull()) {
        detail = Reason::ReasonEdgeWithoutCurve;
        return ErrorUnsupported;
    }
    const double middle = 0.5 * (first + last);
    gp_Pnt oldMiddle;
    gp_Vec oldTangent;
    old->D1(middle, oldMiddle, oldTangent);

    EdgeData data;
    gp_Trsf motion;
    if (CommonMotion(faces, motion)) {
        data.curve = AsCurve<Geom_Curve>(old->Transformed(motion));
        data.rigid = true;
        data.motion = motion;
        m_edges.Bind(edge, data);
        return ErrorNone;
    }
    if (faces.Extent() == 1) {
        const TopoDS_Face& face = TopoDS::Face(faces.First());
        if (!BRep_Tool::IsClosed(edge, face)) {
            detail = Reason::ReasonFreeEdge;
            return ErrorUnsupported;
        }
        // A seam: the new surface's iso-curve through the same parameter.
        double pf, pl;
        Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, pf, pl);
        const gp_Pnt2d a = pcurve->Value(pf), b = pcurve->Value(pl);
        const Handle(Geom_Surface) surface = SurfaceOf(face);
        if (std::abs(a.X() - b.X()) < 1e-9) {
            data.curve = Untrimmed(surface->UIso(a.X()));
        } else if (std::abs(a.Y() - b.Y()) < 1e-9) {
            data.curve = Untrimmed(surface->VIso(a.Y()));
        } else {
            detail = Reason::ReasonSeamNotIso;
            return ErrorUnsupported;
        }
    } else if (faces.Extent() == 2) {
        // A face moved along a neighbour that stays (a plate's top along its holes) meets it
        // where its old edge went with it: the curve keeps its direction and parametrisation.
        data.curve = CarriedCurve(old, faces, data.carrier);
        if (!data.curve.IsNull()) {
            m_edges.Bind(edge, data);
            return ErrorNone;
        }
        data.curve = SmoothOffsetCurve(edge, faces, data.tolerance);
        double distance = 0.0;
        if (!data.curve.IsNull() && CommonOffset(faces, distance))
            data.slack = SmoothSlack(BRep_Tool::Tolerance(edge), distance);
        if (data.curve.IsNull()) {
            // A spline edge that does not close follows where the surfaces meet near it.
            TopoDS_Vertex start, end;
            TopExp::Vertices(edge, start, end);
            if (!LineOrConic(old) && !old->IsPeriodic() && !start.IsSame(end)) {
                // On a spline surface each point starts from where the edge's parameter curve
                // put it: the face must keep the surface's parameters for that.
                const auto probeOn = [&](const TopoDS_Shape& face, Probe& probe) {
                    if (!probe.spline)
                        return true;
                    const FaceData* changed = m_faces.Seek(face);
                    if (changed != nullptr && !changed->sameParameters)
                        return false;
                    probe.seeds = BRep_Tool::CurveOnSurface(edge, TopoDS::Face(face),
                                                            probe.seedFirst, probe.seedLast);
                    return !probe.seeds.IsNull();
                };
                Probe a(SurfaceOf(faces.First())), b(SurfaceOf(faces.Last()));
                if (probeOn(faces.First(), a) && probeOn(faces.Last(), b))
                    data.curve = FollowedMeeting(a, b, old, first, last);
                data.followed = !data.curve.IsNull();
                m_followedAny = m_followedAny || data.followed;
            }
        }
        if (data.curve.IsNull())
            data.curve = Intersected(faces, old, oldMiddle);
        if (data.curve.IsNull())
            return Unmet(edge, detail);
    } else {
        detail = Reason::ReasonEdgeWithManyFaces;
        return ErrorUnsupported;
    }
    data.curve = RunningAs(data.curve, oldMiddle, oldTangent);
    m_edges.Bind(edge, data);
    return ErrorNone;
}

bool FaceSurfaceModification::SlidWith(const TopTools_ListOfShape& faces,
                                       const TopTools_ListOfShape& edges, gp_Trsf& motion) const
{
    bool moving = false;
    for (TopTools_ListOfShape::Iterator it(faces); it.More(); it.Next()) {
        const FaceData* data = m_faces.Seek(it.Value());
        if (data == nullptr)
            continue;
        if (!data->rigid || !data->translation || (moving && !SameMotion(motion, data->motion)))
            return false;
        motion = data->motion;
        moving = true;
    }
    if (!moving)
        return false;
    const gp_Vec along = motion.TranslationPart();
    gp_Vec2d shift;
    for (TopTools_ListOfShape::Iterator it(faces); it.More(); it.Next()) {
        if (!m_faces.IsBound(it.Value()) && !ParameterShift(SurfaceOf(it.Value()), along, shift))
            return false;
    }
    for (TopTools_ListOfShape::Iterator it(edges); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Value());
        if (BRep_Tool::Degenerated(edge))
            return false;
        if (const EdgeData* data = m_edges.Seek(edge)) {
            // Moved by the faces' translation, or carried by one of them.
            if (!data->rigid && data->carrier.IsNull())
                return false;
            continue;
        }
        // An edge between faces that stay keeps its curve: the vertex slides along it only on a
        // line the translation runs along.
        double first = 0.0, last = 0.0;
        const Handle(Geom_Curve) curve = Untrimmed(BRep_Tool::Curve(edge, first, last));
        if (curve.IsNull() || curve->DynamicType() != STANDARD_TYPE(Geom_Line) ||
            along.Crossed(
                     gp_Vec(static_cast<const Geom_Line*>(curve.get())->Position().Direction()))
                    .Magnitude() > kInTranslation * along.Magnitude())
            return false;
    }
    return true;
}

int FaceSurfaceModification::PrepareVertex(const TopoDS_Vertex& vertex, Why& detail)
{
    const TopTools_ListOfShape& faces = m_reach->vertexFaces.FindFromKey(vertex);
    bool changed = false;
    for (TopTools_ListOfShape::Iterator it(faces); it.More() && !changed; it.Next())
        changed = m_faces.IsBound(it.Value());
    if (!changed)
        return ErrorNone;

    const gp_Pnt old = BRep_Tool::Pnt(vertex);
    gp_Trsf motion;
    if (CommonMotion(faces, motion)) {
        m_points.Bind(vertex, old.Transformed(motion));
        return ErrorNone;
    }

    const TopTools_ListOfShape& edges = m_reach->vertexEdges.FindFromKey(vertex);
    if (SlidWith(faces, edges, motion)) {
        m_points.Bind(vertex, old.Transformed(motion));
        return ErrorNone;
    }
    bool found = false;
    gp_Pnt point;
    // Faces offset by one distance that touch smoothly at the vertex touch at its offset: the
    // point nearest to it on any of their new surfaces, which lies on all of them.
    // A part from another system may hold its vertices off its surfaces by up to their tolerance.
    double allowed = std::max(kMeetTolerance, BRep_Tool::Tolerance(vertex));
    double distance = 0.0, off = 0.0;
    if (CommonOffset(faces, distance)) {
        GeomAPI_ProjectPointOnSurf projection(old, SurfaceOf(faces.First()));
        if (projection.NbPoints() > 0) {
            const gp_Pnt moved = projection.NearestPoint();
            const double slack = SmoothSlack(BRep_Tool::Tolerance(vertex), distance);
            bool onAll = true;
            for (const TopoDS_Shape& face : faces) {
                const double away = DistanceToSurface(moved, SurfaceOf(face));
                onAll = onAll && away <= slack;
                off = std::max(off, away);
            }
            if (onAll) {
                point = moved;
                found = true;
                allowed = slack;
                m_tolerances.Bind(vertex, off);
            }
        }
    }
    // The new point is where an edge through the vertex meets a face it does not bound: each edge
    // gives the meeting nearest the old place. Where two faces at the vertex meet tangentially (a
    // plane running on smoothly into a cylinder) an edge may cross a face at a glancing angle, and
    // a point off that face by a rounding lies far along it, off the other edges. The first edge's
    // point is kept when it lies on every edge through the vertex; else each edge's point is held
    // against all the edges, and the one nearest to them all is taken.
    // An edge whose meeting needs a search dearer than `most` (SearchCost) is put off
    // (`deferred`) rather than met.
    // The meetings are looked for again after edges get new curves (IntersectFollowed,
    // ExtendStayingEdges), most of them with the curves they had: the crossings of a curve and a
    // surface, which a search over a whole closed curve and a torus takes a tenth of a second
    // to find, are kept for the vertex by the two (held, so neither can be freed and its address
    // taken by another) and found once. An edge's meeting already found nearer than a crossing
    // can lie is not searched past (CrossingsNear's `within`): crossings kept so tell every one
    // nearer than the distance they were sought within.
    struct Searched {
        Handle(Geom_Curve) curve;
        Handle(Geom_Surface) surface;
        double within;
        std::vector<gp_Pnt> crossings;
    };
    std::vector<Searched> searched;
    const auto crossingsOf = [&](const Handle(Geom_Curve) & curve,
                                 const Handle(Geom_Surface) & surface,
                                 double within) -> const std::vector<gp_Pnt>& {
        for (const Searched& done : searched)
            if (done.curve == curve && done.surface == surface && done.within >= within)
                return done.crossings;
        searched.push_back({curve, surface, within, CrossingsNear(curve, surface, old, within)});
        return searched.back().crossings;
    };
    const auto meetingOf = [&](const TopoDS_Shape& edge, gp_Pnt& meeting, int most,
                               bool& deferred) {
        deferred = false;
        if (BRep_Tool::Degenerated(TopoDS::Edge(edge)))
            return false;
        const Handle(Geom_Curve) curve = CurveOf(edge);
        const TopTools_ListOfShape& edgeFaces = m_reach->edgeFaces.FindFromKey(edge);
        double best = std::numeric_limits<double>::max();
        for (const TopoDS_Shape& face : faces) {
            if (Holds(edgeFaces, face))
                continue;
            const Handle(Geom_Surface) surface = SurfaceOf(face);
            gp_Pnt crossing;
            if (NearCrossing(curve, face, vertex, old, crossing)) {
                const double distance = crossing.Distance(old);
                if (distance < best) {
                    best = distance;
                    meeting = crossing;
                }
                continue;
            }
            if (SearchCost(curve, surface) > most) {
                deferred = true;
                return false;
            }
            for (const gp_Pnt& candidate : crossingsOf(curve, surface, best)) {
                const double distance = candidate.Distance(old);
                if (distance < best) {
                    best = distance;
                    meeting = candidate;
                }
            }
        }
        return best < std::numeric_limits<double>::max();
    };
    const auto offEdges = [&](const gp_Pnt& candidate) {
        double worst = 0.0;
        for (const TopoDS_Shape& edge : edges) {
            if (BRep_Tool::Degenerated(TopoDS::Edge(edge)))
                continue;
            double parameter = 0.0, distance = 0.0;
            if (!ProjectedOnCurve(candidate, CurveOf(edge), parameter, distance))
                return std::numeric_limits<double>::max();
            worst = std::max(worst, distance);
        }
        return worst;
    };
    // How far the point found lies off the edges at most. The edges are met in turn, each meeting
    // held against all the edges, and the first that lies on them all is taken (else the one
    // nearest to them). The edges are met cheapest search first: where one of them lies on all
    // the edges, the point is found (any other such lies as near them); only else are the edges
    // put off met, a dearer search at a time, and the nearest taken over all.
    const auto nearestMeeting = [&](gp_Pnt& at) {
        const size_t count = static_cast<size_t>(edges.Extent());
        std::vector<bool> told(count, false);  // each edge's meeting once told
        std::vector<gp_Pnt> met(count);
        std::vector<double> offs(count, std::numeric_limits<double>::max());
        for (int most = 0; most <= kDearestSearch; ++most) {
            size_t i = 0;
            for (const TopoDS_Shape& edge : edges) {
                const size_t k = i++;
                if (told[k])
                    continue;
                bool deferred = false;
                const bool meets = meetingOf(edge, met[k], most, deferred);
                if (deferred)
                    continue;
                told[k] = true;
                offs[k] = meets ? offEdges(met[k]) : std::numeric_limits<double>::max();
                if (offs[k] <= kLengthTolerance) {
                    at = met[k];
                    return offs[k];
                }
            }
        }
        double nearest = std::numeric_limits<double>::max();
        for (size_t k = 0; k < count; ++k) {
            if (offs[k] < nearest) {
                nearest = offs[k];
                at = met[k];
            }
        }
        return nearest;
    };
    // Whether a point lies on every face at the vertex.
    const auto onFaces = [&](const gp_Pnt& candidate) {
        for (const TopoDS_Shape& face : faces)
            if (!Within(candidate, face, vertex, allowed))
                return false;
        return true;
    };
    if (!found) {
        double off = nearestMeeting(point);
        found = off < std::numeric_limits<double>::max();
        // An edge between two faces that stay keeps its curve, and a spline ends where the edge
        // did: a vertex that moves past that end meets no face on it, or lies off it. Such an
        // edge gets the curve where its faces meet over their surfaces extended, as the geometry
        // library's own offset extends the faces around the one it moves.
        // An edge followed from its old curve may end short of the vertex's new place: it gets
        // the intersector's curve, as it would have without following.
        // An edge between spline faces that stay and touch along it keeps its curve, which
        // neither retry below gives anew: a vertex that moved off it cannot be placed by them, and
        // their intersections of spline surfaces are the dearest searches of the change.
        const auto offTouchingEdge = [&]() {
            for (const TopoDS_Shape& edge : edges) {
                if (m_edges.IsBound(edge) || BRep_Tool::Degenerated(TopoDS::Edge(edge)))
                    continue;
                const TopTools_ListOfShape& around = m_reach->edgeFaces.FindFromKey(edge);
                if (std::any_of(
                        around.cbegin(), around.cend(),
                        [this](const TopoDS_Shape& face) { return m_faces.IsBound(face); }) ||
                    !SplinesTouchAlong(TopoDS::Edge(edge), around))
                    continue;
                double parameter = 0.0, distance = 0.0;
                if (!found || !ProjectedOnCurve(point, CurveOf(edge), parameter, distance) ||
                    distance > EndAllowance(TopoDS::Edge(edge), vertex))
                    return true;
            }
            return false;
        };
        const bool stuck = (!found || off > allowed || !onFaces(point)) && offTouchingEdge();
        if (!stuck && (!found || off > allowed || !onFaces(point)) && IntersectFollowed(edges)) {
            off = nearestMeeting(point);
            found = off < std::numeric_limits<double>::max();
        }
        if (!stuck && (!found || off > allowed || !onFaces(point)) && ExtendStayingEdges(edges)) {
            off = nearestMeeting(point);
            found = off < std::numeric_limits<double>::max();
        }
    }
    // A vertex between two faces only (on a closed edge, or at a seam) slides along a
    // changed edge to the point nearest its old place.
    for (const TopoDS_Shape& edge : edges) {
        if (found)
            break;
        const EdgeData* data = m_edges.Seek(edge);
        if (data == nullptr ||
            BRep_Tool::IsClosed(TopoDS::Edge(edge), TopoDS::Face(faces.First()))) {
            continue;
        }
        double parameter, distance;
        if (ProjectOnCurve(old, data->curve, parameter, distance)) {
            point = data->curve->Value(parameter);
            found = true;
        }
    }
    // A vertex inside one changed face only (the pole of a sphere) goes to the nearest point
    // of its new surface.
    if (!found && faces.Extent() == 1) {
        GeomAPI_ProjectPointOnSurf projection(old, SurfaceOf(faces.First()));
        if (projection.NbPoints() > 0) {
            point = projection.NearestPoint();
            found = true;
        }
    }
    // Faces that all touch at the vertex (blends tangent to the wall they end on) cross there in
    // double points, which the intersector finds or misses by a rounding, or finds off along the
    // edges: a point that would not hold is sought where an edge touches a face instead.
    const auto holds = [&](const gp_Pnt& candidate) {
        if (!onFaces(candidate))
            return false;
        for (const TopoDS_Shape& edge : edges) {
            double parameter = 0.0, distance = 0.0;
            if (!BRep_Tool::Degenerated(TopoDS::Edge(edge)) &&
                (!ProjectedOnCurve(candidate, CurveOf(edge), parameter, distance) ||
                 distance > EndAllowance(TopoDS::Edge(edge), vertex)))
                return false;
        }
        return true;
    };
    const bool held = (found && holds(point)) || TouchingMeeting(faces, edges, old, holds, point);
    if (!found && !held) {
        detail = Reason::ReasonVertexWithoutPosition;
        m_refusedVertex = vertex;
        return ErrorTopologyChangeNeeded;
    }
    if (!held && !onFaces(point)) {
        detail = Reason::ReasonVertexCornerSplits;
        m_refusedVertex = vertex;
        return ErrorTopologyChangeNeeded;
    }
    m_points.Bind(vertex, point);
    return ErrorNone;
}

bool FaceSurfaceModification::TouchingMeeting(const TopTools_ListOfShape& faces,
                                              const TopTools_ListOfShape& edges, const gp_Pnt& old,
                                              const std::function<bool(const gp_Pnt&)>& holds,
                                              gp_Pnt& point) const
{
    double nearest = std::numeric_limits<double>::max();
    for (const TopoDS_Shape& edge : edges) {
        if (BRep_Tool::Degenerated(TopoDS::Edge(edge)))
            continue;
        const Handle(Geom_Curve) curve = CurveOf(edge);
        const TopTools_ListOfShape& edgeFaces = m_reach->edgeFaces.FindFromKey(edge);
        for (const TopoDS_Shape& face : faces) {
            gp_Pnt touch;
            if (Holds(edgeFaces, face) || !TouchNear(curve, SurfaceOf(face), old, touch) ||
                touch.Distance(old) >= nearest || !holds(touch))
                continue;
            nearest = touch.Distance(old);
            point = touch;
        }
    }
    return nearest < std::numeric_limits<double>::max();
}

bool FaceSurfaceModification::ProjectedOnCurve(const gp_Pnt& point,
                                               const Handle(Geom_Curve) & curve, double& parameter,
                                               double& distance) const
{
    // A line or a circle answers in closed form: nothing to keep.
    const Handle(Standard_Type)& type = curve->DynamicType();
    if (type == STANDARD_TYPE(Geom_Line) || type == STANDARD_TYPE(Geom_Circle))
        return ProjectOnCurve(point, curve, parameter, distance);
    for (const Projected& kept : m_projected) {
        if (kept.curve != curve || kept.point.X() != point.X() || kept.point.Y() != point.Y() ||
            kept.point.Z() != point.Z())
            continue;
        parameter = kept.parameter;
        distance = kept.distance;
        return kept.found;
    }
    Projected made;
    made.curve = curve;
    made.point = point;
    made.found = ProjectOnCurve(point, curve, made.parameter, made.distance);
    m_projected.push_back(made);
    parameter = made.parameter;
    distance = made.distance;
    return made.found;
}

int FaceSurfaceModification::PrepareRange(const TopoDS_Edge& edge, Why& detail)
{
    if (BRep_Tool::Degenerated(edge))
        return ErrorNone;
    const EdgeEnds ends(edge);
    const TopoDS_Vertex& v1 = ends.First();
    const TopoDS_Vertex& v2 = ends.Last();
    if (v1.IsNull() || v2.IsNull()) {
        detail = Reason::ReasonEdgeWithoutVertices;
        return ErrorUnsupported;
    }
    // What the change made of the edge, asked once for all below (the maps are not changed
    // here but for the range).
    const EdgeData* const made = m_edges.Seek(edge);
    const Handle(Geom_Curve) curve = made != nullptr ? made->curve : CurveOf(edge);
    double t1, t2, d1, d2;
    if (!ProjectedOnCurve(PointOf(v1), curve, t1, d1) ||
        !ProjectedOnCurve(PointOf(v2), curve, t2, d2) || d1 > EndAllowance(made, v1) ||
        d2 > EndAllowance(made, v2)) {
        detail = Reason::ReasonVertexLeavesEdge;
        return ErrorTopologyChangeNeeded;
    }
    // A vertex that ends off the curve by more than its tolerance (within what is allowed above)
    // grows its tolerance to reach it.
    const auto reach = [this](const TopoDS_Vertex& vertex, double off) {
        if (off <= BRep_Tool::Tolerance(vertex))
            return;
        double* known = m_tolerances.ChangeSeek(vertex);
        if (known == nullptr)
            m_tolerances.Bind(vertex, off);
        else
            *known = std::max(*known, off);
    };
    reach(v1, d1);
    reach(v2, d2);
    if (curve->IsPeriodic()) {
        // A periodic curve names each of its points once a period: the start is named in the
        // period of the edge's old start, so that a parameter curve carried over with the edge
        // still runs where the face's other boundaries do.
        double first = 0.0, last = 0.0;
        BRep_Tool::Range(edge, first, last);
        t1 += std::round((first - t1) / curve->Period()) * curve->Period();
    }
    EdgeRange range;
    range.first = t1;
    if (v1.IsSame(v2)) {
        if (!curve->IsPeriodic()) {
            // A curve that is bounded and comes back to its start where the vertex lies (a closed
            // spline that is not periodic, as a ring of a spline face moved whole keeps it) is
            // run round once from end to end.
            const double allowed = EndAllowance(made, v1);
            if (Precision::IsInfinite(curve->FirstParameter()) ||
                Precision::IsInfinite(curve->LastParameter()) ||
                curve->Value(curve->FirstParameter()).Distance(PointOf(v1)) > allowed ||
                curve->Value(curve->LastParameter()).Distance(PointOf(v1)) > allowed) {
                detail = Reason::ReasonClosedEdgeOpenCurve;
                return ErrorUnsupported;
            }
            range.first = curve->FirstParameter();
            range.last = curve->LastParameter();
        } else {
            range.last = t1 + curve->Period();
        }
    } else if (curve->IsPeriodic()) {
        const double period = curve->Period();
        while (t2 <= t1)
            t2 += period;
        while (t2 > t1 + period)
            t2 -= period;
        // The old middle of the edge must stay between its ends, else the arc turned round.
        double first, last;
        Handle(Geom_Curve) old = BRep_Tool::Curve(edge, first, last);
        gp_Pnt middle = old->Value(0.5 * (first + last));
        if (made != nullptr && made->rigid)
            middle.Transform(made->motion);
        double tm, dm;
        if (ProjectOnCurve(middle, curve, tm, dm)) {
            while (tm < t1)
                tm += period;
            while (tm >= t1 + period)
                tm -= period;
            if (tm > t2) {
                detail = Reason::ReasonArcTurns;
                return ErrorTopologyChangeNeeded;
            }
        }
        range.last = t2;
    } else {
        if (t2 - t1 <= kLengthTolerance) {
            detail = Reason::ReasonEdgeVanishesOrTurns;
            return ErrorTopologyChangeNeeded;
        }
        range.last = t2;
    }
    if (curve->Value(range.first).Distance(curve->Value(0.5 * (range.first + range.last))) <=
        kLengthTolerance) {
        detail = Reason::ReasonEdgeVanishes;
        return ErrorTopologyChangeNeeded;
    }
    m_ranges.Bind(edge, range);
    return ErrorNone;
}

Standard_Boolean FaceSurfaceModification::NewSurface(const TopoDS_Face& F, Handle(Geom_Surface) & S,
                                                     TopLoc_Location& L, Standard_Real& Tol,
                                                     Standard_Boolean& RevWires,
                                                     Standard_Boolean& RevFace)
{
    const FaceData* data = m_faces.Seek(F);
    if (data == nullptr && !IsExtended(F))
        return Standard_False;
    S = data != nullptr ? data->surface : StayingSurfaceOf(F);
    L = TopLoc_Location();
    Tol = BRep_Tool::Tolerance(F);
    RevWires = Standard_False;
    RevFace = Standard_False;
    return Standard_True;
}

Standard_Boolean FaceSurfaceModification::NewCurve(const TopoDS_Edge& E, Handle(Geom_Curve) & C,
                                                   TopLoc_Location& L, Standard_Real& Tol)
{
    const EdgeData* data = m_edges.Seek(E);
    if (data == nullptr)
        return Standard_False;
    C = data->curve;
    L = TopLoc_Location();
    Tol = std::max(BRep_Tool::Tolerance(E), 2.0 * data->tolerance);
    return Standard_True;
}

Standard_Boolean FaceSurfaceModification::NewPoint(const TopoDS_Vertex& V, gp_Pnt& P,
                                                   Standard_Real& Tol)
{
    const gp_Pnt* point = m_points.Seek(V);
    if (point == nullptr)
        return Standard_False;
    P = *point;
    Tol = BRep_Tool::Tolerance(V);
    if (const double* off = m_tolerances.Seek(V))
        Tol = std::max(Tol, 2.0 * *off);
    return Standard_True;
}

Standard_Boolean FaceSurfaceModification::NewCurve2d(const TopoDS_Edge& E, const TopoDS_Face& F,
                                                     const TopoDS_Edge&, const TopoDS_Face&,
                                                     Handle(Geom2d_Curve) & C, Standard_Real& Tol)
{
    return CurveOnFace(E, F, nullptr, nullptr, C, Tol);
}

bool FaceSurfaceModification::NewCurve2d(const TopoDS_Edge& E, const TopoDS_Face& F, bool closed,
                                         Handle(Geom2d_Curve) & C, double& Tol)
{
    return CurveOnFace(E, F, &closed, nullptr, C, Tol);
}

bool FaceSurfaceModification::NewCurve2d(const TopoDS_Edge& E, const TopoDS_Face& F, bool closed,
                                         const AroundPlace& place, Handle(Geom2d_Curve) & C,
                                         double& Tol)
{
    return CurveOnFace(E, F, &closed, &place, C, Tol);
}

bool FaceSurfaceModification::CurveOnFace(const TopoDS_Edge& E, const TopoDS_Face& F,
                                          const bool* closed, const AroundPlace* place,
                                          Handle(Geom2d_Curve) & C, double& Tol)
{
    const EdgeData* data = m_edges.Seek(E);
    const FaceData* face = m_faces.Seek(F);
    const bool extended = face == nullptr && IsExtended(F);
    if (data == nullptr && face == nullptr && !extended)
        return Standard_False;
    Tol = BRep_Tool::Tolerance(E);
    double pf, pl;
    Handle(Geom2d_Curve) old = HeldCurveOnFace(E, F, place, pf, pl);
    // A parameter curve the edge keeps is shared with the rebuild's new edge, as no curve is
    // changed once an edge holds it: the step then makes and frees none for the thousands of
    // edges a drag's step carries. The library's modifier is given a copy of its own.
    const bool share = closed != nullptr;
    bool shared = false;
    const auto kept = [share, &shared](const Handle(Geom2d_Curve) & curve) {
        shared = share;
        return share ? curve : AsCurve<Geom2d_Curve>(curve->Copy());
    };
    if (data == nullptr && extended) {
        // An edge that stays on a face whose surface was extended: the extension keeps the
        // surface's parameters where the face was, and the edge its parameter curve.
        if (old.IsNull()) {
            m_failed = true;
            return Standard_False;
        }
        C = kept(old);
        return Standard_True;
    }
    if (data == nullptr) {
        // A degenerated edge (a pole) of a face whose surface keeps its parametrisation
        // keeps its parameter curve; on any other new surface it cannot be placed.
        if (!face->sameParameters || old.IsNull()) {
            m_failed = true;
            return Standard_False;
        }
        C = kept(old);
        return Standard_True;
    }
    if ((data->rigid || data->carrier.IsSame(F)) && !old.IsNull()) {
        // A rigid motion keeps the parametrisation of the face's surface.
        C = kept(old);
        return Standard_True;
    }
    const EdgeRange* range = m_ranges.Seek(E);
    if (range == nullptr) {
        m_failed = true;
        return Standard_False;
    }
    // The face's new surface is the one found above; a face that stays is asked for its own.
    const Handle(Geom_Surface)& surface = face != nullptr ? face->surface : StayingSurfaceOf(F);
    if ((closed != nullptr ? *closed : ClosedOn(E, F)) && !old.IsNull()) {
        // A seam keeps its side of the parameter rectangle: a straight line in the
        // direction of the iso-curve that is now its 3D curve.
        const gp_Pnt2d a = old->Value(pf), b = old->Value(pl);
        const gp_Pnt start = data->curve->Value(range->first);
        double u, v;
        // On a spline surface the start is settled from where the old parameter curve had it: a
        // search of the whole surface for it is needed only where it does not settle there.
        gp_Pnt2d settled = old->Value(std::clamp(range->first, std::min(pf, pl), std::max(pf, pl)));
        if (surface->DynamicType() == STANDARD_TYPE(Geom_BSplineSurface) &&
            SettleOn(surface, start, settled) &&
            surface->Value(settled.X(), settled.Y()).Distance(start) <= kMeetTolerance) {
            u = settled.X();
            v = settled.Y();
        } else if (!ParametersOn(surface, start, u, v)) {
            m_failed = true;
            return Standard_False;
        }
        // The seam's own side of the rectangle is where the surface is measured: at a pole every
        // u names the one point, but the surface runs along v there as the u it is taken at says.
        const bool alongV = std::abs(a.X() - b.X()) < 1e-9;
        // Along the seam the start is named in the period the old parameter curve started in: a
        // start a rounding below the surface's own first period would otherwise be named a whole
        // period on, away from the face's other boundaries.
        const auto near = [](double value, double target, bool periodic, double period) {
            return periodic ? value + std::round((target - value) / period) * period : value;
        };
        if (alongV) {
            u = a.X();
            v = near(v, a.Y(), surface->IsVPeriodic(),
                     surface->IsVPeriodic() ? surface->VPeriod() : 0.0);
        } else {
            v = a.Y();
            u = near(u, a.X(), surface->IsUPeriodic(),
                     surface->IsUPeriodic() ? surface->UPeriod() : 0.0);
        }
        gp_Vec derivU, derivV;
        gp_Pnt p;
        surface->D1(u, v, p, derivU, derivV);
        gp_Vec tangent;
        data->curve->D1(range->first, p, tangent);
        // A seam whose wall stays, of which a step moves one end, mostly lies on the line it had:
        // that one, to the last bit, is given again for the rebuild to share.
        const auto line = [&](const gp_Pnt2d& origin, const gp_Dir2d& direction) {
            if (share && old->DynamicType() == STANDARD_TYPE(Geom2d_Line)) {
                const gp_Ax2d& held = static_cast<const Geom2d_Line*>(old.get())->Position();
                if (SameBits(held.Location().XY(), origin.XY()) &&
                    SameBits(held.Direction().XY(), direction.XY()))
                    return old;
            }
            return Handle(Geom2d_Curve)(new Geom2d_Line(origin, direction));
        };
        if (alongV) {
            const double sign = tangent.Dot(derivV) >= 0.0 ? 1.0 : -1.0;
            C = line(gp_Pnt2d(a.X(), v - sign * range->first), gp_Dir2d(0.0, sign));
        } else {
            const double sign = tangent.Dot(derivU) >= 0.0 ? 1.0 : -1.0;
            C = line(gp_Pnt2d(u - sign * range->first, a.Y()), gp_Dir2d(sign, 0.0));
        }
        return Standard_True;
    }
    double reached = 0.0;
    // On a spline surface that keeps its parameters and has no period, the parameter curve of a
    // spline edge with two ends is settled from its old one, within what the edge's tolerance
    // holds. The handle may come in filled.
    C.Nullify();
    // Carried by its other face's translation onto this face, which stays and which the
    // translation slides within itself: the old parameter curve, shifted as the surface's
    // parameters are, lies on the surface exactly where the old one did.
    bool shifted = false;
    if (!data->carrier.IsNull() && face == nullptr && !old.IsNull()) {
        const FaceData* carrier = m_faces.Seek(data->carrier);
        gp_Vec2d shift;
        if (carrier != nullptr && carrier->translation &&
            ParameterShift(surface, carrier->motion.TranslationPart(), shift)) {
            C = AsCurve<Geom2d_Curve>(BasisOf(old)->Translated(shift));
            shifted = !C.IsNull();
        }
    }
    // An edge that keeps its own curve on a face that keeps its surface keeps its parameter curve
    // too, where that reaches the edge's new ends: it lies on the surface as it did.
    if (C.IsNull() && data->ownCurve && face == nullptr && !old.IsNull()) {
        const Handle(Geom2d_Curve) whole = BasisOf(old);
        if (whole->FirstParameter() <= range->first && range->last <= whole->LastParameter())
            C = kept(whole);
    }
    if (C.IsNull())
        C = LineOnPlane(data->curve, surface, reached);
    // What only a spline edge on a spline surface asks is read only for one: most edges a step
    // remakes are carried or lie on planes.
    const auto twoEnds = [&E]() {
        TopoDS_Vertex start, end;
        TopExp::Vertices(E, start, end);
        return !start.IsSame(end);
    };
    // A closed spline edge all the way round its periodic curve (a disc's rim on a spline that
    // runs round it), on a spline surface that keeps its parameters: the projection would fit
    // the curve afresh at each step of a drag, searching the surface for each point it takes.
    const auto rim = [&]() {
        const Handle(Geom_BSplineCurve) basis =
            Handle(Geom_BSplineCurve)::DownCast(Untrimmed(data->curve));
        return !basis.IsNull() && basis->IsPeriodic() &&
               range->last - range->first >= basis->Period() - Precision::PConfusion() &&
               !twoEnds();
    };
    if (C.IsNull() && (face == nullptr || face->sameParameters) && !old.IsNull() &&
        surface->DynamicType() == STANDARD_TYPE(Geom_BSplineSurface) && rim())
        C = SettledRim(Untrimmed(data->curve), range->first, range->last,
                       Handle(Geom_BSplineSurface)::DownCast(surface), old, pf, pl,
                       std::max(kIntersection, Tol), reached);
    const auto splineEdge = [&data]() {
        const Handle(Geom_Curve) basis = Untrimmed(data->curve);
        return !basis->IsKind(STANDARD_TYPE(Geom_Line)) &&
               !basis->IsKind(STANDARD_TYPE(Geom_Conic)) && !basis->IsClosed();
    };
    // A surface that closes on itself without a period (a spline sheet rolled round to meet its
    // own side) takes it too: the points are kept within its bounds. On a periodic one an old
    // parameter curve may lie a period away, which the projection below sets right.
    if (C.IsNull() && (face == nullptr || face->sameParameters) && !old.IsNull() &&
        surface->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) && !surface->IsUPeriodic() &&
        !surface->IsVPeriodic() && twoEnds() && splineEdge())
        C = SettledCurve2d(data->curve, range->first, range->last, surface, old, pf, pl,
                           std::max(kIntersection, Tol), reached);
    // The projection takes what it is given as the tolerance of its approximation: how far a
    // settled curve strayed is no measure of that, and would have it make a curve as loose.
    if (C.IsNull()) {
        reached = 0.0;
        C = GeomProjLib::Curve2d(data->curve, range->first, range->last, surface, reached);
    }
    if (C.IsNull()) {
        m_failed = true;
        return Standard_False;
    }
    // The projection's own measure of how far it strays can miss a curve that lies on the surface
    // only within the part's tolerance (a circle all but an iso-curve of a torus, as a part from
    // another system holds it): the edge's tolerance must hold what the parameter curve really
    // strays, so it is measured at the parameters the two curves share. More than the edge may
    // be allowed to stray is a parameter curve the change cannot make.
    // A shifted curve strays as little as the old one did, and takes what a projection of its
    // line or circle would have reached.
    const double allowed =
        std::max({kMeetTolerance, Tol, reached, 2.0 * data->tolerance, data->slack});
    const double strays = shifted ? 0.0
                                  : SampledStray(data->curve, C, surface, range->first, range->last,
                                                 std::min(allowed, 0.5 * std::max(Tol, reached)));
    if (strays > allowed) {
        m_failed = true;
        return Standard_False;
    }
    if (shifted)
        reached = Precision::Confusion();
    // Twice what the samples give, as for a point carried off its surfaces: between them the
    // curves may stray a little further, even where the samples stay within the tolerance.
    Tol = std::max({Tol, reached, 2.0 * strays});
    // On a periodic surface the projection may land one period away from the face's other
    // boundaries. A face that keeps its surface keeps the edge next to where its old
    // parameter curve started; a face on a new surface keeps all its edges within half a
    // period of where the face's middle lies on that surface.
    if (surface->IsUPeriodic() || surface->IsVPeriodic()) {
        gp_Pnt2d target;
        bool known = false;
        if (face != nullptr && !face->sameParameters) {
            known = MiddleOnNewSurface(F, target);
        } else if (!old.IsNull()) {
            target = old->Value(pf);
            known = true;
        }
        // Against the face's middle it is the edge's own middle that must lie within half a
        // period: an edge that goes all the way round starts half a period from it.
        const gp_Pnt2d now =
            C->Value(face != nullptr && !face->sameParameters ? 0.5 * (range->first + range->last)
                                                              : range->first);
        gp_Vec2d shift(0.0, 0.0);
        if (known && surface->IsUPeriodic()) {
            const double period = surface->UPeriod();
            shift.SetX(std::round((target.X() - now.X()) / period) * period);
        }
        if (known && surface->IsVPeriodic()) {
            const double period = surface->VPeriod();
            shift.SetY(std::round((target.Y() - now.Y()) / period) * period);
        }
        if (shift.Magnitude() > 0.0) {
            if (shared)
                C = AsCurve<Geom2d_Curve>(C->Copy());
            C->Translate(shift);
        }
    }
    return Standard_True;
}

bool FaceSurfaceModification::MiddleOnNewSurface(const TopoDS_Face& face, gp_Pnt2d& uv)
{
    if (const gp_Pnt2d* known = m_middles.Seek(face)) {
        uv = *known;
        return true;
    }
    // A point of the face itself, amid its parameters: the centre of mass of a face that goes
    // all the way round (a hole's wall) lies on the axis, as near to every part of the new
    // surface as to any other, and would pick a period at random.
    double u1 = 0.0, u2 = 0.0, v1 = 0.0, v2 = 0.0;
    BRepTools::UVBounds(face, u1, u2, v1, v2);
    const gp_Pnt middle = BRep_Tool::Surface(face)->Value(0.5 * (u1 + u2), 0.5 * (v1 + v2));
    GeomAPI_ProjectPointOnSurf projection(middle, SurfaceOf(face));
    if (projection.NbPoints() == 0)
        return false;
    double u, v;
    projection.LowerDistanceParameters(u, v);
    uv.SetCoord(u, v);
    m_middles.Bind(face, uv);
    return true;
}

Standard_Boolean FaceSurfaceModification::NewParameter(const TopoDS_Vertex& V, const TopoDS_Edge& E,
                                                       Standard_Real& P, Standard_Real& Tol)
{
    const EdgeRange* range = m_ranges.Seek(E);
    if (range == nullptr)
        return Standard_False;
    // The vertex is told apart by identity; only the two ends of a closed edge need its
    // orientation, taken relative to the edge as given.
    const EdgeEnds ends(E);
    const TopoDS_Vertex& first = ends.First();
    const TopoDS_Vertex& last = ends.Last();
    bool atLast = V.IsSame(last) && !V.IsSame(first);
    if (V.IsSame(first) && V.IsSame(last)) {
        TopAbs_Orientation orientation = V.Orientation();
        if (E.Orientation() == TopAbs_REVERSED)
            orientation = TopAbs::Reverse(orientation);
        atLast = orientation == TopAbs_REVERSED;
    }
    P = atLast ? range->last : range->first;
    Tol = BRep_Tool::Tolerance(V);
    return Standard_True;
}

bool FaceSurfaceModification::NewRange(const TopoDS_Edge& E, double& first, double& last) const
{
    const EdgeRange* range = m_ranges.Seek(E);
    if (range == nullptr)
        return false;
    first = range->first;
    last = range->last;
    return true;
}

GeomAbs_Shape FaceSurfaceModification::Continuity(const TopoDS_Edge& E, const TopoDS_Face& F1,
                                                  const TopoDS_Face& F2, const TopoDS_Edge&,
                                                  const TopoDS_Face&, const TopoDS_Face&)
{
    if (m_faces.IsBound(F1) || m_faces.IsBound(F2))
        return GeomAbs_C0;
    return BRep_Tool::Continuity(E, F1, F2);
}

GeomAbs_Shape FaceSurfaceModification::Continuity(const TopoDS_Edge& E, const TopoDS_Face& F1,
                                                  const TopoDS_Face& F2, int index) const
{
    if (m_faces.IsBound(F1) || m_faces.IsBound(F2))
        return GeomAbs_C0;
    if (index <= 0 || !m_reach)
        return BRep_Tool::Continuity(E, F1, F2);
    std::vector<unsigned char>& kept = m_reach->heldContinuity;
    if (kept.size() <= static_cast<size_t>(index))
        kept.resize(static_cast<size_t>(m_reach->edgeFaces.Extent()) + 1, 0);
    unsigned char& told = kept[static_cast<size_t>(index)];
    if (told == 0)
        told = static_cast<unsigned char>(BRep_Tool::Continuity(E, F1, F2) + 1);
    return static_cast<GeomAbs_Shape>(told - 1);
}

}  // namespace hxr::engine
