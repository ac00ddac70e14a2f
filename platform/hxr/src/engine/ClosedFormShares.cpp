// What a face adds to a volume, and its area, in closed form on planes, cylinders and tori; a
// solid's volume summed from its faces' shares.
#include "engine/ShapeChecks.h"

#include "engine/ShapeCheckParts.h"

#include <BRep_Tool.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Circ2d.hxx>

#include <algorithm>
#include <cmath>
#include <utility>

namespace hxr::engine {

namespace {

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

}  // namespace hxr::engine
