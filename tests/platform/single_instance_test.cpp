/*
 * Acquires the same application name twice and checks that only the holder of the lock is first,
 * and that the other can send it a request which it finds by polling. One test keeps both objects
 * in one process, the other acquires the second in a forked child.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/single_instance.h"

namespace {

TEST(SingleInstance, SecondCopyTellsTheFirstToComeForward)
{
    auto first = platform::SingleInstance::acquire("Lumorra 2");
    ASSERT_TRUE(first->isFirst());
    EXPECT_FALSE(first->pollActivation());

    // The lock lives in the runtime folder and is named from a hash, not from the name itself.
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(first->lockPath().rfind(runtime, 0), 0u) << first->lockPath();
    EXPECT_EQ(first->lockPath().find("Lumorra"), std::string::npos);
    EXPECT_EQ(access(first->lockPath().c_str(), F_OK), 0);

    auto second = platform::SingleInstance::acquire("Lumorra 2");
    EXPECT_FALSE(second->isFirst());
    EXPECT_TRUE(second->sendActivate());
    EXPECT_TRUE(first->pollActivation());
    EXPECT_FALSE(first->pollActivation()) << "one request, one answer";

    // Another application name is not the same game.
    auto other = platform::SingleInstance::acquire("Some Other Game");
    EXPECT_TRUE(other->isFirst());
    EXPECT_FALSE(first->pollActivation());

    second.reset();
    first.reset();
    auto again = platform::SingleInstance::acquire("Lumorra 2");
    EXPECT_TRUE(again->isFirst()) << "the lock goes with the process that held it";
}

TEST(SingleInstance, WorksAcrossProcesses)
{
    auto first = platform::SingleInstance::acquire("Lumorra 2 processes");
    ASSERT_TRUE(first->isFirst());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto second = platform::SingleInstance::acquire("Lumorra 2 processes");
        // The result travels in the exit code, as a failed expectation in the child would not
        // reach the parent. _exit also skips the destructor of the child's copy of first.
        _exit(!second->isFirst() && second->sendActivate() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(first->pollActivation());
}

} // namespace
