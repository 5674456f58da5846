/*
 * Plays a scripted movie: sprites and particle effects moved by keyframe animations, cut into
 * episodes of frames, with sounds tied to frame numbers. load() reads a movie script for episodes
 * and sounds and the scene script it names for the entities, then sorts these by z-order.
 * playEpisode() seeks to an episode's first frame, after which update() moves one clock,
 * mPosition, in fixed steps and holds it at the episode's end until another episode is chosen.
 * Entities and sounds both follow that clock, so anything that moves it must also bring the
 * entities and mSoundFrame along. load() has to come before playEpisode().
 */
#include "states/movie.h"

#include <algorithm>
#include <cmath>

#include "animation/animation.h"
#include "core/engine_assert.h"
#include "core/log_system.h"
#include "core/string_utils.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_system.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "script/lua_script.h"
#include "sound_system/sound.h"
#include "sound_system/sound_manager.h"

namespace {

// The longest step the clock may owe: a long frame is not caught up with.
constexpr float MAX_ACCUMULATOR = 1.0f / 15.0f;
// A particle entity is seen from this share of full alpha on (64 of 255).
constexpr float VISIBLE_ALPHA = 0.25f;
// Fast-forward step of an effect that a seek lands inside of.
constexpr float SEEK_STEP = 0.04f;

// On a missing key the value is left untouched. Callers rely on this for their defaults, such as
// an episode's inherited frames.
bool readUnsigned(KX::LuaScript& script, const char* name, uint32_t& value)
{
    unsigned read = 0;
    if (!script.get(name, &read))
        return false;
    value = read;
    return true;
}

// A loop segment that playback runs on into is left at its end; any other seek jumps.
void seekAnimation(KX::Animation& animation, float position, bool continuing)
{
    // Empty durations are ruled out first, because frameIndex() is then used to index mLoopCoeffs.
    // In the loop case the time is not moved: the animation gets permission to leave the loop and
    // plays on from where it is, which avoids a visible jump.
    if (!animation.mDurations.empty() && animation.mLooped &&
        animation.mLoopCoeffs[std::size_t(animation.frameIndex())] > 0.0f && continuing) {
        animation.mLeaveLoop = true;
        return;
    }
    animation.mTime = std::max(position, 0.0f);
}

bool soundOn()
{
    return gSoundManager && gSoundManager->mEnabled;
}

KX::Sound* channelSound(int channel)
{
    // Channel 0 stands for no sound, the value updateSounds() stores when there is no sound
    // manager. Valid indices run from 1 to CHANNEL_COUNT - 1.
    if (!soundOn() || channel <= 0 || channel >= KX::SoundManager::CHANNEL_COUNT)
        return nullptr;
    return gSoundManager->mChannels[std::size_t(channel)];
}

} // namespace

Movie::AnimatedSpriteMovieEntity::AnimatedSpriteMovieEntity(float zorder, KX::Sprite* sprite,
                                                            std::unique_ptr<KX::Animation> animation)
    : IMovieEntity(zorder), mSprite(sprite), mAnimation(std::move(animation))
{
}

Movie::AnimatedSpriteMovieEntity::~AnimatedSpriteMovieEntity()
{
    // The sprite goes back to the manager that created it. The manager is tested because a movie
    // may outlive it at shut-down.
    if (mSprite && KX::SpriteManager::instance)
        KX::SpriteManager::instance->destroySprite(mSprite);
}

void Movie::AnimatedSpriteMovieEntity::render()
{
    mSprite->draw();
}

void Movie::AnimatedSpriteMovieEntity::update(float, float delta, float step)
{
    // The clock position is ignored: the animation keeps its own time and advances by the amounts
    // it is given. Its results land in the sprite it was bound to in loadAnimSprites().
    mAnimation->updateLoopSegments(delta, step);
}

void Movie::AnimatedSpriteMovieEntity::seek(float position, bool continuing)
{
    seekAnimation(*mAnimation, position, continuing);
}

Movie::ParticleFXMovieEntity::ParticleFXMovieEntity(float zorder, KX::ParticleFX* effect)
    : IMovieEntity(zorder), mEffect(effect), mAnimation(std::make_unique<KX::Animation>())
{
}

Movie::ParticleFXMovieEntity::~ParticleFXMovieEntity()
{
    // The effect is on loan from the particle system and is given back here, not deleted.
    if (mEffect && KX::ParticleSystem::instance)
        KX::ParticleSystem::instance->releaseParticleFX(mEffect);
}

bool Movie::ParticleFXMovieEntity::alphaVisible() const
{
    return float(mColor.alpha()) / 255.0f >= VISIBLE_ALPHA;
}

void Movie::ParticleFXMovieEntity::render()
{
    // Visibility is not tested here; update() deals with it by restarting a hidden effect and
    // feeding it steps of 0.
    for (KX::ParticleEmitter* emitter : mEffect->mParticleEmitters)
        emitter->draw(mEffect->mPosition);
}

void Movie::ParticleFXMovieEntity::update(float, float delta, float step)
{
    // The colour read here was written by the previous step, as the animation advances only at the
    // end of this method. The effect is restarted just when the visibility flips; doing it on each
    // step would keep it at its beginning.
    const bool shown = alphaVisible();
    if (!mVisible && shown) {
        mVisible = true;
        mEffect->restart();
        mEffect->setLooped(mLooped);
    } else if (mVisible && !shown) {
        mVisible = false;
        mEffect->setLooped(false);
        mEffect->restart();
    }
    mEffect->update(mVisible ? step : 0.0f);
    mAnimation->updateLoopSegments(delta, step);
}

void Movie::ParticleFXMovieEntity::seek(float position, bool continuing)
{
    seekAnimation(*mAnimation, position, continuing);
    mAnimation->updateLoopSegments(0.0f, 0.0f); // writes the animated position and colour
    mVisible = alphaVisible();
    if (!mVisible) {
        mEffect->restart();
        mEffect->mActive = false;
        return;
    }
    // How long the effect has been on in its current frame.
    float x = position;
    // Subtracts the lengths of the frames before the current one. At position 2.5 with earlier
    // frames of 1.0 and 0.8 seconds, the effect has been on for 0.7.
    const int frame = mAnimation->frameIndex();
    for (int i = 0; i < frame; ++i)
        x -= mAnimation->mDurations[std::size_t(i)];
    // One second is the limit after which a one-shot effect is taken as finished.
    if (x > 1.0f && !mLooped) {
        // A one-shot that is over by now.
        mEffect->restart();
        mEffect->mActive = false;
        return;
    }
    // Small steps let the emitters build up the particles they would have by now: 0.7 seconds
    // takes 18 steps. A looped effect has no upper limit, so a seek far into a long frame costs
    // proportionally more updates.
    for (; x > 0.0f; x -= SEEK_STEP)
        mEffect->update(SEEK_STEP);
    mEffect->setLooped(mLooped);
    mEffect->mActive = true;
}

Movie::Movie() = default;

Movie::~Movie()
{
    unload();
}

void Movie::load(const std::string& name, const std::string& package)
{
    mEpisodes.reserve(10);
    // Index 0 is a default episode, so the script's first episode is playEpisode(1). Episodes and
    // entities are appended to what is there, so a movie that is loaded again needs unload()
    // first.
    mEpisodes.push_back(Episode{});

    KX::LuaScript movie;
    if (!movie.load(name, package))
        KX_FATAL("");
    if (!movie.openTable("movie"))
        KX_FATAL("");
    std::string sceneName;
    movie.getString("scene", &sceneName);
    if (!movie.openTable("episodes"))
        KX_FATAL("");
    Episode episode;
    for (KX::LuaTableIterator it(movie); it.valid(); it.next()) {
        if (!movie.openCurrentTable())
            continue;
        // A key left out keeps the episode before's value.
        readUnsigned(movie, "startFrame", episode.mStartFrame);
        readUnsigned(movie, "endFrame", episode.mEndFrame);
        if (movie.openTable("entities"))
            movie.closeTable();
        movie.closeTable();
        mEpisodes.push_back(episode);
    }
    movie.closeTable(); // episodes
    loadSounds(movie);
    movie.closeTable(); // movie

    KX::LuaScript scene;
    if (!scene.load(sceneName, package))
        KX_FATAL("");
    if (!scene.openTable("scene"))
        KX_FATAL("");
    mFramesCount = 0;
    mFrameRate = 0;
    readUnsigned(scene, "framesCount", mFramesCount);
    readUnsigned(scene, "frameRate", mFrameRate);
    // Every frame position divides by the rate.
    if (mFrameRate == 0)
        KX_FATAL(KX::formatString("Movie scene '%s' needs a frameRate above 0", sceneName.c_str()));
    // Example: 120 frames at 30 per second last 4 seconds.
    mDuration = float(mFramesCount) / float(mFrameRate);

    std::vector<float> zorders;
    if (!scene.openTable("zorder"))
        KX_FATAL("");
    // Lua arrays count from 1, hence the + 1. Reading stops at the first index without a number,
    // so a gap cuts the list short.
    for (float z = 0.0f; scene.getNumberAt(int(zorders.size()) + 1, &z);)
        zorders.push_back(z);
    scene.closeTable();
    std::vector<std::string> sprites;
    if (!scene.openTable("animSprites"))
        KX_FATAL("");
    for (std::string table; scene.getStringAt(int(sprites.size()) + 1, &table);)
        sprites.push_back(table);
    scene.closeTable();
    // Sprites and z-orders are paired by index below, so each sprite needs an entry; surplus
    // z-orders are ignored.
    if (zorders.size() < sprites.size())
        KX_FATAL(KX::formatString("Movie scene '%s' gives %zu z-orders for %zu animated sprites", sceneName.c_str(),
                                  zorders.size(), sprites.size()));
    scene.closeTable(); // scene: the entity tables are globals

    mEntities.reserve(sprites.size());
    for (std::size_t i = 0; i < sprites.size(); ++i)
        loadAnimSprites(scene, sprites[i], zorders[i]);

    struct ParticleEntry {
        std::string filename;
        std::string animation;
        float zorder = 0.0f;
    };
    // Entries are collected first and loaded after the scene table is closed, because
    // loadParticles() opens the animation tables as globals.
    std::vector<ParticleEntry> particles;
    scene.openTable("scene");
    if (scene.openTable("particles")) {
        for (KX::LuaTableIterator it(scene); it.valid(); it.next()) {
            if (!scene.openCurrentTable())
                continue;
            ParticleEntry entry;
            scene.getString("filename", &entry.filename);
            scene.getString("animation", &entry.animation);
            if (!scene.get("zorder", &entry.zorder))
                entry.zorder = 0.0f;
            particles.push_back(entry);
            scene.closeTable();
        }
        scene.closeTable();
    }
    scene.closeTable();
    for (const ParticleEntry& entry : particles)
        loadParticles(scene, entry.filename, entry.animation, entry.zorder);

    // render() draws in this order, so a higher z lies on top. The stable sort keeps load order
    // for equal values: sprites in their list order, then particles.
    std::stable_sort(mEntities.begin(), mEntities.end(),
                     [](const auto& a, const auto& b) { return a->mZOrder < b->mZOrder; });
    mLoaded = true;
    mCurrentEpisode = 0;
}

void Movie::loadSounds(KX::LuaScript& script)
{
    // A movie without a list keeps the sounds it had.
    if (!script.openTable("sfx"))
        return;
    mSounds.reserve(50);
    mSounds.clear();
    for (KX::LuaTableIterator it(script); it.valid(); it.next()) {
        if (!script.openCurrentTable())
            continue;
        MovieSound sound;
        if (!script.getString("sound", &sound.mName))
            KX_FATAL("");
        if (sound.mName.size() > MovieSound::MAX_NAME)
            KX_FATAL("SFX filename length is too long.");
        if (!readUnsigned(script, "startFrame", sound.mStartFrame))
            KX_FATAL("");
        // Without an end the window holds no frame at all, which is the case the passing test in
        // updateSounds() exists for.
        if (!readUnsigned(script, "endFrame", sound.mEndFrame))
            sound.mEndFrame = sound.mStartFrame;
        int looped = 0;
        sound.mLooped = script.get("looped", &looped) && looped != 0;
        mSounds.push_back(sound);
        script.closeTable();
    }
    script.closeTable();
}

void Movie::loadAnimSprites(KX::LuaScript& script, const std::string& table, float zorder)
{
    // A listed sprite without a table is left out silently, while a table that yields no sprite is
    // fatal.
    if (!script.openTable(table))
        return;
    KX::Sprite* sprite = KX::SpriteManager::instance->createSpriteFromTable(script);
    if (!sprite)
        KX_FATAL(KX::formatString("Failed to load sprite %s", table.c_str()));
    auto animation = std::make_unique<KX::Animation>();
    // Bound before loadTable(), so the animation already knows the sprite's parameters when it
    // reads its frames. The update by 0 that follows applies the starting values without moving
    // the time.
    sprite->bindToAnimation(*animation);
    animation->loadTable(script);
    animation->update(0.0f);
    animation->mPlaying = true;
    mEntities.push_back(std::make_unique<AnimatedSpriteMovieEntity>(zorder, sprite, std::move(animation)));
    script.closeTable();
}

void Movie::loadParticles(KX::LuaScript& script, const std::string& filename, const std::string& animation,
                          float zorder)
{
    // The animation alone decides where the effect is and whether it is seen.
    if (animation.empty() || !script.openTable(animation))
        KX_FATAL(KX::formatString("Movie particle '%s' has no animation table '%s'", filename.c_str(),
                                  animation.c_str()));
    KX::ParticleFX* effect = KX::ParticleSystem::instance->createParticleFX(filename);
    // A full pool only costs the movie this effect, whereas a missing animation is a fatal error
    // in the data. The table is closed on this path too, to keep the script's open tables
    // balanced.
    if (!effect) {
        script.closeTable();
        KX::logLine("WARNING: the particle pool has no room for '%s'; the movie goes without it", filename.c_str());
        return;
    }
    auto entity = std::make_unique<ParticleFXMovieEntity>(zorder, effect);
    // The effect's own looping is remembered and switched off; the entity turns it on again only
    // while the effect is visible.
    entity->mLooped = effect->isLooped();
    effect->setLooped(false);
    // The animation keeps pointers into the effect and the entity. They stay valid through the
    // move into mEntities and the later sort, because only the unique_ptr moves, not the object.
    entity->mAnimation->addParameter<KX::Vector2>("pos", &effect->mPosition);
    entity->mAnimation->addParameter<KX::Color>("color", &entity->mColor);
    const bool animated = entity->mAnimation->loadTable(script);
    script.closeTable();
    if (!animated)
        KX_FATAL(KX::formatString("Movie particle '%s': table '%s' holds no Animation", filename.c_str(),
                                  animation.c_str()));
    entity->mAnimation->update(0.0f);
    effect->restart();
    mEntities.push_back(std::move(entity));
}

void Movie::unload()
{
    mEpisodes.clear();
    // Destroying the entities gives their sprites and effects back to their managers. The sound
    // list is left alone.
    mEntities.clear();
    // With -1 the next seek can't count as continuing from an episode of the unloaded movie.
    mPreviousEpisode = -1;
}

float Movie::episodeEnd() const
{
    if (mCurrentEpisode >= mEpisodes.size() || mFrameRate == 0)
        return 0.0f;
    // The end frame belongs to the episode, hence the + 1: end frame 59 at 30 per second ends at
    // 60 / 30 = 2.0 seconds.
    return float(mEpisodes[mCurrentEpisode].mEndFrame + 1) / float(mFrameRate);
}

void Movie::update(float dt)
{
    if (!mActive || mCurrentEpisode >= mEpisodes.size())
        return;
    const float step = 1.0f / mUpdateRate;
    mAccumulator = std::min(mAccumulator + dt, MAX_ACCUMULATOR);
    // At most one step is made per call, and only once more than a step has accumulated. A dt of
    // practically 0 passes regardless: seek() and skipToEpisodeEnd() use it to refresh entities
    // and sounds at once. Such a step is charged to the accumulator as well, which may go below 0
    // and delay the next one.
    if (!(dt < 0.00001f || mAccumulator > step))
        return;
    const float end = episodeEnd();
    if (mPosition < end)
        mPosition += step;
    float delta = 0.0f;
    if (mPosition > end) {
        delta = mPosition - end;
        mPosition = end;
    } else {
        // Once the clock rests at the end, delta is 0 while the full step is still passed on, so
        // entities keep being updated after the episode has finished.
        delta = std::min(std::max(end - mPosition, 0.0f), step);
    }
    for (auto& entity : mEntities)
        entity->update(std::min(mPosition, end), delta, step);
    updateSounds();
    mAccumulator -= step;
}

void Movie::render()
{
    if (!mActive)
        return;
    for (auto& entity : mEntities)
        entity->render();
}

void Movie::seek()
{
    if (mCurrentEpisode >= mEpisodes.size() || mFrameRate == 0)
        return;
    mPosition = float(mEpisodes[mCurrentEpisode].mStartFrame) / float(mFrameRate);
    // Only the episode directly after the last one played counts as continuing. playEpisode()
    // therefore stores mPreviousEpisode after this call, not before.
    const bool continuing = mPreviousEpisode >= 0 && int64_t(mCurrentEpisode) == int64_t(mPreviousEpisode) + 1;
    for (auto& entity : mEntities)
        entity->seek(mPosition, continuing);
    // Set before the update below, so sounds fired by passing don't go off for frames ahead of the
    // episode's start.
    mSoundFrame = frameAt(mPosition);
    update(0.0f);
}

void Movie::playEpisode(uint32_t index)
{
    for (MovieSound& sound : mSounds)
        sound.mStarted = false;
    // An index past the end keeps the current episode and position, so nextEpisode() on the last
    // one does not wrap round.
    if (index >= mEpisodes.size())
        return;
    mCurrentEpisode = index;
    seek();
    mPreviousEpisode = int(index);
}

void Movie::nextEpisode()
{
    playEpisode(mCurrentEpisode + 1);
}

void Movie::skipToEpisodeEnd()
{
    if (!mActive || mCurrentEpisode >= mEpisodes.size())
        return;
    const float end = episodeEnd();
    // Passing false makes looped segments jump to the end position instead of playing out.
    for (auto& entity : mEntities)
        entity->seek(end, false);
    mPosition = end;
    // What the skip jumps over stays silent.
    mSoundFrame = frameAt(end);
    update(0.0f);
}

bool Movie::isEpisodeFinished() const
{
    // Reliable with >= because update() sets the clock to exactly episodeEnd() when it overshoots.
    // An inactive movie never counts as finished.
    return mActive && mCurrentEpisode < mEpisodes.size() && mPosition >= episodeEnd();
}

int64_t Movie::frameAt(float position) const
{
    // Rounds down to the frame in progress: 1.99 seconds at 30 per second is frame 59.
    return int64_t(std::trunc(float(mFrameRate) * position));
}

void Movie::updateSounds()
{
    const int64_t frame = frameAt(mPosition);
    for (MovieSound& sound : mSounds) {
        const int64_t start = sound.mStartFrame;
        // A window too narrow to hold a frame would never play: it fires as the clock passes it.
        const bool inside = sound.firesOnPassing() ? mSoundFrame <= start && start < frame
                                                   : start < frame && frame < int64_t(sound.mEndFrame);
        if (inside && mSoundsEnabled && !sound.mStarted) {
            sound.mChannel = gSoundManager ? gSoundManager->play(sound.mName) : 0;
            if (KX::Sound* playing = channelSound(sound.mChannel)) {
                // The sound's own volume is kept apart from the movie's, so later changes scale
                // from the original: 0.8 at movie volume 0.5 plays at 0.4, and back at 1.0 it is
                // 0.8 again.
                sound.mVolume = playing->mVolume;
                playing->setVolume(mVolume * sound.mVolume);
            }
            // Set even when nothing could be played, so a failed sound is not tried again on each
            // step. A one-shot keeps the mark until playEpisode() or stopSounds() clears it.
            sound.mStarted = true;
        } else if (sound.mLooped && !inside && sound.mStarted) {
            sound.mStarted = false;
            if (channelSound(sound.mChannel))
                gSoundManager->stopChannel(sound.mChannel);
        }
    }
    // Stored last, as the passing test above needs the frame of the previous call.
    mSoundFrame = frame;
}

void Movie::stopSounds()
{
    for (MovieSound& sound : mSounds) {
        // With the mark cleared, a further update() whose clock is still inside the window starts
        // the sound again.
        sound.mStarted = false;
        if (channelSound(sound.mChannel))
            gSoundManager->stopChannel(sound.mChannel);
    }
}

void Movie::setVolume(float volume)
{
    // Kept for sounds that start later; those already playing are adjusted below.
    mVolume = volume;
    for (MovieSound& sound : mSounds) {
        if (KX::Sound* playing = channelSound(sound.mChannel))
            playing->setVolume(sound.mVolume * volume);
    }
}
