#pragma once

#include <chrono>

#include <AL/al.h>

namespace KX {

class SoundResource;

// One OpenAL source streaming a resource: two chunks queued, refilled as they finish.
class Sound {
public:
    explicit Sound(SoundResource* resource);
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    void play();
    void stop();
    void release();
    void setVolume(float volume);
    bool isPlaying();
    void updateStream();
    void stopSource();

    ALuint mSource = 0;
    SoundResource* mResource = nullptr;
    int mCurrentChunk = -1;
    float mVolume = 1.0f;
    bool mStopped = false;
    bool mValid = false;
    std::chrono::steady_clock::time_point mStopwatch;

private:
    static constexpr int QUEUED_CHUNKS = 2;

    void queueChunk(int index);
    // Unqueues up to count buffers; each chunk loses a use and is freed when none is left.
    void unqueue(ALint count);
};

} // namespace KX
