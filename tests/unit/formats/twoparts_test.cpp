// A second part beside the first: kept when the first needs it, told to stop
// when it does not, and joined whatever the first does.
#include "formats/twoparts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// A second part that works until it is told to stop (at most about ten seconds,
// so that a test never hangs): whether it was told.
void UntilCancelled(const std::atomic<bool>& cancel, bool& cancelled)
{
    for (int i = 0; i < 10000 && !cancel.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    cancelled = cancel.load();
}

}  // namespace

TEST(TwoParts, SecondIsCancelledUnlessNeededAndAlwaysJoined)
{
    bool cancelled = false;
    EXPECT_EQ(RunInTwoParts([] { return false; },
                            [&](const std::atomic<bool>& cancel) { UntilCancelled(cancel, cancelled); }),
              TwoParts::SecondNotNeeded);
    EXPECT_TRUE(cancelled);  // read after the join: the thread has ended

    int result = 0;
    EXPECT_EQ(RunInTwoParts([] { return true; }, [&](const std::atomic<bool>&) { result = 42; }),
              TwoParts::SecondNeeded);
    EXPECT_EQ(result, 42);

    cancelled = false;
    EXPECT_THROW(RunInTwoParts([]() -> bool { throw std::runtime_error("first failed"); },
                               [&](const std::atomic<bool>& cancel) { UntilCancelled(cancel, cancelled); }),
                 std::runtime_error);
    EXPECT_TRUE(cancelled);
}
