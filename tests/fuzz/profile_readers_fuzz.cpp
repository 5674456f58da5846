// Fuzz target for the save-file readers: the container check, the profile list and the
// profile. Besides not crashing or reading out of bounds, whatever a reader accepts must
// satisfy the invariants the rest of the game relies on and write back to bytes that read
// the same again.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "player/game_properties.h"
#include "player/save_file.h"

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Two achievements, so that stored pairs are matched by id as in the game.
GameProperties* withAchievements()
{
    auto* properties = new GameProperties;
    for (std::uint32_t id : {7u, 9u}) {
        auto achievement = std::make_unique<Achievement>();
        achievement->mId = id;
        achievement->mLevelThresholds = {10, 100, 1000, 0, 0};
        properties->mCurrentRecord.mAchievements.add("A" + std::to_string(id), std::move(achievement));
    }
    return properties;
}

// Kept for the whole run and never destroyed: their destructors would save files.
GameProperties& reader()
{
    static GameProperties* properties = withAchievements();
    return *properties;
}

GameProperties& checker()
{
    static GameProperties* properties = withAchievements();
    return *properties;
}

bool isFlag(int value)
{
    return value == 0 || value == 1;
}

void checkContainer(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> payload(SaveFile::MAX_PAYLOAD_SIZE);
    const int n = SaveFile::unpack(data, size, payload.data(), payload.size());
    require(n == -1 || (n > 0 && std::size_t(n) + SaveFile::HEADER_SIZE == size));
}

void checkProfileList(const std::uint8_t* data, std::size_t size)
{
    GameProperties& a = reader();
    GameProperties& b = checker();
    a.mCurrentProfileId = 0;
    if (a.readProfileListFrom(data, size, false) == 0) {
        require(!a.mProfiles.empty());
        require(a.currentProfile().mId == a.mCurrentProfileId);
        for (const ProfileDescriptor& profile : a.mProfiles)
            require(a.mNextProfileId != profile.mId);
        const std::vector<std::uint8_t> bytes = a.profileListPayload();
        require(bytes.size() <= size);
        b.mCurrentProfileId = 0;
        require(b.readProfileListFrom(bytes.data(), bytes.size(), false) == 0);
        require(b.profileListPayload() == bytes);
    } else {
        require(a.mProfiles.empty());
    }
    a.mProfiles.clear();
    b.mProfiles.clear();
}

void checkProfile(const std::uint8_t* data, std::size_t size)
{
    GameProperties& a = reader();
    GameProperties& b = checker();
    for (bool loadAll : {false, true}) {
        if (a.readProfileFrom(data, size, loadAll) != 0)
            continue;
        require(isFlag(a.mFullscreen) && isFlag(a.mHideSystemCursor) && isFlag(a.mProfileNameSet));
        require(a.mMusicVolume >= 0.0f && a.mMusicVolume <= 1.0f);
        require(a.mSoundVolume >= 0.0f && a.mSoundVolume <= 1.0f);
        if (!loadAll)
            continue;
        const ProfileRecord& record = a.mCurrentRecord;
        require(isFlag(record.mRelaxMode) && isFlag(record.mShowHints));
        require(record.mComboHintMarker == 0 || record.mComboHintMarker == ProfileRecord::COMBO_HINT_SHOWN);
        for (const LevelRecord& r : record.mCampaignRecords)
            require(r.mStars >= 0 && r.mStars <= 3 && isFlag(r.mOpened));
        for (const LevelRecord& r : record.mPuzzleRecords)
            require(r.mStars >= 0 && r.mStars <= 3 && isFlag(r.mOpened));
        // (A damaged file may store one id twice: the level of the first value then stays.)
        for (const auto& [name, achievement] : record.mAchievements.entries())
            require(achievement->mLevel >= achievement->levelOf(achievement->mValue) &&
                    achievement->mLevel <= achievement->getMaxLevel());
        // One pair per known achievement, however many the input held.
        const std::vector<std::uint8_t> bytes = a.profilePayload();
        require(bytes.size() == GameProperties::PROFILE_FIXED_SIZE + 8 * record.mAchievements.loadedCount());
        require(b.readProfileFrom(bytes.data(), bytes.size(), true) == 0);
        require(b.profilePayload() == bytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    checkContainer(data, size);
    checkProfileList(data, size);
    checkProfile(data, size);
    return 0;
}
