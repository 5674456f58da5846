// The movie player on small fixture scripts: episodes, the clock, sounds by frame, seeks into
// loop segments, particle visibility, and the data faults that are fatal.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "animation/animation.h"
#include "flow_fixture.h"
#include "particles/particle_emitter.h"
#include "particles/particle_fx.h"
#include "particles/particle_pool.h"
#include "particles/particle_system.h"
#include "sound_system/sound.h"
#include "sound_system/sound_manager.h"
#include "states/movie.h"

namespace {

// A sprite table of the fixture picture with the given Animation body.
std::string spriteTable(const std::string& name, const std::string& animation)
{
    // Gives Lua source, not a loaded table: one global named after the sprite, which a scene lists
    // in animSprites. The image is the 8 x 8 picture that SetUp writes, so a script built here
    // loads only after SetUp has run.
    return name + " = { Image0 = 'pic_png', Size = {8, 8}, Animation = " + animation + " }\n";
}

// One frame of one second at the origin. It serves wherever a test needs a sprite to exist but not
// to move.
const std::string STILL = "{ Frames = { { duration = 1, pos = {0, 0} } } }";

class MovieTest : public FlowTest {
protected:
    // The base fixture is set up first, then the picture is written, because each table from
    // spriteTable() names 'pic_png'.
    void SetUp() override
    {
        FlowTest::SetUp();
        writePicture("pic_png", 8, 8);
    }

    // The movie "t_movie" with its scene "t_scene".
    Movie& load(const std::string& movie, const std::string& scene)
    {
        // Both scripts must be written before Movie::load reads them. A second call overwrites
        // them and destroys the movie of the first, so a reference from an earlier call must not
        // be used after it.
        write("t_movie", movie);
        write("t_scene", scene);
        mMovie = std::make_unique<Movie>();
        mMovie->load("t_movie", "default");
        return *mMovie;
    }

    // A scene of one still sprite.
    static std::string plainScene(int framesCount, int frameRate)
    {
        // The clock's length follows from the two numbers: 100 frames at 25 a second make a movie
        // of 4 s. One z-order stands for the one sprite, as the loader accepts no fewer z-orders
        // than sprites.
        return spriteTable("S", STILL) + "scene = { framesCount = " + std::to_string(framesCount) +
               ", frameRate = " + std::to_string(frameRate) + ", zorder = {0}, animSprites = {'S'} }";
    }

    // The frame the clock is in, cut down to a whole number: at 30 frames a second a position of
    // 0.35 s gives 10.5, so frame 10. Needs a loaded movie.
    int frame() const { return int(std::trunc(float(mMovie->mFrameRate) * mMovie->mPosition)); }

    // Null until load() is called; the tests work through the reference that load() returns.
    std::unique_ptr<Movie> mMovie;
};

// Three scripted episodes give four entries, because entry 0 is the movie's first frame by itself.
// Scripted episodes therefore count from 1, and that is the number playEpisode() takes.
TEST_F(MovieTest, ScriptedEpisodesFollowTheFirstFrameAndCarryAMissingFrameOver)
{
    Movie& movie = load(R"(movie = { scene = "t_scene", episodes = {
        { startFrame = 0, endFrame = 49, entities = { "ignored" } }, { endFrame = 74 }, { startFrame = 80 } } })",
                        plainScene(100, 25));
    ASSERT_EQ(movie.mEpisodes.size(), 4u);
    // The second scripted episode gives no start and takes the 0 of the one before it; the third
    // gives no end and takes 74, although its own start is 80. Neither is corrected at load.
    const uint32_t expected[4][2] = {{0, 0}, {0, 49}, {0, 74}, {80, 74}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(movie.mEpisodes[i].mStartFrame, expected[i][0]) << i;
        EXPECT_EQ(movie.mEpisodes[i].mEndFrame, expected[i][1]) << i;
    }
    EXPECT_TRUE(movie.mLoaded);
    EXPECT_EQ(movie.mCurrentEpisode, 0u);
    // The duration comes from the scene's 100 frames at 25 a second, not from the last episode's
    // end.
    EXPECT_FLOAT_EQ(movie.mDuration, 4.0f);

    movie.playEpisode(2);
    EXPECT_EQ(movie.mCurrentEpisode, 2u);
    EXPECT_EQ(movie.mPreviousEpisode, 2);
    // The seek lands on the start and its forced step moves one step on.
    EXPECT_FLOAT_EQ(movie.mPosition, 1.0f / 30.0f);
    // Frame 80 would be 3.2 s, but an episode ends after its last frame, so the limit is (74 + 1)
    // / 25 = 3 s, and the clock is held to it.
    movie.playEpisode(3); // its end lies before its start: the clock stands at the end
    EXPECT_FLOAT_EQ(movie.mPosition, 75.0f / 25.0f);
    // Four entries make 3 the highest number. A number past it is ignored, and the current episode
    // stays as it was.
    movie.playEpisode(4); // there is none: nothing moves
    EXPECT_EQ(movie.mCurrentEpisode, 3u);

    // Unloading also sets the previous episode back to -1, so the first episode played after the
    // next load does not count as a continuation.
    movie.unload();
    EXPECT_TRUE(movie.mEpisodes.empty());
    EXPECT_TRUE(movie.mEntities.empty());
    EXPECT_EQ(movie.mPreviousEpisode, -1);
}

TEST_F(MovieTest, TheClockStopsAtTheEndOfTheEpisodeAndStaysThere)
{
    Movie& movie = load("movie = { scene = 't_scene', episodes = { { startFrame = 0, endFrame = 49 } } }",
                        plainScene(50, 25));
    movie.playEpisode(1);
    // The end frame is included: (49 + 1) / 25 = 2 s.
    EXPECT_FLOAT_EQ(movie.episodeEnd(), 2.0f);
    int steps = 1; // the seek's own
    // The limit of 200 updates keeps a clock that never arrives from hanging the test; about 60
    // are expected.
    for (int update = 0; update < 200 && !movie.isEpisodeFinished(); ++update) {
        EXPECT_LT(movie.mPosition, 2.0f);
        const float before = movie.mPosition;
        // Slightly more than a step is passed, so that rounding cannot leave the owed time just
        // under a step and make an update do nothing.
        movie.update(1.0f / 30.0f + 0.0001f);
        // Only updates that moved the clock are counted, since an update may also pass without a
        // step.
        steps += movie.mPosition != before ? 1 : 0;
    }
    // 2 s of 30 steps a second; the summed steps may fall just short, and one more reaches the end.
    EXPECT_GE(steps, 60);
    EXPECT_LE(steps, 61);
    EXPECT_FLOAT_EQ(movie.mPosition, 2.0f);
    for (int i = 0; i < 10; ++i)
        movie.update(0.1f);
    EXPECT_FLOAT_EQ(movie.mPosition, 2.0f);
    EXPECT_TRUE(movie.isEpisodeFinished());
    // An inactive movie never reports a finished episode, even with its clock standing at the end,
    // so a caller that waits for the end must keep it active.
    movie.mActive = false;
    EXPECT_FALSE(movie.isEpisodeFinished());
}

// Time passed to update() is saved up and paid out in steps of 1 / mUpdateRate, at most one per
// call. In the last case 0.5 s is cut to 1/15 s, which is four steps of 1/60 s, so five updates
// move only four. Its later times are 0.0001 and not 0, because a zero would force a step by
// itself.
TEST_F(MovieTest, AnUpdateMovesAtMostOneStepAndAZeroTimeForcesOne)
{
    const struct {
        const char* what;
        float updateRate;
        std::vector<float> dts;
        int steps;
    } cases[] = {
        {"a zero time forces a step", 30, {0.0f}, 1},
        {"less than a step waits", 30, {0.02f}, 0},
        {"it waits until a step is owed", 30, {0.02f, 0.02f}, 1},
        {"a long frame is one step", 30, {0.5f}, 1},
        {"three frames of 0.05 s at 60 are three steps", 60, {0.05f, 0.05f, 0.05f}, 3},
        {"the owed time is capped at 1/15 s", 60, {0.5f, 0.0001f, 0.0001f, 0.0001f, 0.0001f}, 4},
    };
    for (const auto& c : cases) {
        // A new movie for each case, so that no owed time is carried over from the case before.
        Movie& movie = load("movie = { scene = 't_scene', episodes = { { startFrame = 0, endFrame = 299 } } }",
                            plainScene(300, 30));
        // The episode is set directly because playEpisode() takes a forced step of its own, which
        // would put each count one too high.
        movie.mCurrentEpisode = 1;
        movie.mUpdateRate = c.updateRate;
        for (float dt : c.dts)
            movie.update(dt);
        // The expected position is the number of steps times the step's length: three steps at 60
        // a second are 0.05 s, although 0.15 s were passed in.
        EXPECT_NEAR(movie.mPosition, float(c.steps) / c.updateRate, 1e-5f) << c.what;
    }
}

TEST_F(MovieTest, SoundsStartAndStopByTheirFrameWindows)
{
    ASSERT_TRUE(gSoundManager && gSoundManager->mEnabled) << "the tests run on OpenAL's null device";
    // The three sounds cover the three kinds of window: looped with an end, played once with an
    // end, and a start with no end. The first two share the window 10 to 20, so that only the
    // looping makes them differ.
    Movie& movie = load(R"(movie = { scene = "t_scene", episodes = { { startFrame = 0, endFrame = 59 } }, sfx = {
        { sound = "movie_beacon_ogg", startFrame = 10, endFrame = 20, looped = 1 },
        { sound = "movie_dawn_ogg", startFrame = 10, endFrame = 20 },
        { sound = "movie_gate_ogg", startFrame = 30 } } })",
                        plainScene(60, 30));
    ASSERT_EQ(movie.mSounds.size(), 3u);
    const MovieSound& looped = movie.mSounds[0];
    const MovieSound& oneShot = movie.mSounds[1];
    const MovieSound& passing = movie.mSounds[2];
    EXPECT_EQ(passing.mEndFrame, 30u); // no end: the start
    movie.playEpisode(1);
    // Zero means that no channel has been seen yet. The check after the loop needs a number above
    // zero, which also proves that the third sound did start.
    int passingChannel = 0;
    while (!movie.isEpisodeFinished()) {
        // Read before the update, so it is the frame that the last step reached and for which the
        // sounds have already been started or stopped.
        const int f = frame();
        // Inside is strictly between the window's frames.
        EXPECT_EQ(looped.mStarted, f > 10 && f < 20) << "frame " << f;
        // Unlike the looped sound, this one keeps its started mark after frame 20. The mark is
        // what stops it from being started again later in the episode.
        EXPECT_EQ(oneShot.mStarted, f > 10) << "frame " << f;
        // A window that holds no frame fires once its frame has passed, and only once.
        EXPECT_EQ(passing.mStarted, f > 30) << "frame " << f;
        if (f > 30) {
            // The first channel is remembered and compared on each later frame, as a second start
            // could show up as another channel.
            if (!passingChannel)
                passingChannel = passing.mChannel;
            EXPECT_EQ(passing.mChannel, passingChannel);
        }
        if (f >= 20) {
            // The looped one was stopped as it left its window; the other plays to its end.
            ASSERT_NE(gSoundManager->mChannels[size_t(looped.mChannel)], nullptr);
            // The looped sound's mStarted is false again by now, but mChannel still names its last
            // channel, so the stopped sound can be looked up there.
            EXPECT_TRUE(gSoundManager->mChannels[size_t(looped.mChannel)]->mStopped);
            ASSERT_NE(gSoundManager->mChannels[size_t(oneShot.mChannel)], nullptr);
            EXPECT_FALSE(gSoundManager->mChannels[size_t(oneShot.mChannel)]->mStopped);
        }
        movie.update(1.0f / 30.0f + 0.0001f);
    }
    EXPECT_GT(passingChannel, 0);

    // Taken before the stop, so that the volume and the stop are both read from the same sound.
    KX::Sound* playing = gSoundManager->mChannels[size_t(oneShot.mChannel)];
    movie.setVolume(0.5f);
    // The movie's volume is a factor on the sound's own volume and does not replace it. It reaches
    // a sound that is already playing.
    EXPECT_FLOAT_EQ(playing->mVolume, oneShot.mVolume * 0.5f);
    movie.stopSounds();
    EXPECT_TRUE(playing->mStopped);
    // stopSounds() also clears the marks, including that of the passing sound, so a later run
    // through the episode can start them again.
    for (const MovieSound& sound : movie.mSounds)
        EXPECT_FALSE(sound.mStarted);
}

TEST_F(MovieTest, WhatASkipOrAMuteJumpsOverStaysSilent)
{
    Movie& movie = load(R"(movie = { scene = "t_scene", episodes = { { startFrame = 0, endFrame = 59 } }, sfx = {
        { sound = "movie_gate_ogg", startFrame = 30 }, { sound = "movie_dawn_ogg", startFrame = 40, endFrame = 50 } } })",
                        plainScene(60, 30));
    movie.playEpisode(1);
    // The clock jumps from the first step straight to 2 s, past frame 30 and past the window from
    // 40 to 50. Only frames reached by updates start a sound.
    movie.skipToEpisodeEnd();
    EXPECT_TRUE(movie.isEpisodeFinished());
    EXPECT_FALSE(movie.mSounds[0].mStarted);
    EXPECT_FALSE(movie.mSounds[1].mStarted);

    // With sounds off the whole episode is played step by step, and even the started marks stay
    // false.
    movie.mSoundsEnabled = false;
    movie.playEpisode(1);
    while (!movie.isEpisodeFinished())
        movie.update(1.0f / 30.0f + 0.0001f);
    EXPECT_FALSE(movie.mSounds[0].mStarted);
    EXPECT_FALSE(movie.mSounds[1].mStarted);
}

// Sounds outlive unload(), and a load replaces them only when its script has an sfx list. A movie
// that should be silent after another one therefore needs a list of its own, even an empty one.
TEST_F(MovieTest, AMovieWithoutSoundsKeepsTheSoundsOfTheOneBefore)
{
    Movie& movie = load("movie = { scene = 't_scene', episodes = { {} }, sfx = { { sound = 'hint_ogg', startFrame = 3 } } }",
                        plainScene(10, 10));
    ASSERT_EQ(movie.mSounds.size(), 1u);
    movie.unload();
    // Only the movie script is new; it names the scene that load() wrote before.
    write("t2_movie", "movie = { scene = 't_scene', episodes = { {} } }");
    movie.load("t2_movie", "default");
    ASSERT_EQ(movie.mSounds.size(), 1u);
    EXPECT_EQ(movie.mSounds[0].mName, "hint_ogg");
}

TEST_F(MovieTest, ASeekIntoTheNextEpisodeLetsALoopSegmentFinishAnyOtherSeekJumps)
{
    // Frame 0 free, frames 1 and 2 a loop segment, frame 3 free: one second each.
    const std::string animation =
        "{ loop = 1, Frames = { { duration = 1, loopCoeff = 0, pos = {0, 0} }, { duration = 1, loopCoeff = 1, pos = {10, 0} },"
        " { duration = 1, loopCoeff = 1, pos = {20, 0} }, { duration = 1, loopCoeff = 0, pos = {30, 0} } } }";
    Movie& movie = load("movie = { scene = 't_scene', episodes = { { startFrame = 0, endFrame = 44 }, "
                        "{ startFrame = 45, endFrame = 119 } } }",
                        spriteTable("S", animation) +
                            "scene = { framesCount = 120, frameRate = 30, zorder = {0}, animSprites = {'S'} }");
    // The cast holds because the scene has a single animated sprite and no particles, so entry 0
    // can be nothing else.
    auto& entity = static_cast<Movie::AnimatedSpriteMovieEntity&>(*movie.mEntities[0]);
    KX::Animation& anim = *entity.mAnimation;

    // Episode 1 ends at (44 + 1) / 30 = 1.5 s, in the middle of animation frame 1, which lasts
    // from 1 s to 2 s and belongs to the loop segment.
    movie.playEpisode(1);
    movie.skipToEpisodeEnd(); // 1.5 s: inside the loop segment
    ASSERT_EQ(anim.frameIndex(), 1);
    const float inLoop = anim.mTime;
    movie.playEpisode(2); // the next episode
    // This flag tells the two kinds of seek apart: the animation is asked to run out of its loop
    // by itself. A seek that jumps leaves it false, as the last part of the test checks.
    EXPECT_TRUE(anim.mLeaveLoop);
    EXPECT_NEAR(anim.mTime, inLoop + 1.0f / 30.0f, 1e-4f); // one step on, not jumped to 1.5 s

    // Episode 1 does not follow episode 2, so the animation is set to the start, 0 s, and the
    // forced step brings it to 1/30 s.
    movie.playEpisode(1); // back: a jump
    EXPECT_NEAR(anim.mTime, 1.0f / 30.0f, 1e-4f);
    movie.skipToEpisodeEnd();
    // This is the value that unload() leaves. Without it episode 2 would follow episode 1 again,
    // and the animation would run on as in the first part.
    movie.mPreviousEpisode = -1;
    movie.playEpisode(2); // after a load nothing continues
    EXPECT_FALSE(anim.mLeaveLoop);
    EXPECT_NEAR(anim.mTime, 1.5f + 1.0f / 30.0f, 1e-4f);
}

TEST_F(MovieTest, AParticleEntityIsSeenFromAQuarterOfFullAlphaAndRestartsWhenItComesOrGoes)
{
    Movie& movie = load("movie = { scene = 't_scene', episodes = { { startFrame = 0, endFrame = 29 } } }",
                        "Fx = { Animation = { Frames = { { duration = 1, pos = {100, 200}, color = {255, 255, 255, 255} } } } }\n"
                        "scene = { framesCount = 30, frameRate = 30, zorder = {}, animSprites = {},"
                        " particles = { { filename = 'movie_motes_fx', animation = 'Fx', zorder = 4 } } }");
    ASSERT_EQ(movie.mEntities.size(), 1u);
    auto& entity = static_cast<Movie::ParticleFXMovieEntity&>(*movie.mEntities[0]);
    ASSERT_NE(entity.mEffect, nullptr);
    EXPECT_TRUE(entity.mLooped); // its file's emitters loop
    // Whether the effect may loop is kept in the entity, while the effect's own looping is
    // switched on and off with its visibility.
    EXPECT_FALSE(entity.mEffect->isLooped()); // until it is seen
    EXPECT_EQ(entity.mEffect->mPosition, KX::Vector2(100.0f, 200.0f));
    KX::ParticleEmitter& emitter = *entity.mEffect->mParticleEmitters[0];
    const float step = 1.0f / 30.0f;

    // The limit lies between 63 / 255 = 0.247 and 64 / 255 = 0.251. The rows build on each other:
    // the emitter's time in the third is the step of the second plus one more, and the fourth
    // needs a visible entity to hide.
    const struct {
        uint8_t alpha;
        bool visible;
        float emitterTime; // after the update's step
    } frames[] = {
        {63, false, 0.0f},    // below a quarter: hidden and still
        {64, true, step},     // seen: restarted, then one step
        {200, true, 2 * step}, // still seen: runs on
        {63, false, 0.0f},    // hidden again: restarted and still
    };
    for (const auto& f : frames) {
        // The alpha is set by hand because the fixture's own animation stays at 255 and would
        // never cross the limit.
        entity.mColor = KX::Color::fromBytes(f.alpha, 255, 255, 255);
        entity.update(0.0f, 0.0f, step);
        EXPECT_EQ(entity.mVisible, f.visible) << int(f.alpha);
        EXPECT_EQ(entity.mEffect->isLooped(), f.visible) << int(f.alpha);
        EXPECT_NEAR(emitter.time(), f.emitterTime, 1e-5f) << int(f.alpha);
    }

    // A seek reads the alpha at once; a looped effect seen since its frame began is run up to now.
    entity.seek(0.5f, false);
    // The last row left the entity hidden. The seek takes alpha 255 from the animation and shows
    // it without waiting for an update.
    EXPECT_TRUE(entity.mVisible);
    EXPECT_TRUE(entity.mEffect->mActive);
    // Accepts 0.50 to 0.54 s: the 0.5 s since the animation frame began, with room for running
    // slightly past it.
    EXPECT_NEAR(emitter.time(), 0.52f, 0.02f);
}

// Z-orders belong to sprites by their place in the list: A 5, B 1, Nothing 9, C 3. The unknown
// table takes its 9 with it, and C still gets 3, so leaving one out does not shift the rest. The
// particle effect, at 2, is sorted in among the sprites.
TEST_F(MovieTest, EntitiesAreDrawnInZOrderAndAnUnknownSpriteTableIsLeftOut)
{
    Movie& movie = load("movie = { scene = 't_scene', episodes = { {} } }",
                        spriteTable("A", STILL) + spriteTable("B", STILL) + spriteTable("C", STILL) +
                            "Fx = { Animation = { Frames = { { duration = 1, pos = {0, 0}, color = {255, 255, 255, 0} } } } }\n"
                            "scene = { framesCount = 10, frameRate = 10, zorder = {5, 1, 9, 3},"
                            " animSprites = {'A', 'B', 'Nothing', 'C'},"
                            " particles = { { filename = 'movie_burst_fx', animation = 'Fx', zorder = 2 } } }");
    std::vector<float> order;
    for (const auto& entity : movie.mEntities)
        order.push_back(entity->mZOrder);
    EXPECT_EQ(order, (std::vector<float>{1, 2, 3, 5}));
    // The second place is z-order 2, so the effect really lies between B and C and is not added
    // after the sprites.
    EXPECT_NE(dynamic_cast<Movie::ParticleFXMovieEntity*>(movie.mEntities[1].get()), nullptr);
}

TEST_F(MovieTest, AParticleEffectThePoolRefusesIsLeftOut)
{
    // Its prototype is read, then the pool gives no more.
    KX::ParticleFX* held = mApp->mParticleSystem->createParticleFX("movie_motes_fx");
    ASSERT_NE(held, nullptr);
    // Must come after the effect above is created and before the movie loads, so that only the
    // movie's own request is refused.
    mApp->mParticleSystem->pool().setEnabled(false);
    Movie& movie = load("movie = { scene = 't_scene', episodes = { {} } }",
                        spriteTable("S", STILL) + "Fx = { Animation = { Frames = { { duration = 1, pos = {0, 0} } } } }\n"
                                                  "scene = { framesCount = 10, frameRate = 10, zorder = {0}, animSprites = {'S'},"
                                                  " particles = { { filename = 'movie_motes_fx', animation = 'Fx' } } }");
    mApp->mParticleSystem->pool().setEnabled(true);
    ASSERT_EQ(movie.mEntities.size(), 1u);
    EXPECT_NE(dynamic_cast<Movie::AnimatedSpriteMovieEntity*>(movie.mEntities[0].get()), nullptr);
    // Playing and updating must work with the sprite alone, with no entity left behind for the
    // refused effect.
    movie.playEpisode(1);
    movie.update(0.1f);
    // The test asked for this effect itself, so no movie gives it back.
    mApp->mParticleSystem->releaseParticleFX(held);
}

TEST_F(MovieTest, BrokenMovieDataIsAFatalReport)
{
    // Makes a fatal report end the process with code 255, which is the exit that each case waits
    // for.
    answerFatalWithCancel();
    // Valid pieces that the cases share, so that a case can break one thing and leave the rest of
    // its script in order. Frames 0 to 9 fit the 10 frames of the scenes.
    const std::string episodes = "episodes = { { startFrame = 0, endFrame = 9 } }";
    const std::string movie = "movie = { scene = 't_scene', " + episodes + " }";
    const std::string fx = "Fx = { Animation = { Frames = { { duration = 1, pos = {0, 0} } } } }\n";
    // The message is a pattern looked for in the error output. "Description:" followed by a blank
    // line is a report with no text of its own, so those cases check only that the load is fatal,
    // not which fault it names.
    const struct {
        const char* what;
        std::string movie, scene, message;
    } cases[] = {
        {"no frame rate", movie, spriteTable("S", STILL) + "scene = { framesCount = 10, frameRate = 0, zorder = {0}, animSprites = {'S'} }",
         "Movie scene 't_scene' needs a frameRate above 0"},
        {"fewer z-orders than sprites", movie,
         spriteTable("S", STILL) + spriteTable("T", STILL) +
             "scene = { framesCount = 10, frameRate = 10, zorder = {0}, animSprites = {'S', 'T'} }",
         "Movie scene 't_scene' gives 1 z-orders for 2 animated sprites"},
        {"a particle without its animation table", movie,
         "scene = { framesCount = 10, frameRate = 10, zorder = {}, animSprites = {},"
         " particles = { { filename = 'movie_motes_fx', animation = 'Nowhere' } } }",
         "Movie particle 'movie_motes_fx' has no animation table 'Nowhere'"},
        {"a particle naming no animation", movie,
         "scene = { framesCount = 10, frameRate = 10, zorder = {}, animSprites = {}, particles = { { filename = 'movie_motes_fx' } } }",
         "Movie particle 'movie_motes_fx' has no animation table ''"},
        {"a particle animation table without an Animation", movie,
         "Fx = {}\nscene = { framesCount = 10, frameRate = 10, zorder = {}, animSprites = {},"
         " particles = { { filename = 'movie_motes_fx', animation = 'Fx' } } }",
         "Movie particle 'movie_motes_fx': table 'Fx' holds no Animation"},
        {"a sound name too long", "movie = { scene = 't_scene', " + episodes + ", sfx = { { sound = '" +
                                      std::string(255, 's') + "', startFrame = 1 } } }",
         fx + "scene = { framesCount = 10, frameRate = 10, zorder = {}, animSprites = {} }",
         "SFX filename length is too long."},
        {"a sound without a name", "movie = { scene = 't_scene', " + episodes + ", sfx = { { startFrame = 1 } } }",
         "scene = {}", "Description:\n  \n"},
        {"a sound without a start", "movie = { scene = 't_scene', " + episodes + ", sfx = { { sound = 'hint_ogg' } } }",
         "scene = {}", "Description:\n  \n"},
        {"no episodes", "movie = { scene = 't_scene' }", "scene = {}", "Description:\n  \n"},
        {"no movie table", "film = {}", "scene = {}", "Description:\n  \n"},
        {"no scene script", "movie = { scene = 'nowhere', " + episodes + " }", "scene = {}", "Description:\n  \n"},
        {"no sprite list", movie, "scene = { framesCount = 10, frameRate = 10, zorder = {} }", "Description:\n  \n"},
    };
    // EXPECT_EXIT runs the load in a child process. The exit ends only the child, so the next case
    // can run, and mMovie in this process stays null.
    for (const auto& c : cases)
        EXPECT_EXIT(load(c.movie, c.scene), ::testing::ExitedWithCode(255), c.message) << c.what;
}

} // namespace
