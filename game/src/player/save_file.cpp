/*
 * Wraps a payload in an 8-byte header, checksum then version, and hands it to the platform layer
 * to be stored in the user data folder. Reading goes the other way and gives out payload bytes
 * only after size, checksum and version have all passed.
 */
#include "player/save_file.h"

#include <cstring>
#include <vector>

#include "core/log_system.h"
#include "platform/atomic_file.h"
#include "core/user_data_folder.h"

namespace {

void putWord(std::uint8_t* out, std::uint32_t value)
{
    // Lowest byte first, whatever the machine's own order: version 19 is stored as the bytes 19,
    // 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        out[i] = std::uint8_t(value >> (8 * i));
}

std::uint32_t getWord(const std::uint8_t* in)
{
    return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 |
           std::uint32_t(in[3]) << 24;
}

} // namespace

std::uint32_t SaveFile::checksum(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The largest payload sums to at most 65536 * 255 = 16711680, so the total cannot wrap.
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += bytes[i];
    return sum;
}

std::string SaveFile::path(const std::string& name)
{
    return KX::getUserDataFolder() + name;
}

int SaveFile::write(const std::string& name, const void* data, std::size_t size)
{
    // A payload the reader would refuse is not written: it would replace a good file with
    // one that reads as absent.
    if (size > MAX_PAYLOAD_SIZE || (size > 0 && !data))
        return 1;
    std::vector<std::uint8_t> bytes(HEADER_SIZE + size);
    // The sum covers the payload only, not the version word.
    putWord(bytes.data(), checksum(data, size));
    putWord(bytes.data() + 4, VERSION);
    if (size > 0)
        std::memcpy(bytes.data() + HEADER_SIZE, data, size);
    bool folderSynced = false;
    if (!platform::writeFileAtomically(path(name), bytes, &folderSynced))
        return 1;
    if (!folderSynced)
        KX::logLine("WARNING: the folder of %s was not synced after the save", name.c_str());
    return 0;
}

int SaveFile::unpack(const std::uint8_t* file, std::size_t fileSize, void* buffer, std::size_t maxSize)
{
    // Short files are refused before the subtraction, which would wrap below zero. A header with
    // no payload is refused too, so an empty save reads as absent.
    if (!file || fileSize <= HEADER_SIZE || fileSize - HEADER_SIZE > MAX_PAYLOAD_SIZE)
        return -1;
    const std::uint8_t* payload = file + HEADER_SIZE;
    const std::size_t n = fileSize - HEADER_SIZE;
    if (getWord(file) != checksum(payload, n) || getWord(file + 4) != VERSION)
        return -1;
    const std::size_t count = (maxSize == 0 || maxSize > n) ? n : maxSize;
    std::memcpy(buffer, payload, count);
    return int(count);
}

int SaveFile::read(const std::string& name, void* buffer, std::size_t maxSize)
{
    const auto file = platform::readFile(path(name), HEADER_SIZE + MAX_PAYLOAD_SIZE);
    if (!file)
        return -1;
    return unpack(file->data(), file->size(), buffer, maxSize);
}

// Looks at the length alone, so a positive result does not mean that read() will accept the file.
std::int64_t SaveFile::payloadSize(const std::string& name)
{
    const std::int64_t length = platform::fileSize(path(name));
    return length < 0 ? -1 : length - std::int64_t(HEADER_SIZE);
}

int SaveFile::remove(const std::string& name)
{
    return platform::removeFile(path(name));
}
