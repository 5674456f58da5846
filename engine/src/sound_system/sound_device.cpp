/*
 * Opens the default OpenAL device with one context, sets up the listener and tears both down
 * again. Errors of the calls wrapped in KX_AL end up in checkALError(), which logs them and lets
 * the program go on.
 */
#include "sound_system/sound_device.h"

#include "core/log_system.h"

namespace KX {

bool checkALError(const char* file, int line)
{
    // alGetError also clears the stored error, so the next check reports only what came after this
    // one.
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return false;
    const char* text = alGetString(error);
    logLine("OpenAL Error: %s at %s:%i", text ? text : "?", file, line);
    return true;
}

bool SoundDevice::init()
{
    logLine("Creating AL Device...");
    mDevice = alcOpenDevice(nullptr);
    if (!mDevice) {
        logLine("ERROR: Failed to create AL Device");
        return true;
    }
    logLine("Creating AL Context...");
    mContext = alcCreateContext(mDevice, nullptr);
    if (!mContext) {
        logLine("ERROR: Failed to create AL context");
        return true;
    }
    alcMakeContextCurrent(mContext);
    KX_AL(alListenerf(AL_GAIN, 1.0f));
    KX_AL(alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f));
    KX_AL(alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f));
    // The first three values are the direction the listener faces, the last three its up vector.
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    KX_AL(alListenerfv(AL_ORIENTATION, orientation));
    updateListenerGain(mApplicationActive);
    return false;
}

void SoundDevice::shutdown()
{
    if (mContext) {
        // A context has to stop being current before it is destroyed, and be destroyed before its
        // device is closed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(mContext);
        mContext = nullptr;
    }
    if (mDevice) {
        alcCloseDevice(mDevice);
        mDevice = nullptr;
    }
}

void SoundDevice::updateListenerGain(bool applicationActive)
{
    mApplicationActive = applicationActive;
    if (mContext)
        KX_AL(alListenerf(AL_GAIN, applicationActive ? 1.0f : 0.0f));
}

} // namespace KX
