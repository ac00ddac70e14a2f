// Two interactions whose bodies lie in one kernel partition: a partition mark takes the whole
// partition back, the other interaction's bodies with it. What that does to the other
// interaction shows: its edits go back, and a reference whose body went is answered as lost.
#include "tests/toolkit/core/frame/ApiTestFixture.h"
#include "tests/toolkit/core/kernel/FaceAtPlane.h"

#include "api/debug/QelDebugApi.h"
#include "api/edits/QelDragOperationApi.h"
#include "api/edits/QelOperationControlApi.h"
#include "api/edits/QelSelectionApi.h"
#include "api/edits/QelSolverEditApi.h"
#include "api/model/QelMarkApi.h"
#include "api/model/QelReferenceApi.h"
#include "api/model/QelRelationApi.h"
#include "core/kernel/KernelFacade.h"

#include <set>

namespace QEL {
namespace testing {
namespace {

class SharedPartitionTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        Interaction::SetAllowMultipleInteractions(true);
        m_first = NewInteraction();
        m_second = NewInteraction();
        m_block = brennik::build::Block(10, 20, 30);
        CreateReference(m_first, FaceAt(m_block, 0, 0, 1, 30.0), 0, &m_result);
        ASSERT_EQ(m_result, ResultTypeOk);
    }
    // A mark of the first interaction: it covers the partition that every body here shares.
    int MarkFirst()
    {
        const int mark = CreateMark(m_first, &m_result);
        EXPECT_EQ(m_result, ResultTypeOk);
        return mark;
    }

    int m_first = 0;
    int m_second = 0;
    int m_block = 0;
    ResultType m_result = ResultTypeOk;
};

// The first interaction's roll-back, or its aborted drag, puts the second's blend back as it was
// at the first interaction's mark.
TEST_F(SharedPartitionTest, ARollBackInOneInteractionTakesBackTheOthersEdit)
{
    for (bool drag : {false, true}) {
        SCOPED_TRACE(drag ? "aborted drag" : "roll-back");
        const int blend = BlendFaceOf(brennik::build::BlockWithBlend(2.0));
        ASSERT_NE(blend, 0);
        int mark = 0;
        if (drag) {
            ClearSelections(m_first, &m_result);
            AddSelection(m_first,
                         CreateReference(m_first, FaceAt(m_block, 0, 0, 1, 30.0), 0, &m_result),
                         &m_result);
            double point[3] = {5, 10, 30}, up[3] = {0, 0, 1};
            OperationSetDragLinear(m_first, point, up, point, &m_result);
            ASSERT_TRUE(OperationConfigure(m_first, &m_result));
            OperationStart(m_first, &m_result);
            double to[3] = {5, 10, 31};
            OperationStepDragLinear(m_first, to, &m_result);
            ASSERT_EQ(OperationUpdate(m_first, &m_result), UpdateApplied);
        } else {
            mark = MarkFirst();
        }
        ASSERT_EQ(EditBlendRadius(m_second, Array<int>(1, &blend), 3.0, &m_result), UpdateApplied);
        double radius = 0.0;
        ASSERT_TRUE(IdentifyBlendFace(blend, 1e-6, true, &radius));
        EXPECT_NEAR(radius, 3.0, 1e-9);
        if (drag)
            OperationAbort(m_first, &m_result);
        else
            RollToMark(m_first, mark, &m_result);
        ASSERT_EQ(m_result, ResultTypeOk);
        ASSERT_TRUE(IdentifyBlendFace(blend, 1e-6, true, &radius));
        EXPECT_NEAR(radius, 2.0, 1e-9);
    }
}

// A body made after the first interaction's mark and used by the second goes with the
// roll-back: the second's reference names no entity, its relation holds nowhere, and its
// checkpoint is refused rather than journal references to nothing.
TEST_F(SharedPartitionTest, ABodyLostToTheOthersRollBackIsReportedCleanly)
{
    const int mark = MarkFirst();
    const int made = brennik::build::Block(10, 20, 30);
    const int top = CreateReference(m_second, FaceAt(made, 0, 0, 1, 30.0), 0, &m_result);
    const int bottom = CreateReference(m_second, FaceAt(made, 0, 0, -1, 0.0), 0, &m_result);
    const int ends[2] = {top, bottom};
    const int height =
        CreateRelation(m_second, RelationTypeDistance, Array<int>(2, ends), &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);
    OpenJournalFile();
    RollToMark(m_first, mark, &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);
    ASSERT_FALSE(IsEntity(made));

    EXPECT_EQ(ReferenceGetEntity(m_second, top, &m_result), 0);
    EXPECT_EQ(m_result, ResultTypeBadReference);
    EXPECT_FALSE(DebugCheckInteractionRelations(m_second, &m_result));
    EXPECT_EQ(m_result, ResultTypeBadReference);
    EXPECT_DOUBLE_EQ(RelationGetValue(m_second, height, &m_result), 30.0);
    EXPECT_EQ(m_result, ResultTypeOk);
    DebugJournalCheckpoint(m_second, "after the roll-back", false, &m_result);
    EXPECT_EQ(m_result, ResultTypeBadReference);
    // The first interaction lost nothing: its checkpoint is taken.
    DebugJournalCheckpoint(m_first, "first", false, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);

    const XMLTreeNode root = ReadJournal();
    int checkpoints = 0, snapshots = 0;
    for (const XMLTreeNode& record : Records(root)) {
        if (Attribute(record, "name") != "DebugJournalCheckpoint")
            continue;
        ++checkpoints;
        for (const XMLTreeNode& snapshot : Children(record, "Interaction")) {
            ++snapshots;
            for (const XMLTreeNode& reference : Children(snapshot, "Reference"))
                EXPECT_NE(Attribute(reference, "class"), "BQ_CLASS_null");
        }
    }
    EXPECT_EQ(checkpoints, 2);
    EXPECT_EQ(snapshots, 1);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
