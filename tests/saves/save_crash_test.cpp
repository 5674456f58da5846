// A process that saves in a loop is killed at random instants; every save file must then
// be a complete old or new version, never damaged or missing.
#include "player/game_properties.h"
#include "field/saved_level.h"
#include "player/save_file.h"

#include <csignal>
#include <spawn.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "temp_user_folder.h"

namespace {

class SaveCrashTest : public TempUserFolder {
protected:
    // In memory when possible: a kill cannot land inside a disk sync that takes longer than
    // the whole write, and disk load on the machine does not stretch the test. Atomicity
    // against a killed writer comes from the rename, which every file system here honours.
    std::filesystem::path baseFolder() const override
    {
        std::error_code ignored;
        if (std::filesystem::is_directory("/dev/shm", ignored) && ::access("/dev/shm", W_OK) == 0)
            return "/dev/shm";
        return TempUserFolder::baseFolder();
    }
};

// posix_spawn rather than fork: copying the page tables of a sanitized parent a thousand
// times would take longer than the whole test should.
pid_t spawnHelper(const std::string& argument, int closeInChild = -1, const char* helper = SAVE_CRASH_HELPER)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (closeInChild >= 0)
        posix_spawn_file_actions_addclose(&actions, closeInChild);
    std::string program = helper;
    std::string arg = argument;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t child = -1;
    if (::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

struct Saved {
    bool valid = false;
    std::int32_t listCounter = -1;
    std::int32_t profileCounter = -1;
};

std::int32_t counterInName(const std::u16string& name)
{
    std::int32_t value = 0;
    for (std::size_t i = 1; i < name.size() && name[i] >= u'0' && name[i] <= u'9'; ++i)
        value = value * 10 + (name[i] - u'0');
    return value;
}

Saved readSaved()
{
    Saved saved;
    GameProperties reader;
    if (reader.readProfileList(false) != 0 || reader.mProfiles.size() != 1)
        return saved;
    saved.listCounter = counterInName(reader.mProfiles[0].mName);
    const bool profileRead = reader.readProfile(true) == 0;
    saved.profileCounter = reader.mCurrentRecord.mStats[0].mScore;
    reader.mProfiles.clear(); // save nothing
    saved.valid = profileRead;
    return saved;
}

} // namespace

TEST_F(SaveCrashTest, KilledWhileSavingLeavesTheOldOrTheNewFile)
{
    constexpr int KILLS = 1000;
    std::signal(SIGPIPE, SIG_IGN);

    int status = 0;
    const pid_t first = spawnHelper("--once");
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    Saved previous = readSaved();
    ASSERT_TRUE(previous.valid);

    std::minstd_rand random(20240611);
    std::uniform_int_distribution<int> delayMicros(0, 2000);
    int advanced = 0;
    for (int kill = 0; kill < KILLS; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = spawnHelper(std::to_string(ready[1]), ready[0]);
        ASSERT_GT(child, 0);
        ::close(ready[1]);
        char byte = 0;
        // Wait until the helper has read its files and starts saving, then let it run a while.
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ::usleep(useconds_t(delayMicros(random)));
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the helper did not start (status " << status << ")";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const Saved now = readSaved();
        ASSERT_TRUE(now.valid) << "after kill " << kill;
        // The list is saved before the profile, so it is the same pass or one ahead.
        ASSERT_TRUE(now.listCounter == now.profileCounter || now.listCounter == now.profileCounter + 1)
            << "after kill " << kill << ": list " << now.listCounter << ", profile " << now.profileCounter;
        ASSERT_GE(now.profileCounter, previous.profileCounter) << "after kill " << kill;
        if (now.profileCounter > previous.profileCounter)
            ++advanced;
        previous = now;
    }
    EXPECT_GT(advanced, 0);
    std::printf("%d kills, %d of them after at least one more complete save, final counter %d, "
                "%d temporary files left by interrupted writes\n",
                KILLS, advanced, previous.profileCounter, countTemporaryFiles());

    // The next save clears away what the killed writers left.
    const pid_t last = spawnHelper("--once");
    ASSERT_EQ(::waitpid(last, &status, 0), last);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(countTemporaryFiles(), 0);
}

// The score of the saved level the helper writes; -1 when the file does not read as one.
std::int32_t savedLevelCounter()
{
    std::vector<std::uint8_t> payload(SaveFile::MAX_PAYLOAD_SIZE);
    const int size = SaveFile::read(SavedLevel::fileName(GAME_TYPE_CAMPAIGN, 7), payload.data(), payload.size());
    SavedLevel level;
    if (size < 1 || !SavedLevel::parse(payload.data(), std::size_t(size), level))
        return -1;
    return level.mScore;
}

TEST_F(SaveCrashTest, KilledWhileSavingALevelLeavesTheOldOrTheNewFile)
{
    constexpr int KILLS = 1000;
    std::signal(SIGPIPE, SIG_IGN);

    int status = 0;
    const pid_t first = spawnHelper("--once", -1, SAVED_LEVEL_CRASH_HELPER);
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::int32_t previous = savedLevelCounter();
    ASSERT_EQ(previous, 1);

    std::minstd_rand random(20240612);
    std::uniform_int_distribution<int> delayMicros(0, 2000);
    int advanced = 0;
    for (int kill = 0; kill < KILLS; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = spawnHelper(std::to_string(ready[1]), ready[0], SAVED_LEVEL_CRASH_HELPER);
        ASSERT_GT(child, 0);
        ::close(ready[1]);
        char byte = 0;
        const bool started = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ::usleep(useconds_t(delayMicros(random)));
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(started) << "the helper did not start (status " << status << ")";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const std::int32_t now = savedLevelCounter();
        ASSERT_GE(now, previous) << "after kill " << kill;
        if (now > previous)
            ++advanced;
        previous = now;
    }
    EXPECT_GT(advanced, 0);
    std::printf("%d kills, %d of them after at least one more complete save of the level, final counter %d, "
                "%d temporary files left by interrupted writes\n",
                KILLS, advanced, previous, countTemporaryFiles());
}
