// The real part held as the benchmarks hold it: every face named and referenced, every relation
// made, at one cell and at a grid with a row left unfilled.
#include "HeldRealPart.h"

#include "tests/toolkit/core/frame/ApiTestFixture.h"

namespace QEL {
namespace testing {
namespace {

class RealPartTest : public ApiTest {};

TEST_F(RealPartTest, EveryFaceIsReferencedAndHeld)
{
    for (int cells : {1, 5}) {
        const int tag = NewInteraction();
        HeldRealPart part(tag, cells);
        EXPECT_TRUE(part.Complete()) << cells << " cells";
        EXPECT_EQ(part.faceCount, 10 + 19 * cells);
        // Per cell 6 radii, 4 upright holes, 4 parallel floors, 2 concentrics, 3 parallel walls
        // and 2 distances; a coplanar pair for each cell with one above it.
        const int above = cells > 3 ? cells - 3 : 0;
        EXPECT_EQ(static_cast<int>(part.relations.size()), 2 + 21 * cells + 2 * above);
        EXPECT_EQ(GetRelationCount(tag, nullptr), 2 + 21 * cells + 2 * above);
    }
}

}  // namespace
}  // namespace testing
}  // namespace QEL
