// Contract of deleting faces with healing, and of copying and cutting faces into sheets.
#include "engine/FaceCopy.h"
#include "engine/FaceDelete.h"
#include "engine/LocalFaceDelete.h"
#include "engine/ShapeChecks.h"
#include "fixtures/EngineFixtures.h"
#include "hxr_test.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <cmath>

namespace hxr::engine {
namespace {

using namespace fixtures;

TEST(FaceDelete, DeletingTheBlendGivesTheSharpBlockBack)
{
    const TopoDS_Shape blended = BlendedBlock(2.0);
    const TopoDS_Face blend = CurvedFaces(blended).front();
    const Result result = DeleteFaces(blended, {blend});
    ASSERT_TRUE(result.ok) << result.detail;
    // The top at z = 10 growing back to area 100 makes the sharp block 10 on each side, so 10 x 10
    // x 10 = 1000 once the blend's volume is filled back in.
    EXPECT_NEAR(VolumeOf(result.shape), 1000.0, 1e-9);
    // Six faces and twelve edges are a plain box, so the blend face and the edges along it must be
    // gone, not left as slivers.
    EXPECT_EQ(CountOf(result.shape, TopAbs_FACE), 6);
    EXPECT_EQ(CountOf(result.shape, TopAbs_EDGE), 12);
    // The history is looked up by the input face, so the deleted blend must still have an entry
    // with its fate recorded.
    EXPECT_EQ(result.history.Find(blend)->fate, Fate::FateDeleted);
    // The two faces the blend ran between grow back to full size.
    const TopoDS_Face top = PlanarFace(blended, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    EXPECT_EQ(result.history.Find(top)->fate, Fate::FateModified);
    EXPECT_NEAR(AreaOf(ProductFace(result.history, top)), 100.0, 1e-9);
    EXPECT_EQ(result.history.CountFaces(Fate::FateDeleted), 1);
}

TEST(FaceDelete, AFaceThatCannotBeHealedAwayIsAnErrorAndLeavesTheBody)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const Result result =
        DeleteFaces(block, {PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10))});
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error, ErrorNone);
    // The input block is measured after the failed call, which checks that a failing delete leaves
    // the caller's body at its full volume.
    EXPECT_NEAR(VolumeOf(block), 1000.0, 1e-9);
}

TEST(FaceDelete, NoFacesIsABadArgument)
{
    // An empty face list fails with this error before any geometry is touched.
    EXPECT_EQ(DeleteFaces(Box(1, 1, 1), {}).error, ErrorBadArgument);
}

// A plate 30 x 20 x 4 with an upright cylinder of radius 3 at (10, 10): cut through it
// (a hole), cut 2 deep into its top (a blind pocket) or standing 3 high on it (a boss).
TopoDS_Shape PlateWith(const char* feature)
{
    const TopoDS_Shape plate = Box(30, 20, 4);
    // The cylinder runs along +Z from z1 to z2, so its height is z2 - z1.
    auto cylinder = [](double z1, double z2) {
        return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, z1), gp_Dir(0, 0, 1)), 3.0, z2 - z1)
            .Shape();
    };
    const std::string kind = feature;
    if (kind == "pocket")
        return BRepAlgoAPI_Cut(plate, cylinder(2, 5)).Shape();
    if (kind == "boss")
        return BRepAlgoAPI_Fuse(plate, cylinder(2, 7)).Shape();
    // Any other name gives the through hole: z = -1 to 5 reaches past both faces of the 4-thick
    // plate.
    return BRepAlgoAPI_Cut(plate, cylinder(-1, 5)).Shape();
}

// The faces of the feature at (10, 10): those on its cylinder and the flat face inside it.
std::vector<TopoDS_Shape> FeatureFaces(const TopoDS_Shape& body)
{
    std::vector<TopoDS_Shape> faces;
    for (const TopoDS_Face& face : CurvedFaces(body))
        faces.push_back(face);
    for (TopExp_Explorer it(body, TopAbs_FACE); it.More(); it.Next()) {
        const double area = AreaOf(it.Current());
        // A disc of radius 3 has area 9 pi, which matches the pocket floor or the boss top. No
        // other plate face comes out at that area, and the through hole has no such face.
        if (std::abs(area - M_PI * 9.0) < 1e-6)
            faces.push_back(it.Current());
    }
    return faces;
}

// The faces healed away and the result finished with every face rebuilt measured against the
// face it came from: what a delete is held to. Not ok when either step fails.
Result HealedAndMeasured(const TopoDS_Shape& body, const std::vector<TopoDS_Shape>& faces)
{
    TopoDS_Shape healed;
    BRepTools_History healing;
    Why why;
    // A nonzero code means the healing failed, and the reason it gave goes back unchanged.
    if (const int error = RemoveFacesByHealing(body, faces, healed, healing, why))
        return Result::Failure(error, why);
    // The original body and the healing history both go in, so faces are measured against the ones
    // they came from.
    return FinishOperation(body, healed, healing);
}

TEST(FaceDelete, AFeatureClosedOffByLoopsComesOutLocallyAsHealingWouldTakeIt)
{
    struct Case {
        const char* name;
        std::function<TopoDS_Shape()> make;
        std::function<std::vector<TopoDS_Shape>(const TopoDS_Shape&)> pick;
        // For a through hole this is the top and bottom faces, whose loops bound it. For a pocket
        // or boss it is only the top, since the floor or cap is part of the feature.
        int neighbours;  // faces that lose a loop
    };
    const Case cases[] = {
        {"one hole of nine", [] { return HolePlate(3, 15, 2, 1.0); },
         [](const TopoDS_Shape& b) { return std::vector<TopoDS_Shape>{CurvedFaces(b)[4]}; }, 2},
        {"two holes of nine", [] { return HolePlate(3, 15, 2, 1.0); },
         [](const TopoDS_Shape& b) {
             return std::vector<TopoDS_Shape>{CurvedFaces(b)[0], CurvedFaces(b)[8]};
         },
         2},
        {"through hole", [] { return PlateWith("hole"); }, FeatureFaces, 2},
        {"blind pocket", [] { return PlateWith("pocket"); }, FeatureFaces, 1},
        {"boss", [] { return PlateWith("boss"); }, FeatureFaces, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TopoDS_Shape body = c.make();
        const std::vector<TopoDS_Shape> feature = c.pick(body);
        LocalDelete local;
        // These cases must be ones the local path accepts; the rest of the loop compares its
        // result with healing.
        ASSERT_TRUE(RemoveFacesLocally(body, feature, local));
        EXPECT_EQ(local.rebuilt.size(), static_cast<size_t>(c.neighbours));

        const Result result = DeleteFaces(body, feature);
        ASSERT_TRUE(result.ok) << result.detail;
        // The reference heals the same faces in the same body, so any difference comes from the
        // local path.
        const Result reference = HealedAndMeasured(body, feature);
        ASSERT_TRUE(reference.ok) << reference.detail;

        EXPECT_TRUE(BRepCheck_Analyzer(result.shape).IsValid());
        // The tolerance is relative: for the plain plate, 30 x 20 x 4 = 2400 gives a tolerance of
        // 0.0024.
        EXPECT_NEAR(VolumeOf(result.shape), VolumeOf(reference.shape),
                    1e-6 * VolumeOf(reference.shape));
        EXPECT_EQ(CountOf(result.shape, TopAbs_FACE), CountOf(reference.shape, TopAbs_FACE));
        EXPECT_EQ(CountOf(result.shape, TopAbs_EDGE), CountOf(reference.shape, TopAbs_EDGE));
        EXPECT_EQ(result.history.CountFaces(Fate::FateModified), c.neighbours);
        // Every entity of the body meets the same fate either way; what the delete did not
        // reach is the very entity it was.
        const std::vector<EntityOutcome>* lists[3][2] = {
            {&result.history.faces, &reference.history.faces},
            {&result.history.edges, &reference.history.edges},
            {&result.history.vertices, &reference.history.vertices}};
        for (const auto& pair : lists) {
            ASSERT_EQ(pair[0]->size(), pair[1]->size());
            for (size_t i = 0; i < pair[0]->size(); ++i) {
                const EntityOutcome& mine = (*pair[0])[i];
                EXPECT_EQ(FateName(mine.fate), FateName((*pair[1])[i].fate));
                if (mine.fate == Fate::FateUnchanged) {
                    // The local path must keep untouched entities as the same shape, not an equal
                    // copy.
                    EXPECT_TRUE(mine.products.front().IsSame(mine.source));
                }
            }
        }
        // Deleting faces must not introduce entities that have no source.
        EXPECT_TRUE(result.history.created.empty());
    }
}

TEST(FaceDelete, HealingJudgesTheFacesItRebuiltAsMeasuringWould)
{
    // On spline surfaces the local delete declines and the healing rebuilds faces beside the
    // hole on new edges, some of them as they were.
    const TopoDS_Shape plate = PlateWith("hole");
    // Converting every surface to splines makes the local delete decline, so the work falls to
    // healing.
    BRepBuilderAPI_NurbsConvert converted(plate);
    const TopoDS_Shape holed = converted.Shape();
    std::vector<TopoDS_Shape> hole;
    for (const TopoDS_Shape& face : FeatureFaces(plate))
        hole.push_back(converted.ModifiedShape(face));
    ASSERT_FALSE(hole.empty());
    // The counter read before the call lets the check after it prove that this delete actually
    // went through healing.
    const int healings = hxr::test::HealingsMadeHere();
    const Result result = DeleteFaces(holed, hole);
    ASSERT_TRUE(result.ok) << result.detail;
    EXPECT_GT(hxr::test::HealingsMadeHere(), healings);
    const Result measured = HealedAndMeasured(holed, hole);
    ASSERT_TRUE(measured.ok) << measured.detail;
    // With the hole gone the plate is solid again: 30 x 20 x 4 = 2400.
    EXPECT_NEAR(VolumeOf(result.shape), 30.0 * 20.0 * 4.0, 1e-6);
    ASSERT_EQ(result.history.faces.size(), measured.history.faces.size());
    for (size_t i = 0; i < result.history.faces.size(); ++i)
        EXPECT_EQ(FateName(result.history.faces[i].fate), FateName(measured.history.faces[i].fate));
    // The faces that held the hole's loops lose them; the sides are the faces they were.
    EXPECT_EQ(result.history.CountFaces(Fate::FateModified), 2);
    // The top and bottom lose the hole's loops, and the four sides keep their identity even though
    // healing rebuilt them on new edges.
    EXPECT_EQ(result.history.CountFaces(Fate::FateUnchanged), 4);
}

TEST(FaceDelete, FacesNotClosedOffByLoopsAreLeftToHealing)
{
    const TopoDS_Shape blended = BlendedBlock(2.0);
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Shape plate = HolePlate(3, 15, 2, 1.0);
    const TopoDS_Shape boss = PlateWith("boss");
    // A pin standing free inside a hole: the hole's room is not empty.
    TopoDS_Compound pinned;
    BRep_Builder builder;
    builder.MakeCompound(pinned);
    const TopoDS_Shape holed = PlateWith("hole");
    builder.Add(pinned, holed);
    builder.Add(
        pinned,
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, 1), gp_Dir(0, 0, 1)), 1.0, 2.0).Shape());
    struct Case {
        const char* name;
        TopoDS_Shape body;
        std::vector<TopoDS_Shape> faces;
    };
    const Case cases[] = {
        {"a blend", blended, {CurvedFaces(blended).front()}},
        {"a side of a block", block, {PlanarFace(block, gp_Dir(1, 0, 0), gp_Pnt(10, 0, 0))}},
        {"the top of a plate with holes",
         plate,
         {PlanarFace(plate, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2))}},
        {"a boss's side without its top", boss, {CurvedFaces(boss).front()}},
        {"a hole with a pin inside", pinned, FeatureFaces(holed)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalDelete local;
        // The local path must decline and also leave its output shape null, so a caller cannot
        // take a partial result.
        EXPECT_FALSE(RemoveFacesLocally(c.body, c.faces, local));
        EXPECT_TRUE(local.shape.IsNull());
    }
}

TEST(FaceCopy, CopiedFacesFormOneSheetPairedWithTheirSources)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Face top = PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    const TopoDS_Face side = PlanarFace(block, gp_Dir(1, 0, 0), gp_Pnt(10, 0, 0));
    const Result result = CopyFaces(block, {side, top});
    ASSERT_TRUE(result.ok) << result.detail;
    // Copying leaves the body itself as the result, and the history marks all six of its faces
    // unchanged.
    EXPECT_TRUE(result.shape.IsSame(block));
    EXPECT_EQ(result.history.CountFaces(Fate::FateUnchanged), 6);
    ASSERT_EQ(result.pieces.size(), 1u);
    EXPECT_EQ(result.pieces[0].ShapeType(), TopAbs_SHELL);  // the two faces share an edge
    // Two 10 x 10 squares give 100 + 100 = 200.
    EXPECT_NEAR(AreaOf(result.pieces[0]), 200.0, 1e-9);
    // Each square has 4 edges and they share one, so 4 + 4 - 1 = 7. Sewing must merge the shared
    // edge rather than duplicate it.
    EXPECT_EQ(CountOf(result.pieces[0], TopAbs_EDGE), 7);
    // Product j pairs with source j, in the order the faces were given.
    ASSERT_GE(result.history.derived.size(), 2u);
    EXPECT_TRUE(result.history.derived[0].source.IsSame(side));
    EXPECT_TRUE(result.history.derived[1].source.IsSame(top));
    // The product must be a new face, not the source face passed through.
    EXPECT_FALSE(result.history.derived[0].product.IsSame(side));
    // The copy keeps the source's orientation, so the copied top still faces +Z.
    EXPECT_LT(OutwardNormal(TopoDS::Face(result.history.derived[1].product)).Angle(gp_Dir(0, 0, 1)),
              1e-12);
}

TEST(FaceCopy, FacesApartGiveOneShellEach)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const Result result = CopyFaces(block, {PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10)),
                                            PlanarFace(block, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0))});
    ASSERT_TRUE(result.ok) << result.detail;
    // The top and bottom share no edge, so each becomes its own shell and both are grouped in a
    // compound.
    EXPECT_EQ(result.pieces[0].ShapeType(), TopAbs_COMPOUND);
    EXPECT_EQ(CountOf(result.pieces[0], TopAbs_SHELL), 2);
}

TEST(FaceCut, CutBlendGoesIntoASheetAndTheBlockHeals)
{
    const TopoDS_Shape blended = BlendedBlock(2.0);
    const TopoDS_Face blend = CurvedFaces(blended).front();
    const Result result = CutFaces(blended, {blend});
    ASSERT_TRUE(result.ok) << result.detail;
    // The block is healed back to its sharp 10 x 10 x 10 volume after the blend is taken out.
    EXPECT_NEAR(VolumeOf(result.shape), 1000.0, 1e-9);
    ASSERT_EQ(result.pieces.size(), 1u);
    // The blend is a quarter cylinder of radius 2 and length 10: (2 pi x 2 / 4) x 10 = 10 pi.
    EXPECT_NEAR(AreaOf(result.pieces[0]), M_PI * 2.0 / 2.0 * 10.0, 1e-6);
    EXPECT_EQ(result.history.Find(blend)->fate, Fate::FateDeleted);
    ASSERT_FALSE(result.history.derived.empty());
    EXPECT_TRUE(result.history.derived[0].source.IsSame(blend));
}

TEST(FaceCut, AFaceThatCannotBeHealedAwayIsNotCut)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const Result result = CutFaces(block, {PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10))});
    EXPECT_FALSE(result.ok);
    // When healing fails no sheet is produced, so nothing is cut out of the body.
    EXPECT_TRUE(result.pieces.empty());
}

}  // namespace
}  // namespace hxr::engine
