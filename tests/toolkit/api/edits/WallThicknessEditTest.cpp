// A thin wall under the edits an application makes of it, with nothing else holding the part: a
// value edit of the distance between the wall's two sides sets the wall's thickness, while a drag
// of one side still carries the other along at the thickness the wall has.
#include "tests/toolkit/core/frame/ApiTestFixture.h"
#include "tests/toolkit/core/kernel/FaceAtPlane.h"

#include "api/edits/QelDragApi.h"
#include "api/edits/QelSelectionApi.h"
#include "api/model/QelMarkApi.h"
#include "api/model/QelReferenceApi.h"
#include "api/model/QelRelationApi.h"
#include "core/kernel/KernelFacade.h"

#include <brennik.h>

#include <cmath>
#include <set>
#include <vector>

namespace QEL {
namespace testing {
namespace {

class WallThicknessEditTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        m_tag = NewInteraction();
        std::set<int> faces;
        GetBodyFaces(brennik::build::ThinWalledBox(1.0), faces);
        ASSERT_TRUE(
            PlanarWallAmong(std::vector<int>(faces.begin(), faces.end()), m_outer, m_inner));
        EvaluateFaceMidpoint(m_outer, &m_origin, &m_normal);
        m_outerAt = Offset(m_outer);
        m_innerAt = Offset(m_inner);
        ASSERT_NEAR(m_outerAt - m_innerAt, 1.0, 1e-9);
    }

    // Where the face's plane lies along the outer face's normal.
    double Offset(int face) const
    {
        Position point;
        Dir normal;
        EvaluateFaceMidpoint(face, &point, &normal);
        return (point.x - m_origin.x) * m_normal.x + (point.y - m_origin.y) * m_normal.y +
               (point.z - m_origin.z) * m_normal.z;
    }
    int Reference(int face)
    {
        const int reference = CreateReference(m_tag, face, 0, &m_result);
        EXPECT_EQ(m_result, ResultTypeOk);
        return reference;
    }

    int m_tag = 0;
    int m_outer = 0, m_inner = 0;
    Position m_origin;
    Dir m_normal;
    double m_outerAt = 0.0, m_innerAt = 0.0;
    ResultType m_result = ResultTypeOk;
};

// Either way round, the wall takes each value asked: the wall's own rule, that one side follows
// the other, must neither hold the thickness against the edit nor carry the other side along.
TEST_F(WallThicknessEditTest, AValueEditOfTheWallsThicknessSetsIt)
{
    for (bool outerFirst : {true, false}) {
        SCOPED_TRACE(outerFirst ? "outer side first" : "inner side first");
        const int mark = CreateMark(m_tag, &m_result);
        ASSERT_EQ(m_result, ResultTypeOk);
        const int outer = Reference(m_outer), inner = Reference(m_inner);
        const int ends[] = {outerFirst ? outer : inner, outerFirst ? inner : outer};
        const int distance =
            CreateRelation(m_tag, RelationTypeDistance, Array<int>(2, ends), &m_result);
        ASSERT_EQ(m_result, ResultTypeOk);
        DragRelationValueStart(m_tag, distance, &m_result);
        ASSERT_EQ(m_result, ResultTypeOk);
        for (double value : {1.5, 1.25}) {
            EXPECT_EQ(DragRelationValue(m_tag, value, &m_result), UpdateApplied) << value;
            EXPECT_EQ(m_result, ResultTypeOk);
            EXPECT_NEAR(Offset(m_outer) - Offset(m_inner), value, 1e-6);
            // The edit splits the change between the sides as it does on any solid: neither
            // side is carried along by the other, each goes its own way or stays.
            EXPECT_GT(Offset(m_outer) - m_outerAt, -1e-9) << value;
            EXPECT_LT(Offset(m_inner) - m_innerAt, 1e-9) << value;
        }
        DragRelationValueEnd(m_tag, &m_result);
        EXPECT_EQ(m_result, ResultTypeOk);
        RollToMark(m_tag, mark, &m_result);
        ASSERT_EQ(m_result, ResultTypeOk);
        ASSERT_NEAR(Offset(m_outer) - Offset(m_inner), 1.0, 1e-9);
    }
}

TEST_F(WallThicknessEditTest, ADragOfOneSideCarriesTheOtherAtTheWallsThickness)
{
    AddSelection(m_tag, Reference(m_outer), &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);
    double at[3] = {m_origin.x, m_origin.y, m_origin.z};
    double along[3] = {m_normal.x, m_normal.y, m_normal.z};
    DragLinearStart(m_tag, at, along, at, &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);
    double to[3] = {at[0] + along[0] * 0.5, at[1] + along[1] * 0.5, at[2] + along[2] * 0.5};
    EXPECT_EQ(DragLinearStep(m_tag, to, &m_result), UpdateApplied);
    DragLinearEnd(m_tag, &m_result);
    EXPECT_NEAR(Offset(m_outer) - m_outerAt, 0.5, 1e-6);
    EXPECT_NEAR(Offset(m_inner) - m_innerAt, 0.5, 1e-6);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
