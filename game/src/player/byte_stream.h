#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

// Little-endian 32-bit words of the save-file payloads.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : mOut(out) {}

    void putU32(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            mOut.push_back(std::uint8_t(value >> (8 * i)));
    }
    void putI32(std::int32_t value) { putU32(std::uint32_t(value)); }
    void putFloat(float value) { putU32(std::bit_cast<std::uint32_t>(value)); }

private:
    std::vector<std::uint8_t>& mOut;
};

// Reads words from a bounded buffer; a read past the end yields 0 and marks the reader failed,
// so a caller checks once at the end (or before trusting a count).
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    std::uint32_t getU32()
    {
        if (mFailed || mSize - mPos < 4) {
            mFailed = true;
            return 0;
        }
        const std::uint8_t* p = mData + mPos;
        mPos += 4;
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    }
    std::int32_t getI32() { return std::int32_t(getU32()); }
    float getFloat() { return std::bit_cast<float>(getU32()); }

    std::size_t position() const { return mPos; }
    std::size_t remaining() const { return mSize - mPos; }
    bool failed() const { return mFailed; }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPos = 0;
    bool mFailed = false;
};
