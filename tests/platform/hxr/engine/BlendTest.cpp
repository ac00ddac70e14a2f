// Contract of re-blending (a new radius, or the same radius after other changes) and of
// re-making two blend chains in the other order.
#include "engine/BlendOps.h"
#include "engine/FaceChange.h"
#include "engine/FaceDelete.h"
#include "engine/FaceRegion.h"
#include "engine/HistoryRecorder.h"
#include "engine/ShapeChecks.h"
#include "fixtures/EngineFixtures.h"
#include "hxr_test.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Builder.hxx>
#include <BRep_ListIteratorOfListOfCurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom2d_Curve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace hxr::engine {
namespace {

using namespace fixtures;

// Volume of the 10 x 10 x 10 block with one 10-long edge blended with radius r.
double BlendedVolume(double r) { return 1000.0 - (r * r - M_PI * r * r / 4.0) * 10.0; }

struct ReblendCase {
    const char* name;
    double radius;    // asked for
    double expected;  // radius of the blend afterwards
};

void PrintTo(const ReblendCase& c, std::ostream* os) { *os << c.name; }

class BlendRadiusChange : public testing::TestWithParam<ReblendCase> {};

TEST_P(BlendRadiusChange, BlendIsMadeAgainWithTheRadius)
{
    const ReblendCase& c = GetParam();
    const TopoDS_Shape blended = BlendedBlock(2.0);
    const TopoDS_Face blend = CurvedFaces(blended).front();
    const Result result = ChangeFaces(blended, {Reblend(blend, c.radius)});
    ASSERT_TRUE(result.ok) << result.detail;
    EXPECT_NEAR(VolumeOf(result.shape), BlendedVolume(c.expected), 1e-6);
    EXPECT_EQ(CountOf(result.shape, TopAbs_FACE), 7);
    const EntityOutcome* outcome = result.history.Find(blend);
    ASSERT_NE(outcome, nullptr);
    EXPECT_EQ(outcome->fate, Fate::FateModified);
    EXPECT_NEAR(CylinderRadius(outcome->products.front()), c.expected, 1e-9);
    int createdFaces = 0;
    for (const TopoDS_Shape& s : result.history.created)
        createdFaces += s.ShapeType() == TopAbs_FACE;
    EXPECT_EQ(createdFaces, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, BlendRadiusChange,
                         testing::Values(ReblendCase{"Larger", 3.0, 3.0},
                                         ReblendCase{"Smaller", 1.0, 1.0},
                                         ReblendCase{"ZeroKeepsTheRadius", 0.0, 2.0}),
                         [](const testing::TestParamInfo<ReblendCase>& info) {
                             return info.param.name;
                         });

TEST(BlendRadiusChange, BlendFollowsAMovedSupportFace)
{
    const TopoDS_Shape blended = BlendedBlock(2.0);
    const TopoDS_Face blend = CurvedFaces(blended).front();
    FaceChange raise;
    raise.face = PlanarFace(blended, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10));
    raise.kind = FaceChangeKind::FaceChangeOffset;
    raise.distance = 2.0;
    const Result result = ChangeFaces(blended, {raise, Reblend(blend, 0.0)});
    ASSERT_TRUE(result.ok) << result.detail;
    EXPECT_NEAR(VolumeOf(result.shape), BlendedVolume(2.0) + 200.0, 1e-6);
    EXPECT_NEAR(CylinderRadius(ProductFace(result.history, blend)), 2.0, 1e-9);
}

// The planar faces of the body and, for each, how many of its edges carry a parameter curve
// stored on it.
std::vector<int> StoredPlaneCurves(const TopoDS_Shape& body)
{
    std::vector<int> stored;
    for (TopExp_Explorer f(body, TopAbs_FACE); f.More(); f.Next()) {
        const TopoDS_Face& face = TopoDS::Face(f.Current());
        if (BRepAdaptor_Surface(face, false).GetType() != GeomAbs_Plane)
            continue;
        int count = 0;
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
            double first, last;
            Standard_Boolean isStored = Standard_False;
            BRep_Tool::CurveOnSurface(TopoDS::Edge(e.Current()), face, first, last, &isStored);
            count += isStored ? 1 : 0;
        }
        stored.push_back(count);
    }
    return stored;
}

// Takes the parameter curves off the body's planes, as a part read from a file may come.
void TakeOffPlaneCurves(const TopoDS_Shape& body)
{
    BRep_Builder builder;
    for (TopExp_Explorer f(body, TopAbs_FACE); f.More(); f.Next()) {
        const TopoDS_Face& face = TopoDS::Face(f.Current());
        if (BRepAdaptor_Surface(face, false).GetType() != GeomAbs_Plane)
            continue;
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            builder.UpdateEdge(edge, Handle(Geom2d_Curve)(), face, BRep_Tool::Tolerance(edge));
        }
    }
}

// A part read from a file may carry no parameter curve on its planes. The blending is handed
// them stored on the edges the change made, and lent on the body's own edges of the planes the
// blend's removal rebuilt; the body's own edges are left without, whether
// they are told by mapping the body or by the lookup kept beside it.
TEST(BlendRadiusChange, ABodyWithoutCurvesOnItsPlanesKeepsNoneAndBlendsAsWithThem)
{
    const TopoDS_Shape blended = BlendedBlock(2.0);
    TakeOffPlaneCurves(blended);
    const std::vector<int> none = StoredPlaneCurves(blended);
    ASSERT_EQ(none, std::vector<int>(6, 0));
    const TopoDS_Face blend = CurvedFaces(blended).front();
    const ShapeNeighbours kept(blended);
    const struct {
        const char* name;
        const FaceNeighbours* neighbours;
        double distance;
    } cases[] = {{"mapped", nullptr, 2.0},
                 {"mapped", nullptr, -1.0},
                 {"kept lookup", &kept, 2.0},
                 {"kept lookup", &kept, -1.0}};
    for (const auto& [name, neighbours, distance] : cases) {
        SCOPED_TRACE(name);
        const Result result =
            ChangeFaces(blended,
                        {Offset(PlanarFace(blended, gp_Dir(0, 0, 1), gp_Pnt(0, 0, 10)), distance),
                         Reblend(blend, 0.0)},
                        neighbours);
        ASSERT_TRUE(result.ok) << result.detail;
        EXPECT_NEAR(VolumeOf(result.shape), BlendedVolume(2.0) + 100.0 * distance, 1e-6);
        EXPECT_NEAR(CylinderRadius(ProductFace(result.history, blend)), 2.0, 1e-9);
        EXPECT_TRUE(BRepCheck_Analyzer(result.shape).IsValid());
        EXPECT_EQ(StoredPlaneCurves(blended), none);
    }
}

// Curves lent to a blending are taken off what it made as well: the pieces it cut from the edges
// lent to (the edges of the end faces beside each blended edge) carry no more curves than the
// library's blending of the body as given leaves on them.
TEST(LentPlaneCurves, TheBlendingsPiecesOfTheEdgesLentToKeepNone)
{
    const auto blend = [](const TopoDS_Shape& body, bool lend) {
        std::optional<LentPlaneCurves> lent;
        if (lend) {
            lent.emplace();
            for (TopExp_Explorer f(body, TopAbs_FACE); f.More(); f.Next())
                lent->Lend(TopoDS::Face(f.Current()));
        }
        BRepFilletAPI_MakeFillet fillet(body);
        for (TopExp_Explorer e(body, TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            // The four edges along y: each end face has two edges cut short by their blends.
            if (std::abs(BRep_Tool::Pnt(TopExp::FirstVertex(edge)).Y() -
                         BRep_Tool::Pnt(TopExp::LastVertex(edge)).Y()) > 1.0)
                fillet.Add(2.0, edge);
        }
        fillet.Build();
        if (!fillet.IsDone())
            return TopoDS_Shape();
        TopTools_ListOfShape arguments;
        arguments.Append(body);
        if (lent)
            lent->Follow(BRepTools_History(arguments, fillet));
        return fillet.Shape();
    };
    const TopoDS_Shape body = Box(10, 20, 30), asGiven = Box(10, 20, 30);
    TakeOffPlaneCurves(body);
    TakeOffPlaneCurves(asGiven);
    const std::vector<int> none = StoredPlaneCurves(body);
    ASSERT_EQ(none, std::vector<int>(6, 0));
    const TopoDS_Shape given = blend(asGiven, false);
    const TopoDS_Shape lent = blend(body, true);
    ASSERT_FALSE(given.IsNull());
    ASSERT_FALSE(lent.IsNull());
    EXPECT_EQ(StoredPlaneCurves(lent), StoredPlaneCurves(given));
    EXPECT_EQ(StoredPlaneCurves(body), none);
    EXPECT_NEAR(VolumeOf(lent), VolumeOf(given), 1e-9);
}

TEST(BlendRadiusChange, APlanarFaceIsNoBlend)
{
    const TopoDS_Shape blended = BlendedBlock(2.0);
    const Result result = ChangeFaces(
        blended, {Reblend(PlanarFace(blended, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0)), 1.0)});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, ErrorNotABlend);
    EXPECT_NEAR(VolumeOf(blended), BlendedVolume(2.0), 1e-6);
}

TEST(BlendRadiusChange, ARadiusTooLargeForTheBodyIsAnErrorAndLeavesTheBody)
{
    const TopoDS_Shape blended = BlendedBlock(2.0);
    const Result result = ChangeFaces(blended, {Reblend(CurvedFaces(blended).front(), 12.0)});
    EXPECT_FALSE(result.ok);
    EXPECT_NE(result.error, ErrorNone);
    EXPECT_NEAR(VolumeOf(blended), BlendedVolume(2.0), 1e-6);
}

// The blend of radius `radius` among the body's curved faces.
TopoDS_Shape BlendOfRadius(const TopoDS_Shape& body, double radius)
{
    for (const TopoDS_Face& face : CurvedFaces(body)) {
        if (std::abs(CylinderRadius(face) - radius) < 1e-9)
            return face;
    }
    return TopoDS_Shape();
}

TEST(BlendReorder, TwoBlendsAreMadeAgainEachWithItsRadius)
{
    const TopoDS_Shape body = OppositeBlendBlock(2.0, 1.0);
    const TopoDS_Shape first = BlendOfRadius(body, 2.0), second = BlendOfRadius(body, 1.0);
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    const Result result = ReorderBlends(body, {first}, {second});
    ASSERT_TRUE(result.ok) << result.detail;
    EXPECT_NEAR(CylinderRadius(ProductFace(result.history, first)), 2.0, 1e-9);
    EXPECT_NEAR(CylinderRadius(ProductFace(result.history, second)), 1.0, 1e-9);
    EXPECT_EQ(result.history.Find(first)->fate, Fate::FateModified);
    EXPECT_EQ(result.history.Find(second)->fate, Fate::FateModified);
    EXPECT_NEAR(VolumeOf(result.shape), VolumeOf(body), 1e-6);
    EXPECT_EQ(CountOf(result.shape, TopAbs_FACE), CountOf(body, TopAbs_FACE));
}

// Blends that meet are made one after the other: the later rolls over the earlier where they
// meet, and the sharp edge it runs on to there is blended no further than the corner. So the
// two orders give two bodies that differ from each other and from the blends made together
// only inside the corner cube of the larger radius, every new face lying in it.
TEST(BlendReorder, MeetingBlendsDifferByOrderOnlyAtTheirCorner)
{
    const TopoDS_Shape body = TwoBlendBlock(2.0, 1.0);
    const TopoDS_Shape large = BlendOfRadius(body, 2.0), small = BlendOfRadius(body, 1.0);
    // The blends meet at (0, 0, 10); the cube of side 2 there holds every change.
    Bnd_Box corner;
    corner.Update(-1e-6, -1e-6, 8.0 - 1e-6, 2.0 + 1e-6, 2.0 + 1e-6, 10.0 + 1e-6);
    std::vector<double> volumes;
    for (bool largeFirst : {true, false}) {
        SCOPED_TRACE(largeFirst ? "radius 2 first" : "radius 1 first");
        const Result result = largeFirst ? ReorderBlends(body, {large}, {small})
                                         : ReorderBlends(body, {small}, {large});
        ASSERT_TRUE(result.ok) << result.detail;
        EXPECT_NEAR(CylinderRadius(ProductFace(result.history, large)), 2.0, 1e-9);
        EXPECT_NEAR(CylinderRadius(ProductFace(result.history, small)), 1.0, 1e-9);
        EXPECT_EQ(result.history.CountFaces(Fate::FateDeleted), 0);
        ASSERT_FALSE(result.history.created.empty());
        for (const TopoDS_Shape& made : result.history.created) {
            if (made.ShapeType() != TopAbs_FACE)
                continue;
            Bnd_Box box;
            BRepBndLib::AddOptimal(made, box, false, false);
            EXPECT_FALSE(corner.IsOut(box.CornerMin()) || corner.IsOut(box.CornerMax()));
        }
        EXPECT_NEAR(VolumeOf(result.shape), VolumeOf(body), 8.0);
        volumes.push_back(VolumeOf(result.shape));
    }
    EXPECT_GT(std::abs(volumes[0] - volumes[1]), 1e-3) << "the order shows where the blends meet";
}

// Two blended corners of one block, every edge blend made again larger: each corner patch's
// record lists the faces made at its own corner, none at the other's. The same body changed
// again (as a drag's later steps do), between changes of a body blended at other corners, gives
// the same records.
TEST(BlendRadiusChange, EachCornerPatchBecomesTheFacesMadeAtItsCorner)
{
    struct Blended {
        std::vector<gp_Pnt> corners;
        TopoDS_Shape body;
    };
    const auto blendAt = [](std::vector<gp_Pnt> corners) {
        const TopoDS_Shape block = Box(10, 20, 30);
        BRepFilletAPI_MakeFillet fillet(block);
        for (TopExp_Explorer it(block, TopAbs_EDGE); it.More(); it.Next()) {
            // Every edge that ends at one of the corners: three blended edges meet at each.
            const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
            const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge)),
                         b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
            if (std::any_of(corners.begin(), corners.end(), [&](const gp_Pnt& corner) {
                    return a.Distance(corner) < 1e-9 || b.Distance(corner) < 1e-9;
                }))
                fillet.Add(2.0, edge);
        }
        fillet.Build();
        return Blended{corners, fillet.IsDone() ? fillet.Shape() : TopoDS_Shape()};
    };
    const Blended bodies[] = {blendAt({gp_Pnt(10, 20, 30), gp_Pnt(0, 20, 30)}),
                              blendAt({gp_Pnt(10, 0, 30), gp_Pnt(10, 20, 30)})};
    for (int which : {0, 0, 1, 0}) {
        SCOPED_TRACE(which);
        const Blended& blended = bodies[which];
        ASSERT_FALSE(blended.body.IsNull());
        std::vector<FaceChange> changes;
        std::vector<TopoDS_Face> patches;
        for (TopExp_Explorer it(blended.body, TopAbs_FACE); it.More(); it.Next()) {
            const TopoDS_Face& face = TopoDS::Face(it.Current());
            const GeomAbs_SurfaceType type = BRepAdaptor_Surface(face).GetType();
            if (type == GeomAbs_Cylinder)
                changes.push_back(Reblend(face, 3.0));
            else if (type != GeomAbs_Plane)
                patches.push_back(face);
        }
        ASSERT_EQ(changes.size(), 5u);
        ASSERT_EQ(patches.size(), 2u);
        const Result result = ChangeFaces(blended.body, changes);
        ASSERT_TRUE(result.ok) << result.detail;
        for (const TopoDS_Face& patch : patches) {
            Bnd_Box box;
            BRepBndLib::AddOptimal(patch, box, false, false);
            const gp_Pnt middle = box.CornerMin().XYZ() * 0.5 + box.CornerMax().XYZ() * 0.5;
            const gp_Pnt& own =
                middle.Distance(blended.corners[0]) < middle.Distance(blended.corners[1])
                    ? blended.corners[0]
                    : blended.corners[1];
            const EntityOutcome* outcome = result.history.Find(patch);
            ASSERT_NE(outcome, nullptr);
            ASSERT_FALSE(outcome->products.empty());
            for (const TopoDS_Shape& product : outcome->products) {
                Bnd_Box made;
                BRepBndLib::AddOptimal(product, made, false, false);
                EXPECT_LT(made.CornerMin().Distance(own), 3.0 * std::sqrt(3.0) + 1e-6);
                EXPECT_LT(made.CornerMax().Distance(own), 3.0 * std::sqrt(3.0) + 1e-6);
            }
        }
    }
}

TEST(BlendReorder, AFaceThatIsNoBlendIsAnError)
{
    const TopoDS_Shape body = TwoBlendBlock(2.0, 1.0);
    const Result result = ReorderBlends(body, {PlanarFace(body, gp_Dir(0, 0, -1), gp_Pnt(0, 0, 0))},
                                        {CurvedFaces(body).front()});
    EXPECT_EQ(result.error, ErrorNotABlend);
}

// A handle: an arch 15 wide, 3.7 high and 1.2 deep on two feet 1.2 wide, its outer corners
// rounded with radius 1.2 and its inner ones with radius 0.4, the right foot's sole raised by
// `rightFoot`. A chain of blends of radius 0.4 runs round its front's outer edge (two runs up the
// sides, the rounds, the run across) from one sole to the other.
struct Handle {
    TopoDS_Shape body;
    std::vector<TopoDS_Shape> blends;
    TopoDS_Face soles[2];  // left, right
};

Handle BlendedHandle(double rightFoot)
{
    const double width = 15.0, height = 3.7, foot = 1.2, round = 1.2, bend = 0.4;
    const double outerCut = 1 - M_SQRT1_2;
    // The profile in the plane y = 0, each arc by its ends and a point between.
    struct Piece {
        gp_Pnt from, to;
        bool arc;
        gp_Pnt middle;
    };
    const double top = height - foot;  // the underside of the arch
    const Piece pieces[] = {
        {{0, 0, 0}, {0, 0, height - round}, false, {}},
        {{0, 0, height - round},
         {round, 0, height},
         true,
         {round * outerCut, 0, height - round * outerCut}},
        {{round, 0, height}, {width - round, 0, height}, false, {}},
        {{width - round, 0, height},
         {width, 0, height - round},
         true,
         {width - round * outerCut, 0, height - round * outerCut}},
        {{width, 0, height - round}, {width, 0, rightFoot}, false, {}},
        {{width, 0, rightFoot}, {width - foot, 0, rightFoot}, false, {}},
        {{width - foot, 0, rightFoot}, {width - foot, 0, top - bend}, false, {}},
        {{width - foot, 0, top - bend},
         {width - foot - bend, 0, top},
         true,
         {width - foot - bend * outerCut, 0, top - bend * outerCut}},
        {{width - foot - bend, 0, top}, {foot + bend, 0, top}, false, {}},
        {{foot + bend, 0, top},
         {foot, 0, top - bend},
         true,
         {foot + bend * outerCut, 0, top - bend * outerCut}},
        {{foot, 0, top - bend}, {foot, 0, 0}, false, {}},
        {{foot, 0, 0}, {0, 0, 0}, false, {}},
    };
    BRepBuilderAPI_MakeWire wire;
    for (const Piece& piece : pieces) {
        if (piece.arc)
            wire.Add(BRepBuilderAPI_MakeEdge(
                         GC_MakeArcOfCircle(piece.from, piece.middle, piece.to).Value())
                         .Edge());
        else
            wire.Add(BRepBuilderAPI_MakeEdge(piece.from, piece.to).Edge());
    }
    const TopoDS_Shape arch =
        BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(wire.Wire()).Face(), gp_Vec(0, 1.2, 0))
            .Shape();
    // The blend runs on along the tangent edges of the front from the one on the left wall.
    const TopoDS_Face front = PlanarFace(arch, gp_Dir(0, -1, 0), gp_Pnt(0.5, 0, 0.5));
    const TopoDS_Face left = PlanarFace(arch, gp_Dir(-1, 0, 0), gp_Pnt(0, 0.6, 0.5));
    BRepFilletAPI_MakeFillet fillet(arch);
    for (const TopoDS_Edge& edge : SharedEdges(front, left))
        fillet.Add(0.4, edge);
    fillet.Build();
    Handle handle;
    if (!fillet.IsDone())
        return handle;
    handle.body = fillet.Shape();
    for (int e = 1; e <= fillet.NbEdges(1); ++e)
        for (TopTools_ListOfShape::Iterator f(fillet.Generated(fillet.Edge(1, e))); f.More();
             f.Next())
            handle.blends.push_back(f.Value());
    handle.soles[0] = PlanarFace(handle.body, gp_Dir(0, 0, -1), gp_Pnt(0.6, 0.6, 0));
    handle.soles[1] =
        PlanarFace(handle.body, gp_Dir(0, 0, -1), gp_Pnt(width - 0.6, 0.6, rightFoot));
    return handle;
}

// The images the healing's history gives the face in the healed shape.
std::vector<TopoDS_Shape> ImagesIn(const TopoDS_Shape& healed, const BRepTools_History& history,
                                   const TopoDS_Shape& face)
{
    std::vector<TopoDS_Shape> images;
    for (const TopoDS_Shape& image : ImagesOf(history, face))
        if (ContainsSubShape(healed, image))
            images.push_back(image);
    return images;
}

// A chain of blends running from one sole of a handle to the other: healing its gap grows both
// soles over it and fuses them where they overlap, when they lie on one plane, and its history
// then gives the right sole the left one's image, though the healed soles stay apart. That is
// known from the faces the chain meets before any healing, and only where the soles lie on one
// plane.
TEST(HealingJoinsFaces, KnownBeforeTheHealingFromTheFacesTheChainMeets)
{
    for (double raised : {0.0, 0.5}) {
        SCOPED_TRACE("right foot raised by " + std::to_string(raised));
        const Handle handle = BlendedHandle(raised);
        ASSERT_FALSE(handle.body.IsNull());
        ASSERT_EQ(handle.blends.size(), 5u);  // three runs and the two rounds between them
        ASSERT_FALSE(handle.soles[0].IsNull());
        ASSERT_FALSE(handle.soles[1].IsNull());
        const bool onOnePlane = raised == 0.0;
        EXPECT_EQ(HealingJoinsFaces(handle.body, handle.blends), onOnePlane);

        TopoDS_Shape healed;
        BRepTools_History history;
        Why detail;
        ASSERT_EQ(RemoveFacesByHealing(handle.body, handle.blends, healed, history, detail),
                  ErrorNone)
            << detail;
        const std::vector<TopoDS_Shape> left = ImagesIn(healed, history, handle.soles[0]);
        const std::vector<TopoDS_Shape> right = ImagesIn(healed, history, handle.soles[1]);
        ASSERT_EQ(left.size(), 1u);
        ASSERT_EQ(right.size(), 1u);
        EXPECT_EQ(right.front().IsSame(left.front()), onOnePlane);
    }
}

// A plate 10 long and 2 thick at its end, 5 deep, whose end is rounded over its whole thickness
// (the round is tangent to the top and the bottom) or only along its top edge by 0.5. A plate
// rounded whole may narrow away from its end, its top and bottom each sloping by `slope` (radians)
// toward the other: with no slope they never meet, with one they meet only behind the round,
// which turns more than half a turn.
struct PlateEnd {
    const char* name;
    bool fullRound;
    double slope;
};

TopoDS_Shape RoundedPlate(const PlateEnd& kind, TopoDS_Shape& round)
{
    TopoDS_Shape plate;
    if (kind.fullRound) {
        // The round about the axis x = 10, z = 0, of radius 1, touches the top and the bottom
        // where their normals point from the axis.
        const double s = std::sin(kind.slope), c = std::cos(kind.slope);
        const double half = c - (10.0 - s) * s / c;  // the half thickness at x = 0
        const gp_Pnt top(10.0 - s, 0, c), bottom(10.0 - s, 0, -c);
        BRepBuilderAPI_MakeWire wire;
        wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, -half), bottom).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(bottom, gp_Pnt(11, 0, 0), top).Value())
                     .Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(top, gp_Pnt(0, 0, half)).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, half), gp_Pnt(0, 0, -half)).Edge());
        plate = BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(wire.Wire()).Face(), gp_Vec(0, 5, 0))
                    .Shape();
    } else {
        const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, -1), 10, 5, 2).Shape();
        const TopoDS_Face top = PlanarFace(box, gp_Dir(0, 0, 1), gp_Pnt(5, 2.5, 1));
        const TopoDS_Face end = PlanarFace(box, gp_Dir(1, 0, 0), gp_Pnt(10, 2.5, 0));
        BRepFilletAPI_MakeFillet fillet(box);
        for (const TopoDS_Edge& edge : SharedEdges(top, end))
            fillet.Add(0.5, edge);
        fillet.Build();
        if (!fillet.IsDone())
            return TopoDS_Shape();
        plate = fillet.Shape();
    }
    for (TopExp_Explorer f(plate, TopAbs_FACE); f.More(); f.Next())
        if (BRepAdaptor_Surface(TopoDS::Face(f.Current())).GetType() == GeomAbs_Cylinder)
            round = f.Current();
    return plate;
}

class HealingLeavesABlendTest : public ::testing::TestWithParam<PlateEnd> {};
void PrintTo(const PlateEnd& c, std::ostream* os) { *os << c.name; }

// A round whose supports never meet past it leaves a gap that growing them cannot close: the
// healing gives it up, and the removal refuses it as the healing does before any healing is made.
// A round whose supports meet is healed over as before.
TEST_P(HealingLeavesABlendTest, KnownBeforeTheHealingWhereTheSupportsNeverMeet)
{
    const bool fullRound = GetParam().fullRound;
    TopoDS_Shape round;
    const TopoDS_Shape plate = RoundedPlate(GetParam(), round);
    ASSERT_FALSE(plate.IsNull());
    ASSERT_FALSE(round.IsNull());
    EXPECT_EQ(HealingLeavesABlend(plate, {round}), fullRound);

    TopoDS_Shape healed;
    BRepTools_History history;
    Why detail;
    const int healing = RemoveFacesByHealing(plate, {round}, healed, history, detail);
    EXPECT_EQ(healing == ErrorNone, !fullRound) << detail;

    // The removal a re-blend makes, with the local path declined, as it is for the full round.
    const int healings = hxr::test::HealingsMadeHere();
    TopoDS_Shape shape;
    Why why;
    const int removal = RemoveFaces(plate, {round}, shape, history, why, false);
    EXPECT_EQ(removal, healing);
    EXPECT_EQ(why, detail);
    EXPECT_EQ(hxr::test::HealingsMadeHere() - healings, fullRound ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(PlateEnds, HealingLeavesABlendTest,
                         ::testing::Values(PlateEnd{"full round", true, 0.0},
                                           PlateEnd{"full round, the plate narrowing", true, 0.05},
                                           PlateEnd{"edge blend", false, 0.0}));

// The edges of a body that say their faces meet smoothly.
std::vector<TopoDS_Edge> EdgesMarkedSmooth(const TopoDS_Shape& body)
{
    std::vector<TopoDS_Edge> marked;
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(body, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    for (int i = 1; i <= edgeFaces.Extent(); ++i) {
        const TopTools_ListOfShape& faces = edgeFaces(i);
        if (faces.Extent() == 2 &&
            BRep_Tool::Continuity(TopoDS::Edge(edgeFaces.FindKey(i)), TopoDS::Face(faces.First()),
                                  TopoDS::Face(faces.Last())) != GeomAbs_C0)
            marked.push_back(TopoDS::Edge(edgeFaces.FindKey(i)));
    }
    return marked;
}

// A copy of the body whose edges say nothing of how their faces meet, as a removal's own edges.
TopoDS_Shape WithoutSmoothMarks(const TopoDS_Shape& body)
{
    const TopoDS_Shape copy = BRepBuilderAPI_Copy(body).Shape();
    for (TopExp_Explorer e(copy, TopAbs_EDGE); e.More(); e.Next()) {
        BRep_ListOfCurveRepresentation& curves =
            Handle(BRep_TEdge)::DownCast(e.Current().TShape())->ChangeCurves();
        for (BRep_ListIteratorOfListOfCurveRepresentation it(curves); it.More();) {
            if (it.Value()->IsRegularity())
                curves.Remove(it);
            else
                it.Next();
        }
    }
    return copy;
}

// The full-round plate as a removal of blends might give it, with the edge where its side meets
// its top to be blended: at that edge's end by the round, the top meets the round smoothly, and
// every other edge at its ends is sharp. Of a body the removal made, that smooth edge is marked so,
// and nothing else (the bottom meets the round smoothly too, away from the blend); of the body the
// removal started from, nothing is. Blending the edge, whose chain runs on round the end across
// the smooth edge, gives the same blend, marked or not.
TEST(MarkSmoothEdges, MarksTheSmoothEdgesAtTheBlendsEndsAndBlendsAlike)
{
    TopoDS_Shape round;
    const TopoDS_Shape plate = RoundedPlate(PlateEnd{"full round", true, 0.0}, round);
    ASSERT_FALSE(round.IsNull());
    const TopoDS_Shape unmarked = WithoutSmoothMarks(plate);
    const TopoDS_Shape removed = WithoutSmoothMarks(plate);
    ASSERT_TRUE(EdgesMarkedSmooth(removed).empty());
    const auto sideAndTop = [](const TopoDS_Shape& body) {
        BlendInfo blend;
        blend.supports[0] = PlanarFace(body, gp_Dir(0, -1, 0), gp_Pnt(5, 0, 0));
        blend.supports[1] = PlanarFace(body, gp_Dir(0, 0, 1), gp_Pnt(5, 2.5, 1));
        return blend;
    };
    const BRepTools_History unchanged;

    const TopoDS_Shape original = WithoutSmoothMarks(plate);
    MarkSmoothEdges(original, original, unchanged, {sideAndTop(original)}, nullptr);
    EXPECT_TRUE(EdgesMarkedSmooth(original).empty());
    MarkSmoothEdges(plate, removed, unchanged, {sideAndTop(removed)}, nullptr);
    const std::vector<TopoDS_Edge> marked = EdgesMarkedSmooth(removed);
    ASSERT_EQ(marked.size(), 1u);
    TopoDS_Shape markedRound;
    for (TopExp_Explorer f(removed, TopAbs_FACE); f.More(); f.Next())
        if (BRepAdaptor_Surface(TopoDS::Face(f.Current())).GetType() == GeomAbs_Cylinder)
            markedRound = f.Current();
    const std::vector<TopoDS_Edge> topAndRound =
        SharedEdges(sideAndTop(removed).supports[1], markedRound);
    ASSERT_EQ(topAndRound.size(), 1u);
    EXPECT_TRUE(marked.front().IsSame(topAndRound.front()));

    const auto blended = [&](const TopoDS_Shape& body, int& chained) {
        const BlendInfo blend = sideAndTop(body);
        BRepFilletAPI_MakeFillet fillet(body);
        for (const TopoDS_Edge& edge : SharedEdges(blend.supports[0], blend.supports[1]))
            fillet.Add(0.3, edge);
        chained = fillet.NbContours() == 1 ? fillet.NbEdges(1) : 0;
        fillet.Build();
        return fillet.IsDone() ? fillet.Shape() : TopoDS_Shape();
    };
    int chainedBefore = 0, chainedAfter = 0;
    const TopoDS_Shape before = blended(unmarked, chainedBefore);
    const TopoDS_Shape after = blended(removed, chainedAfter);
    ASSERT_FALSE(before.IsNull());
    ASSERT_FALSE(after.IsNull());
    EXPECT_GT(chainedAfter, 1);
    EXPECT_EQ(chainedAfter, chainedBefore);
    EXPECT_TRUE(BRepCheck_Analyzer(after).IsValid());
    EXPECT_EQ(FacesOf(after).size(), FacesOf(before).size());
    EXPECT_DOUBLE_EQ(VolumeOf(after), VolumeOf(before));
}

}  // namespace
}  // namespace hxr::engine
