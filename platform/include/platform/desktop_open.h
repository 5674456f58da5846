#pragma once

#include <string>
#include <vector>

namespace platform {

enum class DesktopOpenResult {
    OPEN_STARTED,
    OPEN_NOT_FOUND,      // no such file, or the folder is unknown
    OPEN_NOT_REGULAR,    // a folder, device, socket...
    OPEN_OUTSIDE_FOLDER, // its real path leaves the folder (a link pointing elsewhere)
    OPEN_EXECUTABLE,     // it carries an execute permission
    OPEN_SPAWN_FAILED,
};

// Hands the file `name` of `folder` to the desktop's opener: "xdg-open" started through
// posix_spawnp with an argument vector (never a shell) and not waited for; a detached thread
// reaps it. Only an existing regular file whose real path lies inside the folder and that has
// no execute permission is handed over.
DesktopOpenResult openWithDesktop(const std::string& folder, const std::string& name);

// Test seam: while set, receives the argument vector in place of the spawn, and its result
// stands for the spawn's success.
using SpawnHook = bool (*)(const std::vector<std::string>& argv);
void setSpawnHook(SpawnHook hook);

} // namespace platform
