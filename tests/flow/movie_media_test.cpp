// Every movie the game plays, from the built data.kxp, against what its players rely on: the
// episodes each needs, scene tables that all resolve (the loader leaves an unknown sprite table
// out without a word), sounds that can play, and none in the loading screen's movie.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "flow_fixture.h"
#include "script/lua_script.h"
#include "states/movie.h"

namespace {

struct MovieRule {
    const char* name;
    unsigned episodes;   // scripted episodes needed at least
    bool transitions;    // each episode is a level-to-level transition of 2 to 4 s
    bool silent;         // played while a worker may load the sounds
};

// The campaign backgrounds need one episode per level of their campaign episode, plus the
// episode's end: 8, 7, 8, 7, 7, 6, 7 levels.
const MovieRule MOVIES[] = {
    {"loading_movie", 1, false, true},
    {"main_menu_movie", 1, false, false},
    {"lobby_movie", 1, false, false},
    {"bk1_movie", 8, true, false},
    {"bk2_movie", 7, true, false},
    {"bk3_movie", 8, true, false},
    {"bk4_movie", 7, true, false},
    {"bk5_movie", 7, true, false},
    {"bk6_movie", 6, true, false},
    {"bk7_movie", 7, true, false},
};

std::vector<std::string> strings(KX::LuaScript& script, const char* table)
{
    std::vector<std::string> out;
    if (!script.openTable(table))
        return out;
    for (std::string s; script.getStringAt(int(out.size()) + 1, &s);)
        out.push_back(s);
    script.closeTable();
    return out;
}

int count(KX::LuaScript& script, const char* table)
{
    int n = 0;
    if (!script.openTable(table))
        return -1;
    for (float v = 0; script.getNumberAt(n + 1, &v);)
        ++n;
    script.closeTable();
    return n;
}

class MovieMediaTest : public FlowTest {
protected:
    std::set<std::string> soundList()
    {
        std::set<std::string> names;
        KX::LuaScript list;
        EXPECT_TRUE(list.load("sound_resources_lua"));
        if (!list.openTable("SoundResources"))
            return names;
        for (KX::LuaTableIterator it(list); it.valid(); it.next()) {
            if (!list.openCurrentTable())
                continue;
            std::string name;
            if (list.getString("filename", &name))
                names.insert(name);
            list.closeTable();
        }
        list.closeTable();
        return names;
    }
};

TEST_F(MovieMediaTest, EveryMovieHasItsEpisodesAndEveryNameResolves)
{
    const std::set<std::string> sounds = soundList();
    for (const MovieRule& rule : MOVIES) {
        SCOPED_TRACE(rule.name);
        // The scripts as written: both lists of a scene go together, every table is there.
        KX::LuaScript movieScript;
        ASSERT_TRUE(movieScript.load(rule.name));
        ASSERT_TRUE(movieScript.openTable("movie"));
        std::string sceneName;
        ASSERT_TRUE(movieScript.getString("scene", &sceneName));
        // A movie without its own list would keep the sounds of the movie loaded before it.
        ASSERT_TRUE(movieScript.openTable("sfx"));
        movieScript.closeTable();
        movieScript.closeTable();

        KX::LuaScript scene;
        ASSERT_TRUE(scene.load(sceneName));
        ASSERT_TRUE(scene.openTable("scene"));
        const std::vector<std::string> sprites = strings(scene, "animSprites");
        EXPECT_EQ(count(scene, "zorder"), int(sprites.size()));
        std::vector<std::string> particleAnimations;
        if (scene.openTable("particles")) {
            for (KX::LuaTableIterator it(scene); it.valid(); it.next()) {
                ASSERT_TRUE(scene.openCurrentTable());
                std::string file, animation;
                EXPECT_TRUE(scene.getString("filename", &file));
                EXPECT_TRUE(scene.getString("animation", &animation));
                particleAnimations.push_back(animation);
                scene.closeTable();
            }
            scene.closeTable();
        }
        scene.closeTable();
        for (const std::string& table : sprites)
            EXPECT_TRUE(scene.openTable(table) && (scene.closeTable(), true)) << "sprite table " << table;

        Movie movie;
        movie.load(rule.name, "default");
        EXPECT_EQ(movie.mEntities.size(), sprites.size() + particleAnimations.size()) << "an entity was left out";
        ASSERT_GE(movie.mEpisodes.size(), rule.episodes + 1);
        for (size_t i = 1; i < movie.mEpisodes.size(); ++i) {
            const Movie::Episode& e = movie.mEpisodes[i];
            EXPECT_LE(e.mStartFrame, e.mEndFrame) << "episode " << i;
            EXPECT_LT(e.mEndFrame, movie.mFramesCount) << "episode " << i;
            if (i > 1) {
                EXPECT_EQ(e.mStartFrame, movie.mEpisodes[i - 1].mEndFrame + 1) << "episode " << i << " follows on";
            }
            if (rule.transitions) {
                const float seconds = float(e.mEndFrame - e.mStartFrame + 1) / float(movie.mFrameRate);
                EXPECT_GE(seconds, 2.0f) << "episode " << i;
                EXPECT_LE(seconds, 4.0f) << "episode " << i;
            }
        }

        if (rule.silent) {
            EXPECT_TRUE(movie.mSounds.empty());
        }
        for (const MovieSound& sound : movie.mSounds) {
            SCOPED_TRACE(sound.mName);
            EXPECT_TRUE(sounds.count(sound.mName)) << "not in the sound list";
            EXPECT_NE(mApp->mFileSystem->openUnique(sound.mName), nullptr);
            EXPECT_LE(sound.mStartFrame, sound.mEndFrame);
            EXPECT_LT(sound.mEndFrame, movie.mFramesCount);
            // A looped window that holds no frame would never start.
            if (sound.mLooped) {
                EXPECT_GE(sound.mEndFrame, sound.mStartFrame + 2);
            }
            // Its first frame lies in an episode, or the sound never plays.
            const uint32_t first = sound.mStartFrame + 1;
            bool reached = false;
            for (size_t i = 0; i < movie.mEpisodes.size(); ++i)
                reached = reached || (movie.mEpisodes[i].mStartFrame <= first && first <= movie.mEpisodes[i].mEndFrame + 1);
            EXPECT_TRUE(reached) << "frame " << first;
        }

        // Every episode plays to its end.
        for (uint32_t i = 1; i < movie.mEpisodes.size(); ++i) {
            movie.playEpisode(i);
            for (int step = 0; step < 30 * 60 && !movie.isEpisodeFinished(); ++step)
                movie.update(1.0f / 30.0f + 0.0001f);
            EXPECT_TRUE(movie.isEpisodeFinished()) << "episode " << i;
        }
        movie.stopSounds();
    }
}

} // namespace
