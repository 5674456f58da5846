#pragma once

#include <string>

namespace KX {

// The game's folder under the user data folder ("Lumorra2/"), created with its parents; ends in
// "/". Returns 0 on success, 1 when no user data folder is known (the folder is then
// "./Lumorra2/") or the folder cannot be created.
int getUserDataFolder(std::string& folder);

// The same folder for callers that do not test the outcome.
std::string getUserDataFolder();

} // namespace KX
