// Without an OpenAL device the manager stays disabled and every call does nothing.
#include "sound_system/sound_manager.h"
#include "sound_test_support.h"

using SoundDisabledTest = SoundFilesTest;

// A disabled manager answers 0 for slots and channels and records no names; the calls without a
// result only have to return.
TEST_F(SoundDisabledTest, EveryCallIsANoOp)
{
    // The file exists, so the zeros below come from the missing device and not from a missing
    // sound.
    addTone("click_miss_ogg", {1, 44100, 2000, 880.0, 0.5});
    KX::SoundManager manager;
    ASSERT_FALSE(manager.mEnabled);
    // The manager registers itself even when disabled, so gSoundManager is not null.
    EXPECT_EQ(gSoundManager, &manager);
    EXPECT_EQ(manager.loadSound(KX::SoundDesc{"click_miss_ogg", 0, 1.0f, false, 5}), 0);
    EXPECT_EQ(manager.play("click_miss_ogg"), 0);
    EXPECT_EQ(manager.playSlot(1), 0);
    EXPECT_TRUE(manager.mNames.empty());
    manager.loadSoundResources("sound_resources_lua", "default");
    manager.update();
    manager.stopAll();
    manager.refreshVolumes();
    manager.setChannelVolume(1, 0.5f);
    manager.stopChannel(1);
    manager.mDevice.updateListenerGain(false);
    EXPECT_EQ(manager.findInActiveList(nullptr), -1);
    for (auto* channel : manager.mChannels)
        EXPECT_EQ(channel, nullptr);
}
