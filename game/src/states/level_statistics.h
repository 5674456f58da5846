#pragma once

#include <memory>

class GameField;
class GameLevel;

// What the level screen asks of its end-of-level presentation: the level-complete window (with
// its relax variant) and the final statistics of a whole game type. The level screen builds it
// on its loading job after its commands exist, and drives it every frame on the main thread.
class LevelStatistics {
public:
    virtual ~LevelStatistics() = default;

    // A level was loaded: the per-level presentation back to its start.
    virtual void reset() = 0;
    // A level was loaded: the final statistics' row effects restarted inactive.
    virtual void resetFinalEffects() = 0;
    // Every frame, by the player's relax mode.
    virtual void updateRegular(float dt) = 0;
    virtual void updateRelax(float dt) = 0;
    // Every frame, after the one above: the final statistics.
    virtual void updateFinal(float dt) = 0;
    // Its effects, after the shown windows (the windows are drawn with the other roots).
    virtual void render() = 0;
    // The last level of a game type is done, or the unlimited game ran out of time.
    virtual void showFinalStats() = 0;
    // While above 0 the time gauge sweeps on through the time that was left.
    virtual float trailTime() const = 0;
};

// The level screen's statistics for its field; none while the game has no statistics windows,
// and the level screen then goes on without them ("loadNextLevel" continues).
std::unique_ptr<LevelStatistics> createLevelStatistics(GameLevel& level, GameField& field);
