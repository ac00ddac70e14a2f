// Contract of the body operations: paste (add, subtract), hollow, disjoin and rejoin.
#include "engine/BodyHollow.h"
#include "engine/BodyLumps.h"
#include "engine/BodyPaste.h"
#include "engine/ShapeChecks.h"
#include "fixtures/EngineFixtures.h"
#include "fixtures/FixtureShapes.h"
#include "hxr_test.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace hxr::engine {
namespace {

using namespace fixtures;

struct PasteCase {
    const char* name;
    PasteType type;
    gp_Pnt toolCorner;  // where the 2 x 2 x 2 tool sits
    bool placeByTransform;
    double volume;
    int faces;
};

void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }

class PasteBox : public testing::TestWithParam<PasteCase> {};

TEST_P(PasteBox, ToolIsUnitedOrRemovedAndItsFacesAreDerived)
{
    const PasteCase& c = GetParam();
    const TopoDS_Shape block = Box(10, 10, 10);
    gp_Trsf placement;
    placement.SetTranslation(gp_Vec(c.toolCorner.XYZ()));
    const TopoDS_Shape tool = c.placeByTransform ? Box(2, 2, 2) : Box(2, 2, 2, c.toolCorner);
    const Result result = PasteBody(block, tool, c.type, c.placeByTransform ? &placement : nullptr);
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_NEAR(VolumeOf(result.shape), c.volume, 1e-9);
    EXPECT_EQ(CountOf(result.shape, TopAbs_FACE), c.faces);
    // The top face gets a hole or a boss in it: modified; the bottom is untouched.
    EXPECT_EQ(result.history.Find(PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10)))->fate,
              Fate::FateModified);
    EXPECT_EQ(result.history.Find(PlanarFace(block, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0)))->fate,
              Fate::FateUnchanged);
    // The five tool faces that reach the result are derived from the tool, none is "created".
    int derivedFaces = 0;
    for (const DerivedEntity& d : result.history.derived)
        derivedFaces += d.product.ShapeType() == TopAbs_FACE;
    EXPECT_EQ(derivedFaces, 5);
    for (const TopoDS_Shape& s : result.history.created)
        EXPECT_NE(s.ShapeType(), TopAbs_FACE);
}

INSTANTIATE_TEST_SUITE_P(Table, PasteBox,
                         testing::Values(PasteCase{"AddOnTop", PasteType::PasteTypeAdd,
                                                   gp_Pnt(4, 4, 10), false, 1008.0, 11},
                                         PasteCase{"AddOnTopByPlacement", PasteType::PasteTypeAdd,
                                                   gp_Pnt(4, 4, 10), true, 1008.0, 11},
                                         PasteCase{"SubtractFromTop", PasteType::PasteTypeSubtract,
                                                   gp_Pnt(4, 4, 9), false, 996.0, 11}),
                         [](const testing::TestParamInfo<PasteCase>& info) {
                             return info.param.name;
                         });

TEST(PasteBody, SubtractingAToolApartChangesNothingAndIsAnError)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const Result result =
        PasteBody(block, Box(2, 2, 2, gp_Pnt(20, 20, 20)), PasteType::PasteTypeSubtract, nullptr);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, ErrorNoChange);
    EXPECT_NEAR(VolumeOf(block), 1000.0, 1e-9);
}

TEST(PasteBody, AddingAToolInsideChangesNothingAndIsAnError)
{
    const Result result =
        PasteBody(Box(10, 10, 10), Box(2, 2, 2, gp_Pnt(4, 4, 4)), PasteType::PasteTypeAdd, nullptr);
    EXPECT_EQ(result.error, ErrorNoChange);
}

TEST(HollowBody, BlockWithTopRemovedGetsWallsOfTheThickness)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    HollowOptions options;
    options.inward = 1.0;
    options.pierceFaces = {PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10))};
    const Result result = HollowBody(block, options);
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_NEAR(VolumeOf(result.shape), 1000.0 - 8.0 * 8.0 * 9.0, 1e-6);
    EXPECT_EQ(CountOf(result.shape, TopAbs_FACE), 11);
    // What is left of the pierced face is the rim around the opening.
    EXPECT_EQ(result.history.Find(options.pierceFaces[0])->fate, Fate::FateModified);
    EXPECT_NEAR(AreaOf(ProductFace(result.history, options.pierceFaces[0])), 100.0 - 64.0, 1e-6);
    // Each of the five remaining outer faces has its inner partner one thickness away.
    ASSERT_EQ(result.shellPartners.size(), 5u);
    for (const auto& pair : result.shellPartners) {
        const TopoDS_Face o = TopoDS::Face(pair.side), i = TopoDS::Face(pair.partner);
        EXPECT_EQ(pair.thickness, 1.0);
        EXPECT_LT(OutwardNormal(o).Angle(OutwardNormal(i).Reversed()), 1e-9);
        EXPECT_NEAR(PlaneOffset(o) + PlaneOffset(i), 1.0, 1e-9);
    }
}

// Walls open at a face are made by moving every other face inwards and joining the walls
// through the opening's rims, with the same solid the offset algorithm gives: a block open at
// its top, a plate open at a face its holes pierce (a rim round each hole), and a real part of
// bosses, holes, pockets and ribs open at its bottom.
TEST(HollowBody, OpenWallsJoinedThroughTheOpeningMatchTheOffsetWalls)
{
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        gp_Dir normal;
        gp_Pnt point;
        double wall;
    };
    const Case cases[] = {
        {"block", Box(10, 10, 10), gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10), 1.0},
        {"plate", HolePlate(2, 10.0, 4.0, 1.0), gp_Dir(0, 0, 1), gp_Pnt(0, 0, 4), 0.5},
        {"real part", brennik::shapes::RealPart(1), gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0), 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HollowOptions options;
        options.inward = c.wall;
        options.pierceFaces = {PlanarFace(c.shape, c.normal, c.point)};
        const Result joined = HollowBody(c.shape, options);
        ASSERT_TRUE(joined.ok) << joined.why;
        EXPECT_TRUE(BRepCheck_Analyzer(joined.shape).IsValid());
        options.joinClearCavity = false;
        const Result offset = HollowBody(c.shape, options);
        ASSERT_TRUE(offset.ok) << offset.why;
        EXPECT_NEAR(VolumeOf(joined.shape), VolumeOf(offset.shape), 1e-6 * VolumeOf(c.shape));
        EXPECT_EQ(CountOf(joined.shape, TopAbs_FACE), CountOf(offset.shape, TopAbs_FACE));
        // Every face but the opening has its partner one wall away.
        EXPECT_EQ(joined.shellPartners.size(),
                  static_cast<size_t>(CountOf(c.shape, TopAbs_FACE) - 1));
        // What is left of the opening keeps its identity: modified, or split round its holes.
        EXPECT_NE(joined.history.Find(options.pierceFaces[0])->fate, Fate::FateDeleted);
    }
}

// A face's own wall replaces one part of the common wall: offset-in the inward part, offset-out
// the outward part (the bottom then grows down by its value); the face's partner carries its
// own thickness.
TEST(HollowBody, AFaceWithItsOwnWallGetsThatWallOnItsSide)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Shape bottom = PlanarFace(block, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0));
    struct Case {
        double in, out;  // the bottom's own values, < 0 for none
        double volume, wall;
    };
    for (const Case& c : std::vector<Case>{{2.0, -1.0, 1000.0 - 8.0 * 8.0 * 8.0, 2.0},
                                           {-1.0, 2.0, 1200.0 - 8.0 * 8.0 * 9.0, 3.0},
                                           {2.0, 2.0, 1200.0 - 8.0 * 8.0 * 8.0, 4.0}}) {
        HollowOptions options;
        options.inward = 1.0;
        options.pierceFaces = {PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10))};
        if (c.in >= 0.0)
            options.offsetInFaces = {{bottom, c.in}};
        if (c.out >= 0.0)
            options.offsetOutFaces = {{bottom, c.out}};
        const Result result = HollowBody(block, options);
        ASSERT_TRUE(result.ok) << result.why;
        EXPECT_NEAR(VolumeOf(result.shape), c.volume, 1e-6) << c.in << " " << c.out;
        const TopoDS_Shape outerBottom = ProductFace(result.history, bottom);
        for (const auto& pair : result.shellPartners)
            EXPECT_EQ(pair.thickness, pair.side.IsSame(outerBottom) ? c.wall : 1.0);
    }
}

TEST(HollowBody, WallAcrossTheOldFacesGrowsOutAndIn)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    HollowOptions options;
    options.outward = 0.5;
    options.inward = 0.5;
    options.pierceFaces = {PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10))};
    const Result result = HollowBody(block, options);
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_NEAR(VolumeOf(result.shape), 11.0 * 11.0 * 11.0 - 9.0 * 9.0 * 10.0, 1e-6);
    EXPECT_EQ(result.shellPartners.size(), 5u);
    // The old bottom became the grown outer bottom, half a wall lower.
    const TopoDS_Face bottom = PlanarFace(block, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0));
    EXPECT_NEAR(PlaneOffset(ProductFace(result.history, bottom)), 0.5, 1e-9);
}

TEST(HollowBody, NoThicknessOrNoLocalFacesIsABadArgument)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    EXPECT_EQ(HollowBody(block, HollowOptions()).error, ErrorBadArgument);
    HollowOptions local;
    local.inward = 1.0;
    local.localType = LocalFaces::Add;
    EXPECT_EQ(HollowBody(block, local).error, ErrorBadArgument);
}

// A hollow cut as a cavity: closed (a void), or local (the region of the listed faces, or
// everything else), on a block, a block with a hole through it and a blended block.
struct CavityCase {
    const char* name;
    std::function<TopoDS_Shape()> body;
    LocalFaces type;
    bool pierceTop;  // the face facing +Z at the body's top is opened
    double volume;   // by hand
    int faces;
    int shells;
    int partners;       // outer faces with a partner across the wall
    bool plusXWalled;   // the +X face has a partner: the hollow reaches it
    gp_Pnt solidPoint;  // a point the result must hold
    gp_Pnt voidPoint;   // a point the hollow must have taken
};

void PrintTo(const CavityCase& c, std::ostream* os) { *os << c.name; }

class CavityHollow : public testing::TestWithParam<CavityCase> {};

TopoDS_Shape Block102030() { return Box(10, 20, 30); }
// A 20 x 20 x 10 plate with a hole of radius 3 through it along Z at (10, 10).
TopoDS_Shape HoledBlock() { return HolePlate(1, 20.0, 10.0, 3.0); }
// A 10 x 10 x 10 block with its X edge at y = 0, z = 10 blended with radius 3.
TopoDS_Shape Blended() { return BlendedBlock(3.0); }

TEST_P(CavityHollow, CutsTheCavityAndPairsTheWalls)
{
    const CavityCase& c = GetParam();
    const TopoDS_Shape body = c.body();
    Bnd_Box box;
    BRepBndLib::Add(body, box);
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    const TopoDS_Face plusX = PlanarFace(body, gp_Dir(1, 0, 0), gp_Pnt(std::round(x1), 0, 0));
    HollowOptions options;
    options.inward = 1.0;
    options.localType = c.type;
    if (c.type != LocalFaces::None)
        options.localFaces = {plusX};
    if (c.pierceTop)
        options.pierceFaces = {PlanarFace(body, gp_Dir(0, 0, 1), gp_Pnt(0, 0, std::round(z1)))};
    const Result result = HollowBody(body, options);
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_TRUE(BRepCheck_Analyzer(result.shape).IsValid());
    EXPECT_NEAR(VolumeOf(result.shape), c.volume, 1e-5);
    EXPECT_EQ(CountOf(result.shape, TopAbs_SOLID), 1);
    EXPECT_EQ(CountOf(result.shape, TopAbs_SHELL), c.shells);
    EXPECT_EQ(CountOf(result.shape, TopAbs_FACE), c.faces);
    EXPECT_EQ(BRepClass3d_SolidClassifier(result.shape, c.solidPoint, 1e-7).State(), TopAbs_IN);
    EXPECT_EQ(BRepClass3d_SolidClassifier(result.shape, c.voidPoint, 1e-7).State(), TopAbs_OUT);

    // The outer faces stay as they were, but a pierced one, which keeps its rim; every face
    // of the cavity is new.
    int unchanged = 0;
    for (const EntityOutcome& outcome : result.history.faces)
        unchanged += outcome.fate == Fate::FateUnchanged;
    EXPECT_EQ(unchanged, CountOf(body, TopAbs_FACE) - (c.pierceTop ? 1 : 0));
    int created = 0;
    for (const TopoDS_Shape& s : result.history.created)
        created += s.ShapeType() == TopAbs_FACE;
    EXPECT_EQ(created, c.faces - CountOf(body, TopAbs_FACE));

    // Each partner lies one wall thickness inside its outer face.
    EXPECT_EQ(static_cast<int>(result.shellPartners.size()), c.partners);
    bool plusXWalled = false;
    for (const auto& [outer, inner, wall] : result.shellPartners) {
        EXPECT_EQ(wall, 1.0);
        EXPECT_TRUE(ContainsSubShape(result.shape, outer) && ContainsSubShape(result.shape, inner));
        BRepExtrema_DistShapeShape gap(outer, inner);
        EXPECT_NEAR(gap.Value(), 1.0, 1e-7);
        plusXWalled = plusXWalled || outer.IsSame(ProductFace(result.history, plusX));
    }
    EXPECT_EQ(plusXWalled, c.plusXWalled);
}

constexpr double kPi = 3.14159265358979323846;

INSTANTIATE_TEST_SUITE_P(
    Table, CavityHollow,
    testing::Values(
        // 6000 less the 8 x 18 x 28 void.
        CavityCase{"ClosedBlock", Block102030, LocalFaces::None, false, 6000.0 - 8 * 18 * 28, 12, 2,
                   6, true, gp_Pnt(0.5, 10, 15), gp_Pnt(5, 10, 15)},
        // The +X half (x > 5) of the void stays solid.
        CavityCase{"ClosedBlockExcludingPlusX", Block102030, LocalFaces::Exclude, false,
                   6000.0 - 4 * 18 * 28, 12, 2, 5, false, gp_Pnt(7, 10, 15), gp_Pnt(3, 10, 15)},
        // Opened at the top: the cavity runs from z = 1 to the top, 29 high.
        CavityCase{"PiercedBlockExcludingPlusX", Block102030, LocalFaces::Exclude, true,
                   6000.0 - 4 * 18 * 29, 11, 1, 4, false, gp_Pnt(7, 10, 29.9), gp_Pnt(3, 10, 29.9)},
        CavityCase{"PiercedBlockAddingPlusX", Block102030, LocalFaces::Add, true,
                   6000.0 - 4 * 18 * 29, 11, 1, 4, true, gp_Pnt(3, 10, 29.9), gp_Pnt(7, 10, 29.9)},
        // The hole widens by the wall in the void: 18 x 18 x 8 less a cylinder of radius 4.
        CavityCase{"ClosedHoledBlock", HoledBlock, LocalFaces::None, false,
                   (4000.0 - 90.0 * kPi) - (18 * 18 * 8 - 16.0 * kPi * 8), 14, 2, 7, true,
                   gp_Pnt(10, 13.5, 5), gp_Pnt(10, 14.5, 5)},
        // Half of the void opened at the top, 9 high: the half x > 10, its plane face in two
        // beside the hole and its half cylinder in two at the cylinder's seam.
        CavityCase{"PiercedHoledBlockAddingPlusX", HoledBlock, LocalFaces::Add, true,
                   (4000.0 - 90.0 * kPi) - (18 * 18 - 16.0 * kPi) * 9 / 2, 14, 1, 6, true,
                   gp_Pnt(5, 5, 9.9), gp_Pnt(15, 5, 9.9)},
        // The void keeps the blend, radius 3 - 1 about the same axis.
        CavityCase{"ClosedBlendedBlock", Blended, LocalFaces::None, false,
                   (910.0 + 22.5 * kPi) - (480.0 + 8.0 * kPi), 14, 2, 7, true, gp_Pnt(0.5, 5, 5),
                   gp_Pnt(5, 5, 5)},
        CavityCase{"ClosedBlendedBlockExcludingPlusX", Blended, LocalFaces::Exclude, false,
                   (910.0 + 22.5 * kPi) - (240.0 + 4.0 * kPi), 14, 2, 6, false, gp_Pnt(7, 5, 5),
                   gp_Pnt(3, 5, 5)}),
    [](const testing::TestParamInfo<CavityCase>& info) { return info.param.name; });

TEST(HollowBody, ALocalHollowOnACurvedFaceIsUnsupportedAndOneThatLeavesNothingNoChange)
{
    const TopoDS_Shape blended = BlendedBlock(3.0);
    HollowOptions options;
    options.inward = 1.0;
    options.localType = LocalFaces::Add;
    options.localFaces = {CurvedFaces(blended).front()};
    EXPECT_EQ(HollowBody(blended, options).error, ErrorUnsupported);
    // Two opposite faces exclude both halves of the void.
    const TopoDS_Shape block = Box(10, 20, 30);
    options.localType = LocalFaces::Exclude;
    options.localFaces = {PlanarFace(block, gp_Dir(1, 0, 0), gp_Pnt(10, 0, 0)),
                          PlanarFace(block, gp_Dir(-1, 0, 0), gp_Pnt(0, 0, 0))};
    EXPECT_EQ(HollowBody(block, options).error, ErrorNoChange);
}

// A cavity offset from the body with its crowded faces split matches the one offset from the
// whole faces: on plates with many holes (plain, and with blended upright edges, whose tangent
// edges meet the split's own) and on the kernel's real part, closed and local to a pocket's
// walls.
struct CrowdedHollowCase {
    const char* name;
    std::function<TopoDS_Shape()> body;
    bool localToPocket;  // local (Add) to the real part's middle pocket's walls
};

void PrintTo(const CrowdedHollowCase& c, std::ostream* os) { *os << c.name; }

class CrowdedHollow : public testing::TestWithParam<CrowdedHollowCase> {};

// Each pair across the wall by the areas of its two faces and its thickness, in order.
std::vector<std::vector<double>> PartnerAreas(const Result& result)
{
    std::vector<std::vector<double>> pairs;
    for (const auto& [outer, inner, wall] : result.shellPartners)
        pairs.push_back({AreaOf(outer), AreaOf(inner), wall});
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

TEST_P(CrowdedHollow, MatchesTheCavityOfTheWholeFaces)
{
    const CrowdedHollowCase& c = GetParam();
    const TopoDS_Shape body = c.body();
    HollowOptions options;
    options.inward = 0.5;
    if (c.localToPocket) {
        options.localType = LocalFaces::Add;
        options.localFaces = RealPartPocketWalls(body, 10);
        ASSERT_EQ(options.localFaces.size(), 4u);
    }
    options.joinClearCavity = false;
    const Result split = HollowBody(body, options);
    options.splitCrowdedFaces = false;
    const Result whole = HollowBody(body, options);
    ASSERT_TRUE(split.ok) << split.why;
    ASSERT_TRUE(whole.ok) << whole.why;
    EXPECT_TRUE(BRepCheck_Analyzer(split.shape).IsValid());
    EXPECT_EQ(CountOf(split.shape, TopAbs_FACE), CountOf(whole.shape, TopAbs_FACE));
    EXPECT_EQ(CountOf(split.shape, TopAbs_SHELL), CountOf(whole.shape, TopAbs_SHELL));
    EXPECT_NEAR(VolumeOf(split.shape), VolumeOf(whole.shape), 1e-7 * VolumeOf(whole.shape));
    EXPECT_EQ(split.history.created.size(), whole.history.created.size());
    const auto splitPairs = PartnerAreas(split), wholePairs = PartnerAreas(whole);
    ASSERT_EQ(splitPairs.size(), wholePairs.size());
    for (size_t i = 0; i < splitPairs.size(); ++i) {
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(splitPairs[i][k], wholePairs[i][k], 1e-7 * (1.0 + wholePairs[i][k]));
    }
}

TopoDS_Shape BlendedHolePlate()
{
    const TopoDS_Shape plate = HolePlate(6, 60.0, 5.0, 1.0);
    BRepFilletAPI_MakeFillet fillet(plate);
    for (TopExp_Explorer it(plate, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        BRepAdaptor_Curve curve(edge);
        if (curve.GetType() == GeomAbs_Line && curve.Line().Direction().IsParallel(gp::DZ(), 1e-9))
            fillet.Add(4.0, edge);
    }
    return fillet.Shape();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CrowdedHollow,
    testing::Values(
        CrowdedHollowCase{"HolePlate", [] { return HolePlate(6, 60.0, 5.0, 1.0); }, false},
        CrowdedHollowCase{"BlendedHolePlate", BlendedHolePlate, false},
        CrowdedHollowCase{"RealPart", [] { return brennik::shapes::RealPart(10); }, false},
        CrowdedHollowCase{"RealPartPocket", [] { return brennik::shapes::RealPart(10); }, true}),
    [](const testing::TestParamInfo<CrowdedHollowCase>& info) { return info.param.name; });

// A void whose walls all run inwards, joined to the body as an inner shell, matches the one cut
// from it as a Boolean: closed, local and with a face's own wall, on blocks, plates of holes,
// blends, a turned part and the kernel's real part. Where the moved faces would run into one
// another the join is not taken and the cut's result stands.
// The planar face facing `axis` (a coordinate axis) at the top of the body's box along it.
TopoDS_Face FaceOnTopOfBox(const TopoDS_Shape& body, const gp_Dir& axis)
{
    Bnd_Box box;
    BRepBndLib::Add(body, box);
    const double top = std::round(box.CornerMax().XYZ().Dot(axis.XYZ()));
    return PlanarFace(body, axis, gp_Pnt(top * axis.XYZ()));
}

struct JoinCase {
    const char* name;
    std::function<TopoDS_Shape()> body;
    double wall;
    LocalFaces type;
    std::function<std::vector<TopoDS_Shape>(const TopoDS_Shape&)> localFaces;
    bool ownTopWall;  // the face at the top facing +Z takes a wall twice as thick
    bool joined;      // the void is joined, keeping the body's faces
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class JoinedCavity : public testing::TestWithParam<JoinCase> {};

TEST_P(JoinedCavity, MatchesTheCavityCutAsABoolean)
{
    const JoinCase& c = GetParam();
    const TopoDS_Shape body = c.body();
    HollowOptions options;
    options.inward = c.wall;
    options.localType = c.type;
    if (c.localFaces)
        options.localFaces = c.localFaces(body);
    if (c.ownTopWall)
        options.offsetInFaces = {{FaceOnTopOfBox(body, gp::DZ()), 2.0 * c.wall}};
    const Result joined = HollowBody(body, options);
    options.joinClearCavity = false;
    const Result cut = HollowBody(body, options);
    ASSERT_EQ(joined.ok, cut.ok) << joined.why << " / " << cut.why;
    ASSERT_TRUE(joined.ok) << joined.why;
    EXPECT_TRUE(BRepCheck_Analyzer(joined.shape).IsValid());
    // The joined body holds the body's own faces; the cut one copies of them.
    int kept = 0;
    for (TopExp_Explorer it(body, TopAbs_FACE); it.More(); it.Next())
        kept += ContainsSubShape(joined.shape, it.Current());
    EXPECT_EQ(kept, c.joined ? CountOf(body, TopAbs_FACE) : 0);
    EXPECT_EQ(CountOf(joined.shape, TopAbs_FACE), CountOf(cut.shape, TopAbs_FACE));
    EXPECT_EQ(CountOf(joined.shape, TopAbs_SHELL), CountOf(cut.shape, TopAbs_SHELL));
    EXPECT_NEAR(VolumeOf(joined.shape), VolumeOf(cut.shape), 1e-7 * VolumeOf(cut.shape));
    EXPECT_EQ(joined.history.created.size(), cut.history.created.size());
    EXPECT_EQ(joined.history.CountFaces(Fate::FateUnchanged),
              cut.history.CountFaces(Fate::FateUnchanged));
    const auto joinedPairs = PartnerAreas(joined), cutPairs = PartnerAreas(cut);
    ASSERT_EQ(joinedPairs.size(), cutPairs.size());
    for (size_t i = 0; i < joinedPairs.size(); ++i) {
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(joinedPairs[i][k], cutPairs[i][k], 1e-7 * (1.0 + cutPairs[i][k]));
    }
}

std::vector<TopoDS_Shape> PlusXFace(const TopoDS_Shape& body)
{
    return {FaceOnTopOfBox(body, gp::DX())};
}

INSTANTIATE_TEST_SUITE_P(
    Table, JoinedCavity,
    testing::Values(
        JoinCase{"Block", Block102030, 1.0, LocalFaces::None, nullptr, false, true},
        JoinCase{"BlockWithItsOwnTopWall", Block102030, 1.0, LocalFaces::None, nullptr, true, true},
        JoinCase{"BlockAddingPlusX", Block102030, 1.0, LocalFaces::Add, PlusXFace, false, true},
        JoinCase{"BlockExcludingPlusX", Block102030, 1.0, LocalFaces::Exclude, PlusXFace, false,
                 true},
        JoinCase{"HoledBlock", HoledBlock, 1.0, LocalFaces::None, nullptr, false, true},
        JoinCase{"BlendedBlock", Blended, 1.0, LocalFaces::None, nullptr, false, true},
        JoinCase{"BlendedHolePlate", BlendedHolePlate, 0.5, LocalFaces::None, nullptr, false, true},
        JoinCase{"TurnedPart", [] { return brennik::shapes::TurnedPart(); }, 1.0, LocalFaces::None,
                 nullptr, false, true},
        JoinCase{"RealPart", [] { return brennik::shapes::RealPart(10); }, 0.5, LocalFaces::None,
                 nullptr, false, true},
        JoinCase{
            "RealPartPocket", [] { return brennik::shapes::RealPart(10); }, 0.5, LocalFaces::Add,
            [](const TopoDS_Shape& body) { return RealPartPocketWalls(body, 10); }, false, true},
        JoinCase{"ThinFloor", ThinFloorBlock, 0.5, LocalFaces::None, nullptr, false, false}),
    [](const testing::TestParamInfo<JoinCase>& info) { return info.param.name; });

TEST(BodyLumps, TwoLumpsDisjoinAndRejoin)
{
    BRep_Builder builder;
    TopoDS_Compound two;
    builder.MakeCompound(two);
    builder.Add(two, Box(1, 1, 1));
    builder.Add(two, Box(2, 2, 2, gp_Pnt(5, 0, 0)));
    const Result split = DisjoinBody(two);
    ASSERT_TRUE(split.ok) << split.why;
    ASSERT_EQ(split.pieces.size(), 2u);
    EXPECT_NEAR(VolumeOf(split.pieces[0]), 1.0, 1e-12);
    EXPECT_NEAR(VolumeOf(split.pieces[1]), 8.0, 1e-12);
    EXPECT_EQ(split.history.CountFaces(Fate::FateUnchanged), 12);

    const Result joined = RejoinBodies(split.pieces);
    ASSERT_TRUE(joined.ok) << joined.why;
    EXPECT_NEAR(VolumeOf(joined.shape), 9.0, 1e-12);
    EXPECT_EQ(CountOf(joined.shape, TopAbs_SOLID), 2);
    EXPECT_EQ(joined.history.CountFaces(Fate::FateUnchanged), 12);
}

TEST(BodyLumps, OverlappingBodiesAreNotRejoined)
{
    const Result result = RejoinBodies({Box(2, 2, 2), Box(2, 2, 2, gp_Pnt(1, 1, 1))});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, ErrorBadArgument);
}

// Lumps whose bounds meet or overlap without the lumps sharing volume are joined; lumps that
// share volume are refused, whichever lump comes first.
TEST(BodyLumps, LumpsAreJoinedUnlessTheyShareVolume)
{
    const auto cylinder = [](double x, double y) {
        return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, 0), gp_Dir(0, 0, 1)), 1.0, 2.0).Shape();
    };
    struct Case {
        const char* name;
        std::vector<TopoDS_Shape> bodies;
        bool joined;
    };
    const std::vector<Case> cases = {
        {"cylinders whose bounds overlap at a corner", {cylinder(0, 0), cylinder(1.8, 1.8)}, true},
        {"a block in the notch of the L", {LPrism(), Box(2, 2, 2, gp_Pnt(6, 1, 6))}, true},
        {"blocks sharing a face", {Box(2, 2, 2), Box(2, 2, 2, gp_Pnt(2, 0, 0))}, true},
        {"blocks sharing an edge", {Box(2, 2, 2), Box(2, 2, 2, gp_Pnt(2, 2, 0))}, true},
        {"blocks sharing a corner", {Box(2, 2, 2), Box(2, 2, 2, gp_Pnt(2, 2, 2))}, true},
        {"overlapping cylinders", {cylinder(0, 0), cylinder(1.5, 0)}, false},
        {"a block inside the L", {Box(1, 1, 1, gp_Pnt(1, 1, 1)), LPrism()}, false},
        {"the overlap among lumps apart",
         {Box(1, 1, 1, gp_Pnt(20, 0, 0)), cylinder(0, 0), Box(1, 1, 1, gp_Pnt(-20, 0, 0)),
          cylinder(0.5, 0.5)},
         false},
    };
    for (const Case& c : cases) {
        const Result result = RejoinBodies(c.bodies);
        EXPECT_EQ(result.ok, c.joined) << c.name;
        if (c.joined)
            EXPECT_EQ(CountOf(result.shape, TopAbs_SOLID), static_cast<int>(c.bodies.size()))
                << c.name;
        else
            EXPECT_EQ(result.error, ErrorBadArgument) << c.name;
    }
}

// A Boolean that cannot tell whether two lumps overlap refuses the rejoin rather than joining
// lumps that may share volume; lumps whose bounds are apart need no Boolean at all.
TEST(BodyLumps, AnOverlapThatCannotBeComputedRefusesTheRejoin)
{
    hxr::test::EmptyNthShape(1);
    const Result touching = RejoinBodies({Box(2, 2, 2), Box(2, 2, 2, gp_Pnt(1, 1, 1))});
    EXPECT_FALSE(touching.ok);
    EXPECT_EQ(touching.error, ErrorAlgorithmFailed);

    hxr::test::EmptyNthShape(1);
    const Result apart = RejoinBodies({Box(1, 1, 1), Box(1, 1, 1, gp_Pnt(5, 0, 0))});
    hxr::test::Reset();
    EXPECT_TRUE(apart.ok) << apart.why;
}

TEST(BodyLumps, AOneLumpBodyDisjoinsIntoItself)
{
    const Result result = DisjoinBody(Box(1, 1, 1));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.pieces.size(), 1u);
}

}  // namespace
}  // namespace hxr::engine
