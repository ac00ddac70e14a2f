#include "engine/ShellPartners.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace hxr::engine {
namespace {

constexpr double kDistanceTolerance = 1e-7;
constexpr double kAngleTolerance = 1e-9;

struct FaceFrame {
    GeomAbs_SurfaceType type = GeomAbs_OtherSurface;
    gp_Pnt point;    // a point of the face
    gp_Dir outward;  // the outward normal there
    gp_Ax1 axis;     // cylinder axis, or the sphere's centre as location
    double radius = 0.0;
};

bool FrameOf(const TopoDS_Face& face, FaceFrame& frame)
{
    BRepAdaptor_Surface surface(face, false);
    frame.type = surface.GetType();
    double u1, u2, v1, v2;
    BRepTools::UVBounds(face, u1, u2, v1, v2);
    BRepGProp_Face props(face);
    gp_Vec normal;
    props.Normal(0.5 * (u1 + u2), 0.5 * (v1 + v2), frame.point, normal);
    if (normal.Magnitude() < 1e-12)
        return false;
    frame.outward = gp_Dir(normal);
    if (frame.type == GeomAbs_Cylinder) {
        frame.axis = surface.Cylinder().Axis();
        frame.radius = surface.Cylinder().Radius();
    } else if (frame.type == GeomAbs_Sphere) {
        frame.axis = gp_Ax1(surface.Sphere().Location(), gp_Dir(0, 0, 1));
        frame.radius = surface.Sphere().Radius();
    } else if (frame.type != GeomAbs_Plane) {
        return false;
    }
    return true;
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
    TopLoc_Location location;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(other, location);
    if (surface.IsNull())
        return false;
    const gp_Trsf placed = location.Transformation();
    if (Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface)) {
        if (own.type != GeomAbs_Plane)
            return true;
        const gp_Dir normal = plane->Position().Direction().Transformed(placed);
        return std::abs(normal.Dot(own.outward)) < 1.0 - kQuickAngle;
    }
    if (Handle(Geom_CylindricalSurface) cylinder =
            Handle(Geom_CylindricalSurface)::DownCast(surface)) {
        if (own.type != GeomAbs_Cylinder)
            return true;
        const gp_Ax1 axis = cylinder->Axis().Transformed(placed);
        return !own.axis.IsParallel(axis, kQuickAngle) ||
               gp_Lin(own.axis).Distance(axis.Location()) > kQuickDistance;
    }
    if (Handle(Geom_SphericalSurface) sphere = Handle(Geom_SphericalSurface)::DownCast(surface)) {
        if (own.type != GeomAbs_Sphere)
            return true;
        return own.axis.Location().Distance(sphere->Location().Transformed(placed)) >
               kQuickDistance;
    }
    return !Handle(Geom_ConicalSurface)::DownCast(surface).IsNull() ||
           !Handle(Geom_ToroidalSurface)::DownCast(surface).IsNull();
}

// The keys the index sorts by, read the way CannotFace reads them.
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
    for (int i = 1; i <= m_faces.Extent(); ++i) {
        TopLoc_Location location;
        const Handle(Geom_Surface)& surface =
            BRep_Tool::Surface(TopoDS::Face(m_faces(i)), location);
        if (surface.IsNull()) {
            m_others.push_back(i);
            continue;
        }
        const gp_Trsf placed = location.Transformation();
        if (Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface)) {
            m_planes.push_back({PlaneKey(plane->Position().Direction().Transformed(placed)), i});
        } else if (Handle(Geom_CylindricalSurface) cylinder =
                       Handle(Geom_CylindricalSurface)::DownCast(surface)) {
            const gp_Ax1 axis = cylinder->Axis().Transformed(placed);
            m_cylinders.push_back({LineKey(axis), i});
            m_cylinderReach = std::max(m_cylinderReach, axis.Location().XYZ().Modulus());
        } else if (Handle(Geom_SphericalSurface) sphere =
                       Handle(Geom_SphericalSurface)::DownCast(surface)) {
            m_spheres.push_back({CentreKey(sphere->Location().Transformed(placed)), i});
        } else if (Handle(Geom_ConicalSurface)::DownCast(surface).IsNull() &&
                   Handle(Geom_ToroidalSurface)::DownCast(surface).IsNull()) {
            m_others.push_back(i);
        }
    }
    for (std::vector<Key>* keys : {&m_planes, &m_cylinders, &m_spheres})
        std::sort(keys->begin(), keys->end());
}

std::vector<int> ShellPartnerIndex::Candidates(int type, double key, double window) const
{
    std::vector<int> found = m_others;
    const std::vector<Key>* keys = type == GeomAbs_Plane      ? &m_planes
                                   : type == GeomAbs_Cylinder ? &m_cylinders
                                   : type == GeomAbs_Sphere   ? &m_spheres
                                                              : nullptr;
    if (keys) {
        auto from = std::lower_bound(keys->begin(), keys->end(), Key{key - window, 0});
        for (auto it = from; it != keys->end() && it->value <= key + window; ++it)
            found.push_back(it->index);
    }
    std::sort(found.begin(), found.end());
    return found;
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
    FaceFrame own;
    if (!FrameOf(TopoDS::Face(face), own))
        return false;
    const TopoDS_Shape& body = index.Body();
    const TopTools_IndexedMapOfShape& faces = index.Faces();
    const double key = own.type == GeomAbs_Plane      ? PlaneKey(own.outward)
                       : own.type == GeomAbs_Cylinder ? LineKey(own.axis)
                                                      : CentreKey(own.axis.Location());
    const double window =
        own.type == GeomAbs_Plane ? kPlaneWindow
        : own.type == GeomAbs_Cylinder
            ? LineWindow(std::max(index.CylinderReach(), own.axis.Location().XYZ().Modulus()))
            : kCentreWindow;
    // The limit and the classifier each cost a pass over the whole body; most faces have no
    // candidate across from them and need neither.
    std::optional<double> maxThickness;
    std::optional<BRepClass3d_SolidClassifier> classifier;
    double best = std::numeric_limits<double>::max();
    for (int i : index.Candidates(own.type, key, window)) {
        const TopoDS_Face& other = TopoDS::Face(faces(i));
        if (other.IsSame(face) || CannotFace(own, other))
            continue;
        FaceFrame frame;
        if (!FrameOf(other, frame))
            continue;
        const double wall = WallBetween(own, frame);
        if (wall <= kDistanceTolerance || wall > best + kDistanceTolerance)
            continue;
        if (!maxThickness)
            maxThickness = maxThicknessOf();
        if (wall > *maxThickness)
            continue;
        // Seen across the wall the faces overlap exactly when they come as close as the wall.
        BRepExtrema_DistShapeShape distance(face, other);
        if (!distance.IsDone() || distance.NbSolution() == 0 ||
            std::abs(distance.Value() - wall) > kDistanceTolerance) {
            continue;
        }
        // Half a wall behind the face lies material of the body.
        const gp_Pnt middle = own.point.Translated(gp_Vec(own.outward) * (-0.5 * wall));
        if (!classifier)
            classifier.emplace(body);
        classifier->Perform(middle, kDistanceTolerance);
        if (classifier->State() != TopAbs_IN)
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
