/*
 * Pins the current thread to processor 0, starts a worker from there with the mask saved before,
 * then restores the thread, comparing masks after each step.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include "platform/thread_affinity.h"

namespace {

// The thread's entry point; out is the caller's CpuMask and has to outlive the thread.
void* readMask(void* out)
{
    *static_cast<platform::CpuMask*>(out) = platform::currentThreadCpuMask();
    return nullptr;
}

TEST(ThreadAffinity, PinsRestoresAndStartsWorkersWithTheMaskFromBefore)
{
    const platform::CpuMask before = platform::currentThreadCpuMask();
    ASSERT_TRUE(before.mValid);
    if (!CPU_ISSET(0, &before.mSet))
        GTEST_SKIP() << "processor 0 is not ours to use";

    platform::CpuMask previous;
    ASSERT_TRUE(platform::pinCurrentThreadToFirstProcessor(previous));
    EXPECT_TRUE(CPU_EQUAL(&previous.mSet, &before.mSet));
    const platform::CpuMask pinned = platform::currentThreadCpuMask();
    EXPECT_EQ(CPU_COUNT(&pinned.mSet), 1);
    EXPECT_TRUE(CPU_ISSET(0, &pinned.mSet));

    // A worker started from the pinned thread with the kept mask is not pinned.
    platform::CpuMask worker;
    pthread_t thread;
    ASSERT_TRUE(platform::startWorkerThread(thread, readMask, &worker, previous));
    // Only after the join may worker be read, since the thread writes it.
    ASSERT_TRUE(platform::joinWorkerThread(thread));
    EXPECT_TRUE(CPU_EQUAL(&worker.mSet, &before.mSet));

    // Later tests may run on this same thread, so the pinning must not outlast the test.
    EXPECT_TRUE(platform::setCurrentThreadCpuMask(previous));
    const platform::CpuMask after = platform::currentThreadCpuMask();
    EXPECT_TRUE(CPU_EQUAL(&after.mSet, &before.mSet));
}

} // namespace
