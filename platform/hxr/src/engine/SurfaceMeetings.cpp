/*
 * Finds where two surfaces meet near an edge's old curve. Newton steps pull sample points of the
 * old curve onto both surfaces, and the meeting is marched past either end along the cross product
 * of the two gradients. The points are interpolated into a spline that is checked between them and
 * resampled more densely when it strays. Other functions refit a line or circle exactly, cut a
 * plane square to a torus's axis in closed form, and orient a curve by a tangent. The probes carry
 * surface parameters from one measurement to the next, so the order of calls on them matters.
 */
#include "engine/SurfaceMeetings.h"

#include "engine/MeetTolerances.h"

#include <GC_MakeCircle.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Conic.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Surface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Precision.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>
#include <gp_XYZ.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

namespace hxr::engine {

namespace {

// Takes a point near where two surfaces cross onto both, by Newton's method on their distances,
// each step the shortest that meets both to first order. False where either cannot be measured,
// where they cross at a shallow angle there, or where it does not settle.
bool OntoBoth(Probe& a, Probe& b, gp_XYZ& x)
{
    // Normals closer than about three degrees leave the point loose along the other surface.
    constexpr double kClearSine = 0.05;
    constexpr double kOn = 1e-11;
    for (int iteration = 0; iteration < 12; ++iteration) {
        double fa = 0.0, fb = 0.0;
        gp_XYZ ga, gb;
        if (!Measure(a, x, fa, ga) || !Measure(b, x, fb, gb))
            return false;
        const double cosine = ga.Dot(gb);
        // 1 − cos² is the squared sine of the angle between the gradients; this test comes before
        // the convergence test, so even a point already on both surfaces is refused at a shallow
        // crossing.
        if (1.0 - cosine * cosine < kClearSine * kClearSine)
            return false;
        if (std::max(std::abs(fa), std::abs(fb)) <= kOn)
            return true;
        // la and lb make the step's components along ga and gb, with ga·gb as their cosine, equal
        // fa and fb. For fa = 0.2, fb = 0.1 and cosine 0.5: scale is 4/3, la = 0.2 and lb = 0, and
        // moving 0.2 along ga lowers fb by 0.1 as well.
        const double scale = 1.0 / (1.0 - cosine * cosine);
        const double la = scale * (fa - cosine * fb), lb = scale * (fb - cosine * fa);
        x -= la * ga + lb * gb;
    }
    return false;
}

// A point of a meeting, with where it lies on each surface that is a spline.
struct MetPoint {
    gp_XYZ x;
    gp_Pnt2d uv[2];
};

// The points where two surfaces meet, followed from `count` points along an edge's old curve (each
// taken onto both surfaces, on a spline surface from where the edge's parameter curve put it) on
// past either end, by the same spacing: a vertex moves along the meeting. Half the edge's length
// on, or twice as far as the old points moved, and never more than its length, nor back near the
// points already found (a meeting that closes round), nor far past a spline surface's bounds. Empty
// where a point does not settle on both or the points lose their order or spacing (a jump to
// another branch of the meeting).
std::vector<MetPoint> MeetingPoints(Probe& a, Probe& b, const Handle(Geom_Curve) & old,
                                    double first, double last, int count)
{
    std::vector<MetPoint> points;
    const auto met = [&](const gp_XYZ& x) { return MetPoint{x, {a.uv, b.uv}}; };
    gp_XYZ before;
    double length = 0.0, shift = 0.0;
    for (int i = 0; i < count; ++i) {
        // count must be at least 2; the callers pass 17, 65 or 257.
        const double share = static_cast<double>(i) / (count - 1);
        const gp_XYZ start = old->Value(first + (last - first) * share).XYZ();
        a.SeedAt(share);
        b.SeedAt(share);
        gp_XYZ x = start;
        if (!OntoBoth(a, b, x))
            return {};
        // shift is the farthest any point moved off the old curve; it bounds how far the march
        // below may go.
        shift = std::max(shift, (x - start).Modulus());
        if (!points.empty()) {
            const gp_XYZ was = start - before, now = x - points.back().x;
            // A new segment must point the way the old curve's segment did, with its length within
            // a factor of two: an old spacing of 1 allows 0.5 to 2.
            if (now.Dot(was) <= 0.0 || now.Modulus() > 2.0 * was.Modulus() ||
                2.0 * now.Modulus() < was.Modulus())
                return {};
            length += now.Modulus();
        }
        before = start;
        points.push_back(met(x));
    }
    const double step = length / (count - 1);
    if (!(step > 0.0))
        return {};
    // For length 8 over 17 points, step is 0.5. Shift 0.3 gives min(8, max(4, 0.6)) = 4, so 8
    // steps each way, and shift 6 gives min(8, 12) = 8, so 16.
    const int beyond =
        static_cast<int>(std::ceil(std::min(length, std::max(0.5 * length, 2.0 * shift)) / step));
    std::vector<MetPoint> ahead[2];
    for (int side = 0; side < 2; ++side) {
        const MetPoint& end = side == 0 ? points.front() : points.back();
        gp_XYZ at = end.x;
        gp_XYZ previous = side == 0 ? points[1].x : points[points.size() - 2].x;
        // The probes still hold the last traced point's parameters, so they are reset from the end
        // being left.
        a.uv = end.uv[0];
        b.uv = end.uv[1];
        for (int i = 0; i < beyond; ++i) {
            double fa = 0.0, fb = 0.0;
            gp_XYZ ga, gb;
            if (!Measure(a, at, fa, ga) || !Measure(b, at, fb, gb))
                break;
            gp_XYZ along = ga.Crossed(gb);
            const double norm = along.Modulus();
            if (norm < 1e-12)
                break;
            along /= norm;
            // The cross product gives the direction only up to sign; it is turned so the march
            // keeps moving outward.
            if (along.Dot(at - previous) < 0.0)
                along.Reverse();
            gp_XYZ next = at + step * along;
            if (!OntoBoth(a, b, next))
                break;
            const gp_XYZ moved = next - at;
            if (moved.Modulus() < 0.5 * step || moved.Modulus() > 2.0 * step ||
                moved.Dot(at - previous) <= 0.0)
                break;
            const auto near = [&](const MetPoint& point) {
                return (point.x - next).Modulus() < 0.5 * step;
            };
            // The second end also stops near the first end's extension, where a closed meeting has
            // already been followed round from the other side.
            if (std::any_of(points.begin(), points.end(), near) ||
                std::any_of(ahead[0].begin(), ahead[0].end(), near))
                break;
            ahead[side].push_back(met(next));
            previous = at;
            at = next;
        }
    }
    // The first end's points were found walking outward, so they are reversed to keep the whole
    // list in order.
    std::vector<MetPoint> all(ahead[0].rbegin(), ahead[0].rend());
    all.insert(all.end(), points.begin(), points.end());
    all.insert(all.end(), ahead[1].begin(), ahead[1].end());
    return all;
}

}  // namespace

Handle(Geom_Curve)
    FollowedMeeting(Probe& a, Probe& b, const Handle(Geom_Curve) & old, double first, double last)
{
    a.reaching = b.reaching = true;
    // Points that cannot be traced end the search at once; only a spline that strays between its
    // points leads to the next, denser count.
    for (int count : {17, 65, 257}) {
        const std::vector<MetPoint> points = MeetingPoints(a, b, old, first, last, count);
        if (points.empty())
            return nullptr;
        const int n = static_cast<int>(points.size());
        Handle(TColgp_HArray1OfPnt) through = new TColgp_HArray1OfPnt(1, n);
        Handle(TColStd_HArray1OfReal) parameters = new TColStd_HArray1OfReal(1, n);
        for (int i = 1; i <= n; ++i) {
            through->SetValue(i, gp_Pnt(points[i - 1].x));
            // The parameters are cumulative chord lengths: points 1 and then 2 apart give 0, 1, 3.
            parameters->SetValue(i, i == 1 ? 0.0
                                           : parameters->Value(i - 1) +
                                                 (points[i - 2].x - points[i - 1].x).Modulus());
        }
        GeomAPI_Interpolate interpolate(through, parameters, false, kIntersection);
        interpolate.Perform();
        if (!interpolate.IsDone())
            return nullptr;
        const Handle(Geom_BSplineCurve) curve = interpolate.Curve();
        bool on = true;
        // Each span is tested at a quarter, half and three quarters of its parameters, with the
        // probes seeded from the span's first point. A sample farther than kIntersection from
        // either surface rejects the curve.
        for (int i = 1; i < n && on; ++i) {
            for (double share : {0.25, 0.5, 0.75}) {
                const gp_XYZ x =
                    curve
                        ->Value(parameters->Value(i) +
                                share * (parameters->Value(i + 1) - parameters->Value(i)))
                        .XYZ();
                a.uv = points[i - 1].uv[0];
                b.uv = points[i - 1].uv[1];
                double fa = 0.0, fb = 0.0;
                gp_XYZ ga, gb;
                on = on && Measure(a, x, fa, ga) && Measure(b, x, fb, gb) &&
                     std::abs(fa) <= kIntersection && std::abs(fb) <= kIntersection;
            }
        }
        if (on)
            return Handle(Geom_Curve)(curve);
    }
    return nullptr;
}

Handle(Geom_Curve) ExactAsBefore(const Handle(Geom_Curve) & found, const Handle(Geom_Curve) & old,
                                 const Handle(Geom_Surface) & a, const Handle(Geom_Surface) & b)
{
    const bool circle = old->IsKind(STANDARD_TYPE(Geom_Circle));
    // Only a line or circle before is refitted; a found curve that is already a line or conic is
    // kept as it is.
    if ((!circle && !old->IsKind(STANDARD_TYPE(Geom_Line))) ||
        found->IsKind(STANDARD_TYPE(Geom_Line)) || found->IsKind(STANDARD_TYPE(Geom_Conic)))
        return found;
    const double first = found->FirstParameter(), last = found->LastParameter();
    if (Precision::IsInfinite(first) || Precision::IsInfinite(last) || !(last > first))
        return found;
    const auto at = [&](double share) { return found->Value(first + share * (last - first)); };
    Handle(Geom_Curve) exact;
    if (circle) {
        GC_MakeCircle make(at(0.0), at(1.0 / 3.0), at(2.0 / 3.0));
        if (!make.IsDone())
            return found;
        exact = make.Value();
    } else {
        // The line runs through the two ends, which must lie more than kLengthTolerance apart.
        if (at(0.0).Distance(at(1.0)) <= kLengthTolerance)
            return found;
        exact = new Geom_Line(at(0.0), gp_Dir(gp_Vec(at(0.0), at(1.0))));
    }
    constexpr int kSamples = 9;
    // Nine points at eighths of the range must each project onto the exact curve within ten times
    // kMeetTolerance, and each projection must lie within kLengthTolerance of both surfaces. The
    // result is the whole circle or the unbounded line.
    for (int i = 0; i < kSamples; ++i) {
        double parameter = 0.0, off = 0.0;
        if (!ProjectOnCurve(at(static_cast<double>(i) / (kSamples - 1)), exact, parameter, off) ||
            off > 10.0 * kMeetTolerance)
            return found;
        const gp_Pnt on = exact->Value(parameter);
        if (DistanceToSurface(on, a) > kLengthTolerance ||
            DistanceToSurface(on, b) > kLengthTolerance)
            return found;
    }
    return exact;
}

bool PlaneAcrossTorus(const Handle(Geom_Surface) & a, const Handle(Geom_Surface) & b,
                      std::vector<Handle(Geom_Curve)>& circles)
{
    Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(a);
    Handle(Geom_ToroidalSurface) torus = Handle(Geom_ToroidalSurface)::DownCast(b);
    if (plane.IsNull() || torus.IsNull()) {
        plane = Handle(Geom_Plane)::DownCast(b);
        torus = Handle(Geom_ToroidalSurface)::DownCast(a);
    }
    if (plane.IsNull() || torus.IsNull())
        return false;
    const gp_Ax3 axes = torus->Position();
    const gp_Dir axis = axes.Direction();
    if (!axis.IsParallel(plane->Position().Direction(), Precision::Angular()))
        return false;
    // height is the plane's signed offset from the torus's centre along the axis; the tube's
    // section there spans ±sqrt(minor² − height²) about the major radius.
    const double height = gp_Vec(axes.Location(), plane->Location()).Dot(gp_Vec(axis));
    const double major = torus->MajorRadius(), minor = torus->MinorRadius();
    const double across = minor * minor - height * height;
    // With major 10, minor 3 and height 0: across is 9 and half is 3, giving circles of radius 13
    // and 7. A plane that grazes or misses the tube is refused here, and an inner circle shrunk to
    // a point is refused below.
    if (across <= kLengthTolerance * minor)
        return false;
    const double half = std::sqrt(across);
    if (std::abs(major - half) <= kLengthTolerance)
        return false;
    const gp_Ax2 frame(axes.Location().Translated(height * gp_Vec(axis)), axis, axes.XDirection());
    circles = {new Geom_Circle(frame, major + half),
               new Geom_Circle(frame, std::abs(major - half))};
    return true;
}

Handle(Geom_Curve)
    RunningAs(const Handle(Geom_Curve) & curve, const gp_Pnt& middle, const gp_Vec& tangent)
{
    double parameter = 0.0, distance = 0.0;
    if (!ProjectOnCurve(middle, curve, parameter, distance))
        return curve;
    gp_Pnt point;
    gp_Vec along;
    curve->D1(parameter, point, along);
    // The curve's tangent at the projection of middle is compared with the given tangent; Reversed
    // returns a new curve with its parameter running the other way.
    return along.Dot(tangent) < 0.0 ? curve->Reversed() : curve;
}

}  // namespace hxr::engine
