/*
 * Turns a counter into a level and reports when a change lifts it. addValue ends in setValue,
 * which compares getLevel before and after the change. getLevel stores the highest level reached,
 * so a lower value does not take it away; reset clears it.
 */
#include "player/achievement.h"

#include <algorithm>
#include <limits>

#include "render/sprite_manager.h"

Achievement::~Achievement()
{
    // Without the manager its sprites are gone already.
    if (KX::SpriteManager* sprites = KX::SpriteManager::instance) {
        sprites->destroySprite(mActiveImage);
        sprites->destroySprite(mInactiveImage);
    }
}

std::uint32_t Achievement::levelOf(std::uint32_t value) const
{
    // Highest first; zero slots are skipped because zero would match any value. With thresholds
    // 10, 50, 0, 0, 0, a value of 60 gives level 2.
    for (int level = MAX_LEVELS; level >= 1; --level) {
        const std::uint32_t threshold = mLevelThresholds[std::size_t(level - 1)];
        if (threshold != 0 && threshold <= value)
            return std::uint32_t(level);
    }
    return 0;
}

std::uint32_t Achievement::getLevel()
{
    mLevel = std::max(mLevel, levelOf(mValue));
    return mLevel;
}

bool Achievement::setValue(std::uint32_t value)
{
    // Taken before the assignment, so a level the old value had already earned is not reported as
    // new.
    const std::uint32_t before = getLevel();
    mValue = value;
    return getLevel() != before;
}

bool Achievement::addValue(std::uint32_t amount)
{
    // Saturates: a wrapped value would save a level that reads back lower.
    const std::uint32_t room = std::numeric_limits<std::uint32_t>::max() - mValue;
    return setValue(amount > room ? std::numeric_limits<std::uint32_t>::max() : mValue + amount);
}

std::uint32_t Achievement::getMaxLevel() const
{
    std::uint32_t count = 0;
    while (count < std::uint32_t(MAX_LEVELS) && mLevelThresholds[count] != 0)
        ++count;
    return count;
}

void Achievement::reset()
{
    mValue = 0;
    mLevel = 0;
}
