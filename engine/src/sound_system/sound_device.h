#pragma once

#include <AL/al.h>
#include <AL/alc.h>

namespace KX {

// Reads OpenAL's error after a call; logs it and returns true when there was one.
bool checkALError(const char* file, int line);

// The default OpenAL device, its context and the listener.
class SoundDevice {
public:
    // True on failure: no device or no context (the device then stays open until shutdown).
    bool init();
    void shutdown();
    // The listener hears everything while the application is active, nothing while it is not.
    // The last value given is also the activity factor of every source's gain.
    void updateListenerGain(bool applicationActive);

    bool applicationActive() const { return mApplicationActive; }

    ALCdevice* mDevice = nullptr;
    ALCcontext* mContext = nullptr;

private:
    bool mApplicationActive = true;
};

} // namespace KX

// Every OpenAL call goes through this, so its error is read and logged right after it.
#define KX_AL(call)                                                                               \
    do {                                                                                          \
        call;                                                                                     \
        ::KX::checkALError(__FILE__, __LINE__);                                                   \
    } while (0)
