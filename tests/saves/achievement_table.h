#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "player/achievements.h"

// Achievement definitions made in code, as the script would give them, each with the thresholds
// 10, 100 and 1000.
struct AchievementDefinition {
    const char* name;
    std::uint32_t id;
    std::uint32_t value = 0;
};

inline void defineAchievements(Achievements& table, std::initializer_list<AchievementDefinition> definitions)
{
    for (const AchievementDefinition& definition : definitions) {
        auto achievement = std::make_unique<Achievement>();
        achievement->mId = definition.id;
        achievement->mLevelThresholds = {10, 100, 1000, 0, 0};
        achievement->setValue(definition.value);
        table.add(definition.name, std::move(achievement));
    }
}
