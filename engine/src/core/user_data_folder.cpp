/*
 * Builds the path of the game's data folder and creates it on each call.
 */
#include "core/user_data_folder.h"

#include "platform/paths.h"

namespace KX {

int getUserDataFolder(std::string& folder)
{
    const std::string root = platform::userDataRoot();
    folder = (root.empty() ? std::string("./") : root) + "Lumorra2/";
    const bool created = platform::createDirectories(folder);
    // The fallback folder reports 1 even when it was created.
    return root.empty() || !created ? 1 : 0;
}

std::string getUserDataFolder()
{
    std::string folder;
    getUserDataFolder(folder);
    return folder;
}

} // namespace KX
