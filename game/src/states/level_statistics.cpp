#include "states/level_statistics.h"

#include "states/level_stats.h"

std::unique_ptr<LevelStatistics> createLevelStatistics(GameLevel& level, GameField& field)
{
    auto stats = std::make_unique<LevelStats>(field, level);
    stats->init();
    return stats;
}
