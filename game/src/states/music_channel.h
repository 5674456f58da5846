#pragma once

#include <string>

// A piece of music a screen plays and later turns down or stops. The sound manager hands its
// channel to another sound once this one ends or every sound is stopped, so the channel counts
// as this music's only while it still holds the same sound resource.
class MusicChannel {
public:
    // Plays the sound; no channel when sound is off or it could not start.
    void play(const std::string& name);
    bool stillPlaying() const;
    void setVolume(float volume) const;
    void stop();
    // Forgets the channel without touching it.
    void release();
    bool held() const { return mChannel != 0; }
    int channel() const { return mChannel; }

private:
    int mChannel = 0;
    const void* mResource = nullptr;
};
