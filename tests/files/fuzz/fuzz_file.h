#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

// The readers open archives by path: each input is written to one file per fuzzing process,
// in memory when /dev/shm is there.
inline const std::string& fuzzInputPath(const char* extension)
{
    static const std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                    "/kx_fuzz_" + std::to_string(getpid()) + extension;
    return path;
}

inline bool writeFuzzInput(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}
