// The marks' list: positions, look-up by tag and removal in any order, against a plain vector
// that closes each gap.
#include "core/rollback/MarkList.h"
#include "core/rollback/RollbackState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace QEL {
namespace testing {
namespace {

constexpr int kMarks = 300;

// The tag of the i-th mark: increasing, with gaps, as the kernel's counter hands them out.
int TagOf(int i) { return 10 + 3 * i; }

// Checks every position, every tag and every pointer of the list against the live marks.
void ExpectSame(const MarkList& list, const std::vector<int>& live, RollbackState* states)
{
    ASSERT_EQ(list.Count(), static_cast<int>(live.size()));
    EXPECT_EQ(list.Empty(), live.empty());
    EXPECT_EQ(list.At(-1), nullptr);
    EXPECT_EQ(list.At(list.Count()), nullptr);
    EXPECT_EQ(list.Back(), live.empty() ? nullptr : &states[live.back()]);
    for (size_t at = 0; at < live.size(); ++at)
        ASSERT_EQ(list.At(static_cast<int>(at)), &states[live[at]]) << at;
    std::vector<int> positions(kMarks, -1);
    for (size_t at = 0; at < live.size(); ++at)
        positions[live[at]] = static_cast<int>(at);
    for (int i = 0; i < kMarks; ++i) {
        ASSERT_EQ(list.Find(TagOf(i)), positions[i]) << i;
        ASSERT_EQ(list.Contains(&states[i]), positions[i] >= 0) << i;
        ASSERT_EQ(list.Find(TagOf(i) + 1), -1);
    }
}

// Positions to remove at, one after another, for a list of kMarks marks.
std::vector<int> RemovalPositions(const std::string& order)
{
    std::vector<int> positions;
    std::mt19937 random(7);
    for (int left = kMarks; left > 0; --left) {
        if (order == "oldest first")
            positions.push_back(0);
        else if (order == "newest first")
            positions.push_back(left - 1);
        else if (order == "from the middle")
            positions.push_back(left / 2);
        else if (order == "second oldest first")
            positions.push_back(left > 1 ? 1 : 0);
        else
            positions.push_back(static_cast<int>(random() % static_cast<unsigned>(left)));
    }
    return positions;
}

TEST(MarkListTest, RemovingInAnyOrderKeepsPositionsTagsAndPointers)
{
    for (const char* order :
         {"oldest first", "newest first", "from the middle", "second oldest first", "random"}) {
        SCOPED_TRACE(order);
        std::unique_ptr<RollbackState[]> states(new RollbackState[kMarks]);
        MarkList list;
        std::vector<int> live(kMarks);
        std::iota(live.begin(), live.end(), 0);
        for (int i = 0; i < kMarks; ++i)
            list.Append(&states[i], TagOf(i));
        ExpectSame(list, live, states.get());
        for (const int at : RemovalPositions(order)) {
            ASSERT_EQ(list.Remove(at), &states[live[at]]);
            live.erase(live.begin() + at);
            ExpectSame(list, live, states.get());
        }
        EXPECT_EQ(list.Remove(0), nullptr);
    }
}

// Marks made again after removals (redo history dropped, new steps taken) take the next
// positions whatever holes the earlier removals left.
TEST(MarkListTest, AppendingAfterRemovalsTakesTheNextPositions)
{
    std::unique_ptr<RollbackState[]> states(new RollbackState[kMarks]);
    MarkList list;
    std::vector<int> live;
    std::mt19937 random(11);
    for (int i = 0; i < kMarks; ++i) {
        list.Append(&states[i], TagOf(i));
        live.push_back(i);
        if (i % 3 == 2) {
            const int at = static_cast<int>(random() % live.size());
            EXPECT_EQ(list.Remove(at), &states[live[at]]);
            live.erase(live.begin() + at);
        }
        if (i % 7 == 6) {
            EXPECT_EQ(list.PopBack(), &states[live.back()]);
            live.pop_back();
        }
        ExpectSame(list, live, states.get());
    }
    EXPECT_EQ(list.Remove(-1), nullptr);
    EXPECT_EQ(list.Remove(list.Count()), nullptr);
    EXPECT_EQ(list.Find(0), -1);
}

}  // namespace
}  // namespace testing
}  // namespace QEL
