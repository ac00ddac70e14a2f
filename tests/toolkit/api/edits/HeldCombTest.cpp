// The comb held by every relation a find of parallel, coplanar and perpendicular planes over it
// gives (about 20,000 at 202 faces): what a drag of a tooth's top does with them held, beside what
// it does with none.
#include "HeldComb.h"

#include "tests/toolkit/core/frame/ApiTestFixture.h"

#include "api/debug/QelDebugApi.h"

#include <string>
#include <vector>

namespace QEL {
namespace testing {
namespace {

class HeldCombTest : public ApiTest {};

// Held, the teeth's tops stay in one plane: the drag carries every top along, and every held
// relation holds after each step. A fixed top elsewhere forbids it, as does a relation that
// contradicts the tops' family (one top upright to another): refused, the part as it was.
// Without relations the one top moves.
TEST_F(HeldCombTest, ADragOfATopAppliesAsTheHeldRelationsSayAndIsRefusedWhereTheyForbidIt)
{
    constexpr int kTeeth = 50;
    const std::vector<double> distances = {0.15, 0.3, 0.45};
    const struct Case {
        const char* name;
        bool hold, fixAnotherTop, uprightTops;
        UpdateStatus status;
        double othersMove;  // how far the other tops go with the drag, as a share of it
    } cases[] = {
        {"nothing held", false, false, false, UpdateApplied, 0.0},
        {"the found relations held", true, false, false, UpdateApplied, 1.0},
        {"held, another top fixed", true, true, false, UpdateSolveFailed, 0.0},
        {"held, two tops made upright", true, false, true, UpdateSolveFailed, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int tag = NewInteraction();
        HeldComb comb(tag, kTeeth, c.hold);
        ASSERT_TRUE(comb.Complete());
        ASSERT_EQ(static_cast<int>(comb.faces.size()), 4 * kTeeth + 2);
        ASSERT_EQ(static_cast<int>(comb.tops.size()), kTeeth);
        if (c.hold) {
            EXPECT_GT(comb.held, 19000);
        }
        const int dragged = comb.tops[kTeeth / 2];
        const int other = comb.tops.front();
        if (c.fixAnotherTop) {
            ResultType result = ResultTypeOk;
            const int fixed[] = {comb.reference.at(other)};
            CreateRelation(tag, RelationTypeFixed, Array<int>(1, fixed), &result);
            ASSERT_EQ(result, ResultTypeOk);
        }
        if (c.uprightTops) {
            ResultType result = ResultTypeOk;
            const int tops[] = {comb.reference.at(other), comb.reference.at(comb.tops.back())};
            CreateRelation(tag, RelationTypePerpendicular, Array<int>(2, tops), &result);
            ASSERT_EQ(result, ResultTypeOk);
        }
        const std::vector<UpdateStatus> statuses = comb.DragUp(dragged, distances);
        for (UpdateStatus status : statuses)
            EXPECT_EQ(status, c.status);
        if (c.status == UpdateApplied) {
            ResultType result = ResultTypeOk;
            EXPECT_TRUE(DebugCheckInteractionRelations(tag, &result));
            EXPECT_EQ(result, ResultTypeOk);
        }
        const double moved = c.status == UpdateApplied ? distances.back() : 0.0;
        EXPECT_NEAR(HeldComb::Height(dragged), 15 + moved, 1e-6);
        for (int top : comb.tops)
            if (top != dragged) {
                EXPECT_NEAR(HeldComb::Height(top), 15 + c.othersMove * moved, 1e-6);
            }
    }
}

// A part drawn a thousand times larger or smaller is the same part: with the found relations held,
// a drag of a tooth's top by the same share of the part applies alike and carries every top along.
TEST_F(HeldCombTest, ADragOfATopWithTheFoundRelationsHeldAppliesAlikeAtEveryScale)
{
    constexpr int kTeeth = 12;
    const std::vector<double> distances = {0.15, 0.3, 0.45};
    for (double scale : {1e-3, 1.0, 1e3}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        const int tag = NewInteraction();
        HeldComb comb(tag, kTeeth, true, scale);
        ASSERT_TRUE(comb.Complete());
        ASSERT_EQ(static_cast<int>(comb.tops.size()), kTeeth);
        EXPECT_GT(comb.held, 1000);
        std::vector<double> scaled;
        for (double distance : distances)
            scaled.push_back(distance * scale);
        const int dragged = comb.tops[kTeeth / 2];
        for (UpdateStatus status : comb.DragUp(dragged, scaled))
            EXPECT_EQ(status, UpdateApplied);
        for (int top : comb.tops)
            EXPECT_NEAR(HeldComb::Height(top) / scale, 15 + distances.back(), 1e-6);
    }
}

}  // namespace
}  // namespace testing
}  // namespace QEL
