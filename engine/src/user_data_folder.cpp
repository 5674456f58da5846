/*
 * Joins the platform root and the folder name, creating the directories on every call.
 */
#include "user_data_folder.h"

#include "platform/paths.h"

namespace KX {

std::string getUserDataFolder()
{
    const std::string folder = platform::userDataRoot() + "Lumorra2/";
    platform::createDirectories(folder);
    return folder;
}

} // namespace KX
