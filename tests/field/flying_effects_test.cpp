// Flights of trails along their keyframed paths, and the freezing rings cut to the cells they
// spread over.
#include "field_renderer_fixture.h"

#include <cmath>

#include "animation/animation.h"
#include "field/flying_effects_manager.h"
#include "field/freezing_ring_effects.h"
#include "render/trail_renderer.h"

namespace {

using Flight = FlyingEffectsManager::Flight;

KX::Vector2 key(const Flight& flight, int i)
{
    return const_cast<KX::Animation&>(*flight.mAnimation).getKeyValue<KX::Vector2>("pos", i);
}

void expectNear(const KX::Vector2& actual, const KX::Vector2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << "x of " << expected.x << ", " << expected.y;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << "y of " << expected.x << ", " << expected.y;
}

class FlightTest : public RendererTest {
protected:
    FlyingEffectsManager& manager()
    {
        mManager = std::make_unique<FlyingEffectsManager>();
        return *mManager;
    }

    void TearDown() override
    {
        mManager.reset();
        RendererTest::TearDown();
    }

    std::unique_ptr<FlyingEffectsManager> mManager;
};

TEST_F(FlightTest, AGoalFlightRisesBendsToThePivotAndEndsOnTheCounter)
{
    FlyingEffectsManager& flights = manager();
    EXPECT_EQ(flights.mPivot, KX::Vector2(100, 100));
    EXPECT_EQ(flights.mDestination, KX::Vector2(500, 100));
    flights.spawnToGoal({100, 400});
    ASSERT_EQ(flights.mFlights.size(), 1u);
    const Flight& flight = *flights.mFlights[0];
    const KX::Vector2 keys[5] = {{100, 400}, {100, 272}, {100, 72}, {100, 100}, {500, 100}};
    for (int i = 0; i < 5; ++i)
        expectNear(key(flight, i), keys[i]);
    const float d = (128.0f + 200.0f + 28.0f + 400.0f) / 768.0f;
    const float durations[5] = {0.15f * d, 0.125f * d, 0.1f * d, 0.125f * d, 0.0f};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(flight.mAnimation->mDurations[size_t(i)], durations[i]);
    EXPECT_FLOAT_EQ(flight.mAnimation->mSpeedCoef, 0.75f);
    EXPECT_FALSE(flight.mAnimation->mLooped);
    EXPECT_FLOAT_EQ(flight.mTrail->mWidthScale, 0.25f);
    EXPECT_EQ(flight.mTrail->mPointCount, 10u);
    EXPECT_EQ(flight.mTrail->mSprite, flights.mTrailSprites[1]) << "the second sprite draws";
}

TEST_F(FlightTest, ATorchFlightSwingsHalfRoundItsTarget)
{
    FlyingEffectsManager& flights = manager();
    flights.spawn({0, 0}, {100, 0});
    const Flight& flight = *flights.mFlights[0];
    const KX::Vector2 keys[5] = {{0, 0}, {-64, 0}, {100, 100}, {200, 0}, {100, 0}};
    for (int i = 0; i < 5; ++i)
        expectNear(key(flight, i), keys[i]);
    EXPECT_EQ(flight.mAnimation->mDurations, (std::vector<float>{0.3f, 0.2f, 0.1f, 0.05f, 0.0f}));
}

TEST_F(FlightTest, ACurvedFlightLoopsOutAndReachesItsTargetInItsTime)
{
    FlyingEffectsManager& flights = manager();
    // From the right of the target: the angle is 0, taken as 360.
    flights.spawnCurved({0, 0}, {-100, 0}, 1.0f);
    const Flight& flight = *flights.mFlights[0];
    const float c = std::cos(30.0f * 3.14159265f / 180.0f);
    const KX::Vector2 u1(c, -0.5f); // (1, 0) turned by -390 degrees
    const KX::Vector2 u2(c, 0.5f);  // by -330
    const KX::Vector2 keys[6] = {{0, 0}, u1 * 256.0f, u2 * 512.0f, u1 * 512.0f, u2 * 256.0f, {-100, 0}};
    for (int i = 0; i < 6; ++i)
        expectNear(key(flight, i), keys[i]);
    EXPECT_NEAR(flight.mAnimation->mTotalTime, 1.0f, 1e-5f);
    // Even speed: each leg's time in proportion to its length.
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(flight.mAnimation->mDurations[size_t(i)] / (keys[i + 1] - keys[i]).length(),
                    flight.mAnimation->mDurations[0] / 256.0f, 1e-6f);
    EXPECT_EQ(flight.mTrail->mPointCount, 35u);
    EXPECT_EQ(flight.mTrail->mSprite, flights.mDestroyerTrailSprites[1]);

    // A flight onto its own start still goes out and comes back.
    flights.spawnCurved({50, 50}, {50, 50}, 1.0f);
    EXPECT_NEAR(flights.mFlights[1]->mAnimation->mTotalTime, 1.0f, 1e-5f);
}

// A flight lasts until its path is over and its trail has caught up with its head.
TEST_F(FlightTest, FlightsRetireOnceThePathIsOverAndTheTrailHasShrunk)
{
    FlyingEffectsManager& flights = manager();
    flights.spawn({100, 100}, {300, 100});
    flights.spawnToGoal({300, 500});
    const float swing = flights.mFlights[0]->mAnimation->mTotalTime;
    int frames = 0;
    bool trailWasLong = false;
    while (!flights.mFlights.empty() && frames < 1000) {
        const Flight& first = *flights.mFlights[0];
        const bool over = first.mAnimation->mTime > first.mAnimation->mTotalTime;
        const auto& points = first.mTrail->mPoints;
        if (!over)
            trailWasLong = trailWasLong || (points.back() - points.front()).length() > 20.0f;
        const size_t before = flights.mFlights.size();
        flights.update(0.02f);
        if (flights.mFlights.size() < before) {
            EXPECT_TRUE(over) << "retired while its path ran";
        }
        ++frames;
    }
    EXPECT_TRUE(flights.mFlights.empty());
    EXPECT_TRUE(trailWasLong);
    EXPECT_GT(float(frames) * 0.02f, swing);
    EXPECT_LT(frames, 200);
}

class RingTest : public RendererTest {
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        addScript("chip_prototypes_lua", readTextFile(fixture("prototypes.lua")));
        rendererOn(8, 6);
    }

    FreezingRingEffects& rings() { return *mRenderer->mFreezingRings; }

    std::vector<DrawnQuad> pieces()
    {
        return only(quads([this] { rings().render(mLevel.mVisibility); }), "ring_png");
    }
};

TEST_F(RingTest, ARingGrowsAndFadesOverTheCellsItCovers)
{
    GameField& field = *mRules;
    // Centred on cell (3, 3): life 0.45 s, radius 20 pixels.
    const KX::Vector2 centre = field.gridPixel({3.5f, 3.5f});
    rings().add({centre.x, centre.y, 0.45f, 0.0f, 20.0f});
    place(field, "Simple_R", 3, 3);    // a plain chip: not on it
    place(field, "IceSingle_B", 2, 3); // iced: on it
    field.cell(4, 4)->mSolidity = 0;   // a hole: not on it
    mRenderer->update(0.225f);         // halfway: 20 pixels across
    mLevel.mVisibility = 0.8f;
    const std::vector<DrawnQuad> drawn = pieces();
    // Of the 3 x 3 cells under the square, all but the plain chip's and the hole.
    ASSERT_EQ(drawn.size(), 7u);
    const float k = 64.0f / 20.0f;
    const DrawnQuad& first = drawn[0]; // cell (2, 2): the square's top-left corner
    EXPECT_EQ(first.corner[0], KX::Vector2(45, 55));
    EXPECT_EQ(first.corner[3], KX::Vector2(50, 60));
    EXPECT_EQ(first.texels, KX::Rect(0, 0, 5 * k, 5 * k));
    EXPECT_EQ(first.alpha(0), int(0.5f * 0.8f * 255.0f));
    const DrawnQuad& middleLeft = drawn[3]; // cell (2, 3), the iced chip
    EXPECT_EQ(middleLeft.corner[0], KX::Vector2(45, 60));
    EXPECT_EQ(middleLeft.texels, KX::Rect(0, 5 * k, 5 * k, 15 * k));
    for (const DrawnQuad& piece : drawn)
        EXPECT_FALSE(piece.corner[0] == KX::Vector2(50, 60)) << "the plain chip's cell";

    mRenderer->update(0.25f);
    EXPECT_TRUE(rings().mRings.empty()) << "its life is over";
}

// A ring of no life or radius would divide by zero, and one of no size yet covers nothing.
TEST_F(RingTest, RingsWithoutSizeShowNothing)
{
    rings().add({50, 50, 0.0f, 0.0f, 20.0f});
    rings().add({50, 50, 0.45f, 0.0f, 0.0f});
    rings().add({50, 50, -1.0f, 0.0f, 20.0f});
    EXPECT_TRUE(rings().mRings.empty());
    rings().add({50, 50, 0.45f, 0.0f, 20.0f});
    EXPECT_TRUE(pieces().empty()) << "age 0";
    // Off the grid: the clamped edge cells lie beside it.
    rings().clear();
    rings().add({-100, 65, 0.45f, 0.2f, 20.0f});
    EXPECT_TRUE(pieces().empty());
}

} // namespace
