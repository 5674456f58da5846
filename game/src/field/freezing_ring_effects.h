#pragma once

#include <vector>

#include "field/freezing_ring.h"

namespace KX {
class Color;
class Sprite;
}

class GameField;
struct GameFieldCell;

// The expanding ice rings that freezing sources drop: each grows from its centre to its radius
// over its life while it fades, and shows only on the cells it spreads over that are empty or
// iced, cut to each cell and lit like it.
class FreezingRingEffects {
public:
    explicit FreezingRingEffects(const GameField& field);
    ~FreezingRingEffects();
    FreezingRingEffects(const FreezingRingEffects&) = delete;
    FreezingRingEffects& operator=(const FreezingRingEffects&) = delete;

    // A ring without a life or a radius would never show and divides by zero: refused.
    void add(const FreezingRing& ring);
    void clear() { mRings.clear(); }
    void update(float dt);
    // fade: the level screen's fade value, 0 to 1.
    void render(float fade);

    std::vector<FreezingRing> mRings;
    const GameField& mField;
    KX::Sprite* mSprite = nullptr; // owned through the sprite manager
    float mSpriteWidth = 0.0f;

private:
    bool showsOn(const GameFieldCell& cell) const;
};
