// Where points lie on curves and surfaces: projections (kept per surface while a face change
// lives), distances, a point's parameters on a surface, a point settled onto a surface by Newton's
// method, a surface's normal, and the probe a meeting of two surfaces is followed on.
#pragma once

#include <Geom2d_Curve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>
#include <gp_XYZ.hxx>

#include <memory>

namespace hxr::engine {

// Parameter of the point of the curve nearest to `point`; false when there is none. A line
// and a circle answer in closed form (a point on a circle's axis has no nearest point on it
// and is left to the general projection).
bool ProjectOnCurve(const gp_Pnt& point, const Handle(Geom_Curve) & curve, double& parameter,
                    double& distance);

// The projection of a point onto a surface that is no elementary one, set up once for the surface
// while a user holds the projections kept (below).
GeomAPI_ProjectPointOnSurf& ProjectionOnto(const Handle(Geom_Surface) & surface,
                                           const gp_Pnt& point);

// Distance from a point to a surface: planes, cylinders, spheres and tori in closed form.
double DistanceToSurface(const gp_Pnt& point, const Handle(Geom_Surface) & surface);

// The parameters of a point that lies on the surface: elementary surfaces in closed form. The
// kinds here and above are told by exact type (none is derived from), not by a cast.
bool ParametersOn(const Handle(Geom_Surface) & surface, const gp_Pnt& point, double& u, double& v);

// The signed distance of a point from a plane, cylinder, sphere or torus, and the unit gradient of
// that distance there; false for another surface, or on an axis or a centre where it has none.
bool DistanceAndGradient(const Handle(Geom_Surface) & surface, const gp_XYZ& point,
                         double& distance, gp_XYZ& gradient);

// The step in a surface's parameters that its first derivatives `du` and `dv` turn into the part
// of `v` along the surface. False where the derivatives run together (a pole, a collapsed side).
bool InParameters(const gp_Vec& du, const gp_Vec& dv, const gp_Vec& v, double& stepU,
                  double& stepV);

// The parameters of the surface's point nearest `point`, by Newton's method from `uv`: for a point
// that lies on the surface, near where the seed puts it. False where it does not settle there.
// `Surface` evaluates as a Geom_Surface does: the surface itself, or an adaptor of it, which keeps
// the span it last met laid out for points that come in order.
template <typename Surface>
bool SettleOn(const Surface& surface, const gp_Pnt& point, gp_Pnt2d& uv)
{
    for (int iteration = 0; iteration < 12; ++iteration) {
        gp_Pnt at;
        gp_Vec du, dv;
        surface.D1(uv.X(), uv.Y(), at, du, dv);
        double stepU = 0.0, stepV = 0.0;
        if (!InParameters(du, dv, gp_Vec(point, at), stepU, stepV))
            return false;
        uv.SetCoord(uv.X() - stepU, uv.Y() - stepV);
        if ((stepU * du + stepV * dv).Magnitude() <= 1e-12 * (1.0 + point.XYZ().Modulus()))
            return true;
    }
    return false;
}

bool SettleOn(const Handle(Geom_Surface) & surface, const gp_Pnt& point, gp_Pnt2d& uv);

// The surface's normal at a point of its parameters, also where its first derivatives give none
// (the pole of a sphere, which an edge between a cap and its cylinder may pass through): there it
// is estimated from the second ones. False where it cannot be told at all.
bool NormalAt(const Handle(Geom_Surface) & surface, const gp_Pnt2d& uv, gp_Dir& normal);

// A surface a meeting is followed on: a plane, cylinder, sphere or torus measured in closed form,
// or a spline surface measured from the parameters of the last point settled on it (`uv`), so that
// each point is found on the sheet next to the one before, within the surface's bounds.
struct Probe {
    Handle(Geom_Surface) surface;
    bool spline = false;
    gp_Pnt2d uv;
    double u1 = 0.0, u2 = 0.0, v1 = 0.0, v2 = 0.0;
    Handle(Geom2d_Curve) seeds;
    double seedFirst = 0.0, seedLast = 0.0;

    // A spline surface is evaluated through an adaptor, which keeps the span it last met laid out:
    // the points of a meeting come in order, each settled in a few steps on the span of the last.
    std::shared_ptr<GeomAdaptor_Surface> evaluated;

    explicit Probe(const Handle(Geom_Surface) & s) : surface(s)
    {
        spline = s->DynamicType() == STANDARD_TYPE(Geom_BSplineSurface);
        if (spline) {
            s->Bounds(u1, u2, v1, v2);
            evaluated = std::make_shared<GeomAdaptor_Surface>(s);
        }
    }
    // Where the edge's parameter curve on the surface puts a share of the edge, when given.
    void SeedAt(double share)
    {
        if (!seeds.IsNull())
            uv = seeds->Value(seedFirst + share * (seedLast - seedFirst));
    }
    // Within the bounds, but for a rounding; or, `reaching`, for a step past them (the surface as
    // its last pieces carry on), where a meeting is followed up to a vertex on the bounds.
    bool reaching = false;
    bool Inside(const gp_Pnt2d& at) const { return Inside(at, reaching ? 0.25 : 1e-4); }
    bool Inside(const gp_Pnt2d& at, double share) const
    {
        if (!spline)
            return true;
        const double du = share * (u2 - u1), dv = share * (v2 - v1);
        return at.X() >= u1 - du && at.X() <= u2 + du && at.Y() >= v1 - dv && at.Y() <= v2 + dv;
    }
};

// The signed distance of a point from the probe's surface and the unit gradient of that distance
// there; on a spline surface the point's foot is settled from the probe's last parameters, which it
// then keeps. False where either cannot be told, or the foot leaves a spline surface's bounds.
bool Measure(Probe& probe, const gp_XYZ& point, double& distance, gp_XYZ& gradient);

// A face change holds the projections kept for as long as it lives: the last holder to let them go
// drops them.
void HoldKeptProjections();
void DropKeptProjections();

}  // namespace hxr::engine
