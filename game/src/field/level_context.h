#pragma once

#include <cstdint>

#include "math/vector2.h"
#include "player/level_info.h"

class ProfileRecord;

// What the field reads from, and asks of, the level state that plays it.
class LevelContext {
public:
    virtual ~LevelContext() = default;

    // The level being played: game type, episode, level, fresh start, colour count.
    virtual const LevelInfo& currentLevel() const = 0;
    // Clicks reach the field and its play time runs only while the level is clickable.
    virtual bool isClickable() const = 0;
    // The hover selection needs it above 0.
    virtual float interactionFactor() const = 0;
    // The player's relax mode (no time limit outside the unlimited game).
    virtual bool relaxMode() const = 0;
    // The player's record, with its statistics and achievements; none without a player.
    virtual ProfileRecord* profile() = 0;
    // The current profile's id, which names its saved levels; below 0 when nothing is saved.
    virtual std::int32_t profileId() const = 0;
    // The cursor in virtual pixels, as the mouse device keeps it.
    virtual KX::Vector2T<int> cursorPosition() = 0;
    // The level screen's effects for time given back and time taken away.
    virtual void onTimeAdded() = 0;
    virtual void onTimeReduced() = 0;
    // The alpha the field and its effects are drawn with, 0 to 1.
    virtual float fieldVisibility() const = 0;

    // Whether the level screen is built; until then a level to start waits as the pending one.
    virtual bool isLoaded() const = 0;
    // Makes the level the current one and starts it: from its script (GameField::loadCurrentLevel),
    // or, with fromSavedGame, through GameField::loadGame, which asks again for the stored level
    // without fromSavedGame and then restores the saved state onto it.
    virtual void loadLevel(const LevelInfo& level, bool preview, bool fromSavedGame) = 0;
    virtual void setPendingLevel(const LevelInfo& level, bool fromSavedGame) = 0;
};
