// Whether a solid lies clear inside another: solids inside, poking out, touching, outside,
// around it, and a body moved inwards whose shell runs into itself.
#include "engine/FaceChange.h"
#include "engine/InnerClearance.h"
#include "engine/ShapeChecks.h"
#include "fixtures/EngineFixtures.h"
#include "fixtures/FixtureShapes.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace hxr::engine {
namespace {

using namespace fixtures;

// The one solid of a shape.
TopoDS_Shape SolidOf(const TopoDS_Shape& shape)
{
    return TopExp_Explorer(shape, TopAbs_SOLID).Current();
}

// Every face of the body moved inwards by `wall`, the topology kept.
TopoDS_Shape MovedInwards(const TopoDS_Shape& body, double wall)
{
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(body, TopAbs_FACE, faces);
    std::vector<FaceChange> changes;
    for (int i = 1; i <= faces.Extent(); ++i)
        changes.push_back(Offset(faces(i), -wall));
    const Result moved = ChangeFaces(body, changes);
    EXPECT_TRUE(moved.ok) << moved.detail;
    return moved.ok ? SolidOf(moved.shape) : TopoDS_Shape();
}

TopoDS_Shape Block() { return Box(10, 10, 10); }
// A 30 x 30 x 10 plate with a hole of radius 3 through it along Z at its middle.
TopoDS_Shape HoledPlate() { return HolePlate(1, 30.0, 10.0, 3.0); }
// A ring about the plate's hole, its tube of radius 1 at the plate's mid-height.
TopoDS_Shape RingAboutTheHole(double major)
{
    return BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(15, 15, 5), gp::DZ()), major, 1.0).Shape();
}

struct ClearanceCase {
    const char* name;
    std::function<TopoDS_Shape()> body;
    std::function<TopoDS_Shape(const TopoDS_Shape& body)> inner;
    bool clear;
};

void PrintTo(const ClearanceCase& c, std::ostream* os) { *os << c.name; }

class InnerClearance : public testing::TestWithParam<ClearanceCase> {};

TEST_P(InnerClearance, IsShownOnlyForASolidClearInside)
{
    const ClearanceCase& c = GetParam();
    const TopoDS_Shape body = c.body();
    const TopoDS_Shape inner = c.inner(body);
    ASSERT_FALSE(inner.IsNull());
    Why detail;
    EXPECT_EQ(LiesClearInside(body, inner, detail), c.clear) << detail;
    EXPECT_EQ(detail.empty(), c.clear);
}

INSTANTIATE_TEST_SUITE_P(
    Table, InnerClearance,
    testing::Values(
        ClearanceCase{"BlockInside", Block,
                      [](const TopoDS_Shape&) { return Box(8, 8, 8, gp_Pnt(1, 1, 1)); }, true},
        ClearanceCase{"BlockPokingOut", Block,
                      [](const TopoDS_Shape&) { return Box(8, 8, 12, gp_Pnt(1, 1, 1)); }, false},
        // Its top lies in the body's top.
        ClearanceCase{"BlockTouching", Block,
                      [](const TopoDS_Shape&) { return Box(8, 8, 9, gp_Pnt(1, 1, 1)); }, false},
        ClearanceCase{"BlockOutside", Block,
                      [](const TopoDS_Shape&) { return Box(8, 8, 8, gp_Pnt(20, 1, 1)); }, false},
        ClearanceCase{"BlockAround", Block,
                      [](const TopoDS_Shape&) { return Box(12, 12, 12, gp_Pnt(-1, -1, -1)); },
                      false},
        ClearanceCase{"TheBodyItself", Block, [](const TopoDS_Shape& body) { return body; }, false},
        ClearanceCase{"BallInside", Block,
                      [](const TopoDS_Shape&) {
                          return BRepPrimAPI_MakeSphere(gp_Pnt(5, 5, 5), 3.0).Shape();
                      },
                      true},
        // Its cap rises through the top, its seam with it.
        ClearanceCase{"BallPokingOut", Block,
                      [](const TopoDS_Shape&) {
                          return BRepPrimAPI_MakeSphere(gp_Pnt(5, 5, 8.5), 3.0).Shape();
                      },
                      false},
        // The same ball turned so that its poles and seam stay low: it crosses the top in a
        // circle no edge reaches.
        ClearanceCase{"BallPokingOutBetweenItsEdges", Block,
                      [](const TopoDS_Shape&) {
                          return BRepPrimAPI_MakeSphere(
                                     gp_Ax2(gp_Pnt(5, 5, 8.5), gp::DX(), -gp::DZ()), 3.0)
                              .Shape();
                      },
                      false},
        ClearanceCase{"RingAboutAHole", HoledPlate,
                      [](const TopoDS_Shape&) { return RingAboutTheHole(6.0); }, true},
        // The ring's inside cuts into the hole's wall.
        ClearanceCase{"RingIntoAHole", HoledPlate,
                      [](const TopoDS_Shape&) { return RingAboutTheHole(3.5); }, false},
        // Surfaces the test does not judge.
        ClearanceCase{"FreeFormInside", Block,
                      [](const TopoDS_Shape&) {
                          return BRepBuilderAPI_NurbsConvert(Box(8, 8, 8, gp_Pnt(1, 1, 1))).Shape();
                      },
                      false},
        ClearanceCase{"RealPartMovedInwards", [] { return brennik::shapes::RealPart(4); },
                      [](const TopoDS_Shape& body) { return MovedInwards(body, 0.5); }, true},
        ClearanceCase{"TurnedPartMovedInwards", [] { return brennik::shapes::TurnedPart(); },
                      [](const TopoDS_Shape& body) { return MovedInwards(body, 1.0); }, true},
        // Each face moves soundly, but the floor's two sides pass each other: the walls of the
        // lower pocket run up through the upper pocket's floor.
        ClearanceCase{"ThinFloorMovedInwards", ThinFloorBlock,
                      [](const TopoDS_Shape& body) { return MovedInwards(body, 0.5); }, false}),
    [](const testing::TestParamInfo<ClearanceCase>& info) { return info.param.name; });

}  // namespace
}  // namespace hxr::engine

namespace hxr::engine {
namespace {

// Faces may be moved off their surfaces for the test only where every two neighbours meet in
// curves it works out: a turned part and a real part do, two pipes crossing at a right angle (a
// general curve between their cylinders) and a free-form block do not.
TEST(NeighboursMeetKnown, OnlyWhereTheAnalyticSolversTakeEveryNeighbourPair)
{
    const TopoDS_Shape crossing =
        BRepAlgoAPI_Fuse(
            BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -10), gp::DZ()), 3.0, 20.0).Shape(),
            BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-10, 0, 0), gp::DX()), 2.0, 20.0).Shape())
            .Shape();
    const struct {
        const char* name;
        TopoDS_Shape shape;
        bool known;
    } cases[] = {
        {"turned part", brennik::shapes::TurnedPart(), true},
        {"real part", brennik::shapes::RealPart(1), true},
        {"crossing pipes", crossing, false},
        {"free-form block", BRepBuilderAPI_NurbsConvert(Box(8, 8, 8)).Shape(), false},
    };
    for (const auto& c : cases) {
        Why why;
        EXPECT_EQ(NeighboursMeetKnown(c.shape, why), c.known) << c.name;
        EXPECT_EQ(why.empty(), c.known) << c.name;
    }
}

}  // namespace
}  // namespace hxr::engine
