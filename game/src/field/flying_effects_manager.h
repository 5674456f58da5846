#pragma once

#include <memory>
#include <vector>

#include "math/vector2.h"

namespace KX {
class Animation;
class Sprite;
class TrailRenderer;
}

// Flights of the field: a trail whose head runs along a keyframed path, up to the level-goal
// counter when a goal is cleared, around a torch when a neighbour feeds it, and along a loop
// from the group destroyer to each chip it takes. Positions are virtual pixels.
class FlyingEffectsManager {
public:
    struct Flight {
        Flight();
        ~Flight();
        std::unique_ptr<KX::Animation> mAnimation; // "pos" drives the trail's head
        std::unique_ptr<KX::TrailRenderer> mTrail;
    };

    // Reads "flying_effects_cfg" (table FlyingEffects: destination, pivot); a missing script or
    // table is a fatal report, a missing key (0, 0).
    FlyingEffectsManager();
    ~FlyingEffectsManager();
    FlyingEffectsManager(const FlyingEffectsManager&) = delete;
    FlyingEffectsManager& operator=(const FlyingEffectsManager&) = delete;

    // Rises, bends towards the pivot and ends on the goal counter; longer paths take longer.
    void spawnToGoal(const KX::Vector2& from);
    // Backs off, then swings half round the target before it lands on it.
    void spawn(const KX::Vector2& from, const KX::Vector2& to);
    // A loop out and back in that reaches the target after duration seconds at even speed.
    void spawnCurved(const KX::Vector2& from, const KX::Vector2& to, float duration);
    // Advances the flights; one whose path is over and whose trail has shrunk to a point goes.
    void update(float dt);
    // Every trail, in the order of the flights.
    void render();

    KX::Vector2 mDestination; // the level-goal counter
    KX::Vector2 mPivot;       // passed before the counter
    std::vector<std::unique_ptr<Flight>> mFlights;
    // The pattern sprite, then the drawing sprite of each kind; owned through the sprite manager.
    KX::Sprite* mTrailSprites[2] = {nullptr, nullptr};
    KX::Sprite* mDestroyerTrailSprites[2] = {nullptr, nullptr};

private:
    // A flight of the sprites from the point: a smooth path played once over the keys with
    // the durations (one per key, the last 0).
    Flight& launch(KX::Sprite* const sprites[2], float trailDuration, unsigned points, const KX::Vector2* keys,
                   const float* durations, int count, float speed);
};
