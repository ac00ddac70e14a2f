#include "engine/ShellPartners.h"

#include "engine/BoxGrid.h"
#include "engine/ShapeChecks.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_BSplineSurfaceToBezierSurface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColGeom_Array2OfBezierSurface.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace hxr::engine {

struct FaceFrame {
    GeomAbs_SurfaceType type = GeomAbs_OtherSurface;
    gp_Pnt point;    // a point of the face
    gp_Dir outward;  // the outward normal there
    gp_Ax1 axis;     // cylinder axis, or the sphere's centre as location
    double radius = 0.0;
    bool known = false;  // false when the face has no frame the search can use
};

namespace {

constexpr double kDistanceTolerance = 1e-7;
constexpr double kAngleTolerance = 1e-9;

bool FrameOf(const TopoDS_Face& face, FaceFrame& frame)
{
    BRepAdaptor_Surface surface(face, false);
    frame.type = surface.GetType();
    // Only these face one another across a wall; the others need no point read.
    if (frame.type != GeomAbs_Plane && frame.type != GeomAbs_Cylinder &&
        frame.type != GeomAbs_Sphere)
        return false;
    double u1, u2, v1, v2;
    BRepTools::UVBounds(face, u1, u2, v1, v2);
    // The surface's own derivatives, turned with the face: a plane, a cylinder or a sphere is
    // evaluated alike bounded or not, so the face's bounds (which walk every edge of a face
    // with many holes) are read once, for the point alone.
    gp_Vec du, dv;
    surface.D1(0.5 * (u1 + u2), 0.5 * (v1 + v2), frame.point, du, dv);
    gp_Vec normal = du.Crossed(dv);
    if (face.Orientation() == TopAbs_REVERSED)
        normal.Reverse();
    if (normal.Magnitude() < 1e-12)
        return false;
    frame.outward = gp_Dir(normal);
    if (frame.type == GeomAbs_Cylinder) {
        frame.axis = surface.Cylinder().Axis();
        frame.radius = surface.Cylinder().Radius();
    } else if (frame.type == GeomAbs_Sphere) {
        frame.axis = gp_Ax1(surface.Sphere().Location(), gp_Dir(0, 0, 1));
        frame.radius = surface.Sphere().Radius();
    }
    return true;
}

// What the surface alone tells of a face's frame: its kind, a plane's normal (either way, not
// yet outward), a cylinder's axis, a sphere's centre, each as FrameOf reads them. Enough for the
// quick test below, which turns most faces of a body away before a point of the face is read;
// false for a surface of another kind.
bool SurfaceFrameOf(const TopoDS_Face& face, FaceFrame& frame)
{
    TopLoc_Location location;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, location);
    if (surface.IsNull())
        return false;
    const gp_Trsf placed = location.Transformation();
    if (Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface)) {
        frame.type = GeomAbs_Plane;
        frame.outward = plane->Position().Direction().Transformed(placed);
    } else if (Handle(Geom_CylindricalSurface) cylinder =
                   Handle(Geom_CylindricalSurface)::DownCast(surface)) {
        frame.type = GeomAbs_Cylinder;
        frame.axis = cylinder->Axis().Transformed(placed);
        frame.radius = cylinder->Radius();
    } else if (Handle(Geom_SphericalSurface) sphere =
                   Handle(Geom_SphericalSurface)::DownCast(surface)) {
        frame.type = GeomAbs_Sphere;
        frame.axis = gp_Ax1(sphere->Location().Transformed(placed), gp_Dir(0, 0, 1));
        frame.radius = sphere->Radius();
    } else {
        return false;
    }
    return true;
}

// Whether a face lies on a cone or a torus, which face nothing across a wall: no full test.
bool OnConeOrTorus(const TopoDS_Face& face)
{
    TopLoc_Location location;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, location);
    return !Handle(Geom_ConicalSurface)::DownCast(surface).IsNull() ||
           !Handle(Geom_ToroidalSurface)::DownCast(surface).IsNull();
}

// Whether the outward normal at the point points away from the axis (or centre).
bool PointsAway(const FaceFrame& frame)
{
    gp_Vec radial(frame.axis.Location(), frame.point);
    if (frame.type == GeomAbs_Cylinder) {
        const gp_Vec along(frame.axis.Direction());
        radial -= along * radial.Dot(along);
    }
    return radial.Dot(gp_Vec(frame.outward)) > 0.0;
}

// The wall thickness between the two faces when `other` can face `face` across it; a
// negative value when it cannot.
double WallBetween(const FaceFrame& face, const FaceFrame& other)
{
    if (face.type != other.type)
        return -1.0;
    if (face.type == GeomAbs_Plane) {
        if (face.outward.Angle(other.outward) < M_PI - kAngleTolerance)
            return -1.0;
        return gp_Vec(other.point, face.point).Dot(gp_Vec(face.outward));
    }
    if (PointsAway(face) == PointsAway(other))
        return -1.0;
    if (face.type == GeomAbs_Cylinder) {
        if (!face.axis.IsParallel(other.axis, kAngleTolerance))
            return -1.0;
        const gp_Lin line(face.axis);
        if (line.Distance(other.axis.Location()) > kDistanceTolerance)
            return -1.0;
    } else if (face.axis.Location().Distance(other.axis.Location()) > kDistanceTolerance) {
        return -1.0;
    }
    // The material lies on the inner side of a face that points away from the axis.
    return PointsAway(face) ? face.radius - other.radius : other.radius - face.radius;
}

// The point across the wall from the frame's point, at the other face's surface: along the
// outward normal for a plane, radially to the other radius for a cylinder or a sphere. False
// when a point on the axis or at the centre has no radial direction.
bool AcrossFrom(const FaceFrame& face, const FaceFrame& other, double wall, gp_Pnt& across)
{
    if (face.type == GeomAbs_Plane) {
        across = face.point.Translated(gp_Vec(face.outward) * -wall);
        return true;
    }
    // Radially to the other radius: from the axis (a cylinder's) or the centre (a sphere's).
    gp_Vec radial(face.axis.Location(), face.point);
    gp_Pnt foot = face.axis.Location();
    if (face.type == GeomAbs_Cylinder) {
        const gp_Vec along(face.axis.Direction());
        foot.Translate(along * radial.Dot(along));
        radial -= along * radial.Dot(along);
    }
    if (radial.Magnitude() < kDistanceTolerance)
        return false;
    across = foot.Translated(radial.Normalized() * other.radius);
    return true;
}

// Whether the face's own point, carried straight across the wall, lands on the other face: a
// point at the wall's distance from it, which no two points of the faces come closer than.
bool SeenAcross(const FaceFrame& face, const FaceFrame& other, double wall,
                const TopoDS_Face& otherFace)
{
    gp_Pnt across;
    if (!AcrossFrom(face, other, wall, across))
        return false;
    BRepClass_FaceClassifier classifier(otherFace, across, kDistanceTolerance);
    return classifier.State() == TopAbs_IN;
}

// The face's parameter bounds, false where they are not finite or enclose nothing.
bool FiniteBounds(const TopoDS_Face& face, double& u1, double& u2, double& v1, double& v2)
{
    BRepTools::UVBounds(face, u1, u2, v1, v2);
    return !Precision::IsInfinite(u1) && !Precision::IsInfinite(u2) && !Precision::IsInfinite(v1) &&
           !Precision::IsInfinite(v2) && u1 < u2 && v1 < v2;
}

// Rows of points spread over the face's parameter bounds, coarse to fine: 2 x 2, 4 x 4, 8 x 8.
constexpr int kSpreadLevels = 3;

// Whether some point of the face, carried straight across the wall, lands on the other face, as
// SeenAcross asks of the face's own point: points spread over the face's bounds, coarse first,
// each kept only where a quick reading of both faces' outlines finds it inside both, and the
// first such confirmed by the same classifiers SeenAcross asks. Faces that overlap away from
// their own points (a disc within a ring) are shown so without measuring them; false leaves the
// question to the measure.
bool SeenAcrossSomewhere(const FaceFrame& own, const TopoDS_Face& face, const FaceFrame& other,
                         double wall, const TopoDS_Face& otherFace)
{
    double u1, u2, v1, v2;
    if (!FiniteBounds(face, u1, u2, v1, v2))
        return false;
    const BRepAdaptor_Surface surface(face, false), otherSurface(otherFace, false);
    if (otherSurface.GetType() != other.type)
        return false;
    const BRepTopAdaptor_FClass2d inOwn(face, kDistanceTolerance),
        inOther(otherFace, kDistanceTolerance);
    for (int level = 1, n = 2; level <= kSpreadLevels; ++level, n *= 2) {
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const gp_Pnt2d at(u1 + (i + 0.5) / n * (u2 - u1), v1 + (j + 0.5) / n * (v2 - v1));
                if (inOwn.Perform(at) != TopAbs_IN)
                    continue;
                FaceFrame moved = own;
                moved.point = surface.Value(at.X(), at.Y());
                gp_Pnt across;
                double u = 0.0, v = 0.0;
                if (!AcrossFrom(moved, other, wall, across) ||
                    !ElementaryParameters(otherSurface, across, u, v) ||
                    inOther.Perform(gp_Pnt2d(u, v)) != TopAbs_IN)
                    continue;
                if (BRepClass_FaceClassifier(face, at, kDistanceTolerance).State() == TopAbs_IN &&
                    SeenAcross(moved, other, wall, otherFace))
                    return true;
            }
        }
    }
    return false;
}

// Looser than the tolerances of WallBetween, so that the quick test below never turns away a
// face that the full test would take.
constexpr double kQuickAngle = 1e-6;
constexpr double kQuickDistance = 1e-5;

// Whether the face's own surface shows at a glance that it cannot face `own` across a wall:
// another kind of elementary surface, a plane not parallel to a plane, a cylinder on another
// axis, a sphere about another centre. Read from the surface alone, without the face's
// bounds or a point on it, so that the faces of a large body are passed over cheaply; any
// surface it does not know goes on to the full test.
bool CannotFace(const FaceFrame& own, const TopoDS_Face& other)
{
    FaceFrame read;
    if (!SurfaceFrameOf(other, read))
        return OnConeOrTorus(other);
    if (read.type != own.type)
        return true;
    if (read.type == GeomAbs_Plane)
        return std::abs(read.outward.Dot(own.outward)) < 1.0 - kQuickAngle;
    if (read.type == GeomAbs_Cylinder)
        return !own.axis.IsParallel(read.axis, kQuickAngle) ||
               gp_Lin(own.axis).Distance(read.axis.Location()) > kQuickDistance;
    return own.axis.Location().Distance(read.axis.Location()) > kQuickDistance;
}

// Whether a plane face shows from its surface alone that it cannot face the framed plane `own`
// across a wall: its outward normal, read as the face's frame reads it (the derivatives of the
// placed surface crossed, turned for a reversed face), is clearly not opposite. The margin lies
// far above the rounding by which the two readings differ and below the angle WallBetween
// allows, so no face turned away here would be taken there, and the face's point is not read.
bool PlaneTurnedAway(const FaceFrame& own, const TopoDS_Face& other)
{
    if (own.type != GeomAbs_Plane)
        return false;
    TopLoc_Location location;
    Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(other, location));
    const gp_Trsf placed = location.Transformation();
    // A placement that mirrors or scales reads its derivatives otherwise: left to the full test.
    if (plane.IsNull() || placed.IsNegative() || std::abs(placed.ScaleFactor() - 1.0) > 1e-12)
        return false;
    const gp_Ax3& position = plane->Position();
    gp_Vec normal = gp_Vec(position.XDirection().Transformed(placed))
                        .Crossed(gp_Vec(position.YDirection().Transformed(placed)));
    if (normal.Magnitude() < 1e-12)
        return false;
    if (other.Orientation() == TopAbs_REVERSED)
        normal.Reverse();
    return gp_Dir(normal).Angle(own.outward) < M_PI - 10 * kAngleTolerance;
}

// The keys the index sorts by, from the surface frame CannotFace reads too.
double PlaneKey(const gp_Dir& normal) { return std::abs(normal.Z()); }
double LineKey(const gp_Ax1& axis)
{
    const gp_XYZ point = axis.Location().XYZ(), along = axis.Direction().XYZ();
    return point.X() - point.Dot(along) * along.X();
}
double CentreKey(const gp_Pnt& centre) { return centre.X(); }

// How far the keys of two faces that pass the quick test can lie apart. Planes whose normals
// are within the quick angle of parallel differ in |n.z| by at most sqrt(2 kQuickAngle);
// the points nearest the origin of two lines within kQuickDistance and kQuickAngle of each
// other differ by at most 2 kQuickDistance + 2 kQuickAngle |p|, p a point of the other line;
// centres by kQuickDistance. Each window is ten times that or more.
constexpr double kPlaneWindow = 2e-2;
double LineWindow(double reach) { return 1e-4 + 2e-5 * reach; }
constexpr double kCentreWindow = 1e-4;

}  // namespace

ShellPartnerIndex::ShellPartnerIndex(const TopoDS_Shape& body) : m_body(body)
{
    TopExp::MapShapes(body, TopAbs_FACE, m_faces);
    m_kinds.assign(m_faces.Extent() + 1, -1);
    m_keys.assign(m_faces.Extent() + 1, 0.0);
    const auto keep = [this](std::vector<Key>& list, int type, double key, int i) {
        list.push_back({key, i});
        m_kinds[i] = type;
        m_keys[i] = key;
    };
    for (int i = 1; i <= m_faces.Extent(); ++i) {
        const TopoDS_Face& face = TopoDS::Face(m_faces(i));
        FaceFrame read;
        if (!SurfaceFrameOf(face, read)) {
            if (!OnConeOrTorus(face)) {
                m_others.push_back(i);
                m_kinds[i] = GeomAbs_OtherSurface;
            }
        } else if (read.type == GeomAbs_Plane) {
            keep(m_planes, GeomAbs_Plane, PlaneKey(read.outward), i);
        } else if (read.type == GeomAbs_Cylinder) {
            keep(m_cylinders, GeomAbs_Cylinder, LineKey(read.axis), i);
            m_cylinderReach = std::max(m_cylinderReach, read.axis.Location().XYZ().Modulus());
        } else {
            keep(m_spheres, GeomAbs_Sphere, CentreKey(read.axis.Location()), i);
        }
    }
    for (std::vector<Key>* keys : {&m_planes, &m_cylinders, &m_spheres})
        std::sort(keys->begin(), keys->end());
}

const std::vector<ShellPartnerIndex::Key>* ShellPartnerIndex::KeysOf(int type) const
{
    return type == GeomAbs_Plane      ? &m_planes
           : type == GeomAbs_Cylinder ? &m_cylinders
           : type == GeomAbs_Sphere   ? &m_spheres
                                      : nullptr;
}

std::vector<int> ShellPartnerIndex::Candidates(int type, double key, double window) const
{
    std::vector<int> found = m_others;
    if (const std::vector<Key>* keys = KeysOf(type)) {
        auto from = std::lower_bound(keys->begin(), keys->end(), Key{key - window, 0});
        for (auto it = from; it != keys->end() && it->value <= key + window; ++it)
            found.push_back(it->index);
    }
    std::sort(found.begin(), found.end());
    return found;
}

namespace {

// Below this many, the candidates of a window are searched without looking at boxes.
constexpr size_t kShortWindow = 16;

// A box holding the face, without a gap: the gap a box keeps is not added to by an
// enlargement, only replaced by a larger one.
Bnd_Box Grown(const Bnd_Box& box, double reach)
{
    if (box.IsVoid())
        return box;
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    Bnd_Box exact;
    exact.Update(x0 - reach, y0 - reach, z0 - reach, x1 + reach, y1 + reach, z1 + reach);
    return exact;
}

// The box the library gives a face from its geometry, with the gap its tolerances keep.
Bnd_Box GeometryBoxOf(const TopoDS_Shape& face)
{
    Bnd_Box box;
    BRepBndLib::Add(face, box, /*useTriangulation=*/false);
    return box;
}

Bnd_Box BoxOf(const TopoDS_Shape& face, double reach) { return Grown(GeometryBoxOf(face), reach); }

// Whether the segment meets the box: the part of the segment's line inside each slab of the box
// overlaps the others and [0, 1].
bool SegmentMeetsBox(const gp_Pnt& from, const gp_Pnt& to, const Bnd_Box& box)
{
    if (box.IsVoid())
        return false;
    double low[3], high[3];
    box.Get(low[0], low[1], low[2], high[0], high[1], high[2]);
    const double start[3] = {from.X(), from.Y(), from.Z()};
    const double along[3] = {to.X() - from.X(), to.Y() - from.Y(), to.Z() - from.Z()};
    double enter = 0.0, leave = 1.0;
    for (int k = 0; k < 3; ++k) {
        if (along[k] == 0.0) {
            if (start[k] < low[k] || start[k] > high[k])
                return false;
            continue;
        }
        double a = (low[k] - start[k]) / along[k], b = (high[k] - start[k]) / along[k];
        if (a > b)
            std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
        if (enter > leave)
            return false;
    }
    return true;
}

// Halvings of a patch near the segment before the exact measure is left to decide.
constexpr int kPatchHalvings = 6;
// Patches looked at in all, past which the exact measure decides.
constexpr int kPatchBudget = 512;

// Whether every point of the patch lies farther than `gap` from the segment: each piece of a
// Bezier patch lies in the hull of its poles (its weights are positive), so a piece whose poles'
// box, grown by the gap, the segment misses is clear; a piece it meets is halved both ways until
// its pieces are clear, or it is left undecided (false).
bool PatchClearOf(const Handle(Geom_BezierSurface) & patch, const gp_Pnt& from, const gp_Pnt& to,
                  double gap, int halvings, int& budget)
{
    if (--budget < 0)
        return false;
    Bnd_Box box;
    const TColgp_Array2OfPnt& poles = patch->Poles();
    for (int i = poles.LowerRow(); i <= poles.UpperRow(); ++i)
        for (int j = poles.LowerCol(); j <= poles.UpperCol(); ++j)
            box.Add(poles(i, j));
    if (!SegmentMeetsBox(from, to, Grown(box, gap)))
        return true;
    if (halvings == 0)
        return false;
    for (const auto& [u1, u2] : {std::make_pair(0.0, 0.5), std::make_pair(0.5, 1.0)})
        for (const auto& [v1, v2] : {std::make_pair(0.0, 0.5), std::make_pair(0.5, 1.0)}) {
            Handle(Geom_BezierSurface) piece = Handle(Geom_BezierSurface)::DownCast(patch->Copy());
            piece->Segment(u1, u2, v1, v2);
            if (!PatchClearOf(piece, from, to, gap, halvings - 1, budget))
                return false;
        }
    return true;
}

// Whether the face is shown, without measuring, to stay farther than the clearance from the
// segment: its surface over the face's parameter bounds, written exactly as Bezier patches (a
// spline, or an elementary surface in its rational form), kept clear of the segment by more than
// the clearance and the tolerances by which the face's edges and vertices may lie off it. False
// when that is not shown, or the surface is of another kind (an offset, a swept curve), for which
// only the measure answers.
bool FaceSurfaceClearOf(const TopoDS_Face& face, const gp_Pnt& from, const gp_Pnt& to,
                        double clearance)
{
    TopLoc_Location location;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, location);
    if (surface.IsNull())
        return false;
    const GeomAbs_SurfaceType type = GeomAdaptor_Surface(surface).GetType();
    if (type != GeomAbs_BSplineSurface && type != GeomAbs_BezierSurface &&
        type != GeomAbs_Cylinder && type != GeomAbs_Cone && type != GeomAbs_Sphere &&
        type != GeomAbs_Torus)
        return false;
    double u1, u2, v1, v2;
    if (!FiniteBounds(face, u1, u2, v1, v2))
        return false;
    // The face's geometry lies off its surface by at most its tolerances: an edge's curve by the
    // edge's, a vertex by its own beyond that.
    const double gap = clearance + BRep_Tool::Tolerance(face) +
                       BRep_Tool::MaxTolerance(face, TopAbs_EDGE) +
                       BRep_Tool::MaxTolerance(face, TopAbs_VERTEX) + 10 * kDistanceTolerance;
    // The segment is carried into the surface's own placement rather than the surface out of it,
    // which keeps distances only where the placement does not scale.
    const gp_Trsf placed = location.Transformation();
    if (std::abs(std::abs(placed.ScaleFactor()) - 1.0) > Precision::Confusion())
        return false;
    const gp_Trsf back = placed.Inverted();
    const gp_Pnt start = from.Transformed(back), end = to.Transformed(back);
    try {
        Handle(Geom_BSplineSurface) spline;
        if (type == GeomAbs_BSplineSurface) {
            spline = Handle(Geom_BSplineSurface)::DownCast(surface->Copy());
            if (spline.IsNull())
                return false;
            // A face's bounds may pass its surface's ends by their rounding; the surface has no
            // points beyond them.
            double su1, su2, sv1, sv2;
            spline->Bounds(su1, su2, sv1, sv2);
            if (!spline->IsUPeriodic()) {
                u1 = std::max(u1, su1);
                u2 = std::min(u2, su2);
            }
            if (!spline->IsVPeriodic()) {
                v1 = std::max(v1, sv1);
                v2 = std::min(v2, sv2);
            }
            if (!(u1 < u2) || !(v1 < v2))
                return false;
            spline->Segment(u1, u2, v1, v2);
        } else {
            spline = GeomConvert::SurfaceToBSplineSurface(
                new Geom_RectangularTrimmedSurface(surface, u1, u2, v1, v2));
        }
        if (spline.IsNull())
            return false;
        GeomConvert_BSplineSurfaceToBezierSurface split(spline);
        TColGeom_Array2OfBezierSurface patches(1, split.NbUPatches(), 1, split.NbVPatches());
        split.Patches(patches);
        int budget = kPatchBudget;
        for (int i = patches.LowerRow(); i <= patches.UpperRow(); ++i)
            for (int j = patches.LowerCol(); j <= patches.UpperCol(); ++j)
                if (!PatchClearOf(patches(i, j), start, end, gap, kPatchHalvings, budget))
                    return false;
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}

}  // namespace

// The faces' boxes on a grid, made when first asked; a face's position there is its index less
// one.
BoxGrid& ShellPartnerIndex::Grid() const
{
    if (!m_boxes) {
        m_geometryBoxes.clear();
        m_geometryBoxes.reserve(m_faces.Extent());
        std::vector<Bnd_Box> boxes;
        boxes.reserve(m_faces.Extent());
        for (int i = 1; i <= m_faces.Extent(); ++i) {
            m_geometryBoxes.push_back(GeometryBoxOf(m_faces(i)));
            boxes.push_back(Grown(m_geometryBoxes.back(), 0.0));
        }
        m_boxes = std::make_unique<BoxGrid>(std::move(boxes));
    }
    return *m_boxes;
}

std::vector<int> ShellPartnerIndex::FacesNear(const Bnd_Box& box) const
{
    std::vector<int> found = Grid().Near(box);
    for (int& i : found)
        ++i;
    return found;
}

std::vector<int> ShellPartnerIndex::CandidatesNear(int type, double key, double window,
                                                   const TopoDS_Shape& face,
                                                   const std::function<double()>& reachOf) const
{
    const std::vector<Key>* keys = KeysOf(type);
    size_t inWindow = m_others.size();
    if (keys)
        inWindow += std::upper_bound(keys->begin(), keys->end(), Key{key + window, 0}) -
                    std::lower_bound(keys->begin(), keys->end(), Key{key - window, 0});
    if (inWindow <= kShortWindow)
        return Candidates(type, key, window);
    // A face whose box is farther than the reach is farther from the face than any wall the
    // search takes.
    const double reach = reachOf();
    const int self = m_faces.FindIndex(face);
    const Bnd_Box near = self > 0 ? Grown(Grid().Box(self - 1), reach + 10 * kDistanceTolerance)
                                  : BoxOf(face, reach + 10 * kDistanceTolerance);
    if (near.IsVoid() || !(reach < 1e100))
        return Candidates(type, key, window);
    std::vector<int> found = FacesNear(near);
    found.erase(std::remove_if(found.begin(), found.end(),
                               [&](int i) {
                                   return m_kinds[i] != GeomAbs_OtherSurface &&
                                          (m_kinds[i] != type || m_keys[i] < key - window ||
                                           m_keys[i] > key + window);
                               }),
                found.end());
    return found;
}

ShellPartnerIndex::~ShellPartnerIndex() = default;

const Bnd_Box& ShellPartnerIndex::BoxOfFace(int i) const { return Grid().Box(i - 1); }

const Bnd_Box& ShellPartnerIndex::GeometryBoxOfFace(int i) const
{
    Grid();
    return m_geometryBoxes[i - 1];
}

void ShellPartnerIndex::Inherit(const ShellPartnerIndex& earlier,
                                const std::function<const Bnd_Box*(const TopoDS_Shape&)>& boxed)
{
    if (m_boxes || !m_frames.empty())
        return;
    std::vector<Bnd_Box> boxes, geometryBoxes;
    if (earlier.m_boxes) {
        boxes.reserve(m_faces.Extent());
        geometryBoxes.reserve(m_faces.Extent());
    }
    m_frames.resize(m_faces.Extent() + 1);
    for (int i = 1; i <= m_faces.Extent(); ++i) {
        const TopoDS_Shape& face = m_faces(i);
        const int before = earlier.m_faces.FindIndex(face);
        // A box is the face's wherever it faces; a frame's outward normal is not.
        if (before > 0 && static_cast<size_t>(before) < earlier.m_frames.size() &&
            earlier.m_frames[before] && earlier.m_faces(before).IsEqual(face))
            m_frames[i] = earlier.m_frames[before];
        if (earlier.m_boxes) {
            const Bnd_Box* made = before > 0 || !boxed ? nullptr : boxed(face);
            geometryBoxes.push_back(before > 0 ? earlier.m_geometryBoxes[before - 1]
                                    : made     ? *made
                                               : GeometryBoxOf(face));
            boxes.push_back(Grown(geometryBoxes.back(), 0.0));
        }
    }
    if (earlier.m_boxes) {
        m_boxes = std::make_unique<BoxGrid>(std::move(boxes));
        m_geometryBoxes = std::move(geometryBoxes);
    }
}

const FaceFrame& ShellPartnerIndex::FrameOfFace(int i) const
{
    if (m_frames.empty())
        m_frames.resize(m_faces.Extent() + 1);
    if (!m_frames[i]) {
        auto frame = std::make_shared<FaceFrame>();
        frame->known = FrameOf(TopoDS::Face(m_faces(i)), *frame);
        m_frames[i] = std::move(frame);
    }
    return *m_frames[i];
}

bool ShellPartnerIndex::ClearOfOtherFaces(const TopoDS_Shape& face, const gp_Pnt& from,
                                          const gp_Pnt& to, double clearance) const
{
    Bnd_Box box;
    box.Add(from);
    box.Add(to);
    const Bnd_Box near = Grown(box, 2 * clearance);
    std::optional<TopoDS_Shape> segment;
    for (int i : FacesNear(near)) {
        const TopoDS_Face& other = TopoDS::Face(m_faces(i));
        if (other.IsSame(face))
            continue;
        TopLoc_Location location;
        const Handle(Geom_Surface)& surface = BRep_Tool::Surface(other, location);
        if (Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface)) {
            const gp_Pln placed = plane->Pln().Transformed(location.Transformation());
            const gp_Vec normal(placed.Axis().Direction());
            const double a = gp_Vec(placed.Location(), from).Dot(normal),
                         b = gp_Vec(placed.Location(), to).Dot(normal);
            if ((a > 0) == (b > 0) && std::min(std::abs(a), std::abs(b)) > clearance)
                continue;
        }
        // Most faces near the segment are far from it where it runs; only a face that comes near
        // enough to be in doubt is measured.
        if (FaceSurfaceClearOf(other, from, to, clearance))
            continue;
        if (!segment)
            segment = BRepBuilderAPI_MakeEdge(from, to).Shape();
        BRepExtrema_DistShapeShape distance(*segment, other);
        if (!distance.IsDone() || distance.NbSolution() == 0 || distance.Value() <= clearance)
            return false;
    }
    return true;
}

TopAbs_State ShellPartnerIndex::Classify(const gp_Pnt& point, double tolerance) const
{
    if (!m_classifier)
        m_classifier = std::make_unique<BRepClass3d_SolidClassifier>(m_body);
    m_classifier->Perform(point, tolerance);
    return m_classifier->State();
}

bool FindShellPartners(const TopoDS_Shape& body, const TopoDS_Shape& face, double maxThickness,
                       std::vector<TopoDS_Shape>& partners, double& thickness)
{
    return FindShellPartners(
        body, face, [maxThickness] { return maxThickness; }, partners, thickness);
}

bool FindShellPartners(const TopoDS_Shape& body, const TopoDS_Shape& face,
                       const std::function<double()>& maxThicknessOf,
                       std::vector<TopoDS_Shape>& partners, double& thickness)
{
    return FindShellPartners(ShellPartnerIndex(body), face, maxThicknessOf, partners, thickness);
}

bool FindShellPartners(const ShellPartnerIndex& index, const TopoDS_Shape& face,
                       const std::function<double()>& maxThicknessOf,
                       std::vector<TopoDS_Shape>& partners, double& thickness)
{
    partners.clear();
    thickness = 0.0;
    if (face.IsNull() || face.ShapeType() != TopAbs_FACE)
        return false;
    // A face of the indexed body is read as the index keeps it.
    const TopTools_IndexedMapOfShape& faces = index.Faces();
    const int self = faces.FindIndex(face);
    const bool indexed = self > 0 && faces(self).IsEqual(face);
    // Many faces of a body have no face across from them that the quick test lets through: for
    // those the surface alone answers, and the face's own point is read only once some candidate
    // passes. The quick test's tolerances are far looser than the full test's, so the rounding by
    // which the surface's reading and the point's may differ turns away no face that the full
    // test would take.
    FaceFrame own;
    bool framed = !indexed || !SurfaceFrameOf(TopoDS::Face(face), own);
    if (framed) {
        if (indexed)
            own = index.FrameOfFace(self);
        else
            own.known = FrameOf(TopoDS::Face(face), own);
        if (!own.known)
            return false;
    }
    const double key = own.type == GeomAbs_Plane      ? PlaneKey(own.outward)
                       : own.type == GeomAbs_Cylinder ? LineKey(own.axis)
                                                      : CentreKey(own.axis.Location());
    const double window =
        own.type == GeomAbs_Plane ? kPlaneWindow
        : own.type == GeomAbs_Cylinder
            ? LineWindow(std::max(index.CylinderReach(), own.axis.Location().XYZ().Modulus()))
            : kCentreWindow;
    // The limit costs a pass over the whole body; most faces have no candidate across from
    // them and need it only when their window is long.
    std::optional<double> maxThickness;
    const auto limit = [&] {
        if (!maxThickness)
            maxThickness = maxThicknessOf();
        return *maxThickness;
    };
    const std::vector<int> candidates = index.CandidatesNear(own.type, key, window, face, limit);
    double best = std::numeric_limits<double>::max();
    std::optional<Bnd_Box> ownBox;
    for (int i : candidates) {
        const TopoDS_Face& other = TopoDS::Face(faces(i));
        if (other.IsSame(face) || CannotFace(own, other))
            continue;
        if (!framed) {
            own = index.FrameOfFace(self);
            framed = true;
            if (!own.known)
                return false;
        }
        if (PlaneTurnedAway(own, other))
            continue;
        const FaceFrame& frame = index.FrameOfFace(i);
        if (!frame.known)
            continue;
        const double wall = WallBetween(own, frame);
        if (wall <= kDistanceTolerance || wall > best + kDistanceTolerance)
            continue;
        if (wall > limit())
            continue;
        // Faces whose boxes lie farther apart than the wall come no closer than the boxes: no
        // point of either seen across lands on the other, and they are not the wall apart. Asked
        // only of boxes the index holds already, which a search after a change may not.
        if (index.HasBoxes()) {
            if (!ownBox)
                ownBox = indexed ? index.BoxOfFace(self) : BoxOf(face, 0.0);
            const Bnd_Box& otherBox = index.BoxOfFace(i);
            if (!ownBox->IsVoid() && !otherBox.IsVoid() &&
                ownBox->Distance(otherBox) > wall + 10 * kDistanceTolerance)
                continue;
        }
        // Seen across the wall the faces overlap exactly when they come as close as the wall; no
        // two points of them come closer. Either face's own point seen on the other shows that at
        // once, else a point spread over the face; only faces that overlap in none of those
        // points, or not at all, are measured.
        if (!SeenAcross(own, frame, wall, other) &&
            !SeenAcross(frame, own, wall, TopoDS::Face(face)) &&
            !SeenAcrossSomewhere(own, TopoDS::Face(face), frame, wall, other)) {
            BRepExtrema_DistShapeShape distance(face, other);
            if (!distance.IsDone() || distance.NbSolution() == 0 ||
                std::abs(distance.Value() - wall) > kDistanceTolerance) {
                continue;
            }
        }
        // Half a wall behind the face lies material of the body.
        // A point reached from the face's own point, going against its outward normal, without
        // coming near another face is in the material the face bounds; only a path that meets
        // another face needs the whole body's classifier.
        const gp_Pnt middle = own.point.Translated(gp_Vec(own.outward) * (-0.5 * wall));
        if (!index.ClearOfOtherFaces(face, own.point, middle, 10 * kDistanceTolerance) &&
            index.Classify(middle, kDistanceTolerance) != TopAbs_IN)
            continue;
        if (wall < best - kDistanceTolerance) {
            partners.clear();
            best = wall;
        }
        partners.push_back(other);
    }
    if (partners.empty())
        return false;
    thickness = best;
    return true;
}

bool FindShellSides(const TopoDS_Shape& body, const TopoDS_Shape& face, double maxThickness,
                    std::vector<TopoDS_Shape>& sameSide, std::vector<TopoDS_Shape>& oppositeSide,
                    double& thickness)
{
    sameSide.clear();
    const ShellPartnerIndex index(body);
    const std::function<double()> limit = [maxThickness] { return maxThickness; };
    if (!FindShellPartners(index, face, limit, oppositeSide, thickness))
        return false;
    TopTools_IndexedMapOfShape same;
    for (const TopoDS_Shape& partner : oppositeSide) {
        std::vector<TopoDS_Shape> across;
        double wall = 0.0;
        if (!FindShellPartners(index, partner, limit, across, wall))
            continue;
        for (const TopoDS_Shape& s : across)
            same.Add(s);
    }
    same.Add(face);
    const TopTools_IndexedMapOfShape& faces = index.Faces();
    for (int i = 1; i <= faces.Extent(); ++i) {
        if (same.Contains(faces(i)))
            sameSide.push_back(faces(i));
    }
    return true;
}

}  // namespace hxr::engine
