#pragma once

#include <memory>
#include <string>

#include <AL/al.h>

#include "sound_system/ogg_decoder.h"
#include "sound_system/sound_buffer_oal.h"

namespace KX {

// How a sound is loaded and played: a resource of the package "default".
struct SoundDesc {
    std::string mFileName;
    int mGroup = 0;
    float mVolume = 1.0f;
    bool mLooped = false;
    unsigned mPriority = 0;
};

// One loaded sound: its decoder and its stream cut into chunks.
class SoundResource {
public:
    static constexpr unsigned CHUNK_SAMPLES = 11025;
    // 11025 samples of two 16-bit channels.
    static constexpr int CHUNK_BUFFER_BYTES = 44112;

    SoundResource() = default;

    // Opens the stream and lays out its chunks; no OpenAL call (loader threads run this).
    void load(const SoundDesc& desc);
    void loadChunk(SoundBufferOAL& chunk);
    SoundBufferOAL* chunk(int index);
    SoundBufferOAL* findChunkByBuffer(ALuint buffer);

    std::unique_ptr<OggDecoder> mDecoder;
    std::unique_ptr<SoundBufferOAL[]> mChunks;
    int mChunkCount = 0;
    int mGroup = 0;
    float mVolume = 1.0f;
    bool mLooped = false;
    unsigned mPriority = 0;
};

} // namespace KX
