#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "player/profile_record.h"

struct ProfileDescriptor {
    std::u16string mName;
    std::int32_t mId = 0;
};

// The player's settings and profiles, alive for the whole run. The list of profiles is kept
// in "profiles.dat", each profile in "profile%i.dat" (its settings and its record).
// The window code reads the first two fields.
class GameProperties {
public:
    static constexpr int DEFAULT_FULLSCREEN = 1;
    static constexpr int DEFAULT_HIDE_SYSTEM_CURSOR = 1;
    static constexpr float DEFAULT_MUSIC_VOLUME = 0.5f;
    static constexpr float DEFAULT_SOUND_VOLUME = 0.7f;
    // The settings block that heads a profile file.
    static constexpr std::size_t SETTINGS_SIZE = 20;
    static constexpr std::size_t PROFILE_FIXED_SIZE = SETTINGS_SIZE + ProfileRecord::FIXED_SIZE;

    int mFullscreen = DEFAULT_FULLSCREEN;
    int mHideSystemCursor = DEFAULT_HIDE_SYSTEM_CURSOR;
    float mMusicVolume = DEFAULT_MUSIC_VOLUME;
    float mSoundVolume = DEFAULT_SOUND_VOLUME;
    int mProfileNameSet = 1;
    ProfileRecord mCurrentRecord;
    std::vector<ProfileDescriptor> mProfiles;
    std::int32_t mCurrentProfileId = 0;
    std::int32_t mNextProfileId = 0; // never a listed id

    GameProperties() = default;
    // Saves the profile list and the current profile.
    ~GameProperties();
    GameProperties(const GameProperties&) = delete;
    GameProperties& operator=(const GameProperties&) = delete;

    // Reads the profile list and the current profile (only its settings unless loadAll);
    // without a valid list (first run) creates the default profile.
    void init(bool loadAll);
    // 0 on success, 1 when "profiles.dat" is missing or invalid.
    int readProfileList(bool loadAll);
    // 0 on success, 1 when the current profile's file is missing or invalid: nothing changes,
    // except that the settings of a file whose record is cut short are taken.
    int readProfile(bool loadAll);
    void writeProfileList();
    void writeProfile();

    // The same readers over payload bytes already in memory.
    int readProfileListFrom(const std::uint8_t* data, std::size_t size, bool loadAll);
    int readProfileFrom(const std::uint8_t* data, std::size_t size, bool loadAll);
    std::vector<std::uint8_t> profileListPayload() const;
    std::vector<std::uint8_t> profilePayload() const;

    void createProfile(const std::u16string& name, int profileNameSet);
    void createDefaultProfile(const std::string& narrowName);
    void deleteProfile(const std::u16string& name);
    void changeProfile(const std::u16string& name);
    // The current profile's descriptor; fatal when it is not listed.
    ProfileDescriptor& currentProfile();

    static std::string profileFileName(std::int32_t id);

private:
    void setDefaultSettings();
    // Construction defaults for settings and record, used before another profile is read
    // so that nothing of the previous one can be saved under the new id.
    void setProfileDefaults();
    const ProfileDescriptor* findById(std::int32_t id) const;
    // The candidate when it lies above every listed id; else the id after the largest listed
    // one, or, when that is the largest id there is, the lowest free non-negative id.
    std::int32_t freeProfileId(std::int32_t candidate) const;
};

extern GameProperties* gGameProperties;
