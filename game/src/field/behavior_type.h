#pragma once

#include <cstdint>
#include <string>

// What a behaviour makes of its chip. The values are stored in saved levels.
enum BehaviorType : std::int32_t {
    BT_REGULAR = 0,
    BT_SINGLE_ICE = 1,
    BT_MEDIUM_ICE = 2,
    BT_DOUBLE_ICE = 3,
    BT_FREEZING_SOURCE = 4,
    BT_TORCH = 5,
    BT_FAKE_TORCH = 6,
    BT_SINGLE_CHAINS = 7,
    BT_DOUBLE_CHAINS = 8,
    BT_COLORED_WALL = 9,
    BT_WALL_CENTER = 10,
    BT_WALL_TOP_LEFT = 11,
    BT_WALL_TOP_RIGHT = 12,
    BT_WALL_BOTTOM_LEFT = 13,
    BT_WALL_BOTTOM_RIGHT = 14,
    BT_DOUBLE_WALL = 15,
    BT_FIELD_SOLIDITY = 16,
    BT_FALLING_LEVEL_GOAL = 17,
    BT_BOMB = 18,
    BT_CROSS = 19,
    BT_SPECIAL = 20,
    BT_TIME = 21,
    BT_METAL = 22,
    BT_GROUP_DESTROYER = 23,
    BT_SINGLE_CHAINS_T2 = 24,
};

constexpr int BEHAVIOR_TYPE_COUNT = 25;

// The script name of a behaviour, compared exactly; any other name is BT_REGULAR.
BehaviorType behaviorTypeFromName(const std::string& name);

// Whether a neighbour's hit takes a layer of a behaviour of this type (a coloured wall only from
// its own colour).
bool givesWayToNeighbour(BehaviorType type, bool sameColor);
