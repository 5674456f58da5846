#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The container of every file the game saves: a byte-sum checksum and a version word in
// front of the caller's payload, in the user data folder. Missing, short, damaged or foreign
// files read as absent. Stateless; safe on any thread as long as each file has one owner.
class SaveFile {
public:
    static constexpr std::uint32_t VERSION = 19;
    static constexpr std::size_t HEADER_SIZE = 8;
    static constexpr std::size_t MAX_PAYLOAD_SIZE = 65536;

    SaveFile() = delete;

    static std::uint32_t checksum(const void* data, std::size_t size);

    // 0 when the file was written, 1 otherwise (the old file, if any, is then untouched).
    static int write(const std::string& name, const void* data, std::size_t size);

    // Copies min(maxSize, payload length) leading payload bytes (the whole payload when
    // maxSize is 0) into buffer and returns that count; -1 when the file is absent or invalid.
    static int read(const std::string& name, void* buffer, std::size_t maxSize);

    // The same check and copy over the bytes of a whole file already in memory.
    static int unpack(const std::uint8_t* file, std::size_t fileSize, void* buffer, std::size_t maxSize);

    // The file length minus the header, or -1 when the file cannot be opened.
    static std::int64_t payloadSize(const std::string& name);

    // 0 when the file was deleted, non-zero otherwise.
    static int remove(const std::string& name);

    static std::string path(const std::string& name);
};
