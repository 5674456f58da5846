// The game's own sound list: every listed sound is in the sound package list and decodes.
#include <gtest/gtest.h>

#include "files/file_system.h"
#include "script/lua_script.h"
#include "sound_system/sound_manager.h"
#include "core/stack_allocator.h"

TEST(SoundMedia, EveryListedSoundLoadsAndPlays)
{
    KX::EngineAllocators allocators;
    allocators.init();
    KX::FileSystem files;
    const std::string media = std::string(KX_RUN_DIR) + "/media/";
    {
        // The list is loaded by name, so its path has to be registered before load() is called.
        files.setEntry("default", "sound_package_list", media + "sound_package_list.lua");
        KX::LuaScript list;
        ASSERT_TRUE(list.load("sound_package_list"));
        std::string package;
        ASSERT_TRUE(list.getString("name", &package));
        ASSERT_TRUE(list.openTable("filelist"));
        for (KX::LuaTableIterator entry(list); entry; entry.next()) {
            ASSERT_TRUE(list.openCurrentTable());
            std::string name, fileName;
            // A missing field is reported without ending the test, so the remaining entries are
            // still read.
            EXPECT_TRUE(list.getString("name", &name));
            EXPECT_TRUE(list.getString("filename", &fileName));
            // Registered under the package that the list itself names, and before the manager
            // below loads its resources.
            files.setEntry(package, name, media + fileName);
            list.closeTable();
        }
        list.closeTable();
    }

    KX::SoundManager manager;
    ASSERT_TRUE(manager.mEnabled);
    manager.loadSoundResources("sound_resources_lua", "default");
    ASSERT_GE(manager.mNames.size(), 2u);
    ASSERT_TRUE(manager.mNames.count("click_miss_ogg"));
    ASSERT_TRUE(manager.mNames.count("main_menu_ogg"));
    for (const auto& [name, slot] : manager.mNames) {
        SCOPED_TRACE(name);
        const KX::SoundResource& resource = *manager.mSlots[size_t(slot)];
        // An ASSERT, because the lines below go through mDecoder and make no sense for a sound
        // that did not load. They use EXPECT, so one run can show several wrong properties.
        ASSERT_GT(resource.mChunkCount, 0) << "not found or not playable";
        EXPECT_EQ(resource.mDecoder->mRate, 44100);
        // Group 1 is the music: stereo and looped. Any other group must be mono. The length
        // limits, 1323000 and 2646000, count samples per channel, so stereo does not double them.
        if (resource.mGroup == 1) {
            EXPECT_EQ(resource.mDecoder->mChannels, 2);
            EXPECT_TRUE(resource.mLooped);
            // 30 to 60 seconds of music.
            EXPECT_GE(resource.mDecoder->mTotalSamples, 30 * 44100);
            EXPECT_LE(resource.mDecoder->mTotalSamples, 60 * 44100);
        } else {
            EXPECT_EQ(resource.mDecoder->mChannels, 1);
        }
        // Music and effects both need a priority above 0 to get past a full list.
        EXPECT_GT(resource.mPriority, 0u);
    }
}
