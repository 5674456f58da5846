/*
 * Cuts an Ogg Vorbis stream into fixed-length chunks and decodes each one on request. load() only
 * records where the chunks start and how long they are; loadChunk() later decodes one and uploads
 * it. The single decoder is shared by all sounds playing the resource, which is why each chunk
 * carries its own first sample.
 */
#include "sound_system/sound_resource.h"

#include <algorithm>

namespace KX {

void SoundResource::load(const SoundDesc& desc)
{
    mChunks.reset();
    mChunkCount = 0;
    mDecoder = std::make_unique<OggDecoder>();
    if (!mDecoder->open(desc.mFileName))
        return;
    const int64_t total = mDecoder->mTotalSamples;
    // Rounds up so that a shorter last chunk is kept: 25000 samples give 3 chunks of 11025, 11025
    // and 2950. An empty stream gives none.
    const int64_t count = (total + CHUNK_SAMPLES - 1) / CHUNK_SAMPLES;
    mChunks = std::make_unique<SoundBufferOAL[]>(size_t(count));
    mChunkCount = int(count);
    // Chunks are contiguous: each starts where the one before ended, so looping is seamless
    // and every count stays within 1..11025.
    int64_t first = 0;
    for (int i = 0; i < mChunkCount; ++i) {
        SoundBufferOAL& c = mChunks[i];
        c.mOwner = this;
        c.mFirstSample = unsigned(first);
        c.mSampleCount = unsigned(std::min<int64_t>(CHUNK_SAMPLES, total - first));
        first += c.mSampleCount;
    }
}

void SoundResource::loadChunk(SoundBufferOAL& chunk)
{
    if (!mDecoder || !mDecoder->mOpen)
        return;
    unsigned char data[CHUNK_BUFFER_BYTES];
    static_assert(CHUNK_SAMPLES * 2 * 2 <= CHUNK_BUFFER_BYTES);
    const unsigned count = std::min(chunk.mSampleCount, CHUNK_SAMPLES);
    const int bytes = mDecoder->decode(chunk.mFirstSample, data, count);
    // OpenAL copies the samples during the upload, so the stack buffer may go out of scope
    // afterwards.
    chunk.upload(data, bytes, mDecoder->mRate, mDecoder->mChannels);
}

SoundBufferOAL* SoundResource::chunk(int index)
{
    if (index < 0 || index >= mChunkCount)
        return nullptr;
    return &mChunks[index];
}

SoundBufferOAL* SoundResource::findChunkByBuffer(ALuint buffer)
{
    for (int i = 0; i < mChunkCount; ++i) {
        // Unloaded chunks hold buffer 0, so without the mLoaded test a 0 left by a failed unqueue
        // would match one of them.
        if (mChunks[i].mLoaded && mChunks[i].mBuffer == buffer)
            return &mChunks[i];
    }
    return nullptr;
}

} // namespace KX
