#pragma once

#include <memory>

#include "field/drawable.h"

namespace KX {
class Animation;
class Sprite;
}

// A sprite drawn with per-corner alphas. The sprite lives in the sprite manager's list; the
// drawable gives it back when it is deleted.
class SpriteDrawable : public Drawable {
public:
    // Takes over the sprite.
    SpriteDrawable(KX::Sprite* sprite, int layer);
    ~SpriteDrawable() override;

    void render(int x, int y) override;
    std::unique_ptr<Drawable> clone() const override;
    bool isAlive() override { return true; }
    void update(float) override {}

    KX::Sprite* mSprite = nullptr;

protected:
    void drawSprite(int x, int y);
};

// A sprite with its own looping animation, restarted when it appears if restart-on-show is set.
class AnimSpriteDrawable : public SpriteDrawable {
public:
    // Takes over both; the animation must be bound to the sprite.
    AnimSpriteDrawable(KX::Sprite* sprite, std::unique_ptr<KX::Animation> animation, int layer);
    ~AnimSpriteDrawable() override;

    void render(int x, int y) override;
    std::unique_ptr<Drawable> clone() const override;
    void update(float dt) override;

    std::unique_ptr<KX::Animation> mAnimation;
};
