/*
 * Turns end points into keyframed paths and hangs a trail on each. The spawn methods work out keys
 * and segment durations and hand them to launch, which builds an animation and trail pair and
 * stores it in mFlights. update then advances the pairs and drops finished ones, and render draws
 * the rest. The flights share sprites created once in the constructor, so they have to be gone
 * before those sprites are destroyed.
 */
#include "field/flying_effects_manager.h"

#include "animation/animation.h"
#include "core/engine_assert.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "render/trail_renderer.h"
#include "script/lua_script.h"

namespace {

constexpr float TRAIL_WIDTH_FACTOR = 0.25f;

KX::Vector2 unit(KX::Vector2 v)
{
    v.normalize();
    return v;
}

KX::Vector2 rotated(KX::Vector2 point, float degrees, const KX::Vector2& centre)
{
    KX::rotatePoint(point, degrees, centre.x, centre.y);
    return point;
}

} // namespace

FlyingEffectsManager::Flight::Flight() = default;

// The animation writes into the trail's head.
FlyingEffectsManager::Flight::~Flight()
{
    // Members die in reverse order of declaration, which would take mTrail first and leave the
    // animation bound to a destroyed head; the explicit resets turn that round.
    mAnimation.reset();
    mTrail.reset();
}

FlyingEffectsManager::FlyingEffectsManager()
{
    KX::LuaScript script;
    if (!script.load("flying_effects_cfg", "default"))
        KX_FATAL("Failed to load flying_effects_cfg");
    if (!script.openTable("FlyingEffects"))
        KX_FATAL("Failed to open table FlyingEffects");
    script.getVector2("destination", &mDestination);
    script.getVector2("pivot", &mPivot);
    script.closeTable();

    KX::SpriteManager& sprites = *KX::SpriteManager::instance;
    for (KX::Sprite*& sprite : mTrailSprites)
        sprite = sprites.createSprite("trail_sprites", "s_trail_png", "default");
    for (KX::Sprite*& sprite : mDestroyerTrailSprites)
        sprite = sprites.createSprite("trail_group_destroyer_sprites", "s_trail_group_destroyer_png", "default");
}

FlyingEffectsManager::~FlyingEffectsManager()
{
    // The trails hold the sprites, so they go before the sprites do.
    mFlights.clear();
    if (KX::SpriteManager* sprites = KX::SpriteManager::instance) {
        for (KX::Sprite* sprite : mTrailSprites)
            sprites->destroySprite(sprite);
        for (KX::Sprite* sprite : mDestroyerTrailSprites)
            sprites->destroySprite(sprite);
    }
}

FlyingEffectsManager::Flight& FlyingEffectsManager::launch(KX::Sprite* const sprites[2], float trailDuration,
                                                           unsigned points, const KX::Vector2* keys,
                                                           const float* durations, int count, float speed)
{
    auto flight = std::make_unique<Flight>();
    // The arrays store the pattern sprite at 0 and the drawing sprite at 1; the trail takes them
    // in the opposite order.
    flight->mTrail = std::make_unique<KX::TrailRenderer>(sprites[1], sprites[0], trailDuration, points, keys[0]);
    flight->mTrail->mWidthScale = TRAIL_WIDTH_FACTOR;
    flight->mAnimation = std::make_unique<KX::Animation>();
    KX::Animation& animation = *flight->mAnimation;
    animation.mSmooth = true;
    animation.mLooped = false;
    animation.mSpeedCoef = speed;
    flight->mTrail->bindToAnimation(animation);
    // All frames are added before any key is written, because a key is addressed by the index of
    // an existing frame.
    for (int i = 0; i < count; ++i)
        animation.addFrame(durations[i]);
    for (int i = 0; i < count; ++i)
        animation.getKeyValue<KX::Vector2>("pos", i) = keys[i];
    mFlights.push_back(std::move(flight));
    // The flight lives on the heap, so this reference survives growth of mFlights and ends when
    // update erases the flight.
    return *mFlights.back();
}

void FlyingEffectsManager::spawnToGoal(const KX::Vector2& from)
{
    const KX::Vector2 rise(0.0f, -128.0f);
    // Two thirds of the way to the pivot: from (0, 600) with the pivot at (300, 300), bend is
    // (200, 400), and the rise lifts that key to (200, 272).
    const KX::Vector2 bend = from + (mPivot - from) / 1.5f;
    const KX::Vector2 keys[5] = {from, from + rise, bend + rise, mPivot, mDestination};
    float length = 0.0f;
    for (int i = 0; i < 4; ++i)
        length += (keys[i + 1] - keys[i]).length();
    // A path of 768 pixels gives d = 1 and segments adding up to 0.5 seconds of animation time,
    // before the speed factor of 0.75.
    const float d = length / 768.0f;
    const float durations[5] = {0.15f * d, 0.125f * d, 0.1f * d, 0.125f * d, 0.0f};
    launch(mTrailSprites, 0.1f, 10, keys, durations, 5, 0.75f);
}

void FlyingEffectsManager::spawn(const KX::Vector2& from, const KX::Vector2& to)
{
    const KX::Vector2 u = unit(to - from);
    // With from (100, 0) and to (0, 0), the path backs off to (164, 0), makes a quarter turn at
    // distance 100, reaches (-100, 0) and ends at (0, 0).
    const KX::Vector2 keys[5] = {from, from - u * 64.0f, rotated(from, -90.0f, to), rotated(from, -180.0f, to), to};
    const float durations[5] = {0.3f, 0.2f, 0.1f, 0.05f, 0.0f};
    launch(mTrailSprites, 0.15f, 10, keys, durations, 5, 1.0f);
}

void FlyingEffectsManager::spawnCurved(const KX::Vector2& from, const KX::Vector2& to, float duration)
{
    const KX::Vector2 v = unit(from - to);
    float a = KX::clampedAcos(v.x) * 180.0f / 3.14159265358979323846f;
    // The arc cosine covers only 0 to 180 degrees, so the sign of y picks the half: v = (0, -1)
    // gives 90, corrected to 270.
    if (!(v.y > 0.0f))
        a = 360.0f - a;
    const KX::Vector2 u1 = rotated({1.0f, 0.0f}, -(a + 30.0f), {});
    const KX::Vector2 u2 = rotated({1.0f, 0.0f}, -(a - 30.0f), {});
    // The keys alternate between two directions 60 degrees apart, near, far, far, near, so the
    // path crosses over itself before it heads for the target.
    const KX::Vector2 keys[6] = {from, from + u1 * 256.0f, from + u2 * 512.0f, from + u1 * 512.0f, from + u2 * 256.0f, to};
    float lengths[5];
    float total = 0.0f;
    for (int i = 0; i < 5; ++i) {
        lengths[i] = (keys[i + 1] - keys[i]).length();
        total += lengths[i];
    }
    float durations[6];
    // Time is shared out by length, which keeps the speed even: a leg with a quarter of the total
    // length takes a quarter of duration.
    for (int i = 0; i < 5; ++i)
        durations[i] = duration * lengths[i] / total;
    durations[5] = 0.0f;
    launch(mDestroyerTrailSprites, 0.25f, 35, keys, durations, 6, 1.0f);
}

void FlyingEffectsManager::update(float dt)
{
    for (size_t i = 0; i < mFlights.size();) {
        Flight& flight = *mFlights[i];
        const KX::Animation& path = *flight.mAnimation;
        const std::vector<KX::Vector2>& points = flight.mTrail->mPoints;
        // Both conditions are needed: a new trail may also have no length, and a finished path
        // still has a tail catching up with its resting head.
        const bool pathOver = !path.mLooped && path.mTime > path.mTotalTime;
        const bool collapsed = points.empty() || (points.back() - points.front()).length() < 1.0f;
        if (pathOver && collapsed) {
            // The next flight slides into index i, so i must not advance here.
            mFlights.erase(mFlights.begin() + std::ptrdiff_t(i));
            continue;
        }
        // The head moves first, so the trail follows this frame's position and not the last one's.
        flight.mAnimation->update(dt);
        flight.mTrail->update(dt);
        ++i;
    }
}

void FlyingEffectsManager::render()
{
    for (const auto& flight : mFlights)
        flight->mTrail->draw();
}
