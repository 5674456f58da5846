#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <vorbis/vorbisfile.h>

namespace KX {

// The whole compressed resource, read by vorbisfile through the memory functions below.
struct OggMemorySource {
    std::unique_ptr<unsigned char[]> mData;
    long mSize = 0;
    long mPosition = 0;
};

size_t oggMemoryRead(void* buffer, size_t elementSize, size_t count, void* source);
int oggMemorySeek(void* source, ogg_int64_t offset, int origin);
int oggMemoryClose(void* source);
long oggMemoryTell(void* source);

// One Ogg Vorbis stream decoded from a copy held in memory.
class OggDecoder {
public:
    OggDecoder() = default;
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    // The resource (name, "default"); false when it is missing, not Ogg Vorbis, or has more
    // than two channels (a chunk holds at most two).
    bool open(const std::string& fileName);
    // 16-bit signed little-endian samples from firstSample on; returns the bytes written,
    // never more than sampleCount x channels x 2.
    int decode(int64_t firstSample, void* buffer, unsigned sampleCount);

    OggVorbis_File mFile{};
    bool mOpen = false;
    OggMemorySource mSource;
    long mSize = 0;
    int64_t mCurrentSample = 0;
    long mBitrate = 0;
    int mChannels = 0;
    long mRate = 0;
    int64_t mTotalSamples = 0;

private:
    void clear();
};

} // namespace KX
