#pragma once

#include <AL/al.h>

namespace KX {

class SoundResource;

// One chunk of a resource: an OpenAL buffer decoded on first use and shared by every source
// that queues it.
class SoundBufferOAL {
public:
    SoundBufferOAL() = default;
    ~SoundBufferOAL();
    SoundBufferOAL(const SoundBufferOAL&) = delete;
    SoundBufferOAL& operator=(const SoundBufferOAL&) = delete;

    void upload(const void* data, int byteSize, long sampleRate, int channels);
    void release();

    ALuint mBuffer = 0;
    SoundResource* mOwner = nullptr;
    bool mLoaded = false;
    unsigned mFirstSample = 0;
    unsigned mSampleCount = 0;
    int mUseCount = 0;
    int mByteSize = 0;
};

} // namespace KX
