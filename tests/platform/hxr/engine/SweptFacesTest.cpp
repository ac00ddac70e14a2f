// A face moved across the body must not run into a face it does not meet: the faces the change
// rebuilds are checked among themselves, a face left as it was against the moved one here.
#include "engine/FaceChange.h"
#include "fixtures/EngineFixtures.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <string>

namespace hxr::engine {
namespace {

using namespace fixtures;

TopoDS_Shape Cylinder(double x, double y, double z, double radius, double height)
{
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z), gp_Dir(0, 0, 1)), radius, height)
        .Shape();
}

TopoDS_Shape SolidOf(const TopoDS_Shape& shape)
{
    return TopoDS::Solid(TopExp_Explorer(shape, TopAbs_SOLID).Current());
}

// A 20 x 20 x 4 plate whose top is met by the walls of a through hole, of a round boss 2 high
// and of a rib 2 high, and not by a blind hole 2 deep from below (its floor at z = 2).
TopoDS_Shape WalledPlate()
{
    TopoDS_Shape plate = BRepAlgoAPI_Cut(Box(20, 20, 4), Cylinder(5, 5, -1, 2.0, 6.0)).Shape();
    plate = BRepAlgoAPI_Cut(plate, Cylinder(15, 5, -1, 1.5, 3.0)).Shape();
    plate = BRepAlgoAPI_Fuse(plate, Cylinder(15, 15, 4, 2.0, 2.0)).Shape();
    plate = BRepAlgoAPI_Fuse(plate, Box(2, 10, 2, gp_Pnt(4, 9, 4))).Shape();
    return SolidOf(plate);
}

// A 20 x 20 x 4 plate with a blind hole 10 deep into its side at x = 0, its floor at x = 10.
TopoDS_Shape SideHolePlate()
{
    const TopoDS_Shape drill =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-1, 10, 2), gp_Dir(1, 0, 0)), 1.0, 11.0).Shape();
    return SolidOf(BRepAlgoAPI_Cut(Box(20, 20, 4), drill).Shape());
}

// A 20 x 20 x 4 plate with a pocket from above down to z = 2.
TopoDS_Shape PocketPlate()
{
    return SolidOf(BRepAlgoAPI_Cut(Box(20, 20, 4), Box(6, 6, 3, gp_Pnt(7, 7, 2))).Shape());
}

// A 20 x 20 x 4 plate with a round pocket from above, r 4 about (10, 10) down to z = 2, and a
// blind hole r 0.25 drilled from below up to z = 1 beside the pocket's floor, where the box round
// the floor's outline reaches (diagonally off its centre); with `underRim`, another one under the
// floor by its rim.
TopoDS_Shape RoundPocketPlate(bool underRim)
{
    TopoDS_Shape plate = BRepAlgoAPI_Cut(Box(20, 20, 4), Cylinder(10, 10, 2, 4.0, 3.0)).Shape();
    plate = BRepAlgoAPI_Cut(plate, Cylinder(13.2, 13.2, -1, 0.25, 2.0)).Shape();
    if (underRim)
        plate = BRepAlgoAPI_Cut(plate, Cylinder(13.6, 10, -1, 0.25, 2.0)).Shape();
    return SolidOf(plate);
}

// A 20 x 20 x 4 plate with a blind hole drilled from below, r 1.5 up to z = 1.5, ending in a
// cone whose point is at z = 2.5: the top moved down meets the point first, then ever more cone.
TopoDS_Shape DrilledPlate()
{
    const TopoDS_Shape point =
        BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(5, 15, 1.5), gp_Dir(0, 0, 1)), 1.5, 0.0, 1.0).Shape();
    const TopoDS_Shape drill = BRepAlgoAPI_Fuse(Cylinder(5, 15, -1, 1.5, 2.5), point).Shape();
    return SolidOf(BRepAlgoAPI_Cut(Box(20, 20, 4), drill).Shape());
}

bool RunsInto(const Result& result)
{
    return result.error == ErrorInvalidResult && Holds(result.why, Reason::ReasonMovedFaceRunsInto);
}

// A move applied with a valid body, or refused: as running into a face it does not meet, with
// that face named, where `clash`.
void ExpectOutcome(const Result& result, bool applied, bool clash, const std::string& name)
{
    EXPECT_EQ(result.ok, applied) << name << ": " << result.detail;
    EXPECT_EQ(RunsInto(result), clash) << name << ": " << result.detail;
    if (clash) {
        EXPECT_FALSE(result.stoppedAt.IsNull()) << name;
    }
    if (result.ok) {
        EXPECT_TRUE(BRepCheck_Analyzer(result.shape).IsValid()) << name;
    }
}

// The plate's top moved down passes the blind hole's floor and is refused, with the face it runs
// into named; lying on the floor is a body of no thickness there and is refused alike; stopping
// short of it or moving up applies. A side moved through a blind hole drilled from the opposite
// side is refused too, and applies where it stops short, and so is a pocket's floor pushed down
// through the plate's bottom. The pocket's floor and the boss's top passed stay refused by the
// walls they share with the moved top. A round floor pushed down runs into the hole under it by
// its rim, not into the one beside it.
TEST(SweptFaces, AMovedFaceRunningIntoAFaceItDoesNotMeetIsRefused)
{
    const TopoDS_Shape walled = WalledPlate();
    const TopoDS_Shape pocket = PocketPlate();
    const TopoDS_Face top = PlanarFace(walled, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 4));
    const TopoDS_Face side = PlanarFace(walled, gp_Dir(1, 0, 0), gp_Pnt(20, 0, 0));
    const TopoDS_Shape drilled = SideHolePlate();
    const TopoDS_Face farSide = PlanarFace(drilled, gp_Dir(1, 0, 0), gp_Pnt(20, 0, 0));
    const TopoDS_Face pocketTop = PlanarFace(pocket, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 4));
    const TopoDS_Face pocketFloor = PlanarFace(pocket, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2));
    const TopoDS_Shape round = RoundPocketPlate(false), rimDrilled = RoundPocketPlate(true);
    const TopoDS_Face roundFloor = PlanarFace(round, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2));
    const TopoDS_Face rimFloor = PlanarFace(rimDrilled, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2));
    ASSERT_FALSE(top.IsNull() || side.IsNull() || farSide.IsNull() || pocketTop.IsNull() ||
                 pocketFloor.IsNull() || roundFloor.IsNull() || rimFloor.IsNull());
    enum Expect { Applied, Clash, Refused };
    struct Case {
        const char* name;
        const TopoDS_Shape& body;
        const TopoDS_Face& face;
        gp_Vec motion;
        Expect expect;
    };
    const Case cases[] = {
        {"blind hole's floor passed", walled, top, {0, 0, -2.5}, Clash},
        {"blind hole's floor reached", walled, top, {0, 0, -2.0}, Clash},
        {"stopped short of the floor", walled, top, {0, 0, -1.5}, Applied},
        {"top down", walled, top, {0, 0, -1.0}, Applied},
        {"top up", walled, top, {0, 0, 1.0}, Applied},
        {"top up a little", walled, top, {0, 0, 0.5}, Applied},
        {"boss's top passed", walled, top, {0, 0, 3.0}, Refused},
        {"side moved out", walled, side, {1, 0, 0}, Applied},
        {"side moved in clear", drilled, farSide, {-5, 0, 0}, Applied},
        {"side through the blind hole", drilled, farSide, {-12, 0, 0}, Clash},
        {"pocket's floor passed", pocket, pocketTop, {0, 0, -2.5}, Refused},
        {"pocket deepened", pocket, pocketFloor, {0, 0, -1.0}, Applied},
        {"pocket's floor through the bottom", pocket, pocketFloor, {0, 0, -3.0}, Clash},
        {"round floor past the hole beside it", round, roundFloor, {0, 0, -1.5}, Applied},
        {"round floor past the hole by its rim", rimDrilled, rimFloor, {0, 0, -1.5}, Clash},
    };
    for (const Case& c : cases) {
        gp_Trsf motion;
        motion.SetTranslation(c.motion);
        ExpectOutcome(ChangeFaces(c.body, {Move(c.face, motion)}), c.expect == Applied,
                      c.expect == Clash, c.name);
    }
}

// A drag's steps on one body, in turn: what its first step finds of the drill's point (a face
// its normal is not along) judges the shorter steps after it; a step past the point is refused
// with the cone named, and steps back short of it, or up, still apply.
TEST(SweptFaces, ADragsStepsAreJudgedAgainstWhatItsFirstFound)
{
    const TopoDS_Shape drilled = DrilledPlate();
    const TopoDS_Face top = PlanarFace(drilled, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 4));
    ASSERT_FALSE(top.IsNull());
    const struct {
        double down;
        bool clash;
    } steps[] = {{-1.0, false}, {-1.4, false},  {-1.6, true},
                 {-2.4, true},  {-1.45, false}, {1.0, false}};
    for (const auto& step : steps) {
        gp_Trsf motion;
        motion.SetTranslation(gp_Vec(0, 0, step.down));
        const Result result = ChangeFaces(drilled, {Move(top, motion)});
        ExpectOutcome(result, !step.clash, step.clash, std::to_string(step.down));
        if (step.clash && !result.stoppedAt.IsNull()) {
            EXPECT_EQ(BRepAdaptor_Surface(TopoDS::Face(result.stoppedAt)).GetType(), GeomAbs_Cone)
                << step.down;
        }
    }
}

// An offset of the top along its normal sweeps as its motion does.
TEST(SweptFaces, AnOffsetThroughAFaceItDoesNotMeetIsRefused)
{
    const TopoDS_Shape walled = WalledPlate();
    const TopoDS_Face top = PlanarFace(walled, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 4));
    ASSERT_FALSE(top.IsNull());
    EXPECT_TRUE(RunsInto(ChangeFaces(walled, {Offset(top, -2.5)})));
    EXPECT_TRUE(ChangeFaces(walled, {Offset(top, -1.5)}).ok);
}

}  // namespace
}  // namespace hxr::engine
