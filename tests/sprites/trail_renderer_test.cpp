/*
 * Drives point rotation and the trail renderer, from sampling a moving head into a fixed-length
 * list of points to drawing one textured quad per segment. The fixture builds two sprites, one
 * that is drawn and one that is passed as the template. Several tests overwrite the point list
 * directly and then call updateSegments, because angles, edges and the total length are derived
 * from the points there.
 */
#include "sprite_fixture.h"

#include "animation/animation.h"
#include "render/trail_renderer.h"

using KX::Rect;
using KX::Sprite;
using KX::TrailRenderer;
using KX::Vector2;

namespace {

// Each message prints the other coordinate, so a failure on one axis still shows the whole point.
void expectNear(const Vector2& actual, const Vector2& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << "y " << actual.y;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << "x " << actual.x;
}

TEST(RotatePointTest, RotatesClockwiseOnScreenAboutTheCentre)
{
    struct Case {
        Vector2 point;
        float degrees;
        Vector2 center;
        Vector2 expected;
    };
    // In the third case the offset from the centre is (2, 0); half a turn makes it (-2, 0), which
    // lands on (-1, 1).
    const Case cases[] = {
        {{1, 0}, 90, {0, 0}, {0, 1}},
        {{0, 1}, -90, {0, 0}, {1, 0}},
        {{3, 1}, 180, {1, 1}, {-1, 1}},
        {{2, 2}, 0, {5, 5}, {2, 2}},
    };
    for (const Case& c : cases) {
        Vector2 p = c.point;
        KX::rotatePoint(p, c.degrees, c.center.x, c.center.y);
        expectNear(p, c.expected);
    }
}

class TrailTest : public SpriteTest {
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        mMedia.add("trail_png", "default", solidPng(64, 8, 0xFFFFFFFF, 0xFFFFFFFF));
        mDrawnSprite = mSprites->createSpriteFromImage("trail_png", "default");
        addScript("template_lua", "s = { Image0 = 'trail_png', Size = {64, 4} }\n");
        mTemplate = mSprites->createSprite("template_lua", "s", "default");
    }

    Sprite* mDrawnSprite = nullptr;
    Sprite* mTemplate = nullptr;
};

TEST_F(TrailTest, SamplesAtMostOncePerUpdate)
{
    // 0.1 s spread over 10 points gives the 0.01 s step checked below, and every point starts at
    // (5, 5).
    TrailRenderer trail(mDrawnSprite, mTemplate, 0.1f, 10, Vector2(5, 5));
    ASSERT_EQ(trail.mPoints.size(), 10u);
    EXPECT_EQ(trail.mPoints[0], Vector2(5, 5));
    EXPECT_EQ(trail.mHalfWidth, 4.0f);
    EXPECT_EQ(trail.mWidthScale, 1.0f);
    EXPECT_EQ(trail.mTextureRect, Rect(0, 0, 64, 8));

    KX::Animation animation;
    trail.bindToAnimation(animation);
    animation.addFrame(1.0f);
    animation.getKeyValue<Vector2>("pos", 0) = Vector2(20, 30);
    // No time passes, yet the update writes the key's value through the binding into mHead.
    animation.update(0.0f);
    EXPECT_EQ(trail.mHead, Vector2(20, 30));

    trail.update(0.006f);
    EXPECT_FLOAT_EQ(trail.mStepTime, 0.01f);
    EXPECT_EQ(trail.mPoints.back(), Vector2(5, 5)) << "0.006 s is not a step";
    trail.update(0.0045f); // 0.0105 s in all
    EXPECT_EQ(trail.mPoints[9], Vector2(20, 30));
    EXPECT_EQ(trail.mPoints[8], Vector2(20, 30)) << "the newest two are both the head";
    EXPECT_EQ(trail.mPoints[7], Vector2(5, 5));
    // The 0.0005 s beyond the step is dropped, not carried over to the next sample.
    EXPECT_EQ(trail.mAccumulator, 0.0f);

    // A long frame still takes one sample.
    trail.mHead = Vector2(40, 30);
    trail.update(1.0f);
    EXPECT_EQ(trail.mPoints[9], Vector2(40, 30));
    EXPECT_EQ(trail.mPoints[8], Vector2(40, 30));
    // Moving the list down one slot would leave (20, 30) in slots 7 and 8; slot 8 holds the new
    // head instead, so one copy remains.
    EXPECT_EQ(trail.mPoints[7], Vector2(20, 30)) << "the previous sample's slot took the head";
    EXPECT_EQ(trail.mPoints[6], Vector2(5, 5));
    EXPECT_EQ(trail.mPoints.size(), 10u);

    // Exactly one step is not more than one step.
    trail.mHead = Vector2(60, 30);
    // This relies on the last sample having zeroed the accumulator: any remainder would push the
    // sum past the step and put (60, 30) in the last slot.
    trail.update(0.01f);
    EXPECT_EQ(trail.mPoints[9], Vector2(40, 30));
}

TEST_F(TrailTest, StraightTrailEdgesLieAcrossTheDirection)
{
    TrailRenderer trail(mDrawnSprite, mTemplate, 0.1f, 4, Vector2());
    mTemplate->mScale.y = 2.0f;
    TrailRenderer wide(mDrawnSprite, mTemplate, 0.1f, 4, Vector2());
    for (TrailRenderer* t : {&trail, &wide}) {
        t->mPoints = {{0, 10}, {10, 10}, {20, 10}, {30, 10}};
        t->updateSegments();
        // The expected offset comes from each trail's own half width and scale, so the same checks
        // serve both.
        const float w = t->mHalfWidth * t->mWidthScale;
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(t->mAngles[i], 0.0f, 1e-4);
            // y grows downwards: the left edge is below the centre line.
            expectNear(t->mEdges[i].mLeft, t->mPoints[i] + Vector2(0, w));
            expectNear(t->mEdges[i].mRight, t->mPoints[i] - Vector2(0, w));
        }
    }
    EXPECT_EQ(wide.mWidthScale, 2.0f);
}

TEST_F(TrailTest, TurnsAccumulateWithTheirSide)
{
    TrailRenderer trail(mDrawnSprite, mTemplate, 0.1f, 3, Vector2());
    // Right, then down the screen: a clockwise turn.
    trail.mPoints = {{0, 0}, {10, 0}, {10, 10}};
    trail.updateSegments();
    EXPECT_NEAR(trail.mAngles[0], 0.0f, 1e-3);
    // Point 1 takes the angle of the segment that leaves it. The last point starts no segment and
    // keeps the running total.
    EXPECT_NEAR(trail.mAngles[1], -90.0f, 1e-3);
    EXPECT_NEAR(trail.mAngles[2], -90.0f, 1e-3);
    // The corner's edges lie on its bisector, the left one inside the turn.
    const float d = 4.0f * std::sqrt(0.5f);
    expectNear(trail.mEdges[1].mLeft, Vector2(10 - d, d));
    expectNear(trail.mEdges[1].mRight, Vector2(10 + d, -d));
    // The last point takes angle 0.
    expectNear(trail.mEdges[2].mLeft, Vector2(10, 14));

    // Up the screen instead: the other side.
    trail.mPoints = {{0, 0}, {10, 0}, {10, -10}};
    trail.updateSegments();
    EXPECT_NEAR(trail.mAngles[1], 90.0f, 1e-3);
}

TEST_F(TrailTest, DrawsOneBentQuadPerSegmentWithTheTextureAlongTheLength)
{
    TrailRenderer trail(mDrawnSprite, mTemplate, 0.1f, 3, Vector2());
    // All three points still coincide, so there is no length yet.
    EXPECT_FLOAT_EQ(trail.totalLength(), 0.0f);
    trail.mPoints = {{100, 50}, {110, 50}, {140, 50}};
    trail.updateSegments();
    EXPECT_FLOAT_EQ(trail.totalLength(), 40.0f);

    // Textures are uploaded before the log is cleared, so the log holds just what the trail draws
    // and the device texture compared below exists.
    mTextures->uploadPending();
    mDevice->clearLog();
    mRenderSystem->beginFrame();
    trail.draw();
    mRenderSystem->flush();
    ASSERT_EQ(mDevice->mDraws.size(), 1u);
    const auto& draw = mDevice->mDraws[0];
    // Two segments of four corners, 24 bytes each, sent together in one draw.
    ASSERT_EQ(draw.vertices.size(), 8u * 24u);
    EXPECT_EQ(draw.texture0, mDrawnSprite->firstTexture()->mDeviceTexture);
    // Copies the raw bytes of vertex i into a one-element array, so that its fields can be read by
    // name.
    auto vertex = [&](int i) {
        KX::VertexArray array(1, 0x15);
        std::memcpy(array.mVertices.get(), draw.vertices.data() + size_t(i) * 24, 24);
        return array.vertex(0);
    };
    struct Corner {
        float x, y, u, v;
    };
    // Top-left, top-right, bottom-right, bottom-left of each segment; u in parts of 64 texels.
    const Corner expected[8] = {
        {100, 54, 0.0f, 0}, {110, 54, 0.25f, 0}, {110, 46, 0.25f, 1}, {100, 46, 0.0f, 1},
        {110, 54, 0.25f, 0}, {140, 54, 1.0f, 0}, {140, 46, 1.0f, 1}, {110, 46, 0.25f, 1},
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const KX::Vertex v = vertex(i);
        EXPECT_NEAR(v.x, expected[i].x, 1e-3);
        EXPECT_NEAR(v.y, expected[i].y, 1e-3);
        EXPECT_NEAR(v.u, expected[i].u, 1e-5);
        EXPECT_NEAR(v.v, expected[i].v, 1e-5);
    }
    mRenderSystem->endFrame();
    // Drawing changes the sprite's source rectangle and leaves it at the last segment's share,
    // texels 16 to 64.
    EXPECT_EQ(mDrawnSprite->getSrcRect(), Rect(16, 0, 64, 8));
}

TEST_F(TrailTest, ZeroLengthCollapsesTheTextureAndNothingDrawsWithoutASprite)
{
    // With all points at (7, 7) a segment's share of the length would be 0 / 0; the expected
    // rectangle has zero width instead.
    TrailRenderer trail(mDrawnSprite, mTemplate, 0.1f, 3, Vector2(7, 7));
    trail.updateSegments();
    trail.draw();
    EXPECT_EQ(mDrawnSprite->getSrcRect(), Rect(0, 0, 0, 8));

    TrailRenderer none(nullptr, nullptr, 0.1f, 3, Vector2());
    EXPECT_EQ(none.mHalfWidth, 0.0f);
    EXPECT_EQ(none.mWidthScale, 1.0f);
    EXPECT_EQ(none.mTextureRect, Rect());
    none.update(1.0f);
    none.draw();

    // With no points the step time must come out as 0, not as 0.1 divided by zero.
    TrailRenderer empty(mDrawnSprite, nullptr, 0.1f, 0, Vector2());
    empty.update(1.0f);
    empty.draw();
    EXPECT_EQ(empty.mStepTime, 0.0f);
}

} // namespace
