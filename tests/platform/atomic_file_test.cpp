// The atomic write with fsync failures injected (this binary links with --wrap=fsync) and with
// temporaries left behind by writers that were killed.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/atomic_file.h"

namespace {

// 0: fsync works; otherwise the errno it fails with.
std::atomic<int> gFileSyncError{0};
// Same convention for folders. It is separate so that a test can let the file's sync work and fail
// only the folder's, which comes after the rename.
std::atomic<int> gFolderSyncError{0};

} // namespace

// With --wrap=fsync the linker binds this name to the real fsync.
extern "C" int __real_fsync(int fd);

// The linker sends calls to fsync here. An injected error is reported as fsync reports one, with
// -1 and errno; without one the real call runs.
extern "C" int __wrap_fsync(int fd)
{
    struct stat st {};
    // The descriptor's type picks the error. If fstat fails, the file's error is used.
    const int error = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) ? gFolderSyncError.load() : gFileSyncError.load();
    if (error != 0) {
        errno = error;
        return -1;
    }
    return __real_fsync(fd);
}

namespace {

using Bytes = std::vector<std::uint8_t>;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kx-atomic-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
    }
    void TearDown() override
    {
        // A failed ASSERT leaves a test early, perhaps with an error still injected; cleared here,
        // it cannot reach the next test.
        gFileSyncError = 0;
        gFolderSyncError = 0;
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    std::string path(const std::string& name) const { return (mFolder / name).string(); }

    Bytes contents(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    void touch(const std::string& name) const { std::ofstream(path(name)) << "x"; }
    bool exists(const std::string& name) const { return std::filesystem::exists(mFolder / name); }

    int temporaries() const
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(mFolder))
            count += entry.path().filename().string().find(".tmp-") != std::string::npos;
        return count;
    }

    std::filesystem::path mFolder;
};

TEST_F(AtomicFileTest, SyncFailuresAfterAndBeforeTheRename)
{
    const Bytes before = {1, 2, 3};
    const Bytes after = {4, 5, 6, 7};
    // EIO counts as a failure, while EINVAL means that syncing is not supported and the write
    // still succeeds. A file error comes before the rename and keeps the old contents; a folder
    // error comes after it, so the new contents are in place and only folderSynced turns false.
    const struct {
        const char* what;
        int fileError;
        int folderError;
        bool written;
        bool folderSynced;
    } cases[] = {
        {"all synced", 0, 0, true, true},
        {"the folder cannot be synced: the new file is in place", 0, EIO, true, false},
        {"the folder's file system cannot sync", 0, EINVAL, true, true},
        {"the file's file system cannot sync", EINVAL, 0, true, true},
        {"the file cannot be synced: the old file stays", EIO, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written with no error injected, so each case starts from the same old contents.
        ASSERT_TRUE(platform::writeFileAtomically(path("save.dat"), before));
        gFileSyncError = c.fileError;
        gFolderSyncError = c.folderError;
        // Starts as the opposite of what is expected, so the check below passes only if the call
        // stored a value.
        bool folderSynced = !c.folderSynced;
        EXPECT_EQ(platform::writeFileAtomically(path("save.dat"), after, &folderSynced), c.written);
        gFileSyncError = 0;
        gFolderSyncError = 0;
        EXPECT_EQ(folderSynced, c.folderSynced);
        EXPECT_EQ(contents("save.dat"), c.written ? after : before);
        EXPECT_EQ(temporaries(), 0);
    }
}

TEST_F(AtomicFileTest, TemporariesOfDeadWritersGoThoseOfLiveOnesStay)
{
    // A child that has ended: its id belongs to no process now.
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0)
        _exit(0);
    // Until it is waited for, an ended child stays a zombie and its id still counts as in use.
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    // A child that waits until its pipe closes: a writer saving right now.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t live = ::fork();
    ASSERT_GE(live, 0);
    // The child has to close its own copy of the write end, or its read would never see the end of
    // the pipe.
    if (live == 0) {
        ::close(pipeEnds[1]);
        char byte;
        while (::read(pipeEnds[0], &byte, 1) > 0) {
        }
        _exit(0);
    }
    ::close(pipeEnds[0]);

    const std::string d = std::to_string(dead);
    const std::string l = std::to_string(live);
    // The names are target, .tmp-, process id and a number. Both targets differ from save.dat, so
    // a write also clears up after other files.
    const std::vector<std::string> stale = {"profiles.dat.tmp-" + d + "-0", "profile3.dat.tmp-" + d + "-12"};
    // Kept because the writer lives (the child or this process), the number is missing or is no
    // number, there is no .tmp- part, or nothing stands before it.
    const std::vector<std::string> kept = {"profiles.dat.tmp-" + l + "-0", "profiles.dat.tmp-" + std::to_string(getpid()) + "-5",
                                           "notes.tmp-" + d, "notes.tmp-" + d + "-x", "plain.dat", ".tmp-" + d + "-1"};
    for (const std::string& name : stale)
        touch(name);
    for (const std::string& name : kept)
        touch(name);

    EXPECT_TRUE(platform::writeFileAtomically(path("save.dat"), {9}));
    for (const std::string& name : stale)
        EXPECT_FALSE(exists(name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(exists(name)) << name;

    ::close(pipeEnds[1]);
    // Closing the last write end ended the child's read, so this wait returns.
    ASSERT_EQ(::waitpid(live, nullptr, 0), live);
}

} // namespace
