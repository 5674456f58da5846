/*
 * Replays each entry of the corpus directory through exerciseScene in a child process of its own
 * and accepts only a normal exit with status 0 or 255.
 */
#include <filesystem>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "archive_exercise.h"
#include "archive_fixture.h"

using namespace archive_test;

namespace {

// A replayed input either reads cleanly or ends in a fatal report; never a crash.
bool cleanOrFatal(int status)
{
    // A child killed by a signal, as after a bad memory access or an abort, fails WIFEXITED and so
    // the test.
    return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 255);
}

} // namespace

TEST_F(ArchiveTest, FuzzCorpusReplays)
{
    const std::filesystem::path corpus = std::filesystem::path(KX_TEST_SOURCE_DIR) / "tests/archives/corpus";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        mFileSystem.setEntry("default", "replay", entry.path().string());
        EXPECT_EXIT(
            {
                exerciseScene("replay");
                std::exit(0);
            },
            cleanOrFatal, "")
            << entry.path();
        ++files;
    }
    // Without this check an empty directory would pass with nothing replayed.
    EXPECT_GT(files, 0);
}
