#pragma once

#include <string>

namespace KX {

// The game's folder under the user data folder ("Lumorra2/"), created with its parents;
// ends in "/".
std::string getUserDataFolder();

} // namespace KX
