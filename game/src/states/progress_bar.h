#pragma once

#include <memory>

#include "math/rect.h"
#include "math/vector2.h"

namespace KX {
class Animation;
class ParticleFX;
class Sprite;
} // namespace KX

class GameField;
class LevelContext;

// The flask of the level screen: a liquid that rises in a glass flask as the level goal is
// cleared, with bubbles that rise from its surface, a hot spot and rising balls. It slides to the
// right as the field fades out. Built on the level's loading job; updated and drawn on the main
// thread.
class ProgressBar {
public:
    static constexpr float FILL_SPEED = 0.3f;    // shown progress per second, at most
    static constexpr float MIN_LIQUID = 64.0f;   // pixels of liquid always shown
    static constexpr float LIQUID_X = 972.0f;
    static constexpr float LIQUID_BOTTOM = 573.0f;
    static constexpr float SLIDE = 100.0f;       // pixels right at field visibility 0
    static constexpr float MIN_EMISSION = 0.05f; // of the bubbles' rate, even when empty
    static constexpr float BUBBLES_TOP = 64.0f / 3.0f;

    // The level is its field visibility; none reads as fully visible.
    ProgressBar(GameField& field, const LevelContext* level);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // An empty flask, the effects started again.
    void reset();
    void update(float dt);
    void render();

    // The share of the goal cleared, 0 without a goal.
    float progress() const;

    GameField* mField;
    const LevelContext* mLevel;
    KX::ParticleFX* mFlaskFX = nullptr; // its first two emitters are box emitters
    KX::Vector2 mFlaskFXHome;
    KX::Sprite* mFlask = nullptr;
    KX::Vector2 mFlaskHome;
    KX::Sprite* mLiquid = nullptr;
    KX::Sprite* mLiquidBack = nullptr;
    KX::Vector2 mLiquidBackHome;
    std::unique_ptr<KX::Animation> mLiquidAnimation;
    KX::Vector2 mLiquidSize; // width, full height
    KX::Rect mLiquidSource;  // its first source rectangle as loaded
    float mFillSpeed = FILL_SPEED;
    float mValue = 0.0f;
    KX::Sprite* mHotspot = nullptr;
    std::unique_ptr<KX::Animation> mHotspotAnimation;
    KX::Vector2 mHotspotHome;
    KX::ParticleFX* mBallsFX = nullptr;
    KX::Vector2 mBallsFXHome;

private:
    void init();
    float shift() const;
};
