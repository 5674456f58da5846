#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "player/achievements.h"

// Achievement definitions made in code, as the script would give them: thresholds 10, 100 and
// 1000 unless a test sets its own.
struct AchievementSpec {
    const char* name;
    std::uint32_t id;
    std::uint32_t value = 0;
};

inline void defineAchievements(Achievements& table, std::initializer_list<AchievementSpec> specs)
{
    for (const AchievementSpec& spec : specs) {
        auto achievement = std::make_unique<Achievement>();
        achievement->mId = spec.id;
        achievement->mLevelThresholds = {10, 100, 1000, 0, 0};
        achievement->setValue(spec.value);
        table.add(spec.name, std::move(achievement));
    }
}
