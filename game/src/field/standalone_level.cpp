/*
 * Loads a requested level onto the attached field at once, from its save or afresh.
 */
#include "field/standalone_level.h"

#include "field/game_field.h"

void StandaloneLevel::loadLevel(const LevelInfo& level, bool, bool fromSavedGame)
{
    if (!mField)
        return;
    // Set before loading, so currentLevel already names the new level.
    mInfo = level;
    if (fromSavedGame)
        mField->loadGame();
    else
        mField->loadCurrentLevel(level);
}

void StandaloneLevel::setPendingLevel(const LevelInfo& level, bool fromSavedGame)
{
    // Always loaded: a pending level starts at once.
    loadLevel(level, true, fromSavedGame);
}
