/*
 * Draws distortion entries through one sprite per strategy. The entries carry their own scale and
 * time, so the sprite is set up afresh for each draw and the strategy keeps nothing between
 * entries.
 */
#include "field/distortion_strategy.h"

#include <algorithm>

#include "math/color.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"

namespace {

// The share of an entry's life still to come, 0 for an entry without a life.
float remainingShare(const FieldDistortion& entry)
{
    return entry.mLife > 0.0f ? entry.mRemaining / entry.mLife : 0.0f;
}

} // namespace

DistortionStrategy::DistortionStrategy(const char* table, float growth) : mGrowth(growth)
{
    mSprite = KX::SpriteManager::instance->createSprite("normalmaps_sprites", table, "default");
}

DistortionStrategy::~DistortionStrategy()
{
    // The manager may already be gone at shutdown, and then there is nothing to return the sprite
    // to.
    if (KX::SpriteManager::instance)
        KX::SpriteManager::instance->destroySprite(mSprite);
}

void DistortionStrategy::update(FieldDistortion& entry, float dt)
{
    entry.mScaleX += mGrowth * dt;
    entry.mScaleY += mGrowth * dt;
}

void DistortionStrategy::draw(const FieldDistortion& entry, float alpha)
{
    KX::Sprite& sprite = *mSprite;
    const float width = sprite.mSize.x * entry.mScaleX;
    const float height = sprite.mSize.y * entry.mScaleY;
    sprite.setScale(entry.mScaleX, entry.mScaleY);
    // The sprite is placed by its top left corner: 64 pixels wide at scale 2 it covers 128, so an
    // entry at x 300 starts at 236.
    sprite.setPosition(entry.mX - width / 2.0f, entry.mY - height / 2.0f);
    sprite.setColor(KX::Color(1.0f, 1.0f, 1.0f, std::clamp(alpha, 0.0f, 1.0f)));
    sprite.draw();
}

DistortionFromExplosionStrategy::DistortionFromExplosionStrategy() : DistortionStrategy("explosion_normalmap", 4.0f) {}

void DistortionFromExplosionStrategy::render(const FieldDistortion& entry, float factor)
{
    draw(entry, factor * remainingShare(entry));
}

DistortionFromTorchStrategy::DistortionFromTorchStrategy() : DistortionStrategy("fire_normalmap", 0.25f) {}

void DistortionFromTorchStrategy::render(const FieldDistortion& entry, float factor)
{
    // With a life of 4 and 3.5 remaining, 0.5 seconds have passed, so the alpha is factor * 0.5 *
    // 0.875.
    draw(entry, factor * std::min(entry.mLife - entry.mRemaining, 1.0f) * remainingShare(entry));
}
