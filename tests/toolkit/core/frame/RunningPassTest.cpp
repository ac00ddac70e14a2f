// A call that changes the model, made from a callback of a pass running on the same
// interaction (an update, a drag step): the frame refuses it with ResultTypeDragActive and
// leaves the interaction as it was, so the pass ends as it would have without it.

#include "tests/toolkit/api/edits/BlockDragFixture.h"

#include "api/debug/QelDebugApi.h"
#include "api/edits/QelUpdateApi.h"
#include "api/model/QelMarkApi.h"
#include "api/model/QelObjectApi.h"
#include "api/operations/QelModellingApi.h"

#include <functional>
#include <string>
#include <vector>

namespace QEL {
namespace testing {
namespace {

// What the status callback does each time it is called: the test's calls, made once.
std::function<void()> s_inside;

void RunInsideOnce()
{
    if (!s_inside)
        return;
    const std::function<void()> inside = std::move(s_inside);
    s_inside = nullptr;
    inside();
}

class RunningPassTest : public BlockDragTest {
protected:
    void SetUp() override
    {
        BlockDragTest::SetUp();
        SetStatusCallback(&RunInsideOnce);
    }
    void TearDown() override
    {
        SetStatusCallback(nullptr);
        s_inside = nullptr;
        BlockDragTest::TearDown();
    }
    double DistanceValue()
    {
        ResultType result = ResultTypeUnknown;
        const double value = RelationGetValue(m_tag, m_distance, &result);
        EXPECT_EQ(result, ResultTypeOk);
        return value;
    }
    bool RelationsHold()
    {
        ResultType result = ResultTypeUnknown;
        return DebugCheckInteractionRelations(m_tag, &result) && result == ResultTypeOk;
    }
};

struct NestedCall {
    const char* name;
    // Makes the call on the test's interaction and answers its result.
    ResultType (*make)(int tag, int relation, int block, int top, int mark);
};

const NestedCall kNestedCalls[] = {
    {"DragRelationValueEnd",
     [](int tag, int, int, int, int) {
         ResultType result = ResultTypeUnknown;
         DragRelationValueEnd(tag, &result);
         return result;
     }},
    {"DragRelationValue",
     [](int tag, int, int, int, int) {
         ResultType result = ResultTypeUnknown;
         DragRelationValue(tag, 40.0, &result);
         return result;
     }},
    {"DragLinearStep",
     [](int tag, int, int, int, int) {
         ResultType result = ResultTypeUnknown;
         double to[3] = {5, 10, 45};
         DragLinearStep(tag, to, &result);
         return result;
     }},
    {"Shell",
     [](int tag, int, int block, int, int) {
         ResultType result = ResultTypeUnknown;
         Shell(tag, 1.0, block, 0, &result);
         return result;
     }},
    {"RelationSetValue",
     [](int tag, int relation, int, int, int) {
         ResultType result = ResultTypeUnknown;
         RelationSetValue(tag, relation, 50.0, &result);
         return result;
     }},
    {"CreateRelation",
     [](int tag, int, int, int top, int) {
         ResultType result = ResultTypeUnknown;
         const int references[1] = {top};
         CreateRelation(tag, RelationTypeFixed, Array<int>(1, references), &result);
         return result;
     }},
    {"DestroyObject",
     [](int tag, int relation, int, int, int) {
         ResultType result = ResultTypeUnknown;
         DestroyObject(tag, relation, &result);
         return result;
     }},
    {"RollToMark",
     [](int tag, int, int, int, int mark) {
         ResultType result = ResultTypeUnknown;
         RollToMark(tag, mark, &result);
         return result;
     }},
    {"Update",
     [](int tag, int, int, int, int) {
         ResultType result = ResultTypeUnknown;
         Update(tag, &result);
         return result;
     }},
    {"ClearSelections",
     [](int tag, int, int, int, int) {
         ResultType result = ResultTypeUnknown;
         ClearSelections(tag, &result);
         return result;
     }},
};

// Each call, made from inside the step of a relation drag to 34, is refused; the step ends with
// the relation and the top at 34, the relations holding and the drag still running.
TEST_F(RunningPassTest, AChangeFromInsideADragStepIsRefusedAndTheStepCompletes)
{
    for (const NestedCall& call : kNestedCalls) {
        SCOPED_TRACE(call.name);
        const int mark = CreateMark(m_tag, &m_result);
        ASSERT_EQ(m_result, ResultTypeOk);
        DragRelationValueStart(m_tag, m_distance, &m_result);
        ASSERT_EQ(m_result, ResultTypeOk);
        ResultType inside = ResultTypeUnknown;
        s_inside = [&] { inside = call.make(m_tag, m_distance, m_block, m_top, mark); };
        EXPECT_EQ(DragRelationValue(m_tag, 34.0, &m_result), UpdateApplied);
        EXPECT_EQ(m_result, ResultTypeOk);
        EXPECT_EQ(inside, ResultTypeDragActive);

        EXPECT_NEAR(DistanceValue(), 34.0, 1e-9);
        EXPECT_NEAR(Height(), 34.0, 1e-9);
        EXPECT_TRUE(RelationsHold());
        // Solid: a shell made from inside would have taken most of the block's volume.
        EXPECT_NEAR(Volume(), 10 * 20 * 34, 1e-6);
        EXPECT_NE(OperationGetType(m_tag, &m_result), OperationTypeNone);
        DragRelationValueEnd(m_tag, &m_result);
        EXPECT_EQ(m_result, ResultTypeOk);
        RollToMark(m_tag, mark, &m_result);
        ASSERT_EQ(m_result, ResultTypeOk);
        ASSERT_NEAR(Height(), 30.0, 1e-9);
    }
}

// The same calls from inside an update: each refused, the model after the update as the update
// alone leaves it (a shell asked for from inside never hollows the block).
TEST_F(RunningPassTest, AChangeFromInsideAnUpdateIsRefusedAndTheModelIsKept)
{
    for (const NestedCall& call : kNestedCalls) {
        SCOPED_TRACE(call.name);
        const int mark = CreateMark(m_tag, &m_result);
        ASSERT_EQ(m_result, ResultTypeOk);
        ResultType inside = ResultTypeUnknown;
        double volumeInside = 0.0;
        s_inside = [&] {
            inside = call.make(m_tag, m_distance, m_block, m_top, mark);
            volumeInside = Volume();
        };
        Update(m_tag, &m_result);
        EXPECT_EQ(m_result, ResultTypeOk);
        EXPECT_EQ(inside, ResultTypeDragActive);
        EXPECT_NEAR(volumeInside, 10 * 20 * 30, 1e-6);
        EXPECT_NEAR(Volume(), 10 * 20 * 30, 1e-6);
        EXPECT_NEAR(DistanceValue(), 30.0, 1e-9);
        EXPECT_NEAR(TopZ(), 30.0, 1e-9);
        EXPECT_TRUE(RelationsHold());
        EXPECT_EQ(OperationGetType(m_tag, &m_result), OperationTypeNone);
        ResultType result = ResultTypeUnknown;
        EXPECT_EQ(GetObjectType(m_tag, m_distance, &result), ObjectTypeRelation);
        DeleteMark(m_tag, mark, &m_result);
    }
}

// Every call of the table that is not an enquiry and not marked as made from inside a pass,
// made with its neutral arguments from inside an update, answers DragActive: the frame judges
// the rule before any check of the call's own.
TEST_F(RunningPassTest, EveryCallThatChangesTheModelWaitsForTheRunningPass)
{
    std::vector<std::string> notRefused;
    int probed = 0;
    const int tag = m_tag;
    s_inside = [&] {
        for (const ApiCallEntry& entry : GetApiCalls()) {
            if (!entry.properties->WaitsForUpdate())
                continue;
            ResultType result = ResultTypeUnknown;
            entry.probe(tag, &result);
            ++probed;
            if (result != ResultTypeDragActive)
                notRefused.push_back(std::string(entry.properties->name) + " " +
                                     std::to_string(result));
        }
    };
    Update(m_tag, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
    EXPECT_GT(probed, 100);
    EXPECT_TRUE(notRefused.empty()) << ::testing::PrintToString(notRefused);
    EXPECT_NEAR(TopZ(), 30.0, 1e-9);
    EXPECT_TRUE(RelationsHold());
    // Outside the pass the same interaction takes changes again.
    RelationSetValue(m_tag, m_distance, 32.0, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
}

// A call on another interaction is no change under this one's pass.
TEST_F(RunningPassTest, AnotherInteractionTakesChangesDuringThePass)
{
    Interaction::SetAllowMultipleInteractions(true);
    const int other = NewInteraction();
    const int body = brennik::build::Block(5, 5, 5);
    int made = 0;
    ResultType inside = ResultTypeUnknown;
    s_inside = [&] {
        int count = 0;
        int* faces = nullptr;
        BQ_BODY_ask_faces(body, &count, &faces);
        made = CreateReference(other, faces[0], 0, &inside);
        BQ_MEMORY_free(faces);
    };
    Update(m_tag, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
    EXPECT_EQ(inside, ResultTypeOk);
    EXPECT_NE(made, 0);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
