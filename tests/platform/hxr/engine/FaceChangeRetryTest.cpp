// A change beside blends that came off locally and then failed is tried again on the body healed
// over wherever the healing could come out otherwise. A refusal at a vertex whose faces and edges
// the local removal left as they were is taken as it stands, with no healing; a healing that would
// join faces beside the blends is still made there, and the change refused for the join. So is a
// face the removal left whole coming out of the change in pieces, joins or not.
// A refusal names each way of the change tried; one handed back from an earlier step of a drag is
// marked as such.
#include "engine/BlendOps.h"
#include "engine/DragSteps.h"
#include "engine/FaceChange.h"
#include "engine/ShapeChecks.h"
#include "fixtures/EngineFixtures.h"
#include "hxr_test.h"
#include "tests/platform/hxr/engine/SampleSolids.h"

#include <BRepAdaptor_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Trsf.hxx>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace hxr::engine {
namespace {

// The offset of a plane by `step` with every blend along its edges made again, as a drag asks.
std::vector<FaceChange> OffsetBesideBlends(const TopoDS_Shape& body, const TopoDS_Shape& face,
                                           double step)
{
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndUniqueAncestors(body, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    std::vector<FaceChange> changes(1);
    changes[0].face = face;
    changes[0].distance = step;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
        for (TopTools_ListOfShape::Iterator n(edgeFaces.FindFromKey(e.Current())); n.More();
             n.Next()) {
            BlendInfo info;
            Why why;
            const bool listed = std::any_of(changes.begin(), changes.end(), [&](const auto& c) {
                return c.face.IsSame(n.Value());
            });
            if (listed || !IdentifyBlend(body, n.Value(), {}, info, why))
                continue;
            FaceChange reblend;
            reblend.face = n.Value();
            reblend.kind = FaceChangeKind::FaceChangeReblend;
            changes.push_back(reblend);
        }
    }
    return changes;
}

// A nut's blends come off locally beside its planes, and the move then fails at a vertex; healing
// the body over instead joins the two halves of a cone beside them, which is why the move is
// refused, and that healing is made to find it.
TEST(FaceChangeRetry, AHealingThatWouldJoinFacesIsStillMadeAndRefusesTheMove)
{
    const TopoDS_Shape body = SampleSolid("Pump_Nut.brep", 0);
    ASSERT_FALSE(body.IsNull());
    const double step = 1e-2 * SmallestExtent(body);
    int refused = 0;
    for (TopExp_Explorer f(body, TopAbs_FACE); f.More(); f.Next()) {
        if (BRepAdaptor_Surface(TopoDS::Face(f.Current()), false).GetType() != GeomAbs_Plane)
            continue;
        const std::vector<FaceChange> changes = OffsetBesideBlends(body, f.Current(), step);
        if (changes.size() == 1)
            continue;
        const int healings = hxr::test::HealingsMadeHere();
        const Result result = ChangeFaces(body, changes);
        ASSERT_FALSE(result.ok);
        EXPECT_EQ(result.error, ErrorTopologyChangeNeeded);
        EXPECT_TRUE(Holds(result.why, Reason::ReasonJoinedBesideBlends)) << result.why;
        EXPECT_EQ(hxr::test::HealingsMadeHere() - healings, 1);
        ++refused;
    }
    EXPECT_GE(refused, 1);
}

// Faces of a sink moved with the blends beside them made again (its top raised; a wall moved, with
// the faces its relations hold): the blends come off locally, the sliver under a post that
// overhangs the rim among them, and a blend made again runs under the post, which cuts it in
// pieces. Healing the body over closes the same gap by the same surfaces (or joins faces beside
// the blends, or fails), so the change is refused as it stands, with no healing made.
TEST(FaceChangeRetry, ABlendMadeAgainInPiecesBesideALocalRemovalRefusesWithoutHealing)
{
    const TopoDS_Shape body = SampleSolid("MODERN_Sink_1.brep", 0);
    ASSERT_FALSE(body.IsNull());
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(body, TopAbs_FACE, faces);
    ASSERT_EQ(faces.Extent(), 144);
    // The faces moved, a face offset from the first of them, and the blends made again.
    const struct {
        gp_Vec motion;
        std::vector<int> moved;
        std::vector<std::pair<int, double>> offsetFromFirst;
        std::vector<int> reblended;
    } cases[] = {
        {{0.0, 0.0, 0.288462}, {1}, {{92, -2.0}}, {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                                   14, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                                   27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38}},
        {{0.0, 0.288462, 0.0},
         {52, 116},
         {{47, -4.0}},
         {57,  14, 16, 19, 17, 21, 18, 22, 20, 60, 117, 134, 135, 136, 141, 137, 140, 138, 139,
          118, 45, 88, 90, 86, 91, 84, 89, 85, 87, 10,  8,   12,  6,   13,  7,   11,  9,   49}},
    };
    for (const auto& c : cases) {
        std::vector<FaceChange> changes;
        for (const int number : c.moved) {
            FaceChange move;
            move.face = faces(number);
            move.kind = FaceChangeKind::FaceChangeTransform;
            move.motion.SetTranslation(c.motion);
            changes.push_back(move);
        }
        for (const auto& [number, distance] : c.offsetFromFirst) {
            FaceChange offset;
            offset.face = faces(number);
            offset.kind = FaceChangeKind::FaceChangeOffset;
            offset.distance = distance;
            offset.referenceFace = faces(c.moved.front());
            changes.push_back(offset);
        }
        for (const int number : c.reblended) {
            FaceChange reblend;
            reblend.face = faces(number);
            reblend.kind = FaceChangeKind::FaceChangeReblend;
            changes.push_back(reblend);
        }
        const int healings = hxr::test::HealingsMadeHere();
        const Result result = ChangeFaces(body, changes);
        ASSERT_FALSE(result.ok);
        EXPECT_EQ(result.error, ErrorTopologyChangeNeeded);
        EXPECT_TRUE(Holds(result.why, Reason::ReasonChangedFaceNotOneFace)) << result.why;
        EXPECT_EQ(hxr::test::HealingsMadeHere() - healings, 0);
    }
}

// A block's top moved down nearly through it with its blend made again: the blend cannot be made
// there, and carrying it with the top by the motion or by the offset fails too. The refusal keeps
// the code of the change as asked and names each way tried with its own reason, in the plan's
// order; a way that had nothing to try (no wall's other side to move with the top) is not named.
TEST(FaceChangeRetry, ARefusalNamesEachWayTriedWithItsReason)
{
    const TopoDS_Shape body = fixtures::BlendedBlock(2.0);
    const TopoDS_Face top = fixtures::PlanarFace(body, gp_Dir(0, 0, 1), gp_Pnt(5, 5, 10));
    const TopoDS_Shape blend = fixtures::CurvedFaces(body).front();
    const Result result = ChangeFaces(
        body, {fixtures::Move(top, fixtures::Translation(0, 0, -9)), fixtures::Reblend(blend, 0)});
    ASSERT_FALSE(result.ok);
    EXPECT_EQ(result.error, ErrorAlgorithmFailed);
    EXPECT_FALSE(result.replayed);
    ASSERT_EQ(result.why.reason, Reason::ReasonWaysTried);
    std::vector<Reason> ways;
    for (size_t i = 1; i < result.why.causes.size(); ++i) {
        const Why& way = result.why.causes[i];
        ways.push_back(way.reason);
        ASSERT_EQ(way.causes.size(), 1u) << result.detail;
        EXPECT_FALSE(way.causes.front().Text().empty()) << result.detail;
    }
    EXPECT_EQ(ways,
              (std::vector<Reason>{Reason::ReasonTriedAsAsked, Reason::ReasonTriedCarriedByMotion,
                                   Reason::ReasonTriedCarriedByOffset}))
        << result.detail;
    // The reason that stands comes first, as the change as asked gave it.
    EXPECT_EQ(result.detail.rfind(result.why.causes[1].causes.front().Text() + "; ways tried: ", 0),
              0u)
        << result.detail;
    EXPECT_EQ(result.detail, result.why.Text());
}

// A drag's step that makes a blend of a body again where the face named is no blend is refused
// before any face is changed; the drag keeps that refusal, and its later steps that make the same
// blends of the same body hand it back marked as replayed, whatever their distance. A change that
// is no step of that drag (another drag, none at all) makes the change again.
TEST(FaceChangeRetry, ARefusalHandedBackFromAnEarlierStepIsMarkedReplayed)
{
    const TopoDS_Shape body = fixtures::BlendedBlock(2.0);
    const TopoDS_Face top = fixtures::PlanarFace(body, gp_Dir(0, 0, 1), gp_Pnt(5, 5, 10));
    const TopoDS_Face back = fixtures::PlanarFace(body, gp_Dir(0, 1, 0), gp_Pnt(5, 10, 5));
    const auto step = [&](double dz) {
        return std::vector<FaceChange>{fixtures::Move(top, fixtures::Translation(0, 0, dz)),
                                       fixtures::Reblend(back, 0)};
    };
    DragSteps drag;
    const Result first = ChangeFaces(body, step(-12), nullptr, &drag);
    ASSERT_FALSE(first.ok);
    EXPECT_EQ(first.error, ErrorNotABlend);
    EXPECT_FALSE(first.replayed);
    ASSERT_TRUE(Holds(first.why, Reason::ReasonTriedAsAsked)) << first.detail;

    const Result later = ChangeFaces(body, step(-11), nullptr, &drag);
    ASSERT_FALSE(later.ok);
    EXPECT_TRUE(later.replayed);
    EXPECT_EQ(later.error, first.error);
    EXPECT_TRUE(Holds(later.why, Reason::ReasonTriedAsAskedEarlier)) << later.detail;
    EXPECT_FALSE(Holds(later.why, Reason::ReasonTriedAsAsked)) << later.detail;
    EXPECT_TRUE(later.stoppedAt.IsSame(first.stoppedAt));

    DragSteps other;
    for (DragSteps* none : {&other, static_cast<DragSteps*>(nullptr)}) {
        const Result fresh = ChangeFaces(body, step(-11), nullptr, none);
        EXPECT_FALSE(fresh.replayed);
        EXPECT_EQ(fresh.error, later.error);
        EXPECT_TRUE(Holds(fresh.why, Reason::ReasonTriedAsAsked)) << fresh.detail;
    }
}

}  // namespace
}  // namespace hxr::engine
