#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sound_system/sound.h"
#include "sound_system/sound_device.h"
#include "sound_system/sound_resource.h"

namespace KX {

// Plays the game's sounds and music: resources in slots by name, played on channels 1..63,
// at most five effects audible at once, the later ones ducked. Without a device it stays
// disabled and does nothing.
class SoundManager {
public:
    static constexpr int CHANNEL_COUNT = 64;
    static constexpr int SLOT_COUNT = 1024;
    static constexpr size_t MAX_ACTIVE = 5;

    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // The channel the sound plays on, 0 when nothing plays. An unknown name is loaded first.
    int play(const std::string& name);
    int playSlot(int slot);
    // The new slot, or 0 (disabled, name already loaded, or no free slot).
    int loadSound(const SoundDesc& desc);
    // The table "SoundResources" of a data script.
    void loadSoundResources(const std::string& script, const std::string& package);
    void update();
    void stopAll();
    void refreshVolumes();
    void setChannelVolume(int channel, float volume);
    void stopChannel(int channel);

    bool canStart(unsigned priority, float volume) const;
    void addToActiveList(Sound* sound);
    void removeFromActiveList(Sound* sound);
    int findInActiveList(const Sound* sound) const;
    void applyDucking();
    static bool compareByPriority(const Sound* a, const Sound* b);

    SoundDevice mDevice;
    std::array<Sound*, CHANNEL_COUNT> mChannels{};
    std::array<std::unique_ptr<SoundResource>, SLOT_COUNT> mSlots;
    bool mEnabled = false;
    std::map<std::string, int> mNames;
    int mLastChannel = 0;
    int mLastSlot = 0;
    std::vector<Sound*> mActiveList;
    float mGroupVolumes[2] = {0.0f, 0.0f};
    float mMasterVolume = 1.0f;

private:
    // A pool record holds one Sound, or links the free list while unused.
    union PoolRecord {
        PoolRecord* mNext;
        alignas(Sound) unsigned char mStorage[sizeof(Sound)];
    };

    int playResource(SoundResource* resource);
    Sound* allocateSound(SoundResource* resource);
    void freeSound(Sound* sound);
    static float score(const Sound* sound);

    std::unique_ptr<PoolRecord[]> mPool;
    PoolRecord* mFreeRecords = nullptr;
};

} // namespace KX

extern KX::SoundManager* gSoundManager;
