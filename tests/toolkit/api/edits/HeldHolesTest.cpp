// A plate of through holes held by every relation a find of coplanar, parallel, perpendicular and
// concentric planes and cylinders over it gives: the holes' axes parallel to each other and along
// the plate's normal, the sides upright to both, each said many times over. A configure solves
// far fewer of them than are held, and a drag of the plate's top keeps every one.
#include "tests/toolkit/api/finding/WholeBodyFind.h"
#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include "api/debug/QelDebugApi.h"
#include "api/edits/QelDragApi.h"
#include "api/edits/QelSelectionApi.h"
#include "api/finding/QelRelationFindingOptionsApi.h"
#include "api/model/QelReferenceApi.h"
#include "core/kernel/KernelFacade.h"
#include "core/objects/Interaction.h"
#include "core/objects/TagManager.h"
#include "solver/configure/RelationFamilies.h"

#include <brennik_build.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace QEL {
namespace testing {
namespace {

class HeldHolesTest : public ApiTest {};

TEST_F(HeldHolesTest, ADragOfAPlatesTopKeepsEveryHeldRelationOfItsHoles)
{
    const int tag = NewInteraction();
    const int body = brennik::build::PlateWithManyHoles(9);
    ASSERT_NE(body, 0);
    ResultType result = ResultTypeOk;
    std::set<int> faces;
    GetBodyFaces(body, faces);
    std::map<int, int> reference;
    int top = 0;
    double topZ = -1e9;
    for (int face : faces) {
        reference[face] = CreateReference(tag, face, 0, &result);
        ASSERT_EQ(result, ResultTypeOk);
        Position point;
        Dir normal;
        EvaluateFaceMidpoint(face, &point, &normal);
        if (normal.z > 0.5 && point.z > topZ) {
            top = face;
            topZ = point.z;
        }
    }
    ASSERT_NE(top, 0);
    for (FindRelationType type : {FindRelationTypeCoPlanar, FindRelationTypeParallel,
                                  FindRelationTypePerpendicular, FindRelationTypeConcentric})
        for (FindGeometryType from : {FindGeometryTypePlane, FindGeometryTypeCylinderFull})
            for (FindGeometryType to : {FindGeometryTypePlane, FindGeometryTypeCylinderFull})
                OptionSetFindRelationsData(tag, type, from, to, 1, &result);
    FindWithinBody(tag, body, &result);
    ASSERT_EQ(result, ResultTypeOk);
    const int held = GetFoundRelations(tag, nullptr, &result);
    ClearFoundRelations(tag, false, &result);
    // The 9 holes' axes and the plate's 6 sides: every pair of axes parallel, each axis along
    // both faces of the plate, the sides upright to one another and to the axes.
    Interaction* interaction = TagManager::FindInteractionFromTag(tag);
    ASSERT_NE(interaction, nullptr);
    const std::vector<char> implied = FindImpliedRelations(interaction->GetRelations());
    const int solved = static_cast<int>(std::count(implied.begin(), implied.end(), 0));
    EXPECT_GT(held, 60);
    EXPECT_LT(solved * 2, held);

    Position point;
    Dir normal;
    EvaluateFaceMidpoint(top, &point, &normal);
    double at[3] = {point.x, point.y, point.z};
    double up[3] = {0, 0, 1};
    AddSelection(tag, reference.at(top), &result);
    DragLinearStart(tag, at, up, at, &result);
    ASSERT_EQ(result, ResultTypeOk);
    for (double distance : {0.1, 0.2, 0.3}) {
        double to[3] = {point.x, point.y, point.z + distance};
        EXPECT_EQ(DragLinearStep(tag, to, &result), UpdateApplied) << distance;
        EXPECT_EQ(result, ResultTypeOk);
        EXPECT_TRUE(DebugCheckInteractionRelations(tag, &result)) << distance;
    }
    DragLinearEnd(tag, &result);
    EvaluateFaceMidpoint(top, &point, &normal);
    EXPECT_NEAR(point.z, topZ + 0.3, 1e-6);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
