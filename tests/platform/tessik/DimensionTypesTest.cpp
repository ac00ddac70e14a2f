// Every dimension type on the geometry pairs the toolkit uses: driven from a perturbed
// start back to its exact value, then measured through a value node.
#include "TestHost.h"

#include <gtest/gtest.h>

using namespace tessik_host;

namespace {

// Pi to double precision, used for the 30, 45 and 60 degree angles below.
constexpr double kPi = 3.14159265358979323846;

// What one case builds: the bond under test, a lambda that measures the geometry after Apply, the
// value that lambda must give, and whether the check is angular.
struct Driven {
    Bond* bond;
    std::function<double()> measure;  // the value as the test computes it
    double expected;
    // True selects the 1e-11 tolerance instead of 1e-8. It is set for angles, half angles and
    // parallel or perpendicular checks.
    bool angular;
};

// The name becomes the test's parameter name, so each must be unique and made only of letters,
// digits and underscores.
struct Case {
    const char* name;
    std::function<Driven(Host&)> build;
};

// Fixes g's node so the solve can move only the other end, and the measure can compare against
// fixed numbers.
void Fix(Host& h, Geometry* g) { h.System().fix(g->node); }

// Deviation from parallel (or opposite) directions.
double Skew(V a, V b) { return Norm(Cross(a, b)); }
// The distance from q to the line through l.p along l.d; this is the perpendicular distance only
// when l.d is unit. For the point (5, 1, 1) and the x axis it gives |(0, 1, -1)| = 1.414.
double PointLine(V q, const Geometry& l) { return Norm(Cross(q - l.p, l.d)); }
// The distance from q to axis's line, used for a point's radius about a cylinder, cone or torus
// axis.
double Radial(V q, const Geometry& axis) { return PointLine(q, axis); }

// Built once in a function-local static, so the list outlives every test that reads it. The
// geometry pointers captured by each lambda belong to the Host passed to build.
const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"DistancePointPoint",
         [](Host& h) {
             auto a = h.Point({0, 0, 0});
             auto b = h.Point({3, 4, 0.2});
             Fix(h, a);
             // The distance starts at |(3, 4, 0.2)| = 5.004 and must be driven to 6.
             return Driven{h.Dim(ZMR3_DISTANCE, a, b, 6.0), [a, b] { return Norm(b->p - a->p); },
                           6.0, false};
         }},
        {"DistancePointPlane",
         [](Host& h) {
             auto a = h.Plane({0, 0, 0}, {0, 0, 1});
             auto b = h.Point({1, 2, 3.3});
             Fix(h, a);
             return Driven{h.Dim(ZMR3_DISTANCE, b, a, 5.0),
                           [a, b] { return Dot(a->d, b->p - a->p); }, 5.0, false};
         }},
        {"DistancePlanePlaneWithImpliedParallelism",
         [](Host& h) {
             auto a = h.Plane({0, 0, 0}, {0, 0, 1});
             // The 1e3 term turns a tilt that should have been removed into a miss: the start's
             // skew of about 0.05 adds 50, and a leftover skew above about 1e-11 breaks the 1e-8
             // tolerance.
             auto b = h.Plane({0, 0, 4}, {0.05, 0, 1});
             Fix(h, a);
             return Driven{h.Dim(ZMR3_DISTANCE, a, b, 7.0),
                           [a, b] { return Dot(a->d, b->p - a->p) + 1e3 * Skew(a->d, b->d); }, 7.0,
                           false};
         }},
        {"DistanceLineLine",
         [](Host& h) {
             auto a = h.Line({0, 0, 0}, {0, 0, 1});
             auto b = h.Line({2, 1, 0}, {0.03, 0, 1});
             Fix(h, a);
             // b's origin starts sqrt(5) = 2.236 from the z axis and must end 4 from it and
             // parallel.
             return Driven{h.Dim(ZMR3_DISTANCE, a, b, 4.0),
                           [a, b] { return PointLine(b->p, *a) + 1e3 * Skew(a->d, b->d); }, 4.0,
                           false};
         }},
        {"DistancePointLine",
         [](Host& h) {
             auto a = h.Line({0, 0, 0}, {1, 0, 0});
             auto b = h.Point({5, 1, 1});
             Fix(h, a);
             return Driven{h.Dim(ZMR3_DISTANCE, b, a, 3.0), [a, b] { return PointLine(b->p, *a); },
                           3.0, false};
         }},
        {"DistanceSpherePlane",
         [](Host& h) {
             auto a = h.Plane({0, 0, 0}, {0, 0, 1});
             auto b = h.Sphere({1, 1, 5}, 1.0);
             Fix(h, a);
             // The gap is the centre height minus the radius: 5 - 1 = 4 at the start, driven to 3.
             return Driven{h.Dim(ZMR3_DISTANCE, a, b, 3.0), [a, b] { return b->p[2] - b->r1; }, 3.0,
                           false};
         }},
        {"DistanceCylinderPlane",
         [](Host& h) {
             auto a = h.Plane({0, 0, 0}, {0, 0, 1});
             auto b = h.Cylinder({0, 0, 4}, {1, 0, 0.02}, 1.0);
             Fix(h, a);
             // The absolute dot product penalises any tilt of the axis out of the plane's
             // directions.
             return Driven{h.Dim(ZMR3_DISTANCE, a, b, 2.0),
                           [a, b] { return b->p[2] - b->r1 + 1e3 * std::abs(Dot(a->d, b->d)); },
                           2.0, false};
         }},
        {"DistanceCylinderCylinder",
         [](Host& h) {
             auto a = h.Cylinder({0, 0, 0}, {0, 0, 1}, 1.0);
             auto b = h.Cylinder({5, 0, 0}, {0, 0.02, 1}, 2.0);
             Fix(h, a);
             // The gap is the axis distance minus both radii: 5 - 1 - 2 = 2 at the start, driven
             // to 1.5.
             return Driven{
                 h.Dim(ZMR3_DISTANCE, a, b, 1.5),
                 [a, b] { return Radial(b->p, *a) - a->r1 - b->r1 + 1e3 * Skew(a->d, b->d); }, 1.5,
                 false};
         }},
        // A cone and its offset partner: the gap across their lines, not between their axes.
        {"DistanceCoaxialConeCone",
         [](Host& h) {
             auto a = h.Cone({0, 0, 0}, {0, 0, 1}, 4.0, kPi / 6);
             auto b = h.Cone({0, 0, 3}, {0, 0, 1}, 6.0, kPi / 6);
             Fix(h, a);
             return Driven{
                 h.Dim(ZMR3_DISTANCE, a, b, 0.5),
                 [a, b] {
                     // b's radius at the height of a's origin: 6 - 3 tan 30 = 4.268. The radius
                     // difference 0.268, times cos 30, gives 0.232 across the parallel cone lines,
                     // which is driven to 0.5. The 1e3 term demands that the axes coincide.
                     const double radiusOfB = b->r1 + Dot(a->p - b->p, b->d) * std::tan(b->half);
                     return (radiusOfB - a->r1) * std::cos(a->half) + 1e3 * Radial(b->p, *a);
                 },
                 0.5, false};
         }},
        {"DirectedDistancePointPoint",
         [](Host& h) {
             auto a = h.Point({0, 0, 0});
             auto b = h.Point({1, 2, 3});
             Fix(h, a);
             Bond* bond = h.Dim(ZMR3_DISTANCE, a, b, 4.0);
             bond->directionKind = 1;
             bond->direction = {0, 0, 1};
             // With the direction set to +z, only the z difference counts: 3 at the start, 4
             // after.
             return Driven{bond, [a, b] { return b->p[2] - a->p[2]; }, 4.0, false};
         }},
        {"AngleLineLine",
         [](Host& h) {
             auto a = h.Line({0, 0, 0}, {1, 0, 0});
             auto b = h.Line({0, 0, 0}, {1, 0.5, 0.1});
             Fix(h, a);
             // a is the x axis; b starts at about 26 degrees from it and must end at 30 degrees.
             return Driven{h.Dim(ZMR3_ANGLE, a, b, kPi / 6), [a, b] { return Angle(a->d, b->d); },
                           kPi / 6, true};
         }},
        {"AnglePlanePlane",
         [](Host& h) {
             auto a = h.Plane({0, 0, 0}, {0, 0, 1});
             auto b = h.Plane({1, 0, 0}, {1, 0, 1.2});
             Fix(h, a);
             return Driven{h.Dim(ZMR3_ANGLE, a, b, kPi / 3), [a, b] { return Angle(a->d, b->d); },
                           kPi / 3, true};
         }},
        {"PlanarAngleAboutPlaneNormal",
         [](Host& h) {
             auto a = h.Line({0, 0, 0}, {1, 0, 0});
             auto b = h.Line({0, 0, 0}, {-0.4, 1, 0});
             auto n = h.Plane({0, 0, 0}, {0, 0, 1});
             Fix(h, a);
             Fix(h, n);
             Bond* bond = h.Dim(ZMR3_ANGLE, a, b, 2 * kPi / 3);
             // The angle is measured about n's normal, and the parallel bond keeps b in n's plane.
             // atan2 gives the signed angle, so a rotation the other way to -120 degrees would not
             // pass; b starts at about 111.8 degrees.
             bond->anglePlane = n;
             h.Dim(ZMR3_PARALLEL, b, n);
             return Driven{
                 bond,
                 [a, b, n] { return std::atan2(Dot(Cross(a->d, b->d), n->d), Dot(a->d, b->d)); },
                 2 * kPi / 3, true};
         }},
        {"ConcentricCylinderCylinder",
         [](Host& h) {
             auto a = h.Cylinder({0, 0, 0}, {0, 0, 1}, 1.0);
             auto b = h.Cylinder({0.1, 0.05, 3}, {0.02, 0, 1}, 2.0);
             Fix(h, a);
             // Both terms are zero only when the axes are the same line, whatever the radii.
             return Driven{h.Dim(ZMR3_CONCENTRIC, a, b),
                           [a, b] { return Radial(b->p, *a) + Skew(a->d, b->d); }, 0.0, false};
         }},
        {"ConcentricCircleCylinder",
         [](Host& h) {
             auto a = h.Cylinder({0, 0, 0}, {0, 0, 1}, 1.0);
             auto b = h.Circle({0.1, 0.05, 3}, {0.02, 0, 1}, 2.0);
             Fix(h, a);
             return Driven{h.Dim(ZMR3_CONCENTRIC, b, a),
                           [a, b] { return Radial(b->p, *a) + Skew(a->d, b->d); }, 0.0, false};
         }},
        {"ConcentricPointSphere",
         [](Host& h) {
             auto a = h.Sphere({1, 1, 1}, 2.0);
             auto b = h.Point({1.2, 0.9, 1});
             Fix(h, a);
             return Driven{h.Dim(ZMR3_CONCENTRIC, b, a), [a, b] { return Norm(b->p - a->p); }, 0.0,
                           false};
         }},
        {"RadiusOfCircle",
         [](Host& h) {
             auto a = h.Circle({0, 0, 0}, {0, 0, 1}, 2.0);
             return Driven{h.Radius(ZMR3_RADIUS, a, 2.5), [a] { return a->r1; }, 2.5, false};
         }},
        {"RadiusOfCylinder",
         [](Host& h) {
             auto a = h.Cylinder({0, 0, 0}, {0, 0, 1}, 2.0);
             return Driven{h.Radius(ZMR3_RADIUS, a, 1.25), [a] { return a->r1; }, 1.25, false};
         }},
        {"RadiusOfSphere",
         [](Host& h) {
             auto a = h.Sphere({0, 0, 0}, 2.0);
             return Driven{h.Radius(ZMR3_RADIUS, a, 3.0), [a] { return a->r1; }, 3.0, false};
         }},
        {"MajorRadiusOfTorus",
         [](Host& h) {
             auto a = h.Torus({0, 0, 0}, {0, 0, 1}, 5.0, 1.0);
             return Driven{h.Radius(ZMR3_MAJOR_RADIUS, a, 6.0), [a] { return a->r1; }, 6.0, false};
         }},
        {"MinorRadiusOfTorus",
         [](Host& h) {
             auto a = h.Torus({0, 0, 0}, {0, 0, 1}, 5.0, 1.0);
             return Driven{h.Radius(ZMR3_MINOR_RADIUS, a, 0.5), [a] { return a->r2; }, 0.5, false};
         }},
        {"HalfAngleOfCone",
         [](Host& h) {
             auto a = h.Cone({0, 0, 0}, {0, 0, 1}, 1.0, 0.3);
             return Driven{h.Radius(ZMR3_HALF_ANGLE, a, 0.4), [a] { return a->half; }, 0.4, true};
         }},
        {"ParallelPlanePlane",
         [](Host& h) {
             auto a = h.Plane({0, 0, 0}, {0, 0, 1});
             auto b = h.Plane({0, 0, 3}, {0.1, 0.05, 1});
             Fix(h, a);
             // Flagged angular even though it measures a cross-product norm, so the tighter
             // tolerance applies.
             return Driven{h.Dim(ZMR3_PARALLEL, a, b), [a, b] { return Skew(a->d, b->d); }, 0.0,
                           true};
         }},
        {"ParallelLinePlane",
         [](Host& h) {
             auto a = h.Plane({0, 0, 0}, {0, 0, 1});
             auto b = h.Line({0, 0, 3}, {1, 0, 0.1});
             Fix(h, a);
             return Driven{h.Dim(ZMR3_PARALLEL, b, a), [a, b] { return std::abs(Dot(a->d, b->d)); },
                           0.0, true};
         }},
        {"PerpendicularLineLine",
         [](Host& h) {
             auto a = h.Line({0, 0, 0}, {1, 0, 0});
             auto b = h.Line({0, 0, 3}, {0.1, 1, 0.05});
             Fix(h, a);
             return Driven{h.Dim(ZMR3_PERPENDICULAR, a, b),
                           [a, b] { return std::abs(Dot(a->d, b->d)); }, 0.0, true};
         }},
        {"PerpendicularLinePlane",
         [](Host& h) {
             auto a = h.Plane({0, 0, 0}, {0, 0, 1});
             auto b = h.Line({0, 0, 3}, {0.1, 0.05, 1});
             Fix(h, a);
             return Driven{h.Dim(ZMR3_PERPENDICULAR, b, a), [a, b] { return Skew(a->d, b->d); },
                           0.0, true};
         }},
        {"CoincidentPointPlane",
         [](Host& h) {
             auto a = h.Plane({0, 0, 0}, {0, 0, 1});
             auto b = h.Point({1, 2, 0.3});
             Fix(h, a);
             return Driven{h.Dim(ZMR3_COINCIDENT, b, a), [b] { return std::abs(b->p[2]); }, 0.0,
                           false};
         }},
        {"CoincidentLinePlane",
         [](Host& h) {
             auto a = h.Plane({0, 0, 0}, {0, 0, 1});
             auto b = h.Line({0, 0, 0.3}, {1, 0, 0.1});
             Fix(h, a);
             // A line lies in z = 0 only when both its origin and its direction have no z
             // component.
             return Driven{h.Dim(ZMR3_COINCIDENT, b, a),
                           [b] { return std::abs(b->p[2]) + std::abs(b->d[2]); }, 0.0, false};
         }},
        {"CoincidentPlanePlane",
         [](Host& h) {
             auto a = h.Plane({0, 0, 0}, {0, 0, 1});
             auto b = h.Plane({1, 1, 0.2}, {0.05, 0, 1});
             Fix(h, a);
             return Driven{h.Dim(ZMR3_COINCIDENT, a, b),
                           [a, b] { return std::abs(Dot(a->d, b->p - a->p)) + Skew(a->d, b->d); },
                           0.0, false};
         }},
        {"CoincidentCirclePlane",
         [](Host& h) {
             auto a = h.Plane({0, 0, 0}, {0, 0, 1});
             auto b = h.Circle({1, 1, 0.2}, {0.05, 0, 1}, 1.0);
             Fix(h, a);
             return Driven{h.Dim(ZMR3_COINCIDENT, b, a),
                           [a, b] { return std::abs(b->p[2]) + Skew(a->d, b->d); }, 0.0, false};
         }},
        {"CoincidentPointCylinder",
         [](Host& h) {
             auto a = h.Cylinder({0, 0, 0}, {0, 0, 1}, 2.0);
             auto b = h.Point({2.3, 0.1, 1});
             Fix(h, a);
             // The measure is the point's radius about the axis, driven from 2.3 to the cylinder's
             // 2.
             return Driven{h.Dim(ZMR3_COINCIDENT, b, a), [a, b] { return Radial(b->p, *a); }, 2.0,
                           false};
         }},
        {"CoincidentPointCone",
         [](Host& h) {
             auto a = h.Cone({0, 0, 0}, {0, 0, 1}, 1.0, kPi / 4);
             auto b = h.Point({2.2, 0, 1});
             Fix(h, a);
             // The 45-degree cone with radius 1 at z = 0 has radius 1 + z at height z, so radial
             // minus z is 1 on its surface. The start gives 2.2 - 1 = 1.2.
             return Driven{h.Dim(ZMR3_COINCIDENT, b, a),
                           [a, b] { return Radial(b->p, *a) - b->p[2]; }, 1.0, false};
         }},
        {"CoincidentPointTorus",
         [](Host& h) {
             auto a = h.Torus({0, 0, 0}, {0, 0, 1}, 5.0, 1.0);
             auto b = h.Point({6.3, 0, 0.2});
             Fix(h, a);
             // The point's distance from the spine circle of radius 5: hypot(1.3, 0.2) = 1.315 at
             // the start, driven to the minor radius 1.
             return Driven{h.Dim(ZMR3_COINCIDENT, b, a),
                           [a, b] { return std::hypot(Radial(b->p, *a) - 5.0, b->p[2]); }, 1.0,
                           false};
         }},
        {"CoincidentCircleTorus",
         [](Host& h) {
             auto a = h.Torus({0, 0, 0}, {0, 0, 1}, 5.0, 1.0);
             auto b = h.Circle({0.1, 0, 1.1}, {0, 0.02, 1}, 5.0);
             Fix(h, a);
             return Driven{h.Dim(ZMR3_COINCIDENT, b, a),
                           [a, b] {
                               // The result is 1 only when the circle sits on the tube at distance
                               // 1 from the spine, centred on the axis and parallel to it. The
                               // start gives hypot(0, 1.1) = 1.1.
                               return std::hypot(b->r1 - 5.0, b->p[2]) + Radial(b->p, *a) +
                                      Skew(a->d, b->d);
                           },
                           1.0, false};
         }},
        {"TangentPlaneCylinder",
         [](Host& h) {
             auto a = h.Plane({0, 0, 0}, {0, 0, 1});
             auto b = h.Cylinder({0, 0, 1.3}, {1, 0, 0.05}, 1.0);
             Fix(h, a);
             // Tangency needs the axis parallel to the plane and its height equal to the radius:
             // 1.3 against 1 at the start.
             return Driven{h.Dim(ZMR3_TANGENT, a, b),
                           [a, b] { return std::abs(b->p[2] - b->r1) + std::abs(Dot(a->d, b->d)); },
                           0.0, false};
         }},
        {"TangentPlaneSphere",
         [](Host& h) {
             auto a = h.Plane({0, 0, 0}, {0, 0, 1});
             auto b = h.Sphere({0, 0, 1.3}, 1.0);
             Fix(h, a);
             return Driven{h.Dim(ZMR3_TANGENT, a, b), [b] { return std::abs(b->p[2] - b->r1); },
                           0.0, false};
         }},
        {"TangentCylinderCylinder",
         [](Host& h) {
             auto a = h.Cylinder({0, 0, 0}, {0, 0, 1}, 1.0);
             auto b = h.Cylinder({3.3, 0, 0}, {0, 0, 1}, 2.0);
             Fix(h, a);
             // The loose cylinder shares the change between its place and its radius.
             return Driven{h.Dim(ZMR3_TANGENT, a, b),
                           [a, b] { return Radial(b->p, *a) - a->r1 - b->r1; }, 0.0, false};
         }},
        {"TangentPlaneTorus",
         [](Host& h) {
             auto a = h.Plane({0, 0, 0}, {0, 0, 1});
             auto b = h.Torus({0, 0, 1.2}, {0.02, 0, 1}, 5.0, 1.0);
             Fix(h, a);
             // The centre height minus the minor radius, 1.2 - 1 = 0.2 at the start, must reach 0
             // with the axes parallel.
             return Driven{h.Dim(ZMR3_TANGENT, a, b),
                           [a, b] { return b->p[2] - b->r2 + Skew(a->d, b->d); }, 0.0, false};
         }},
        {"EqualRadiusCylinderCylinder",
         [](Host& h) {
             auto a = h.Cylinder({0, 0, 0}, {0, 0, 1}, 2.0);
             auto b = h.Cylinder({5, 0, 0}, {0, 0, 1}, 2.4);
             Fix(h, a);
             return Driven{h.Dim(ZMR3_EQUAL_RADIUS, a, b), [b] { return b->r1; }, 2.0, false};
         }},
        {"EqualRadiusMinorRadiusOfTorus",
         [](Host& h) {
             auto a = h.Torus({0, 0, 0}, {0, 0, 1}, 5.0, 1.0);
             auto b = h.Cylinder({9, 0, 0}, {0, 0, 1}, 1.4);
             Fix(h, a);
             Bond* bond = h.Dim(ZMR3_EQUAL_RADIUS, a, b);
             // Pairs the torus's minor radius with the cylinder's radius, so b's r1 must end at
             // 1.0 rather than at the major radius 5.
             bond->radiusKind = {ZMR3_MINOR_RADIUS, ZMR3_MAJOR_RADIUS};
             return Driven{bond, [b] { return b->r1; }, 1.0, false};
         }},
        {"EqualHalfAngleConeCone",
         [](Host& h) {
             auto a = h.Cone({0, 0, 0}, {0, 0, 1}, 1.0, kPi / 6);
             auto b = h.Cone({5, 0, 0}, Unit({0.1, 0, 1}), 2.0, kPi / 6 + 0.05);
             Fix(h, a);
             // b's half angle starts 0.05 over 30 degrees and must come back to it.
             return Driven{h.Dim(ZMR3_EQUAL_HALF_ANGLE, a, b), [b] { return b->half; }, kPi / 6,
                           true};
         }},
        {"SymmetricPointsAboutPlane",
         [](Host& h) {
             auto a = h.Point({1, 2, 3});
             auto b = h.Point({-1.2, 2.1, 3});
             auto m = h.Plane({0, 0, 0}, {1, 0, 0});
             Fix(h, a);
             Fix(h, m);
             return Driven{h.Dim(ZMR3_SYMMETRIC, a, b, 0.0, m),
                           [b] {
                               // The mirror image of a's (1, 2, 3) in x = 0 is (-1, 2, 3); b
                               // starts at (-1.2, 2.1, 3).
                               return Norm(b->p - V{-1, 2, 3});
                           },
                           0.0, false};
         }},
        {"SymmetricPlanesAboutPlane",
         [](Host& h) {
             auto a = h.Plane({2, 0, 0}, {1, 0.2, 0});
             auto b = h.Plane({-2.5, 0, 0}, {1, 0, 0});
             auto m = h.Plane({0, 0, 0}, {1, 0, 0});
             Fix(h, a);
             Fix(h, m);
             return Driven{h.Dim(ZMR3_SYMMETRIC, a, b, 0.0, m),
                           [b] {
                               // Mirroring a's normal (1, 0.2, 0) in x = 0 gives (-1, 0.2, 0), and
                               // Skew accepts either sign of it. b's plane must also pass through
                               // (-2, 0, 0), the mirror of a's origin.
                               return Skew(b->d, Unit(V{-1, 0.2, 0})) +
                                      std::abs(Dot(b->d, b->p - V{-2, 0, 0}));
                           },
                           0.0, false};
         }},
        {"CircleAroundTorusSpine",
         [](Host& h) {
             auto a = h.Torus({0, 0, 0}, {0, 0, 1}, 5.0, 1.0);
             auto b = h.Circle({5.2, 0.1, 0.1}, {0, 1, 0.05}, 1.3);
             Fix(h, a);
             return Driven{h.Dim(ZMR3_COINCIDENT_AROUND_SPINE, b, a),
                           [b] {
                               // Around the spine: the centre on the radius-5 circle in z = 0, the
                               // radius equal to the minor radius 1, and the normal along the
                               // spine's tangent (-y, x, 0).
                               const V radial{b->p[0], b->p[1], 0};
                               return std::abs(Norm(radial) - 5.0) + std::abs(b->p[2]) +
                                      std::abs(b->r1 - 1.0) +
                                      Skew(b->d, V{-radial[1], radial[0], 0});
                           },
                           0.0, false};
         }},
        {"CircleWithTorusSpine",
         [](Host& h) {
             auto a = h.Torus({0, 0, 0}, {0, 0, 1}, 5.0, 1.0);
             auto b = h.Circle({0.2, 0.1, 0.1}, {0, 0.05, 1}, 4.6);
             Fix(h, a);
             // With the spine: the centre at the torus centre and the normal along its axis. The
             // circle's radius is not measured.
             return Driven{h.Dim(ZMR3_COINCIDENT_WITH_SPINE, b, a),
                           [a, b] { return Norm(b->p) + Skew(a->d, b->d); }, 0.0, false};
         }},
        {"PlaneWithTorusSpine",
         [](Host& h) {
             auto a = h.Torus({0, 0, 0}, {0, 0, 1}, 5.0, 1.0);
             auto b = h.Plane({0, 0, 0.3}, {0.05, 0, 1});
             Fix(h, a);
             // The plane must pass through the torus centre with its normal along the axis.
             return Driven{h.Dim(ZMR3_COINCIDENT_WITH_SPINE, b, a),
                           [a, b] { return std::abs(Dot(b->d, b->p)) + Skew(a->d, b->d); }, 0.0,
                           false};
         }},
        // Tangencies, distances and coincidences of cones and tori. The cone at the origin
        // opens up the z axis from radius 1 at 45 degrees, its apex at z = -1; the torus at the
        // origin has radii 5 and 1.
        {"TangentPlaneCone",
         [](Host& h) {
             auto a = h.Cone({0, 0, 0}, {0, 0, 1}, 1.0, kPi / 4);
             auto b = h.Plane({1.2, 0.1, 0}, Unit({0.7, 0.05, -0.72}));
             Fix(h, a);
             return Driven{h.Dim(ZMR3_TANGENT, b, a),
                           [a, b] {
                               // A tangent plane contains a line through the apex (0, 0, -1). Its
                               // normal makes 45 degrees with the axis, so |cos| equals sin 45.
                               return std::abs(Dot(b->d, V{0, 0, -1} - b->p)) +
                                      std::abs(std::abs(Dot(b->d, a->d)) - std::sin(kPi / 4));
                           },
                           0.0, false};
         }},
        {"TangentCylinderCone",
         [](Host& h) {
             auto a = h.Cone({0, 0, 0}, {0, 0, 1}, 1.0, kPi / 4);
             auto b = h.Cylinder({0.4, 0.03, -1.35}, Unit({0.72, 0.02, 0.69}), 0.5);
             Fix(h, a);
             return Driven{h.Dim(ZMR3_TANGENT, b, a),
                           [a, b] {
                               const V apex{0, 0, -1};
                               // Three conditions, in order: the axis at 45 degrees to the cone's
                               // axis; the axis in a plane through the apex spanned by both
                               // directions; and the apex at the cylinder's radius from its axis.
                               return std::abs(Angle(b->d, a->d) - kPi / 4) +
                                      std::abs(Dot(b->p - apex, Cross(a->d, b->d))) +
                                      std::abs(Norm(Cross(b->p - apex, b->d)) - b->r1);
                           },
                           0.0, false};
         }},
        {"TangentTorusCone",
         [](Host& h) {
             auto a = h.Cone({0, 0, 0}, {0, 0, 1}, 3.0, kPi / 6);
             auto b = h.Torus({0.05, 0, 2}, Unit({0.02, 0, 1}), 4.9, 0.5);
             Fix(h, a);
             return Driven{h.Dim(ZMR3_TANGENT, b, a),
                           [a, b] {
                               // The spine's distance from the cone line, taken normal to it: (R -
                               // 3 - z tan 30) cos 30. At the start this is (4.9 - 3 - 1.155) x
                               // 0.866 = 0.645, which must equal the minor radius 0.5.
                               const double gap =
                                   (b->r1 - 3.0 - b->p[2] * std::tan(kPi / 6)) * std::cos(kPi / 6);
                               return std::abs(gap - b->r2) + Radial(b->p, *a) + Skew(a->d, b->d);
                           },
                           0.0, false};
         }},
        {"TangentSphereCone",
         [](Host& h) {
             auto a = h.Cone({0, 0, 0}, {0, 0, 1}, 1.0, kPi / 4);
             auto b = h.Sphere({4, 0, 0.2}, 1.5);
             Fix(h, a);
             return Driven{h.Dim(ZMR3_TANGENT, b, a),
                           [a, b] {
                               // The centre's normal distance from the cone: (4 - 1 - 0.2) cos 45
                               // = 1.98 at the start, which must equal the radius 1.5.
                               return std::abs(
                                   (Radial(b->p, *a) - 1.0 - b->p[2]) * std::cos(kPi / 4) - b->r1);
                           },
                           0.0, false};
         }},
        {"TangentSphereTorus",
         [](Host& h) {
             auto a = h.Torus({0, 0, 0}, {0, 0, 1}, 5.0, 1.0);
             auto b = h.Sphere({5, 0, 3}, 1.9);
             Fix(h, a);
             return Driven{
                 h.Dim(ZMR3_TANGENT, b, a),
                 [a, b] {
                     // The centre's distance from the spine minus the tube radius 1 must equal the
                     // sphere's radius: 2 at the start against 1.9.
                     return std::abs(std::hypot(Radial(b->p, *a) - 5.0, b->p[2]) - 1.0 - b->r1);
                 },
                 0.0, false};
         }},
        {"TangentTorusTorus",
         [](Host& h) {
             auto a = h.Torus({0, 0, 0}, {0, 0, 1}, 5.0, 1.0);
             auto b = h.Torus({0.05, 0, 2.1}, Unit({0, 0.02, 1}), 5.0, 1.0);
             Fix(h, a);
             return Driven{h.Dim(ZMR3_TANGENT, a, b),
                           [a, b] {
                               // Stacked tubes touch when hypot(R - 5, z) equals 1 + r. With both
                               // sets of radii 5 and 1 that puts b's centre at z = 2; it starts at
                               // 2.1.
                               return std::abs(std::hypot(b->r1 - 5.0, b->p[2]) - 1.0 - b->r2) +
                                      Radial(b->p, *a) + Skew(a->d, b->d);
                           },
                           0.0, false};
         }},
        {"DistancePlaneCone",
         [](Host& h) {
             auto a = h.Cone({0, 0, 0}, {0, 0, 1}, 1.0, kPi / 4);
             auto b = h.Plane({2.5, 0.1, 0}, Unit({0.7, 0.05, -0.72}));
             Fix(h, a);
             return Driven{h.Dim(ZMR3_DISTANCE, b, a, 2.0),
                           [a, b] {
                               // The plane's offset from the apex is driven to 2. The 45-degree
                               // condition is demanded through the 1e3 weight.
                               return std::abs(Dot(b->d, V{0, 0, -1} - b->p)) +
                                      1e3 * std::abs(std::abs(Dot(b->d, a->d)) - std::sin(kPi / 4));
                           },
                           2.0, false};
         }},
        {"DistancePlaneTorus",
         [](Host& h) {
             auto a = h.Plane({0, 0, 0}, {0, 0, 1});
             auto b = h.Torus({1, 1, 4.3}, Unit({0.03, 0, 1}), 5.0, 1.0);
             Fix(h, a);
             return Driven{h.Dim(ZMR3_DISTANCE, a, b, 3.0),
                           [a, b] { return b->p[2] - b->r2 + 1e3 * Skew(a->d, b->d); }, 3.0, false};
         }},
        {"DistanceCirclePlane",
         [](Host& h) {
             auto a = h.Plane({0, 0, 0}, {0, 0, 1});
             auto b = h.Circle({1, 1, 4.3}, Unit({0.03, 0, 1}), 1.0);
             Fix(h, a);
             return Driven{h.Dim(ZMR3_DISTANCE, b, a, 5.0),
                           [a, b] { return b->p[2] + 1e3 * Skew(a->d, b->d); }, 5.0, false};
         }},
        {"DistancePointCircle",
         [](Host& h) {
             auto a = h.Circle({0, 0, 0}, {0, 0, 1}, 5.0);
             auto b = h.Point({8, 0, 3.2});
             Fix(h, a);
             // The distance to the circle itself: hypot(3, 3.2) = 4.386 at the start, driven to 5.
             return Driven{h.Dim(ZMR3_DISTANCE, b, a, 5.0),
                           [a, b] { return std::hypot(Radial(b->p, *a) - 5.0, b->p[2]); }, 5.0,
                           false};
         }},
        {"DistancePointTorus",
         [](Host& h) {
             auto a = h.Torus({0, 0, 0}, {0, 0, 1}, 5.0, 1.0);
             auto b = h.Point({8, 0, 0.3});
             Fix(h, a);
             // hypot(3, 0.3) - 1 = 2.015 at the start, driven to 2.
             return Driven{h.Dim(ZMR3_DISTANCE, b, a, 2.0),
                           [a, b] { return std::hypot(Radial(b->p, *a) - 5.0, b->p[2]) - 1.0; },
                           2.0, false};
         }},
        {"DistancePointCone",
         [](Host& h) {
             auto a = h.Cone({0, 0, 0}, {0, 0, 1}, 1.0, kPi / 4);
             auto b = h.Point({4, 0, 0.2});
             Fix(h, a);
             return Driven{
                 h.Dim(ZMR3_DISTANCE, b, a, 2.0),
                 [a, b] { return (Radial(b->p, *a) - 1.0 - b->p[2]) * std::cos(kPi / 4); }, 2.0,
                 false};
         }},
        {"DistanceConeConeAxes",
         [](Host& h) {
             auto a = h.Cone({0, 0, 0}, {0, 0, 1}, 1.0, kPi / 4);
             auto b = h.Cone({3.3, 0, 0}, Unit({0.02, 0, 1}), 1.0, kPi / 4);
             Fix(h, a);
             return Driven{h.Dim(ZMR3_DISTANCE, a, b, 4.0),
                           [a, b] { return PointLine(b->p, *a) + 1e3 * Skew(a->d, b->d); }, 4.0,
                           false};
         }},
        {"DistanceCircleCircleCentres",
         [](Host& h) {
             auto a = h.Circle({0, 0, 0}, {0, 0, 1}, 1.0);
             auto b = h.Circle({3, 4, 0.5}, {0, 0, 1}, 2.0);
             Fix(h, a);
             // The distance between centres, sqrt(25.25) = 5.025 at the start, driven to 6.
             return Driven{h.Dim(ZMR3_DISTANCE, a, b, 6.0), [a, b] { return Norm(b->p - a->p); },
                           6.0, false};
         }},
        {"CoincidentConeCone",
         [](Host& h) {
             auto a = h.Cone({0, 0, 0}, {0, 0, 1}, 1.0, kPi / 4);
             auto b = h.Cone({0.1, 0, 1}, Unit({0.02, 0, 1}), 2.0, kPi / 4 + 0.05);
             Fix(h, a);
             return Driven{h.Dim(ZMR3_COINCIDENT, a, b),
                           [a, b] {
                               // Steps back from b's origin along its axis by r1 / tan(half) to
                               // reach its apex. Coincident cones share a's apex (0, 0, -1), its
                               // axis and its half angle.
                               const V apex = b->p - (b->r1 / std::tan(b->half)) * b->d;
                               return Norm(apex - V{0, 0, -1}) + Skew(a->d, b->d) +
                                      std::abs(b->half - kPi / 4);
                           },
                           0.0, false};
         }},
        {"CoincidentTorusTorus",
         [](Host& h) {
             auto a = h.Torus({0, 0, 0}, {0, 0, 1}, 5.0, 1.0);
             auto b = h.Torus({0.1, 0, 0.2}, Unit({0.02, 0, 1}), 5.2, 0.9);
             Fix(h, a);
             return Driven{h.Dim(ZMR3_COINCIDENT, a, b),
                           [a, b] {
                               return Norm(b->p) + Skew(a->d, b->d) + std::abs(b->r1 - 5.0) +
                                      std::abs(b->r2 - 1.0);
                           },
                           0.0, false};
         }},
        {"CoincidentLineCone",
         [](Host& h) {
             auto a = h.Cone({0, 0, 0}, {0, 0, 1}, 1.0, kPi / 4);
             auto b = h.Line({1.2, 0.1, 0}, Unit({0.7, 0, 0.72}));
             Fix(h, a);
             return Driven{h.Dim(ZMR3_COINCIDENT, b, a),
                           [a, b] {
                               // The line must pass through the apex and make 45 degrees with the
                               // axis, like a line of the cone.
                               return Norm(Cross(V{0, 0, -1} - b->p, b->d)) +
                                      std::abs(Angle(b->d, a->d) - kPi / 4);
                           },
                           0.0, false};
         }},
    };
    return cases;
}

class DimensionTypes : public ::testing::TestWithParam<Case> {};

TEST_P(DimensionTypes, DrivenFromPerturbedStartToExactValueAndMeasuredBack)
{
    Host host;
    Driven d = GetParam().build(host);
    // The first solve must bring the perturbed start to the exact value, with the bond reported
    // satisfied.
    ASSERT_EQ(host.Solve(), ZMR3_SOLVED);
    EXPECT_EQ(host.Status(d.bond), ZMR3_D_STATUS_SATISFIED);
    host.Apply();
    const double tolerance = d.angular ? 1e-11 : 1e-8;
    EXPECT_NEAR(d.measure(), d.expected, tolerance);

    // The same dimension measured on the solved geometry: its value, and nothing moves.
    host.Measure(d.bond);
    ASSERT_EQ(host.Solve(), ZMR3_SOLVED);
    for (auto& g : host.Geometries())
        EXPECT_EQ(host.Changed(g.get()), 0);
    // Only distances, angles and bonds with an rnode have their value node compared with the
    // bond's value; the other kinds are not checked here.
    if (d.bond->type == ZMR3_DISTANCE || d.bond->type == ZMR3_ANGLE || d.bond->rnode != nullptr) {
        EXPECT_NEAR(host.System().value(d.bond->vnode), d.bond->value, tolerance);
    }
}

// The lambda returns each case's name, so the test names are taken from Cases().
INSTANTIATE_TEST_SUITE_P(AllPairs, DimensionTypes, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return info.param.name;
                         });

}  // namespace
