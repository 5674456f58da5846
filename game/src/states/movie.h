#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "math/color.h"

namespace KX {
class Animation;
class LuaScript;
class ParticleFX;
class Sprite;
} // namespace KX

// One sound effect of a movie, started and stopped by frame.
struct MovieSound {
    static constexpr std::size_t MAX_NAME = 254;

    std::string mName;
    uint32_t mStartFrame = 0;
    uint32_t mEndFrame = 0;
    bool mStarted = false;
    bool mLooped = false;
    int mChannel = 0;     // of the sound manager, 0 for none
    float mVolume = 1.0f; // the playing sound's own volume once it started

    // A one-shot whose window holds no frame of its own: it fires as its start frame passes.
    bool firesOnPassing() const { return !mLooped && mEndFrame <= mStartFrame + 1; }
};

// An animated scene of sprites and particle effects, played in episodes (frame ranges) on a
// seconds clock that moves at most one fixed step per update. Described by a movie script
// (episodes, sounds) and the scene script it names (frames, entities). The owner draws it.
class Movie {
public:
    struct Episode {
        uint32_t mStartFrame = 0;
        uint32_t mEndFrame = 0;
    };

    class IMovieEntity {
    public:
        explicit IMovieEntity(float zorder) : mZOrder(zorder) {}
        virtual ~IMovieEntity() = default;
        IMovieEntity(const IMovieEntity&) = delete;
        IMovieEntity& operator=(const IMovieEntity&) = delete;

        virtual void render() = 0;
        virtual void update(float position, float delta, float step) = 0;
        virtual void seek(float position, bool continuing) = 0;

        float mZOrder;
    };

    class AnimatedSpriteMovieEntity : public IMovieEntity {
    public:
        AnimatedSpriteMovieEntity(float zorder, KX::Sprite* sprite, std::unique_ptr<KX::Animation> animation);
        ~AnimatedSpriteMovieEntity() override;

        void render() override;
        void update(float position, float delta, float step) override;
        void seek(float position, bool continuing) override;

        KX::Sprite* mSprite; // the sprite manager's, given back with the entity
        std::unique_ptr<KX::Animation> mAnimation;
    };

    class ParticleFXMovieEntity : public IMovieEntity {
    public:
        // The effect is the particle system's and goes back to it with the entity.
        ParticleFXMovieEntity(float zorder, KX::ParticleFX* effect);
        ~ParticleFXMovieEntity() override;

        void render() override;
        void update(float position, float delta, float step) override;
        void seek(float position, bool continuing) override;

        // Shown while the animated alpha is at least a quarter.
        bool alphaVisible() const;

        KX::ParticleFX* mEffect;
        std::unique_ptr<KX::Animation> mAnimation;
        KX::Color mColor{0x00FFFFFFu};
        bool mVisible = false;
        bool mLooped = false;
    };

    Movie();
    ~Movie();
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    // Both scripts; missing or malformed required data is a fatal report.
    void load(const std::string& name, const std::string& package);
    void unload();
    // At most one step of the clock; a dt of 0 forces one.
    void update(float dt);
    // Every entity in drawing order, while the movie is active.
    void render();

    void playEpisode(uint32_t index);
    void nextEpisode();
    void seek();
    void skipToEpisodeEnd();
    bool isEpisodeFinished() const;
    // The clock time at which the current episode ends.
    float episodeEnd() const;

    void stopSounds();
    void setVolume(float volume);

    std::vector<Episode> mEpisodes; // entry 0 is always {0, 0}
    std::vector<std::unique_ptr<IMovieEntity>> mEntities; // lowest z-order first
    uint32_t mCurrentEpisode = 0;
    int mPreviousEpisode = -1;
    float mPosition = 0.0f;
    uint32_t mFramesCount = 0;
    uint32_t mFrameRate = 0;
    float mDuration = 0.0f;
    bool mLoaded = false;
    bool mActive = true;
    bool mSoundsEnabled = true;
    std::vector<MovieSound> mSounds;
    float mVolume = 1.0f;
    float mAccumulator = 0.0f;
    float mUpdateRate = 30.0f;
    // The frame the sounds last saw; jumps of the clock move it along without firing anything.
    int64_t mSoundFrame = -1;

private:
    void loadSounds(KX::LuaScript& script);
    void loadAnimSprites(KX::LuaScript& script, const std::string& table, float zorder);
    void loadParticles(KX::LuaScript& script, const std::string& filename, const std::string& animation,
                       float zorder);
    void updateSounds();
    int64_t frameAt(float position) const;
};
