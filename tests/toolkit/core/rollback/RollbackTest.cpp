// Marks: undo and redo of objects, options and kernel bodies.
#include "tests/toolkit/core/objects/InteractionFixture.h"

#include <brennik.h>
#include "core/kernel/KernelFacade.h"

#include <algorithm>

namespace QEL {
namespace testing {
namespace {

// Adds to InteractionTest a vertex of m_block, whose x coordinate tells whether a kernel move of
// the block is in force or has been undone.
class RollbackTest : public InteractionTest {
protected:
    // Moves the block in the kernel by dx along x, handing its partition over first.
    void MoveBlock(double dx)
    {
        // The partition is handed over before the kernel change so that the interaction records it
        // against the current mark; the tests then expect RollToMark to restore the vertex.
        m_interaction->PrepareBodyForChange(m_block);
        // Row-major 4x4 matrix: identity rotation with dx in the last column of the first row, so
        // for dx = 5 a point (x, y, z) goes to (x + 5, y, z).
        BQ_TRANSF_sf_t sf = {{{1, 0, 0, dx}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        int transform = 0;
        // ASSERT in a void helper returns only from MoveBlock, not from the calling test, which
        // then goes on with the block unmoved.
        ASSERT_EQ(BQ_TRANSF_create(&sf, &transform), BQ_ERROR_no_errors);
        const BQ_BODY_transform_o_t options = {1, false, false};
        TransformBody(m_block, transform, 1e-8, &options);
    }
    // Every move here is along x only, so this one coordinate is enough to tell a moved block from
    // an unmoved one.
    double VertexX()
    {
        Position position;
        EXPECT_TRUE(GetVertexPosition(&m_vertex, &position));
        return position.x;
    }
    void SetUp() override
    {
        // The base SetUp runs first because m_block must exist before FirstVertex can look up its
        // vertex.
        InteractionTest::SetUp();
        m_vertex = FirstVertex(m_block);
    }

    // Zero until SetUp fills it with the block's first vertex.
    int m_vertex = 0;
};

// Four marks are taken. m0 is empty, m1 has one instance, m2 follows a move, a transform and an
// option change, and m3 follows replacing a with b. The visits go 0, 3, 1, 2, so rolling both back
// and forward across several marks is checked.
TEST_F(RollbackTest, RollBackAndForwardAcrossThreeMarksRestoresInstancesOptionsAndBodies)
{
    const double x0 = VertexX();
    const int m0 = m_interaction->CreateMark();
    Instance* a = PlaceBlock();
    const int m1 = m_interaction->CreateMark();
    a->SetXform(Translation(1.0, 2.0, 3.0));
    m_interaction->SetExactDragging(false);
    MoveBlock(5.0);
    const int m2 = m_interaction->CreateMark();
    const int second = brennik::build::Block(1.0, 1.0, 1.0);
    // a is destroyed after m2 but later comes back by rolling to m2. The pointer stays usable
    // because the history still holds the object.
    a->Destroy();
    Instance* b = Instance::Create(m_interaction, second, nullptr);
    m_interaction->SetModellingTolerance(1e-5);
    const int m3 = m_interaction->CreateMark();
    // m0 to m3; each CreateMark adds one mark.
    ASSERT_EQ(m_interaction->GetMarkCount(), 4);

    m_interaction->RollToMark(m0);
    EXPECT_EQ(m_interaction->GetInstanceCount(), 0);
    // SetExactDragging(false) ran only after m1, so at m0 (and m1) the option reads back true.
    EXPECT_TRUE(m_interaction->GetExactDragging());
    EXPECT_DOUBLE_EQ(VertexX(), x0);

    m_interaction->RollToMark(m3);
    ASSERT_EQ(m_interaction->GetInstanceCount(), 1);
    EXPECT_EQ(m_interaction->GetInstance(0), b);
    EXPECT_FALSE(m_interaction->GetExactDragging());
    EXPECT_EQ(m_interaction->GetModellingTolerance(), 1e-5);
    EXPECT_DOUBLE_EQ(VertexX(), x0 + 5.0);
    // At m3, a's tag no longer resolves. a is still dereferenced here, which relies on the history
    // keeping the object alive.
    EXPECT_EQ(m_interaction->GetTagManager()->FindInstanceFromTag(a->GetTag()), nullptr);

    m_interaction->RollToMark(m1);
    ASSERT_EQ(m_interaction->GetInstanceCount(), 1);
    // The same object a comes back, not a new one. Its xform is identity because the translation
    // was set only after m1.
    EXPECT_EQ(m_interaction->GetInstance(0), a);
    EXPECT_TRUE(a->GetXform().IsIdentity());
    EXPECT_TRUE(m_interaction->GetExactDragging());
    // 1e-6 is expected as the tolerance in force before SetModellingTolerance(1e-5), restored by
    // the roll to m1.
    EXPECT_EQ(m_interaction->GetModellingTolerance(), 1e-6);
    EXPECT_DOUBLE_EQ(VertexX(), x0);

    m_interaction->RollToMark(m2);
    ASSERT_EQ(m_interaction->GetInstanceCount(), 1);
    EXPECT_TRUE(a->GetXform().IsEqual(Translation(1.0, 2.0, 3.0)));
    EXPECT_EQ(m_interaction->GetTagManager()->FindInstanceFromTag(a->GetTag()), a);
    // b was created after m2, so at m2 its tag resolves to nothing.
    EXPECT_EQ(m_interaction->GetTagManager()->FindInstanceFromTag(b->GetTag()), nullptr);
    EXPECT_DOUBLE_EQ(VertexX(), x0 + 5.0);
    bool atMark = false;
    // GetCurrentMark returns the mark's tag and sets atMark through the reference. Right after a
    // roll with no later change it is true.
    EXPECT_EQ(m_interaction->GetCurrentMark(atMark), m2);
    EXPECT_TRUE(atMark);
}

TEST_F(RollbackTest, EntitiesPreparedForChangeAreSeenAndTheirBodiesRollBack)
{
    const double x0 = VertexX();
    const int mark = m_interaction->CreateMark();
    // The list holds a face of the block and a 0 entry. The face's owning body becomes seen, while
    // 0 marks no body, as the next two checks show.
    m_interaction->PrepareEntitiesForChange({FirstFace(m_block), 0});
    EXPECT_TRUE(m_interaction->IsSeenBody(m_block));
    EXPECT_FALSE(m_interaction->IsSeenBody(0));
    // The block's partition is recorded exactly once in the first-touch map.
    EXPECT_EQ(m_interaction->GetRollbackManager()->GetFirstTouchMarks().count(
                  GetEntityPartition(m_block)),
              1u);
    MoveBlock(2.0);
    EXPECT_DOUBLE_EQ(VertexX(), x0 + 2.0);

    m_interaction->RollToMark(mark);
    EXPECT_DOUBLE_EQ(VertexX(), x0);
    // Rolling back to the mark taken before the preparation clears the seen state again.
    EXPECT_FALSE(m_interaction->IsSeenBody(m_block));
}

TEST_F(RollbackTest, RollingBackKeepsTheApplicationsCurrentPartition)
{
    const int mark = m_interaction->CreateMark();
    MoveBlock(1.0);
    const int elsewhere = CreateEmptyPartition();
    ASSERT_EQ(SetCurrentPartition(elsewhere), BQ_ERROR_no_errors);
    m_interaction->RollToMark(mark);
    // Rolling back restores partition contents but leaves the application's choice of current
    // partition alone.
    EXPECT_EQ(GetCurrentPartition(), elsewhere);
    // Puts the block's partition back as current, so that later kernel calls in the fixture act
    // where they did before.
    SetCurrentPartition(GetEntityPartition(m_block));
}

TEST_F(RollbackTest, ObjectDestroyedAfterMarkLivesUntilItsHistoryGoes)
{
    TestReference* reference = TestReference::Create(m_interaction, m_vertex, nullptr);
    const int tag = reference->GetTag();
    const int mark = m_interaction->CreateMark();
    reference->Destroy();
    // s_live counts TestReference objects still in memory. The history keeps the destroyed one
    // alive while CountReferences no longer sees it.
    EXPECT_EQ(TestReference::s_live, 1);
    EXPECT_EQ(m_interaction->CountReferences(), 0);

    m_interaction->RollToMark(mark);
    EXPECT_EQ(m_interaction->GetTagManager()->FindReferenceFromTag(tag), reference);
    EXPECT_EQ(m_interaction->CountReferences(), 1);

    reference->Destroy();
    // The second Destroy leaves the object held only by the history; dropping the history with
    // DisableRollback frees it, bringing s_live to 0.
    m_interaction->DisableRollback();
    EXPECT_EQ(TestReference::s_live, 0);
}

TEST_F(RollbackTest, UndoneCreationIsFreedWhenRedoHistoryIsDropped)
{
    const int m1 = m_interaction->CreateMark();
    TestReference::Create(m_interaction, m_vertex, nullptr);
    m_interaction->CreateMark();
    m_interaction->RollToMark(m1);
    // The undone creation is kept while it can still be redone.
    EXPECT_EQ(TestReference::s_live, 1);
    EXPECT_EQ(m_interaction->CountReferences(), 0);

    // A new mark after rolling back drops the redo history, and with it the undone object.
    m_interaction->CreateMark();
    EXPECT_EQ(TestReference::s_live, 0);
}

TEST_F(RollbackTest, CreatedAndDestroyedBeforeMarkLeavesNothingToUndo)
{
    const int mark = m_interaction->CreateMark();
    TestReference* reference = TestReference::Create(m_interaction, m_vertex, nullptr);
    reference->Destroy();
    // Created and destroyed after the same mark: nothing needs keeping, so the object is freed at
    // once and the roll has nothing to undo.
    EXPECT_EQ(TestReference::s_live, 0);
    m_interaction->RollToMark(mark);
    EXPECT_EQ(TestReference::s_live, 0);
    EXPECT_EQ(m_interaction->CountReferences(), 0);
}

TEST_F(RollbackTest, TwoModificationsRollBackToTheStateBeforeTheFirst)
{
    Instance* instance = PlaceBlock();
    const int mark = m_interaction->CreateMark();
    instance->SetXform(Translation(1.0, 0.0, 0.0));
    instance->SetXform(Translation(2.0, 0.0, 0.0));
    m_interaction->RollToMark(mark);
    // The roll restores the state before the first change, not the intermediate translation of 1.
    EXPECT_TRUE(instance->GetXform().IsIdentity());
}

TEST_F(RollbackTest, MarkAfterRollbackDropsTheLaterMarks)
{
    const int m1 = m_interaction->CreateMark();
    PlaceBlock();
    const int m2 = m_interaction->CreateMark();
    PlaceBlock();
    const int m3 = m_interaction->CreateMark();
    m_interaction->RollToMark(m1);
    const int m4 = m_interaction->CreateMark();

    // Only m1 and m4 remain; m2 and m3 went with the dropped redo history.
    EXPECT_EQ(m_interaction->GetMarkCount(), 2);
    EXPECT_EQ(m_interaction->GetMarkByTag(m2), nullptr);
    EXPECT_EQ(m_interaction->GetMarkByTag(m3), nullptr);
    // The tag of a dropped mark is no longer a live item.
    EXPECT_FALSE(IsLiveApplicationItem(m2));
    EXPECT_NE(m_interaction->GetMarkByTag(m4), nullptr);
    // Both blocks were placed after m1, so none survives.
    EXPECT_EQ(m_interaction->GetInstanceCount(), 0);
}

TEST_F(RollbackTest, DeletedCurrentMarkKeepsItsChangesUndoable)
{
    Instance* instance = PlaceBlock();
    const int m1 = m_interaction->CreateMark();
    instance->SetXform(Translation(0.0, 4.0, 0.0));
    const int m2 = m_interaction->CreateMark();
    m_interaction->DeleteMark(m2);
    // Deleting the latest mark leaves m1 as current, but not "at" it, because the translation made
    // after m1 still stands.
    EXPECT_EQ(m_interaction->GetMarkCount(), 1);
    bool atMark = true;
    EXPECT_EQ(m_interaction->GetCurrentMark(atMark), m1);
    EXPECT_FALSE(atMark);

    // The translation made between m1 and the deleted m2 now belongs to m1, so rolling there still
    // undoes it.
    m_interaction->RollToMark(m1);
    EXPECT_TRUE(instance->GetXform().IsIdentity());
}

TEST_F(RollbackTest, DeletedEarlierMarkMergesIntoTheNext)
{
    Instance* instance = PlaceBlock();
    const int m1 = m_interaction->CreateMark();
    instance->SetXform(Translation(1.0, 0.0, 0.0));
    const int m2 = m_interaction->CreateMark();
    instance->SetXform(Translation(2.0, 0.0, 0.0));
    const int m3 = m_interaction->CreateMark();
    // The steps on both sides of m2 merge. Rolling to m1 undoes both translations, and m3 still
    // gives the last one.
    m_interaction->DeleteMark(m2);
    m_interaction->RollToMark(m1);
    EXPECT_TRUE(instance->GetXform().IsIdentity());
    m_interaction->RollToMark(m3);
    EXPECT_TRUE(instance->GetXform().IsEqual(Translation(2.0, 0.0, 0.0)));
}

TEST_F(RollbackTest, MarksDeletedInAnyOrderLeaveTheOthersInOrderAndUndoable)
{
    Instance* instance = PlaceBlock();
    std::vector<int> tags;
    // Mark i is taken right after setting translation i, so rolling to tags[i] must give x = i.
    for (int i = 0; i < 8; ++i) {
        instance->SetXform(Translation(i, 0.0, 0.0));
        tags.push_back(m_interaction->CreateMark());
    }
    // shifts mirrors which original mark indices survive, in order. After deleting 1, 6, 0, 3 and
    // 4 it holds 2, 5, 7.
    std::vector<int> shifts = {0, 1, 2, 3, 4, 5, 6, 7};
    for (const int deleted : {1, 6, 0, 3, 4}) {
        m_interaction->DeleteMark(tags[deleted]);
        EXPECT_EQ(m_interaction->GetMarkByTag(tags[deleted]), nullptr);
        shifts.erase(std::find(shifts.begin(), shifts.end(), deleted));
        ASSERT_EQ(m_interaction->GetMarkCount(), static_cast<int>(shifts.size()));
        for (size_t i = 0; i < shifts.size(); ++i)
            EXPECT_EQ(m_interaction->GetMark(static_cast<int>(i))->GetMarkTag(), tags[shifts[i]]);
        bool atMark = false;
        // Index 7 is never deleted, so the latest mark stays current and the state is still at it.
        EXPECT_EQ(m_interaction->GetCurrentMark(atMark), tags.back());
        EXPECT_TRUE(atMark);
    }
    // For example, rolling to tags[5] gives x = 5 even though marks 3 and 4 before it were merged
    // away. Visiting 2 twice checks a return after going forward.
    for (const int target : {2, 7, 5, 2}) {
        m_interaction->RollToMark(tags[target]);
        EXPECT_TRUE(instance->GetXform().IsEqual(Translation(target, 0.0, 0.0))) << target;
    }
}

TEST_F(RollbackTest, CurrentMarkIsLeftByObjectAndKernelChanges)
{
    bool atMark = true;
    // With no marks yet, the current mark tag is 0 and atMark is false.
    EXPECT_EQ(m_interaction->GetCurrentMark(atMark), 0);
    EXPECT_FALSE(atMark);

    PlaceBlock();
    const int mark = m_interaction->CreateMark();
    EXPECT_EQ(m_interaction->GetCurrentMark(atMark), mark);
    EXPECT_TRUE(atMark);

    const int mark2 = m_interaction->CreateMark();
    // The mark is left by the kernel move alone, since no interaction object changed after mark2.
    MoveBlock(1.0);
    EXPECT_EQ(m_interaction->GetCurrentMark(atMark), mark2);
    EXPECT_FALSE(atMark);
    m_interaction->RollToMark(mark2);
    m_interaction->GetCurrentMark(atMark);
    EXPECT_TRUE(atMark);
}

TEST_F(RollbackTest, ChangesAfterMarkCombinePerObject)
{
    Instance* modified = PlaceBlock();
    Instance* deleted = PlaceBlock();
    const int mark = m_interaction->CreateMark();
    TestReference* created = TestReference::Create(m_interaction, m_vertex, nullptr);
    // The second mark puts the later steps into a separate state. The report must still read
    // across both states.
    m_interaction->CreateMark();
    created->SetApplicationData(this);
    modified->SetXform(Translation(1.0, 0.0, 0.0));
    deleted->SetXform(Translation(1.0, 0.0, 0.0));
    deleted->Destroy();
    // Created and destroyed after the mark, this reference leaves no entry, so only `created`
    // counts below.
    TestReference::Create(m_interaction, m_vertex, nullptr)->Destroy();

    std::map<RollableEntity*, RollbackAction*> changes;
    m_interaction->GetChangesAfterMark(mark, changes);
    auto typeOf = [&](RollableEntity* object) {
        auto found = changes.find(object);
        return found == changes.end() ? -1 : static_cast<int>(found->second->GetActionType());
    };
    EXPECT_EQ(typeOf(created), ActionTypeCreated);
    EXPECT_EQ(typeOf(modified), ActionTypeModified);
    EXPECT_EQ(typeOf(deleted), ActionTypeDeleted);
    int references = 0;
    for (const auto& entry : changes)
        references += dynamic_cast<TestReference*>(entry.first) != nullptr;
    EXPECT_EQ(references, 1);
}

// What GetChangesAfterMark reports for one object whose steps run after a mark: C creates it,
// M modifies it, D destroys it, and | takes a further mark. With the marks between merged
// (deleted), the same steps must give the same report: the merge of states and of actions
// follows the same rules as the report that reads across states.
TEST_F(RollbackTest, ChangesAfterMarkFollowTheSameRulesAcrossStatesAndAfterMerging)
{
    const int none = -1;
    // steps uses C, M, D and | as described above. expected is the action type reported for the
    // object, or none when it is absent.
    const struct {
        const char* steps;
        int expected;
    } cases[] = {
        {"C", ActionTypeCreated},
        {"C|M", ActionTypeCreated},
        {"C|M|M", ActionTypeCreated},
        {"M", ActionTypeModified},
        {"M|M", ActionTypeModified},
        {"MD", ActionTypeDeleted},
        {"M|D", ActionTypeDeleted},
        {"C|D", none},
        {"CD", none},
        {"C|M|D", none},
    };
    // The marks between are merged oldest first or newest first; with padding the first state
    // also holds changes of other objects, so that it is the larger side of its merges.
    enum Merge { NotMerged, OldestFirst, NewestFirst };
    // There are 10 cases, 3 merge orders and 2 paddings, so 60 runs share one interaction. Each
    // run reads only changes after its own fresh mark.
    for (const auto& c : cases) {
        for (const Merge merge : {NotMerged, OldestFirst, NewestFirst})
            for (const bool pad : {false, true}) {
                SCOPED_TRACE(std::string(c.steps) + " merge order " + std::to_string(merge) +
                             (pad ? " padded" : ""));
                // When the steps begin with C, the object is made after the mark. Otherwise it
                // exists before the mark, so its creation is not reported.
                TestReference* object =
                    c.steps[0] == 'C' ? nullptr
                                      : TestReference::Create(m_interaction, m_vertex, nullptr);
                const int mark = m_interaction->CreateMark();
                // Eight extra creations after the mark make the first state hold more entries than
                // the object's own state.
                for (int i = 0; pad && i < 8; ++i)
                    TestReference::Create(m_interaction, m_vertex, nullptr);
                std::vector<int> between;
                for (const char* step = c.steps; *step; ++step) {
                    if (*step == 'C')
                        object = TestReference::Create(m_interaction, m_vertex, nullptr);
                    else if (*step == 'M')
                        object->SetApplicationData(object);
                    else if (*step == 'D')
                        object->Destroy();
                    else
                        between.push_back(m_interaction->CreateMark());
                }
                // For example, "C|M|D" yields two marks between. These are deleted in taken order
                // or reversed, after one more mark so that neither is the latest.
                if (merge != NotMerged) {
                    // A mark after the steps, so that each mark between is an earlier one.
                    m_interaction->CreateMark();
                    if (merge == NewestFirst)
                        std::reverse(between.begin(), between.end());
                    for (const int tag : between)
                        m_interaction->DeleteMark(tag);
                }
                std::map<RollableEntity*, RollbackAction*> changes;
                m_interaction->GetChangesAfterMark(mark, changes);
                // The object may already be destroyed; its pointer serves only as a map key.
                auto found = changes.find(object);
                EXPECT_EQ(found == changes.end() ? none
                                                 : static_cast<int>(found->second->GetActionType()),
                          c.expected);
            }
    }
}

// A kernel change to a partition the interaction has marked leaves the mark even when no object
// of the interaction changed.
TEST_F(RollbackTest, AKernelChangeAloneLeavesTheCurrentMark)
{
    // Preparing before the mark registers the block's partition, so a later kernel transform with
    // no further preparation still counts as a change.
    m_interaction->PrepareBodyForChange(m_block);
    const int mark = m_interaction->CreateMark();
    bool atMark = false;
    ASSERT_EQ(m_interaction->GetCurrentMark(atMark), mark);
    ASSERT_TRUE(atMark);

    BQ_TRANSF_sf_t sf = {{{1, 0, 0, 3.0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    int transform = 0;
    ASSERT_EQ(BQ_TRANSF_create(&sf, &transform), BQ_ERROR_no_errors);
    const BQ_BODY_transform_o_t options = {1, false, false};
    TransformBody(m_block, transform, 1e-8, &options);
    m_interaction->GetCurrentMark(atMark);
    // No object of the interaction changed; the kernel change alone moves the state off the mark.
    EXPECT_FALSE(atMark);

    m_interaction->RollToMark(mark);
    m_interaction->GetCurrentMark(atMark);
    // Rolling back restores the partition, and with it being at the mark.
    EXPECT_TRUE(atMark);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
