// Contract of the geometric shell-partner finder, and its agreement with the partners that
// hollowing records.
#include "engine/BodyHollow.h"
#include "engine/ShellPartners.h"
#include "fixtures/EngineFixtures.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>

#include <gtest/gtest.h>

namespace hxr::engine {
namespace {

using namespace fixtures;

// A tube along z, 5 outside and 4.5 inside.
TopoDS_Shape Tube()
{
    const gp_Ax2 axis(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    return BRepAlgoAPI_Cut(
               BRepPrimAPI_MakeCylinder(axis, 5.0, 10.0).Shape(),
               BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1)), 4.5, 12.0)
                   .Shape())
        .Shape();
}

// The face has exactly one partner, `expected`, across a wall of the given thickness.
void ExpectOnlyPartner(const TopoDS_Shape& body, const TopoDS_Shape& face, double limit,
                       const TopoDS_Shape& expected, double wall, double tolerance)
{
    std::vector<TopoDS_Shape> partners;
    double thickness = 0.0;
    ASSERT_TRUE(FindShellPartners(body, face, limit, partners, thickness));
    ASSERT_EQ(partners.size(), 1u);
    EXPECT_TRUE(partners[0].IsSame(expected));
    EXPECT_NEAR(thickness, wall, tolerance);
}

TEST(ShellPartners, EachWallOfAHollowedBlockFindsTheFaceTheHollowRecorded)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    HollowOptions options;
    options.inward = 1.0;
    options.pierceFaces = {PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10))};
    const Result hollow = HollowBody(block, options);
    ASSERT_TRUE(hollow.ok) << hollow.why;
    ASSERT_EQ(hollow.shellPartners.size(), 5u);
    for (const auto& [outer, inner, wall] : hollow.shellPartners) {
        EXPECT_EQ(wall, 1.0);
        ExpectOnlyPartner(hollow.shape, outer, 2.0, inner, 1.0, 1e-9);
        // And back again.
        ExpectOnlyPartner(hollow.shape, inner, 2.0, outer, 1.0, 1e-9);
    }
}

TEST(ShellPartners, SidesOfAWallFollowTheNearestFaces)
{
    // A plate 2 thick with a groove 0.5 deep underneath: the top faces the groove's roof
    // at 1.5 and the bottoms beside the groove at 2; the nearer roof is its partner.
    const TopoDS_Shape plate =
        BRepAlgoAPI_Cut(Box(10, 10, 2), Box(2, 20, 1, gp_Pnt(4, -5, -0.5))).Shape();
    const TopoDS_Face roof = PlanarFace(plate, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0.5));
    const TopoDS_Face top = PlanarFace(plate, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2));
    std::vector<TopoDS_Shape> same, opposite;
    double thickness = 0.0;
    ASSERT_TRUE(FindShellSides(plate, roof, 3.0, same, opposite, thickness));
    EXPECT_NEAR(thickness, 1.5, 1e-9);
    ASSERT_EQ(opposite.size(), 1u);
    EXPECT_TRUE(opposite[0].IsSame(top));
    // Across from the top, the roof is nearest: the roof's side is the roof alone.
    ASSERT_EQ(same.size(), 1u);
    EXPECT_TRUE(same[0].IsSame(roof));
    // From a bottom beside the groove the top is two away, and the top's nearest is the roof.
    const TopoDS_Face bottom = PlanarFace(plate, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0));
    ASSERT_TRUE(FindShellSides(plate, bottom, 3.0, same, opposite, thickness));
    EXPECT_NEAR(thickness, 2.0, 1e-9);
    EXPECT_EQ(same.size(), 2u);  // the roof (the top's partner) and the bottom itself
}

TEST(ShellPartners, ASolidBlockHasNoWallThinnerThanItsSize)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    std::vector<TopoDS_Shape> partners{block};
    double thickness = 5.0;
    EXPECT_FALSE(FindShellPartners(block, PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10)), 2.0,
                                   partners, thickness));
    EXPECT_TRUE(partners.empty());
    EXPECT_EQ(thickness, 0.0);
    // Within reach, the opposite face of a plate is its partner.
    EXPECT_TRUE(FindShellPartners(block, PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10)), 10.0,
                                  partners, thickness));
    EXPECT_NEAR(thickness, 10.0, 1e-9);
}

TEST(ShellPartners, TheOuterCylinderOfATubeFacesTheInnerOne)
{
    const TopoDS_Shape tube = Tube();
    TopoDS_Shape outer, inner;
    for (const TopoDS_Face& face : CurvedFaces(tube)) {
        (CylinderRadius(face) > 4.9 ? outer : inner) = face;
    }
    ExpectOnlyPartner(tube, outer, 1.0, inner, 0.5, 1e-9);
}

// The search looks only at faces whose surfaces lie near the face's own in a sorted list;
// placed far from the origin and turned, every wall still finds the face across it.
TEST(ShellPartners, WallsFarFromTheOriginAndTurnedFindTheirPartners)
{
    const TopoDS_Shape tube = Tube();
    HollowOptions options;
    options.inward = 1.0;
    const TopoDS_Shape block = Box(10, 10, 10);
    options.pierceFaces = {PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10))};
    const Result hollow = HollowBody(block, options);
    ASSERT_TRUE(hollow.ok) << hollow.why;
    gp_Trsf far, turned;
    far.SetTranslation(gp_Vec(2.5e4, -1.3e4, 7e3));
    turned.SetRotation(gp_Ax1(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 0.3)), 0.7);
    for (const gp_Trsf& move : {far, turned, far * turned}) {
        SCOPED_TRACE(testing::Message() << "moved by " << move.TranslationPart().Modulus());
        const TopoDS_Shape movedTube = BRepBuilderAPI_Transform(tube, move, false).Shape();
        TopoDS_Shape outer, inner;
        for (const TopoDS_Face& face : CurvedFaces(movedTube))
            (CylinderRadius(face) > 4.9 ? outer : inner) = face;
        ExpectOnlyPartner(movedTube, inner, 1.0, outer, 0.5, 1e-6);
        BRepBuilderAPI_Transform movedBlock(hollow.shape, move, false);
        for (const auto& [wallOuter, wallInner, wall] : hollow.shellPartners)
            ExpectOnlyPartner(movedBlock.Shape(), movedBlock.ModifiedShape(wallOuter), 2.0,
                              movedBlock.ModifiedShape(wallInner), 1.0, 1e-6);
    }
}

// A plate 20 x 20 x 2 with a closed cavity in its wall, around the line through the middle of
// its top and bottom: a ball or a rod on that line, which the material half a wall behind either
// face lies in, or a ring around it, which leaves that material whole. Elementary and spline
// surfaces both, so that the material's path is judged the same whatever kind of surface comes
// near it.
TEST(ShellPartners, ACavityInTheWallDecidesWhetherTheFacesAcrossItArePartners)
{
    const TopoDS_Shape ball = BRepPrimAPI_MakeSphere(gp_Pnt(10, 10, 1), 0.5).Shape();
    const TopoDS_Shape rod =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(8, 10, 1), gp_Dir(1, 0, 0)), 0.5, 4.0).Shape();
    const TopoDS_Shape ring =
        BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(10, 10, 1), gp_Dir(0, 0, 1)), 5.0, 0.5).Shape();
    struct Case {
        const char* name;
        TopoDS_Shape cavity;
        bool partners;
    };
    const Case cases[] = {
        {"a ball on the line", ball, false},
        {"a spline rod across the line", BRepBuilderAPI_NurbsConvert(rod).Shape(), false},
        {"a ring around the line", ring, true},
        {"a spline ring around the line", BRepBuilderAPI_NurbsConvert(ring).Shape(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TopoDS_Shape plate = BRepAlgoAPI_Cut(Box(20, 20, 2), c.cavity).Shape();
        const TopoDS_Face top = PlanarFace(plate, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2));
        const TopoDS_Face bottom = PlanarFace(plate, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0));
        std::vector<TopoDS_Shape> partners;
        double thickness = 0.0;
        EXPECT_EQ(FindShellPartners(plate, top, 3.0, partners, thickness), c.partners);
        if (c.partners)
            ExpectOnlyPartner(plate, top, 3.0, bottom, 2.0, 1e-9);
    }
}

// A washer's top and bottom overlap only around the hole their own middle points lie in: they
// face each other all the same.
TEST(ShellPartners, RingFacesAroundAHoleFaceEachOther)
{
    const gp_Ax2 axis(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    const TopoDS_Shape washer =
        BRepAlgoAPI_Cut(
            BRepPrimAPI_MakeCylinder(axis, 10.0, 1.0).Shape(),
            BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -1), gp_Dir(0, 0, 1)), 6.0, 3.0).Shape())
            .Shape();
    const TopoDS_Face top = PlanarFace(washer, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 1));
    const TopoDS_Face bottom = PlanarFace(washer, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0));
    ExpectOnlyPartner(washer, top, 2.0, bottom, 1.0, 1e-9);
    ExpectOnlyPartner(washer, bottom, 2.0, top, 1.0, 1e-9);
}

}  // namespace
}  // namespace hxr::engine
