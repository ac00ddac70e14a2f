/*
 * Builds parameter curves for an edge's new 3D curve on a face's surface, and measures how far
 * such curves stray from their edges. A line on a plane is mapped straight through the plane's
 * frame. On other surfaces, each point of the new curve is settled on the surface by Newton's
 * method from a seed read off the old parameter curve at the same share of the range, shifted by
 * how far the previous point settled, and the settled points are interpolated. SettledCurve2d
 * tries 33 and then 129 even samples; SettledRim adds points at curve knots and surface kinks,
 * then halves cubic Hermite pieces until each lies within kIntersection. ParameterShift and
 * SampledStray serve callers checking translations and strays.
 */
#include "engine/ParameterCurves.h"

#include "engine/CurveKinds.h"
#include "engine/MeetTolerances.h"
#include "engine/PointProjection.h"
#include "engine/TestSwitch.h"

#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_HArray1OfBoolean.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array1OfVec2d.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>
#include <gp_Dir.hxx>
#include <gp_Dir2d.hxx>
#include <gp_Lin2d.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

namespace hxr::engine {

namespace {

// Samples SampledStray takes over [first, last], both ends included, so they sit an eighth of the
// range apart.
constexpr int kStraySamples = 9;

// Whether the ends alone tell an affine stray (a test turns it off to compare with all samples),
// and how many strays they told.
struct AffineStrays;
using AffineStraysAtEnds = TestSwitch<AffineStrays>;

}  // namespace

Handle(Geom2d_Curve) LineOnPlane(const Handle(Geom_Curve) & curve,
                                 const Handle(Geom_Surface) & surface, double& reached)
{
    const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface);
    const Handle(Geom_Line) line = Handle(Geom_Line)::DownCast(BasisOf(curve));
    // Any other curve, or any surface that is not a plane, gives a null curve and leaves `reached`
    // untouched.
    if (plane.IsNull() || line.IsNull())
        return Handle(Geom2d_Curve)();
    const gp_Ax3& frame = plane->Position();
    const gp_Lin in3d = line->Lin();
    // The 2D line's point is the 3D line's point in the plane's X and Y axes, taken from the
    // plane's origin, and its direction is projected alike: with the plane at the origin on the
    // usual axes, a line through (2,3,0) along (0,1,0) becomes the 2D line through (2,3) along
    // (0,1).
    const gp_Vec fromOrigin(frame.Location(), in3d.Location());
    const gp_Dir& along = in3d.Direction();
    Handle(Geom2d_Curve) made = new Geom2d_Line(
        gp_Lin2d(gp_Pnt2d(fromOrigin.Dot(gp_Vec(frame.XDirection())),
                          fromOrigin.Dot(gp_Vec(frame.YDirection()))),
                 gp_Dir2d(along.Dot(frame.XDirection()), along.Dot(frame.YDirection()))));
    // The trimmed curve's own bounds are reused, so the 2D curve is trimmed to the same parameters
    // as the 3D one.
    if (const auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(curve))
        made = new Geom2d_TrimmedCurve(made, trimmed->FirstParameter(), trimmed->LastParameter());
    // What the projection reaches on a plane, whatever it is asked for.
    reached = Precision::Confusion();
    return made;
}

Handle(Geom2d_Curve)
    SettledCurve2d(const Handle(Geom_Curve) & curve, double first, double last,
                   const Handle(Geom_Surface) & surface, const Handle(Geom2d_Curve) & old,
                   double oldFirst, double oldLast, double allowed, double& strays)
{
    // On a closed surface a point may settle outside the bounds, naming the same place from the
    // other side; such points are refused in the loop below.
    const bool closes = surface->IsUClosed() || surface->IsVClosed();
    double u1, u2, v1, v2;
    surface->Bounds(u1, u2, v1, v2);
    // A second, denser pass runs only when the first pass's curve strays past `allowed`; `strays`
    // is reset each pass, so it reports the last pass tried.
    for (int count : {33, 129}) {
        Handle(TColgp_HArray1OfPnt2d) points = new TColgp_HArray1OfPnt2d(1, count);
        Handle(TColStd_HArray1OfReal) parameters = new TColStd_HArray1OfReal(1, count);
        gp_Vec2d carried(0.0, 0.0);  // how far the last point settled from its seed
        for (int i = 1; i <= count; ++i) {
            // Each sample sits at the same share of both ranges: with 33 points, i = 17 gives
            // share 0.5, so t is midway along the new curve and the seed midway along the old one.
            const double share = static_cast<double>(i - 1) / (count - 1);
            const double t = first + share * (last - first);
            const gp_Pnt2d seed = old->Value(oldFirst + share * (oldLast - oldFirst));
            // Shifting the seed by the previous point's offset lets a drift that builds up along
            // the edge carry forward, instead of restarting from the old curve at every point.
            gp_Pnt2d uv = seed.Translated(carried);
            const gp_Pnt point = curve->Value(t);
            // At a corner where the surface's parameter directions run together (a side drawn
            // into a point, or two sides meeting tangentially) Newton's method has no step to
            // take: a seed already on the point within a rounding stays.
            if (!SettleOn(surface, point, uv)) {
                uv = seed.Translated(carried);
                // The unmoved seed is kept only if it already lies within 1e-10 of the point;
                // otherwise the whole curve is refused.
                if (surface->Value(uv.X(), uv.Y()).Distance(point) > 1e-10)
                    return nullptr;
            }
            if (closes &&
                (uv.X() < u1 - Precision::PConfusion() || uv.X() > u2 + Precision::PConfusion() ||
                 uv.Y() < v1 - Precision::PConfusion() || uv.Y() > v2 + Precision::PConfusion()))
                return nullptr;
            carried = gp_Vec2d(seed, uv);
            points->SetValue(i, uv);
            parameters->SetValue(i, t);
        }
        // The points are interpolated at the new curve's own parameters, so the 2D curve runs in
        // step with the 3D curve; it is not made periodic.
        Geom2dAPI_Interpolate interpolate(points, parameters, false, Precision::PConfusion());
        interpolate.Perform();
        if (!interpolate.IsDone())
            return nullptr;
        const Handle(Geom2d_BSplineCurve) made = interpolate.Curve();
        strays = 0.0;
        // Each interval is checked at its start and at its quarter shares: the 3D gap between the
        // curve's point and the surface point under the 2D curve at the same t.
        for (int i = 1; i < count; ++i) {
            for (double share : {0.0, 0.25, 0.5, 0.75}) {
                const double t = parameters->Value(i) +
                                 share * (parameters->Value(i + 1) - parameters->Value(i));
                const gp_Pnt2d uv = made->Value(t);
                strays = std::max(strays, curve->Value(t).Distance(surface->Value(uv.X(), uv.Y())));
            }
        }
        if (strays <= allowed)
            return Handle(Geom2d_Curve)(made);
    }
    // Neither 33 nor 129 points brought the stray within `allowed`.
    return nullptr;
}

Handle(Geom2d_Curve)
    SettledRim(const Handle(Geom_Curve) & curve, double first, double last,
               const Handle(Geom_BSplineSurface) & surface, const Handle(Geom2d_Curve) & old,
               double oldFirst, double oldLast, double allowed, double& strays)
{
    struct Settled {
        double t = 0.0;
        gp_Pnt2d uv;
        gp_Vec2d tangent;
    };
    // Evaluated through adaptors, which keep the span last met laid out: the points come in order
    // along the curve, many to a span.
    const GeomAdaptor_Curve onCurve(curve);
    const GeomAdaptor_Surface onSurface(surface);
    // The surface's point of `t` settled from `seed` by Newton's method, with the tangent of its
    // parameters there.
    const auto settle = [&](double t, const gp_Pnt2d& seed, Settled& settled) {
        gp_Pnt point;
        gp_Vec along;
        onCurve.D1(t, point, along);
        gp_Pnt2d uv = seed;
        // At a corner where the surface's parameter directions run together Newton's method has
        // no step to take: a seed already on the point within a rounding stays.
        if (!SettleOn(onSurface, point, uv)) {
            uv = seed;
            if (onSurface.Value(uv.X(), uv.Y()).Distance(point) > 1e-10)
                return false;
        }
        gp_Pnt at;
        gp_Vec du, dv;
        onSurface.D1(uv.X(), uv.Y(), at, du, dv);
        // A point whose curve direction InParameters cannot give in du and dv is refused, like one
        // that does not settle.
        double tangentU = 0.0, tangentV = 0.0;
        if (!InParameters(du, dv, along, tangentU, tangentV))
            return false;
        settled.t = t;
        settled.uv = uv;
        settled.tangent.SetCoord(tangentU, tangentV);
        return true;
    };
    // The cubic piece between two settled points at a share of the way between them.
    const auto between = [](const Settled& a, const Settled& b, double share) {
        // Cubic Hermite basis, with the tangents scaled by h because they are per unit of t. At
        // share 0 it gives a.uv and at share 1 b.uv, so each piece depends on its two ends alone.
        const double h = b.t - a.t, s2 = share * share, s3 = s2 * share;
        return gp_Pnt2d((2.0 * s3 - 3.0 * s2 + 1.0) * a.uv.XY() +
                        (s3 - 2.0 * s2 + share) * h * a.tangent.XY() +
                        (3.0 * s2 - 2.0 * s3) * b.uv.XY() + (s3 - s2) * h * b.tangent.XY());
    };
    // The knots the surface is not twice differentiable across, inside its bounds, in each
    // direction.
    const auto kinks = [](const TColStd_Array1OfReal& knots, const TColStd_Array1OfInteger& mults,
                          int degree) {
        std::vector<double> found;
        // Only interior knots count. Multiplicity of at least degree − 1 leaves the surface at
        // most once differentiable there: a cubic with a double knot is C1, so that knot counts.
        for (int i = knots.Lower() + 1; i < knots.Upper(); ++i)
            if (mults(i) >= degree - 1)
                found.push_back(knots(i));
        return found;
    };
    const std::vector<double> kinksAlong[2] = {
        kinks(surface->UKnots(), surface->UMultiplicities(), surface->UDegree()),
        kinks(surface->VKnots(), surface->VMultiplicities(), surface->VDegree())};
    // The first points: evenly along the range, and at the curve's own knots in it.
    constexpr int kFirstPoints = 33;
    // Parameters closer than a billionth of the range count as one point: over a range of 10, that
    // is within 1e-8.
    const double apart = 1e-9 * (last - first);
    std::vector<double> ts;
    for (int i = 0; i < kFirstPoints; ++i)
        ts.push_back(first + (last - first) * i / (kFirstPoints - 1));
    if (const Handle(Geom_BSplineCurve) spline = Handle(Geom_BSplineCurve)::DownCast(curve)) {
        const double period = spline->IsPeriodic() ? spline->Period() : 0.0;
        for (int k = spline->FirstUKnotIndex(); k <= spline->LastUKnotIndex(); ++k) {
            double knot = spline->Knot(k);
            // A periodic knot is moved into the period that starts at `first`: knot 0 with period
            // 2π and first = 1 moves up one period, to 2π. It is kept only if it falls strictly
            // inside (first, last).
            if (period > 0.0)
                knot += std::ceil((first - knot) / period) * period;
            if (knot > first && knot < last)
                ts.push_back(knot);
        }
    }
    std::sort(ts.begin(), ts.end());
    // Of each run of near-equal parameters, only the first is kept.
    ts.erase(
        std::unique(ts.begin(), ts.end(), [apart](double a, double b) { return b - a <= apart; }),
        ts.end());
    std::vector<Settled> points;
    gp_Vec2d carried(0.0, 0.0);  // how far the last point settled from its seed
    for (double t : ts) {
        // The share comes from t itself, since knot points break the even spacing.
        const double share = (t - first) / (last - first);
        const gp_Pnt2d seed = old->Value(oldFirst + share * (oldLast - oldFirst));
        Settled settled;
        if (!settle(t, seed.Translated(carried), settled))
            return nullptr;
        carried = gp_Vec2d(seed, settled.uv);
        if (!points.empty()) {
            // Where the parameters between this point and the last cross a kink, the crossing is
            // found by false position (Illinois), each trial settled from the piece between them.
            const Settled before = points.back();
            std::vector<Settled> crossings;
            for (int along = 0; along < 2; ++along) {
                for (double kink : kinksAlong[along]) {
                    const auto offKink = [&](const Settled& at) {
                        return (along == 0 ? at.uv.X() : at.uv.Y()) - kink;
                    };
                    Settled low = before, high = settled;
                    double fLow = offKink(low), fHigh = offKink(high);
                    // Only a strict change of side starts a search; an end lying exactly on the
                    // kink does not.
                    if (!(fLow * fHigh < 0.0))
                        continue;
                    int side = 0;
                    Settled trial;
                    bool met = false;
                    for (int iteration = 0; iteration < 60 && !met; ++iteration) {
                        // False position picks the share where the line between the two ends'
                        // offsets crosses zero. The Illinois step halves the kept end's offset
                        // when the same side is replaced twice running, so that end cannot stall
                        // the search.
                        const double share = fLow / (fLow - fHigh);
                        if (!settle(low.t + share * (high.t - low.t), between(low, high, share),
                                    trial))
                            return nullptr;
                        const double f = offKink(trial);
                        // The search stops once the offset is within 1e-12 of the kink's scale or
                        // the bracket is narrower than `apart`; after 60 iterations the last trial
                        // is taken as it stands.
                        met = std::abs(f) <= 1e-12 * (1.0 + std::abs(kink)) ||
                              high.t - low.t <= apart;
                        if ((f < 0.0) == (fLow < 0.0)) {
                            low = trial;
                            fLow = f;
                            fHigh *= side == -1 ? 0.5 : 1.0;
                            side = -1;
                        } else {
                            high = trial;
                            fHigh = f;
                            fLow *= side == 1 ? 0.5 : 1.0;
                            side = 1;
                        }
                    }
                    // Crossings from both directions are gathered, then put in order of t, so
                    // kinks in u and v interleave correctly.
                    crossings.push_back(trial);
                }
            }
            std::sort(crossings.begin(), crossings.end(),
                      [](const Settled& a, const Settled& b) { return a.t < b.t; });
            // A crossing all but on a point already taken adds nothing there.
            for (const Settled& crossing : crossings)
                if (crossing.t - points.back().t > apart && settled.t - crossing.t > apart)
                    points.push_back(crossing);
        }
        points.push_back(settled);
    }
    // How far a piece strays from the curve at most, between its ends.
    strays = 0.0;
    const auto piecesStray = [&](const Settled& a, const Settled& b) {
        double most = 0.0;
        for (double share : {0.25, 0.5, 0.75}) {
            const gp_Pnt2d uv = between(a, b, share);
            most = std::max(
                most,
                onCurve.Value(a.t + share * (b.t - a.t)).Distance(onSurface.Value(uv.X(), uv.Y())));
        }
        return most;
    };
    // Each piece that strays too far is halved, and only its halves are checked again.
    constexpr size_t kMostPoints = 4097;
    // One flag per piece: set once a piece is within kIntersection, so later rounds skip it
    // without measuring it again.
    std::vector<char> sure(points.size() - 1, 0);
    for (bool halved = true; halved;) {
        halved = false;
        std::vector<Settled> finer{points.front()};
        std::vector<char> finerSure;
        for (size_t i = 1; i < points.size(); ++i) {
            const Settled& a = points[i - 1];
            const Settled& b = points[i];
            double most = 0.0;
            // A piece narrower than 2 * apart is not split further, whatever its stray.
            if (sure[i - 1] || b.t - a.t <= 2.0 * apart ||
                (most = piecesStray(a, b)) <= kIntersection) {
                strays = std::max(strays, most);
                finerSure.push_back(1);
            } else {
                Settled middle;
                if (!settle(0.5 * (a.t + b.t), between(a, b, 0.5), middle))
                    return nullptr;
                finer.push_back(middle);
                // Both halves of a split piece are unmarked, so the next round measures them.
                finerSure.insert(finerSure.end(), {0, 0});
                halved = true;
            }
            finer.push_back(b);
        }
        points.swap(finer);
        sure.swap(finerSure);
        // The count is checked after each round, so the round that passes 4097 points is the one
        // that refuses the curve.
        if (points.size() > kMostPoints)
            return nullptr;
    }
    const int count = static_cast<int>(points.size());
    Handle(TColgp_HArray1OfPnt2d) uvs = new TColgp_HArray1OfPnt2d(1, count);
    Handle(TColStd_HArray1OfReal) parameters = new TColStd_HArray1OfReal(1, count);
    TColgp_Array1OfVec2d tangents(1, count);
    // Every point's tangent is given, and Load is told not to rescale them, so the interpolated
    // curve keeps the Hermite pieces' own tangents.
    Handle(TColStd_HArray1OfBoolean) given = new TColStd_HArray1OfBoolean(1, count);
    for (int i = 1; i <= count; ++i) {
        uvs->SetValue(i, points[i - 1].uv);
        parameters->SetValue(i, points[i - 1].t);
        tangents.SetValue(i, points[i - 1].tangent);
        given->SetValue(i, true);
    }
    Geom2dAPI_Interpolate interpolate(uvs, parameters, false, Precision::PConfusion());
    interpolate.Load(tangents, given, false);
    interpolate.Perform();
    if (!interpolate.IsDone())
        return nullptr;
    // The curve made is those pieces: it is checked once more amid each.
    const Handle(Geom2d_BSplineCurve) rim = interpolate.Curve();
    // The interpolated curve is checked at the middle of each piece, where the earlier checks
    // could miss a bulge.
    for (int i = 1; i < count; ++i) {
        const double t = 0.5 * (parameters->Value(i) + parameters->Value(i + 1));
        const gp_Pnt2d uv = rim->Value(t);
        strays = std::max(strays, onCurve.Value(t).Distance(onSurface.Value(uv.X(), uv.Y())));
    }
    return strays <= allowed ? Handle(Geom2d_Curve)(rim) : nullptr;
}

// A zero `along` passes either test with nothing to spare and gives a zero shift.
bool ParameterShift(const Handle(Geom_Surface) & surface, const gp_Vec& along, gp_Vec2d& shift)
{
    if (surface.IsNull())
        return false;
    const double length = along.Magnitude();
    const Handle(Standard_Type)& type = surface->DynamicType();
    if (type == STANDARD_TYPE(Geom_Plane)) {
        const gp_Ax3& frame = static_cast<const Geom_Plane*>(surface.get())->Position();
        // The direction must lie in the plane, to within kInTranslation times its length.
        if (std::abs(along.Dot(gp_Vec(frame.Direction()))) > kInTranslation * length)
            return false;
        // The shift is the direction's X and Y components in the plane's frame: (3,4,0) on the
        // usual axes gives (3,4).
        shift.SetCoord(along.Dot(gp_Vec(frame.XDirection())),
                       along.Dot(gp_Vec(frame.YDirection())));
        return true;
    }
    if (type == STANDARD_TYPE(Geom_CylindricalSurface)) {
        const gp_Vec axis(
            static_cast<const Geom_CylindricalSurface*>(surface.get())->Position().Direction());
        // The direction must be parallel to the axis. Then only v, which runs along the axis,
        // changes, and the angle u stays: 2 times the unit axis gives (0, 2).
        if (along.Crossed(axis).Magnitude() > kInTranslation * length)
            return false;
        shift.SetCoord(0.0, along.Dot(axis));
        return true;
    }
    return false;
}

double SampledStray(const Handle(Geom_Curve) & curve, const Handle(Geom2d_Curve) & pcurve,
                    const Handle(Geom_Surface) & surface, double first, double last, double settled)
{
    // i = 0 gives `first` and i = 8 gives `last`; i = 4 is midway.
    const auto parameterAt = [first, last](int i) {
        return first + (last - first) * i / (kStraySamples - 1);
    };
    const auto gapAt = [&](double t, gp_Pnt& point) {
        const gp_Pnt2d uv = pcurve->Value(t);
        point = curve->Value(t);
        return point.Distance(surface->Value(uv.X(), uv.Y()));
    };
    // Told by the exact kinds, as the curves come here: a trimmed one takes all the samples.
    const Handle(Standard_Type)& type = surface->DynamicType();
    const bool plane = type == STANDARD_TYPE(Geom_Plane);
    const bool cylinder = type == STANDARD_TYPE(Geom_CylindricalSurface);
    gp_Pnt start, end;
    // On a cylinder, only a 2D line with zero u component runs along the axis. Along any other
    // line the point circles the axis, and the gap is no longer convex in t.
    if (AffineStraysAtEnds::On() && (plane || cylinder) &&
        curve->DynamicType() == STANDARD_TYPE(Geom_Line) &&
        pcurve->DynamicType() == STANDARD_TYPE(Geom2d_Line) &&
        (plane || static_cast<const Geom2d_Line*>(pcurve.get())->Direction().X() == 0.0)) {
        const double ends =
            std::max(gapAt(parameterAt(0), start), gapAt(parameterAt(kStraySamples - 1), end));
        // What evaluating points at this scale may round by, many times over.
        const auto* elementary = static_cast<const Geom_ElementarySurface*>(surface.get());
        // The rounding allowance grows with the largest coordinates in play: the parameters, the
        // surface's location, the cylinder's radius and the end points.
        const double scale =
            std::max({std::abs(first), std::abs(last), elementary->Location().XYZ().Modulus()}) +
            (cylinder ? static_cast<const Geom_CylindricalSurface*>(surface.get())->Radius()
                      : 0.0) +
            std::max(start.XYZ().Modulus(), end.XYZ().Modulus());
        // If the ends' gap plus 1e-12 · (1 + scale) fits within `settled`, the inner samples could
        // not change the caller's verdict, so the ends' gap is returned and counted.
        if (ends + 1e-12 * (1.0 + scale) <= settled) {
            ++AffineStraysAtEnds::Count();
            return ends;
        }
    }
    // Otherwise all nine samples are measured; the ends are measured again as part of them.
    double strays = 0.0;
    for (int i = 0; i < kStraySamples; ++i)
        strays = std::max(strays, gapAt(parameterAt(i), start));
    return strays;
}

}  // namespace hxr::engine

namespace hxr::test {

// Sets the shared switch for every later call of SampledStray, not only the test's own calls.
void MeasureAffineStraysAtEnds(bool atEnds) { hxr::engine::AffineStraysAtEnds::On() = atEnds; }

// Shortcuts taken since the count was last reset; this call does not reset it.
int AffineStrayCount() { return hxr::engine::AffineStraysAtEnds::Count(); }

// Runs the engine's measurement unchanged, so a test sees the same switch and count the engine
// uses.
double SampledStray(const Handle(Geom_Curve) & curve, const Handle(Geom2d_Curve) & pcurve,
                    const Handle(Geom_Surface) & surface, double first, double last, double settled)
{
    return hxr::engine::SampledStray(curve, pcurve, surface, first, last, settled);
}

}  // namespace hxr::test
