// Bonds in the Solver: the node kind and record text each type becomes, their half-space and
// equal-radius flags, the planar angle's measure and bonds held back until delayed calls are let
// through.
#include "tests/toolkit/solver/SolverFixture.h"

#include "solver/bonds/Bonds.h"

#include <memory>
#include <string>
#include <vector>

namespace QEL {
namespace testing {
namespace {

// Each case makes a TypedBond, adds it, checks whether it became a node and how it prints, then
// removes and deletes it. The three geometries are stack objects, so they are removed at the end
// but never deleted. A parallel over three geometries is not added, while a distance or symmetric
// bond over three is.
TEST_F(SolverTest, BondsBecomeTheNodeKindTheirTypeAndCountAsk)
{
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
    GLine a(m_solver.get(), o, x, nullptr, nullptr);
    GLine b(m_solver.get(), z, x, nullptr, nullptr);
    GPlane plane(m_solver.get(), o, z, nullptr, nullptr);
    struct Case {
        ZMR3_d_type type;
        std::vector<GeometryBase*> geometries;
        bool added;
        const char* text;
    } cases[] = {
        {ZMR3_DISTANCE, {&a, &b, &plane}, true, "ZMR3_DISTANCE 5"},
        {ZMR3_SYMMETRIC, {&a, &b, &plane}, true, "ZMR3_SYMMETRIC"},
        {ZMR3_PARALLEL, {&a, &b, &plane}, false, "ZMR3_PARALLEL"},
        {ZMR3_MINOR_RADIUS, {&a}, true, "ZMR3_MINOR_RADIUS 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TypedBond* bond =
            TypedBond::CreateTypedBond(m_solver.get(), c.type, c.geometries, 5.0, nullptr);
        tessik_test::EnableCallLog(true);
        // The log is cleared for each case, so the add_r count covers only this bond's AddToZMR.
        tessik_test::ClearCallLog();
        bond->AddToZMR();
        EXPECT_EQ(bond->IsAdded(), c.added);
        // The text is padded with spaces to 30 characters. For example, "ZMR3_DISTANCE 5" is 15
        // characters, so 15 spaces follow; types that print no value show only their name.
        EXPECT_EQ(bond->ToString(),
                  std::string(c.text) + std::string(30 - std::string(c.text).size(), ' '));
        if (c.type == ZMR3_MINOR_RADIUS) {
            EXPECT_EQ(tessik_test::CallCount("ZMR3::add_r"), 1);
        }
        bond->RemoveFromZMR();
        tessik_test::EnableCallLog(false);
        EXPECT_FALSE(bond->IsAdded());
        delete bond;
    }
    a.RemoveFromZMR();
    b.RemoveFromZMR();
    plane.RemoveFromZMR();
}

TEST_F(SolverTest, HalfSpacesAndEqualRadiusFlagsAnswerOnlyForTheirGeometries)
{
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    GCircle a(m_solver.get(), o, 1.0, z, nullptr, nullptr),
        b(m_solver.get(), o, 2.0, z, nullptr, nullptr),
        c(m_solver.get(), o, 3.0, z, nullptr, nullptr);
    std::unique_ptr<TypedBond> equal(
        TypedBond::CreateTypedBond(m_solver.get(), ZMR3_EQUAL_RADIUS, {&a, &b, &c}, 0.0, nullptr));
    // The bond has three geometries, so index 3 is out of range and refused; index 1 flags b only.
    EXPECT_FALSE(equal->SetEqualRadiusMinorRadiusForGeom(3));
    EXPECT_TRUE(equal->SetEqualRadiusMinorRadiusForGeom(1));
    EXPECT_TRUE(equal->GetEqualRadiusMinorRadiusForGeom(&b));
    EXPECT_FALSE(equal->GetEqualRadiusMinorRadiusForGeom(&a));
    std::unique_ptr<TypedBond> distance(
        TypedBond::CreateBinary(m_solver.get(), ZMR3_DISTANCE, &a, &b, 1.0));
    EXPECT_FALSE(distance->SetEqualRadiusMinorRadiusForGeom(0));
    // The side is seeded as POSITIVE, so reading NONE shows that an unset half-space is written
    // back as NONE.
    ZMR3_half_space side = ZMR3_HALF_SPACE_POSITIVE;
    EXPECT_TRUE(distance->GetHalfSpaceForGeom(1, side));
    EXPECT_EQ(side, ZMR3_HALF_SPACE_NONE);
    EXPECT_FALSE(distance->GetHalfSpaceForGeom(-1, side));
    EXPECT_TRUE(distance->SetHalfSpaceForGeom(1, ZMR3_HALF_SPACE_NEGATIVE));
    EXPECT_TRUE(distance->GetHalfSpaceForGeom(&b, side));
    EXPECT_EQ(side, ZMR3_HALF_SPACE_NEGATIVE);
    // Lookup by geometry works only for the bond's own ends; c is not one of them.
    EXPECT_FALSE(distance->GetHalfSpaceForGeom(&c, side));
}

TEST_F(SolverTest, PlanarAngleTurnsPositivelyAboutThePlaneNormal)
{
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1},
                 down[3] = {0, 0, -1};
    GLine a(m_solver.get(), o, x, nullptr, nullptr), b(m_solver.get(), o, y, nullptr, nullptr);
    GPlane up(m_solver.get(), o, z, nullptr, nullptr),
        under(m_solver.get(), o, down, nullptr, nullptr);
    // The same two lines measure pi/2 about the +z normal and 3*pi/2 about -z. Reversing the
    // normal turns the measure into 2*pi minus it.
    EXPECT_NEAR(PlanarAngleBond::MeasureAngle({&a, &b, &up}), M_PI / 2, 1e-15);
    EXPECT_NEAR(PlanarAngleBond::MeasureAngle({&a, &b, &under}), 3 * M_PI / 2, 1e-15);
}

TEST_F(SolverTest, DelayedBondsWaitForTheirTurn)
{
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    GPlane* a = new GPlane(m_solver.get(), o, z, nullptr, nullptr);
    // The second plane has the same normal but passes through (0,0,1), one unit above the first.
    GPlane* b = new GPlane(m_solver.get(), z, z, nullptr, nullptr);
    // With delay off, letting delayed bonds through does not turn the delay on.
    m_solver->AddDelayedBonds();
    EXPECT_FALSE(m_solver->GetDelayAddDCalls());
    m_solver->SetDelayAddDCalls(true);
    TypedBond* bond = Bond2(ZMR3_DISTANCE, a, b, 1.0);
    EXPECT_TRUE(a->IsAdded());
    // Under delay, Bond2 adds the planes at once but holds the bond back.
    EXPECT_FALSE(bond->IsAdded());
    m_solver->AddDelayedBonds();
    EXPECT_TRUE(bond->IsAdded());
    // Letting the held bonds through does not clear the delay flag; later bonds are still held.
    EXPECT_TRUE(m_solver->GetDelayAddDCalls());
    bond->RemoveFromZMR();
    // The bond list is cleared before the delete, so the Solver keeps no pointer to the deleted
    // bond.
    m_solver->GetBondList()->clear();
    delete bond;
    for (GPlane* p : {a, b}) {
        p->RemoveFromZMR();
        delete p;
    }
}

}  // namespace
}  // namespace testing
}  // namespace QEL
