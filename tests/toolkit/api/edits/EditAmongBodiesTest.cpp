// An edit solves only what is joined to what it moves: blocks beside the edited one, held by
// relations of their own, change nothing of its result and stay out of its Solver, while every
// relation of the edited body goes in.
#include "BlockDragFixture.h"
#include "tests/toolkit/core/kernel/FaceAtPlane.h"

#include "api/edits/QelSolverEditApi.h"
#include "api/model/QelInstanceApi.h"
#include "core/kernel/KernelFacade.h"
#include "solver/Solver.h"
#include "update/pass/UpdateManager.h"

#include <set>

namespace QEL {
namespace testing {
namespace {

enum class Edit { LinearDrag, DistanceValue, BlendRadius };

// What an edit leaves: its status and result, where every plane of the held block lies, its
// distance's value, the blend's radius and both volumes.
struct Outcome {
    UpdateStatus status = UpdateUnknown;
    ResultType result = ResultTypeOk;
    std::vector<double> planes;
    double distance = 0.0;
    double radius = 0.0;
    double volume = 0.0;
    double blendedVolume = 0.0;
};

class EditAmongBodiesTest : public BlockDragTest {
protected:
    void SetUp() override
    {
        BlockDragTest::SetUp();
        std::set<int> faces;
        m_blended = brennik::build::BlockWithBlend(2.0);
        GetBodyFaces(m_blended, faces);
        for (int face : faces)
            if (IdentifyBlendFace(face, 1e-6, true, nullptr))
                m_blend = face;
        ASSERT_NE(m_blend, 0);
    }

    // A reference on the block's top (z 30) or bottom (z 0).
    int BlockReference(int block, bool top)
    {
        return CreateReference(m_tag,
                               top ? QEL::testing::FaceAt(block, 0, 0, 1, 30.0)
                                   : QEL::testing::FaceAt(block, 0, 0, -1, 0.0),
                               0, &m_result);
    }
    // A block whose top is held at its height above its fixed bottom; the height's relation,
    // and the block through `body` when given.
    int AddHeldBlock(int* body = nullptr)
    {
        const int block = brennik::build::Block(10, 20, 30);
        if (body)
            *body = block;
        const int top = BlockReference(block, true), bottom = BlockReference(block, false);
        const int height = Relate(RelationTypeDistance, top, bottom);
        Relate(RelationTypeParallel, top, bottom);
        const int fixed[1] = {bottom};
        CreateRelation(m_tag, RelationTypeFixed, Array<int>(1, fixed), &m_result);
        return height;
    }
    // Whether the present edit's Solver holds the relation.
    bool IsSolved(int relation) const
    {
        Interaction* interaction = TagManager::FindInteractionFromTag(m_tag);
        const Solver* solver = interaction->GetUpdateManager()->GetSolver();
        return solver && solver->GetRelationBonds(
                             interaction->GetTagManager()->FindRelationFromTag(relation));
    }
    Outcome Run(Edit edit)
    {
        Outcome out;
        switch (edit) {
            case Edit::LinearDrag:
                StartLinearDrag();
                out.status = StepTo(33.0);
                out.result = m_result;
                DragLinearEnd(m_tag, &m_result);
                break;
            case Edit::DistanceValue:
                DragRelationValueStart(m_tag, m_distance, &m_result);
                out.status = DragRelationValue(m_tag, 35.0, &m_result);
                out.result = m_result;
                DragRelationValueEnd(m_tag, &m_result);
                break;
            case Edit::BlendRadius: {
                Array<int> blends(1, &m_blend);
                out.status = EditBlendRadius(m_tag, blends, 3.0, &m_result);
                out.result = m_result;
                break;
            }
        }
        std::set<int> faces;
        GetBodyFaces(m_block, faces);
        for (int face : faces)
            for (int axis = 0; axis < 3; ++axis)
                if (!std::isnan(PlaneCoordinate(face, axis)))
                    out.planes.push_back(PlaneCoordinate(face, axis));
        out.distance = RelationGetValue(m_tag, m_distance, &m_result);
        IdentifyBlendFace(m_blend, 1e-6, true, &out.radius);
        out.volume = Volume();
        BQ_BODY_ask_volume(m_blended, &out.blendedVolume);
        return out;
    }

    int m_blended = 0;
    int m_blend = 0;
};

void ExpectSame(const Outcome& got, const Outcome& alone)
{
    EXPECT_EQ(got.status, alone.status);
    EXPECT_EQ(got.result, alone.result);
    ASSERT_EQ(got.planes.size(), alone.planes.size());
    for (size_t i = 0; i < got.planes.size(); ++i)
        EXPECT_NEAR(got.planes[i], alone.planes[i], 1e-9) << "plane " << i;
    EXPECT_NEAR(got.distance, alone.distance, 1e-9);
    EXPECT_NEAR(got.radius, alone.radius, 1e-9);
    EXPECT_NEAR(got.volume, alone.volume, 1e-6);
    EXPECT_NEAR(got.blendedVolume, alone.blendedVolume, 1e-6);
}

// Each edit runs on a fresh model alone, then on a fresh model beside three held blocks.
struct Case {
    const char* what;
    Edit edit;
    UpdateStatus status;
};

class EditAmongBodiesCases : public EditAmongBodiesTest,
                             public ::testing::WithParamInterface<Case> {};

TEST_P(EditAmongBodiesCases, TheResultIsTheSameBesideBlocksHeldOnTheirOwn)
{
    const Outcome alone = Run(GetParam().edit);
    EXPECT_EQ(alone.status, GetParam().status);
    TearDown();
    SetUp();
    for (int i = 0; i < 3; ++i)
        AddHeldBlock();
    ExpectSame(Run(GetParam().edit), alone);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, EditAmongBodiesCases,
    ::testing::Values(Case{"LinearDrag", Edit::LinearDrag, UpdateApplied},
                      Case{"DistanceValue", Edit::DistanceValue, UpdateApplied},
                      Case{"BlendRadius", Edit::BlendRadius, UpdateApplied}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

// A relation on the dragged block that shares no entity with what the drag moves still goes
// into the drag's Solver, through the body; a block held on its own stays out.
TEST_F(EditAmongBodiesTest, ADragSolvesTheRelationsOfItsBodyAndNoOthers)
{
    const int sides =
        Relate(RelationTypeDistance, CreateReference(m_tag, FaceAt(0, 0.0), 0, &m_result),
               CreateReference(m_tag, FaceAt(0, 10.0), 0, &m_result));
    ASSERT_NE(sides, 0);
    const int unrelated = AddHeldBlock();
    StartLinearDrag();
    ASSERT_EQ(StepTo(33.0), UpdateApplied);
    EXPECT_TRUE(IsSolved(sides));
    EXPECT_TRUE(IsSolved(m_distance));
    EXPECT_FALSE(IsSolved(unrelated));
    DragLinearEnd(m_tag, &m_result);
}

// Relations between placed instances join the dragged block to a second block, and the second
// to a third: the drag reaches across both, so their held relations go into its Solver, while a
// block joined to none stays out.
TEST_F(EditAmongBodiesTest, ADragReachesTheRelationsOfBlocksJoinedThroughInstances)
{
    const int unrelated = AddHeldBlock();
    int blocks[3] = {m_block, 0, 0};
    const int heights[2] = {AddHeldBlock(&blocks[1]), AddHeldBlock(&blocks[2])};
    int placed[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i)
        placed[i] = CreateInstance(m_tag, blocks[i], nullptr, &m_result);
    const auto placedFace = [this, &blocks, &placed](int i, bool top) {
        const int face = top ? QEL::testing::FaceAt(blocks[i], 0, 0, 1, 30.0)
                             : QEL::testing::FaceAt(blocks[i], 0, 0, -1, 0.0);
        return CreateReference(m_tag, face, placed[i], &m_result);
    };
    ASSERT_NE(Relate(RelationTypeParallel, placedFace(0, true), placedFace(1, true)), 0);
    ASSERT_NE(Relate(RelationTypeParallel, placedFace(1, false), placedFace(2, false)), 0);
    StartLinearDrag();
    ASSERT_EQ(StepTo(33.0), UpdateApplied);
    for (int height : heights)
        EXPECT_TRUE(IsSolved(height));
    EXPECT_FALSE(IsSolved(unrelated));
    DragLinearEnd(m_tag, &m_result);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
