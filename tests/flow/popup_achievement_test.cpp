// The achievement pop-up: its queue's timing, the border and text each level shows, its sound.
#include <gtest/gtest.h>

#include <memory>

#include "flow_fixture.h"
#include "player/achievement.h"
#include "render/sprite_manager.h"
#include "sound_system/sound.h"
#include "sound_system/sound_manager.h"
#include "states/popup_achievement.h"
#include "ui/ui_label.h"
#include "ui/ui_sprite.h"

namespace {

// Does not divide a second evenly, so each time limit is crossed inside a frame: 30 frames are
// 0.99 s and 31 are 1.023 s. The update counts in the tests below depend on this value.
constexpr float DT = 0.033f;

class PopupAchievementTest : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        mPopup = std::make_unique<PopupAchievement>();
    }

    // The pop-up goes first because its destructor gives sprites back to the application's sprite
    // manager and removes its window from the UI, so both must still exist.
    void TearDown() override
    {
        mPopup.reset();
        FlowTest::TearDown();
    }

    // An achievement with these thresholds (0: no such level) at this value.
    std::unique_ptr<Achievement> achievement(std::array<uint32_t, 5> thresholds, uint32_t value)
    {
        // The queue keeps a pointer to the achievement, so the caller must hold the result until
        // its announcement has left the queue.
        auto a = std::make_unique<Achievement>();
        a->mLevelThresholds = thresholds;
        a->mValue = value;
        a->mBrief = u"Brief";
        // Each description names its own level, so a test can tell which one was picked. The
        // number is a single character counted up from '1', which works for up to nine.
        for (int i = 0; i < Achievement::DESCRIPTIONS; ++i)
            a->mSecondDescriptions[size_t(i)] = u"level " + std::u16string(1, char16_t(u'1' + i));
        a->mActiveImage = mApp->mSpriteManager->createSprite("achievs_sprites", "s_achiev_leader_png", "default");
        a->mInactiveImage =
            mApp->mSpriteManager->createSprite("achievs_sprites", "s_achiev_leader_inactive_png", "default");
        return a;
    }

    // Updates until the window opens; the number of updates, or -1 when it never does.
    int updatesUntilShown(int limit)
    {
        // Counts from 1 and looks after the update, so the result includes the update that opened
        // the window. A window that is already open gives 1.
        for (int n = 1; n <= limit; ++n) {
            mPopup->update(DT);
            if (mPopup->mWindow->mVisible)
                return n;
        }
        return -1;
    }

    std::unique_ptr<PopupAchievement> mPopup;
};

TEST_F(PopupAchievementTest, TheWindowAndBordersComeFromTheMediaAndTheWindowTakesNoInput)
{
    EXPECT_EQ(gPopupAchievement, mPopup.get());
    ASSERT_NE(mPopup->mWindow, nullptr);
    EXPECT_FALSE(mPopup->mWindow->mVisible);
    EXPECT_FALSE(mPopup->mWindow->mModal);
    // Border 0 is for achievements with a single level, and 1 to 5 are for the levels of those
    // with more.
    EXPECT_EQ(mPopup->mBorderSprites.size(), 6u);
    for (KX::Sprite* border : mPopup->mBorderSprites)
        EXPECT_NE(border, nullptr);
    // Counted while the pop-up lives; a lower number after the reset shows that it gave its
    // sprites back.
    const size_t sprites = mApp->mSpriteManager->spriteCount();
    mPopup.reset();
    EXPECT_EQ(gPopupAchievement, nullptr);
    EXPECT_FALSE(ui().hasRoot("PopupAchievement"));
    EXPECT_LT(mApp->mSpriteManager->spriteCount(), sprites);
}

TEST_F(PopupAchievementTest, EachAnnouncementOpensAfterASecondHidesAtFiveAndGoesAtSix)
{
    auto first = achievement({1, 0, 0, 0, 0}, 1);
    auto second = achievement({1, 0, 0, 0, 0}, 1);
    mPopup->queue(*first);
    mPopup->queue(*second);
    // With 0.033 s frames the window opens in the frame whose time first exceeds 1 s.
    EXPECT_EQ(updatesUntilShown(100), 31);
    // An announcement stays at the front of the queue while its window is shown, and leaves only
    // when its six seconds are over.
    EXPECT_EQ(mPopup->mQueue.size(), 2u);
    int updates = 31;
    // The window stays visible while it plays its hide state, so the state's name has to be
    // checked as well to find the moment when hiding begins.
    while (mPopup->mWindow->mVisible && mPopup->mWindow->mCurrentState->mName != "onHide") {
        mPopup->update(DT);
        ++updates;
    }
    EXPECT_EQ(updates, 152); // the first frame past 5 s (152 x 0.033 = 5.016)
    // The window's hiding and the queue's advance are separate moments: 181 updates are 5.973 s
    // and 182 are 6.006 s.
    while (mPopup->mQueue.size() == 2) {
        mPopup->update(DT);
        ++updates;
    }
    EXPECT_EQ(updates, 182); // past 6 s
    EXPECT_EQ(mPopup->mQueue.front().mAchievement, second.get());
    // The second one counts its own second from the next update: it opens 7 s after both came.
    const int more = updatesUntilShown(100);
    EXPECT_EQ(more, 31);
    while (!mPopup->mQueue.empty())
        mPopup->update(DT);
    mPopup->update(DT); // nothing queued: nothing happens
}

TEST_F(PopupAchievementTest, TheSoundPlaysAsTheWindowOpens)
{
    ASSERT_TRUE(gSoundManager && gSoundManager->mEnabled);
    auto a = achievement({1, 0, 0, 0, 0}, 1);
    mPopup->queue(*a);
    ASSERT_EQ(updatesUntilShown(100), 31);
    // The sound's name leads to a slot, and a playing sound points to that slot's resource.
    // Counting the channels that share it finds the sound wherever it plays; empty channels are
    // null and are skipped.
    const int slot = gSoundManager->mNames.at("achievement_showed_ogg");
    int playing = 0;
    for (KX::Sound* sound : gSoundManager->mChannels)
        playing += sound && sound->mResource == gSoundManager->mSlots[size_t(slot)].get() ? 1 : 0;
    EXPECT_EQ(playing, 1);
}

TEST_F(PopupAchievementTest, TheBorderIconAndTextFollowTheLevelReached)
{
    // With several levels the border's number is the count of thresholds reached: value 4 against
    // 1 and 9 reaches one, so border 1. Border 0 needs an achievement that has only one level.
    // With none reached there is no border, the inactive icon is shown, and the text is that of
    // the first level, the one to aim for.
    const struct {
        const char* what;
        std::array<uint32_t, 5> thresholds;
        uint32_t value;
        int border; // -1: none
        bool active;
        const char16_t* desc;
    } cases[] = {
        {"not reached", {5, 10, 0, 0, 0}, 2, -1, false, u"level 1"},
        {"a single level: border 0", {3, 0, 0, 0, 0}, 3, 0, true, u"level 1"},
        {"five levels, the third reached", {1, 2, 3, 4, 5}, 3, 3, true, u"level 3"},
        {"five levels, all reached", {1, 2, 3, 4, 5}, 9, 5, true, u"level 5"},
        {"two levels, the first reached", {1, 9, 0, 0, 0}, 4, 1, true, u"level 1"},
    };
    for (const auto& c : cases) {
        auto a = achievement(c.thresholds, c.value);
        mPopup->mQueue.clear();
        mPopup->queue(*a);
        // One update is enough: the widgets are filled when an announcement begins, well before
        // the window opens at one second.
        mPopup->update(DT);
        EXPECT_EQ(mPopup->mLevelSprite->mSprite,
                  c.border < 0 ? nullptr : mPopup->mBorderSprites[size_t(c.border)])
            << c.what;
        EXPECT_EQ(mPopup->mIcon->mSprite, c.active ? a->mActiveImage : a->mInactiveImage) << c.what;
        EXPECT_EQ(mPopup->mBrief->mText, u"Brief") << c.what;
        EXPECT_EQ(mPopup->mDesc->mText, c.desc) << c.what;
        // The widgets only show the sprites: the achievement and the pop-up keep them.
        EXPECT_FALSE(mPopup->mIcon->mOwnsSprite) << c.what;
        // The achievement is destroyed at the end of this pass, so neither the queue nor the icon
        // may still point to it or its sprites.
        mPopup->mQueue.clear();
        mPopup->mIcon->setSprite(nullptr);
    }
}

TEST_F(PopupAchievementTest, AnAchievementQueuedTwiceIsAnnouncedTwice)
{
    auto a = achievement({1, 0, 0, 0, 0}, 1);
    mPopup->queue(*a);
    mPopup->queue(*a);
    // Counts changes from closed to open, with a window that is hiding taken as closed. An
    // announcement open for many updates thus counts once.
    int openings = 0;
    bool wasVisible = false;
    // Two announcements of about 182 updates each need some 364, so 500 leaves room and still ends
    // the loop if the queue never empties.
    for (int i = 0; i < 500 && !mPopup->mQueue.empty(); ++i) {
        mPopup->update(DT);
        const bool visible = mPopup->mWindow->mVisible && mPopup->mWindow->mCurrentState->mName != "onHide";
        openings += visible && !wasVisible ? 1 : 0;
        wasVisible = visible;
    }
    EXPECT_EQ(openings, 2);
}

} // namespace
