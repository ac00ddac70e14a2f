// Objects an edit holds stay while it holds them: an application that destroys a relation the
// operation drives or configured is refused with the drag-active code, and the edit goes on
// with everything it had. Run under the sanitizers, a destroy that went through would show as a
// use after free in the step that follows.
#include "BlockDragFixture.h"

#include "api/model/QelObjectApi.h"

namespace QEL {
namespace testing {
namespace {

class HeldObjectTest : public BlockDragTest {
protected:
    void ExpectDestroyRefused(int object)
    {
        ResultType result = ResultTypeUnknown;
        DestroyObject(m_tag, object, &result);
        EXPECT_EQ(result, ResultTypeDragActive);
        EXPECT_EQ(GetObjectType(m_tag, object, &result), ObjectTypeRelation);
        EXPECT_EQ(result, ResultTypeOk);
    }
    std::vector<int> OperationObjects()
    {
        Array<int> objects;
        OperationGetObjects(m_tag, &objects, &m_result);
        return GetArrayVector(objects);
    }
};

// Each way of holding the distance: the destroy is refused before and after the first step,
// and the drag then reaches the value it is stepped to.
TEST_F(HeldObjectTest, ARelationTheDragHoldsIsNotDestroyed)
{
    struct Case {
        const char* name;
        bool stepFirst;
    };
    const Case cases[] = {{"relation-value drag", false},
                          {"relation-value drag after a step", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        DragRelationValueStart(m_tag, m_distance, &m_result);
        ASSERT_EQ(m_result, ResultTypeOk);
        if (c.stepFirst) {
            EXPECT_EQ(DragRelationValue(m_tag, 33, &m_result), UpdateApplied);
        }
        ExpectDestroyRefused(m_distance);
        EXPECT_EQ(OperationObjects(), std::vector<int>{m_distance});
        EXPECT_EQ(DragRelationValue(m_tag, 36, &m_result), UpdateApplied);
        EXPECT_EQ(m_result, ResultTypeOk);
        EXPECT_NEAR(Height(), 36, 1e-6);
        DragRelationValueEnd(m_tag, &m_result);
        DestroyObject(m_tag, m_distance, &m_result);
        EXPECT_EQ(m_result, ResultTypeOk);
    }
}

// A relation entered into an operation, and one the drag's configure took in, stay through
// configure and update; the registry of interactions keeps every interaction.
TEST_F(HeldObjectTest, ARelationTheOperationConfiguredIsNotDestroyed)
{
    const int other = NewInteraction();
    const int added = m_distance;
    OperationSetDragRelationValue(m_tag, added, &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);
    ExpectDestroyRefused(added);
    EXPECT_TRUE(OperationConfigure(m_tag, &m_result));
    EXPECT_EQ(m_result, ResultTypeOk);
    ExpectDestroyRefused(m_parallel);
    OperationStart(m_tag, &m_result);
    OperationStepDragRelationValue(m_tag, added, 34, &m_result);
    EXPECT_EQ(OperationUpdate(m_tag, &m_result), UpdateApplied);
    OperationEnd(m_tag, &m_result);
    EXPECT_NEAR(Height(), 34, 1e-6);
    EXPECT_EQ(GetObjectType(other, other, &m_result), ObjectTypeInteraction);
    EXPECT_EQ(m_result, ResultTypeOk);

    // Once the operation has gone, the relation may go.
    OperationClear(m_tag, &m_result);
    DestroyObject(m_tag, added, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
