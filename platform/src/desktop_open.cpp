/*
 * Hands a regular, non-executable file inside a given folder to xdg-open. openWithDesktop resolves
 * and checks the path, then spawnDetached starts the opener without waiting for it. A hook set
 * through setSpawnHook takes the place of the real process.
 */
#include "platform/desktop_open.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

std::atomic<SpawnHook> gSpawnHook{nullptr};

// Resolves symbolic links and ".." parts; empty when the path does not exist.
std::string realPath(const std::string& path)
{
    char buffer[PATH_MAX];
    return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

bool spawnDetached(const std::vector<std::string>& argv)
{
    if (SpawnHook hook = gSpawnHook.load())
        return hook(argv);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return false;
    // The opener ends on its own once it has handed the file on; nobody waits for it here.
    std::thread([pid] {
        // Collecting the exit status keeps the ended child from staying behind as a zombie.
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace

void setSpawnHook(SpawnHook hook)
{
    gSpawnHook.store(hook);
}

DesktopOpenResult openWithDesktop(const std::string& folder, const std::string& name)
{
    const std::string realFolder = realPath(folder);
    const std::string realFile = realPath(folder + "/" + name);
    if (realFolder.empty() || realFile.empty())
        return DesktopOpenResult::OPEN_NOT_FOUND;
    // Both paths are resolved, so a link or ".." leading out of the folder shows here. The added
    // slash keeps /data/shots2/a.png from passing as part of /data/shots.
    if (realFile.compare(0, realFolder.size() + 1, realFolder + "/") != 0)
        return DesktopOpenResult::OPEN_OUTSIDE_FOLDER;
    struct stat st {};
    if (::stat(realFile.c_str(), &st) != 0)
        return DesktopOpenResult::OPEN_NOT_FOUND;
    if (!S_ISREG(st.st_mode))
        return DesktopOpenResult::OPEN_NOT_REGULAR;
    if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0)
        return DesktopOpenResult::OPEN_EXECUTABLE;
    return spawnDetached({"xdg-open", realFile}) ? DesktopOpenResult::OPEN_STARTED : DesktopOpenResult::OPEN_SPAWN_FAILED;
}

} // namespace platform
