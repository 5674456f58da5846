#include <gtest/gtest.h>

#include <vector>

#include "platform/frame_pacer.h"

namespace {

// A clock that moves only when the test or the pacer's sleep moves it.
int64_t gNow = 0;
std::vector<int64_t> gSleeps;

int64_t fakeClock()
{
    return gNow;
}

void fakeSleep(int64_t nanoseconds)
{
    gSleeps.push_back(nanoseconds);
    gNow += nanoseconds;
}

constexpr int64_t MS = 1000000;

class FramePacerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gNow = 1000 * MS;
        gSleeps.clear();
    }

    // Frames that take `work` each, then swap; the swap itself takes `swap`.
    void frames(platform::FramePacer& pacer, int count, int64_t work, int64_t swap = 0)
    {
        for (int i = 0; i < count; ++i) {
            gNow += work + swap;
            pacer.afterSwap();
        }
    }
};

TEST_F(FramePacerTest, SwapsThatReturnAtOnceAreSpacedByTheRefreshInterval)
{
    platform::FramePacer pacer(fakeClock, fakeSleep);
    pacer.setRefreshRate(50); // 20 ms
    frames(pacer, 1, 2 * MS);
    EXPECT_TRUE(gSleeps.empty()) << "the first swap has nothing to wait for";
    const int64_t first = gNow;
    frames(pacer, 10, 2 * MS);
    ASSERT_EQ(gSleeps.size(), 10u);
    for (int64_t sleep : gSleeps)
        EXPECT_EQ(sleep, 18 * MS);
    EXPECT_EQ(gNow - first, 10 * 20 * MS);
}

TEST_F(FramePacerTest, SwapsThatWaitedForTheRefreshAreLeftAlone)
{
    platform::FramePacer pacer(fakeClock, fakeSleep);
    pacer.setRefreshRate(50);
    frames(pacer, 1, 0);
    frames(pacer, 5, 3 * MS, 17 * MS);                  // the swap waited for the blank
    frames(pacer, 5, 3 * MS, 17 * MS - MS / 2);         // a little early, within the tolerance
    frames(pacer, 1, 45 * MS);                          // a slow frame
    EXPECT_TRUE(gSleeps.empty());
    // The next interval counts from the slow frame's swap.
    frames(pacer, 1, 5 * MS);
    ASSERT_EQ(gSleeps.size(), 1u);
    EXPECT_EQ(gSleeps[0], 15 * MS);
}

TEST_F(FramePacerTest, AnUnknownRefreshRateIsSixtyHertz)
{
    platform::FramePacer pacer(fakeClock, fakeSleep);
    pacer.setRefreshRate(0);
    EXPECT_EQ(pacer.interval(), 1000 * MS / 60);
    pacer.setRefreshRate(-3);
    EXPECT_EQ(pacer.interval(), 1000 * MS / 60);
    pacer.setRefreshRate(144);
    EXPECT_EQ(pacer.interval(), 1000 * MS / 144);
}

} // namespace
