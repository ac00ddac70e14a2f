// The face-change builder: which change each face gets (the first wins, a chain beats a solved
// change, shells bring their partners), how solved changes of curved faces become transforms
// or new surfaces, and the one add-on call it makes.

#include "tests/toolkit/model/transaction/ModelFixture.h"

#include "core/kernel/AddOnFacade.h"
#include "core/objects/SolutionChangeData.h"
#include "model/operations/ReblendChain.h"
#include "model/operations/ShellClusterData.h"
#include "model/transaction/FaceChangeBuilder.h"
#include "model/transaction/ReplaceOptions.h"

#include <brennik.h>
#include <hxr.h>
#include <hxr_test.h>

#include <cmath>

namespace QEL {
namespace testing {
namespace {

class FaceChangeBuilderTest : public ModelTest {
protected:
    // Builds the builder on first use and returns that same one afterwards, so every call in a
    // test adds to one set of records. It is wired to the fixture's solution, chains and clusters
    // by pointer, so chains added to m_chains before or after the first call are both visible to
    // it.
    FaceChangeBuilder& Builder()
    {
        if (!m_builder)
            m_builder = std::make_unique<FaceChangeBuilder>(m_interaction, true, &m_solution,
                                                            &m_chains, &m_clusters, 0);
        return *m_builder;
    }
    // The record the builder made for the face; null when the face has none.
    const HXR_FACE_change_s* RecordOf(int face)
    {
        const std::vector<HXR_FACE_change_s>& records = Builder().GetChangeRecords();
        const std::vector<int>& faces = Builder().GetFaces();
        // GetFaces and GetChangeIndices are read as parallel lists: the i-th listed face finds its
        // record at the i-th change index, not at position i of the records.
        for (size_t i = 0; i < faces.size(); ++i)
            if (faces[i] == face)
                return &records[static_cast<size_t>(Builder().GetChangeIndices()[i])];
        return nullptr;
    }
    // Only the mask and the two values are set; every other field, the transform included, keeps
    // the default of SolvedFaceChange.
    static SolvedFaceChange Solved(int mask, double first, double second = 0.0)
    {
        SolvedFaceChange change;
        change.m_mask = mask;
        change.m_firstValueChange = first;
        change.m_secondValueChange = second;
        return change;
    }
    // Only the radius output of GetStandardGeometry is asked for; null is passed for every output
    // not needed.
    static double Radius(int face)
    {
        double radius = 0.0;
        GetStandardGeometry(face, nullptr, nullptr, nullptr, nullptr, &radius, nullptr, nullptr);
        return radius;
    }

    // Receives the entity changes the fixture's builder records; the tests read them back with
    // FindEntityChange.
    SolutionChangeData m_solution;
    ReblendChainArray m_chains;
    ShellClusterDataArray m_clusters;
    // Empty until Builder() first runs.
    std::unique_ptr<FaceChangeBuilder> m_builder;
};

TEST_F(FaceChangeBuilderTest, FirstChangeOfAFaceWinsAndTheFaceIsListedOnce)
{
    // These surface options are never read, because the offset added first keeps the face.
    const HXR_FACE_change_surface_o_s merge{1, HXR_MERGE_no};
    Builder().AddOffsetChange(m_top, 1.5, nullptr);
    Builder().AddSurfaceChange(m_top, 0, true, &merge);
    // Like the surface change, this reblend is dropped, so the face is not listed as reblended
    // either.
    Builder().AddReblendChange(m_top, 3.0);
    ASSERT_EQ(Builder().GetFaces(), std::vector<int>{m_top});
    const HXR_FACE_change_s* record = RecordOf(m_top);
    EXPECT_EQ(record->change, HXR_CHANGE_offset);
    EXPECT_EQ(record->offset, 1.5);
    // The offset record carries an options block the builder filled itself: version 1 and
    // reference face 0, because null options were passed.
    const auto* block = static_cast<const HXR_FACE_change_offset_o_s*>(record->options);
    EXPECT_EQ(block->version, 1);
    EXPECT_EQ(block->reference_face, 0);
    EXPECT_TRUE(Builder().GetReblendedFaces().empty());
}

TEST_F(FaceChangeBuilderTest, ChainBeatsSolvedChangeAndReblendsEveryFaceWithTheNewRadius)
{
    const int body = brennik::build::BlockWithBlendChain(2.0);
    std::vector<int> blends;
    std::set<int> faces;
    GetBodyFaces(body, faces);
    // IdentifyBlendFace picks the three blend faces of the chain; the count is checked so that
    // blends[1] below is the middle one.
    for (int face : faces)
        if (IdentifyBlendFace(face, 1e-6, true, nullptr))
            blends.push_back(face);
    ASSERT_EQ(blends.size(), 3u);
    std::vector<int> added;
    m_chains.AddChain(ReblendChain(blends, 2.0), added);

    // A radius change of 0.5 on the middle blend alone pulls in the whole chain. Each of the three
    // faces gets a reblend at the chain radius plus the change, 2.0 + 0.5 = 2.5, instead of a
    // solved change of its own.
    Builder().AddSolverChanges({{blends[1], Solved(SolvedChangeRadius, 0.5)}});

    EXPECT_EQ(Builder().GetReblendedFaces(), blends);
    for (int blend : blends) {
        const HXR_FACE_change_s* record = RecordOf(blend);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->change, HXR_CHANGE_reblend);
        EXPECT_EQ(static_cast<const HXR_FACE_change_reblend_o_s*>(record->options)->radius, 2.5);
        // The solution records the reblend radius for every face of the chain, not only for the
        // face that was solved.
        ASSERT_NE(m_solution.FindEntityChange(blend), nullptr);
        EXPECT_EQ(m_solution.FindEntityChange(blend)->GetReblend(), 2.5);
    }
}

TEST_F(FaceChangeBuilderTest, ChainKeepingItsRadiusIsReblendedWithZero)
{
    const int body = brennik::build::BlockWithBlend(2.0);
    const int blend = FaceOfClass(body, KernelClassCylinder);
    std::vector<int> added;
    m_chains.AddChain(ReblendChain({blend}, 2.0), added);
    // A change of 1e-9 on a chain of radius 2.0 still gives a reblend record, but its radius is
    // 0.0 rather than 2.000000001.
    Builder().AddSolverChanges({{blend, Solved(SolvedChangeRadius, 1e-9)}});
    EXPECT_EQ(static_cast<const HXR_FACE_change_reblend_o_s*>(RecordOf(blend)->options)->radius,
              0.0);
}

TEST_F(FaceChangeBuilderTest, CylinderRadiusChangeIsAScaleAboutItsAxis)
{
    const int body = brennik::build::TurnedPart();
    const int cylinder = FaceOfClass(body, KernelClassCylinder);
    const double radius = Radius(cylinder);
    // The radius change becomes a transform that scales the cylinder about its axis rather than a
    // new surface.
    Builder().AddSolvedChange(cylinder, Solved(SolvedChangeRadius, 0.5));
    const HXR_FACE_change_s* record = RecordOf(cylinder);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->change, HXR_CHANGE_transform);
    BQ_TRANSF_sf_t scale;
    ASSERT_EQ(BQ_TRANSF_ask(record->transform, &scale), BQ_ERROR_no_errors);
    // An equal scale: every column of the linear part has the length of the radius ratio.
    const double ratio = std::sqrt(scale.matrix[0][0] * scale.matrix[0][0] +
                                   scale.matrix[1][0] * scale.matrix[1][0] +
                                   scale.matrix[2][0] * scale.matrix[2][0]);
    // The scale is the ratio of the new radius to the old. For example, a radius of 2 would give
    // (2 + 0.5) / 2 = 1.25.
    EXPECT_NEAR(ratio, (radius + 0.5) / radius, 1e-12);
    // The solution keeps the new radius itself, old plus 0.5, not the ratio.
    EXPECT_NEAR(m_solution.FindEntityChange(cylinder)->GetRadius(), radius + 0.5, 1e-12);
}

// A solved frame of a plane is handed on as the translation along its normal when it only
// differs from one by the solve's rounding (as a value edit's split between two faces leaves
// it), so the add-on can carry the face exactly; a real turn or slide and a translation (a drag's,
// as asked) are handed on as solved, and the application still reads the motion as solved.
TEST_F(FaceChangeBuilderTest, PlaneMovedWithinRoundingOfItsNormalIsHandedOnAnExactTranslation)
{
    const int body = brennik::build::TurnedPart();
    const int cylinder = FaceOfClass(body, KernelClassCylinder);
    // A turn about the x axis by `turn` and the translation (slide, slide, rise).
    const auto frame = [](double turn, double slide, double rise) {
        SolvedFaceChange change;
        change.m_mask = SolvedChangeTransform;
        change.m_transform[1][1] = std::cos(turn);
        change.m_transform[2][2] = std::cos(turn);
        change.m_transform[1][2] = -std::sin(turn);
        change.m_transform[2][1] = std::sin(turn);
        change.m_transform[0][3] = slide;
        change.m_transform[1][3] = slide;
        change.m_transform[2][3] = rise;
        return change;
    };
    // The exact flag marks the one case whose handed-on transform must be rebuilt as a pure
    // translation along the normal.
    struct Case {
        const char* what;
        int face;
        SolvedFaceChange change;
        bool exact;
    };
    // Only the first case has both a turn and a slide as small as rounding. The drag cases move by
    // a positive 0.0545 and stay as solved, even with a rounding-sized slide. The cylinder case
    // uses the same rounding frame but is not a plane, so it is not rebuilt either.
    const std::vector<Case> cases = {
        {"value edit's rounding", m_top, frame(1.4e-14, -4.7e-13, -0.0545), true},
        {"drag along the normal", m_top, frame(0.0, 0.0, 0.0545), false},
        {"drag a rounding off the normal", m_top, frame(0.0, 1e-13, 0.0545), false},
        {"real turn", m_top, frame(1e-6, 0.0, 0.0545), false},
        {"real slide", m_top, frame(0.0, 1e-3, 0.0545), false},
        {"cylinder", cylinder, frame(1.4e-14, -4.7e-13, -0.0545), false},
    };
    for (const Case& c : cases) {
        // Each case gets its own solution and a builder with no chains or clusters, so no case
        // sees another's records.
        SolutionChangeData solution;
        FaceChangeBuilder builder(m_interaction, true, &solution, nullptr, nullptr, 0);
        builder.AddSolvedChange(c.face, c.change);
        ASSERT_EQ(builder.GetChangeRecords().size(), 1u) << c.what;
        BQ_TRANSF_sf_t handed;
        ASSERT_EQ(BQ_TRANSF_ask(builder.GetChangeRecords()[0].transform, &handed),
                  BQ_ERROR_no_errors);
        // Where the case is not exact, the transform handed on must match the solved one to 1e-15.
        SolvedFaceChange expected = c.change;
        if (c.exact) {
            // The turn about the x axis raises the top's plane by turn * y where its origin is.
            Position origin;
            GetStandardGeometry(c.face, nullptr, nullptr, &origin, nullptr, nullptr, nullptr,
                                nullptr);
            // The exact rise is the solved rise plus the turn's lift at the origin. For example,
            // an origin at y = 10 would give -0.0545 + 1.4e-13.
            expected = frame(0.0, 0.0, -0.0545 + 1.4e-14 * origin.y);
        }
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(handed.matrix[i][j], expected.m_transform[i][j], 1e-15)
                    << c.what << " " << i << j;
        if (c.exact) {
            // Bit-exact: no turn, and nothing across the normal.
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_EQ(handed.matrix[i][j], i == j ? 1.0 : 0.0) << c.what;
            // The x and y translations, which carried the slide of -4.7e-13 in the exact case,
            // must be exactly zero.
            EXPECT_EQ(handed.matrix[0][3], 0.0);
            EXPECT_EQ(handed.matrix[1][3], 0.0);
        }
        // The solution still holds the transform as solved: [1][2] is the turn's negative sine and
        // [0][3] the slide, the two entries the exact hand-off drops.
        double read[4][4];
        solution.FindEntityChange(c.face)->GetTransform().Get4x4(read);
        EXPECT_NEAR(read[1][2], c.change.m_transform[1][2], 1e-15) << c.what;
        EXPECT_NEAR(read[0][3], c.change.m_transform[0][3], 1e-15) << c.what;
    }
}

// Which masks make a change on which surface: a plane takes only a pure transform, a cone
// only a half-angle change whose new angle is possible.
TEST_F(FaceChangeBuilderTest, MasksThatChangeNothingLeaveTheFaceUnhandled)
{
    const int body = brennik::build::TurnedPart();
    const int cone = FaceOfClass(body, KernelClassCone);
    double halfAngle = 0.0;
    GetStandardGeometry(cone, nullptr, nullptr, nullptr, nullptr, nullptr, &halfAngle, nullptr);
    struct Case {
        const char* what;
        int face;
        SolvedFaceChange change;
    };
    const std::vector<Case> cases = {
        {"plane, radius", m_top, Solved(SolvedChangeRadius, 1.0)},
        {"plane, transform and radius", m_top,
         Solved(SolvedChangeTransform | SolvedChangeRadius, 1.0)},
        {"cone, negative half angle", cone, Solved(SolvedChangeHalfAngle, -halfAngle - 0.1)},
        {"moved cone, half angle of a right angle", cone,
         Solved(SolvedChangeTransform | SolvedChangeHalfAngle, 1.5707963267948966 - halfAngle)},
        {"cone, radius", cone, Solved(SolvedChangeRadius, 1.0)},
    };
    for (const Case& c : cases) {
        // This builder is built with false and no solution. Each case leaves it with no listed
        // face.
        FaceChangeBuilder builder(m_interaction, false, nullptr, nullptr, nullptr, 0);
        builder.AddSolvedChange(c.face, c.change);
        EXPECT_TRUE(builder.GetFaces().empty()) << c.what;
    }
    // With the fixture's builder, the same negative change still reaches the solution as a half
    // angle of -0.1.
    Builder().AddSolvedChange(cone, Solved(SolvedChangeHalfAngle, -halfAngle - 0.1));
    EXPECT_NEAR(m_solution.FindEntityChange(cone)->GetHalfAngle(), -0.1, 1e-12);
}

TEST_F(FaceChangeBuilderTest, TorusAndConeChangesMakeNewSurfaces)
{
    const int body = brennik::build::TurnedPart();
    const int torus = FaceOfClass(body, KernelClassTorus);
    const int cone = FaceOfClass(body, KernelClassCone);
    BQ_TORUS_sf_t torusBefore;
    BQ_CONE_sf_t coneBefore;
    int surface = 0;
    bool sense = false;
    ASSERT_EQ(BQ_FACE_ask_oriented_surf(torus, &surface, &sense), BQ_ERROR_no_errors);
    ASSERT_EQ(BQ_TORUS_ask(surface, &torusBefore), BQ_ERROR_no_errors);
    ASSERT_EQ(BQ_FACE_ask_oriented_surf(cone, &surface, &sense), BQ_ERROR_no_errors);
    ASSERT_EQ(BQ_CONE_ask(surface, &coneBefore), BQ_ERROR_no_errors);

    // The two values go to the major radius (+0.25) and the minor radius (-0.125), in that order.
    Builder().AddSolvedChange(torus,
                              Solved(SolvedChangeRadius | SolvedChangeMinorRadius, 0.25, -0.125));
    Builder().AddSolvedChange(cone, Solved(SolvedChangeHalfAngle, 0.05));

    const HXR_FACE_change_s* torusRecord = RecordOf(torus);
    ASSERT_NE(torusRecord, nullptr);
    // A torus with changed radii gets a new surface rather than a transform.
    EXPECT_EQ(torusRecord->change, HXR_CHANGE_replace_surface);
    BQ_TORUS_sf_t torusAfter;
    ASSERT_EQ(BQ_TORUS_ask(torusRecord->surface, &torusAfter), BQ_ERROR_no_errors);
    EXPECT_NEAR(torusAfter.major_radius, torusBefore.major_radius + 0.25, 1e-12);
    EXPECT_NEAR(torusAfter.minor_radius, torusBefore.minor_radius - 0.125, 1e-12);
    // The new surface is made in the same partition as the face it replaces.
    EXPECT_EQ(GetEntityPartition(torusRecord->surface), GetEntityPartition(torus));

    const HXR_FACE_change_s* coneRecord = RecordOf(cone);
    ASSERT_NE(coneRecord, nullptr);
    BQ_CONE_sf_t coneAfter;
    ASSERT_EQ(BQ_CONE_ask(coneRecord->surface, &coneAfter), BQ_ERROR_no_errors);
    EXPECT_NEAR(coneAfter.half_angle, coneBefore.half_angle + 0.05, 1e-12);
    // The solution records the new minor radius, old minus 0.125.
    EXPECT_NEAR(m_solution.FindEntityChange(torus)->GetMinorRadius(),
                torusBefore.minor_radius - 0.125, 1e-12);
}

// The new cone and torus carry the face with the sense read from the old ones: the torus made
// again with its radii keeps the body, and the cone opened wider narrows the neck.
TEST_F(FaceChangeBuilderTest, TorusAndConeChangesApplyToTheTurnedPart)
{
    const int body = brennik::build::TurnedPart();
    const double volume = brennik::build::Volume(body);
    const int torus = FaceOfClass(body, KernelClassTorus);
    // Both radius bits are set with zero changes, so the torus is made again with its own radii.
    // The unchanged volume to 1e-6 shows the new surface carries the face the same way round.
    Builder().AddSolvedChange(torus,
                              Solved(SolvedChangeRadius | SolvedChangeMinorRadius, 0.0, 0.0));
    // Apply returns 0 on success.
    ASSERT_EQ(Builder().Apply(nullptr), 0);
    EXPECT_NEAR(brennik::build::Volume(body), volume, 1e-6);

    // A fresh builder carries only the cone change. Opening the cone by 0.05 must take more than
    // 1.0 off the volume.
    FaceChangeBuilder cone(m_interaction, false, nullptr, nullptr, nullptr, 0);
    cone.AddSolvedChange(FaceOfClass(body, KernelClassCone), Solved(SolvedChangeHalfAngle, 0.05));
    ASSERT_EQ(cone.Apply(nullptr), 0);
    EXPECT_LT(brennik::build::Volume(body), volume - 1.0);
}

TEST_F(FaceChangeBuilderTest, ReplacingOneShellSideOffsetsTheOtherByMinusTheThickness)
{
    const int box = brennik::build::ThinWalledBox(1.0);
    std::vector<int> side;
    std::vector<int> partners;
    double thickness = 0.0;
    int face = 0;
    std::set<int> faces;
    GetBodyFaces(box, faces);
    // FindShellCluster fills in the face's side, its partner faces and the wall thickness. The
    // loop stops at the first face that has partners.
    for (int f : faces)
        if (FindShellCluster(f, &side, &partners, &thickness) && !partners.empty()) {
            face = f;
            break;
        }
    // A face of 0 means no face in the box had shell partners.
    ASSERT_NE(face, 0);
    int surface = 0;
    ASSERT_EQ(BQ_FACE_ask_surf(face, &surface), BQ_ERROR_no_errors);
    ReplaceOptions options(nullptr);
    options.SetMaintainShell(true);

    // The face is replaced by its own surface with shell upkeep on. Each partner that is not
    // listed gets an offset of minus the thickness, measured from the first face of the replaced
    // side.
    Builder().AddReplaceFacesChanges({face}, {surface}, {1}, &options);

    EXPECT_EQ(RecordOf(face)->change, HXR_CHANGE_replace_surface);
    for (int partner : partners) {
        const HXR_FACE_change_s* record = RecordOf(partner);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->change, HXR_CHANGE_offset);
        EXPECT_NEAR(record->offset, -thickness, 1e-12);
        EXPECT_EQ(static_cast<const HXR_FACE_change_offset_o_s*>(record->options)->reference_face,
                  side.front());
    }

    // Both sides listed: each keeps its own change and no cluster is known.
    ShellClusterDataArray clusters;
    ReblendChainArray chains;
    // This builder has its own empty chains and clusters. With both sides listed, each keeps its
    // replace change, no cluster is recorded, and the faces come back in the order given.
    FaceChangeBuilder both(m_interaction, false, nullptr, &chains, &clusters, 0);
    std::vector<int> listed = {face, partners.front()};
    both.AddReplaceFacesChanges(listed, {surface, surface}, {1, 1}, &options);
    EXPECT_EQ(clusters.GetFaceCount(), 0);
    EXPECT_EQ(both.GetFaces(), listed);
}

TEST_F(FaceChangeBuilderTest, ApplyMakesOneCallAndAnEmptyBuilderNone)
{
    FaceChangeBuilder empty(m_interaction, false, nullptr, nullptr, nullptr, 0);
    // Reads the time of the last face-change call, to show whether Apply made one.
    const double before = GetLastFaceChangeTime();
    // With nothing to apply, Apply returns 0 without calling the add-on, so the time stays the
    // same.
    EXPECT_EQ(empty.Apply(nullptr), 0);
    EXPECT_EQ(GetLastFaceChangeTime(), before);

    // The face FaceAt finds with 10 is offset by 2.0; afterwards FaceAt finds a face with 12 in
    // its place.
    const int moved = FaceAt(m_block, 1, 0, 0, 10);
    Builder().AddOffsetChange(moved, 2.0, nullptr);
    ASSERT_EQ(Builder().Apply(nullptr), 0);
    EXPECT_GE(GetLastFaceChangeTime(), 0.0);
    EXPECT_NE(FaceAt(m_block, 1, 0, 0, 12), 0);
}

TEST_F(FaceChangeBuilderTest, FailedApplyLeavesTheBodyAsItWas)
{
    int witness = 0;
    // A copy of the block taken before Apply, used as a witness that the body is unchanged after
    // the failure.
    ASSERT_EQ(BQ_ENTITY_copy(m_block, &witness), BQ_ERROR_no_errors);
    Builder().AddOffsetChange(FaceAt(m_block, 1, 0, 0, 10), 2.0, nullptr);
    // Makes the next HXR_FACE_change call fail, so that Apply's error path runs.
    hxr::test::FailNextCall("HXR_FACE_change", HXR_ERROR_algorithm_failed);
    EXPECT_EQ(Builder().Apply(nullptr), HXR_ERROR_algorithm_failed);
    EXPECT_TRUE(BodiesEqual(m_block, witness));
    // A failed Apply leaves no tracking data behind.
    EXPECT_EQ(CountTrackingData(), 0u);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
