/*
 * Draws a sprite, still or animated, with the clip and corner alphas of its drawable. Both render
 * methods end in drawSprite, which writes that state into the sprite just before drawing it. A
 * clone gets its own copy of the sprite, and of the animation where there is one, so the two play
 * independently.
 */
#include "field/sprite_drawable.h"

#include "animation/animation.h"
#include "math/color.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"

SpriteDrawable::SpriteDrawable(KX::Sprite* sprite, int layer) : Drawable(layer), mSprite(sprite) {}

SpriteDrawable::~SpriteDrawable()
{
    // Without a manager the sprite went with it already.
    if (KX::SpriteManager::instance)
        KX::SpriteManager::instance->destroySprite(mSprite);
}

void SpriteDrawable::render(int x, int y)
{
    drawSprite(x, y);
}

std::unique_ptr<Drawable> SpriteDrawable::clone() const
{
    // The copy joins the sprite manager's list by itself.
    auto copy = std::make_unique<SpriteDrawable>(new KX::Sprite(*mSprite), mLayer);
    copy->mRestartOnShow = mRestartOnShow;
    return copy;
}

void SpriteDrawable::drawSprite(int x, int y)
{
    KX::Sprite& sprite = *mSprite;
    if (mClipped != sprite.mClipEnabled) {
        sprite.mClipEnabled = mClipped;
        sprite.markDirty();
    }
    if (mClipped)
        sprite.mClipRect = mClipRect;
    // The corners of a one-cell mesh: (0, 0), (1, 0), (0, 1), (1, 1).
    const unsigned stride = sprite.mSizeX + 1;
    // For mSizeX = 1 the stride is 2 and the corners are colours 0 to 3; an index past the
    // sprite's colours is skipped.
    const unsigned corners[4] = {0, 1, stride, stride + 1};
    for (int i = 0; i < 4; ++i) {
        if (corners[i] < sprite.mVertexColors.size())
            *sprite.mVertexColors[corners[i]] = KX::Color(1.0f, 1.0f, 1.0f, mCornerAlpha[i] * mAlpha);
    }
    sprite.setPosition(float(x), float(y));
    sprite.draw();
}

AnimSpriteDrawable::AnimSpriteDrawable(KX::Sprite* sprite, std::unique_ptr<KX::Animation> animation, int layer)
    : SpriteDrawable(sprite, layer), mAnimation(std::move(animation))
{
    mAnimation->mLooped = true;
    mAnimation->mPlaying = true;
}

// The animation writes into the sprite, so it goes first.
AnimSpriteDrawable::~AnimSpriteDrawable() = default;

void AnimSpriteDrawable::render(int x, int y)
{
    // Appearing and disappearing both rewind to time 0, and the zero-length update brings the
    // animation to that state at once. Playing then follows visibility, so a hidden sprite waits
    // at its start.
    if (mRestartOnShow && mVisible != mWasVisible) {
        mAnimation->mTime = 0.0f;
        mAnimation->update(0.0f);
        mAnimation->mPlaying = mVisible;
    }
    drawSprite(x, y);
}

std::unique_ptr<Drawable> AnimSpriteDrawable::clone() const
{
    auto* sprite = new KX::Sprite(*mSprite);
    auto animation = std::make_unique<KX::Animation>(*mAnimation);
    // The constructor expects an animation bound to its sprite, so the copy is bound to the new
    // sprite first.
    sprite->bindToAnimation(*animation);
    auto copy = std::make_unique<AnimSpriteDrawable>(sprite, std::move(animation), mLayer);
    copy->mRestartOnShow = mRestartOnShow;
    return copy;
}

void AnimSpriteDrawable::update(float dt)
{
    mAnimation->update(dt);
}
