/*
 * Supplies no statistics: the result is null for every level.
 */
#include "states/level_statistics.h"

std::unique_ptr<LevelStatistics> createLevelStatistics(GameLevel&, GameField&)
{
    return nullptr;
}
