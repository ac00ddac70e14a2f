// The drag calls as an application makes them on the block held by its relations: each step
// is an absolute position from the start, the end keeps the model, a step the relations
// forbid leaves the model as it was, and the drag slot refuses what does not belong to it.
#include "BlockDragFixture.h"

namespace QEL {
namespace testing {
namespace {

using DragApiTest = BlockDragTest;

TEST_F(DragApiTest, LinearDragStepsAreAbsoluteFromTheStartAndTheEndKeepsThem)
{
    StartLinearDrag();
    EXPECT_EQ(StepTo(35), UpdateApplied);
    EXPECT_NEAR(TopZ(), 35, 1e-6);
    EXPECT_EQ(StepTo(38), UpdateApplied);
    EXPECT_EQ(m_result, ResultTypeOk);
    EXPECT_NEAR(TopZ(), 38, 1e-6);
    DragLinearEnd(m_tag, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
    EXPECT_EQ(OperationGetType(m_tag, &m_result), OperationTypeNone);
    EXPECT_NEAR(TopZ(), 38, 1e-6);
    EXPECT_NEAR(Height(), 30, 1e-6) << "the distance moved the bottom along";
    EXPECT_NEAR(Volume(), 10 * 20 * 30, 1e-6);
}

// The top of a plate dragged down through the floor of a blind hole from below, which it does not
// meet, would make a body running through itself: that step fails and keeps the model, while a
// step that stops short of the floor applies.
TEST_F(DragApiTest, AStepThatRunsTheTopIntoAFaceItDoesNotMeetFails)
{
    RemoveSelection(m_tag, m_top, &m_result);
    m_block = brennik::build::PlateWithBlindHole();
    m_topFace = FaceAt(2, 4.0);
    ASSERT_NE(m_topFace, 0);
    AddSelection(m_tag, CreateReference(m_tag, m_topFace, 0, &m_result), &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);
    const double volume = Volume();
    double point[3] = {5, 5, 4};
    double up[3] = {0, 0, 1};
    DragLinearStart(m_tag, point, up, point, &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);
    const auto stepTo = [&](double z) {
        double to[3] = {5, 5, z};
        return DragLinearStep(m_tag, to, &m_result);
    };
    EXPECT_EQ(stepTo(1.5), UpdateChangeFailed);
    EXPECT_NEAR(TopZ(), 4, 1e-9);
    EXPECT_NEAR(Volume(), volume, 1e-6);
    EXPECT_EQ(stepTo(2.5), UpdateApplied);
    EXPECT_NEAR(TopZ(), 2.5, 1e-6);
    DragLinearEnd(m_tag, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
}

TEST_F(DragApiTest, AStepTheRelationsForbidFailsAndKeepsThePreviousModel)
{
    const int fixed[1] = {m_bottom};
    CreateRelation(m_tag, RelationTypeFixed, Array<int>(1, fixed), &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);
    StartLinearDrag();
    EXPECT_EQ(StepTo(35), UpdateSolveFailed);
    EXPECT_NEAR(TopZ(), 30, 1e-9);
    EXPECT_NEAR(Volume(), 10 * 20 * 30, 1e-6);
    DragLinearEnd(m_tag, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
}

// The end of another kind refuses and leaves the drag live: it can still be stepped and ended.
TEST_F(DragApiTest, AnEndOfAnotherKindLeavesTheDragLive)
{
    StartLinearDrag();
    DragPlanarEnd(m_tag, &m_result);
    EXPECT_EQ(m_result, ResultTypeFail);
    DragByTransformEnd(m_tag, &m_result);
    EXPECT_EQ(m_result, ResultTypeFail);
    EXPECT_EQ(StepTo(33), UpdateApplied);
    EXPECT_NEAR(TopZ(), 33, 1e-6);
    DragLinearEnd(m_tag, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
    DragLinearEnd(m_tag, &m_result);
    EXPECT_EQ(m_result, ResultTypeDragInactive);
}

TEST_F(DragApiTest, TheSlotTakesOneDragAtATime)
{
    EXPECT_EQ(StepTo(35), UpdateUnknown);
    EXPECT_EQ(m_result, ResultTypeDragInactive);
    EXPECT_NEAR(TopZ(), 30, 1e-9);

    DragRelationValueStart(m_tag, m_distance, &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);
    double point[3] = {0, 0, 0};
    DragLinearStart(m_tag, point, point, point, &m_result);
    EXPECT_EQ(m_result, ResultTypeDragActive);
    OptionSetExactDragging(m_tag, false, &m_result);
    EXPECT_EQ(m_result, ResultTypeDragActive);
    EXPECT_TRUE(OptionGetExactDragging(m_tag, &m_result));
    OperationSetDragByTransform(m_tag, &m_result);
    EXPECT_EQ(m_result, ResultTypeOperationCombinationNotSupported);
    DragRelationValueEnd(m_tag, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);

    ClearSelections(m_tag, &m_result);
    DragPlanarStart(m_tag, point, point, point, &m_result);
    EXPECT_EQ(m_result, ResultTypeNoSelection);
}

TEST_F(DragApiTest, RelationValueDragMovesTheTopAndKeepsTheValue)
{
    DragRelationValueStart(m_tag, m_distance, &m_result);
    EXPECT_EQ(DragRelationValue(m_tag, 35, &m_result), UpdateApplied);
    EXPECT_EQ(m_result, ResultTypeOk);
    DragRelationValueEnd(m_tag, &m_result);
    EXPECT_NEAR(Height(), 35, 1e-6);
    EXPECT_NEAR(RelationGetValue(m_tag, m_distance, &m_result), 35, 1e-9);
    EXPECT_NEAR(Volume(), 10 * 20 * 35, 1e-6);
}

// A one-shot update in the middle of a drag refuses at once, before it touches the drag's
// update manager: the start mark stays, so the next step is still measured from the start.
TEST_F(DragApiTest, AnUpdateDuringADragLeavesItsStartMark)
{
    StartLinearDrag();
    ASSERT_EQ(StepTo(35), UpdateApplied);
    Interaction* interaction = TagManager::FindInteractionFromTag(m_tag);
    EXPECT_EQ(interaction->Update(nullptr), UpdateSolveFailed);
    EXPECT_EQ(StepTo(35), UpdateApplied);
    EXPECT_NEAR(TopZ(), 35, 1e-6);
    DragLinearEnd(m_tag, &m_result);
}

// With checks off, what the drag would read through or look up is still refused.
TEST_F(DragApiTest, NullArraysAndUnknownTagsAreRefusedWithChecksOff)
{
    OptionSetCheckArguments(m_tag, false, nullptr);
    double point[3] = {5, 10, 30};
    const struct {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"linear start", [&] { DragLinearStart(m_tag, nullptr, point, point, &m_result); }},
        {"planar start", [&] { DragPlanarStart(m_tag, point, point, nullptr, &m_result); }},
        {"relation start", [&] { DragRelationValueStart(m_tag, m_top, &m_result); }},
        {"rotate start", [&] { DragByRotateTransformStart(m_tag, kUnknownTag, &m_result); }},
        {"linear step", [&] { DragLinearStep(m_tag, nullptr, &m_result); }},
        {"transform step", [&] { DragByTransformStep(m_tag, nullptr, &m_result); }},
        {"operation set", [&] { OperationSetDragRotate(m_tag, point, nullptr, &m_result); }},
        {"offset options",
         [&] {
             const int faces[1] = {m_topFace};
             OperationSetDragOffsetValues(m_tag, Array<int>(1, faces), kUnknownTag, &m_result);
         }},
        {"new relation", [&] { OperationSetNewRelation(m_tag, m_bottom, &m_result); }},
        {"relation step", [&] { OperationStepDragRelationValue(m_tag, 0, 1.0, &m_result); }},
        {"transform operation step",
         [&] { OperationStepDragByTransform(m_tag, nullptr, &m_result); }},
        {"offset values",
         [&] { OperationStepDragOffsetValues(m_tag, Array<double>(), &m_result); }},
        {"position query", [&] { OperationGetDragPosition(m_tag, nullptr, &m_result); }},
        {"transform query", [&] { OperationGetDragTransform(m_tag, nullptr, &m_result); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        m_result = ResultTypeOk;
        each.call();
        EXPECT_EQ(m_result, ResultTypeBadArgument);
        EXPECT_EQ(OperationGetType(m_tag, &m_result), OperationTypeNone);
    }
}

// A value that is not a number is refused with checks off, in each kind of argument that
// carries one, and the relation, the drag and the model keep what they had.
TEST_F(DragApiTest, NonFiniteValuesAreRefusedAndNothingChanges)
{
    OptionSetCheckArguments(m_tag, false, nullptr);
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        SCOPED_TRACE(bad);
        double position[3] = {5, 10, bad};
        double transform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, bad}, {0, 0, 0, 1}};
        const struct {
            const char* name;
            std::function<void()> call;
        } cases[] = {
            {"relation value", [&] { RelationSetValue(m_tag, m_distance, bad, &m_result); }},
            {"relation drag", [&] { DragRelationValue(m_tag, bad, &m_result); }},
            {"operation relation step",
             [&] { OperationStepDragRelationValue(m_tag, m_distance, bad, &m_result); }},
            {"position", [&] { DragLinearStep(m_tag, position, &m_result); }},
            {"transform", [&] { DragByTransformStep(m_tag, transform, &m_result); }},
            {"values",
             [&] {
                 const double values[2] = {1.0, bad};
                 OperationStepDragOffsetValues(m_tag, Array<double>(2, values), &m_result);
             }},
            {"tolerance", [&] { OptionSetModellingTolerance(m_tag, bad, &m_result); }},
        };
        for (const auto& each : cases) {
            SCOPED_TRACE(each.name);
            DragRelationValueStart(m_tag, m_distance, &m_result);
            m_result = ResultTypeOk;
            each.call();
            EXPECT_EQ(m_result, ResultTypeBadArgument);
            DragRelationValueEnd(m_tag, &m_result);
            EXPECT_NEAR(RelationGetValue(m_tag, m_distance, &m_result), 30, 1e-9);
            EXPECT_NEAR(Height(), 30, 1e-9);
            EXPECT_EQ(OptionGetModellingTolerance(m_tag, &m_result), 1e-6);
        }
    }
    DragRelationValueStart(m_tag, m_distance, &m_result);
    EXPECT_EQ(DragRelationValue(m_tag, 35, &m_result), UpdateApplied);
    DragRelationValueEnd(m_tag, &m_result);
    EXPECT_NEAR(Height(), 35, 1e-6);
}

// Every step is in the journal with the update status it gave.
TEST_F(DragApiTest, TheJournalHoldsEveryStepWithItsStatus)
{
    OpenJournalFile();
    StartLinearDrag();
    StepTo(35);
    StepTo(38);
    DragLinearEnd(m_tag, &m_result);
    std::vector<std::string> steps;
    for (const XMLTreeNode& record : Records(ReadJournal()))
        if (Attribute(record, "name") == "DragLinearStep")
            steps.push_back(Attribute(record.GetChild("ReturnValue"), "value"));
    EXPECT_EQ(steps, (std::vector<std::string>{"UpdateApplied", "UpdateApplied"}));
}

}  // namespace
}  // namespace testing
}  // namespace QEL
