// Drags on a plate with two conical bosses of one half angle while the relation finder looks
// for similar cones: the configure ties them, and the tie holds through the drag.
#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include "api/edits/QelDragOperationApi.h"
#include "api/edits/QelOperationControlApi.h"
#include "api/edits/QelSelectionApi.h"
#include "api/finding/QelRelationFindingOptionsApi.h"
#include "api/model/QelReferenceApi.h"
#include "api/model/QelRelationApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/kernel/KernelFacade.h"

#include <cmath>

namespace QEL {
namespace testing {
namespace {

constexpr double kHalfAngle = 0.46364760900080609;  // atan(1/2)

class SimilarConesTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        m_tag = NewInteraction();
        m_plate = brennik::build::PlateWithConicalBosses();
        std::set<int> faces;
        GetBodyFaces(m_plate, faces);
        for (int face : faces)
            if (HalfAngle(face) > 0.0)
                m_cones.push_back(face);
        ASSERT_EQ(m_cones.size(), 2u);
        OptionSetFindRelationsData(m_tag, FindRelationTypeSimilar, FindGeometryTypeConeFull,
                                   FindGeometryTypeConeFull, 1, &m_result);
        ASSERT_EQ(m_result, ResultTypeOk);
    }
    // The half angle of a conical face; 0 for any other face.
    static double HalfAngle(int face)
    {
        int surface = 0;
        BQ_CONE_sf_t cone{};
        if (BQ_FACE_ask_surf(face, &surface) != BQ_ERROR_no_errors ||
            BQ_CONE_ask(surface, &cone) != BQ_ERROR_no_errors)
            return 0.0;
        return cone.half_angle;
    }
    // Configures, starts, takes one step and updates; the update's status.
    template <class Step>
    UpdateStatus Run(Step step)
    {
        EXPECT_TRUE(OperationConfigure(m_tag, &m_result));
        EXPECT_EQ(m_result, ResultTypeOk);
        OperationStart(m_tag, &m_result);
        step();
        const UpdateStatus status = OperationUpdate(m_tag, &m_result);
        OperationEnd(m_tag, &m_result);
        return status;
    }

    int m_tag = 0;
    int m_plate = 0;
    std::vector<int> m_cones;
    ResultType m_result = ResultTypeOk;
};

// A boss dragged up: the similar cones are tied in the configure and both keep their half angle.
TEST_F(SimilarConesTest, ADragOfOneBossConfiguresAndKeepsBothHalfAngles)
{
    AddSelection(m_tag, CreateReference(m_tag, m_cones[0], 0, &m_result), &m_result);
    double point[3] = {30, 30, 12}, up[3] = {0, 0, 1};
    OperationSetDragLinear(m_tag, point, up, point, &m_result);
    EXPECT_EQ(Run([&] {
                  double to[3] = {30, 30, 13};
                  OperationStepDragLinear(m_tag, to, &m_result);
              }),
              UpdateApplied);
    for (int cone : m_cones)
        EXPECT_NEAR(HalfAngle(cone), kHalfAngle, 1e-11);
}

// One boss's half angle changed by its relation: the other boss opens alike.
TEST_F(SimilarConesTest, AHalfAngleChangedOnOneBossIsFollowedByTheOther)
{
    const int reference = CreateReference(m_tag, m_cones[0], 0, &m_result);
    const int halfAngle =
        CreateRelation(m_tag, RelationTypeHalfAngle, Array<int>(1, &reference), &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);
    OperationSetDragRelationValue(m_tag, halfAngle, &m_result);
    EXPECT_EQ(Run([&] { OperationStepDragRelationValue(m_tag, halfAngle, 0.47, &m_result); }),
              UpdateApplied);
    EXPECT_NEAR(HalfAngle(m_cones[0]), 0.47, 1e-11);
    EXPECT_NEAR(HalfAngle(m_cones[1]), 0.47, 1e-11);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
