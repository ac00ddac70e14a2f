/*
 * Checks the tolerance constants and the predicates built on them: scalar near-zero and equality
 * tests, point coincidence in three dimensions, and the direction relations parallel,
 * perpendicular, equal and within 45 degrees. Each test places hand-chosen offsets on both sides
 * of the 1e-8 linear and 1e-11 angular bounds, and the last test covers how a zero vector is
 * normalised.
 */
#include "core/maths/Dir.h"
#include "core/maths/Tolerance.h"
#include "core/maths/Vec.h"

#include <gtest/gtest.h>

namespace {

TEST(Tolerance, SquaresAreComputedFromTheTolerances)
{
    // The constants are compared exactly because they are the literals themselves. The squares use
    // a ulp-based comparison, since 1e-8 * 1e-8 need not round to the literal 1e-16.
    EXPECT_EQ(s_linearTolerance, 1e-8);
    EXPECT_EQ(s_angularTolerance, 1e-11);
    EXPECT_DOUBLE_EQ(s_linearToleranceSquared, 1e-16);
    EXPECT_DOUBLE_EQ(s_angularToleranceSquared, 1e-22);
}

// One scalar offset and whether it is expected to count as zero.
struct Boundary {
    double offset;
    bool within;
};

// The edges of the linear tolerance: at and inside 1e-8 is equal, beyond is not.
const Boundary kLinearBoundaries[] = {
    {0.0, true},     {0.5e-8, true},   {-0.5e-8, true}, {1e-8, true},   {-1e-8, true},
    {1.1e-8, false}, {-1.1e-8, false}, {2e-8, false},   {-2e-8, false},
};

TEST(Tolerance, NearlyZeroAndEqualWithinTolerance)
{
    // The table includes exactly ±1e-8 as within, so the scalar tests must treat the bound itself
    // as equal.
    for (const auto& b : kLinearBoundaries) {
        SCOPED_TRACE(b.offset);
        EXPECT_EQ(IsNearlyZero(b.offset), b.within);
    }
    // A gap of 5e-9 is inside 1e-8, and a gap of 2e-8 is outside, when measured about a nonzero
    // value.
    EXPECT_TRUE(IsEqualWithinTolerance(2.0, 2.0 + 5e-9));
    EXPECT_FALSE(IsEqualWithinTolerance(2.0, 2.0 + 2e-8));
}

TEST(Tolerance, PointsCoincideWithinTheSquaredLinearTolerance)
{
    const struct {
        Vec offset;
        bool coincident;
    } cases[] = {
        {Vec(0.5e-8, 0, 0), true},
        {Vec(0, -0.5e-8, 0), true},
        {Vec(0, 0, 0.5e-8), true},
        {Vec(2e-8, 0, 0), false},
        {Vec(0, 2e-8, 0), false},
        {Vec(0, 0, -2e-8), false},
        {Vec(0.6e-8, 0.6e-8, 0.6e-8), false},  // each coordinate inside, the distance is not
    };
    // Offsets are added to a base away from the origin, so the comparison works on differences of
    // ordinary coordinates.
    const Vec base(3.0, -4.0, 5.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset.x + c.offset.y + c.offset.z);
        // Coincidence compares the squared distance with 1e-16. For the diagonal case that is 3 *
        // (0.6e-8)^2 = 1.08e-16, which is just over.
        EXPECT_EQ(ArePointsCoincident(base, base + c.offset), c.coincident);
    }
}

TEST(Directions, ParallelPerpendicularAndEqual)
{
    const Dir x = GetXAxis(), minusX(-1, 0, 0), y = GetYAxis();
    const Dir tilted = MakeDir(Vec(1, 1e-10, 0));
    EXPECT_TRUE(AreParallel(x, minusX));
    EXPECT_TRUE(AreParallel(x, x));
    // The dot product is within the tolerance but the difference (about 1e-20 squared) is not.
    EXPECT_FALSE(AreParallel(x, tilted));
    // A tilt of 1e-12 squares to 1e-24, which is under the 1e-22 squared angular tolerance, so
    // this pair counts as parallel.
    EXPECT_TRUE(AreParallel(x, MakeDir(Vec(1, 1e-12, 0))));
    EXPECT_TRUE(ArePerpendicular(x, y));
    // Here the dot product is about 1e-10, above the 1e-11 angular tolerance, so the pair is not
    // perpendicular.
    EXPECT_FALSE(ArePerpendicular(x, MakeDir(Vec(1e-10, 1, 0))));
    EXPECT_TRUE(x.IsEqual(Dir(1, 0, 0)));
    // Equality, unlike parallelism, depends on sign, so opposite directions differ.
    EXPECT_FALSE(x.IsEqual(minusX));
    // The 45-degree limit falls where y equals x: a ratio of 0.99 is inside and 1.01 is outside.
    EXPECT_TRUE(IsAngleWithin45Degrees(x, MakeDir(Vec(1, 0.99, 0))));
    EXPECT_FALSE(IsAngleWithin45Degrees(x, MakeDir(Vec(1, 1.01, 0))));
}

TEST(Directions, ZeroVectorNormalisesToZAxis)
{
    // Starts from a non-unit value, made possible by the unit flag, so the checks below show that
    // NormalizeVec overwrites it.
    Dir d(5, 5, 5, true);
    // A zero vector gives length 0 and leaves the Z axis in the output.
    EXPECT_EQ(NormalizeVec(Vec(), d), 0.0);
    EXPECT_TRUE(d.IsEqual(GetZAxis()));
    EXPECT_TRUE(MakeDir(Vec()).IsEqual(GetZAxis()));
    EXPECT_TRUE(Dir(0, 0, 0).IsEqual(GetZAxis()));
    // (0, 3, 4) has length 5, so it normalises to (0, 0.6, 0.8).
    EXPECT_EQ(NormalizeVec(Vec(0, 3, 4), d), 5.0);
    EXPECT_TRUE(d.IsEqual(Dir(0, 0.6, 0.8, true)));
    // The unit flag keeps the values as they are.
    EXPECT_EQ(Dir(0, 2, 0, true).y, 2.0);
}

}  // namespace
