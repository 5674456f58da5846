#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace KX {
class Sprite;
}

// A counter with up to five level thresholds. The level only ever rises, except by a reset.
class Achievement {
public:
    static constexpr int MAX_LEVELS = 5;
    static constexpr int DESCRIPTIONS = 6;
    // The achievement type whose value restarts at every level load; any other is cumulative.
    static constexpr std::uint32_t TYPE_PER_LEVEL = 1;

    std::uint32_t mId = 0; // the key in profile files
    std::uint32_t mAchievementType = 0;
    std::uint32_t mValue = 0;
    std::uint32_t mLevel = 0;
    // Value needed for levels 1 to 5; 0 means there is no such level.
    std::array<std::uint32_t, MAX_LEVELS> mLevelThresholds{};
    std::array<std::u16string, DESCRIPTIONS> mFirstDescriptions;
    std::array<std::u16string, DESCRIPTIONS> mSecondDescriptions;
    std::u16string mBrief;
    std::int32_t mContainerId = -1; // slot in the achievements window
    // Owned; given back to the sprite manager with the achievement.
    KX::Sprite* mActiveImage = nullptr;
    KX::Sprite* mInactiveImage = nullptr;

    Achievement() = default;
    ~Achievement();
    Achievement(const Achievement&) = delete;
    Achievement& operator=(const Achievement&) = delete;

    // The level the value gives, raised to the stored level; stored back.
    std::uint32_t getLevel();
    // Both return true when the change lifted the stored level.
    bool setValue(std::uint32_t value);
    bool addValue(std::uint32_t amount);
    // The number of leading non-zero thresholds.
    std::uint32_t getMaxLevel() const;
    // The highest level whose threshold is non-zero and not above the value; 0 when none.
    std::uint32_t levelOf(std::uint32_t value) const;
    bool isPerLevel() const { return mAchievementType == TYPE_PER_LEVEL; }
    // Value and level back to 0.
    void reset();
};
