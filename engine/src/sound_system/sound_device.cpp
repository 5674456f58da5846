#include "sound_system/sound_device.h"

#include <cstdarg>
#include <cstdio>

namespace KX {

void soundLog(const char* format, ...)
{
    char line[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // No log sink is installed: the line goes nowhere.
}

bool checkALError(const char* file, int line)
{
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return false;
    const char* text = alGetString(error);
    soundLog("OpenAL Error: %s at %s:%i", text ? text : "?", file, line);
    return true;
}

bool SoundDevice::init()
{
    soundLog("Creating AL Device...");
    mDevice = alcOpenDevice(nullptr);
    if (!mDevice) {
        soundLog("ERROR: Failed to create AL Device");
        return true;
    }
    soundLog("Creating AL Context...");
    mContext = alcCreateContext(mDevice, nullptr);
    if (!mContext) {
        soundLog("ERROR: Failed to create AL context");
        return true;
    }
    alcMakeContextCurrent(mContext);
    KX_AL(alListenerf(AL_GAIN, 1.0f));
    KX_AL(alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f));
    KX_AL(alListener3f(AL_VELOCITY, 0.0f, 0.0f, 0.0f));
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
    KX_AL(alListenerfv(AL_ORIENTATION, orientation));
    updateListenerGain(mApplicationActive);
    return false;
}

void SoundDevice::shutdown()
{
    if (mContext) {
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
