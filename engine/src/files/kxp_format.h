#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace KX {

// The package archive's on-disk layout, shared by the reader and the packer:
// three 32-bit little-endian header words (the third is the record count N), then N records
// forming an open-addressing hash table, then the files' raw bytes.
inline constexpr uint32_t KXP_HEADER_SIZE = 12;
inline constexpr uint32_t KXP_NAME_SIZE = 128;

struct TableEntry {
    char name[KXP_NAME_SIZE]; // NUL-terminated within the field
    uint32_t offset;          // absolute position of the file's first byte
    uint32_t size;
};
static_assert(sizeof(TableEntry) == 136, "records are read straight from the archive");
static_assert(std::endian::native == std::endian::little, "records are read in place");

// h = h * 31 + byte with the bytes taken as signed; wraps at 32 bits.
inline uint32_t kxpHash(const char* name, size_t length)
{
    uint32_t h = 0;
    for (size_t i = 0; i < length; ++i)
        h = h * 31u + uint32_t(int32_t(static_cast<signed char>(name[i])));
    return h;
}

} // namespace KX
