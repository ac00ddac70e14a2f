// Contract of ChangeFaces: offsets, motions, tapers and surface changes keep the topology,
// re-intersect the neighbours and report what became of every entity.
#include "engine/BodyPaste.h"
#include "engine/FaceChange.h"
#include "engine/FaceRegion.h"
#include "engine/ReplaceWithSheet.h"
#include "engine/ShapeChecks.h"
#include "fixtures/EngineFixtures.h"
#include "fixtures/FixtureShapes.h"
#include "tests/platform/brennik/fixtures/SampleParts.h"
#include "tests/platform/hxr/engine/SampleSolids.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace hxr::engine {
namespace {

using namespace fixtures;

// A failed change leaves the input as it was and gives no shape.
void ExpectFailedUntouched(const Result& result, int error, const TopoDS_Shape& body, double volume)
{
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, error) << result.why;
    EXPECT_TRUE(result.shape.IsNull());
    EXPECT_NEAR(VolumeOf(body), volume, 1e-9);
}

struct PlanarOffsetCase {
    const char* name;
    gp_Dir normal;
    gp_Pnt point;
    double distance;
    double volume;
};

void PrintTo(const PlanarOffsetCase& c, std::ostream* os) { *os << c.name; }

class PlanarOffsetOfBlock : public testing::TestWithParam<PlanarOffsetCase> {};

TEST_P(PlanarOffsetOfBlock, MovesThePlaneAndKeepsTopology)
{
    const PlanarOffsetCase& c = GetParam();
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Face face = PlanarFace(block, c.normal, c.point);
    const double planeBefore = PlaneOffset(face);
    const Result result = ChangeFaces(block, {Offset(face, c.distance)});
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_NEAR(VolumeOf(result.shape), c.volume, 1e-9);
    EXPECT_EQ(CountOf(result.shape, TopAbs_FACE), 6);
    EXPECT_EQ(CountOf(result.shape, TopAbs_EDGE), 12);
    const TopoDS_Face moved = ProductFace(result.history, face);
    ASSERT_FALSE(moved.IsNull());
    EXPECT_NEAR(PlaneOffset(moved), planeBefore + c.distance, 1e-12);
    EXPECT_LT(OutwardNormal(moved).Angle(c.normal), 1e-12);
    // The moved face and its four neighbours are modified, the opposite face is not.
    EXPECT_EQ(result.history.CountFaces(Fate::FateModified), 5);
    EXPECT_EQ(result.history.CountFaces(Fate::FateUnchanged), 1);
    EXPECT_EQ(result.history.CountEdges(Fate::FateModified), 8);
    EXPECT_EQ(result.history.CountEdges(Fate::FateUnchanged), 4);
    EXPECT_TRUE(result.history.created.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlanarOffsetOfBlock,
    testing::Values(
        PlanarOffsetCase{"TopOutBy2", gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10), 2.0, 1200.0},
        PlanarOffsetCase{"TopInBy3", gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10), -3.0, 700.0},
        PlanarOffsetCase{"BottomOutBy2", gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0), 2.0, 1200.0},
        PlanarOffsetCase{"SideOutByHalf", gp_Dir(-1, 0, 0), gp_Pnt(0, 0, 0), 0.5, 1050.0}),
    [](const testing::TestParamInfo<PlanarOffsetCase>& info) { return info.param.name; });

struct CurvedOffsetCase {
    const char* name;
    TopoDS_Shape (*make)();
    GeomAbs_SurfaceType type;  // of the face that is offset
    double distance;
    double volume;
};

void PrintTo(const CurvedOffsetCase& c, std::ostream* os) { *os << c.name; }

// The frustum of radii 2 and 1 over height 4, its side offset by 0.25.
double OffsetFrustumVolume()
{
    const double cosine = std::cos(std::atan(1.0 / 4.0)), grow = 0.25 / cosine;
    const double r1 = 2.0 + grow, r2 = 1.0 + grow;
    return M_PI * 4.0 / 3.0 * (r1 * r1 + r1 * r2 + r2 * r2);
}

class CurvedFaceOffset : public testing::TestWithParam<CurvedOffsetCase> {};

TEST_P(CurvedFaceOffset, StaysOnItsKindOfSurfaceWithTheNewSize)
{
    const CurvedOffsetCase& c = GetParam();
    const TopoDS_Shape body = c.make();
    TopoDS_Shape face;
    for (TopExp_Explorer it(body, TopAbs_FACE); it.More() && face.IsNull(); it.Next()) {
        if (BRepAdaptor_Surface(TopoDS::Face(it.Current())).GetType() == c.type)
            face = it.Current();
    }
    ASSERT_FALSE(face.IsNull());
    const Result result = ChangeFaces(body, {Offset(face, c.distance)});
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_NEAR(VolumeOf(result.shape), c.volume, 1e-6);
    EXPECT_EQ(CountOf(result.shape, TopAbs_FACE), CountOf(body, TopAbs_FACE));
    EXPECT_EQ(BRepAdaptor_Surface(ProductFace(result.history, face)).GetType(), c.type);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CurvedFaceOffset,
    testing::Values(
        CurvedOffsetCase{"CylinderSide", [] { return BRepPrimAPI_MakeCylinder(2.0, 5.0).Shape(); },
                         GeomAbs_Cylinder, 0.5, M_PI * 2.5 * 2.5 * 5.0},
        CurvedOffsetCase{"CylinderTop", [] { return BRepPrimAPI_MakeCylinder(2.0, 5.0).Shape(); },
                         GeomAbs_Plane, 1.0, M_PI * 4.0 * 5.0 + M_PI * 4.0},
        CurvedOffsetCase{"Sphere", [] { return BRepPrimAPI_MakeSphere(2.0).Shape(); },
                         GeomAbs_Sphere, 1.0, 4.0 / 3.0 * M_PI * 27.0},
        CurvedOffsetCase{"Torus", [] { return BRepPrimAPI_MakeTorus(5.0, 1.0).Shape(); },
                         GeomAbs_Torus, 0.5, 2.0 * M_PI* M_PI * 5.0 * 1.5 * 1.5},
        CurvedOffsetCase{"ConeSide", [] { return BRepPrimAPI_MakeCone(2.0, 1.0, 4.0).Shape(); },
                         GeomAbs_Cone, 0.25, OffsetFrustumVolume()}),
    [](const testing::TestParamInfo<CurvedOffsetCase>& info) { return info.param.name; });

TEST(FaceOffset, HoleOffsetAlongItsOutwardNormalShrinksTheHole)
{
    const TopoDS_Shape plate = HolePlate(1, 10, 2, 2.0);
    const TopoDS_Face hole = CurvedFaces(plate).front();
    const double before = VolumeOf(plate);
    const Result result = ChangeFaces(plate, {Offset(hole, 0.5)});
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_NEAR(CylinderRadius(ProductFace(result.history, hole)), 1.5, 1e-12);
    EXPECT_NEAR(VolumeOf(result.shape) - before, M_PI * (4.0 - 2.25) * 2.0, 1e-6);
    EXPECT_EQ(CountOf(result.shape, TopAbs_FACE), CountOf(plate, TopAbs_FACE));
}

TEST(FaceOffset, OffsetThatInvertsAHoleIsAnErrorAndLeavesTheBody)
{
    const TopoDS_Shape plate = HolePlate(1, 10, 2, 2.0);
    const double volume = VolumeOf(plate);
    const Result result = ChangeFaces(plate, {Offset(CurvedFaces(plate).front(), 3.0)});
    ExpectFailedUntouched(result, ErrorFaceInverted, plate, volume);
}

TEST(FaceOffset, OffsetThroughTheOppositeFaceIsAnError)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const Result result =
        ChangeFaces(block, {Offset(PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10)), -12.0)});
    ExpectFailedUntouched(result, ErrorTopologyChangeNeeded, block, 1000.0);
}

TEST(FaceOffset, OffsetAllSixFacesGrowsTheBlockEvenly)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    std::vector<FaceChange> changes;
    for (TopExp_Explorer it(block, TopAbs_FACE); it.More(); it.Next())
        changes.push_back(Offset(it.Current(), 1.0));
    const Result result = ChangeFaces(block, changes);
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_NEAR(VolumeOf(result.shape), 12.0 * 12.0 * 12.0, 1e-9);
    EXPECT_EQ(result.history.CountFaces(Fate::FateModified), 6);
}

// An edge between two faces that stay on their surfaces, reached by the change through an end that
// moves, keeps its own curve: on each of those faces it keeps its parameter curve too, so that the
// face stays bounded where it was. On a part designed elsewhere, whose spline edges lie on their
// faces only within a loose tolerance, a parameter curve made again bounds the face elsewhere
// within that tolerance. Every offset of a plane of the part that applies leaves a valid body.
TEST(FaceOffset, EdgesThatKeepTheirCurvesKeepTheirParameterCurvesOnFacesThatStay)
{
    TopoDS_Shape part;
    BRep_Builder builder;
    ASSERT_TRUE(BRepTools::Read(
        part, (brennik::testing::SampleDataFolder() + "Motor-c.brep").c_str(), builder));
    TopExp_Explorer solids(part, TopAbs_SOLID);
    for (int skip = 0; skip < 8 && solids.More(); ++skip)
        solids.Next();
    ASSERT_TRUE(solids.More());
    const TopoDS_Shape body = solids.Current();
    const double step = 1e-2 * SmallestExtent(body);
    int applied = 0, kept = 0;
    for (TopExp_Explorer f(body, TopAbs_FACE); f.More(); f.Next()) {
        if (BRepAdaptor_Surface(TopoDS::Face(f.Current())).GetType() != GeomAbs_Plane)
            continue;
        const Result result = ChangeFaces(body, {Offset(f.Current(), step)});
        if (!result.ok)
            continue;
        ++applied;
        EXPECT_TRUE(BRepCheck_Analyzer(result.shape).IsValid());
        for (TopExp_Explorer g(body, TopAbs_FACE); g.More(); g.Next()) {
            const TopoDS_Face face = TopoDS::Face(g.Current());
            const TopoDS_Face image = ProductFace(result.history, face);
            if (image.IsNull())
                continue;
            // A face that stays on its surface: the same points at the same parameters.
            const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
            const Handle(Geom_Surface) imageSurface = BRep_Tool::Surface(image);
            double u1, u2, v1, v2;
            BRepTools::UVBounds(face, u1, u2, v1, v2);
            bool stays = true;
            for (double share : {0.25, 0.5, 0.75})
                stays =
                    stays && surface->Value(u1 + share * (u2 - u1), v1 + share * (v2 - v1))
                                     .Distance(imageSurface->Value(
                                         u1 + share * (u2 - u1), v1 + share * (v2 - v1))) <= 1e-12;
            fprintf(stderr, "stays %d\n", stays);
            if (!stays)
                continue;
            for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
                const TopoDS_Edge edge = TopoDS::Edge(e.Current());
                const EntityOutcome* outcome = result.history.Find(edge);
                if (outcome == nullptr || outcome->products.size() != 1 ||
                    BRep_Tool::Degenerated(edge) || BRep_Tool::IsClosed(edge, face))
                    continue;
                const TopoDS_Edge made = TopoDS::Edge(outcome->products.front());
                double first, last, madeFirst, madeLast;
                const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
                const Handle(Geom_Curve) madeCurve = BRep_Tool::Curve(made, madeFirst, madeLast);
                fprintf(stderr, "edge same %d\n", made.IsSame(edge));
                if (curve.IsNull() || madeCurve.IsNull() || made.IsSame(edge))
                    continue;
                // Its own curve: the same points at the same parameters, its ends aside.
                bool own = true;
                for (int i = 0; i <= 4 && own; ++i) {
                    const double t = first + (last - first) * (0.1 + 0.2 * i);
                    own = curve->Value(t).Distance(madeCurve->Value(t)) <= 1e-12;
                }
                TopoDS_Edge onImage;
                for (TopExp_Explorer m(image, TopAbs_EDGE); m.More() && onImage.IsNull(); m.Next())
                    if (m.Current().IsSame(made))
                        onImage = TopoDS::Edge(m.Current());
                fprintf(stderr, "own %d on %d\n", own, !onImage.IsNull());
                if (!own || onImage.IsNull())
                    continue;
                double pf, pl, mf, ml;
                const Handle(Geom2d_Curve) before = BRep_Tool::CurveOnSurface(edge, face, pf, pl);
                const Handle(Geom2d_Curve) after =
                    BRep_Tool::CurveOnSurface(onImage, image, mf, ml);
                ASSERT_FALSE(after.IsNull());
                ++kept;
                for (int i = 0; i <= 4; ++i) {
                    const double t = pf + (pl - pf) * (0.1 + 0.2 * i);
                    EXPECT_LE(before->Value(t).Distance(after->Value(t)), 1e-12) << "at " << t;
                }
            }
        }
    }
    EXPECT_GT(applied, 0);
    EXPECT_GT(kept, 0);
}

TEST(FaceMove, StepFaceOfLPrismMovesUpAndItsNeighboursFollow)
{
    const TopoDS_Shape prism = LPrism();
    const TopoDS_Face step = PlanarFace(prism, gp_Dir(0, 0, 1), gp_Pnt(10, 0, 4));
    const Result result = ChangeFaces(prism, {Move(step, Translation(0, 0, 2))});
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_NEAR(VolumeOf(result.shape), 320.0 + 6.0 * 5.0 * 2.0, 1e-9);
    EXPECT_EQ(CountOf(result.shape, TopAbs_FACE), 8);
    const TopoDS_Face moved = ProductFace(result.history, step);
    EXPECT_NEAR(PlaneOffset(moved), 6.0, 1e-12);
    // The step, the riser, the outer side and the two profile faces change; the top, the
    // bottom and the back of the tall part do not.
    EXPECT_EQ(result.history.CountFaces(Fate::FateModified), 5);
    EXPECT_EQ(result.history.CountFaces(Fate::FateUnchanged), 3);
    const EntityOutcome* top =
        result.history.Find(PlanarFace(prism, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10)));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->fate, Fate::FateUnchanged);
}

TEST(FaceMove, StepFaceMovedAboveTheTopNeedsATopologyChange)
{
    const TopoDS_Shape prism = LPrism();
    const TopoDS_Face step = PlanarFace(prism, gp_Dir(0, 0, 1), gp_Pnt(10, 0, 4));
    const Result result = ChangeFaces(prism, {Move(step, Translation(0, 0, 7))});
    ExpectFailedUntouched(result, ErrorTopologyChangeNeeded, prism, 320.0);
}

TEST(FaceMove, StepFaceMovedOntoTheTopPlaneNeedsATopologyChange)
{
    const TopoDS_Shape prism = LPrism();
    const TopoDS_Face step = PlanarFace(prism, gp_Dir(0, 0, 1), gp_Pnt(10, 0, 4));
    const Result result = ChangeFaces(prism, {Move(step, Translation(0, 0, 6))});
    ExpectFailedUntouched(result, ErrorTopologyChangeNeeded, prism, 320.0);
}

TEST(FaceMove, AFaceAlongABlendThatIsNotMadeAgainIsAnError)
{
    // Raised, the top no longer meets the blend that joins it to the front: without the
    // blend being made again, the faces would need new edges.
    const TopoDS_Shape blended = BlendedBlock(2.0);
    const double volume = VolumeOf(blended);
    const TopoDS_Face top = PlanarFace(blended, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    const Result result = ChangeFaces(blended, {Move(top, Translation(0, 0, 2))});
    ExpectFailedUntouched(result, ErrorTopologyChangeNeeded, blended, volume);
}

TEST(FaceMove, TopFaceRotatedAboutItsMiddleKeepsTheVolume)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Face top = PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    gp_Trsf rotation;
    rotation.SetRotation(gp_Ax1(gp_Pnt(5, 0, 10), gp_Dir(0, 1, 0)), 10.0 * M_PI / 180.0);
    const Result result = ChangeFaces(block, {Move(top, rotation)});
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_NEAR(VolumeOf(result.shape), 1000.0, 1e-9);
    EXPECT_NEAR(OutwardNormal(ProductFace(result.history, top)).Angle(gp_Dir(0, 0, 1)),
                10.0 * M_PI / 180.0, 1e-12);
}

TEST(FaceMove, PlateTopMovesThroughAllHoles)
{
    const TopoDS_Shape plate = HolePlate(3, 30, 2, 1.0);
    const TopoDS_Face top = PlanarFace(plate, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2));
    const Result result = ChangeFaces(plate, {Move(top, Translation(0, 0, 1))});
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_NEAR(VolumeOf(result.shape), (900.0 - 9.0 * M_PI) * 3.0, 1e-6);
    EXPECT_EQ(CountOf(result.shape, TopAbs_FACE), CountOf(plate, TopAbs_FACE));
    // Every hole face and side is re-bounded (modified), the top too; only the bottom stays.
    EXPECT_EQ(result.history.CountFaces(Fate::FateModified), 1 + 9 + 4);
    EXPECT_EQ(result.history.CountFaces(Fate::FateUnchanged), 1);
    EXPECT_EQ(result.history.CountFaces(Fate::FateDeleted), 0);
    EXPECT_TRUE(result.history.created.empty());
}

TEST(FaceMove, PlateTopSlidInItsOwnPlaneChangesNothing)
{
    const TopoDS_Shape plate = HolePlate(2, 20, 2, 1.0);
    const TopoDS_Face top = PlanarFace(plate, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2));
    const Result result = ChangeFaces(plate, {Move(top, Translation(3, 1, 0))});
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_EQ(result.history.CountFaces(Fate::FateUnchanged), CountOf(plate, TopAbs_FACE));
    EXPECT_NEAR(VolumeOf(result.shape), VolumeOf(plate), 1e-9);
}

// A hole moved across its axis is a changed face, whatever the step; slid along its axis it stays
// on its cylinder, bounded where it was, and is the same face.
TEST(FaceMove, AHoleMovedAcrossItsAxisChangesAndSlidAlongItStays)
{
    const TopoDS_Shape plate = HolePlate(2, 20, 2, 1.0);
    const TopoDS_Face hole = CurvedFaces(plate)[0];
    const struct {
        gp_Trsf motion;
        Fate fate;
    } cases[] = {
        {Translation(0.5, 0, 0), Fate::FateModified},
        {Translation(1e-5, 0, 0), Fate::FateModified},
        {Translation(0, 0, 0.5), Fate::FateUnchanged},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.motion.TranslationPart().X());
        const Result result = ChangeFaces(plate, {Move(hole, row.motion)});
        ASSERT_TRUE(result.ok) << result.why;
        const EntityOutcome* outcome = result.history.Find(hole);
        ASSERT_NE(outcome, nullptr);
        EXPECT_EQ(outcome->fate, row.fate);
    }
}

// A top on a spline sheet wider than the block, as a part from another system may hold a plane:
// moved up it is another face, by a step past any rounding or by one a rounding's size only; slid
// within its sheet it stays on it, bounded where it was, and is the same face.
TEST(FaceMove, ASplineTopMovedOffItsSheetChangesAndSlidInItStays)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Face flat = PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    FaceChange onSheet;
    onSheet.face = flat;
    onSheet.kind = FaceChangeKind::FaceChangeSurface;
    onSheet.surface = GeomConvert::SurfaceToBSplineSurface(new Geom_RectangularTrimmedSurface(
        new Geom_Plane(gp_Pnt(0, 0, 10), gp_Dir(0, 0, 1)), -30.0, 30.0, -30.0, 30.0));
    const Result sheeted = ChangeFaces(block, {onSheet});
    // The sides' edges on the sheet are fitted curves; where the library's full check finds them
    // off the sheet beyond their tolerance, the change is refused rather than made broken, and
    // there is no top to move a side across.
    if (!sheeted.ok) {
        EXPECT_EQ(sheeted.error, ErrorInvalidResult) << sheeted.why;
        GTEST_SKIP() << "the sheeted top is refused: " << sheeted.why;
    }
    const TopoDS_Face top = ProductFace(sheeted.history, flat);
    ASSERT_EQ(BRepAdaptor_Surface(top).GetType(), GeomAbs_BSplineSurface);
    const struct {
        gp_Trsf motion;
        Fate fate;
    } cases[] = {
        {Translation(0, 0, 0.5), Fate::FateModified},
        {Translation(0, 0, 1e-5), Fate::FateModified},
        {Translation(2, 1, 0), Fate::FateUnchanged},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.motion.TranslationPart().Z());
        const Result result = ChangeFaces(sheeted.shape, {Move(top, row.motion)});
        ASSERT_TRUE(result.ok) << result.why;
        const EntityOutcome* outcome = result.history.Find(top);
        ASSERT_NE(outcome, nullptr);
        EXPECT_EQ(outcome->fate, row.fate);
        EXPECT_NEAR(VolumeOf(result.shape), 100.0 * (10.0 + row.motion.TranslationPart().Z()),
                    1e-7);
    }
}

// A top on a sheet rippled along both sides, which a side moved across the ripples meets along a
// curve whose parameter curve on the sheet a fit through a few of its points cannot follow: the
// projection that makes it then must hold the curve as closely as it can, and the edge's tolerance
// stays what the curve really strays.
TEST(FaceMove, ASideMovedAcrossARippledTopKeepsItsEdgeTight)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Face flat = PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    const TopoDS_Face side = PlanarFace(block, gp_Dir(1, 0, 0), gp_Pnt(10, 0, 0));
    constexpr int kGrid = 121;
    TColgp_Array2OfPnt grid(1, kGrid, 1, kGrid);
    for (int i = 1; i <= kGrid; ++i) {
        for (int j = 1; j <= kGrid; ++j) {
            const double x = -1.0 + 12.0 * (i - 1) / (kGrid - 1),
                         y = -1.0 + 12.0 * (j - 1) / (kGrid - 1);
            grid.SetValue(i, j, gp_Pnt(x, y, 10.0 + 0.05 * std::sin(3.0 * x) * std::sin(6.0 * y)));
        }
    }
    FaceChange onSheet;
    onSheet.face = flat;
    onSheet.kind = FaceChangeKind::FaceChangeSurface;
    onSheet.surface = GeomAPI_PointsToBSplineSurface(grid, 3, 8, GeomAbs_C2, 1e-6).Surface();
    const Result sheeted = ChangeFaces(block, {onSheet});
    // The sides' edges on the sheet are fitted curves; where the library's full check finds them
    // off the sheet beyond their tolerance, the change is refused rather than made broken, and
    // there is no top to move a side across.
    if (!sheeted.ok) {
        EXPECT_EQ(sheeted.error, ErrorInvalidResult) << sheeted.why;
        GTEST_SKIP() << "the sheeted top is refused: " << sheeted.why;
    }
    const TopoDS_Face top = ProductFace(sheeted.history, flat);
    const TopoDS_Face wall = ProductFace(sheeted.history, side);
    const Result result = ChangeFaces(sheeted.shape, {Move(wall, Translation(0.3, 0, 0))});
    ASSERT_TRUE(result.ok) << result.why;
    const TopoDS_Face moved = ProductFace(result.history, wall);
    const TopoDS_Face kept = ProductFace(result.history, top);
    int shared = 0;
    for (TopExp_Explorer it(moved, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        bool onTop = false;
        for (TopExp_Explorer e(kept, TopAbs_EDGE); e.More() && !onTop; e.Next())
            onTop = e.Current().IsSame(edge);
        if (!onTop)
            continue;
        ++shared;
        EXPECT_LT(BRep_Tool::Tolerance(edge), 1e-5);
    }
    EXPECT_EQ(shared, 1);
}

TEST(FaceMove, TiltedPlateTopMeetsTheHoleInAnEllipse)
{
    const TopoDS_Shape plate = HolePlate(1, 10, 2, 2.0);
    const TopoDS_Face top = PlanarFace(plate, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2));
    gp_Trsf tilt;
    tilt.SetRotation(gp_Ax1(gp_Pnt(5, 5, 2), gp_Dir(0, 1, 0)), 5.0 * M_PI / 180.0);
    const Result result = ChangeFaces(plate, {Move(top, tilt)});
    ASSERT_TRUE(result.ok) << result.why;
    // Tilted about the middle line, the top takes as much as it gives.
    EXPECT_NEAR(VolumeOf(result.shape), VolumeOf(plate), 1e-6);
    const TopoDS_Face hole = CurvedFaces(plate).front();
    EXPECT_EQ(result.history.Find(hole)->fate, Fate::FateModified);
    EXPECT_NEAR(CylinderRadius(ProductFace(result.history, hole)), 2.0, 1e-12);
}

// A top moved along its hole's axis slides along the hole: the edge where they meet goes with the
// top, whole (the old curve moved, point for point at the same parameters), and the part grows by
// the top's shadow times the step. So for a tilted plate's top, which meets the hole in an
// ellipse, and for a block's top that lies on a spline sheet, as a part from another system may
// hold a plane, which meets it in the spline the intersector gave: moving that curve is exact,
// where meeting the surfaces again would cost every step of a drag a search of the sheet.
TEST(FaceMove, ATopMovedAlongItsHoleCarriesTheirEdge)
{
    const auto topOf = [](const TopoDS_Shape& body) {
        TopoDS_Face top;
        double highest = -1e100;
        for (TopExp_Explorer f(body, TopAbs_FACE); f.More(); f.Next()) {
            GProp_GProps props;
            BRepGProp::SurfaceProperties(f.Current(), props);
            if (props.CentreOfMass().Z() > highest) {
                highest = props.CentreOfMass().Z();
                top = TopoDS::Face(f.Current());
            }
        }
        return top;
    };
    const auto tiltedPlate = [&]() {
        const TopoDS_Shape plate = HolePlate(1, 10, 2, 2.0);
        gp_Trsf tilt;
        tilt.SetRotation(gp_Ax1(gp_Pnt(5, 5, 2), gp_Dir(0, 1, 0)), 5.0 * M_PI / 180.0);
        const Result tilted =
            ChangeFaces(plate, {Move(PlanarFace(plate, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 2)), tilt)});
        return tilted.ok ? tilted.shape : TopoDS_Shape();
    };
    const auto sheetBlock = []() {
        const TopoDS_Shape block = BRepBuilderAPI_NurbsConvert(Box(10.0, 10.0, 10.0));
        const TopoDS_Shape hole =
            BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), 2.0, 12.0).Shape();
        return BRepAlgoAPI_Cut(block, hole).Shape();
    };
    const struct {
        const char* name;
        TopoDS_Shape start;
        double step;
        GeomAbs_CurveType edge;
        double volumeTolerance;  // the volume of a spline face's region is integrated, not exact
    } cases[] = {
        {"tilted plate", tiltedPlate(), 0.5, GeomAbs_Ellipse, 1e-9},
        {"block on a spline sheet", sheetBlock(), -0.5, GeomAbs_BSplineCurve, 1e-5},
    };
    const auto edgeOf = [](const TopoDS_Face& a, const TopoDS_Face& b) {
        const std::vector<TopoDS_Edge> shared = SharedEdges(a, b);
        return shared.empty() ? TopoDS_Edge() : shared.front();
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_FALSE(row.start.IsNull());
        const TopoDS_Face top = topOf(row.start);
        ASSERT_FALSE(top.IsNull());
        const TopoDS_Face hole = CurvedFaces(row.start).front();
        const TopoDS_Edge before = edgeOf(top, hole);
        ASSERT_FALSE(before.IsNull());
        ASSERT_EQ(BRepAdaptor_Curve(before).GetType(), row.edge);

        const gp_Vec step(0, 0, row.step);
        const Result result = ChangeFaces(row.start, {Move(top, Translation(0, 0, row.step))});
        ASSERT_TRUE(result.ok) << result.why;
        EXPECT_TRUE(BRepCheck_Analyzer(result.shape).IsValid());
        EXPECT_NEAR(VolumeOf(result.shape) - VolumeOf(row.start), (100.0 - 4.0 * M_PI) * row.step,
                    row.volumeTolerance);
        ASSERT_EQ(result.history.Find(hole)->fate, Fate::FateModified);
        const TopoDS_Edge after =
            edgeOf(ProductFace(result.history, top), ProductFace(result.history, hole));
        ASSERT_FALSE(after.IsNull());
        const BRepAdaptor_Curve old(before), now(after);
        for (int i = 0; i <= 8; ++i) {
            const double t =
                old.FirstParameter() + (old.LastParameter() - old.FirstParameter()) * i / 8;
            EXPECT_LT(now.Value(t).Distance(old.Value(t).Translated(step)), 1e-9) << i;
        }
    }
}

// A ring (a torus about z, radii 10 and 3) below a plane tilted about x and short of the plane
// x = 4: the tilted plane meets the tube along curves the intersector gives as splines, and meets
// the other plane and the tube at vertices. `spline` gives the tube as the spline surface that
// is the same torus, as a part from another system may hold it.
TopoDS_Shape TiltedCutRing(bool spline)
{
    const gp_Dir normal(0.0, std::sin(0.3), std::cos(0.3));
    const gp_Dir across(1.0, 0.0, 0.0);
    const gp_Vec up(normal), side(across), ahead(normal.Crossed(across));
    const gp_Pnt top(0.0, 0.0, 1.0);
    const TopoDS_Shape below = BRepPrimAPI_MakeBox(
        gp_Ax2(top.Translated(-50.0 * side - 50.0 * ahead - 100.0 * up), normal, across), 100.0,
        100.0, 100.0);
    TopoDS_Shape ring = BRepPrimAPI_MakeTorus(gp_Ax2(), 10.0, 3.0);
    if (spline)
        ring = BRepBuilderAPI_NurbsConvert(ring);
    const TopoDS_Shape cut = BRepAlgoAPI_Common(ring, below);
    return BRepAlgoAPI_Cut(cut, Box(100.0, 100.0, 100.0, gp_Pnt(4.0, -50.0, -50.0)));
}

// The plane moved along its normal meets the tube along new curves that lie on both surfaces all
// along them, past where the old curves ended, and end on the tube; also where the tube is a
// spline surface, on which the meeting is followed from where the old edge lay on it.
TEST(FaceMove, ATiltedPlaneMovedAcrossARingMeetsTheTubeWhereItShould)
{
    const gp_Dir normal(0.0, std::sin(0.3), std::cos(0.3));
    const auto offTube = [](const gp_Pnt& p) {
        return std::abs(std::hypot(std::hypot(p.X(), p.Y()) - 10.0, p.Z()) - 3.0);
    };
    for (bool spline : {false, true}) {
        const TopoDS_Shape ring = TiltedCutRing(spline);
        for (double lift : {0.2, -0.3}) {
            SCOPED_TRACE(::testing::Message() << (spline ? "spline " : "torus ") << lift);
            std::vector<FaceChange> changes;
            for (TopExp_Explorer it(ring, TopAbs_FACE); it.More(); it.Next()) {
                const TopoDS_Face& face = TopoDS::Face(it.Current());
                if (BRepAdaptor_Surface(face).GetType() == GeomAbs_Plane &&
                    OutwardNormal(face).Angle(normal) < 1e-9)
                    changes.push_back(
                        Move(face, Translation(0.0, lift * normal.Y(), lift * normal.Z())));
            }
            ASSERT_FALSE(changes.empty());
            const Result result = ChangeFaces(ring, changes);
            ASSERT_TRUE(result.ok) << result.why;
            EXPECT_TRUE(BRepCheck_Analyzer(result.shape).IsValid());
            // Every edge of the moved plane on the tube lies on both, all along it, and ends on
            // the tube.
            const gp_Pln moved(gp_Pnt(0.0, 0.0, 1.0).Translated(lift * gp_Vec(normal)), normal);
            int onTube = 0;
            TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
            TopExp::MapShapesAndAncestors(result.shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
            for (int i = 1; i <= edgeFaces.Extent(); ++i) {
                bool plane = false, tube = false;
                for (const TopoDS_Shape& face : edgeFaces(i)) {
                    BRepAdaptor_Surface surface(TopoDS::Face(face));
                    plane = plane || (surface.GetType() == GeomAbs_Plane &&
                                      surface.Plane().Axis().IsParallel(moved.Axis(), 1e-9));
                    tube = tube || surface.GetType() == GeomAbs_Torus ||
                           surface.GetType() == GeomAbs_BSplineSurface;
                }
                if (!plane || !tube)
                    continue;
                ++onTube;
                const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(i));
                double first = 0.0, last = 0.0;
                const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
                for (int k = 0; k <= 200; ++k) {
                    const gp_Pnt p = curve->Value(first + (last - first) * k / 200.0);
                    EXPECT_LT(moved.Distance(p), 1e-6);
                    EXPECT_LT(offTube(p), 1e-6);
                }
                for (TopExp_Explorer v(edge, TopAbs_VERTEX); v.More(); v.Next())
                    EXPECT_LT(offTube(BRep_Tool::Pnt(TopoDS::Vertex(v.Current()))), 1e-6);
            }
            EXPECT_GT(onTube, 0);
        }
    }
}

// A ring (a torus about z, radii 10 and 3) below the plane z = 1, square to its axis: the plane
// meets the tube in two circles about z, of radii 10 +- sqrt(9 - z^2). Moved up, it meets the
// tube in those circles at its new height exactly, and the ring's volume is the turned area of
// the tube's cross-section below it (2 pi 10 times the part of the disc of radius 3 below z).
TEST(FaceMove, APlaneSquareToARingMeetsTheTubeInExactCircles)
{
    constexpr double kMajor = 10.0, kMinor = 3.0, kHeight = 1.0;
    const auto ringVolumeBelow = [&](double z) {
        const double area = kMinor * kMinor * (M_PI - std::acos(z / kMinor)) +
                            z * std::sqrt(kMinor * kMinor - z * z);
        return 2.0 * M_PI * kMajor * area;
    };
    const TopoDS_Shape ring =
        BRepAlgoAPI_Common(BRepPrimAPI_MakeTorus(gp_Ax2(), kMajor, kMinor).Shape(),
                           Box(40.0, 40.0, 10.0, gp_Pnt(-20.0, -20.0, kHeight - 10.0)));
    ASSERT_NEAR(VolumeOf(ring), ringVolumeBelow(kHeight), 1e-6);
    const TopoDS_Face top = PlanarFace(ring, gp_Dir(0, 0, 1), gp_Pnt(0, 0, kHeight));
    for (double lift : {0.5, 1.5}) {
        SCOPED_TRACE(lift);
        const Result result = ChangeFaces(ring, {Move(top, Translation(0.0, 0.0, lift))});
        ASSERT_TRUE(result.ok) << result.why;
        EXPECT_TRUE(BRepCheck_Analyzer(result.shape).IsValid());
        const double z = kHeight + lift;
        EXPECT_NEAR(VolumeOf(result.shape), ringVolumeBelow(z), 1e-6);
        const double across = std::sqrt(kMinor * kMinor - z * z);
        std::vector<double> radii;
        for (TopExp_Explorer it(ProductFace(result.history, top), TopAbs_EDGE); it.More();
             it.Next()) {
            const BRepAdaptor_Curve edge(TopoDS::Edge(it.Current()));
            if (edge.GetType() != GeomAbs_Circle)
                continue;
            const gp_Circ circle = edge.Circle();
            EXPECT_LT(circle.Location().Distance(gp_Pnt(0.0, 0.0, z)), 1e-12);
            EXPECT_TRUE(circle.Axis().IsParallel(gp::OZ(), 1e-12));
            radii.push_back(circle.Radius());
        }
        std::sort(radii.begin(), radii.end());
        ASSERT_EQ(radii.size(), 2u);
        EXPECT_NEAR(radii[0], kMajor - across, 1e-12);
        EXPECT_NEAR(radii[1], kMajor + across, 1e-12);
    }
}

// A block whose faces are all held as spline surfaces, as a part from another system may hold
// planes: its top moved down meets the sides along curves followed from the old edges, and the
// upright edges at vertices placed from where they were. The block keeps its shape.
TEST(FaceMove, ASplineBlockTopMovedDownKeepsTheBlock)
{
    const TopoDS_Shape block = BRepBuilderAPI_NurbsConvert(Box(10.0, 10.0, 10.0));
    TopoDS_Face top;
    for (TopExp_Explorer it(block, TopAbs_FACE); it.More(); it.Next()) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(it.Current(), props);
        if (std::abs(props.CentreOfMass().Z() - 10.0) < 1e-9)
            top = TopoDS::Face(it.Current());
    }
    ASSERT_FALSE(top.IsNull());
    ASSERT_EQ(BRepAdaptor_Surface(top).GetType(), GeomAbs_BSplineSurface);
    for (double lift : {-0.5, -3.0}) {
        SCOPED_TRACE(lift);
        const Result result = ChangeFaces(block, {Move(top, Translation(0.0, 0.0, lift))});
        ASSERT_TRUE(result.ok) << result.why;
        EXPECT_TRUE(BRepCheck_Analyzer(result.shape).IsValid());
        EXPECT_NEAR(VolumeOf(result.shape), 100.0 * (10.0 + lift), 1e-7);
        for (TopExp_Explorer it(result.shape, TopAbs_VERTEX); it.More(); it.Next()) {
            const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(it.Current()));
            EXPECT_LT(std::min(std::abs(p.Z()), std::abs(p.Z() - 10.0 - lift)), 1e-9);
            EXPECT_LT(std::min(std::abs(p.X()), std::abs(p.X() - 10.0)), 1e-9);
            EXPECT_LT(std::min(std::abs(p.Y()), std::abs(p.Y() - 10.0)), 1e-9);
        }
    }
}

// One hole moved on a plate of nine: the history lists the hole and the top and bottom its
// loops lie in (with their changed edges and vertices) and nothing else; every other entity
// is unchanged by implication, still answered for one by one and counted.
// A move finds the faces around the moved ones by a pass over the body, or asks the body's
// adjacency for them: both must find the same region.
class FaceMoveRegion : public testing::TestWithParam<bool> {
protected:
    Result Change(const TopoDS_Shape& body, const std::vector<FaceChange>& changes)
    {
        if (!GetParam())
            return ChangeFaces(body, changes);
        const ShapeNeighbours neighbours(body);
        return ChangeFaces(body, changes, &neighbours);
    }
};

INSTANTIATE_TEST_SUITE_P(Search, FaceMoveRegion, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "FromAdjacency" : "ByPassingOverTheBody";
                         });

TEST_P(FaceMoveRegion, AHoleMovedOnAPlateListsOnlyWhatItReplaced)
{
    const TopoDS_Shape plate = HolePlate(3, 15, 2, 1.0);
    const std::vector<TopoDS_Face> holes = CurvedFaces(plate);
    const Result result = Change(plate, {Move(holes[4], Translation(0.5, 0, 0))});
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_EQ(result.history.faces.size(), 3u);
    for (const EntityOutcome& outcome : result.history.faces)
        EXPECT_EQ(outcome.fate, Fate::FateModified);
    for (const auto* list : {&result.history.edges, &result.history.vertices}) {
        for (const EntityOutcome& outcome : *list) {
            EXPECT_FALSE(outcome.products.front().IsSame(outcome.source));
            EXPECT_TRUE(ContainsSubShape(holes[4], outcome.source));
        }
    }
    const EntityOutcome* other = result.history.Find(holes[0]);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->fate, Fate::FateUnchanged);
    ASSERT_EQ(other->products.size(), 1u);
    EXPECT_TRUE(other->products.front().IsSame(holes[0]));
    EXPECT_TRUE(ContainsSubShape(result.shape, holes[0]));
    EXPECT_EQ(result.history.Find(Box(1, 1, 1)), nullptr);
    EXPECT_EQ(result.history.CountFaces(Fate::FateUnchanged), CountOf(plate, TopAbs_FACE) - 3);
    EXPECT_EQ(result.history.CountFaces(Fate::FateModified), 3);
    EXPECT_NEAR(VolumeOf(result.shape), VolumeOf(plate), 1e-9);
}

// Two holes moved together: the top and the bottom each hold both of their loops, and both are
// rebuilt there.
TEST_P(FaceMoveRegion, TwoHolesMovedTogetherAreRebuiltInTheTopAndBottom)
{
    const TopoDS_Shape plate = HolePlate(3, 15, 2, 1.0);
    const std::vector<TopoDS_Face> holes = CurvedFaces(plate);
    const Result result = Change(
        plate, {Move(holes[0], Translation(0.5, 0, 0)), Move(holes[8], Translation(0, -0.5, 0))});
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_EQ(result.history.CountFaces(Fate::FateModified), 4);
    EXPECT_EQ(result.history.edges.size(), 6u);
    EXPECT_EQ(CountOf(result.shape, TopAbs_EDGE), CountOf(plate, TopAbs_EDGE));
    EXPECT_NEAR(VolumeOf(result.shape), VolumeOf(plate), 1e-9);
}

// Two blocks meeting at one corner: the top of the lower block is tilted about a line through
// that corner, which stays where it is. The upper block's faces meet the tilted face at that
// vertex alone, and must take the rebuilt vertex with it instead of keeping the old one.
TEST_P(FaceMoveRegion, AVertexWhereTwoSolidsTouchStaysOneVertex)
{
    const TopoDS_Shape blocks =
        BRepAlgoAPI_Fuse(Box(1, 1, 1), Box(1, 1, 1, gp_Pnt(1, 1, 1))).Shape();
    ASSERT_EQ(CountOf(blocks, TopAbs_VERTEX), 15);
    const TopoDS_Face top = PlanarFace(blocks, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 1));
    ASSERT_FALSE(top.IsNull());
    gp_Trsf tilt;
    tilt.SetRotation(gp_Ax1(gp_Pnt(1, 1, 1), gp_Dir(1, 0, 0)), 5.0 * M_PI / 180.0);
    const Result result = Change(blocks, {Move(top, tilt)});
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_EQ(CountOf(result.shape, TopAbs_VERTEX), 15);
    TopTools_IndexedDataMapOfShapeListOfShape around;
    TopExp::MapShapesAndUniqueAncestors(result.shape, TopAbs_VERTEX, TopAbs_FACE, around);
    int shared = 0;
    for (int i = 1; i <= around.Extent(); ++i) {
        if (BRep_Tool::Pnt(TopoDS::Vertex(around.FindKey(i))).Distance(gp_Pnt(1, 1, 1)) < 1e-9) {
            ++shared;
            EXPECT_EQ(around(i).Extent(), 6);
        }
    }
    EXPECT_EQ(shared, 1);
}

TEST_P(FaceMoveRegion, AFaceOfAnotherBodyIsABadArgument)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Face other = PlanarFace(Box(5, 5, 5), gp_Dir(0, 0, 1), gp_Pnt(0, 0, 5));
    const Result result = Change(block, {Move(other, Translation(0, 0, 1))});
    ExpectFailedUntouched(result, ErrorBadArgument, block, 1000.0);
}

TEST(FaceMove, ABossMovesWithAllItsFacesAndItsFootprintFollows)
{
    const TopoDS_Shape block =
        PasteBody(Box(10, 10, 10), Box(2, 2, 2, gp_Pnt(4, 4, 10)), PasteType::PasteTypeAdd, nullptr)
            .shape;
    ASSERT_FALSE(block.IsNull());
    std::vector<FaceChange> changes;
    for (TopExp_Explorer it(block, TopAbs_FACE); it.More(); it.Next()) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(it.Current(), props);
        if (props.CentreOfMass().Z() > 10.0 + 1e-9)
            changes.push_back(Move(it.Current(), Translation(2, 1, 0)));
    }
    ASSERT_EQ(changes.size(), 5u);
    const Result result = ChangeFaces(block, changes);
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_NEAR(VolumeOf(result.shape), 1008.0, 1e-9);
    EXPECT_EQ(CountOf(result.shape, TopAbs_FACE), 11);
    // The block's top, with the boss's footprint in it, is modified; the boss moved by (2, 1).
    const EntityOutcome* top =
        result.history.Find(PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10)));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->fate, Fate::FateModified);
    EXPECT_NEAR(AreaOf(top->products.front()), 96.0, 1e-9);
    GProp_GProps boss;
    BRepGProp::VolumeProperties(result.shape, boss);
    EXPECT_NEAR(boss.CentreOfMass().X(), (1000.0 * 5.0 + 8.0 * 7.0) / 1008.0, 1e-9);
}

// A boss of the real part dragged sideways with its rim blend, the hole through it kept at its
// wall's thickness from the boss's side (offset from that face, whose surface starts at another
// height): the hole, a face that goes all the way round, keeps its boundaries on one period.
TEST(FaceMove, AHoleOffsetFromItsBossSideMovesWithTheBoss)
{
    const TopoDS_Shape part = brennik::shapes::RealPart(1);
    std::vector<FaceChange> changes;
    TopoDS_Shape side, hole;
    for (TopExp_Explorer it(part, TopAbs_FACE); it.More(); it.Next()) {
        BRepAdaptor_Surface surface(TopoDS::Face(it.Current()), false);
        const bool aboutBoss = surface.GetType() == GeomAbs_Cylinder &&
                               gp_Lin(surface.Cylinder().Axis()).Distance(gp_Pnt(10, 10, 0)) < 1e-9;
        if (aboutBoss && std::fabs(surface.Cylinder().Radius() - 6.0) < 1e-9)
            side = it.Current();
        if (aboutBoss && std::fabs(surface.Cylinder().Radius() - 2.5) < 1e-9)
            hole = it.Current();
        if (surface.GetType() == GeomAbs_Torus) {
            FaceChange reblend;
            reblend.face = it.Current();
            reblend.kind = FaceChangeKind::FaceChangeReblend;
            changes.push_back(reblend);
        }
    }
    ASSERT_FALSE(side.IsNull());
    ASSERT_FALSE(hole.IsNull());
    changes.push_back(Move(side, Translation(0, 0.3, 0)));
    changes.push_back(
        Move(PlanarFace(part, gp_Dir(0, 0, 1), gp_Pnt(10, 10, 16)), Translation(0, 0.3, 0)));
    FaceChange offset = Offset(hole, -3.5);
    offset.referenceFace = side;
    changes.push_back(offset);
    ASSERT_EQ(changes.size(), 4u);
    const Result result = ChangeFaces(part, changes);
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_NEAR(VolumeOf(result.shape), VolumeOf(part), 1e-6 * VolumeOf(part));
    const TopoDS_Face moved = ProductFace(result.history, hole);
    ASSERT_FALSE(moved.IsNull());
    BRepAdaptor_Surface surface(moved, false);
    EXPECT_NEAR(surface.Cylinder().Radius(), 2.5, 1e-9);
    EXPECT_NEAR(gp_Lin(surface.Cylinder().Axis()).Distance(gp_Pnt(10, 10.3, 0)), 0.0, 1e-9);
}

TEST(FaceChange, NamingAFaceTwiceIsABadArgument)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Face top = PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    const Result result = ChangeFaces(block, {Offset(top, 1.0), Offset(top, 2.0)});
    ExpectFailedUntouched(result, ErrorBadArgument, block, 1000.0);
}

TEST(FaceChange, AFaceOfAnotherBodyIsABadArgument)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Shape other = Box(5, 5, 5);
    const Result result =
        ChangeFaces(block, {Offset(PlanarFace(other, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 5)), 1.0)});
    ExpectFailedUntouched(result, ErrorBadArgument, block, 1000.0);
}

TEST(FaceTaper, SideFaceTiltsAboutItsBottomEdge)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Face side = PlanarFace(block, gp_Dir(1, 0, 0), gp_Pnt(10, 0, 0));
    FaceChange change;
    change.face = side;
    change.kind = FaceChangeKind::FaceChangeTaper;
    change.taperDirection = gp_Dir(0, 0, 1);
    change.taperAngle = 5.0 * M_PI / 180.0;
    const Result result = ChangeFaces(block, {change});
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_NEAR(std::abs(VolumeOf(result.shape) - 1000.0), 500.0 * std::tan(change.taperAngle),
                1e-6);
    EXPECT_NEAR(OutwardNormal(ProductFace(result.history, side)).Angle(gp_Dir(1, 0, 0)),
                change.taperAngle, 1e-9);
    EXPECT_EQ(CountOf(result.shape, TopAbs_FACE), 6);
    // The hinge is the bottom edge: the bottom keeps its size, the top does not.
    const TopoDS_Face bottom = PlanarFace(block, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0));
    const TopoDS_Face top = PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    EXPECT_NEAR(AreaOf(ProductFace(result.history, bottom)), 100.0, 1e-9);
    EXPECT_NEAR(std::abs(AreaOf(ProductFace(result.history, top)) - 100.0),
                100.0 * std::tan(change.taperAngle), 1e-6);
}

TEST(FaceReplace, TopFaceGoesOntoACylinderAndTheSidesFollowAsArcs)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Face top = PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    FaceChange change;
    change.face = top;
    change.kind = FaceChangeKind::FaceChangeSurface;
    change.surface = new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(0, 5, 0), gp_Dir(1, 0, 0)), 11.0);
    change.outwardSense =
        true;  // the cylinder's normal points away from its axis: up, out of the block
    const Result result = ChangeFaces(block, {change});
    ASSERT_TRUE(result.ok) << result.why;
    // Ten long, under the arc z = sqrt(121 - (y - 5)^2) for y from 0 to 10.
    const double section = 5.0 * std::sqrt(96.0) + 121.0 * std::asin(5.0 / 11.0);
    EXPECT_NEAR(VolumeOf(result.shape), 10.0 * section, 1e-6);
    EXPECT_NEAR(CylinderRadius(ProductFace(result.history, top)), 11.0, 1e-12);
    EXPECT_EQ(CountOf(result.shape, TopAbs_FACE), 6);
    // The ends (x = 0 and x = 10) now end in arcs: modified, still planar.
    const TopoDS_Face end = PlanarFace(block, gp_Dir(-1, 0, 0), gp_Pnt(0, 0, 0));
    EXPECT_EQ(result.history.Find(end)->fate, Fate::FateModified);
    EXPECT_NEAR(AreaOf(ProductFace(result.history, end)), section, 1e-6);
}

TEST(FaceReplace, TopFaceGoesOntoATiltedSheet)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Face top = PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    // The plane z = 10 + 0.1 x, as a sheet facing down (the sheet's sense is found).
    const gp_Pln plane(gp_Pnt(0, 0, 10), gp_Dir(0.1, 0, -1));
    const TopoDS_Shape sheet = BRepBuilderAPI_MakeFace(plane, -30, 30, -30, 30).Shape();
    const Result result = ReplaceFacesWithSheet(block, {top}, sheet);
    ASSERT_TRUE(result.ok) << result.why;
    EXPECT_NEAR(VolumeOf(result.shape), 1050.0, 1e-9);
    const TopoDS_Face replaced = ProductFace(result.history, top);
    EXPECT_LT(OutwardNormal(replaced).Angle(gp_Dir(-0.1, 0, 1)), 1e-12);
    EXPECT_EQ(CountOf(sheet, TopAbs_FACE), 1);
}

// A sheet on two surfaces needs faces and edges made or removed, which the engine leaves to the
// sewing route of its caller; a solid is no sheet at all.
// A disc of a spline frustum put on a plane further in meets the side all round a loop wider or
// narrower than it was. Its rim is a closed edge with one vertex, and the plane does not keep the
// old surface's parameters: the side is sought round the whole rim, not about that vertex alone.
// (Further out the side, a spline that ends at the rim, would not reach the plane.)
TEST(FaceReplace, ADiscOfASplineFrustumPutOnAPlaneFurtherInMeetsTheSideAllRound)
{
    const TopoDS_Shape frustum =
        BRepBuilderAPI_NurbsConvert(BRepPrimAPI_MakeCone(2.0, 1.0, 4.0).Shape());
    const auto volume = [](double height, double r1, double r2) {
        return M_PI * height / 3.0 * (r1 * r1 + r1 * r2 + r2 * r2);
    };
    const struct {
        const char* name;
        double z, outwards;
        double volume;
    } cases[] = {
        {"bottom", 0.0, -1.0, volume(3.5, 1.875, 1.0)},
        {"top", 4.0, 1.0, volume(3.5, 2.0, 1.125)},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        FaceChange further;
        for (TopExp_Explorer it(frustum, TopAbs_FACE); it.More(); it.Next()) {
            GProp_GProps props;
            BRepGProp::SurfaceProperties(it.Current(), props);
            if (std::abs(props.CentreOfMass().Z() - row.z) < 1e-9)
                further.face = it.Current();
        }
        ASSERT_FALSE(further.face.IsNull());
        ASSERT_EQ(BRepAdaptor_Surface(TopoDS::Face(further.face)).GetType(),
                  GeomAbs_BSplineSurface);
        further.kind = FaceChangeKind::FaceChangeSurface;
        further.surface =
            new Geom_Plane(gp_Pnt(0, 0, row.z - 0.5 * row.outwards), gp_Dir(0, 0, row.outwards));
        const Result result = ChangeFaces(frustum, {further});
        ASSERT_TRUE(result.ok) << result.why;
        EXPECT_TRUE(BRepCheck_Analyzer(result.shape).IsValid());
        // Integrated to a relative error of 1e-9: the plain measure strays on rational faces.
        GProp_GProps props;
        BRepGProp::VolumeProperties(result.shape, props, 1e-9);
        EXPECT_NEAR(props.Mass(), row.volume, 1e-6 * row.volume);
        EXPECT_EQ(CountOf(result.shape, TopAbs_FACE), CountOf(frustum, TopAbs_FACE));
    }
}

// A disc of a cover from elsewhere offset either way, its rim a closed spline edge all round a
// rational spline whose parameters run on only once differentiably across its knots: where the
// offset applies, the rim's parameter curve on the spline, made again from its old one, lies on it
// as tightly as a projection would put it, at each distance a drag reaches, and the body is valid.
TEST(FaceOffset, ARimAllRoundARationalSplineKeepsItsParameterCurveTightOnIt)
{
    const TopoDS_Shape body = SampleSolid("Pump_TopCover.brep", 0);
    ASSERT_FALSE(body.IsNull());
    const double step = 1e-2 * SmallestExtent(body);
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndUniqueAncestors(body, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    int applied = 0;
    for (TopExp_Explorer f(body, TopAbs_FACE); f.More(); f.Next()) {
        const TopoDS_Face disc = TopoDS::Face(f.Current());
        if (BRepAdaptor_Surface(disc).GetType() != GeomAbs_Plane)
            continue;
        TopoDS_Edge rim;
        TopoDS_Face side;
        for (TopExp_Explorer e(disc, TopAbs_EDGE); e.More() && rim.IsNull(); e.Next()) {
            const TopoDS_Edge edge = TopoDS::Edge(e.Current());
            TopoDS_Vertex start, end;
            TopExp::Vertices(edge, start, end);
            if (!start.IsSame(end) || BRepAdaptor_Curve(edge).GetType() != GeomAbs_BSplineCurve)
                continue;
            for (const TopoDS_Shape& face : edgeFaces.FindFromKey(edge)) {
                if (!face.IsSame(disc) &&
                    BRepAdaptor_Surface(TopoDS::Face(face)).GetType() == GeomAbs_BSplineSurface) {
                    rim = edge;
                    side = TopoDS::Face(face);
                }
            }
        }
        if (rim.IsNull())
            continue;
        for (double distance : {step, 1.5 * step, 2.0 * step, -step, -1.5 * step, -2.0 * step}) {
            SCOPED_TRACE(distance);
            const Result result = ChangeFaces(body, {Offset(disc, distance)});
            if (!result.ok)
                continue;
            ++applied;
            EXPECT_TRUE(BRepCheck_Analyzer(result.shape).IsValid());
            const TopoDS_Face madeSide = ProductFace(result.history, side);
            const EntityOutcome* outcome = result.history.Find(rim);
            ASSERT_FALSE(madeSide.IsNull());
            ASSERT_TRUE(outcome != nullptr && outcome->products.size() == 1);
            TopoDS_Edge madeRim;
            for (TopExp_Explorer m(madeSide, TopAbs_EDGE); m.More() && madeRim.IsNull(); m.Next())
                if (m.Current().IsSame(outcome->products.front()))
                    madeRim = TopoDS::Edge(m.Current());
            ASSERT_FALSE(madeRim.IsNull());
            double first, last, pf, pl;
            const Handle(Geom_Curve) curve = BRep_Tool::Curve(madeRim, first, last);
            const Handle(Geom2d_Curve) pcurve =
                BRep_Tool::CurveOnSurface(madeRim, madeSide, pf, pl);
            const Handle(Geom_Surface) surface = BRep_Tool::Surface(madeSide);
            ASSERT_FALSE(curve.IsNull() || pcurve.IsNull());
            double strays = 0.0;
            for (int i = 0; i <= 2000; ++i) {
                const double t = first + (last - first) * i / 2000.0;
                const gp_Pnt2d uv = pcurve->Value(t);
                strays = std::max(strays, curve->Value(t).Distance(surface->Value(uv.X(), uv.Y())));
            }
            EXPECT_LE(strays, 1e-6);
        }
    }
    EXPECT_GE(applied, 3);
}

TEST(FaceReplace, ASheetOnTwoSurfacesNeedsATopologyChangeAndASolidIsNoSheet)
{
    const TopoDS_Shape block = Box(10, 10, 10);
    const TopoDS_Face top = PlanarFace(block, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    const TopoDS_Shape other = Box(1, 1, 1, gp_Pnt(20, 20, 20));
    BRep_Builder builder;
    TopoDS_Shell bent;
    builder.MakeShell(bent);
    builder.Add(bent, PlanarFace(other, gp_Dir(0, 0, 1), gp_Pnt(20, 20, 21)));
    builder.Add(bent, PlanarFace(other, gp_Dir(1, 0, 0), gp_Pnt(21, 20, 20)));
    ExpectFailedUntouched(ReplaceFacesWithSheet(block, {top}, bent), ErrorTopologyChangeNeeded,
                          block, 1000.0);
    ExpectFailedUntouched(ReplaceFacesWithSheet(block, {top}, other), ErrorBadArgument, block,
                          1000.0);
}

}  // namespace
}  // namespace hxr::engine
