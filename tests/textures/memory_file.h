/*
 * Serves reads from its own copy of a byte vector, with a position that read() advances and seek()
 * moves.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "files/file.h"

// A file over bytes held in memory, for feeding the decoders without the file system.
class MemoryFile : public KX::SeekableFile {
public:
    explicit MemoryFile(std::vector<uint8_t> bytes) : mBytes(std::move(bytes)) {}
    MemoryFile(const uint8_t* bytes, size_t size) : mBytes(bytes, bytes + size) {}

    int read(void* buffer, int count) override
    {
        if (count <= 0)
            return 0;
        // The position stays at or below the size, so this subtraction can't wrap. At the end n is
        // 0.
        const size_t n = std::min(size_t(count), mBytes.size() - mPosition);
        if (n)
            std::memcpy(buffer, mBytes.data() + mPosition, n);
        mPosition += n;
        return int(n);
    }
    int close() override { return 0; }
    int size() override { return int(mBytes.size()); }
    int tell() override { return int(mPosition); }
    int open(const char*) override { return 1; }
    int seek(int position) override
    {
        // Clamps at both ends, which keeps that rule: a negative position becomes 0 and one past
        // the end becomes the size.
        mPosition = std::min(size_t(std::max(position, 0)), mBytes.size());
        return 0;
    }

private:
    std::vector<uint8_t> mBytes;
    size_t mPosition = 0;
};
