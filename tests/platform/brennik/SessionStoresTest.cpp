// Stores of what later calls may use again: the thread that stops the session finds its own
// emptied at once, another thread finds its own empty when it next uses them.
#include "SessionStores.h"

#include "brennik.h"
#include "brennik_test.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace {

TEST(SessionStores, StoppingTheSessionEmptiesEveryThreadsStores)
{
    brennik::test::RestartSession();
    thread_local brennik::SessionKept<std::vector<int>> t_mine;
    t_mine.Get().push_back(1);

    std::promise<void> filled, stopped;
    std::size_t sizeSeenAfterStop = 1;
    std::thread other([&] {
        brennik::SessionKept<std::vector<int>> theirs;
        theirs.Get().assign(1000, 2);
        filled.set_value();
        stopped.get_future().wait();
        sizeSeenAfterStop = theirs.Get().size();
    });
    filled.get_future().wait();
    EXPECT_EQ(brennik::test::SessionStoresHolding(), 1u) << "only the calling thread's are counted";
    ASSERT_EQ(BQ_SESSION_stop(), 0);
    EXPECT_EQ(brennik::test::SessionStoresHolding(), 0u);
    EXPECT_TRUE(t_mine.Get().empty());
    stopped.set_value();
    other.join();
    EXPECT_EQ(sizeSeenAfterStop, 0u);

    // Filled again in the next session, a store keeps what it holds until that one stops.
    brennik::test::RestartSession();
    t_mine.Get().push_back(3);
    brennik::test::RestartSession();
    EXPECT_TRUE(t_mine.Get().empty());
}

}  // namespace
