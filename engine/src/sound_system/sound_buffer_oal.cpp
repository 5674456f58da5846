/*
 * Moves decoded 16-bit samples into an OpenAL buffer and deletes that buffer again, with mLoaded
 * telling whether one exists.
 */
#include "sound_system/sound_buffer_oal.h"

#include "sound_system/sound_device.h"

namespace KX {

SoundBufferOAL::~SoundBufferOAL()
{
    release();
}

void SoundBufferOAL::upload(const void* data, int byteSize, long sampleRate, int channels)
{
    KX_AL(alGenBuffers(1, &mBuffer));
    KX_AL(alBufferData(mBuffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, data, byteSize,
                       ALsizei(sampleRate)));
    mByteSize = byteSize;
    mLoaded = true;
}

// Clearing mLoaded makes a repeated call harmless and lets queueChunk() decode the chunk again
// later.
void SoundBufferOAL::release()
{
    if (!mLoaded)
        return;
    KX_AL(alDeleteBuffers(1, &mBuffer));
    mBuffer = 0;
    mByteSize = 0;
    mLoaded = false;
}

} // namespace KX
