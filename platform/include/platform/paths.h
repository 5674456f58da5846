#pragma once

#include <string>

namespace platform {

// The per-user data folder in place of the application-data folder: $XDG_DATA_HOME, else
// $HOME/.local/share, else the home directory of the password database; ends in "/". Empty when
// none of them is known.
std::string userDataRoot();

// Creates the folder and its missing parents; true when it exists afterwards.
bool createDirectories(const std::string& path);

// The folder that holds the running executable, ending in "/".
std::string executableFolder();

} // namespace platform
