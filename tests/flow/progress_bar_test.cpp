// The flask of the level screen over the real field: how fast it fills, the liquid it always
// shows, the bubbles' emission and rectangle, a level without goals, and the slide with the
// field's visibility.
#include <gtest/gtest.h>

#include "level_fixture.h"
#include "particles/particle_emitters.h"
#include "particles/particle_fx.h"
#include "render/sprite.h"
#include "states/progress_bar.h"

namespace {

// Sets goal counts on the real field, steps mBar by hand in hundredths of a second, and reads back
// its value, sprites and emitters. SetUp has to build the level before it can borrow mBar from it.
// It also sets the field visibility to 1, so that the first two tests find the flask in its shown
// place; the last test then changes that visibility.
class ProgressBarTest : public LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        levels({"c_1_1"});
        build(campaign(1, 1));
        mBar = mLevel->mProgressBar.get();
        mLevel->mFieldVisibility = 1.0f;
    }

    void run(float seconds)
    {
        // Summing 0.01f rounds, so the limit sits slightly below the wanted time to avoid an extra
        // step: run(1.0f) makes 100 updates.
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.01f)
            mBar->update(0.01f);
    }

    KX::ParticleBoxEmitter& bubbles(int i)
    {
        return *dynamic_cast<KX::ParticleBoxEmitter*>(mBar->mFlaskFX->mParticleEmitters[std::size_t(i)]);
    }

    ProgressBar* mBar = nullptr;
};

} // namespace

TEST_F(ProgressBarTest, TheLiquidRisesAtMostThreeTenthsASecondAndFallsAtOnce)
{
    field().mGoalTotal = 10;
    field().mGoalCleared = 5;
    run(1.0f);
    EXPECT_NEAR(mBar->mValue, 0.3f, 1e-3f);
    // The goal is 5 / 10 = 0.5. The remaining 0.2 takes about 0.67 s at 0.3 a second, so the value
    // arrives and stays there.
    run(0.7f);
    EXPECT_NEAR(mBar->mValue, 0.5f, 1e-3f);
    const float height = mBar->mValue * mBar->mLiquidSize.y;
    EXPECT_FLOAT_EQ(mBar->mLiquid->mSize.y, height);
    EXPECT_EQ(mBar->mLiquid->mPosition, KX::Vector2(972.0f, 573.0f - height));
    EXPECT_FLOAT_EQ(bubbles(0).mRect.mTop, 64.0f / 3.0f - field().mProgressbarFlaskHeight * mBar->mValue);
    EXPECT_FLOAT_EQ(bubbles(1).mRateFactor, 0.5f);
    field().mGoalCleared = 1;
    // One step of 0.01 s could raise the value by just 0.003, yet it drops from 0.5 to 0.1 here.
    mBar->update(0.01f);
    EXPECT_NEAR(mBar->mValue, 0.1f, 1e-5f);
}

TEST_F(ProgressBarTest, AnEmptyFlaskShowsItsBottomAndStillBubbles)
{
    field().mGoalCleared = 0;
    run(0.5f);
    EXPECT_FLOAT_EQ(mBar->mValue, 0.0f);
    // The value itself stays at 0; the minimum applies to the drawn height alone.
    EXPECT_FLOAT_EQ(mBar->mLiquid->mSize.y, ProgressBar::MIN_LIQUID);
    EXPECT_FLOAT_EQ(mBar->mLiquid->mPosition.y, 573.0f - ProgressBar::MIN_LIQUID);
    EXPECT_FLOAT_EQ(bubbles(0).mRateFactor, 0.05f);
    EXPECT_FLOAT_EQ(bubbles(0).mRect.mBottom, 0.0f);

    // A level without goals shows an empty flask rather than dividing by zero.
    field().mGoalTotal = 0;
    run(0.5f);
    EXPECT_FLOAT_EQ(mBar->progress(), 0.0f);
    EXPECT_FLOAT_EQ(mBar->mValue, 0.0f);
}

TEST_F(ProgressBarTest, WithTheFieldHiddenEveryPartStandsAHundredPixelsRight)
{
    // A step of zero length leaves the liquid no time to rise, so the two readings differ through
    // visibility alone.
    mBar->update(0.0f);
    const KX::Vector2 flask = mBar->mFlask->mPosition, liquid = mBar->mLiquid->mPosition,
                      back = mBar->mLiquidBack->mPosition, hotspot = mBar->mHotspot->mPosition,
                      bubbles = mBar->mFlaskFX->mPosition, balls = mBar->mBallsFX->mPosition;
    mLevel->mFieldVisibility = 0.0f;
    mBar->update(0.0f);
    const KX::Vector2 right(100.0f, 0.0f);
    EXPECT_EQ(mBar->mFlask->mPosition, flask + right);
    EXPECT_EQ(mBar->mLiquid->mPosition, liquid + right);
    EXPECT_EQ(mBar->mLiquidBack->mPosition, back + right);
    EXPECT_EQ(mBar->mHotspot->mPosition, hotspot + right);
    EXPECT_EQ(mBar->mFlaskFX->mPosition, bubbles + right);
    EXPECT_EQ(mBar->mBallsFX->mPosition, balls + right);
}
