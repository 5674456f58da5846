/*
 * Plays encoded tones through a real SoundManager on the null OpenAL backend and checks its slots,
 * channels, active list and chunk buffers. A name is loaded into a slot, playing a slot takes a
 * channel, and effects of group 0 also compete for five places in the active list, ordered by
 * score and quieter towards the end. Stopping or dropping a sound does not empty its channel: that
 * happens in the next update(), so tests call it before they expect a channel to be free. Slots
 * and channels count from 1, and 0 means that nothing was loaded or played.
 */
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <fstream>

#include "sound_system/sound_manager.h"
#include "core/stack_allocator.h"
#include "sound_test_support.h"

using KX::Sound;
using KX::SoundDesc;
using KX::SoundManager;

namespace {

class SoundManagerTest : public SoundFilesTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the tones are added through it before the manager
        // loads them.
        SoundFilesTest::SetUp();
        mManager = std::make_unique<SoundManager>();
        ASSERT_TRUE(mManager->mEnabled) << "the null OpenAL backend should open";
        // With both groups at full volume, a gain read in a test shows the sound's own volume and
        // its ducking alone.
        mManager->mGroupVolumes[0] = 1.0f;
        mManager->mGroupVolumes[1] = 1.0f;
    }
    void TearDown() override { mManager.reset(); }

    // An effect of one second: it keeps playing for the length of a test step.
    int loadEffect(const std::string& name, unsigned priority, float volume = 1.0f, int group = 0,
                   bool looped = false, long samples = 44100, long rate = 44100)
    {
        addTone(name, {1, rate, samples, 440.0, 0.5});
        // Returns the new slot, or 0 when the name is already loaded, so each test needs a fresh
        // name per call.
        return mManager->loadSound(SoundDesc{name, group, volume, looped, priority});
    }

    // The gain OpenAL holds for the channel's source, not the manager's own figure. The channel
    // must be occupied.
    float gain(int channel) const
    {
        // A value no source can have, so a failed query is not mistaken for silence.
        float value = -1.0f;
        alGetSourcef(mManager->mChannels[size_t(channel)]->mSource, AL_GAIN, &value);
        return value;
    }

    // Channel numbers in the order of the active list, best score first. The list holds sounds
    // without their channels, so each one is looked up by pointer; channel 0 is left out because
    // it is not handed out.
    std::vector<int> activeChannels() const
    {
        std::vector<int> out;
        for (const Sound* s : mManager->mActiveList)
            for (int c = 1; c < SoundManager::CHANNEL_COUNT; ++c)
                if (mManager->mChannels[size_t(c)] == s)
                    out.push_back(c);
        return out;
    }

    // Runs frames (update every 2 ms) until done() or the time runs out.
    bool pump(const std::function<bool()>& done, double seconds = 5.0)
    {
        // The steady clock keeps the deadline right if the system time is changed during a test.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            // update() runs before done(), so the condition sees the state of a finished frame,
            // including channels that were just emptied.
            mManager->update();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // Counts the chunks of a slot that are decoded at this moment, to show that streaming keeps
    // few of them and releases them all.
    int loadedChunks(int slot) const
    {
        int n = 0;
        const auto& r = *mManager->mSlots[size_t(slot)];
        for (int i = 0; i < r.mChunkCount; ++i)
            n += r.mChunks[i].mLoaded ? 1 : 0;
        return n;
    }

    std::unique_ptr<SoundManager> mManager;
};

} // namespace

TEST_F(SoundManagerTest, PlayByNameLoadsOnceAndReusesTheSlot)
{
    addTone("click_miss_ogg", {1, 44100, 2000, 880.0, 0.5});
    // A name that is not loaded yet is loaded by play() itself, with the defaults checked below:
    // group 0, full volume, not looped, priority 0.
    const int channel = mManager->play("click_miss_ogg");
    EXPECT_EQ(channel, 1);
    ASSERT_EQ(mManager->mNames.count("click_miss_ogg"), 1u);
    const int slot = mManager->mNames["click_miss_ogg"];
    EXPECT_EQ(slot, 1);
    const auto& resource = *mManager->mSlots[size_t(slot)];
    EXPECT_EQ(resource.mGroup, 0);
    EXPECT_FLOAT_EQ(resource.mVolume, 1.0f);
    EXPECT_FALSE(resource.mLooped);
    EXPECT_EQ(resource.mPriority, 0u);

    // No update() has run, so channel 1 is still taken and the second play gets channel 2, from
    // the same slot.
    EXPECT_EQ(mManager->play("click_miss_ogg"), 2);
    EXPECT_EQ(mManager->mNames.size(), 1u);
    EXPECT_EQ(mManager->mLastSlot, 1);
    // Loading a name twice loads nothing.
    EXPECT_EQ(mManager->loadSound(SoundDesc{"click_miss_ogg", 0, 1.0f, false, 0}), 0);

    // A name without a file still takes a slot and plays nothing; its channel frees at once.
    const int silent = mManager->play("nothing_ogg");
    EXPECT_EQ(silent, 3);
    EXPECT_EQ(mManager->mNames["nothing_ogg"], 2);
    EXPECT_EQ(mManager->mSlots[2]->mChunkCount, 0);
    mManager->update();
    EXPECT_EQ(mManager->mChannels[3], nullptr);

    // Slot 0, slot 1024 and slot 500, in which nothing was loaded, are all refused with 0.
    EXPECT_EQ(mManager->playSlot(0), 0);
    EXPECT_EQ(mManager->playSlot(1024), 0);
    EXPECT_EQ(mManager->playSlot(500), 0);
}

// Among equal sounds the newest goes in front, and each place further back costs a fifth of the
// volume. The sixth sound therefore pushes the first one off the end.
TEST_F(SoundManagerTest, SixEqualEffectsKeepTheFiveNewestDucked)
{
    const int slot = loadEffect("pop", 1);
    std::vector<int> channels;
    for (int i = 0; i < 6; ++i)
        channels.push_back(mManager->playSlot(slot));
    EXPECT_EQ(channels, (std::vector<int>{1, 2, 3, 4, 5, 6}));

    // Newest first and loudest; the oldest was dropped.
    EXPECT_EQ(activeChannels(), (std::vector<int>{6, 5, 4, 3, 2}));
    const float expected[] = {1.0f, 0.8f, 0.6f, 0.4f, 0.2f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(mManager->mActiveList[size_t(i)]->mVolume, expected[i], 1e-5);
        // Channels were handed out in playing order, so place i in the list belongs to channel 6 -
        // i: the front is channel 6, the last place channel 2.
        EXPECT_NEAR(gain(6 - i), expected[i], 1e-5);
    }
    ASSERT_NE(mManager->mChannels[1], nullptr);
    // The dropped sound is only marked invalid; it keeps its channel until update() clears it.
    EXPECT_FALSE(mManager->mChannels[1]->mValid);
    mManager->update();
    EXPECT_EQ(mManager->mChannels[1], nullptr);
    EXPECT_EQ(mManager->findInActiveList(mManager->mChannels[6]), 0);
    EXPECT_EQ(mManager->findInActiveList(mManager->mChannels[2]), 4);
}

// A sound's score is its priority times its volume, ducking included. With five in the list, a new
// effect must score above the last one to get in, and it is refused before it takes a channel.
TEST_F(SoundManagerTest, AdmissionOnceFiveAreActive)
{
    const int high = loadEffect("high", 2);
    const int zero = loadEffect("zero", 0);
    const int quiet = loadEffect("quiet", 1, 0.3f);
    const int loud = loadEffect("loud", 1, 1.0f);
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(mManager->playSlot(high), 0);
    // The last listed score is 2 x 0.2 = 0.4.
    EXPECT_EQ(mManager->playSlot(zero), 0);
    // 1 x 0.3 = 0.3 is still below the 0.4 of the last place, so a quiet sound loses where a loud
    // one of the same priority gets in.
    EXPECT_EQ(mManager->playSlot(quiet), 0);
    EXPECT_EQ(mManager->mActiveList.size(), 5u);
    const int loudChannel = mManager->playSlot(loud);
    ASSERT_NE(loudChannel, 0);
    EXPECT_EQ(mManager->mActiveList.size(), 5u);
    // Scores were 2.0, 1.6, 1.2, 0.8, 0.4: the new 1.0 goes fourth and the 0.4 drops out.
    EXPECT_EQ(mManager->findInActiveList(mManager->mChannels[size_t(loudChannel)]), 3);
    // The five high sounds took channels 1 to 5 with the newest in front. The loud one enters
    // between 1.2 and 0.8, and channel 1, the oldest, is the one that leaves.
    EXPECT_EQ(activeChannels(), (std::vector<int>{5, 4, 3, loudChannel, 2}));

    // Priority 0 effects refuse each other once five play.
    mManager->stopAll();
    // Empties the channels that stopAll() only marked.
    mManager->update();
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(mManager->playSlot(zero), 0);
    // Zero times any volume is 0, which is not above the 0 in the last place. Equal sounds of
    // priority 1 replace each other only because the last of them is ducked to 0.2.
    EXPECT_EQ(mManager->playSlot(zero), 0);
}

TEST_F(SoundManagerTest, MusicIsNeverDuckedAndNeverBlocksEffects)
{
    // Priority 5 would beat the effects if music were scored, so the empty list below shows that
    // the group decides and not the priority.
    const int music = loadEffect("music", 5, 1.0f, 1, true);
    const int effect = loadEffect("pop", 1);
    const int musicChannel = mManager->playSlot(music);
    ASSERT_NE(musicChannel, 0);
    EXPECT_TRUE(mManager->mActiveList.empty());
    for (int i = 0; i < 6; ++i)
        ASSERT_NE(mManager->playSlot(effect), 0);
    // Six effects leave five in the list, just as without music: the music uses up none of the
    // places.
    EXPECT_EQ(mManager->mActiveList.size(), 5u);
    EXPECT_EQ(mManager->findInActiveList(mManager->mChannels[size_t(musicChannel)]), -1);
    EXPECT_FLOAT_EQ(gain(musicChannel), 1.0f);
    // Still valid, so the effect that was dropped did not take the music with it.
    EXPECT_TRUE(mManager->mChannels[size_t(musicChannel)]->mValid);
}

// A change of screen may stop everything and start new sounds before the next update(). The
// stopped sounds then still hold their channels, but must no longer count in the active list.
TEST_F(SoundManagerTest, StopAllThenPlayInOneFrame)
{
    const int effect = loadEffect("pop", 3);
    const int menuMusic = loadEffect("main_menu_ogg", 0, 1.0f, 1, true);
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(mManager->playSlot(effect), 0);
    mManager->stopAll();
    EXPECT_TRUE(mManager->mActiveList.empty());
    // Stopped sounds do not keep a new one out, even a priority-0 one.
    const int channel = mManager->playSlot(menuMusic);
    // Channels 1 to 5 wait for update(), so the music gets the next one.
    EXPECT_EQ(channel, 6);
    const int again = mManager->playSlot(effect);
    EXPECT_NE(again, 0);
    // The new effect stands alone: the stopped ones left the list at once, and the music is not
    // entered in it.
    EXPECT_EQ(activeChannels(), (std::vector<int>{again}));
    mManager->update();
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(mManager->mChannels[size_t(c)], nullptr);
    // The update() that clears the stopped sounds must spare those started after stopAll().
    EXPECT_NE(mManager->mChannels[size_t(channel)], nullptr);
}

// The gain is the product of resource, group, master and play volume, held between 0 and 1. The
// second case gives 0.5 x 0.5 x 0.8 x 1.0 = 0.2.
TEST_F(SoundManagerTest, GainCombinesVolumesAndActivity)
{
    struct Case {
        int group;
        float resourceVolume, groupVolume, master, playVolume, expected;
    };
    const Case cases[] = {
        {0, 1.0f, 0.5f, 1.0f, 1.0f, 0.5f},  {1, 0.5f, 0.5f, 0.8f, 1.0f, 0.2f},
        {2, 0.5f, 0.0f, 1.0f, 1.0f, 0.5f},  // other groups ignore the group volumes
        {1, 3.0f, 1.0f, 1.0f, 1.0f, 1.0f},  // clamped
        {1, 1.0f, 1.0f, 1.0f, -2.0f, 0.0f}, // not above 0 gives 0
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        const std::string name = "g" + std::to_string(index++);
        // Looped, so the sound cannot end before its gain is read.
        const int slot = loadEffect(name, 1, c.resourceVolume, c.group, true);
        // Both group volumes get the same value, so the case of group 2 with a volume of 0 would
        // fall silent if either were applied to it.
        mManager->mGroupVolumes[0] = mManager->mGroupVolumes[1] = c.groupVolume;
        mManager->mMasterVolume = c.master;
        const int channel = mManager->playSlot(slot);
        ASSERT_NE(channel, 0);
        mManager->setChannelVolume(channel, c.playVolume);
        // Read without an update() in between: setChannelVolume() reaches the source at once.
        EXPECT_NEAR(gain(channel), c.expected, 1e-5);
        // The channel is freed before the next case, so an effect is alone in the active list and
        // no ducking enters the product.
        mManager->stopChannel(channel);
        mManager->update();
    }
}

// Changing a volume field does nothing by itself; refreshVolumes() carries it to the sources. The
// device's inactive state is kept apart from the volumes, so they come back unchanged.
TEST_F(SoundManagerTest, GroupVolumesApplyOnRefreshAndInactivitySilences)
{
    const int music = loadEffect("music", 1, 1.0f, 1, true);
    const int channel = mManager->playSlot(music);
    ASSERT_NE(channel, 0);
    EXPECT_FLOAT_EQ(gain(channel), 1.0f);
    mManager->mGroupVolumes[1] = 0.25f;
    // Still the old gain, since the new group volume has not been applied yet.
    EXPECT_FLOAT_EQ(gain(channel), 1.0f);
    mManager->refreshVolumes();
    EXPECT_FLOAT_EQ(gain(channel), 0.25f);

    float listener = -1.0f;
    // The listener is silenced at once, while the source keeps its gain until the next refresh
    // brings it to 0 as well.
    mManager->mDevice.updateListenerGain(false);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 0.0f);
    mManager->refreshVolumes();
    EXPECT_FLOAT_EQ(gain(channel), 0.0f);

    mManager->mDevice.updateListenerGain(true);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_FLOAT_EQ(listener, 1.0f);
    mManager->refreshVolumes();
    // Back to 0.25 and not 1.0: the group volume was kept while the source was silent.
    EXPECT_FLOAT_EQ(gain(channel), 0.25f);
}

// The search for a free channel goes on from the last one handed out and wraps past 63 to 1, so a
// freed channel is not necessarily the next to be used.
TEST_F(SoundManagerTest, ChannelsRunRoundAndSkipBusyOnes)
{
    // Group 1 avoids the limit of five effects, looping keeps each channel busy, and 2000 samples
    // fit in a single chunk.
    const int music = loadEffect("music", 1, 1.0f, 1, true, 2000);
    for (int c = 1; c <= 63; ++c)
        ASSERT_EQ(mManager->playSlot(music), c);
    // With all 63 channels busy a play is refused, and no running sound is stopped for it.
    EXPECT_EQ(mManager->playSlot(music), 0);
    mManager->stopChannel(5);
    mManager->stopChannel(9);
    mManager->update();
    // The last channel handed out was 63, so the search wraps round and meets 5 first, then 9.
    EXPECT_EQ(mManager->playSlot(music), 5);
    EXPECT_EQ(mManager->playSlot(music), 9);
    EXPECT_EQ(mManager->playSlot(music), 0);
    mManager->stopChannel(2);
    mManager->update();
    // After 9 the search passes the busy channels up to 63 and wraps to reach 2.
    EXPECT_EQ(mManager->playSlot(music), 2);
    // Out-of-range channels are ignored.
    mManager->stopChannel(64);
    mManager->setChannelVolume(-1, 0.5f);
}

TEST_F(SoundManagerTest, LoopedStreamWrapsAroundItsChunks)
{
    // Three chunks of half a second: long enough that a loaded machine still refills the queue
    // before the playing chunk runs out.
    const int slot = loadEffect("loop", 1, 1.0f, 1, true, 3 * 11025 - 100, 22050);
    ASSERT_EQ(mManager->mSlots[size_t(slot)]->mChunkCount, 3);
    const int channel = mManager->playSlot(slot);
    ASSERT_NE(channel, 0);
    Sound* sound = mManager->mChannels[size_t(channel)];
    // Starting a sound queues chunks 0 and 1 together, and mCurrentChunk names the later of them.
    // Chunk 0 is thus never seen as current at the start and is written in by hand.
    std::vector<int> order{0, 1};
    EXPECT_EQ(sound->mCurrentChunk, 1);
    ASSERT_TRUE(pump([&] {
        // Several updates pass while one chunk plays, so only a change is recorded.
        if (sound->mCurrentChunk != order.back())
            order.push_back(sound->mCurrentChunk);
        // Eight entries cover two full rounds and the start of a third. The six that have to be
        // waited for take about half a second each, far below the limit of 30 seconds.
        return order.size() >= 8;
    }, 30.0));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 0, 1, 2, 0, 1}));
    EXPECT_TRUE(sound->isPlaying());
    // Never more than two chunks decoded at a time.
    EXPECT_LE(loadedChunks(slot), 2);
    mManager->stopChannel(channel);
    // Stopping silences the sound and releases its chunks at once, but it stays in its channel, so
    // the pointer may be read until the update() below.
    EXPECT_FALSE(sound->isPlaying());
    EXPECT_EQ(loadedChunks(slot), 0);
    mManager->update();
    EXPECT_EQ(mManager->mChannels[size_t(channel)], nullptr);
}

// Two sources on one slot queue the same decoded chunks, and a use count keeps a buffer alive
// until the last source has released it.
TEST_F(SoundManagerTest, SourcesShareChunkBuffersUntilTheLastLetsGo)
{
    const int slot = loadEffect("shared", 1, 1.0f, 1, true, 40000);
    auto& resource = *mManager->mSlots[size_t(slot)];
    const int a = mManager->playSlot(slot);
    const int b = mManager->playSlot(slot);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    // Both sources queued chunks 0 and 1. No update() has run since, so neither can have moved on.
    EXPECT_EQ(resource.chunk(0)->mUseCount, 2);
    EXPECT_EQ(resource.chunk(1)->mUseCount, 2);
    EXPECT_TRUE(resource.chunk(0)->mLoaded);
    const ALuint buffer = resource.chunk(0)->mBuffer;
    // Finds the chunk that belongs to an OpenAL buffer name.
    EXPECT_EQ(resource.findChunkByBuffer(buffer), resource.chunk(0));

    mManager->stopChannel(a);
    mManager->update();
    EXPECT_EQ(resource.chunk(0)->mUseCount, 1);
    EXPECT_TRUE(resource.chunk(0)->mLoaded);
    // Deleting the buffer here would cut off the second source, which still has it queued.
    EXPECT_TRUE(alIsBuffer(buffer));

    mManager->stopChannel(b);
    EXPECT_EQ(resource.chunk(0)->mUseCount, 0);
    EXPECT_FALSE(resource.chunk(0)->mLoaded);
    // The name is cleared along with the buffer, so the chunk cannot refer to a deleted one when
    // it is loaded again.
    EXPECT_EQ(resource.chunk(0)->mBuffer, 0u);
    EXPECT_FALSE(alIsBuffer(buffer));
    EXPECT_EQ(loadedChunks(slot), 0);
}

TEST_F(SoundManagerTest, ShortEffectEndsFreesItsChannelAndBuffers)
{
    // Two and a half chunks at a high rate: about 0.3 s.
    const int slot = loadEffect("short", 1, 1.0f, 0, false, 27000, 96000);
    const int channel = mManager->playSlot(slot);
    ASSERT_NE(channel, 0);
    std::vector<int> order{0, 1};
    Sound* sound = mManager->mChannels[size_t(channel)];
    ASSERT_TRUE(pump([&] {
        // The channel is checked before sound is read: once update() has emptied it, the pointer
        // must not be used any more.
        if (!mManager->mChannels[size_t(channel)])
            return true;
        // A negative chunk number means that there is no current chunk, which does not belong in
        // the order.
        if (sound->mCurrentChunk >= 0 && sound->mCurrentChunk != order.back())
            order.push_back(sound->mCurrentChunk);
        return false;
    }));
    // Chunk 2 is not followed by chunk 0, as it would be in a looped sound.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(loadedChunks(slot), 0);
    EXPECT_TRUE(mManager->mActiveList.empty());
}

// play() hands out a channel even though the resource has no chunks, so a caller cannot tell from
// the number whether anything will be heard.
TEST_F(SoundManagerTest, SixChannelFilePlaysNothingAndFreesItsChannel)
{
    addTone("surround", {6, 44100, 30000, 440.0, 0.5});
    const int channel = mManager->play("surround");
    ASSERT_NE(channel, 0);
    EXPECT_EQ(mManager->mSlots[size_t(mManager->mNames["surround"])]->mChunkCount, 0);
    EXPECT_FALSE(mManager->mChannels[size_t(channel)]->isPlaying());
    mManager->update();
    // A sound that never started is cleared like one that has ended, so it does not block a
    // channel for good.
    EXPECT_EQ(mManager->mChannels[size_t(channel)], nullptr);
    EXPECT_TRUE(mManager->mActiveList.empty());
}

TEST_F(SoundManagerTest, SoundListLoadsEveryEntryWithItsDefaults)
{
    KX::EngineAllocators allocators;
    allocators.init();
    addTone("click_miss_ogg", {1, 44100, 2000, 880.0, 0.5});
    addTone("main_menu_ogg", {2, 44100, 30000, 220.0, 0.5});
    const std::string script = (mDir / "sounds.lua").string();
    // The temporary stream is closed at the end of the statement, so the script is complete on
    // disk before it is loaded.
    std::ofstream(script) << R"(
SoundResources = {
    { filename = "click_miss_ogg", volume = 0.5, group = 0, priority = 3 },
    { filename = "main_menu_ogg", group = 1, looped = 1, priority = "7" },
    { filename = "plain_ogg", looped = true },
    { filename = "" },
    { volume = 0.1 },
    "not a table",
}
)";
    // The list is found by resource name within a package, so the script needs an entry there as
    // well as its file.
    mFileSystem->setEntry("default", "sound_resources_lua", script);
    mManager->loadSoundResources("sound_resources_lua", "default");
    // Of the six entries three count: an empty filename, a missing one and an entry that is not a
    // table are passed over without ending the list.
    ASSERT_EQ(mManager->mNames.size(), 3u);

    const auto& click = *mManager->mSlots[size_t(mManager->mNames["click_miss_ogg"])];
    EXPECT_FLOAT_EQ(click.mVolume, 0.5f);
    EXPECT_EQ(click.mGroup, 0);
    EXPECT_FALSE(click.mLooped);
    EXPECT_EQ(click.mPriority, 3u);
    EXPECT_EQ(click.mChunkCount, 1);

    const auto& music = *mManager->mSlots[size_t(mManager->mNames["main_menu_ogg"])];
    EXPECT_FLOAT_EQ(music.mVolume, 1.0f);
    EXPECT_EQ(music.mGroup, 1);
    EXPECT_TRUE(music.mLooped);
    // The script gives the priority as the string "7", and it is read as a number.
    EXPECT_EQ(music.mPriority, 7u);
    // 30000 samples need three chunks; the stereo signal does not change that, since samples are
    // counted per channel.
    EXPECT_EQ(music.mChunkCount, 3);

    // A Lua boolean is not a flag; a missing file still takes its slot.
    const auto& plain = *mManager->mSlots[size_t(mManager->mNames["plain_ogg"])];
    EXPECT_FALSE(plain.mLooped);
    EXPECT_FLOAT_EQ(plain.mVolume, 1.0f);
    EXPECT_EQ(plain.mPriority, 0u);
    EXPECT_EQ(plain.mChunkCount, 0);

    // Listed sounds keep their settings when played by name.
    const int channel = mManager->play("main_menu_ogg");
    ASSERT_NE(channel, 0);
    // Group 1 from the list keeps the music out of the active list. Had play() loaded the name
    // anew with its defaults, it would be an effect and stand in it.
    EXPECT_TRUE(mManager->mActiveList.empty());
    EXPECT_EQ(mManager->mNames.size(), 3u);

    // A script that is missing, or has no list, loads nothing.
    mManager->loadSoundResources("no_such_lua", "default");
    std::ofstream(mDir / "empty.lua") << "Other = {}\n";
    mFileSystem->setEntry("default", "empty_lua", (mDir / "empty.lua").string());
    mManager->loadSoundResources("empty_lua", "default");
    // Neither failed load removes the names that were loaded before.
    EXPECT_EQ(mManager->mNames.size(), 3u);
}
