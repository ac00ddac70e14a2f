// A face pattern's spacing driven as the current operation: a grid of holes whose X spacing is
// set, stepped and updated through the operation calls.
#include "tests/toolkit/api/model/HolePlateFixture.h"

#include "api/edits/QelDragOperationApi.h"
#include "api/edits/QelOperationControlApi.h"
#include "api/model/QelFacePatternApi.h"
#include "api/model/QelFacePatternQueryApi.h"
#include "api/model/QelReferenceApi.h"
#include "core/calls/QelInteractionApi.h"
#include "core/kernel/KernelFacade.h"

#include <brennik.h>
#include <cmath>
#include <map>
#include <set>

namespace QEL {
namespace testing {
namespace {

using PatternSpacingOperationTest = HolePlateApiTest;

TEST_F(PatternSpacingOperationTest, XSpacingIsSetSteppedAndUpdated)
{
    const int hole = m_holes.at({15L, 25L}), above = m_holes.at({15L, 55L});
    Array<Array<int>> column;
    column.Add(Array<int>(1, &hole));
    column.Add(Array<int>(1, &above));
    const int onlyY = LoadRectangularFacePattern(m_tag, column, 1, 2, 0, 30, 0, m_yLine, &m_result);
    ASSERT_NE(onlyY, 0);
    OperationSetDragRectangularFacePatternXSpacing(m_tag, onlyY, &m_result);
    EXPECT_EQ(m_result, ResultTypeFail) << "no X direction to space along";
    EXPECT_EQ(OperationGetType(m_tag, &m_result), OperationTypeNone);
    const int grid = Grid();
    // The occurrences move as whole groups, as the one-shot spacing edit has them.
    FacePatternSetRigidOccurrences(m_tag, grid, true, &m_result);

    OperationSetDragRectangularFacePatternXSpacing(m_tag, grid, &m_result);
    ASSERT_EQ(m_result, ResultTypeOk);
    EXPECT_EQ(OperationGetType(m_tag, &m_result), OperationTypeDragRectangularFacePatternXSpacing);
    EXPECT_EQ(OperationGetDragValue(m_tag, grid, &m_result), 15.0);
    EXPECT_EQ(OperationGetDragValue(m_tag, 0, &m_result), 0.0);
    EXPECT_EQ(m_result, ResultTypeOk);
    Array<int> objects;
    EXPECT_EQ(OperationGetObjects(m_tag, &objects, &m_result), 1);
    EXPECT_EQ(GetArrayVector(objects), std::vector<int>{grid});

    ASSERT_TRUE(OperationConfigure(m_tag, &m_result));
    OperationStart(m_tag, &m_result);
    OperationStepDragRectangularFacePatternYSpacing(m_tag, grid, 40, &m_result);
    EXPECT_EQ(m_result, ResultTypeOperationNotSet) << "the edit spaces X";
    OperationStepDragRectangularFacePatternXSpacing(m_tag, onlyY, 17, &m_result);
    EXPECT_EQ(m_result, ResultTypeOperationNotSet) << "the edit spaces another pattern";
    OperationStepDragRectangularFacePatternXSpacing(m_tag, grid, 17, &m_result);
    EXPECT_EQ(m_result, ResultTypeOk);
    // The full configure of the operation applies what the one-shot edit applies: column i of
    // the grid moves 2i along X, no hole moves along Y, and the plate keeps its volume. The
    // column pattern sharing the first hole, without rigid occurrences, keeps its spacing.
    const double volume = brennik::build::Volume(m_plate);
    EXPECT_EQ(OperationUpdate(m_tag, &m_result), UpdateApplied);
    EXPECT_EQ(m_result, ResultTypeOk);
    EXPECT_NEAR(RectangularFacePatternGetXSpacing(m_tag, grid, &m_result), 17.0, 1e-9);
    EXPECT_NEAR(RectangularFacePatternGetYSpacing(m_tag, grid, &m_result), 30.0, 1e-9);
    EXPECT_NEAR(RectangularFacePatternGetYSpacing(m_tag, onlyY, &m_result), 30.0, 1e-9);
    // Column i moves 2i against the first hole, whatever the grid as a whole did.
    const auto centre = [](int hole) {
        Position at;
        EXPECT_EQ(
            GetStandardGeometry(hole, nullptr, nullptr, &at, nullptr, nullptr, nullptr, nullptr),
            KernelClassCylinder);
        return at;
    };
    double shift = 0.0;
    for (const auto& hole : m_holeFaces)
        if (std::lround(hole.second.x) == 15 && std::lround(hole.second.y) == 25)
            shift = centre(hole.first).x - hole.second.x;
    for (const auto& hole : m_holeFaces) {
        const Position at = centre(hole.first);
        const Position& was = hole.second;
        const bool inGrid = was.x < 60;
        const double column = std::round((was.x - 15) / 15.0);
        EXPECT_NEAR(at.x, inGrid ? was.x + shift + 2 * column : was.x, 1e-9)
            << was.x << ", " << was.y;
        EXPECT_NEAR(at.y, was.y, 1e-9) << was.x << ", " << was.y;
    }
    EXPECT_NEAR(brennik::build::Volume(m_plate), volume, 1e-6);
    OperationEnd(m_tag, &m_result);
    OperationClear(m_tag, &m_result);
    EXPECT_EQ(OperationGetType(m_tag, &m_result), OperationTypeNone);
}

// Without rigid occurrences of its own, the pattern is held as the one-shot edit holds it for as
// long as the operation is set, and given back its setting when the operation is cleared.
TEST_F(PatternSpacingOperationTest, TheOperationHoldsTheOccurrencesAsTheOneShotEditDoes)
{
    const int grid = Grid();
    ASSERT_FALSE(FacePatternGetRigidOccurrences(m_tag, grid, &m_result));
    OperationSetDragRectangularFacePatternXSpacing(m_tag, grid, &m_result);
    ASSERT_TRUE(OperationConfigure(m_tag, &m_result));
    OperationStart(m_tag, &m_result);
    for (double spacing : {16.0, 14.0}) {
        OperationStepDragRectangularFacePatternXSpacing(m_tag, grid, spacing, &m_result);
        EXPECT_EQ(OperationUpdate(m_tag, &m_result), UpdateApplied) << spacing;
        EXPECT_EQ(m_result, ResultTypeOk);
        EXPECT_NEAR(RectangularFacePatternGetXSpacing(m_tag, grid, &m_result), spacing, 1e-9);
    }
    OperationEnd(m_tag, &m_result);
    OperationClear(m_tag, &m_result);
    EXPECT_FALSE(FacePatternGetRigidOccurrences(m_tag, grid, &m_result));
    EXPECT_NEAR(RectangularFacePatternGetXSpacing(m_tag, grid, &m_result), 14.0, 1e-9);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
