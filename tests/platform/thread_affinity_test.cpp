#include <gtest/gtest.h>

#include <pthread.h>

#include "platform/thread_affinity.h"

namespace {

void* readMask(void* out)
{
    *static_cast<platform::AffinityMask*>(out) = platform::currentThreadAffinity();
    return nullptr;
}

TEST(ThreadAffinity, PinsRestoresAndStartsWorkersWithTheOriginalMask)
{
    const platform::AffinityMask before = platform::currentThreadAffinity();
    ASSERT_TRUE(before.valid);
    if (!CPU_ISSET(0, &before.set))
        GTEST_SKIP() << "processor 0 is not ours to use";

    platform::AffinityMask previous;
    ASSERT_TRUE(platform::pinCurrentThreadToFirstProcessor(previous));
    EXPECT_TRUE(CPU_EQUAL(&previous.set, &before.set));
    const platform::AffinityMask pinned = platform::currentThreadAffinity();
    EXPECT_EQ(CPU_COUNT(&pinned.set), 1);
    EXPECT_TRUE(CPU_ISSET(0, &pinned.set));
    const platform::AffinityMask original = platform::originalAffinity();
    EXPECT_TRUE(CPU_EQUAL(&original.set, &before.set));

    // A worker started from the pinned thread runs with the original mask, not the pinned one.
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    platform::applyOriginalAffinity(attributes);
    platform::AffinityMask worker;
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, readMask, &worker), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_TRUE(CPU_EQUAL(&worker.set, &before.set));

    EXPECT_TRUE(platform::setCurrentThreadAffinity(previous));
    const platform::AffinityMask after = platform::currentThreadAffinity();
    EXPECT_TRUE(CPU_EQUAL(&after.set, &before.set));
}

} // namespace
