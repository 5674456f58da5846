#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Replaces the file at path with bytes so that a crash or a failed write at any instant
// leaves either the old file or the new one: the bytes go to a fresh temporary file in the
// same folder, which is synced and renamed over the old file, then the folder is synced.
// On failure the temporary file is removed, the old file is untouched and false is returned.
// Once the rename is done the write has succeeded; folderSynced tells whether the folder
// sync did too. A success also removes temporaries that killed writers left in the folder.
bool writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                         bool* folderSynced = nullptr);

// The whole file, or nothing when it cannot be opened or read or holds more than maxBytes.
std::optional<std::vector<std::uint8_t>> readFile(const std::string& path, std::size_t maxBytes);

// The file's length in bytes, or -1 when it cannot be opened.
std::int64_t fileSize(const std::string& path);

// 0 when the file was deleted, non-zero otherwise.
int removeFile(const std::string& path);

} // namespace platform
