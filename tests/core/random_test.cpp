/*
 * Pins the engine's random numbers to exact values for known seeds and checks that each thread
 * keeps its own generator state.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/random.h"

namespace {

std::vector<int> draws(int n)
{
    std::vector<int> values;
    for (int i = 0; i < n; ++i)
        values.push_back(KX::rand());
    return values;
}

} // namespace

TEST(Random, FifteenBitSequenceFromItsSeed)
{
    KX::srand(1);
    EXPECT_EQ(draws(5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    KX::srand(7);
    const std::vector<int> seven = draws(1000);
    KX::srand(7);
    EXPECT_EQ(draws(1000), seven);
    for (int value : seven) {
        EXPECT_GE(value, 0);
        EXPECT_LE(value, KX::RAND_MAXIMUM);
    }
}

TEST(Random, EveryThreadHasItsOwnSequence)
{
    KX::srand(99);
    const std::vector<int> expected = draws(2);
    // Seeding again rewinds to the first draw. One value is taken before the worker runs and one
    // after, so a shared state would shift the second.
    KX::srand(99);
    const int first = KX::rand();
    std::vector<int> worker;
    std::thread thread([&worker] { worker = draws(3); }); // starts from seed 1, like every thread
    thread.join();
    EXPECT_EQ(worker, (std::vector<int>{41, 18467, 6334}));
    EXPECT_EQ((std::vector<int>{first, KX::rand()}), expected); // the worker's draws took none of ours
}
