// Small measures of shapes (volumes, areas, extents, lowest points, normals, parameters) and
// whether shapes belong to a body.
#include "engine/ShapeChecks.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepGProp_Domain.hxx>
#include <BRepGProp_Face.hxx>
#include <BRepGProp_Vinert.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <ElCLib.hxx>
#include <ElSLib.hxx>
#include <GProp_GProps.hxx>
#include <Precision.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace hxr::engine {

// Sums the volume of each solid the explorer meets, so a sheet or a shape with no solid gives 0. A
// solid reached by more than one path is measured again each time.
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
    // The face and its domain are read from the same face, so the integration runs over the region
    // its wires bound.
    BRepGProp_Face surface(TopoDS::Face(face));
    BRepGProp_Domain domain(TopoDS::Face(face));
    // The apex is passed both as the cone's point and as the point the result is measured from, so
    // Mass is the signed volume of the cone from the apex to the face.
    BRepGProp_Vinert cone(surface, domain, apex, apex);
    return cone.Mass();
}

bool LowestAlong(const TopoDS_Shape& shape, const gp_Dir& direction, double& lowest)
{
    // Stays infinite when nothing is taken, which makes the function return false for an empty
    // shape.
    lowest = std::numeric_limits<double>::infinity();
    const gp_XYZ n = direction.XYZ();
    const auto take = [&](const gp_Pnt& point) { lowest = std::min(lowest, point.XYZ().Dot(n)); };
    // Distinct vertices, edges and faces are mapped, so a sub-shape shared by several faces is
    // measured once.
    TopTools_IndexedMapOfShape vertices, edges, faces;
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    for (int i = 1; i <= vertices.Extent(); ++i)
        take(BRep_Tool::Pnt(TopoDS::Vertex(vertices(i))));
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges(i));
        // A degenerated edge has no extent beyond its vertex, which is already taken.
        if (BRep_Tool::Degenerated(edge))
            continue;
        const BRepAdaptor_Curve curve(edge);
        // A circle or ellipse c + a cos t X + b sin t Y is lowest where (cos t, sin t) runs
        // against (a n.X, b n.Y).
        double a = 0.0, b = 0.0;
        gp_Ax2 frame;
        if (curve.GetType() == GeomAbs_Line) {
            // A segment of a line is lowest at one of its ends, so its vertices already hold the
            // answer.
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
        // InPeriod puts t in [first, first + 2π). Example: a circle of radius 2 with n along X
        // gives x = 2 and y = 0, so atan2(-0, -2) = π, and the point c - 2X reaches c·n - 2.
        const double t = ElCLib::InPeriod(std::atan2(-y, -x), first, first + 2.0 * M_PI);
        // Past LastParameter the lowest point lies outside the edge's range, so the edge's lowest
        // point is one of its end vertices.
        if (t <= curve.LastParameter())
            take(curve.Value(t));
    }
    for (int i = 1; i <= faces.Extent(); ++i) {
        const TopoDS_Face& face = TopoDS::Face(faces(i));
        // The false leaves the adaptor unrestricted to the face's parameter bounds, since only its
        // type and elementary surface are read.
        const BRepAdaptor_Surface surface(face, false);
        gp_Pnt point;
        if (surface.GetType() == GeomAbs_Plane || surface.GetType() == GeomAbs_Cylinder ||
            surface.GetType() == GeomAbs_Cone) {
            continue;
        } else if (surface.GetType() == GeomAbs_Sphere) {
            const gp_Sphere sphere = surface.Sphere();
            // The sphere's centre stepped back one radius along the direction.
            point = sphere.Location().Translated(-sphere.Radius() * gp_Vec(direction));
        } else if (surface.GetType() == GeomAbs_Torus) {
            // Lowest round the axis where the direction's part across the axis points, and
            // round the tube where (cos v, sin v) runs along (that part's size, -n.Z).
            const gp_Torus torus = surface.Torus();
            const gp_Ax3& frame = torus.Position();
            const double x = n.Dot(frame.XDirection().XYZ()), y = n.Dot(frame.YDirection().XYZ()),
                         z = n.Dot(frame.Direction().XYZ()), across = std::hypot(x, y);
            // With no part across the axis, every u is equally low, so 0 is taken.
            const double u = across <= Precision::Confusion() ? 0.0 : std::atan2(-y, -x);
            // With across = |x cos u + y sin u| at the chosen u, the height is -(R + r cos
            // v)·across + r z sin v, least where (cos v, sin v) runs along (across, -z). Example:
            // n along the axis gives v = -π/2, the underside of the tube.
            point = ElSLib::TorusValue(u, std::atan2(-z, across), frame, torus.MajorRadius(),
                                       torus.MinorRadius());
        } else {
            return false;
        }
        // A surface's lowest point counts only where it lies in or on the face. Outside the face,
        // the edges and vertices already hold the least value.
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
    // Flips when the frame's handedness and the face's orientation disagree. A direct frame on a
    // forward face keeps the axis, and a direct frame on a reversed face flips it. An indirect
    // frame on a forward face flips it, and an indirect frame on a reversed face keeps it.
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
    // An empty box has no corners to read, so it counts as 0.
    if (box.IsVoid())
        return 0.0;
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    return std::min({x1 - x0, y1 - y0, z1 - z0});
}

int CountOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    // The map ignores orientation, so a sub-shape met with both orientations counts once.
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, type, map);
    return map.Extent();
}

bool ContainsSubShape(const TopoDS_Shape& body, const TopoDS_Shape& sub)
{
    // Both are tested for null before ShapeType is read, and a null sub-shape is never contained.
    if (sub.IsNull() || body.IsNull())
        return false;
    for (TopExp_Explorer it(body, sub.ShapeType()); it.More(); it.Next()) {
        // IsSame compares the underlying shape and location but not orientation.
        if (it.Current().IsSame(sub))
            return true;
    }
    return false;
}

bool AllFacesOfBody(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces, Why& detail)
{
    if (faces.empty()) {
        detail = Reason::ReasonNoFacesGiven;
        return false;
    }
    // Past 16 faces, one map of the body's faces answers each lookup directly. Below that,
    // repeated scans of the short list are cheaper than building the map.
    if (faces.size() > 16) {
        TopTools_IndexedMapOfShape map;
        TopExp::MapShapes(body, TopAbs_FACE, map);
        for (const TopoDS_Shape& face : faces) {
            if (face.IsNull() || face.ShapeType() != TopAbs_FACE || !map.Contains(face)) {
                detail = Reason::ReasonNotAFaceOfBody;
                return false;
            }
        }
        return true;
    }
    // A few faces: one walk over the body's faces that stops once every given face is met,
    // without a map of all of them (a move of one face of a large body asks this of one face).
    std::vector<TopoDS_Shape> missing;
    for (const TopoDS_Shape& face : faces) {
        // Null shapes and shapes that are not faces fail at once, before the body is walked.
        if (face.IsNull() || face.ShapeType() != TopAbs_FACE) {
            detail = Reason::ReasonNotAFaceOfBody;
            return false;
        }
        missing.push_back(face);
    }
    for (TopExp_Explorer it(body, TopAbs_FACE); it.More() && !missing.empty(); it.Next()) {
        // Every copy of a met face leaves the list at once, so duplicates in the given list do no
        // harm. Example: three faces of a body of 1000 stop the walk at the last of the three to
        // be met.
        missing.erase(
            std::remove_if(missing.begin(), missing.end(),
                           [&](const TopoDS_Shape& face) { return face.IsSame(it.Current()); }),
            missing.end());
    }
    // Any face left was never met in the body.
    if (!missing.empty()) {
        detail = Reason::ReasonNotAFaceOfBody;
        return false;
    }
    return true;
}

}  // namespace hxr::engine
