/*
 * Streams one resource through one OpenAL source. play() empties the source and queues the first
 * chunks; after that updateStream() has to be called regularly to take back finished buffers,
 * queue the next chunks and restart a source that ran dry. Chunks belong to the resource and are
 * shared between sounds, so queueChunk() and unqueue() keep their use counts in step with what is
 * queued.
 */
#include "sound_system/sound.h"

#include <algorithm>

#include "sound_system/sound_device.h"
#include "sound_system/sound_manager.h"
#include "sound_system/sound_resource.h"

namespace KX {

Sound::Sound(SoundResource* resource) : mResource(resource)
{
    mStopwatch = std::chrono::steady_clock::now();
    KX_AL(alGenSources(1, &mSource));
    KX_AL(alSourcef(mSource, AL_PITCH, 1.0f));
    KX_AL(alSource3f(mSource, AL_POSITION, 0.0f, 0.0f, 0.0f));
    KX_AL(alSource3f(mSource, AL_VELOCITY, 0.0f, 0.0f, 0.0f));
    // Looping is done by the stream, never by the source.
    KX_AL(alSourcei(mSource, AL_LOOPING, AL_FALSE));
    mValid = true;
    setVolume(1.0f);
}

// Uses are counted per queue entry, not per sound: a looped resource with a single chunk has the
// same buffer queued twice and counts two uses.
void Sound::queueChunk(int index)
{
    SoundBufferOAL* chunk = mResource->chunk(index);
    if (!chunk)
        return;
    ++chunk->mUseCount;
    if (!chunk->mLoaded)
        mResource->loadChunk(*chunk);
    mCurrentChunk = index;
    KX_AL(alSourceQueueBuffers(mSource, 1, &chunk->mBuffer));
}

void Sound::play()
{
    if (!mValid)
        return;
    stopSource();
    if (mResource && mResource->mChunkCount > 0) {
        mCurrentChunk = -1;
        const int first = std::min(mResource->mChunkCount, QUEUED_CHUNKS);
        for (int i = 0; i < first; ++i)
            queueChunk(mCurrentChunk + 1);
        KX_AL(alSourcePlay(mSource));
    }
    setVolume(mVolume);
    mStopwatch = std::chrono::steady_clock::now();
}

void Sound::stop()
{
    if (!mValid)
        return;
    stopSource();
    mStopped = true;
}

// The source is emptied while it still exists, so that the shared chunks lose their uses. A second
// call does nothing.
void Sound::release()
{
    if (!mValid)
        return;
    stop();
    KX_AL(alDeleteSources(1, &mSource));
    mSource = 0;
    mValid = false;
}

// mVolume keeps the requested value unscaled, so it can be applied again when another factor
// changes. The gain is a product: 0.8 with a resource volume of 0.5 and the other factors at 1
// gives 0.4. Without an enabled manager it is 0.
void Sound::setVolume(float volume)
{
    mVolume = volume;
    float group = 0.0f;
    float master = 0.0f;
    float activity = 0.0f;
    if (gSoundManager && gSoundManager->mEnabled) {
        const int g = mResource ? mResource->mGroup : 0;
        group = (g == 0 || g == 1) ? gSoundManager->mGroupVolumes[g] : 1.0f;
        master = gSoundManager->mMasterVolume;
        activity = gSoundManager->mDevice.applicationActive() ? 1.0f : 0.0f;
    }
    const float resourceVolume = mResource ? mResource->mVolume : 1.0f;
    float gain = volume * resourceVolume * group * master * activity;
    // The negated test also turns NaN into 0.
    if (!(gain > 0.0f))
        gain = 0.0f;
    else if (gain > 1.0f)
        gain = 1.0f;
    if (mValid)
        KX_AL(alSourcef(mSource, AL_GAIN, gain));
}

bool Sound::isPlaying()
{
    if (!mValid || mStopped)
        return false;
    if (mResource && mResource->mLooped)
        return true;
    ALint state = 0;
    ALint queued = 0;
    KX_AL(alGetSourcei(mSource, AL_SOURCE_STATE, &state));
    KX_AL(alGetSourcei(mSource, AL_BUFFERS_QUEUED, &queued));
    // A finished source still holds its processed buffers, so it counts as playing until
    // updateStream() has unqueued them.
    return state == AL_PLAYING || queued > 0;
}

void Sound::unqueue(ALint count)
{
    for (ALint i = 0; i < count; ++i) {
        ALuint buffer = 0;
        KX_AL(alSourceUnqueueBuffers(mSource, 1, &buffer));
        SoundBufferOAL* chunk = mResource ? mResource->findChunkByBuffer(buffer) : nullptr;
        if (chunk && --chunk->mUseCount <= 0) {
            chunk->mUseCount = 0;
            chunk->release();
        }
    }
}

void Sound::stopSource()
{
    ALint state = 0;
    KX_AL(alGetSourcei(mSource, AL_SOURCE_STATE, &state));
    if (state == AL_PLAYING)
        KX_AL(alSourceStop(mSource));
    ALint processed = 0;
    KX_AL(alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed));
    unqueue(processed);
    // A stopped source counts all of its buffers as processed.
    ALint queued = 0;
    KX_AL(alGetSourcei(mSource, AL_BUFFERS_QUEUED, &queued));
    unqueue(queued);
    mCurrentChunk = -1;
}

void Sound::updateStream()
{
    if (!mValid || mStopped || !mResource || mResource->mChunkCount <= 0)
        return;
    const int n = mResource->mChunkCount;
    ALint processed = 0;
    KX_AL(alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed));
    unqueue(processed);

    ALint queued = 0;
    KX_AL(alGetSourcei(mSource, AL_BUFFERS_QUEUED, &queued));
    while (queued < QUEUED_CHUNKS) {
        // With three chunks and mCurrentChunk at 2, next is 3: a looped sound continues with 3 % 3
        // = 0, any other queues nothing more.
        const int next = mCurrentChunk + 1;
        if (!mResource->mLooped && next >= n)
            break;
        queueChunk(next % n);
        ++queued;
    }

    // A source stops by itself when its queue runs out before a refill, so it is started again
    // once it has buffers.
    ALint state = 0;
    KX_AL(alGetSourcei(mSource, AL_SOURCE_STATE, &state));
    if (state != AL_PLAYING && queued > 0)
        KX_AL(alSourcePlay(mSource));
}

} // namespace KX
