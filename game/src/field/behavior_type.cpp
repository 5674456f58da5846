/*
 * Translates script names into behaviour types and decides which types lose a layer when a
 * neighbour is hit. Both are plain lookups without shared mutable state.
 */
#include "field/behavior_type.h"

#include <map>

BehaviorType behaviorTypeFromName(const std::string& name)
{
    // The table is built once, on the first call. Two script names may share a type: DoubleChains
    // and DoubleChainsType2 both give BT_DOUBLE_CHAINS, while SingleChainsType2 has a type of its
    // own.
    static const std::map<std::string, BehaviorType> names = {
        {"SingleIce", BT_SINGLE_ICE},
        {"MediumIce", BT_MEDIUM_ICE},
        {"DoubleIce", BT_DOUBLE_ICE},
        {"FreezingSource", BT_FREEZING_SOURCE},
        {"Torch", BT_TORCH},
        {"FakeTorch", BT_FAKE_TORCH},
        {"SingleChains", BT_SINGLE_CHAINS},
        {"DoubleChains", BT_DOUBLE_CHAINS},
        {"DoubleChainsType2", BT_DOUBLE_CHAINS},
        {"ColoredWall", BT_COLORED_WALL},
        {"WallCentral", BT_WALL_CENTER},
        {"WallTopLeft", BT_WALL_TOP_LEFT},
        {"WallTopRight", BT_WALL_TOP_RIGHT},
        {"WallBottomLeft", BT_WALL_BOTTOM_LEFT},
        {"WallBottomRight", BT_WALL_BOTTOM_RIGHT},
        {"DoubleWall", BT_DOUBLE_WALL},
        {"FieldSolidity", BT_FIELD_SOLIDITY},
        {"FallingLevelGoal", BT_FALLING_LEVEL_GOAL},
        {"Bomb", BT_BOMB},
        {"Cross", BT_CROSS},
        {"Special", BT_SPECIAL},
        {"Time", BT_TIME},
        {"Metal", BT_METAL},
        {"GroupDestroyer", BT_GROUP_DESTROYER},
        {"SingleChainsType2", BT_SINGLE_CHAINS_T2},
    };
    const auto found = names.find(name);
    // A misspelt name or one in different case is not reported; it quietly becomes an ordinary
    // behaviour.
    return found == names.end() ? BT_REGULAR : found->second;
}

bool givesWayToNeighbour(BehaviorType type, bool sameColor)
{
    switch (type) {
    case BT_SINGLE_ICE:
    case BT_MEDIUM_ICE:
    case BT_DOUBLE_ICE:
    case BT_FREEZING_SOURCE:
    case BT_WALL_CENTER:
    case BT_WALL_TOP_LEFT:
    case BT_WALL_TOP_RIGHT:
    case BT_WALL_BOTTOM_LEFT:
    case BT_WALL_BOTTOM_RIGHT:
    case BT_DOUBLE_WALL:
        return true;
    case BT_COLORED_WALL:
        return sameColor;
    // Chains, torches and special chips all land here, so a new type ignores neighbours until it
    // is listed above.
    default:
        return false;
    }
}
