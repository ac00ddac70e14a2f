#include "engine/CurveCrossings.h"

#include "engine/CurveKinds.h"
#include "engine/MeetTolerances.h"
#include "engine/PointProjection.h"

#include <ElCLib.hxx>
#include <GeomAPI_ExtremaCurveSurface.hxx>
#include <GeomAPI_IntCS.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_Surface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <gp_Mat.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>
#include <gp_XYZ.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace hxr::engine {

namespace {

// The curve sampled in `kReachSamples` pieces: along a piece it strays from the samples at its
// ends by about half the chord between them.
constexpr int kReachSamples = 128;

// Widens [from, to] by a piece [start, end] of a curve that may come within `reach` of `point`:
// one whose nearer end lies within the reach and the piece's chord. A long flat curve (the ellipse
// where a plane meets a cylinder nearly along its axis, millions of units long and tens wide) has
// pieces so long that a bound by their chords takes in its far side too: a piece whose chord is
// more than `kReachSamples` reaches is split again, up to `depth` times. Not finer: the stretch
// need only leave out the far parts of the curve, and the intersector refines a crossing for
// every cell of its grid on the surface that each of its samples of the stretch comes near, so
// that a stretch far shorter than those cells costs more to search, not less.
void WidenToReach(const Handle(Geom_Curve) & curve, const gp_Pnt& point, double reach, double start,
                  double end, double nearest, double chord, int depth, double& from, double& to)
{
    if (nearest > reach + chord)
        return;
    if (chord <= kReachSamples * reach || depth == 0) {
        from = std::min(from, start);
        to = std::max(to, end);
        return;
    }
    double at = start;
    gp_Pnt before = curve->Value(at);
    for (int k = 0; k < kReachSamples; ++k) {
        const double next = start + (end - start) * (k + 1) / kReachSamples;
        const gp_Pnt after = curve->Value(next);
        WidenToReach(curve, point, reach, at, next,
                     std::min(before.Distance(point), after.Distance(point)),
                     before.Distance(after), depth - 1, from, to);
        at = next;
        before = after;
    }
}

}  // namespace

std::vector<gp_Pnt> Intersections(const Handle(Geom_Curve) & curve,
                                  const Handle(Geom_Surface) & surface)
{
    std::vector<gp_Pnt> points;
    if (curve->DynamicType() == STANDARD_TYPE(Geom_Line) &&
        surface->DynamicType() == STANDARD_TYPE(Geom_Plane)) {
        const gp_Lin line = Handle(Geom_Line)::DownCast(curve)->Lin();
        const gp_Pln plane = Handle(Geom_Plane)::DownCast(surface)->Pln();
        const gp_XYZ normal = plane.Axis().Direction().XYZ();
        const double along = normal.Dot(line.Direction().XYZ());
        if (std::abs(along) > 1e-12) {
            const double t = normal.Dot(plane.Location().XYZ() - line.Location().XYZ()) / along;
            points.push_back(ElCLib::Value(t, line));
        }
        return points;
    }
    GeomAPI_IntCS intersection(curve, surface);
    if (!intersection.IsDone())
        return points;
    for (int i = 1; i <= intersection.NbPoints(); ++i)
        points.push_back(intersection.Point(i));
    return points;
}

std::vector<gp_Pnt> CrossingsNear(const Handle(Geom_Curve) & curve,
                                  const Handle(Geom_Surface) & surface, const gp_Pnt& old,
                                  double within)
{
    const Handle(Standard_Type)& type = surface->DynamicType();
    double at = 0.0, away = 0.0;
    if (curve->DynamicType() == STANDARD_TYPE(Geom_Line) || type == STANDARD_TYPE(Geom_Plane) ||
        type == STANDARD_TYPE(Geom_CylindricalSurface) ||
        type == STANDARD_TYPE(Geom_ConicalSurface) ||
        type == STANDARD_TYPE(Geom_SphericalSurface) || !ProjectOnCurve(old, curve, at, away))
        return Intersections(curve, surface);
    // The whole curve once: one that runs round a whole period, that period about the point
    // nearest `old` (a periodic curve trimmed shorter is searched over its trim alone).
    double first = curve->FirstParameter(), last = curve->LastParameter();
    if (curve->IsPeriodic() && last - first >= curve->Period() - Precision::PConfusion()) {
        first = at - 0.5 * curve->Period();
        last = first + curve->Period();
    }
    if (Precision::IsInfinite(first) || Precision::IsInfinite(last) || !(last > first))
        return Intersections(curve, surface);
    // A stretch within reach is taken between samples that come within reach and the chord
    // between them. The reach starts a little past the curve's distance from `old` and grows
    // while the stretch stays under half the curve. Where the samples put more than half the
    // curve within reach, the pieces that may come within it are sampled again, finer (down to a
    // 128th^4 of the curve), and the stretch they give is searched once: a crossing within reach
    // there is the nearest, else the whole curve is searched.
    constexpr int kFiner = 3;
    std::array<double, kReachSamples> nearest{}, chords{};
    gp_Pnt before = curve->Value(first);
    for (int k = 0; k < kReachSamples; ++k) {
        const gp_Pnt point = curve->Value(first + (last - first) * (k + 1) / kReachSamples);
        nearest[k] = std::min(before.Distance(old), point.Distance(old));
        chords[k] = before.Distance(point);
        before = point;
    }
    for (double reach = 1.25 * away + 10.0 * kMeetTolerance;; reach *= 2.0) {
        int from = kReachSamples, to = -1;
        for (int k = 0; k < kReachSamples; ++k) {
            if (nearest[k] <= reach + chords[k]) {
                from = std::min(from, k);
                to = k + 1;
            }
        }
        if (to <= from)
            break;
        double start = first + (last - first) * from / kReachSamples;
        double end = first + (last - first) * to / kReachSamples;
        const bool finer = 2 * (to - from) > kReachSamples;
        if (finer) {
            start = last;
            end = first;
            for (int k = from; k < to; ++k)
                WidenToReach(curve, old, reach, first + (last - first) * k / kReachSamples,
                             first + (last - first) * (k + 1) / kReachSamples, nearest[k],
                             chords[k], kFiner, start, end);
            if (!(end > start) || 2.0 * (end - start) > last - first)
                break;
        }
        const std::vector<gp_Pnt> near =
            Intersections(new Geom_TrimmedCurve(curve, start, end), surface);
        for (const gp_Pnt& point : near)
            if (point.Distance(old) <= reach)
                return near;
        if (reach >= within)
            return near;
        if (finer)
            break;
    }
    return Intersections(curve, surface);
}

bool TouchNear(const Handle(Geom_Curve) & curve, const Handle(Geom_Surface) & surface,
               const gp_Pnt& old, gp_Pnt& touch)
{
    double at = 0.0, away = 0.0;
    if (!ProjectOnCurve(old, curve, at, away))
        return false;
    Handle(Geom_Curve) stretch = curve;
    if (!curve->IsPeriodic()) {
        const double reach = 100.0 * away + 10.0 * kMeetTolerance;
        const double first = std::max(curve->FirstParameter(), at - reach);
        const double last = std::min(curve->LastParameter(), at + reach);
        if (!(last > first))
            return false;
        stretch = new Geom_TrimmedCurve(curve, first, last);
    }
    GeomAPI_ExtremaCurveSurface extrema(stretch, surface);
    if (!extrema.Extrema().IsDone() || extrema.Extrema().IsParallel())
        return false;
    double nearest = std::numeric_limits<double>::max();
    for (int i = 1; i <= extrema.NbExtrema(); ++i) {
        gp_Pnt onCurve, onSurface;
        extrema.Points(i, onCurve, onSurface);
        if (extrema.Distance(i) <= kLengthTolerance && onCurve.Distance(old) < nearest) {
            nearest = onCurve.Distance(old);
            touch = onCurve;
        }
    }
    return nearest < std::numeric_limits<double>::max();
}

int SearchCost(const Handle(Geom_Curve) & curve, const Handle(Geom_Surface) & surface)
{
    const Handle(Standard_Type)& type = surface->DynamicType();
    if (type == STANDARD_TYPE(Geom_BSplineSurface))
        return 2;
    if (type != STANDARD_TYPE(Geom_ToroidalSurface))
        return 0;
    return LineOrConic(curve) ? 0 : 1;
}

bool LiesOnSurface(const Handle(Geom_Curve) & curve, const Handle(Geom_Surface) & surface)
{
    constexpr double kAngle = 1e-12;
    constexpr double kDistance = 1e-9;
    const Handle(Geom_Line) line = Handle(Geom_Line)::DownCast(curve);
    const Handle(Geom_Circle) circle = Handle(Geom_Circle)::DownCast(curve);
    if (const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface)) {
        const gp_Pln pln = plane->Pln();
        if (!line.IsNull()) {
            return pln.Axis().Direction().IsNormal(line->Lin().Direction(), kAngle) &&
                   pln.Distance(line->Lin().Location()) <= kDistance;
        }
        if (!circle.IsNull()) {
            return circle->Circ().Axis().IsParallel(pln.Axis(), kAngle) &&
                   pln.Distance(circle->Circ().Location()) <= kDistance;
        }
    }
    if (const Handle(Geom_CylindricalSurface) cylinder =
            Handle(Geom_CylindricalSurface)::DownCast(surface)) {
        const gp_Lin axis(cylinder->Cylinder().Axis());
        const double radius = cylinder->Radius();
        if (!line.IsNull()) {
            return line->Lin().Direction().IsParallel(axis.Direction(), kAngle) &&
                   std::abs(axis.Distance(line->Lin().Location()) - radius) <= kDistance;
        }
        if (!circle.IsNull()) {
            const gp_Circ circ = circle->Circ();
            return circ.Axis().Direction().IsParallel(axis.Direction(), kAngle) &&
                   axis.Distance(circ.Location()) <= kDistance &&
                   std::abs(circ.Radius() - radius) <= kDistance;
        }
    }
    return false;
}

bool CrossingNear(const Handle(Geom_Curve) & curve, const Handle(Geom_Surface) & surface,
                  const gp_Pnt& old, gp_Pnt2d uv, gp_Pnt& crossing)
{
    constexpr double kClearSine = 0.05;
    double t = 0.0, distance = 0.0;
    if (!ProjectOnCurve(old, curve, t, distance))
        return false;
    Probe probe(surface);
    // A vertex at a corner where the surface's parameters pinch (a side drawn into one point)
    // starts a little inside: there the surface has no tangent plane to step on.
    const gp_Pnt2d middle(0.5 * (probe.u1 + probe.u2), 0.5 * (probe.v1 + probe.v2));
    bool settled = false;
    for (int iteration = 0; iteration < 30 && !settled; ++iteration) {
        gp_Pnt c, s;
        gp_Vec dc, du, dv;
        curve->D1(t, c, dc);
        surface->D1(uv.X(), uv.Y(), s, du, dv);
        // C(t) - S(u, v) = 0: columns dc, -du, -dv.
        const gp_Vec f(s, c);
        const gp_Mat jacobian(dc.XYZ(), du.Reversed().XYZ(), dv.Reversed().XYZ());
        const double determinant = jacobian.Determinant();
        if (!(std::abs(determinant) > 1e-12 * dc.Magnitude() * du.Magnitude() * dv.Magnitude())) {
            if (iteration > 0)
                return false;
            uv.SetXY(uv.XY() + 1e-3 * (middle.XY() - uv.XY()));
            continue;
        }
        const gp_XYZ step = jacobian.Inverted() * f.Reversed().XYZ();
        t += step.X();
        uv.SetCoord(uv.X() + step.Y(), uv.Y() + step.Z());
        settled =
            std::max((step.X() * dc).Magnitude(), (step.Y() * du + step.Z() * dv).Magnitude()) <=
            1e-12 * (1.0 + c.XYZ().Modulus());
    }
    // Near a pinch the last digits wander: a point on both within a rounding will do.
    if (!settled && curve->Value(t).Distance(surface->Value(uv.X(), uv.Y())) <= 1e-10)
        settled = true;
    if (!settled || !probe.Inside(uv))
        return false;
    const bool bounded = !curve->IsPeriodic() && !Precision::IsInfinite(curve->FirstParameter()) &&
                         !Precision::IsInfinite(curve->LastParameter());
    if (bounded && (t < curve->FirstParameter() || t > curve->LastParameter()))
        return false;
    gp_Pnt at;
    gp_Vec along;
    curve->D1(t, at, along);
    gp_Pnt on;
    gp_Vec du, dv;
    surface->D1(uv.X(), uv.Y(), on, du, dv);
    gp_Vec normal = du.Crossed(dv);
    if (along.Magnitude() < 1e-12 || normal.Magnitude() < 1e-12 ||
        std::abs(along.Normalized().Dot(normal.Normalized())) < kClearSine)
        return false;
    normal.Normalize();
    const double reach = at.Distance(old);
    // The stretch: far enough either side to leave the ball about the old place through the
    // crossing, by the crossing's speed along the curve.
    constexpr int kSamples = 8;
    const double half = (2.0 * reach + 10.0 * kMeetTolerance) / along.Magnitude();
    const double sense = along.Dot(normal) > 0.0 ? 1.0 : -1.0;
    for (int side : {-1, 1}) {
        probe.uv = uv;
        double last = 0.0;
        for (int k = 1; k <= kSamples; ++k) {
            const gp_XYZ x = curve->Value(t + side * half * k / kSamples).XYZ();
            double signedDistance = 0.0;
            gp_XYZ gradient;
            if (!Measure(probe, x, signedDistance, gradient) || gradient.Dot(normal.XYZ()) < 0.5)
                return false;
            // Away from the crossing the distance grows, on the side the curve runs to.
            const double grown = side * sense * signedDistance;
            if (!(grown > last))
                return false;
            last = grown;
        }
        if (curve->Value(t + side * half).Distance(old) <= reach)
            return false;
    }
    const Handle(Standard_Type)& type = curve->DynamicType();
    if (type != STANDARD_TYPE(Geom_Line) && type != STANDARD_TYPE(Geom_Circle)) {
        if (Precision::IsInfinite(curve->FirstParameter()) ||
            Precision::IsInfinite(curve->LastParameter()))
            return false;
        const double first = curve->FirstParameter(), last = curve->LastParameter();
        constexpr int kAll = 64;
        for (int k = 0; k <= kAll; ++k) {
            const double s = first + (last - first) * k / kAll;
            if (std::abs(s - t) > half && curve->Value(s).Distance(old) <= reach)
                return false;
        }
    }
    crossing = at;
    return true;
}

}  // namespace hxr::engine
