/*
 * Answers where points lie on curves and surfaces, using closed forms for lines, circles and the
 * elementary surfaces and the library's projections for anything else. Projections onto other
 * surfaces go through ProjectionOnto, which keeps up to four set-up projections per thread in a
 * ring reused in turn. HoldKeptProjections and DropKeptProjections count the holders, and the last
 * drop empties the ring. DistanceAndGradient and the Newton settling of SettleOn feed Measure,
 * which follows a Probe. An elementary surface is measured directly. A spline surface is measured
 * by settling from the probe's last parameters, which are replaced only when the new point is
 * accepted.
 */
#include "engine/PointProjection.h"

#include "SessionStores.h"
#include "engine/MeetTolerances.h"

#include <ElCLib.hxx>
#include <ElSLib.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomLib.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_Surface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Precision.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>
#include <gp_XYZ.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace hxr::engine {

namespace {

// Projections of points onto surfaces that are no elementary ones, each set up once per surface:
// the vertices of a change ask about the same few surfaces again and again, and on a spline
// surface laying out the sampling grid a projection starts from is most of its cost. The grid
// depends on the surface alone, so a projection made with a grid laid out before finds what a
// fresh one would. The last few surfaces are kept per thread, as the calls are, for as long as a
// modification lives there: a grid can take megabytes.
struct KeptProjections {
    // One slot of the ring. The held handle keeps its surface alive, so no surface made later can
    // share its address and be matched by handle equality to a projection set up for another.
    struct Kept {
        Handle(Geom_Surface) surface;
        std::unique_ptr<GeomAPI_ProjectPointOnSurf> projection;
    };
    // Four slots, filled and overwritten in turn.
    std::array<Kept, 4> kept;
    // Counts every slot taken; its value modulo the ring's size is the next slot to overwrite, so
    // the slot set up longest ago goes first.
    size_t next = 0;
    // Holders counted by HoldKeptProjections and DropKeptProjections; the ring is emptied when
    // this falls back to zero.
    int users = 0;
};

// The calling thread's ring, reached through the thread's session store.
KeptProjections& Projections()
{
    thread_local brennik::SessionKept<KeptProjections> t_projections;
    return t_projections.Get();
}

}  // namespace

void HoldKeptProjections() { ++Projections().users; }

// A drop without a matching hold is ignored: the count never goes below zero, and the ring is not
// emptied twice.
void DropKeptProjections()
{
    KeptProjections& projections = Projections();
    if (projections.users > 0 && --projections.users == 0)
        projections.kept = {};
}

bool ProjectOnCurve(const gp_Pnt& point, const Handle(Geom_Curve) & curve, double& parameter,
                    double& distance)
{
    // Told by exact type: neither kind is derived from.
    const Handle(Standard_Type)& type = curve->DynamicType();
    // The parameter of the foot on the line, then the distance to the point at that parameter.
    if (type == STANDARD_TYPE(Geom_Line)) {
        const gp_Lin line = static_cast<const Geom_Line*>(curve.get())->Lin();
        parameter = ElCLib::Parameter(line, point);
        distance = point.Distance(ElCLib::Value(parameter, line));
        return true;
    }
    if (type == STANDARD_TYPE(Geom_Circle)) {
        const gp_Circ circle = static_cast<const Geom_Circle*>(curve.get())->Circ();
        // On the axis every point of the circle is equally near, so there is no single foot. The
        // test is relative to the radius: for radius 10, a point within 1e-8 of the axis falls
        // through to the general projection.
        if (gp_Lin(circle.Axis()).Distance(point) > 1e-9 * circle.Radius()) {
            parameter = ElCLib::Parameter(circle, point);
            distance = point.Distance(ElCLib::Value(parameter, circle));
            return true;
        }
    }
    // Any other curve, and a circle whose point sits on its axis, take the library's projection.
    // Its nearest solution is used, and the answer is false when it finds none.
    GeomAPI_ProjectPointOnCurve projection(point, curve);
    if (projection.NbPoints() == 0)
        return false;
    parameter = projection.LowerDistanceParameter();
    distance = projection.LowerDistance();
    return true;
}

GeomAPI_ProjectPointOnSurf& ProjectionOnto(const Handle(Geom_Surface) & surface,
                                           const gp_Pnt& point)
{
    KeptProjections& projections = Projections();
    KeptProjections::Kept* found = nullptr;
    // Matching is by handle, that is by object identity: an equal but separate surface object gets
    // a slot of its own.
    for (KeptProjections::Kept& kept : projections.kept)
        if (kept.surface == surface)
            found = &kept;
    if (found == nullptr) {
        // A miss overwrites the slot chosen by the counter: the fifth surface met replaces the
        // first.
        found = &projections.kept[projections.next++ % projections.kept.size()];
        double u1, u2, v1, v2;
        // The projection is initialised over the surface's whole parameter bounds at
        // Precision::Confusion, so its sampling grid is laid out once here and reused by each
        // later Perform.
        surface->Bounds(u1, u2, v1, v2);
        // The slot stops naming any surface before the new projection is set up. If Init raises,
        // the slot then holds a projection that no later lookup can match.
        found->surface.Nullify();
        found->projection = std::make_unique<GeomAPI_ProjectPointOnSurf>();
        found->projection->Init(surface, u1, u2, v1, v2, Precision::Confusion());
        found->surface = surface;
    }
    // The reference returned points into the ring. A later call that overwrites this slot, or the
    // last DropKeptProjections, replaces the projection behind it.
    found->projection->Perform(point);
    return *found->projection;
}

double DistanceToSurface(const gp_Pnt& point, const Handle(Geom_Surface) & surface)
{
    const Handle(Standard_Type)& type = surface->DynamicType();
    if (type == STANDARD_TYPE(Geom_Plane))
        return static_cast<const Geom_Plane*>(surface.get())->Pln().Distance(point);
    if (type == STANDARD_TYPE(Geom_CylindricalSurface)) {
        const gp_Cylinder cylinder =
            static_cast<const Geom_CylindricalSurface*>(surface.get())->Cylinder();
        // The distance from the axis less the radius, taken as a magnitude: for radius 5, a point
        // 3 from the axis is 2 away.
        return std::abs(gp_Lin(cylinder.Axis()).Distance(point) - cylinder.Radius());
    }
    if (type == STANDARD_TYPE(Geom_SphericalSurface)) {
        const gp_Sphere sphere = static_cast<const Geom_SphericalSurface*>(surface.get())->Sphere();
        return std::abs(sphere.Location().Distance(point) - sphere.Radius());
    }
    if (type == STANDARD_TYPE(Geom_ToroidalSurface)) {
        // From the circle the tube runs round: a point on the axis is as far from all of it.
        const gp_Torus torus = static_cast<const Geom_ToroidalSurface*>(surface.get())->Torus();
        // The point's height along the axis and its distance across it; the tube's centre circle
        // is then hypot(across - R, along) away. With R = 10 and r = 2, a point 13 across at
        // height 0 gives hypot(3, 0) - 2 = 1.
        const gp_XYZ offset = point.XYZ() - torus.Location().XYZ();
        const gp_XYZ axis = torus.Axis().Direction().XYZ();
        const double along = offset.Dot(axis);
        const double across = (offset - along * axis).Modulus();
        return std::abs(std::hypot(across - torus.MajorRadius(), along) - torus.MinorRadius());
    }
    // Any other kind, cones included, goes through the kept projection for that surface.
    const GeomAPI_ProjectPointOnSurf& projection = ProjectionOnto(surface, point);
    // Where the projection finds no foot, the largest double is returned, so the point counts as
    // farther than any real distance.
    if (projection.NbPoints() == 0)
        return std::numeric_limits<double>::max();
    return projection.LowerDistance();
}

bool ParametersOn(const Handle(Geom_Surface) & surface, const gp_Pnt& point, double& u, double& v)
{
    const Handle(Standard_Type)& type = surface->DynamicType();
    if (type == STANDARD_TYPE(Geom_Plane)) {
        // Each elementary kind takes the library's closed-form inverse for its own geometry. This
        // assumes the point lies on the surface; no distance is checked here.
        ElSLib::Parameters(static_cast<const Geom_Plane*>(surface.get())->Pln(), point, u, v);
        return true;
    }
    if (type == STANDARD_TYPE(Geom_CylindricalSurface)) {
        ElSLib::Parameters(static_cast<const Geom_CylindricalSurface*>(surface.get())->Cylinder(),
                           point, u, v);
        return true;
    }
    if (type == STANDARD_TYPE(Geom_ConicalSurface)) {
        ElSLib::Parameters(static_cast<const Geom_ConicalSurface*>(surface.get())->Cone(), point, u,
                           v);
        return true;
    }
    if (type == STANDARD_TYPE(Geom_SphericalSurface)) {
        ElSLib::Parameters(static_cast<const Geom_SphericalSurface*>(surface.get())->Sphere(),
                           point, u, v);
        return true;
    }
    if (type == STANDARD_TYPE(Geom_ToroidalSurface)) {
        ElSLib::Parameters(static_cast<const Geom_ToroidalSurface*>(surface.get())->Torus(), point,
                           u, v);
        return true;
    }
    // Builds a fresh projection for each call rather than one from the kept ring, and takes the
    // nearest solution's parameters.
    GeomAPI_ProjectPointOnSurf projection(point, surface);
    if (projection.NbPoints() == 0)
        return false;
    projection.LowerDistanceParameters(u, v);
    return true;
}

bool DistanceAndGradient(const Handle(Geom_Surface) & surface, const gp_XYZ& point,
                         double& distance, gp_XYZ& gradient)
{
    // Below this length an offset from an axis or a centre has no direction to give a gradient.
    constexpr double kTiny = 1e-12;
    const Handle(Standard_Type)& type = surface->DynamicType();
    if (type == STANDARD_TYPE(Geom_Plane)) {
        // The plane's normal is the gradient, and the distance is signed, positive on the side the
        // normal points to.
        const gp_Ax1 axis = Handle(Geom_Plane)::DownCast(surface)->Pln().Axis();
        gradient = axis.Direction().XYZ();
        distance = gradient.Dot(point - axis.Location().XYZ());
        return true;
    }
    // The part of the point's offset from an axis across it, and the offset along it.
    const auto across = [&](const gp_Ax1& axis, double& along) {
        const gp_XYZ offset = point - axis.Location().XYZ();
        along = offset.Dot(axis.Direction().XYZ());
        return offset - along * axis.Direction().XYZ();
    };
    double along = 0.0;
    if (type == STANDARD_TYPE(Geom_CylindricalSurface)) {
        const gp_Cylinder cylinder = Handle(Geom_CylindricalSurface)::DownCast(surface)->Cylinder();
        const gp_XYZ radial = across(cylinder.Axis(), along);
        const double length = radial.Modulus();
        if (length < kTiny)
            return false;
        gradient = radial / length;
        // The distance is negative inside: for radius 5, a point 3 from the axis gives -2 with the
        // gradient pointing outward.
        distance = length - cylinder.Radius();
        return true;
    }
    if (type == STANDARD_TYPE(Geom_SphericalSurface)) {
        const gp_Sphere sphere = Handle(Geom_SphericalSurface)::DownCast(surface)->Sphere();
        const gp_XYZ offset = point - sphere.Location().XYZ();
        const double length = offset.Modulus();
        if (length < kTiny)
            return false;
        gradient = offset / length;
        distance = length - sphere.Radius();
        return true;
    }
    if (type == STANDARD_TYPE(Geom_ToroidalSurface)) {
        const gp_Torus torus = Handle(Geom_ToroidalSurface)::DownCast(surface)->Torus();
        const gp_XYZ radial = across(torus.Axis(), along);
        const double length = radial.Modulus();
        if (length < kTiny)
            return false;
        // From the nearest point of the circle the tube runs round.
        const gp_XYZ fromCircle = (length - torus.MajorRadius()) / length * radial +
                                  along * torus.Axis().Direction().XYZ();
        const double reach = fromCircle.Modulus();
        // A point on the centre circle itself has no direction to the tube.
        if (reach < kTiny)
            return false;
        gradient = fromCircle / reach;
        distance = reach - torus.MinorRadius();
        return true;
    }
    // Cones and every non-elementary surface get no closed-form gradient here.
    return false;
}

bool InParameters(const gp_Vec& du, const gp_Vec& dv, const gp_Vec& v, double& stepU, double& stepV)
{
    // Solves the 2x2 normal equations [a b; b c][stepU stepV] = [v.du v.dv], so that stepU*du +
    // stepV*dv is the least-squares fit of v in the tangent plane.
    const double a = du.Dot(du), b = du.Dot(dv), c = dv.Dot(dv);
    const double determinant = a * c - b * b;
    // The test is relative, so it does not depend on the surface's scale. Written as a negation,
    // it also refuses a NaN determinant.
    if (!(determinant > 1e-12 * a * c))
        return false;
    const double ru = v.Dot(du), rv = v.Dot(dv);
    // Cramer's rule. With du = (1,0,0), dv = (0,2,0) and v = (3,4,5): a = 1, b = 0, c = 4, the
    // determinant is 4, ru = 3 and rv = 8. That gives stepU = 3 and stepV = 2, and the step
    // (3,4,0) drops the off-surface 5.
    stepU = (c * ru - b * rv) / determinant;
    stepV = (a * rv - b * ru) / determinant;
    return true;
}

bool SettleOn(const Handle(Geom_Surface) & surface, const gp_Pnt& point, gp_Pnt2d& uv)
{
    // Evaluates the surface object itself through the template, so no adaptor keeps a span laid
    // out between calls.
    return SettleOn(*surface, point, uv);
}

bool NormalAt(const Handle(Geom_Surface) & surface, const gp_Pnt2d& uv, gp_Dir& normal)
{
    gp_Pnt point;
    gp_Vec du, dv;
    surface->D1(uv.X(), uv.Y(), point, du, dv);
    const gp_Vec n = du.Crossed(dv);
    // A cross product shorter than 1e-12 means the first derivatives run together, so the
    // library's estimate from higher derivatives is taken instead. A status of 1 or less counts as
    // a normal found.
    if (n.Magnitude() >= 1e-12) {
        normal = gp_Dir(n);
        return true;
    }
    return GeomLib::NormEstim(surface, uv, 1e-9, normal) <= 1;
}

bool Measure(Probe& probe, const gp_XYZ& point, double& distance, gp_XYZ& gradient)
{
    // Plane, cylinder, sphere and torus are measured in closed form; any other non-spline surface
    // is refused there.
    if (!probe.spline)
        return DistanceAndGradient(probe.surface, point, distance, gradient);
    // Settles on a copy of the probe's parameters, so a failed point leaves the probe's seed for
    // the next one.
    gp_Pnt2d uv = probe.uv;
    // Both a failed settling and a foot outside the bounds refuse the point. The allowed margin
    // widens from 1e-4 to 0.25 of each span when the probe is reaching.
    if (!SettleOn(*probe.evaluated, gp_Pnt(point), uv) || !probe.Inside(uv))
        return false;
    gp_Pnt at;
    gp_Vec du, dv;
    probe.evaluated->D1(uv.X(), uv.Y(), at, du, dv);
    const gp_Vec normal = du.Crossed(dv);
    const double length = normal.Magnitude();
    // The normal's length is judged relative to the derivatives' lengths. The extra zero test
    // catches a vanished derivative, which makes the relative bound zero.
    if (length < 1e-12 * du.Magnitude() * dv.Magnitude() || length == 0.0)
        return false;
    gradient = normal.XYZ() / length;
    // The offset from the foot projected onto the unit normal gives a signed distance, positive on
    // the side du x dv points to.
    distance = gradient.Dot(point - at.XYZ());
    // Only an accepted point moves the probe on, so the next point is settled from this foot.
    probe.uv = uv;
    return true;
}

}  // namespace hxr::engine
