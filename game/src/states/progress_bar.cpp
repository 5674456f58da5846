/*
 * Draws the level's goal progress as liquid in a flask. update() reads the cleared share from the
 * field, moves the shown value mValue towards it and derives the bubbles' box and the liquid's
 * crop, height and position from that value. Positions are rebuilt from the home positions and
 * sizes that init() stored, plus the current slide, so nothing drifts from frame to frame.
 * render() then draws whatever update() last set.
 */
#include "states/progress_bar.h"

#include <algorithm>

#include "animation/animation.h"
#include "core/engine_assert.h"
#include "core/string_utils.h"
#include "field/game_field.h"
#include "field/level_context.h"
#include "math/rect.h"
#include "particles/particle_emitters.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"

namespace {

KX::Sprite* flaskSprite(const char* script, const char* table)
{
    KX::Sprite* sprite = KX::SpriteManager::instance->createSprite(script, table, "default");
    if (!sprite)
        KX_FATAL(KX::formatString("The flask's sprite %s of %s is missing", table, script));
    return sprite;
}

// The animation advances when update() steps it, so it stands still while the bar isn't updated.
std::unique_ptr<KX::Animation> loopingAnimation(KX::Sprite& sprite, const char* script, const char* table)
{
    auto animation = std::make_unique<KX::Animation>();
    sprite.bindToAnimation(*animation);
    animation->load(script, "default", table);
    animation->mLooped = true;
    animation->mPlaying = true;
    return animation;
}

// May return null, so users of an effect test for it; a missing sprite is a fatal report instead.
KX::ParticleFX* flaskEffect(const char* name)
{
    KX::ParticleFX* effect = KX::ParticleSystem::instance->createParticleFX(name);
    if (effect)
        effect->restart();
    return effect;
}

} // namespace

ProgressBar::ProgressBar(GameField& field, const LevelContext* level) : mField(&field), mLevel(level)
{
    init();
}

void ProgressBar::init()
{
    mFlaskFX = flaskEffect("flask_fx");
    if (mFlaskFX)
        mFlaskFXHome = mFlaskFX->mPosition;
    mFlask = flaskSprite("gui_sprites", "ProgressBar");
    mFlaskHome = mFlask->mPosition;
    mLiquid = flaskSprite("liquid_sprites", "s_liquid");
    mLiquidBack = flaskSprite("liquid_back_sprite", "s_liquid_back");
    mLiquidBackHome = mLiquidBack->mPosition;
    mLiquidAnimation = loopingAnimation(*mLiquid, "liquid_sprites", "s_liquid");
    // Taken before update() first resizes the sprite, so it stays the size of a full flask.
    mLiquidSize = mLiquid->mSize;
    // Guarantees a first rectangle, here the whole sprite, because update() takes front() without
    // a test.
    if (mLiquid->mSrcRects.empty())
        mLiquid->setSrcRect(0, KX::Rect(0.0f, 0.0f, mLiquidSize.x, mLiquidSize.y), false);
    mLiquidSource = mLiquid->mSrcRects.front();
    mHotspot = flaskSprite("flask_hotspot_sprites", "s_flask_hotspot");
    mHotspotHome = mHotspot->mPosition;
    mHotspotAnimation = loopingAnimation(*mHotspot, "flask_hotspot_sprites", "s_flask_hotspot");
    mBallsFX = flaskEffect("balls_fx");
    if (mBallsFX)
        mBallsFXHome = mBallsFX->mPosition;
    reset();
}

ProgressBar::~ProgressBar()
{
    if (KX::ParticleSystem::instance && mFlaskFX)
        KX::ParticleSystem::instance->releaseParticleFX(mFlaskFX);
    if (KX::SpriteManager::instance) {
        KX::SpriteManager::instance->destroySprite(mFlask);
        KX::SpriteManager::instance->destroySprite(mLiquidBack);
    }
}

// Progress itself lives in the field: if goals are still cleared there, the liquid climbs again
// from empty.
void ProgressBar::reset()
{
    mValue = 0.0f;
    mFillSpeed = FILL_SPEED;
    for (KX::ParticleFX* effect : {mFlaskFX, mBallsFX}) {
        if (effect)
            effect->restart();
    }
}

float ProgressBar::progress() const
{
    // A level without goals would divide by zero.
    if (mField->mGoalTotal == 0)
        return 0.0f;
    return float(mField->mGoalCleared) / float(mField->mGoalTotal);
}

// Sideways offset in pixels: visibility 1 gives 0, visibility 0.25 gives 75.
float ProgressBar::shift() const
{
    const float visibility = mLevel ? mLevel->fieldVisibility() : 1.0f;
    return (1.0f - visibility) * SLIDE;
}

void ProgressBar::update(float dt)
{
    const KX::Vector2 slide(shift(), 0.0f);
    mFlask->setPosition(mFlaskHome + slide);
    if (!mFlaskFX || mFlaskFX->mParticleEmitters.size() < 2)
        return;

    const float p = progress();
    // Rising is limited, falling is not. From 0.2 towards 0.5 with dt 0.1 the step is min(0.3,
    // 0.03) = 0.03; if progress drops below mValue, the negative difference wins and the value
    // follows at once.
    mValue += std::min(p - mValue, mFillSpeed * dt);
    for (int i = 0; i < 2; ++i) {
        auto* box = dynamic_cast<KX::ParticleBoxEmitter*>(mFlaskFX->mParticleEmitters[std::size_t(i)]);
        if (!box)
            continue;
        // Emission follows the real progress, while the box below follows the slower shown value.
        box->mRateFactor = std::max(p, MIN_EMISSION);
        box->mRect.mTop = BUBBLES_TOP - mField->mProgressbarFlaskHeight * mValue;
        box->mRect.mBottom = 0.0f;
    }
    mFlaskFX->mPosition = mFlaskFXHome + slide;
    mFlaskFX->update(dt);
    // Stepped before the crop below, so the crop has the last word on the rectangle and size.
    mLiquidAnimation->update(dt);

    const float height = std::max(mValue * mLiquidSize.y, MIN_LIQUID);
    // From the rectangle as loaded: the one shown last would shrink frame after frame.
    KX::Rect& source = mLiquid->mSrcRects.front();
    source = mLiquidSource;
    // Cutting from the bottom keeps the top of the image at the surface as the liquid rises.
    source.mBottom = source.mTop + std::max(mValue * (mLiquidSource.mBottom - mLiquidSource.mTop), MIN_LIQUID);
    mLiquid->updateTexCoords();
    mLiquid->setSize(KX::Vector2(mLiquidSize.x, height));
    // Position plus height stays at 573. A full height of 400 at value 0.5 gives 200 pixels from y
    // 373; at 0.1 the 40 pixels become 64, from y 509.
    mLiquid->setPosition(LIQUID_X + slide.x, LIQUID_BOTTOM - height);

    mHotspotAnimation->update(dt);
    mHotspot->setPosition(mHotspotHome + slide);
    if (mBallsFX) {
        mBallsFX->mPosition = mBallsFXHome + slide;
        mBallsFX->update(dt);
    }
    mLiquidBack->setPosition(mLiquidBackHome + slide);
}

// Drawn back to front: the liquid and bubbles lie behind the flask, the hot spot and balls in
// front of it.
void ProgressBar::render()
{
    mLiquidBack->draw();
    mLiquid->draw();
    if (mFlaskFX) {
        for (KX::ParticleEmitter* emitter : mFlaskFX->mParticleEmitters)
            emitter->draw(mFlaskFX->mPosition);
    }
    mFlask->draw();
    mHotspot->draw();
    if (mBallsFX) {
        for (KX::ParticleEmitter* emitter : mBallsFX->mParticleEmitters)
            emitter->draw(mBallsFX->mPosition);
    }
}
