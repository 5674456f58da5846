// The sounds the game plays, found as the game finds them: the package lists, the sound list
// "sound_resources_lua", then the file inside data.kxp.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "core/stack_allocator.h"
#include "files/file_system.h"
#include "files/kxp_reader.h"
#include "loop_analysis.h"
#include "script/config_manager.h"
#include "script/lua_script.h"
#include "sound_system/sound_manager.h"
#include "soundgen/description.h"

namespace {

enum Kind { EFFECT, MUSIC };

struct PlayedSound {
    const char* name;
    Kind kind;
};

// Every sound name the game plays. Code (or data) that plays a new name adds it here.
const PlayedSound PLAYED_SOUNDS[] = {
    // Music: the menu, and the levels' "track0%i_ogg" with ((level - 1) AND 3) + 1.
    {"main_menu_ogg", MUSIC},
    {"track01_ogg", MUSIC},
    {"track02_ogg", MUSIC},
    {"track03_ogg", MUSIC},
    {"track04_ogg", MUSIC},
    // Widgets.
    {"button_clicked_ogg", EFFECT},
    // The field: "combo%i_ogg" for 3..11, the slots it looks up, the sounds it plays by name.
    {"combo3_ogg", EFFECT},
    {"combo4_ogg", EFFECT},
    {"combo5_ogg", EFFECT},
    {"combo6_ogg", EFFECT},
    {"combo7_ogg", EFFECT},
    {"combo8_ogg", EFFECT},
    {"combo9_ogg", EFFECT},
    {"combo10_ogg", EFFECT},
    {"combo11_ogg", EFFECT},
    {"field_solidity_reduced_ogg", EFFECT},
    {"click_miss_ogg", EFFECT},
    {"time_added_ogg", EFFECT},
    {"time_reduced_ogg", EFFECT},
    {"no_moves_ogg", EFFECT},
    // The chips' destroy sounds, one per kind of chip (the prototypes name them).
    {"chip_pop_ogg", EFFECT},
    {"ice_crack_ogg", EFFECT},
    {"chain_break_ogg", EFFECT},
    {"stone_break_ogg", EFFECT},
    {"metal_clang_ogg", EFFECT},
    {"torch_flare_ogg", EFFECT},
    {"bomb_blast_ogg", EFFECT},
    {"cross_sweep_ogg", EFFECT},
    {"time_bonus_ogg", EFFECT},
    {"group_destroyer_ogg", EFFECT},
    {"freezing_ogg", EFFECT},
    // The level, its statistics, hints, the options' volume preview and achievements.
    {"time_is_up_ogg", EFFECT},
    {"level_complete_ogg", EFFECT},
    {"plus_30_seconds_ogg", EFFECT},
    {"stats_stars_ogg", EFFECT},
    {"stats_description_ogg", EFFECT},
    {"hint_ogg", EFFECT},
    {"achievement_showed_ogg", EFFECT},
    // The camera moves of the intro and of an episode's end.
    {"camera01_ogg", EFFECT},
    {"camera_ogg", EFFECT},
    // The movies' sounds.
    {"movie_whoosh_ogg", EFFECT},
    {"movie_beacon_ogg", EFFECT},
    {"movie_dawn_ogg", EFFECT},
    {"movie_gate_ogg", EFFECT},
    {"movie_shimmer_ogg", EFFECT},
};

const std::string MEDIA_RUN = std::string(KX_RUN_DIR) + "/media/";

// The engine's file system over data.kxp alone, its package lists, and the sound list loaded.
class GameSoundsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mOldRoot = gDataRootPath;
        gDataRootPath = MEDIA_RUN;
        mAllocators.init();
        std::vector<std::unique_ptr<KX::FileReader>> readers;
        readers.push_back(std::make_unique<KX::KXPReader>(MEDIA_RUN + "data.kxp"));
        mFiles = std::make_unique<KX::FileSystem>(std::move(readers));
        mConfig = std::make_unique<KX::ConfigManager>();
        mFiles->loadFileLists();
        mSounds = std::make_unique<KX::SoundManager>();
        ASSERT_TRUE(mSounds->mEnabled) << "the null OpenAL backend should open";
        mSounds->loadSoundResources("sound_resources_lua", "default");
    }
    void TearDown() override
    {
        mSounds.reset();
        mConfig.reset();
        mFiles.reset();
        gDataRootPath = mOldRoot;
    }

    const KX::SoundResource* resource(const std::string& name) const
    {
        auto it = mSounds->mNames.find(name);
        return it == mSounds->mNames.end() ? nullptr : mSounds->mSlots[size_t(it->second)].get();
    }

    // Every sample of a loaded sound, interleaved.
    static std::vector<int16_t> decodeAll(KX::OggDecoder& decoder)
    {
        std::vector<int16_t> out(size_t(decoder.mTotalSamples) * size_t(decoder.mChannels));
        int64_t done = 0;
        while (done < decoder.mTotalSamples) {
            const unsigned count = unsigned(std::min<int64_t>(11025, decoder.mTotalSamples - done));
            const int bytes = decoder.decode(done, out.data() + done * decoder.mChannels, count);
            if (bytes <= 0)
                break;
            done += bytes / (2 * decoder.mChannels);
        }
        out.resize(size_t(done) * size_t(decoder.mChannels));
        return out;
    }

    // The sound tool's description of the game's sounds, by resource name.
    static std::map<std::string, soundgen::SoundSpec> descriptions()
    {
        std::ifstream in(std::string(KX_TEST_SOURCE_DIR) + "/media/sounds.soundgen");
        std::stringstream text;
        text << in.rdbuf();
        std::vector<soundgen::SoundSpec> specs;
        std::string error;
        EXPECT_TRUE(soundgen::parseDescription(text.str(), specs, error)) << error;
        std::map<std::string, soundgen::SoundSpec> byName;
        for (const soundgen::SoundSpec& desc : specs)
            byName[desc.mName + "_ogg"] = desc;
        return byName;
    }

    std::string mOldRoot;
    KX::EngineAllocators mAllocators;
    std::unique_ptr<KX::FileSystem> mFiles;
    std::unique_ptr<KX::ConfigManager> mConfig;
    std::unique_ptr<KX::SoundManager> mSounds;
};

TEST_F(GameSoundsTest, EveryPlayedNameIsListedMadeAndDecodes)
{
    const auto made = descriptions();
    for (const PlayedSound& played : PLAYED_SOUNDS) {
        SCOPED_TRACE(played.name);
        const KX::SoundResource* sound = resource(played.name);
        ASSERT_NE(sound, nullptr) << "not in sound_resources_lua";
        ASSERT_GT(sound->mChunkCount, 0) << "not in the package lists or data.kxp, or not Ogg Vorbis";
        auto desc = made.find(played.name);
        ASSERT_NE(desc, made.end()) << "not made by media/sounds.soundgen";
        EXPECT_EQ(desc->second.mType == soundgen::SoundSpec::MUSIC, played.kind == MUSIC);

        KX::OggDecoder& decoder = *sound->mDecoder;
        EXPECT_EQ(decoder.mRate, 44100);
        EXPECT_EQ(decoder.mChannels, played.kind == MUSIC ? 2 : 1);
        EXPECT_EQ(int64_t(decodeAll(decoder).size()), decoder.mTotalSamples * decoder.mChannels)
            << "does not decode to its end";
        // Music loops in its own group; everything gets past a full list of effects.
        EXPECT_EQ(sound->mGroup, played.kind == MUSIC ? 1 : 0);
        EXPECT_EQ(sound->mLooped, played.kind == MUSIC);
        EXPECT_GT(sound->mPriority, 0u);
    }
}

TEST_F(GameSoundsTest, EveryDestroySoundOfTheChipPrototypesIsListed)
{
    KX::LuaScript prototypes;
    if (!mFiles->packages().at("default").count("chip_prototypes_lua"))
        GTEST_SKIP() << "no chip prototypes yet";
    ASSERT_TRUE(prototypes.load("chip_prototypes_lua"));
    ASSERT_TRUE(prototypes.openTable("ChipPrototypes"));
    std::set<std::string> named;
    for (KX::LuaTableIterator prototype(prototypes); prototype; prototype.next()) {
        ASSERT_TRUE(prototypes.openCurrentTable());
        if (prototypes.openTable("Behavior")) {
            for (KX::LuaTableIterator behaviour(prototypes); behaviour; behaviour.next()) {
                ASSERT_TRUE(prototypes.openCurrentTable());
                std::string sound;
                if (prototypes.getString("onDestroySound", &sound))
                    named.insert(sound);
                prototypes.closeTable();
            }
            prototypes.closeTable();
        }
        prototypes.closeTable();
    }
    prototypes.closeTable();
    std::set<std::string> played;
    for (const PlayedSound& sound : PLAYED_SOUNDS)
        played.insert(sound.name);
    for (const std::string& name : named) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(played.count(name)) << "add it to PLAYED_SOUNDS";
        const KX::SoundResource* sound = resource(name);
        ASSERT_NE(sound, nullptr) << "not in sound_resources_lua";
        EXPECT_GT(sound->mChunkCount, 0);
    }
}

// The menu and the four level tracks: each a seamless loop of its whole bars, each in a key of
// its own, none a short passage said over and over.
TEST_F(GameSoundsTest, MusicLoopsAreSeamlessDistinctAndVaried)
{
    const auto made = descriptions();
    std::map<int, std::string> keys;
    for (const PlayedSound& played : PLAYED_SOUNDS) {
        if (played.kind != MUSIC)
            continue;
        SCOPED_TRACE(played.name);
        const KX::SoundResource* sound = resource(played.name);
        ASSERT_TRUE(sound && sound->mChunkCount > 0);
        auto desc = made.find(played.name);
        ASSERT_NE(desc, made.end());
        const double tempo = desc->second.number("tempo", 0.0);
        const double bars = desc->second.number("bars", 0.0);
        ASSERT_GT(tempo, 0.0);
        ASSERT_GT(bars, 0.0);

        const std::vector<int16_t> samples = decodeAll(*sound->mDecoder);
        const size_t frames = samples.size() / 2;
        EXPECT_EQ(frames, size_t(std::lround(bars * 4.0 * 60.0 / tempo * 44100.0))) << "not whole bars";
        EXPECT_GE(frames, size_t(30 * 44100));
        EXPECT_LE(frames, size_t(60 * 44100));
        // No step at the wrap that stands out from the steps inside the loop.
        EXPECT_GT(loop_analysis::wrapJumpRank(samples), 0.005) << "clicks where it loops";

        const auto gram = loop_analysis::chromagram(loop_analysis::downmix(samples));
        const int key = loop_analysis::likeliestKey(loop_analysis::chroma(gram));
        EXPECT_TRUE(keys.emplace(key, played.name).second) << "in the same key as " << keys[key];
        for (int shift = 1; shift <= int(bars) / 2; ++shift)
            EXPECT_LT(loop_analysis::selfSimilarity(gram, shift / bars), 0.92)
                << "repeats itself after " << shift << " bars";
    }
}

} // namespace
