#include "engine/LocalBlendRemoval.h"

#include "engine/BlendOps.h"
#include "engine/ShapeChecks.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistanceSS.hxx>
#include <BRepFill.hxx>
#include <BRepTools.hxx>
#include <BRepTools_ReShape.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <ElSLib.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_IntSS.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomConvert_BSplineSurfaceToBezierSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <NCollection_DataMap.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis.hxx>
#include <ShapeFix_Edge.hxx>
#include <Standard_Failure.hxx>
#include <TColGeom_Array2OfBezierSurface.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopAbs.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Torus.hxx>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace hxr::engine {
namespace {

// How much farther than the modelling tolerance every other face of the body keeps from the
// room a blend leaves, for the blend to be taken off locally.
constexpr double kClearance = 1e3;
// How many faces that miss the room are measured past the first found near it, to tell which groups
// apart it keeps back.
constexpr int kMissesAfterMet = 2;

// The lowest and highest of the box's corners over the plane through `origin`, heights measured
// along `normal`.
std::pair<double, double> CornerHeights(const Bnd_Box& box, const gp_XYZ& origin,
                                        const gp_XYZ& normal)
{
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    double below = std::numeric_limits<double>::infinity(), above = -below;
    for (int corner = 0; corner < 8; ++corner) {
        const gp_XYZ p((corner & 1) ? x1 : x0, (corner & 2) ? y1 : y0, (corner & 4) ? z1 : z0);
        const double height = (p - origin).Dot(normal);
        below = std::min(below, height);
        above = std::max(above, height);
    }
    return {below, above};
}

// Whether every corner of the box lies on one side of the plane through `origin` square to
// `normal`, farther from it than `clearance` and a margin of rounding, far below any gap: the
// rounding grows with the heights and with `scale`, how far off the origin the plane's point lies
// where that counts.
bool BoxBeyondPlane(const Bnd_Box& box, const gp_XYZ& origin, const gp_XYZ& normal,
                    double clearance, double scale = 0.0)
{
    const auto [below, above] = CornerHeights(box, origin, normal);
    const double margin = clearance + 1e-9 * (1.0 + scale + std::fabs(below) + std::fabs(above));
    return below > margin || above < -margin;
}

// Whether the plane of a face on one stays out of the box, every corner of the box lying beyond
// it on one side by more than the face's edges and vertices may stand off it: then the face is
// farther from anything in the box than the box's gap. False for a face on any other surface.
bool PlaneMissesBox(const TopoDS_Face& face, const Bnd_Box& box)
{
    const BRepAdaptor_Surface surface(face, false);
    if (surface.GetType() != GeomAbs_Plane || box.IsVoid() || box.IsOpen())
        return false;
    const gp_Pln plane = surface.Plane();
    return BoxBeyondPlane(box, plane.Location().XYZ(), plane.Axis().Direction().XYZ(),
                          std::max(BRep_Tool::MaxTolerance(face, TopAbs_EDGE),
                                   BRep_Tool::MaxTolerance(face, TopAbs_VERTEX)) +
                              BRep_Tool::Tolerance(face));
}

// Whether a planar face lies on the plane of a planar support, facing the other way: the
// underside of a feature standing on the support that reaches out over the support's blend, its
// solid and the body's meeting along the blend's edge there. Once the blend is gone the support,
// grown, runs under the feature: the face closes up, its other edges bounding the support.
bool OverhangsSupport(const TopoDS_Face& face, const TopoDS_Face& support, double tolerance)
{
    gp_Pln onFace, onSupport;
    gp_Dir faceNormal, supportNormal;
    if (!PlaneNormal(face, faceNormal, &onFace) || !PlaneNormal(support, supportNormal, &onSupport))
        return false;
    return faceNormal.Dot(supportNormal) < -1.0 + 1e-12 &&
           onSupport.Distance(onFace.Location()) <= tolerance;
}

// Whether every point of the box lies on the outer side of the plane of the planar face (on the
// inner side when not `outer`), or on it within its tolerances: a face of such a box cannot reach
// under the face (out beyond it).
bool BoxOverFace(const Bnd_Box& box, const TopoDS_Face& face, bool outer = true)
{
    gp_Pln plane;
    gp_Dir normal;
    if (!PlaneNormal(face, normal, &plane) || box.IsVoid() || box.IsOpen())
        return false;
    const double margin = BRep_Tool::MaxTolerance(face, TopAbs_VERTEX) + BRep_Tool::Tolerance(face);
    const auto [below, above] = CornerHeights(box, plane.Location().XYZ(), normal.XYZ());
    return outer ? below >= -margin - box.GetGap() : above <= margin + box.GetGap();
}

// The least and most each coordinate of a box's points takes in a frame (along its X, Y and main
// directions): those of the box's corners, whose hull the box is.
struct RangesInFrame {
    double low[3], high[3];

    RangesInFrame(const Bnd_Box& box, const gp_Ax3& frame)
    {
        const gp_XYZ axes[3] = {frame.XDirection().XYZ(), frame.YDirection().XYZ(),
                                frame.Direction().XYZ()};
        for (int k = 0; k < 3; ++k)
            std::tie(low[k], high[k]) = CornerHeights(box, frame.Location().XYZ(), axes[k]);
    }
    // How near to 0, and how far from it, the k-th coordinate may lie.
    double Nearest(int k) const { return low[k] > 0.0 ? low[k] : high[k] < 0.0 ? -high[k] : 0.0; }
    double Farthest(int k) const { return std::max(std::fabs(low[k]), std::fabs(high[k])); }
};

// How far apart two ranges of numbers lie: 0 where they overlap.
double Apart(double low0, double high0, double low1, double high1)
{
    return low0 > high1 ? low0 - high1 : low1 > high0 ? low1 - high0 : 0.0;
}

// The least and most the cosine takes over angles from `a0` to `a1`.
std::pair<double, double> CosineRange(double a0, double a1)
{
    if (a1 - a0 >= 2.0 * M_PI)
        return {-1.0, 1.0};
    double low = std::min(std::cos(a0), std::cos(a1)), high = std::max(std::cos(a0), std::cos(a1));
    // Where a whole turn or a half turn lies within the range, the cosine reaches 1 or -1.
    if (std::floor(a1 / (2.0 * M_PI)) > std::floor(a0 / (2.0 * M_PI)))
        high = 1.0;
    if (std::floor((a1 - M_PI) / (2.0 * M_PI)) > std::floor((a0 - M_PI) / (2.0 * M_PI)))
        low = -1.0;
    return {low, high};
}

// A face on a cylinder, a cone or a torus (a blend beside the room, most often): a surface swept
// round an axis, its point at angle u lying at distance `rho` from the axis and height `z`
// along it, both set by the other parameter v. The face's parameters keep within the box its
// wires span, so its points keep the angles from `u0` to `u1` and the distances and heights
// of the ranges that v's range gives.
struct Swept {
    GeomAbs_SurfaceType type = GeomAbs_OtherSurface;
    gp_Ax3 frame;
    double u0 = 0.0, u1 = 0.0;
    double rhoLow = 0.0, rhoHigh = 0.0, zLow = 0.0, zHigh = 0.0;
    double major = 0.0, minor = 0.0;  // a torus's radii; a cylinder's radius is `rhoLow`
    double margin = 0.0;              // how far the face's points may stand off its surface
    double v0 = 0.0, v1 = 0.0;        // the other parameter's range
};

Swept SweptOf(const TopoDS_Face& face)
{
    Swept on;
    const BRepAdaptor_Surface surface(face, false);
    on.margin = std::max(BRep_Tool::MaxTolerance(face, TopAbs_EDGE),
                         BRep_Tool::MaxTolerance(face, TopAbs_VERTEX)) +
                BRep_Tool::Tolerance(face);
    // The parameters' box walks every edge of the face: only a face swept round an axis needs it.
    if (surface.GetType() != GeomAbs_Cylinder && surface.GetType() != GeomAbs_Torus &&
        surface.GetType() != GeomAbs_Cone)
        return on;
    double v0, v1;
    BRepTools::UVBounds(face, on.u0, on.u1, v0, v1);
    const bool bounded = !Precision::IsInfinite(on.u0) && !Precision::IsInfinite(on.u1) &&
                         !Precision::IsInfinite(v0) && !Precision::IsInfinite(v1);
    on.v0 = v0;
    on.v1 = v1;
    if (bounded && surface.GetType() == GeomAbs_Cylinder) {
        on.type = GeomAbs_Cylinder;
        on.frame = surface.Cylinder().Position();
        on.rhoLow = on.rhoHigh = surface.Cylinder().Radius();
        on.zLow = v0;
        on.zHigh = v1;
    } else if (bounded && surface.GetType() == GeomAbs_Torus &&
               surface.Torus().MajorRadius() > surface.Torus().MinorRadius()) {
        // A point of a torus lies at distance major + minor cos v from its axis, at height
        // minor sin v.
        on.type = GeomAbs_Torus;
        on.frame = surface.Torus().Position();
        on.major = surface.Torus().MajorRadius();
        on.minor = surface.Torus().MinorRadius();
        const auto [cosLow, cosHigh] = CosineRange(v0, v1);
        const auto [sinLow, sinHigh] = CosineRange(v0 - M_PI / 2.0, v1 - M_PI / 2.0);
        on.rhoLow = on.major + on.minor * cosLow;
        on.rhoHigh = on.major + on.minor * cosHigh;
        on.zLow = on.minor * sinLow;
        on.zHigh = on.minor * sinHigh;
    } else if (bounded && surface.GetType() == GeomAbs_Cone) {
        // A point of a cone lies at distance R + v sin a from its axis, at height v cos a: both
        // run between their values at the ends of v's range. Past the apex the distance turns
        // negative and the point lies across the axis, which the angles would not hold.
        const gp_Cone cone = surface.Cone();
        const double rho0 = cone.RefRadius() + v0 * std::sin(cone.SemiAngle());
        const double rho1 = cone.RefRadius() + v1 * std::sin(cone.SemiAngle());
        if (rho0 < 0.0 || rho1 < 0.0)
            return on;
        on.type = GeomAbs_Cone;
        on.frame = cone.Position();
        std::tie(on.rhoLow, on.rhoHigh) = std::minmax(rho0, rho1);
        std::tie(on.zLow, on.zHigh) =
            std::minmax(v0 * std::cos(cone.SemiAngle()), v1 * std::cos(cone.SemiAngle()));
    }
    return on;
}

// How far apart a swept face and a box lie across the axis, along the direction at angle
// `angle` in the frame: the face's points there are rho cos(u - angle), a product of two
// ranges whose least and most lie at their ends.
double ApartAcross(const Swept& on, const Bnd_Box& box, double angle)
{
    const auto [cosLow, cosHigh] = CosineRange(on.u0 - angle, on.u1 - angle);
    const double ends[4] = {on.rhoLow * cosLow, on.rhoLow * cosHigh, on.rhoHigh * cosLow,
                            on.rhoHigh * cosHigh};
    const gp_XYZ direction = on.frame.XDirection().XYZ() * std::cos(angle) +
                             on.frame.YDirection().XYZ() * std::sin(angle);
    const auto [below, above] = CornerHeights(box, on.frame.Location().XYZ(), direction);
    return Apart(below, above, *std::min_element(ends, ends + 4),
                 *std::max_element(ends, ends + 4));
}

// Whether a face on a cylinder, a cone or a torus keeps farther than the gap from all of a box.
// Such a face curves round what lies near it, its box reaching over parts it keeps well away from:
// a part ahead of its end is as near the surface's axis as its own points are, and one beyond the
// angles it spans is across the axis from it. Each bound below is no more than the distance from
// any point of the box to any point of the face:
// - across the axis, the box's points and the face's keep apart along any direction square
//   to the axis by as much as their ranges there lie apart, and along the axis by as much as
//   their heights do; the two directions are square, so their distances add as squares;
// - around the axis, a point's distance from a point of the face is no less than how far
//   apart their distances from the axis and their heights lie, again adding as squares: for
//   a cylinder or a cone those ranges bound it, for a torus the distance in that half plane from
//   the circle the tube sweeps round, no less than how far the point's distance from the circle's
//   centre lies from the tube's radius.
bool KeepsOffBox(const Swept& on, const Bnd_Box& box, double gap)
{
    if (box.IsVoid() || box.IsOpen() || on.type == GeomAbs_OtherSurface)
        return false;
    const RangesInFrame r(box, on.frame);
    const double inner = std::hypot(r.Nearest(0), r.Nearest(1));
    const double outer = std::hypot(r.Farthest(0), r.Farthest(1));
    const double along = Apart(r.low[2], r.high[2], on.zLow, on.zHigh);
    // A margin of rounding besides, far below the gap.
    const double margin = gap + on.margin +
                          1e-9 * (1.0 + outer + r.Farthest(2) + on.rhoHigh + on.major +
                                  std::fabs(on.zLow) + std::fabs(on.zHigh));
    double around = 0.0;
    if (on.type == GeomAbs_Cylinder || on.type == GeomAbs_Cone) {
        around = std::hypot(Apart(inner, outer, on.rhoLow, on.rhoHigh), along);
    } else {
        const double nearest = std::hypot(Apart(inner, outer, on.major, on.major),
                                          Apart(r.low[2], r.high[2], 0.0, 0.0));
        const double farthest = std::hypot(
            std::max(std::fabs(inner - on.major), std::fabs(outer - on.major)), r.Farthest(2));
        around = std::max(nearest - on.minor, on.minor - farthest);
    }
    if (around > margin)
        return true;
    const double middle = 0.5 * (on.u0 + on.u1);
    for (const double angle : {middle, on.u0, on.u1, on.u0 + M_PI / 2.0, on.u1 + M_PI / 2.0})
        if (std::hypot(ApartAcross(on, box, angle), along) > margin)
            return true;
    return false;
}

// How many pieces each parameter of a spline face is cut into for the hulls of their poles: enough
// that the pieces' hulls follow a face curving round what lies near it, few enough that cutting
// them costs less than the searches they spare.
constexpr int kHullPieces = 4;

// Boxes round the poles of the pieces of a face on a spline surface, the pieces its parameters
// span; none for a face on any other surface. A piece of a spline surface between knots of full
// multiplicity is a patch of one polynomial (or ratio of them, the weights all positive), each of
// its points a mean of the piece's poles with weights no less than 0: it lies within their hull,
// and so within their box. The face's parameters keep within the box its wires span (a point the
// search counts on the face beyond them lies within its edges' tolerance of one within, which the
// margin of KeepsOffBox holds); along a periodic parameter they may lie a period off the spline's
// own range, so there every piece is taken.
std::vector<Bnd_Box> PoleHullsOf(const TopoDS_Face& face)
{
    Handle(Geom_BSplineSurface) spline =
        Handle(Geom_BSplineSurface)::DownCast(BRep_Tool::Surface(face));
    if (spline.IsNull())
        return {};
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    std::vector<Bnd_Box> hulls;
    try {
        spline = Handle(Geom_BSplineSurface)::DownCast(spline->Copy());
        const bool uWhole = spline->IsUPeriodic(), vWhole = spline->IsVPeriodic();
        if (uWhole)
            spline->SetUNotPeriodic();
        if (vWhole)
            spline->SetVNotPeriodic();
        double s0, s1, t0, t1;
        spline->Bounds(s0, s1, t0, t1);
        const double uFrom = uWhole ? s0 : std::max(s0, u0), uTo = uWhole ? s1 : std::min(s1, u1);
        const double vFrom = vWhole ? t0 : std::max(t0, v0), vTo = vWhole ? t1 : std::min(t1, v1);
        if (!(uFrom < uTo && vFrom < vTo))
            return {};
        for (int k = 1; k < kHullPieces; ++k) {
            spline->InsertUKnot(uFrom + (uTo - uFrom) * k / kHullPieces, spline->UDegree(),
                                Precision::PConfusion());
            spline->InsertVKnot(vFrom + (vTo - vFrom) * k / kHullPieces, spline->VDegree(),
                                Precision::PConfusion());
        }
        GeomConvert_BSplineSurfaceToBezierSurface pieces(spline);
        TColGeom_Array2OfBezierSurface patches(1, pieces.NbUPatches(), 1, pieces.NbVPatches());
        TColStd_Array1OfReal uKnots(1, pieces.NbUPatches() + 1), vKnots(1, pieces.NbVPatches() + 1);
        pieces.Patches(patches);
        pieces.UKnots(uKnots);
        pieces.VKnots(vKnots);
        // A piece is left out only where it ends short of the face's range by more than rounding.
        const double uSlack = 1e-6 * (uTo - uFrom), vSlack = 1e-6 * (vTo - vFrom);
        for (int i = 1; i <= pieces.NbUPatches(); ++i) {
            if (uKnots(i + 1) < uFrom - uSlack || uKnots(i) > uTo + uSlack)
                continue;
            for (int j = 1; j <= pieces.NbVPatches(); ++j) {
                if (vKnots(j + 1) < vFrom - vSlack || vKnots(j) > vTo + vSlack)
                    continue;
                Bnd_Box box;
                const Handle(Geom_BezierSurface)& patch = patches(i, j);
                for (int a = 1; a <= patch->NbUPoles(); ++a)
                    for (int b = 1; b <= patch->NbVPoles(); ++b)
                        box.Add(patch->Pole(a, b));
                hulls.push_back(box);
            }
        }
    } catch (const Standard_Failure&) {
        return {};
    }
    return hulls;
}

// Whether the angle lies within the range, a period off or not, farther than `margin` from its
// ends.
bool AngleWithin(double angle, double from, double to, double margin)
{
    const double turn = 2.0 * M_PI;
    const double at = angle + turn * std::ceil((from + margin - angle) / turn);
    return at <= to - margin;
}

// How far off square to a cylinder's axis, or off straight up a torus's, a direction must keep
// (its cosine) to count as off it: well beyond rounding.
constexpr double kOffSquare = 1e-2;

// How far within the ends of a face's parameter ranges (radians) a point where the face's normal
// runs along a direction must lie to count as within the face. A point within the face lies within
// its ranges, short of their ends (there it lies on the face's boundary, which the edges hold);
// one a hair short of an end lies so near the boundary, along a direction its distance from a
// plane square to that normal changes by the square of the hair alone, that the boundary is as
// near the plane to well within any gap, the ranges' own rounding besides.
constexpr double kWithinItsEnds = 1e-6;

// Whether no normal of the swept face runs along the direction (either way) at a point within
// it. A cylinder's normal at u is cos u X + sin u Y in its frame, a torus's at (u, v)
// cos v (cos u X + sin u Y) + sin v Z: along ±d where sin v is ±d's height and u the angle of ±d's
// foot, and the face's parameters keep within their box. Off square to the axis, no normal of a
// cylinder runs along d; near it, its normals are taken to wherever the angle of its foot lies.
bool NormalsMiss(const Swept& on, const gp_Dir& direction)
{
    const gp_XYZ d(direction.XYZ().Dot(on.frame.XDirection().XYZ()),
                   direction.XYZ().Dot(on.frame.YDirection().XYZ()),
                   direction.XYZ().Dot(on.frame.Direction().XYZ()));
    const bool upright = std::hypot(d.X(), d.Y()) <= kOffSquare;
    for (const double sign : {1.0, -1.0}) {
        if (on.type == GeomAbs_Cylinder) {
            if (std::fabs(d.Z()) <= kOffSquare &&
                AngleWithin(std::atan2(sign * d.Y(), sign * d.X()), on.u0, on.u1, kWithinItsEnds))
                return false;
            continue;
        }
        if (on.type != GeomAbs_Torus)
            return false;
        const double height = std::clamp(sign * d.Z(), -1.0, 1.0);
        for (const double v : {std::asin(height), M_PI - std::asin(height)}) {
            if (!AngleWithin(v, on.v0, on.v1, kWithinItsEnds))
                continue;
            // Straight up or down, every angle u takes it.
            if (upright)
                return false;
            const double c = std::cos(v);
            if (AngleWithin(std::atan2(sign * d.Y() / c, sign * d.X() / c), on.u0, on.u1,
                            kWithinItsEnds))
                return false;
        }
    }
    return true;
}

// Whether a face keeps farther than the gap from all of a box by the bounds of its surface's
// kind: a face on a cylinder, a cone or a torus by those of KeepsOffBox, a planar face by its plane
// (PlaneKeepsOffBox), a face on a spline surface by the boxes round its pieces' poles, no box of
// them within the gap of it (`hulls` empty for any other surface). A planar face's normal besides,
// for NearOnlyAtEdges.
struct FaceBounds {
    Swept swept;
    std::vector<Bnd_Box> hulls;
    bool planar = false;
    gp_Dir normal;
    gp_Pnt origin;  // a point of a planar face's plane
};

FaceBounds FaceBoundsOf(const TopoDS_Face& face)
{
    FaceBounds bounds;
    bounds.swept = SweptOf(face);
    bounds.hulls = PoleHullsOf(face);
    const BRepAdaptor_Surface surface(face, false);
    if (surface.GetType() == GeomAbs_Plane) {
        bounds.planar = true;
        bounds.normal = surface.Plane().Axis().Direction();
        bounds.origin = surface.Plane().Location();
    }
    return bounds;
}

// Whether a planar face keeps farther than the gap from all of a box: the box lies wholly to one
// side of the face's plane, beyond the gap.
bool PlaneKeepsOffBox(const FaceBounds& bounds, const Bnd_Box& box, double gap)
{
    if (!bounds.planar || box.IsVoid() || box.IsOpen())
        return false;
    return BoxBeyondPlane(box, bounds.origin.XYZ(), bounds.normal.XYZ(), gap + bounds.swept.margin,
                          bounds.origin.XYZ().Modulus());
}

// Whether two faces can come within a gap only where an edge or a vertex of one does: a planar
// face and a face on a cylinder or a torus none of whose normals runs along the plane's. Where two
// faces come nearest at points within both, apart, the line between them is square to both; where
// they meet there, the curve they meet along runs on to an edge of one of them, as a closed curve
// on the plane cannot bound a piece of the other face without one of its points lying farthest
// from the plane (its normal along the plane's there), and a curve round the axis crosses the
// seam edge.
bool NearOnlyAtEdges(const FaceBounds& one, const FaceBounds& other)
{
    return (one.planar && NormalsMiss(other.swept, one.normal)) ||
           (other.planar && NormalsMiss(one.swept, other.normal));
}

// Whether two boxes lie farther apart than the gap.
bool BoxesApart(const Bnd_Box& a, const Bnd_Box& b, double gap)
{
    double x0, y0, z0, x1, y1, z1;
    a.Get(x0, y0, z0, x1, y1, z1);
    // A margin of rounding besides, far below the gap.
    const double margin =
        gap + 1e-9 * (1.0 + std::max({std::fabs(x0), std::fabs(y0), std::fabs(z0), std::fabs(x1),
                                      std::fabs(y1), std::fabs(z1)}));
    return a.Distance(b) > margin;
}

bool KeepsOffBox(const FaceBounds& bounds, const Bnd_Box& box, double gap)
{
    if (KeepsOffBox(bounds.swept, box, gap) || PlaneKeepsOffBox(bounds, box, gap))
        return true;
    if (bounds.hulls.empty() || box.IsVoid() || box.IsOpen())
        return false;
    return std::all_of(bounds.hulls.begin(), bounds.hulls.end(), [&](const Bnd_Box& hull) {
        return BoxesApart(box, hull, gap + bounds.swept.margin);
    });
}

// How many pieces an edge's range is cut into for the boxes round them (see Nearness::CoverOf).
constexpr int kEdgePieces = 8;

// Boxes round a few pieces of an edge's range, each as the library boxes a whole edge (the exact
// bounds of a line's or a conic's piece, the hull of a spline's poles), grown by the edge's
// tolerance: the edge lies within them. None for an edge on any other curve.
std::vector<Bnd_Box> EdgePieces(const TopoDS_Edge& edge)
{
    if (BRep_Tool::Degenerated(edge) || !BRep_Tool::IsGeometric(edge))
        return {};
    const BRepAdaptor_Curve curve(edge);
    switch (curve.GetType()) {
        case GeomAbs_Line:
        case GeomAbs_Circle:
        case GeomAbs_Ellipse:
        case GeomAbs_Hyperbola:
        case GeomAbs_Parabola:
        case GeomAbs_BezierCurve:
        case GeomAbs_BSplineCurve:
            break;
        default:
            return {};
    }
    const double first = curve.FirstParameter(), last = curve.LastParameter();
    if (Precision::IsInfinite(first) || Precision::IsInfinite(last) || !(first < last))
        return {};
    std::vector<Bnd_Box> pieces(kEdgePieces);
    try {
        for (int i = 0; i < kEdgePieces; ++i) {
            BndLib_Add3dCurve::Add(curve, first + (last - first) * i / kEdgePieces,
                                   first + (last - first) * (i + 1) / kEdgePieces,
                                   BRep_Tool::Tolerance(edge), pieces[static_cast<size_t>(i)]);
        }
    } catch (const Standard_Failure&) {
        return {};
    }
    return pieces;
}

// The most boxes round a face's pieces its cover takes: every box of one part's cover is measured
// against every box of the other's.
constexpr size_t kMostCoverBoxes = 64;

// Whether shapes come within a gap of one another, measured part against part (vertices, edges,
// faces), kept for the run of one removal: a part comes up again and again there (an edge or a
// vertex two faces near the room share, each measured against the same parts of the room; the
// rooms measured again when the groups are taken off as one), and the library's search for the
// nearest points of a pair at a gap, deterministic, is made once.
class Nearness {
public:
    // Whether any point of one shape lies within the gap of the other: some vertex, edge or face
    // of one within it of some vertex, edge or face of the other. Each pair is measured only where
    // their boxes come within the gap, and only for a distance below it, so that shapes far apart
    // beside their boxes' overlap cost the boxes alone, not the search for their nearest points.
    // Before that search, bounds that follow a part closer than its box does tell most pairs
    // apart that the boxes do not: a face's by its surface (KeepsOff), an edge's by the boxes of
    // its pieces (CoversApart). The search for nearest points, the costliest step of the removal,
    // is left to the pairs those bounds cannot part.
    //
    // The parts of each come vertices first, then edges, then faces: by the time two faces are
    // measured against each other, every vertex and edge of each has been measured against the
    // other and found farther than the gap.
    bool ComeWithin(const TopoDS_Shape& one, const TopoDS_Shape& other, double gap)
    {
        const std::vector<Part> ours = PartsOf(one), theirs = PartsOf(other);
        for (const Part& a : ours) {
            for (const Part& b : theirs) {
                if (a.box.Distance(b.box) <= gap && !NearOnlyAtEdges(a.shape, b.shape) &&
                    Within(a, b, gap))
                    return true;
            }
        }
        return false;
    }

    // For as long as it lives, the planar faces measured have the curves of their edges lent
    // (LentPlaneCurves): the library's search lays out each face it is handed whole, once for each
    // pair, and a face near the room is measured against many parts of it. Open only while
    // nothing is built from the faces measured, for the curves are taken off again at its end.
    class Lending {
    public:
        explicit Lending(Nearness& nearness) : m_nearness(nearness) { m_nearness.m_lent = &m_lent; }
        ~Lending()
        {
            m_nearness.m_lent = nullptr;
            m_nearness.m_lending.Clear();
        }
        Lending(const Lending&) = delete;
        Lending& operator=(const Lending&) = delete;

    private:
        Nearness& m_nearness;
        LentPlaneCurves m_lent;
    };

private:
    struct Part {
        TopoDS_Shape shape;
        Bnd_Box box;
    };
    // A pair of parts measured at a gap; a part is the same wherever it is met (its orientation
    // aside, which no distance depends on).
    struct Pair {
        TopoDS_Shape a, b;
        double gap = 0.0;
        bool operator==(const Pair& o) const
        {
            return a.IsSame(o.a) && b.IsSame(o.b) && gap == o.gap;
        }
    };
    struct PairHash {
        size_t operator()(const Pair& p) const
        {
            const size_t a = static_cast<size_t>(TopTools_ShapeMapHasher::HashCode(p.a, INT_MAX));
            const size_t b = static_cast<size_t>(TopTools_ShapeMapHasher::HashCode(p.b, INT_MAX));
            return (a * 31 + b) * 31 + std::hash<double>()(p.gap);
        }
    };

    std::vector<Part> PartsOf(const TopoDS_Shape& shape)
    {
        std::vector<Part> parts;
        for (const TopAbs_ShapeEnum kind : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE}) {
            TopTools_IndexedMapOfShape map;
            TopExp::MapShapes(shape, kind, map);
            for (int i = 1; i <= map.Extent(); ++i) {
                if (kind == TopAbs_EDGE && BRep_Tool::Degenerated(TopoDS::Edge(map(i))))
                    continue;
                if (kind == TopAbs_FACE && m_lent != nullptr && m_lending.Add(map(i)))
                    m_lent->Lend(TopoDS::Face(map(i)));
                parts.push_back({map(i), BoxOf(map(i))});
            }
        }
        return parts;
    }

    const Bnd_Box& BoxOf(const TopoDS_Shape& part)
    {
        if (const Bnd_Box* box = m_boxes.Seek(part))
            return *box;
        Bnd_Box box;
        BRepBndLib::Add(part, box, false);
        return *m_boxes.Bound(part, box);
    }

    bool Within(const Part& a, const Part& b, double gap)
    {
        const Pair pair{a.shape, b.shape, gap};
        if (const auto known = m_measured.find(pair); known != m_measured.end())
            return known->second;
        const bool within =
            !KeepsOff(a.shape, b.shape, gap) && !KeepsOff(b.shape, a.shape, gap) &&
            !CoversApart(a.shape, b.shape, gap) &&
            BRepExtrema_DistanceSS(a.shape, b.shape, a.box, b.box, gap, Extrema_ExtFlag_MIN)
                .IsDone();
        m_measured.emplace(pair, within);
        return within;
    }

    // Whether a part that is a face keeps farther than the gap from all of the other part by the
    // bounds of its surface's kind (see FaceBounds), the bounds found once for each face: from
    // every box of the other's cover.
    bool KeepsOff(const TopoDS_Shape& part, const TopoDS_Shape& other, double gap)
    {
        if (part.ShapeType() != TopAbs_FACE)
            return false;
        const FaceBounds& bounds = BoundsOf(TopoDS::Face(part));
        const std::vector<Bnd_Box>& cover = CoverOf(other);
        return std::all_of(cover.begin(), cover.end(),
                           [&](const Bnd_Box& box) { return KeepsOffBox(bounds, box, gap); });
    }

    // Whether every box of one part's cover lies farther than the gap from every box of the
    // other's.
    bool CoversApart(const TopoDS_Shape& one, const TopoDS_Shape& other, double gap)
    {
        const std::vector<Bnd_Box>&ours = CoverOf(one), &theirs = CoverOf(other);
        return std::all_of(ours.begin(), ours.end(), [&](const Bnd_Box& a) {
            return std::all_of(theirs.begin(), theirs.end(),
                               [&](const Bnd_Box& b) { return BoxesApart(a, b, gap); });
        });
    }
    // Boxes the part lies within, found once for each part: where its one box reaches over much
    // that it keeps away from (a curved edge, a spline face curving round), boxes round its
    // pieces follow it closer. An edge's pieces (EdgePieces); a face on a spline surface the boxes
    // round its pieces' poles (PoleHullsOf), grown by how far its points may stand off its
    // surface; any other part, an edge or face that gives none, or a face of more pieces than
    // measuring box against box would spare, its own box.
    const std::vector<Bnd_Box>& CoverOf(const TopoDS_Shape& part)
    {
        if (const std::vector<Bnd_Box>* cover = m_covers.Seek(part))
            return *cover;
        std::vector<Bnd_Box> cover;
        if (part.ShapeType() == TopAbs_EDGE) {
            cover = EdgePieces(TopoDS::Edge(part));
        } else if (part.ShapeType() == TopAbs_FACE) {
            const FaceBounds& bounds = BoundsOf(TopoDS::Face(part));
            if (bounds.hulls.size() <= kMostCoverBoxes) {
                for (Bnd_Box hull : bounds.hulls) {
                    hull.Enlarge(bounds.swept.margin);
                    cover.push_back(hull);
                }
            }
        }
        if (cover.empty())
            cover.push_back(BoxOf(part));
        return *m_covers.Bound(part, cover);
    }

    // Whether two faces can come within the gap only where an edge or a vertex of one does,
    // which ComeWithin has measured before (see NearOnlyAtEdges).
    bool NearOnlyAtEdges(const TopoDS_Shape& a, const TopoDS_Shape& b)
    {
        return a.ShapeType() == TopAbs_FACE && b.ShapeType() == TopAbs_FACE &&
               hxr::engine::NearOnlyAtEdges(BoundsOf(TopoDS::Face(a)), BoundsOf(TopoDS::Face(b)));
    }

    const FaceBounds& BoundsOf(const TopoDS_Face& face)
    {
        if (const FaceBounds* bounds = m_bounds.Seek(face))
            return *bounds;
        return *m_bounds.Bound(face, FaceBoundsOf(face));
    }

    NCollection_DataMap<TopoDS_Shape, Bnd_Box, TopTools_ShapeMapHasher> m_boxes;
    std::unordered_map<Pair, bool, PairHash> m_measured;
    NCollection_DataMap<TopoDS_Shape, FaceBounds, TopTools_ShapeMapHasher> m_bounds;
    NCollection_DataMap<TopoDS_Shape, std::vector<Bnd_Box>, TopTools_ShapeMapHasher> m_covers;
    LentPlaneCurves* m_lent = nullptr;
    TopTools_MapOfShape m_lending;  // the faces lent to while m_lent is open
};

// An edge that runs on from a corner of the blend along a support: it is grown (or cut back)
// to where its curve meets the other support, keeping its far end; or, where the blend starts
// and ends on one face, an edge of that face and a support running from one corner to the
// other, grown at both ends.
struct FlankEnd {
    TopoDS_Vertex atBlend;  // its end at the blend
    int corner = -1;        // the blend's corner that end belongs to
    double newParameter = 0.0;
    gp_Pnt newPoint;
};
struct Flank {
    TopoDS_Edge edge;            // as the body has it
    std::vector<FlankEnd> ends;  // one, or one at each corner
    TopoDS_Edge grown;           // the edge rebuilt to the corners' new vertices
};

// The group of each face, by the vertices they share: faces meeting through a vertex, directly
// or through others, are of one group. Groups are numbered from 0 in the order of their first
// faces; `groups` gets their count.
std::vector<int> GroupOfEachFace(const std::vector<TopoDS_Shape>& faces, int& groups)
{
    std::vector<TopTools_IndexedMapOfShape> vertices(faces.size());
    for (size_t i = 0; i < faces.size(); ++i)
        TopExp::MapShapes(faces[i], TopAbs_VERTEX, vertices[i]);
    const auto meet = [&](size_t a, size_t b) {
        for (int v = 1; v <= vertices[a].Extent(); ++v)
            if (vertices[b].Contains(vertices[a](v)))
                return true;
        return false;
    };
    std::vector<int> groupOf(faces.size(), -1);
    groups = 0;
    for (size_t seed = 0; seed < faces.size(); ++seed) {
        if (groupOf[seed] >= 0)
            continue;
        groupOf[seed] = groups;
        std::vector<size_t> pending{seed};
        while (!pending.empty()) {
            const size_t at = pending.back();
            pending.pop_back();
            for (size_t other = 0; other < faces.size(); ++other) {
                if (groupOf[other] < 0 && meet(at, other)) {
                    groupOf[other] = groups;
                    pending.push_back(other);
                }
            }
        }
        ++groups;
    }
    return groupOf;
}

// Where the blends' sharp edges will end: one per group of the blends' vertices joined by their
// seams, the edges between them and their end edges (a ring blend has one, a blend between two
// ends has two, and two blends meeting across their ends share one).
struct Corner {
    std::vector<TopoDS_Vertex> vertices;
    bool placed = false;
    gp_Pnt point;
    TopoDS_Vertex vertex;
};

double ParameterOn(const Handle(Geom_Curve) & curve, const gp_Pnt& point, double& distance)
{
    GeomAPI_ProjectPointOnCurve projection(point, curve);
    if (projection.NbPoints() == 0) {
        distance = std::numeric_limits<double>::infinity();
        return 0.0;
    }
    distance = projection.LowerDistance();
    return projection.LowerDistanceParameter();
}

// The point where the curve meets the surface nearest `near`, and its parameter on the curve.
bool CurveMeetsSurface(const Handle(Geom_Curve) & curve, const Handle(Geom_Surface) & surface,
                       const gp_Pnt& near, gp_Pnt& point, double& parameter)
{
    GeomAPI_IntCS meet(curve, surface);
    if (!meet.IsDone() || meet.NbPoints() == 0)
        return false;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 1; i <= meet.NbPoints(); ++i) {
        const double distance = meet.Point(i).Distance(near);
        if (distance < best) {
            best = distance;
            point = meet.Point(i);
            double u, v, w;
            meet.Parameters(i, u, v, w);
            parameter = w;
        }
    }
    return true;
}

// The point where the straight edge's line meets the surface, nearest `near`.
bool LineMeetsSurface(const TopoDS_Edge& edge, const Handle(Geom_Surface) & surface,
                      const gp_Pnt& near, gp_Pnt& point, double& parameter)
{
    double first, last;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    return !curve.IsNull() && CurveMeetsSurface(curve, surface, near, point, parameter);
}

// The flank rebuilt on the same curve (and parameter curves) with each end at the blend moved
// to its corner's new vertex.
TopoDS_Edge Grown(const Flank& flank, const std::vector<TopoDS_Vertex>& vertices)
{
    const TopoDS_Edge forward = TopoDS::Edge(flank.edge.Oriented(TopAbs_FORWARD));
    TopoDS_Vertex first, last;
    TopExp::Vertices(forward, first, last);
    double a, b;
    BRep_Tool::Range(forward, a, b);
    TopoDS_Edge grown = TopoDS::Edge(forward.EmptyCopied());
    TopoDS_Vertex start = first, end = last;
    for (size_t i = 0; i < flank.ends.size(); ++i) {
        if (first.IsSame(flank.ends[i].atBlend)) {
            start = vertices[i];
            a = flank.ends[i].newParameter;
        } else {
            end = vertices[i];
            b = flank.ends[i].newParameter;
        }
    }
    BRep_Builder builder;
    builder.Add(grown, start.Oriented(TopAbs_FORWARD));
    builder.Add(grown, end.Oriented(TopAbs_REVERSED));
    if (b - a <= Precision::PConfusion())
        return TopoDS_Edge();
    builder.Range(grown, a, b);
    return grown;
}

// A face on the surface of `face` over the box of the parameters of the points: the part of
// its surface a grown face newly takes.
TopoDS_Face Patch(const TopoDS_Face& face, const std::vector<gp_Pnt>& points)
{
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    double u1 = std::numeric_limits<double>::infinity(), v1 = u1, u2 = -u1, v2 = -u1;
    GeomAPI_ProjectPointOnSurf projection;
    for (const gp_Pnt& point : points) {
        projection.Init(point, surface);
        if (projection.NbPoints() == 0)
            return TopoDS_Face();
        double u, v;
        projection.LowerDistanceParameters(u, v);
        u1 = std::min(u1, u), u2 = std::max(u2, u), v1 = std::min(v1, v), v2 = std::max(v2, v);
    }
    const double pad = 1e-9;
    if (surface->IsUPeriodic() && u2 - u1 + 2.0 * pad > surface->UPeriod())
        u2 = u1 + surface->UPeriod() - 2.0 * pad;
    if (surface->IsVPeriodic() && v2 - v1 + 2.0 * pad > surface->VPeriod())
        v2 = v1 + surface->VPeriod() - 2.0 * pad;
    BRepBuilderAPI_MakeFace make(surface, u1 - pad, u2 + pad, v1 - pad, v2 + pad,
                                 Precision::Confusion());
    return make.IsDone() ? make.Face() : TopoDS_Face();
}

// A copy of the edge, its curves its own: a face made on it adds nothing to the edge copied.
TopoDS_Edge Copied(const TopoDS_Edge& edge)
{
    return TopoDS::Edge(BRepBuilderAPI_Copy(edge).Shape());
}

// Whether the edge's curve keeps to the plane, to within its tolerance, at its ends and at points
// between.
bool OnPlane(const TopoDS_Edge& edge, const gp_Pln& plane)
{
    const BRepAdaptor_Curve curve(edge);
    const double first = curve.FirstParameter(), last = curve.LastParameter();
    constexpr int kSamples = 8;
    for (int i = 0; i <= kSamples; ++i) {
        if (plane.Distance(curve.Value(first + (last - first) * i / kSamples)) >
            BRep_Tool::Tolerance(edge))
            return false;
    }
    return true;
}

// The room between a blend's edge along a planar support and its sharp edge (laid the same way)
// as a face on the support's plane, or a null face where the support is no plane or the edges
// leave it. It is the ruled face between them, of a surface the library measures distances to in
// closed form rather than by search: the straight edges' ends joined in a polygon, curved edges
// (a round corner's arcs) copied and joined at their ends by straight lines.
TopoDS_Face StripOnPlane(const TopoDS_Face& support, const TopoDS_Edge& lost,
                         const TopoDS_Edge& sharp)
{
    const BRepAdaptor_Surface surface(support, false);
    if (surface.GetType() != GeomAbs_Plane)
        return TopoDS_Face();
    const bool straight = BRepAdaptor_Curve(lost).GetType() == GeomAbs_Line &&
                          BRepAdaptor_Curve(sharp).GetType() == GeomAbs_Line;
    if (!straight && !(OnPlane(lost, surface.Plane()) && OnPlane(sharp, surface.Plane())))
        return TopoDS_Face();
    const gp_Pnt l0 = BRep_Tool::Pnt(TopExp::FirstVertex(lost, true));
    const gp_Pnt l1 = BRep_Tool::Pnt(TopExp::LastVertex(lost, true));
    const gp_Pnt s0 = BRep_Tool::Pnt(TopExp::FirstVertex(sharp, true));
    const gp_Pnt s1 = BRep_Tool::Pnt(TopExp::LastVertex(sharp, true));
    // Edges running opposite ways would rule a crossed strip.
    if (gp_Vec(l0, l1).Dot(gp_Vec(s0, s1)) <= 0.0)
        return TopoDS_Face();
    TopoDS_Wire outline;
    if (straight) {
        BRepBuilderAPI_MakePolygon polygon(l0, l1, s1, s0, true);
        if (!polygon.IsDone())
            return TopoDS_Face();
        outline = polygon.Wire();
    } else {
        // Copies, so that the face laid on the plane adds nothing to the body's own edge.
        const TopoDS_Edge along = Copied(lost);
        const TopoDS_Edge back = TopoDS::Edge(Copied(sharp).Reversed());
        BRepBuilderAPI_MakeWire wire(along);
        for (const TopoDS_Edge& edge : {BRepBuilderAPI_MakeEdge(l1, s1).Edge(), back,
                                        BRepBuilderAPI_MakeEdge(s0, l0).Edge()}) {
            if (!wire.IsDone())
                return TopoDS_Face();
            wire.Add(edge);
        }
        if (!wire.IsDone() || !wire.Wire().Closed())
            return TopoDS_Face();
        outline = wire.Wire();
    }
    BRepBuilderAPI_MakeFace make(surface.Plane(), outline, true);
    return make.IsDone() ? make.Face() : TopoDS_Face();
}

// The room between a blend's edge along a cylindrical support and its sharp edge as a face of
// the support's cylinder, or a null face where they are not both arcs round its axis spanning one
// turn of it between two heights: the ruled face between such arcs is that band of the cylinder,
// whose distances the library measures in closed form rather than by search.
TopoDS_Face BandOnCylinder(const TopoDS_Face& support, const TopoDS_Edge& lost,
                           const TopoDS_Edge& sharp)
{
    const BRepAdaptor_Surface surface(support, false);
    if (surface.GetType() != GeomAbs_Cylinder)
        return TopoDS_Face();
    const gp_Cylinder cylinder = surface.Cylinder();
    // The span of the cylinder's angle an arc covers, rising from `from` to `to`, and its height
    // along the axis; false where it is no arc keeping to the cylinder at one height.
    const auto span = [&](const TopoDS_Edge& edge, double& from, double& to, double& height) {
        const BRepAdaptor_Curve curve(edge);
        if (curve.GetType() != GeomAbs_Circle)
            return false;
        const double tolerance = BRep_Tool::Tolerance(edge);
        const double first = curve.FirstParameter(), last = curve.LastParameter();
        double u[3], v[3];
        for (int i = 0; i < 3; ++i) {
            const gp_Pnt p = curve.Value(first + 0.5 * i * (last - first));
            ElSLib::Parameters(cylinder, p, u[i], v[i]);
            if (ElSLib::Value(u[i], v[i], cylinder).Distance(p) > tolerance ||
                std::fabs(v[i] - v[0]) > tolerance)
                return false;
        }
        // The turn through the middle: from the end whose way round to the other passes it.
        const double period = 2.0 * M_PI;
        const auto ahead = [&](double a, double b) {
            return std::fmod(b - a + 2.0 * period, period);
        };
        const bool rising = ahead(u[0], u[1]) < ahead(u[0], u[2]);
        from = rising ? u[0] : u[2];
        to = from + ahead(from, rising ? u[2] : u[0]);
        height = v[0];
        return to - from > Precision::Angular();
    };
    double lostFrom, lostTo, lostAt, sharpFrom, sharpTo, sharpAt;
    if (!span(lost, lostFrom, lostTo, lostAt) || !span(sharp, sharpFrom, sharpTo, sharpAt))
        return TopoDS_Face();
    const double turn = std::remainder(sharpFrom - lostFrom, 2.0 * M_PI);
    const double angular =
        std::max(BRep_Tool::Tolerance(lost), BRep_Tool::Tolerance(sharp)) / cylinder.Radius();
    if (std::fabs(turn) > angular ||
        std::fabs((sharpTo - sharpFrom) - (lostTo - lostFrom)) > angular)
        return TopoDS_Face();
    BRepBuilderAPI_MakeFace make(new Geom_CylindricalSurface(cylinder), lostFrom, lostTo,
                                 std::min(lostAt, sharpAt), std::max(lostAt, sharpAt),
                                 Precision::Confusion());
    return make.IsDone() ? make.Face() : TopoDS_Face();
}

// The room an end face on a plane newly takes at a corner, as a face of that plane: the region
// between the edge it loses and the corner's points (`atFirst`, `atLast`, those of the edge's
// ends), where the edges running on from those ends grow to meet. A box over the points, which
// also takes the face's own area beyond the lost edge, would have faces standing there (the
// walls of a hole near a rounded corner) come near it; a null face where the region cannot be
// laid out, for the box to stand in.
TopoDS_Face CornerOnPlane(const TopoDS_Face& face, const TopoDS_Edge& lost, const gp_Pnt& atFirst,
                          const gp_Pnt& atLast)
{
    const BRepAdaptor_Surface surface(face, false);
    if (surface.GetType() != GeomAbs_Plane)
        return TopoDS_Face();
    TopoDS_Vertex first, last;
    TopExp::Vertices(lost, first, last);
    BRepBuilderAPI_MakeWire wire(lost);
    TopoDS_Vertex from = last;
    for (const gp_Pnt& point : {atLast, atFirst, BRep_Tool::Pnt(first)}) {
        if (BRep_Tool::Pnt(from).Distance(point) <= Precision::Confusion())
            continue;
        const TopoDS_Vertex to = point.IsEqual(BRep_Tool::Pnt(first), Precision::Confusion())
                                     ? first
                                     : BRepBuilderAPI_MakeVertex(point).Vertex();
        BRepBuilderAPI_MakeEdge edge(from, to);
        if (!edge.IsDone())
            return TopoDS_Face();
        wire.Add(edge.Edge());
        if (!wire.IsDone())
            return TopoDS_Face();
        from = to;
    }
    if (!wire.IsDone() || !from.IsSame(first))
        return TopoDS_Face();
    for (const TopoDS_Wire& bound : {wire.Wire(), TopoDS::Wire(wire.Wire().Reversed())}) {
        BRepBuilderAPI_MakeFace make(surface.Plane(), bound, true);
        if (make.IsDone() && ShapeAnalysis::IsOuterBound(make.Face()))
            return BRepCheck_Analyzer(make.Face()).IsValid() ? make.Face() : TopoDS_Face();
    }
    return TopoDS_Face();
}

// Points along the edge, its ends included.
void Sample(const TopoDS_Edge& edge, std::vector<gp_Pnt>& points)
{
    BRepAdaptor_Curve curve(edge);
    const int count = 8;
    for (int i = 0; i <= count; ++i)
        points.push_back(curve.Value(curve.FirstParameter() +
                                     (curve.LastParameter() - curve.FirstParameter()) * i / count));
}

// Where an edge starts (`start`) or ends in the parameters of the face, the way the wire runs it.
bool EndOnFace(const TopoDS_Edge& edge, const TopoDS_Face& face, bool start, gp_Pnt2d& point)
{
    double first, last;
    const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (curve.IsNull())
        return false;
    const bool atFirst = start == (edge.Orientation() != TopAbs_REVERSED);
    point = curve->Value(atFirst ? first : last);
    return true;
}

// A new edge's parameter curve laid on a closed surface by projection may come out whole periods
// away from the wire it closes (the surface's seam lies elsewhere than the edge's own start): it is
// moved by those periods to start where the edge before it in the wire ends (`before`, the edge
// that ends at its start vertex), else the face's wire would not close in its parameters. Only the
// new edge is touched: the edge before it may be the body's.
void FollowOn(const TopoDS_Edge& edge, const TopoDS_Edge& before, const TopoDS_Face& face)
{
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    if (BRep_Tool::IsClosed(edge, face) || (!surface->IsUPeriodic() && !surface->IsVPeriodic()))
        return;
    gp_Pnt2d start, end;
    if (!EndOnFace(edge, face, true, start) || !EndOnFace(before, face, false, end))
        return;
    const auto whole = [](double period, double gap) { return period * std::round(gap / period); };
    const gp_Vec2d shift(
        surface->IsUPeriodic() ? whole(surface->UPeriod(), end.X() - start.X()) : 0.0,
        surface->IsVPeriodic() ? whole(surface->VPeriod(), end.Y() - start.Y()) : 0.0);
    if (shift.Magnitude() <= Precision::PConfusion())
        return;
    double first, last;
    const Handle(Geom2d_Curve) curve = BRep_Tool::CurveOnSurface(edge, face, first, last);
    const Handle(Geom2d_Curve) moved = Handle(Geom2d_Curve)::DownCast(curve->Translated(shift));
    BRep_Builder().UpdateEdge(edge, moved, face, BRep_Tool::Tolerance(edge));
}

// A part of a face's surface that the face newly takes, with the box that any other face must
// stay out of to be clear of it: the part's box grown by the clearance.
struct Room {
    TopoDS_Face face;
    Bnd_Box reach;
    int group = 0;  // the group of faces taken off that leaves it
};

// A face being rebuilt: a support or end face, the blends' edges it loses and its new wires.
struct Rebuilt {
    TopoDS_Face face;
    bool support = false;           // a support of the blends whose edges it holds
    std::vector<TopoDS_Edge> lost;  // the removed faces' edges along it
    std::vector<int> lostOf;        // the blend each of them belongs to (-1: a corner patch)
    std::vector<bool> swapped;      // whether each is a blend's edge along it, swapped for the
                                    // sharp edge (else it is left out)
    TopoDS_Face made;
    TopoDS_Face newWires;     // a face of its rebuilt wires alone
    std::vector<Room> rooms;  // the parts of its surface it newly takes
};

// A face overhanging a support along a blend (see OverhangsSupport), taken off with it.
struct Overhang {
    TopoDS_Face face;
    int support = -1;  // the rebuilt face of the support
    TopoDS_Edge edge;  // its edge along the blend
};

// One blend of those taken off together: its supports, the edges it runs along them, the corners
// its sharp edge runs between (one for a ring), and that sharp edge.
struct ChainBlend {
    BlendInfo info;
    int supports[2] = {-1, -1};  // the rebuilt faces of its supports
    Handle(Geom_Surface) surfaces[2];
    TopoDS_Edge along[2];  // its edge along each support
    std::vector<int> corners;
    double parameters[2] = {0.0, 0.0};  // its corners' parameters on its sharp curve
    Handle(Geom_Curve) sharp;
    TopoDS_Edge sharpEdge;
};

// Blends taken off locally, step by step: one blend, or a chain of them meeting across their
// ends, each of whose supports grows to meet the other along the sharp edge the blend leaves;
// where two blends of the chain meet, the edge between their supports grows to the support they
// share. Each step either gathers what the next needs or gives up with its reason, and the
// whole-body path then takes the blends.
class BlendRemoval {
public:
    BlendRemoval(const TopoDS_Shape& body, const BlendSurroundings& around)
        : m_body(body),
          m_around(around.faces.IsNull() ? body : around.faces),
          m_neighbours(around.neighbours),
          m_changing(around.changing)
    {
    }

    bool Run(const std::vector<TopoDS_Shape>& faces, LocalBlendRemoval& out)
    {
        if (!(GroupFaces(faces) && BlendsOfOneShell(faces) && SortBlendEdges() && GatherCorners() &&
              FindFlanks() && FindSharpCurves() && PlaceCorners() && MakeEdges(out) &&
              RebuildFaces(out) && MeasureRoom(out)))
            return false;
        if (RoomIsClear() && RoomsApart())
            return Assemble(out);
        if (m_why.reason == Reason::ReasonFaceStaysNearRoom && SharpEdgeBeyondBody())
            m_why = Reason::ReasonSharpEdgeBeyondBody;
        // Groups apart each of which is kept back only by what another of them takes off or
        // rebuilds may come off together, as one: neither comes off first, for each one's room
        // reaches what the other changes, and what the other leaves there is what counts. Their
        // rooms are then kept clear of every other face, and the faces each group rebuilds are
        // measured as rebuilt against those the others rebuild. The decline of the groups apart
        // stands when that fails too, with what it found keeping each back. The rebuilt faces are
        // measured first: there are few of them, where the rooms are measured against every face
        // near them, and a face rebuilt for several groups declines at once.
        if (m_why.reason != Reason::ReasonFaceNearRoom || !m_metOwnOnly)
            return false;
        m_asOne = true;
        if (RebuiltApart() && RoomIsClear())
            return Assemble(out);
        m_why = Reason::ReasonFaceNearRoom;
        return false;
    }
    const engine::Why& Why() const { return m_why; }
    // After a decline for a face near the room, per group whether its room was found met.
    const std::vector<bool>& KeptBack() const { return m_keptBack; }

private:
    bool GiveUp(Reason why)
    {
        m_why = why;
        return false;
    }

    bool IsRemoved(const TopoDS_Shape& face) const
    {
        return std::any_of(m_blends.begin(), m_blends.end(),
                           [&](const ChainBlend& b) { return b.info.face.IsSame(face); }) ||
               std::any_of(m_patches.begin(), m_patches.end(),
                           [&](const TopoDS_Face& p) { return p.IsSame(face); }) ||
               std::any_of(m_overhangs.begin(), m_overhangs.end(),
                           [&](const Overhang& o) { return o.face.IsSame(face); });
    }

    // The rebuilt face for the face, added when new.
    int RebuiltOf(const TopoDS_Shape& face, bool support)
    {
        for (size_t i = 0; i < m_rebuilt.size(); ++i)
            if (m_rebuilt[i].face.IsSame(face))
                return static_cast<int>(i);
        Rebuilt r;
        r.face = TopoDS::Face(face);
        r.support = support;
        m_rebuilt.push_back(r);
        return static_cast<int>(m_rebuilt.size()) - 1;
    }

    // Faces taken off together fall into groups that meet one another through the vertices they
    // share, as a chain's blends and corner patches do. Groups apart come off as each would alone
    // only while neither reaches into what the other changes: the room each leaves is kept clear
    // of every face but its own (another group's blends and rebuilt faces included) and of the
    // rooms the other groups leave.
    bool GroupFaces(const std::vector<TopoDS_Shape>& faces)
    {
        m_groupOf = GroupOfEachFace(faces, m_groups);
        m_grouped = faces;
        for (size_t i = 0; i < faces.size(); ++i) {
            for (TopExp_Explorer e(faces[i], TopAbs_EDGE); e.More(); e.Next())
                m_edgeGroup.Bind(e.Current(), m_groupOf[i]);
        }
        return true;
    }

    // Whether the rooms groups apart leave keep apart: where two rooms' reaches meet, the library's
    // distance between the rooms says. The rooms on a face two groups both rebuild are among them.
    bool RoomsApart() const
    {
        if (m_groups < 2)
            return true;
        const Nearness::Lending lending(m_nearness);
        std::vector<const Room*> rooms;
        for (const Rebuilt& r : m_rebuilt)
            for (const Room& room : r.rooms)
                rooms.push_back(&room);
        for (size_t a = 0; a < rooms.size(); ++a) {
            TopoDS_Compound reached;
            int count = 0;
            BRep_Builder builder;
            for (size_t b = a + 1; b < rooms.size(); ++b) {
                if (rooms[a]->group == rooms[b]->group || rooms[a]->reach.IsOut(rooms[b]->reach))
                    continue;
                if (count++ == 0)
                    builder.MakeCompound(reached);
                builder.Add(reached, rooms[b]->face);
            }
            if (count == 0)
                continue;
            if (m_nearness.ComeWithin(rooms[a]->face, reached, kClearance * m_tolerance)) {
                m_why = Reason::ReasonRoomsMayMeet;
                return false;
            }
        }
        return true;
    }

    // Blends, of a solid of one shell: nothing but the faces around them can lie in their room
    // without crossing the faces the room is bounded by. Each is a blend between two faces that
    // are not taken off with it.
    bool BlendsOfOneShell(const std::vector<TopoDS_Shape>& faces)
    {
        if (faces.empty())
            return GiveUp(Reason::ReasonNoFaceToTakeOff);
        if (CountOf(m_body, TopAbs_SOLID) != 1 || CountOf(m_body, TopAbs_SHELL) != 1)
            return GiveUp(Reason::ReasonBodyNotOneSolidOneShell);
        const TopTools_IndexedDataMapOfShapeListOfShape edgeFaces = EdgeFacesOf(m_around);
        for (size_t i = 0; i < faces.size(); ++i) {
            std::vector<TopoDS_Shape> others = faces;
            others.erase(others.begin() + static_cast<long>(i));
            ChainBlend blend;
            engine::Why why;
            if (IsRemoved(faces[i]))
                return GiveUp(Reason::ReasonFaceNamedTwice);
            // A face among blends that is none itself may be the patch where they meet at a
            // corner: it closes up to that corner's point, or the removal gives up below.
            if (IdentifyBlend(edgeFaces, faces[i], others, blend.info, why))
                m_blends.push_back(blend);
            else if (faces.size() > 1 && faces[i].ShapeType() == TopAbs_FACE)
                m_patches.push_back(TopoDS::Face(faces[i]));
            else
                return GiveUp(Reason::ReasonFaceNoBlendBetweenSupports);
        }
        if (m_blends.empty())
            return GiveUp(Reason::ReasonFaceNoBlendBetweenSupports);
        for (ChainBlend& blend : m_blends) {
            for (int k = 0; k < 2; ++k) {
                blend.supports[k] = RebuiltOf(blend.info.supports[k], true);
                blend.surfaces[k] = BRep_Tool::Surface(blend.info.supports[k]);
                if (blend.surfaces[k].IsNull())
                    return GiveUp(Reason::ReasonSupportHasNoSurface);
            }
            TopExp::MapShapes(blend.info.face, TopAbs_EDGE, m_blendEdges);
            TopExp::MapShapes(blend.info.face, TopAbs_VERTEX, m_blendVertices);
        }
        for (const TopoDS_Face& patch : m_patches) {
            TopExp::MapShapes(patch, TopAbs_EDGE, m_blendEdges);
            TopExp::MapShapes(patch, TopAbs_VERTEX, m_blendVertices);
        }
        TopExp::MapShapesAndUniqueAncestors(m_around, TopAbs_EDGE, TopAbs_FACE, m_edgeFaces);
        return true;
    }

    // The blends' edges: each blend's one along each of its supports, and across it seams,
    // edges it shares with another blend taken off, and ends on the faces beside it, each end
    // face meeting the blends along one edge, or along one edge at each of two corners.
    bool SortBlendEdges()
    {
        for (size_t b = 0; b < m_blends.size(); ++b) {
            ChainBlend& blend = m_blends[b];
            // Pieces of its edge along each support, and the overhangs between them.
            int pieces[2] = {0, 0}, overhangs[2] = {0, 0};
            TopTools_IndexedMapOfShape edges;
            TopExp::MapShapes(blend.info.face, TopAbs_EDGE, edges);
            for (int i = 1; i <= edges.Extent(); ++i) {
                const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
                if (BRep_Tool::Degenerated(edge))
                    return GiveUp(Reason::ReasonBlendDegenerateEdge);
                const TopTools_ListOfShape& around = m_edgeFaces.FindFromKey(edge);
                if (around.Extent() > 2)
                    return GiveUp(Reason::ReasonBlendEdgeManyFaces);
                if (around.Extent() == 1) {
                    if (!BRep_Tool::IsClosed(edge, blend.info.face))
                        return GiveUp(Reason::ReasonBlendEdgeOneFace);
                    m_across.push_back(edge);
                    continue;
                }
                const TopoDS_Shape& other =
                    around.First().IsSame(blend.info.face) ? around.Last() : around.First();
                if (IsRemoved(other)) {
                    AddAcross(edge);
                    continue;
                }
                int k = 0;
                while (k < 2 && !blend.info.supports[k].IsSame(other))
                    ++k;
                if (k == 2) {
                    const int under = OverhangOf(blend, TopoDS::Face(other), edge);
                    if (under >= 0) {
                        ++overhangs[under];
                        continue;
                    }
                }
                const int at = k < 2 ? blend.supports[k] : RebuiltOf(other, false);
                if (k == 2 && m_rebuilt[at].support)
                    return GiveUp(Reason::ReasonSupportIsEndFace);
                m_rebuilt[at].lost.push_back(edge);
                m_rebuilt[at].lostOf.push_back(static_cast<int>(b));
                m_rebuilt[at].swapped.push_back(k < 2);
                if (k == 2) {
                    m_across.push_back(edge);
                } else if (++pieces[k] == 1) {
                    blend.along[k] = edge;
                }
            }
            if (blend.along[0].IsNull() || blend.along[1].IsNull())
                return GiveUp(Reason::ReasonBlendOffSupports);
            // A support meets the blend along one edge, or along pieces parted by overhangs.
            for (int k = 0; k < 2; ++k) {
                if (pieces[k] != overhangs[k] + 1)
                    return GiveUp(m_changedOverhang ? Reason::ReasonFaceToChangeOverhangs
                                                    : Reason::ReasonSideFaceMeetsAlongMany);
            }
        }
        return SortPatchEdges() && SetOverhangsApart();
    }

    // The support of the blend a face beside it overhangs along the edge (see OverhangsSupport),
    // noted as taken off with the blend; -1 when it overhangs neither. It meets the blend along
    // that edge alone, every other edge of it bounding faces that stay.
    int OverhangOf(const ChainBlend& blend, const TopoDS_Face& face, const TopoDS_Edge& edge)
    {
        int under = -1;
        for (int k = 0; k < 2 && under < 0; ++k) {
            if (OverhangsSupport(face, blend.info.supports[k],
                                 BRep_Tool::Tolerance(edge) + BRep_Tool::Tolerance(face)))
                under = k;
        }
        if (under < 0 || CountOf(face, TopAbs_WIRE) != 1 || IsRemoved(face))
            return -1;
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
            if (e.Current().IsSame(edge))
                continue;
            const TopTools_ListOfShape* around = m_edgeFaces.Seek(e.Current());
            if (around == nullptr || around->Extent() != 2 || m_blendEdges.Contains(e.Current()))
                return -1;
            for (TopTools_ListOfShape::Iterator f(*around); f.More(); f.Next()) {
                if (!f.Value().IsSame(face) && IsRemoved(f.Value()))
                    return -1;
            }
        }
        const auto changed = [&](const TopoDS_Shape& f) { return f.IsSame(face); };
        if (std::any_of(m_changing.begin(), m_changing.end(), changed)) {
            m_changedOverhang = m_changedOverhang || ClosesUnder(blend, face, under);
            return -1;
        }
        m_overhangs.push_back({face, blend.supports[under], edge});
        return under;
    }

    // Whether the overhang of a support of the blend closes up whichever way the blend comes off:
    // it keeps within the plane of the other support, a plane (no other kind is measured), so that
    // the support grown to the sharp edge the blend leaves runs under all of it.
    static bool ClosesUnder(const ChainBlend& blend, const TopoDS_Face& face, int under)
    {
        Bnd_Box box;
        BRepBndLib::Add(face, box, false);
        return BoxOverFace(box, blend.info.supports[1 - under], false);
    }

    // Whether the sharp edge a blend leaves lies on the far side of the body's faces from its
    // room: out of the body where taking the blend off cuts the body away (a concave blend), in
    // it where that fills the body out (a convex one). The room then runs through faces that
    // stay, which any removal of the blend would cut: the inner round of a thin wall whose sharp
    // corner lies past the wall's outer round. Asked only of a room a face that stays came near.
    // A sharp edge within reach of another face taken off is passed: that face's removal may
    // move the body's faces there (the outer round of the wall taken off too).
    bool SharpEdgeBeyondBody() const
    {
        std::vector<Bnd_Box> boxes(m_grouped.size());
        for (size_t i = 0; i < m_grouped.size(); ++i)
            BRepBndLib::Add(m_grouped[i], boxes[i], false);
        for (const ChainBlend& blend : m_blends) {
            if (blend.sharpEdge.IsNull())
                continue;
            const BRepAdaptor_Curve sharp(blend.sharpEdge);
            const gp_Pnt corner =
                sharp.Value(0.5 * (sharp.FirstParameter() + sharp.LastParameter()));
            bool reached = false;
            for (size_t i = 0; i < m_grouped.size(); ++i)
                reached =
                    reached || (!m_grouped[i].IsSame(blend.info.face) && !boxes[i].IsOut(corner));
            if (reached)
                continue;
            gp_Pnt middle;
            gp_Dir outward;
            if (!MiddleOfFace(blend.info.face, middle, outward))
                continue;
            const double ahead = gp_Vec(middle, corner).Dot(gp_Vec(outward));
            if (std::abs(ahead) <= m_tolerance)
                continue;
            const BRepClass3d_SolidClassifier where(m_body, corner, m_tolerance);
            if (where.State() == (ahead > 0.0 ? TopAbs_IN : TopAbs_OUT))
                return true;
        }
        return false;
    }

    // An overhang's vertices are no corners of the blend: the pieces of the blend's edge along
    // its support meet there, and the support, grown, runs on past them. They stay, bounding the
    // support round the feature. Its edge along the blend goes with it.
    bool SetOverhangsApart()
    {
        TopTools_IndexedMapOfShape kept;
        for (const Overhang& overhang : m_overhangs)
            TopExp::MapShapes(overhang.face, TopAbs_VERTEX, kept);
        for (const TopoDS_Edge& across : m_across) {
            for (TopExp_Explorer v(across, TopAbs_VERTEX); v.More(); v.Next())
                if (kept.Contains(v.Current()))
                    return GiveUp(Reason::ReasonOverhangReachesEnd);
        }
        TopTools_IndexedMapOfShape vertices;
        for (int i = 1; i <= m_blendVertices.Extent(); ++i)
            if (!kept.Contains(m_blendVertices(i)))
                vertices.Add(m_blendVertices(i));
        m_blendVertices = vertices;
        for (const Overhang& overhang : m_overhangs) {
            m_grouped.push_back(overhang.face);
            m_groupOf.push_back(m_edgeGroup(overhang.edge));
        }
        return true;
    }

    // A corner patch's edges all run across: each closes up into the corner, and a face beside
    // the patch leaves its edge out.
    bool SortPatchEdges()
    {
        for (const TopoDS_Face& patch : m_patches) {
            TopTools_IndexedMapOfShape edges;
            TopExp::MapShapes(patch, TopAbs_EDGE, edges);
            for (int i = 1; i <= edges.Extent(); ++i) {
                const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
                if (BRep_Tool::Degenerated(edge))
                    continue;
                const TopTools_ListOfShape& around = m_edgeFaces.FindFromKey(edge);
                if (around.Extent() > 2)
                    return GiveUp(Reason::ReasonCornerPatchEdgeManyFaces);
                AddAcross(edge);
                if (around.Extent() == 1)
                    continue;
                const TopoDS_Shape& other =
                    around.First().IsSame(patch) ? around.Last() : around.First();
                if (IsRemoved(other))
                    continue;
                Rebuilt& r = m_rebuilt[RebuiltOf(other, false)];
                r.lost.push_back(edge);
                r.lostOf.push_back(-1);
                r.swapped.push_back(false);
            }
        }
        return true;
    }

    void AddAcross(const TopoDS_Edge& edge)
    {
        // An edge between two removed faces is met from each and kept once.
        if (std::none_of(m_across.begin(), m_across.end(),
                         [&](const TopoDS_Edge& e) { return e.IsSame(edge); }))
            m_across.push_back(edge);
    }

    // Corners: the blends' vertices joined through the edges across them. Each blend's sharp
    // edge runs from corner to corner, or round from one corner back to it.
    bool GatherCorners()
    {
        for (int i = 1; i <= m_blendVertices.Extent(); ++i) {
            if (!m_cornerOf.IsBound(m_blendVertices(i)))
                GatherCorner(m_blendVertices(i));
        }
        m_cornerSupports.resize(m_corners.size());
        for (ChainBlend& blend : m_blends) {
            for (TopExp_Explorer v(blend.info.face, TopAbs_VERTEX); v.More(); v.Next()) {
                if (!m_blendVertices.Contains(v.Current()))
                    continue;
                const int corner = m_cornerOf(v.Current());
                if (std::find(blend.corners.begin(), blend.corners.end(), corner) ==
                    blend.corners.end())
                    blend.corners.push_back(corner);
            }
            if (blend.corners.empty() || blend.corners.size() > 2)
                return GiveUp(Reason::ReasonBlendMoreThanTwoCorners);
            const bool ring = blend.corners.size() == 1;
            for (const TopoDS_Edge& along : blend.along) {
                if (ring != TopExp::FirstVertex(along).IsSame(TopExp::LastVertex(along)))
                    return GiveUp(Reason::ReasonBlendEdgesOpen);
            }
            for (const int corner : blend.corners) {
                for (const int support : blend.supports) {
                    std::vector<int>& at = m_cornerSupports[corner];
                    if (std::find(at.begin(), at.end(), support) == at.end())
                        at.push_back(support);
                }
            }
        }
        for (const TopoDS_Face& patch : m_patches) {
            const int corner = m_cornerOf(TopExp_Explorer(patch, TopAbs_VERTEX).Current());
            for (TopExp_Explorer v(patch, TopAbs_VERTEX); v.More(); v.Next()) {
                if (m_cornerOf(v.Current()) != corner)
                    return GiveUp(Reason::ReasonCornerPatchOpen);
            }
        }
        // A face that loses edges it leaves out (ends of the blends, edges of a patch) loses
        // one at each corner at most: each such edge closes up into its corner.
        for (const Rebuilt& r : m_rebuilt) {
            std::vector<int> at;
            for (size_t i = 0; i < r.lost.size(); ++i) {
                if (r.swapped[i])
                    continue;
                const int corner = m_cornerOf(TopExp::FirstVertex(r.lost[i]));
                if (std::find(at.begin(), at.end(), corner) != at.end())
                    return GiveUp(Reason::ReasonSideFaceMeetsTwice);
                at.push_back(corner);
            }
        }
        return true;
    }

    void GatherCorner(const TopoDS_Shape& start)
    {
        const int index = static_cast<int>(m_corners.size());
        m_corners.emplace_back();
        std::vector<TopoDS_Shape> pending{start};
        m_cornerOf.Bind(start, index);
        while (!pending.empty()) {
            const TopoDS_Vertex vertex = TopoDS::Vertex(pending.back());
            pending.pop_back();
            m_corners[index].vertices.push_back(vertex);
            for (const TopoDS_Edge& edge : m_across) {
                TopoDS_Vertex first, last;
                TopExp::Vertices(edge, first, last);
                for (const TopoDS_Vertex& end : {first, last}) {
                    if ((first.IsSame(vertex) || last.IsSame(vertex)) && !m_cornerOf.IsBound(end)) {
                        m_cornerOf.Bind(end, index);
                        pending.push_back(end);
                    }
                }
            }
        }
    }

    // Flanks: the edges of the faces being rebuilt that end at a corner but are no blend edge.
    // Each lies on a support at the corner (and perhaps an end face, or another support) and
    // grows to the one support there it does not lie on.
    bool FindFlanks()
    {
        for (const Rebuilt& r : m_rebuilt) {
            for (TopExp_Explorer e(r.face, TopAbs_EDGE); e.More(); e.Next()) {
                const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
                if (m_blendEdges.Contains(edge) || m_flankIndex.IsBound(edge))
                    continue;
                TopoDS_Vertex first, last;
                TopExp::Vertices(edge, first, last);
                const bool atFirst = m_blendVertices.Contains(first);
                const bool atLast = m_blendVertices.Contains(last);
                if (!atFirst && !atLast)
                    continue;
                if (atFirst && atLast && m_cornerOf(first) == m_cornerOf(last))
                    return GiveUp(Reason::ReasonSideEdgeLoops);
                if (BRepAdaptor_Curve(edge).GetType() != GeomAbs_Line)
                    return GiveUp(Reason::ReasonCornerEdgeRunOnCurved);
                Flank flank;
                flank.edge = edge;
                for (const TopoDS_Vertex& end : {first, last}) {
                    if (m_blendVertices.Contains(end))
                        flank.ends.push_back(FlankEnd{end, m_cornerOf(end), 0.0, gp_Pnt()});
                }
                if (!GrowFlank(flank))
                    return false;
                m_flankIndex.Bind(edge, static_cast<int>(m_flanks.size()));
                m_flanks.push_back(flank);
            }
        }
        return true;
    }

    // Where the flank's line meets, nearest each end at the blends, the one support at that
    // corner it does not lie on.
    bool GrowFlank(Flank& flank)
    {
        std::vector<int> on;
        for (TopTools_ListOfShape::Iterator f(m_edgeFaces.FindFromKey(flank.edge)); f.More();
             f.Next()) {
            auto owner = std::find_if(m_rebuilt.begin(), m_rebuilt.end(),
                                      [&](const Rebuilt& x) { return x.face.IsSame(f.Value()); });
            if (owner == m_rebuilt.end())
                return GiveUp(Reason::ReasonSideFaceAtCornerStays);
            on.push_back(static_cast<int>(owner - m_rebuilt.begin()));
        }
        for (FlankEnd& end : flank.ends) {
            const std::vector<int>& supports = m_cornerSupports[end.corner];
            std::vector<int> toward;
            bool onOne = false;
            for (const int support : supports) {
                if (std::find(on.begin(), on.end(), support) == on.end())
                    toward.push_back(support);
                else
                    onOne = true;
            }
            if (!onOne)
                return GiveUp(Reason::ReasonCornerEdgeOnNeitherSupport);
            if (toward.size() != 1)
                return GiveUp(Reason::ReasonCornerEdgeOnBothSupports);
            const Handle(Geom_Surface) surface = BRep_Tool::Surface(m_rebuilt[toward[0]].face);
            if (!LineMeetsSurface(flank.edge, surface, BRep_Tool::Pnt(end.atBlend), end.newPoint,
                                  end.newParameter))
                return GiveUp(Reason::ReasonCornerEdgeMissesSupport);
        }
        return true;
    }

    // Each blend's sharp curve: where its supports' surfaces meet, through its corners; a curve
    // trimmed to where the surfaces' patches meet runs on past the trim on its own.
    bool FindSharpCurves()
    {
        for (ChainBlend& blend : m_blends) {
            GeomAPI_IntSS meet(blend.surfaces[0], blend.surfaces[1], Precision::Confusion());
            if (!meet.IsDone() || meet.NbLines() == 0)
                return GiveUp(Reason::ReasonSupportsDoNotMeet);
            gp_Pnt probe = BRep_Tool::Pnt(m_corners[blend.corners.front()].vertices.front());
            const auto grown = std::find_if(m_flanks.begin(), m_flanks.end(), [&](const Flank& f) {
                return std::find(blend.corners.begin(), blend.corners.end(),
                                 f.ends.front().corner) != blend.corners.end();
            });
            if (grown != m_flanks.end())
                probe = grown->ends.front().newPoint;
            double nearest = std::numeric_limits<double>::infinity();
            for (int i = 1; i <= meet.NbLines(); ++i) {
                double distance;
                ParameterOn(meet.Line(i), probe, distance);
                if (distance < nearest) {
                    nearest = distance;
                    blend.sharp = meet.Line(i);
                }
            }
            while (!blend.sharp.IsNull() && blend.sharp->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
                blend.sharp = Handle(Geom_TrimmedCurve)::DownCast(blend.sharp)->BasisCurve();
            if (blend.sharp.IsNull())
                return GiveUp(Reason::ReasonSupportsMeetInNoCurve);
            if (blend.corners.size() == 1 && !blend.sharp->IsPeriodic())
                return GiveUp(Reason::ReasonRingCurveOpen);
        }
        return true;
    }

    // Each corner's new vertex: where its flanks meet the supports they grow to, all at one
    // point on the sharp curves of the blends there; a corner without flanks is put on the first
    // such curve nearest its vertices.
    bool PlaceCorners()
    {
        Bnd_Box box;
        for (const ChainBlend& blend : m_blends)
            BRepBndLib::Add(blend.info.face, box, false);
        m_tolerance = std::max(1e-7, 1e-9 * std::sqrt(box.SquareExtent()));
        for (const Flank& flank : m_flanks) {
            for (const FlankEnd& end : flank.ends) {
                Corner& corner = m_corners[end.corner];
                if (!corner.placed) {
                    corner.point = end.newPoint;
                    corner.placed = true;
                } else if (corner.point.Distance(end.newPoint) > m_tolerance) {
                    return GiveUp(Reason::ReasonCornerEdgesToDifferentPoints);
                }
            }
        }
        for (const ChainBlend& blend : m_blends) {
            for (const int at : blend.corners) {
                Corner& corner = m_corners[at];
                if (corner.placed)
                    continue;
                gp_XYZ sum(0, 0, 0);
                for (const TopoDS_Vertex& v : corner.vertices)
                    sum += BRep_Tool::Pnt(v).XYZ();
                const gp_Pnt middle(sum / corner.vertices.size());
                // Where a third support meets the corner (blends meeting at a patch), the
                // corner is where the blend's sharp curve passes through that support.
                const auto third = std::find_if(
                    m_cornerSupports[at].begin(), m_cornerSupports[at].end(), [&](int support) {
                        return support != blend.supports[0] && support != blend.supports[1];
                    });
                double distance, parameter;
                if (third == m_cornerSupports[at].end()) {
                    corner.point = blend.sharp->Value(ParameterOn(blend.sharp, middle, distance));
                } else if (!CurveMeetsSurface(blend.sharp,
                                              BRep_Tool::Surface(m_rebuilt[*third].face), middle,
                                              corner.point, parameter)) {
                    return GiveUp(Reason::ReasonSharpCurvesMissAtCorner);
                }
                corner.placed = true;
            }
        }
        for (ChainBlend& blend : m_blends) {
            for (size_t i = 0; i < blend.corners.size(); ++i) {
                double distance;
                blend.parameters[i] =
                    ParameterOn(blend.sharp, m_corners[blend.corners[i]].point, distance);
                if (distance > m_tolerance)
                    return GiveUp(Reason::ReasonCornerOffSupportsCurve);
            }
        }
        BRep_Builder builder;
        for (Corner& corner : m_corners) {
            if (!corner.placed)
                return GiveUp(Reason::ReasonCornerPatchWithoutBlend);
            builder.MakeVertex(corner.vertex, corner.point, m_tolerance);
        }
        return true;
    }

    // The sharp edges, and the flanks grown to them.
    bool MakeEdges(LocalBlendRemoval& out)
    {
        for (ChainBlend& blend : m_blends) {
            if (!MakeSharpEdge(blend))
                return false;
            out.newEdges.Add(blend.sharpEdge);
        }
        for (Flank& flank : m_flanks) {
            std::vector<TopoDS_Vertex> vertices;
            for (const FlankEnd& end : flank.ends)
                vertices.push_back(m_corners[end.corner].vertex);
            flank.grown = Grown(flank, vertices);
            if (flank.grown.IsNull())
                return GiveUp(Reason::ReasonCornerEdgeShrinks);
            out.newEdges.Add(flank.grown);
        }
        return true;
    }

    bool MakeSharpEdge(ChainBlend& blend)
    {
        const Handle(Geom_Curve)& sharp = blend.sharp;
        if (blend.corners.size() == 1) {
            const Corner& corner = m_corners[blend.corners[0]];
            const double u = blend.parameters[0];
            BRepBuilderAPI_MakeEdge make(sharp, corner.vertex, corner.vertex, u,
                                         u + sharp->Period());
            if (!make.IsDone())
                return GiveUp(Reason::ReasonRingSharpEdgeNotMade);
            blend.sharpEdge = make.Edge();
            return true;
        }
        int low = 0, high = 1;
        if (blend.parameters[0] > blend.parameters[1])
            std::swap(low, high);
        if (blend.parameters[high] - blend.parameters[low] <= Precision::PConfusion())
            return GiveUp(Reason::ReasonBlendCornersToOnePoint);
        double from = blend.parameters[low], to = blend.parameters[high];
        // On a closed curve the edge runs the way round the blend runs, which may pass the
        // curve's start.
        if (sharp->IsPeriodic() && !AlongBlend(blend, from, to)) {
            std::swap(low, high);
            from = blend.parameters[low];
            to = blend.parameters[high] + sharp->Period();
        }
        BRepBuilderAPI_MakeEdge make(sharp, m_corners[blend.corners[low]].vertex,
                                     m_corners[blend.corners[high]].vertex, from, to);
        if (!make.IsDone())
            return GiveUp(Reason::ReasonSharpEdgeNotMade);
        blend.sharpEdge = make.Edge();
        return true;
    }

    // Whether the middle of the blend's edge along its first support lies over its sharp curve
    // between the parameters (from < to, both within one period).
    static bool AlongBlend(const ChainBlend& blend, double from, double to)
    {
        BRepAdaptor_Curve curve(blend.along[0]);
        double distance;
        double u = ParameterOn(blend.sharp,
                               curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter())),
                               distance);
        const double period = blend.sharp->Period();
        while (u < from)
            u += period;
        while (u >= from + period)
            u -= period;
        return u <= to;
    }

    // How a blend's sharp edge is laid beside an edge of the blend to run the same way.
    static TopAbs_Orientation AlongsideOf(const ChainBlend& blend, const TopoDS_Edge& edge)
    {
        BRepAdaptor_Curve curve(edge);
        gp_Pnt at;
        gp_Vec along;
        curve.D1(0.5 * (curve.FirstParameter() + curve.LastParameter()), at, along);
        if (edge.Orientation() == TopAbs_REVERSED)
            along.Reverse();
        double distance;
        gp_Pnt on;
        gp_Vec direction;
        blend.sharp->D1(ParameterOn(blend.sharp, at, distance), on, direction);
        return along.Dot(direction) >= 0.0 ? TopAbs_FORWARD : TopAbs_REVERSED;
    }

    // The blend whose sharp edge takes the place of the lost edge of the rebuilt face, or null
    // when the edge is left out.
    const ChainBlend* SwappedBy(const Rebuilt& r, const TopoDS_Shape& edge) const
    {
        for (size_t i = 0; i < r.lost.size(); ++i)
            if (r.lost[i].IsSame(edge))
                return r.swapped[i] ? &m_blends[r.lostOf[i]] : nullptr;
        return nullptr;
    }

    // The faces rebuilt: each wire along the blends with each blend's edge swapped for its sharp
    // edge (supports) or left out (ends), and its flanks for their grown edges.
    bool RebuildFaces(const LocalBlendRemoval& out)
    {
        for (Rebuilt& r : m_rebuilt) {
            if (!RebuildFace(r, out.newEdges))
                return GiveUp(Reason::ReasonSupportOffOverhang);
        }
        return true;
    }

    bool RebuildFace(Rebuilt& r, const TopTools_MapOfShape& newEdges) const
    {
        BRep_Builder builder;
        const TopoDS_Face forward = TopoDS::Face(r.face.Oriented(TopAbs_FORWARD));
        TopoDS_Face made = TopoDS::Face(forward.EmptyCopied());
        TopoDS_Face fresh = TopoDS::Face(forward.EmptyCopied());
        for (TopoDS_Iterator w(forward); w.More(); w.Next()) {
            const TopoDS_Wire& wire = TopoDS::Wire(w.Value());
            bool touched = false;
            for (TopoDS_Iterator e(wire); e.More() && !touched; e.Next())
                touched = m_blendEdges.Contains(e.Value()) || m_flankIndex.IsBound(e.Value());
            if (!touched) {
                builder.Add(made, wire);
                continue;
            }
            std::vector<TopoDS_Edge> edges;
            std::vector<TopoDS_Wire> loops;
            if (!SplitAtOverhangs(r, wire, forward, edges, loops))
                return false;
            for (const TopoDS_Wire& loop : loops) {
                builder.Add(made, loop);
                builder.Add(fresh, loop);
            }
            TopoDS_Wire changed;
            builder.MakeWire(changed);
            for (const TopoDS_Edge& edge : edges) {
                if (m_flankIndex.IsBound(edge)) {
                    builder.Add(changed,
                                m_flanks[m_flankIndex(edge)].grown.Oriented(edge.Orientation()));
                } else if (!m_blendEdges.Contains(edge)) {
                    builder.Add(changed, edge);
                } else if (const ChainBlend* blend = SwappedBy(r, edge)) {
                    // The sharp edge runs the way the blend's edge ran in this wire.
                    builder.Add(changed, blend->sharpEdge.Oriented(AlongsideOf(*blend, edge)));
                }
            }
            changed.Closed(true);
            builder.Add(made, changed);
            builder.Add(fresh, changed);
        }
        ShapeFix_Edge fix;
        for (TopoDS_Iterator w(made); w.More(); w.Next()) {
            std::vector<TopoDS_Edge> edges;
            for (TopoDS_Iterator e(w.Value()); e.More(); e.Next())
                edges.push_back(TopoDS::Edge(e.Value()));
            for (const TopoDS_Edge& edge : edges) {
                if (!newEdges.Contains(edge))
                    continue;
                double first, last;
                Standard_Boolean stored = Standard_False;
                BRep_Tool::CurveOnSurface(edge, made, first, last, &stored);
                if (stored)
                    continue;
                fix.FixAddPCurve(edge, made, false, m_tolerance);
                const TopoDS_Vertex start = TopExp::FirstVertex(edge, true);
                const auto before = std::find_if(edges.begin(), edges.end(), [&](const auto& e) {
                    return !e.IsSame(edge) && TopExp::LastVertex(e, true).IsSame(start);
                });
                if (before != edges.end())
                    FollowOn(edge, *before, made);
            }
        }
        r.made = made;
        r.newWires = fresh;
        return true;
    }

    // The overhang on the rebuilt face whose vertex it is, or null.
    const Overhang* OverhangAt(const Rebuilt& r, const TopoDS_Vertex& vertex) const
    {
        for (const Overhang& overhang : m_overhangs) {
            if (!m_rebuilt[static_cast<size_t>(overhang.support)].face.IsSame(r.face))
                continue;
            for (TopExp_Explorer v(overhang.face, TopAbs_VERTEX); v.More(); v.Next())
                if (v.Current().IsSame(vertex))
                    return &overhang;
        }
        return nullptr;
    }

    // The wire's edges but those an overhang closes off (see OverhangsSupport). Along a support
    // the wire runs on the blend up to the overhang, round the feature standing there, and on
    // along the blend past it: the edges round the feature, closed by the overhang's own (as the
    // overhang had them, facing as the support does), bound the grown support as a loop of their
    // own, given in `loops`; the piece of the blend's edge past the overhang is left out, the
    // sharp edge laid once in place of the pieces. False where the wire does not run so.
    bool SplitAtOverhangs(const Rebuilt& r, const TopoDS_Wire& wire, const TopoDS_Face& forward,
                          std::vector<TopoDS_Edge>& edges, std::vector<TopoDS_Wire>& loops) const
    {
        const bool holds = std::any_of(m_overhangs.begin(), m_overhangs.end(), [&](const auto& o) {
            return m_rebuilt[static_cast<size_t>(o.support)].face.IsSame(r.face);
        });
        if (!holds) {
            for (TopoDS_Iterator e(wire); e.More(); e.Next())
                edges.push_back(TopoDS::Edge(e.Value()));
            return true;
        }
        std::vector<TopoDS_Edge> order;
        for (BRepTools_WireExplorer e(wire, forward); e.More(); e.Next())
            order.push_back(e.Current());
        if (static_cast<int>(order.size()) != CountOf(wire, TopAbs_EDGE))
            return false;
        const size_t n = order.size();
        std::vector<bool> left(n, false);
        BRep_Builder builder;
        for (size_t i = 0; i < n; ++i) {
            const ChainBlend* blend = SwappedBy(r, order[i]);
            const Overhang* overhang =
                blend != nullptr ? OverhangAt(r, TopExp::LastVertex(order[i], true)) : nullptr;
            if (overhang == nullptr)
                continue;
            TopoDS_Wire loop;
            builder.MakeWire(loop);
            size_t j = (i + 1) % n;
            for (; j != i && !m_blendEdges.Contains(order[j]); j = (j + 1) % n) {
                if (m_flankIndex.IsBound(order[j]) || left[j])
                    return false;
                builder.Add(loop, order[j]);
                left[j] = true;
            }
            if (j == i || SwappedBy(r, order[j]) != blend ||
                OverhangAt(r, TopExp::FirstVertex(order[j], true)) != overhang)
                return false;
            left[j] = true;
            for (TopExp_Explorer e(overhang->face, TopAbs_EDGE); e.More(); e.Next()) {
                if (!e.Current().IsSame(overhang->edge))
                    builder.Add(loop, e.Current().Oriented(TopAbs::Compose(
                                          e.Current().Orientation(), r.face.Orientation())));
            }
            loop.Closed(true);
            loops.push_back(loop);
        }
        for (size_t i = 0; i < n; ++i) {
            if (!left[i])
                edges.push_back(order[i]);
        }
        return true;
    }

    // The room the blends leave, face by face: what each rebuilt face newly takes. On a support
    // it is the ruled face between a blend's old edge and its sharp edge; on an end face the part
    // of its surface over the parameters of each old edge and its new corner.
    bool MeasureRoom(LocalBlendRemoval& out)
    {
        for (Rebuilt& r : m_rebuilt) {
            for (size_t i = 0; i < r.lost.size(); ++i) {
                const TopoDS_Edge lost = TopoDS::Edge(r.lost[i].Oriented(TopAbs_FORWARD));
                TopoDS_Face room;
                if (r.swapped[i]) {
                    const ChainBlend& blend = m_blends[r.lostOf[i]];
                    const TopoDS_Edge sharp =
                        TopoDS::Edge(blend.sharpEdge.Oriented(AlongsideOf(blend, lost)));
                    room = StripOnPlane(r.face, lost, sharp);
                    if (room.IsNull())
                        room = BandOnCylinder(r.face, lost, sharp);
                    // The ruled face is built on the edges it is given, which then carry its
                    // curves: on copies, so that the body's edges carry none of them.
                    if (room.IsNull())
                        room = BRepFill::Face(Copied(lost), Copied(sharp));
                } else {
                    const gp_Pnt atFirst = m_corners[m_cornerOf(TopExp::FirstVertex(lost))].point;
                    const gp_Pnt atLast = m_corners[m_cornerOf(TopExp::LastVertex(lost))].point;
                    room = CornerOnPlane(r.face, lost, atFirst, atLast);
                    if (room.IsNull()) {
                        std::vector<gp_Pnt> points;
                        Sample(lost, points);
                        points.push_back(atFirst);
                        points.push_back(atLast);
                        room = Patch(r.face, points);
                    }
                }
                if (room.IsNull())
                    return GiveUp(Reason::ReasonRoomNotLaidOut);
                Bnd_Box reach;
                BRepBndLib::Add(room, reach, false);
                reach.Enlarge(kClearance * m_tolerance);
                r.rooms.push_back({room, reach, m_edgeGroup(r.lost[i])});
            }
        }
        for (const Rebuilt& r : m_rebuilt)
            for (const Room& room : r.rooms)
                BRepBndLib::Add(room.face, m_roomBox, false);
        for (const ChainBlend& blend : m_blends)
            BRepBndLib::Add(blend.info.face, m_roomBox, false);
        for (const TopoDS_Face& patch : m_patches)
            BRepBndLib::Add(patch, m_roomBox, false);
        m_roomBox.Enlarge(m_tolerance);
        double x0, y0, z0, x1, y1, z1;
        m_roomBox.Get(x0, y0, z0, x1, y1, z1);
        out.roomVolume = (x1 - x0) * (y1 - y0) * (z1 - z0);
        return true;
    }

    // Nothing else of the body may come near that room: of the faces whose boxes reach it, asked
    // of the body's adjacency where it keeps every face's box, else boxed here face by face.
    bool RoomIsClear()
    {
        std::vector<NearFace> near;
        std::vector<TopoDS_Shape> faces;
        if (m_neighbours != nullptr && m_neighbours->FacesNear(m_roomBox, faces)) {
            for (const TopoDS_Shape& face : faces) {
                Bnd_Box box;
                BRepBndLib::Add(face, box, false);
                Reaching(face, box, near);
            }
        } else {
            for (TopExp_Explorer it(m_body, TopAbs_FACE); it.More(); it.Next()) {
                Bnd_Box box;
                BRepBndLib::Add(it.Current(), box, false);
                if (!box.IsOut(m_roomBox))
                    Reaching(it.Current(), box, near);
            }
        }
        // The faces that reach the most parts of the room are measured first: where one comes
        // near, it is found before the rest are measured.
        std::stable_sort(near.begin(), near.end(),
                         [](const NearFace& a, const NearFace& b) { return a.count > b.count; });
        // Groups apart are measured on past the first face found near: what keeps each group back
        // tells whether any could come off alone, first (RemoveBlendGroupsInTurn). Only faces that
        // reach a group not yet kept back are measured, and none once every group is. A face that
        // misses costs a full search for nearest points, and a group whose room stays clear misses
        // with every face: past the first face found near, a few misses end the measuring, what is
        // known by then kept (a group not shown kept back is tried).
        // Taken off as one, the groups are one for this: a face found near ends the measuring.
        if (!m_asOne)
            m_keptBack.assign(static_cast<size_t>(m_groups), false);
        m_metOwnOnly = true;
        const Nearness::Lending lending(m_nearness);
        int keptBack = 0, misses = 0;
        bool met = false;
        for (const NearFace& face : near) {
            const bool open =
                m_asOne || std::any_of(face.rooms.begin(), face.rooms.end(), [&](const Room* r) {
                    return !m_keptBack[static_cast<size_t>(r->group)];
                });
            if (!open)
                continue;
            if (!m_nearness.ComeWithin(face.face, face.reached, kClearance * m_tolerance)) {
                if (met && ++misses == kMissesAfterMet)
                    break;
                continue;
            }
            m_why = Reason::ReasonFaceNearRoom;
            met = true;
            if (m_groups < 2 || m_asOne)
                return false;
            const bool own = IsOwn(face.face);
            m_metOwnOnly = m_metOwnOnly && own;
            const int marked = KeepBack(face);
            // A group kept back by a face no group takes off or rebuilds is kept back on every
            // body the others leave: the face is there as it is, and so is the group's room.
            m_keptForGood = m_keptForGood || (!own && marked > 0);
            keptBack += marked;
            if (keptBack == m_groups)
                break;
        }
        if (met && m_keptForGood)
            m_why = Reason::ReasonFaceStaysNearRoom;
        return !met;
    }

    // A face whose box reaches parts of the room, with those parts.
    struct NearFace {
        TopoDS_Shape face;
        TopoDS_Compound reached;
        int count = 0;
        std::vector<const Room*> rooms;  // the parts reached
        Bnd_Box box;                     // the face's
    };

    // The groups whose rooms a face found near them keeps back when taken off alone: each whose
    // room's box, as it would be alone, the face's box reaches (alone, a face whose box does not is
    // not measured), and whose room the face comes within half the clearance it would have alone
    // (its tolerance measured from its own blends, as alone), so that its room, laid out there to
    // within that tolerance, is met there too. Gives how many it newly marks.
    int KeepBack(const NearFace& face)
    {
        int marked = 0;
        for (int group = 0; group < m_groups; ++group) {
            if (m_keptBack[static_cast<size_t>(group)])
                continue;
            TopoDS_Compound rooms;
            BRep_Builder builder;
            int count = 0;
            for (const Room* room : face.rooms) {
                if (room->group != group)
                    continue;
                if (count++ == 0)
                    builder.MakeCompound(rooms);
                builder.Add(rooms, room->face);
            }
            if (count == 0)
                continue;
            Bnd_Box blends;
            for (const ChainBlend& blend : m_blends) {
                if (GroupOf(blend.info.face) == group)
                    BRepBndLib::Add(blend.info.face, blends, false);
            }
            const double alone = std::max(1e-7, 1e-9 * std::sqrt(blends.SquareExtent()));
            Bnd_Box room = blends;
            for (const TopoDS_Face& patch : m_patches) {
                if (GroupOf(patch) == group)
                    BRepBndLib::Add(patch, room, false);
            }
            for (const Rebuilt& r : m_rebuilt) {
                for (const Room& part : r.rooms) {
                    if (part.group == group)
                        BRepBndLib::Add(part.face, room, false);
                }
            }
            room.Enlarge(alone);
            if (!face.box.IsOut(room) &&
                m_nearness.ComeWithin(face.face, rooms, 0.5 * kClearance * alone)) {
                m_keptBack[static_cast<size_t>(group)] = true;
                ++marked;
            }
        }
        return marked;
    }

    // Whether the removal takes the face off or rebuilds it.
    bool IsOwn(const TopoDS_Shape& face) const
    {
        return GroupOf(face) >= 0 ||
               std::any_of(m_rebuilt.begin(), m_rebuilt.end(),
                           [&](const Rebuilt& r) { return r.face.IsSame(face); });
    }

    // Groups taken off as one: the faces rebuilt for different groups, as rebuilt, keep apart by
    // the clearance wherever their boxes come that near. Faces that meet in the body meet after,
    // and a face rebuilt for several groups may meet each of their faces: where such a pair's
    // boxes come near, the groups are left apart.
    bool RebuiltApart() const
    {
        const auto groupsOf = [](const Rebuilt& r) {
            std::vector<int> groups;
            for (const Room& room : r.rooms)
                groups.push_back(room.group);
            std::sort(groups.begin(), groups.end());
            groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
            return groups;
        };
        std::vector<std::vector<int>> groups;
        std::vector<Bnd_Box> boxes(m_rebuilt.size());
        const Nearness::Lending lending(m_nearness);
        for (size_t i = 0; i < m_rebuilt.size(); ++i) {
            groups.push_back(groupsOf(m_rebuilt[i]));
            BRepBndLib::Add(m_rebuilt[i].made, boxes[i], false);
            boxes[i].Enlarge(kClearance * m_tolerance);
        }
        for (size_t a = 0; a < m_rebuilt.size(); ++a) {
            for (size_t b = a + 1; b < m_rebuilt.size(); ++b) {
                if (groups[a] == groups[b] || boxes[a].IsOut(boxes[b]))
                    continue;
                if (groups[a].size() > 1 || groups[b].size() > 1 ||
                    m_nearness.ComeWithin(m_rebuilt[a].made, m_rebuilt[b].made,
                                          kClearance * m_tolerance)) {
                    m_why = Reason::ReasonRoomsMayMeet;
                    return false;
                }
            }
        }
        return true;
    }

    int GroupOf(const TopoDS_Shape& face) const
    {
        for (size_t i = 0; i < m_grouped.size(); ++i)
            if (m_grouped[i].IsSame(face))
                return m_groupOf[i];
        return -1;
    }

    // The parts of the room a face (of the box) may come near, added to `near` when there are
    // any: a group's blends and the faces it rebuilds bound the room it leaves, any other face
    // (another group's among them) keeps away from it. A part of the room whose reach the face's
    // box, or the plane the face lies on, stays out of lies farther than the clearance from the
    // face, as the boxes enclose what they box: only a part they reach is measured. The parts
    // reached are measured together, the face's own edges and vertices boxed once for them all.
    void Reaching(const TopoDS_Shape& face, const Bnd_Box& box, std::vector<NearFace>& near) const
    {
        // The groups whose own face it is: taken off, or rebuilt along their edges.
        std::vector<int> owners;
        if (const int group = GroupOf(face); group >= 0)
            owners.push_back(group);
        for (const Rebuilt& r : m_rebuilt) {
            if (!r.face.IsSame(face))
                continue;
            for (const Room& room : r.rooms)
                owners.push_back(room.group);
        }
        if (!owners.empty() && (m_groups < 2 || m_asOne))
            return;
        NearFace reaching;
        reaching.face = face;
        reaching.box = box;
        BRep_Builder builder;
        for (const Rebuilt& r : m_rebuilt) {
            if (StandsOn(face, box, r))
                continue;
            for (const Room& room : r.rooms) {
                if (std::find(owners.begin(), owners.end(), room.group) != owners.end() ||
                    box.IsOut(room.reach) || PlaneMissesBox(TopoDS::Face(face), room.reach))
                    continue;
                if (reaching.count++ == 0)
                    builder.MakeCompound(reaching.reached);
                builder.Add(reaching.reached, room.face);
                reaching.rooms.push_back(&room);
            }
        }
        if (reaching.count > 0)
            near.push_back(reaching);
    }

    // Whether the face stands on the rebuilt face where an overhang closes up: it meets the
    // overhang along an edge and keeps wholly to the outer side of the face's plane, so that the
    // face, grown under it, meets it along that edge alone.
    bool StandsOn(const TopoDS_Shape& face, const Bnd_Box& box, const Rebuilt& r) const
    {
        for (const Overhang& overhang : m_overhangs) {
            if (!m_rebuilt[static_cast<size_t>(overhang.support)].face.IsSame(r.face))
                continue;
            for (TopExp_Explorer e(overhang.face, TopAbs_EDGE); e.More(); e.Next()) {
                const TopTools_ListOfShape* around = m_edgeFaces.Seek(e.Current());
                if (around != nullptr &&
                    std::any_of(around->begin(), around->end(),
                                [&](const TopoDS_Shape& f) { return f.IsSame(face); }))
                    return BoxOverFace(box, r.face);
            }
        }
        return false;
    }

    // The history: the blends, their edges and their vertices go; each rebuilt face and grown
    // flank is modified into its new self.
    bool Assemble(LocalBlendRemoval& out)
    {
        BRepTools_History history;
        BRepTools_ReShape reshape;
        for (const ChainBlend& blend : m_blends) {
            history.Remove(blend.info.face);
            reshape.Remove(blend.info.face);
            out.blends.push_back(blend.info.face);
        }
        for (const TopoDS_Face& patch : m_patches) {
            history.Remove(patch);
            reshape.Remove(patch);
            out.blends.push_back(patch);
        }
        for (const Overhang& overhang : m_overhangs) {
            history.Remove(overhang.face);
            reshape.Remove(overhang.face);
            out.blends.push_back(overhang.face);
        }
        for (int i = 1; i <= m_blendEdges.Extent(); ++i)
            history.Remove(m_blendEdges(i));
        for (int i = 1; i <= m_blendVertices.Extent(); ++i)
            history.Remove(m_blendVertices(i));
        for (const Flank& flank : m_flanks)
            history.AddModified(flank.edge, flank.grown);
        for (const Rebuilt& r : m_rebuilt) {
            const TopoDS_Face made = TopoDS::Face(r.made.Oriented(r.face.Orientation()));
            history.AddModified(r.face, made);
            reshape.Replace(r.face, made);
            out.removed.rebuilt.emplace_back(r.face, made);
            out.rebuiltWires.Bind(made, r.newWires);
        }
        out.removed.shape = reshape.Apply(m_body, TopAbs_FACE);
        out.removed.history = history;
        if (out.removed.shape.IsNull())
            return GiveUp(Reason::ReasonRebuiltFacesNoShape);
        return true;
    }

    const TopoDS_Shape& m_body;
    // Where the faces at the blends' edges and corners are looked for: the faces beside them when
    // the caller knows them (every face that holds an edge or a vertex of a blend is one of them,
    // and so holds every face the removal rebuilds or asks about), else the body.
    const TopoDS_Shape& m_around;
    const FaceNeighbours* m_neighbours;
    const std::vector<TopoDS_Shape>& m_changing;  // faces the caller changes after
    std::vector<ChainBlend> m_blends;
    std::vector<TopoDS_Face> m_patches;  // corner patches where the blends meet
    std::vector<Overhang> m_overhangs;   // faces overhanging a support along the blends
    TopTools_IndexedDataMapOfShapeListOfShape m_edgeFaces;
    TopTools_IndexedMapOfShape m_blendEdges, m_blendVertices;
    std::vector<Rebuilt> m_rebuilt;     // the supports first, then the end faces
    std::vector<TopoDS_Edge> m_across;  // seams, edges between blends and ends across them
    TopTools_DataMapOfShapeInteger m_cornerOf;
    std::vector<Corner> m_corners;
    std::vector<std::vector<int>> m_cornerSupports;  // the supports of the blends at each corner
    std::vector<Flank> m_flanks;
    TopTools_DataMapOfShapeInteger m_flankIndex;
    double m_tolerance = 1e-7;
    Bnd_Box m_roomBox;
    std::vector<TopoDS_Shape> m_grouped;  // the faces taken off, as asked
    std::vector<int> m_groupOf;           // the group of each, by the vertices they share
    int m_groups = 0;
    TopTools_DataMapOfShapeInteger m_edgeGroup;  // the group of each edge of the faces taken off
    mutable engine::Why m_why;
    std::vector<bool> m_keptBack;
    bool m_changedOverhang = false;  // a face to change overhangs a blend (see OverhangOf)
    bool m_metOwnOnly = true;    // every face found near a room is taken off or rebuilt by a group
    bool m_asOne = false;        // the groups apart taken off as one
    bool m_keptForGood = false;  // a group is kept back by a face no group changes
    mutable Nearness m_nearness;
};

}  // namespace

bool RemoveBlendLocally(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces,
                        LocalBlendRemoval& out, Why& why, const BlendSurroundings& around,
                        std::vector<bool>* keptBack)
{
    BlendRemoval removal(body, around);
    if (removal.Run(faces, out))
        return true;
    why = removal.Why();
    if (keptBack != nullptr && why.reason == Reason::ReasonFaceNearRoom)
        *keptBack = removal.KeptBack();
    out = LocalBlendRemoval();
    return false;
}

namespace {

// The checks of a blend taken off locally: the new edges and the rebuilt faces valid, the shell
// closed, and the volume changed by no more than the room the blend left holds. False, with the
// reason, when one fails.
bool Sound(const LocalBlendRemoval& local, Why& why)
{
    for (TopTools_MapOfShape::Iterator e(local.newEdges); e.More(); e.Next()) {
        if (!BRepCheck_Analyzer(e.Key(), true).IsValid()) {
            why = Reason::ReasonNewEdgeInvalid;
            return false;
        }
    }
    Why detail;
    if (CheckRebuiltFaces(local.removed.rebuilt, local.newEdges, &local.rebuiltWires, detail) !=
        ErrorNone) {
        why = Why(Reason::ReasonRebuiltFaceInvalid).Because(detail);
        return false;
    }
    for (TopExp_Explorer shell(local.removed.shape, TopAbs_SHELL); shell.More(); shell.Next()) {
        if (!ShellClosed(TopoDS::Shell(shell.Current()))) {
            why = Reason::ReasonShellDoesNotClose;
            return false;
        }
    }
    // The faces every other face of the body leaves as they were add the same to the volume
    // before and after: the change is what the rebuilt faces add less what the old ones did,
    // every share measured from one apex (a point of the blend), without which they do not add.
    const TopExp_Explorer vertex(local.blends.front(), TopAbs_VERTEX);
    if (!vertex.More()) {
        why = Reason::ReasonBlendHasNoVertex;
        return false;
    }
    const gp_Pnt apex = BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current()));
    double change = 0.0;
    for (const TopoDS_Shape& blend : local.blends)
        change -= FaceShare(blend, apex);
    for (const auto& [before, after] : local.removed.rebuilt)
        change += FaceShare(after, apex) - FaceShare(before, apex);
    if (std::fabs(change) > local.roomVolume) {
        why = Reason::ReasonVolumeBeyondRoom;
        return false;
    }
    return true;
}

}  // namespace

LocalRemoval RemoveBlendLocallyChecked(const TopoDS_Shape& body,
                                       const std::vector<TopoDS_Shape>& faces, TopoDS_Shape& shape,
                                       BRepTools_History& history, Why& why,
                                       const BlendSurroundings& around, std::vector<bool>* keptBack)
{
    LocalBlendRemoval local;
    // A geometric step of the local path that gives up leaves the blend to the whole-body path.
    try {
        if (!RemoveBlendLocally(body, faces, local, why, around, keptBack))
            return LocalRemoval::NotLocal;
        if (!Made(local.removed.shape)) {
            why = Reason::ReasonLibraryGaveNoShape;
            return LocalRemoval::Failed;
        }
        if (!Sound(local, why))
            return LocalRemoval::NotLocal;
    } catch (const Standard_Failure& failure) {
        why = Why(Reason::ReasonGeometricException, {failure.DynamicType()->Name()});
        return LocalRemoval::NotLocal;
    }
    shape = local.removed.shape;
    history = local.removed.history;
    return LocalRemoval::Done;
}

bool ClosesAFaceToChange(const Why& why)
{
    return why.reason == Reason::ReasonFaceToChangeOverhangs;
}

bool FaceKeepsOffBox(const TopoDS_Face& face, const Bnd_Box& box, double gap)
{
    return KeepsOffBox(FaceBoundsOf(face), box, gap);
}

bool EdgeKeepsOffBox(const TopoDS_Edge& edge, const Bnd_Box& box, double gap)
{
    const std::vector<Bnd_Box> pieces = EdgePieces(edge);
    return !pieces.empty() && std::all_of(pieces.begin(), pieces.end(), [&](const Bnd_Box& piece) {
        return BoxesApart(piece, box, gap);
    });
}

bool FacesNearOnlyAtEdges(const TopoDS_Face& one, const TopoDS_Face& other)
{
    return NearOnlyAtEdges(FaceBoundsOf(one), FaceBoundsOf(other));
}

bool CutsAFaceThatStays(const Why& why) { return why.reason == Reason::ReasonSharpEdgeBeyondBody; }

namespace {

// The decline of one group of blends apart, naming its faces.
Why GroupDeclined(const std::vector<TopoDS_Shape>& faces, Why why)
{
    Why group(Reason::ReasonGroupDeclined);
    group.shapes = faces;
    return group.Because(std::move(why));
}

}  // namespace

bool DeclinedForRoom(const Why& why)
{
    return why.reason == Reason::ReasonFaceNearRoom || why.reason == Reason::ReasonRoomsMayMeet;
}

LocalRemoval RemoveBlendGroupsInTurn(const TopoDS_Shape& body,
                                     const std::vector<TopoDS_Shape>& faces, TopoDS_Shape& shape,
                                     BRepTools_History& history, const std::vector<bool>& keptBack,
                                     Why* why)
{
    int groups = 0;
    const std::vector<int> groupOf = GroupOfEachFace(faces, groups);
    if (groups < 2)
        return LocalRemoval::NotLocal;
    // Groups the removal of them all found kept back decline alone on the body as it is: when
    // every group is, none can come off first.
    const bool told = keptBack.size() == static_cast<size_t>(groups);
    if (told && std::all_of(keptBack.begin(), keptBack.end(), [](bool kept) { return kept; }))
        return LocalRemoval::NotLocal;
    // Each group in the order its faces were given, with its number.
    std::vector<std::vector<TopoDS_Shape>> pending(static_cast<size_t>(groups));
    for (size_t i = 0; i < faces.size(); ++i)
        pending[static_cast<size_t>(groupOf[i])].push_back(faces[i]);
    std::vector<int> numbers(static_cast<size_t>(groups));
    for (int g = 0; g < groups; ++g)
        numbers[static_cast<size_t>(g)] = g;
    TopoDS_Shape current = body;
    BRepTools_History merged;
    // The body each group last declined on: on the same body it declines again; and why.
    std::vector<TopoDS_Shape> declinedOn(static_cast<size_t>(groups));
    std::vector<Why> declinedFor(static_cast<size_t>(groups));
    // A group that does not come off yet may once the others have: each pass tries every group
    // left, on the body the groups taken off before it left, until none comes off.
    for (bool progress = true; progress && !pending.empty();) {
        progress = false;
        for (auto group = pending.begin(); group != pending.end();) {
            const size_t at = static_cast<size_t>(group - pending.begin());
            const size_t number = static_cast<size_t>(numbers[at]);
            if ((told && current.IsSame(body) && keptBack[number]) ||
                declinedOn[number].IsSame(current)) {
                ++group;
                continue;
            }
            TopoDS_Shape made;
            BRepTools_History step;
            Why declined;
            const LocalRemoval outcome =
                RemoveBlendLocallyChecked(current, *group, made, step, declined);
            if (outcome == LocalRemoval::Failed) {
                if (why != nullptr)
                    *why = GroupDeclined(*group, std::move(declined));
                return LocalRemoval::NotLocal;
            }
            if (outcome != LocalRemoval::Done) {
                declinedOn[number] = current;
                declinedFor[number] = std::move(declined);
                ++group;
                continue;
            }
            merged.Merge(step);
            current = made;
            numbers.erase(numbers.begin() + static_cast<long>(at));
            group = pending.erase(group);
            progress = true;
        }
    }
    if (!pending.empty()) {
        // Each group left, with what it last declined for (groups spared a try decline for what
        // the removal of them all found).
        if (why != nullptr) {
            *why = Reason::ReasonGroupsNotOffInTurn;
            for (size_t at = 0; at < pending.size(); ++at) {
                const size_t number = static_cast<size_t>(numbers[at]);
                why->Because(GroupDeclined(pending[at], declinedFor[number].empty()
                                                            ? Why(Reason::ReasonFaceNearRoom)
                                                            : declinedFor[number]));
            }
        }
        return LocalRemoval::NotLocal;
    }
    shape = current;
    history = merged;
    return LocalRemoval::Done;
}

}  // namespace hxr::engine
