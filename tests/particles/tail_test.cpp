/*
 * Moves a particle along short, straight and zigzag paths and checks how many segments its tail
 * keeps and that no value in them becomes infinite or NaN. A test builds its settings with params,
 * hands them to start, then calls update with a time step and a position and reads the result back
 * from the head. The tail works on the fixture's own copy of the settings, so a test can change
 * them between updates. The last test calls computeSegment directly, without a tail.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "particles/particle_tail.h"

using KX::Vector2;

namespace {

KX::ParticleTailParams params(int maxSegments, float fadeSpeed, int headSize = 4)
{
    KX::ParticleTailParams p;
    p.mMaxSegments = maxSegments;
    // sizeRing takes no argument, so the maximum has to be stored first.
    p.sizeRing();
    p.mFadeSpeed = fadeSpeed;
    p.mHeadSize = headSize;
    p.mHeadSizeTex = 8;
    p.mMinDistSegments = 10.0f;
    p.mTexWidth = 64.0f;
    p.mTexHeight = 16.0f;
    return p;
}

bool finite(const KX::ParticleTail& tail)
{
    for (int b = 0; b < tail.count(); ++b) {
        // b = 0 is the head and b = count() - 1 the far end, so the index runs downwards.
        const KX::ParticleTailSegment& s = tail.segment(tail.head() - b);
        const Vector2 points[] = {s.mA, s.mB, s.mCorners[0], s.mCorners[1], s.mCorners[2], s.mCorners[3],
                                  s.mDirection, s.mNormalWidth};
        for (const Vector2& v : points) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y))
                return false;
        }
        if (!std::isfinite(s.mU0) || !std::isfinite(s.mU1) || !std::isfinite(s.mLength))
            return false;
    }
    return std::isfinite(tail.mTotalLength);
}

class TailTest : public ::testing::Test {
protected:
    void start(const KX::ParticleTailParams& p)
    {
        // init gets the address of this copy rather than of p, which may be a temporary that ends
        // with the call. It is also what lets a test switch the fade on later.
        mParams = p;
        mTail.init(nullptr, &mParams);
        mTail.mWidth = 8.0f;
    }

    KX::ParticleTailParams mParams;
    KX::ParticleTail mTail;
};

} // namespace

TEST_F(TailTest, AParticleThatDoesNotMoveHasNoTail)
{
    start(params(17, 0.0f));
    // x jumps between 0 and 0.05, so the path adds up to 19 * 0.05 = 0.95 although the particle
    // gets nowhere.
    for (int i = 0; i < 20; ++i)
        mTail.update(1.0f / 60.0f, Vector2(0.05f * float(i % 2), 0.08f));
    EXPECT_EQ(mTail.count(), 0);
}

TEST_F(TailTest, GrowsWhileItMovesAndFadesFromTheBackOnceItStops)
{
    start(params(17, 0.0f));
    Vector2 at(0, 0);
    int previous = 0;
    for (int i = 0; i < 60; ++i) {
        at.x += 5.0f;
        mTail.update(1.0f / 60.0f, at);
        // Without a fade and up to the most segments it only grows; past them it keeps up.
        if (previous <= 17) {
            EXPECT_GE(mTail.count(), previous) << i;
        }
        previous = mTail.count();
        ASSERT_TRUE(finite(mTail)) << i;
    }
    EXPECT_GT(mTail.count(), 10);
    // The count may pass the maximum of 17, here by up to 7.
    EXPECT_LE(mTail.count(), 24);
    // The head follows the particle, the texture runs down to 0 at the far end.
    EXPECT_NEAR(mTail.segment(mTail.head()).mB.x, at.x + 2.0f, 1e-3f);
    EXPECT_NEAR(mTail.segment(mTail.head() - mTail.count() + 1).mU0, 0.0f, 1e-3f);

    // Stopped, with a fade: consumed from the back until one segment is left.
    mParams.mFadeSpeed = 600.0f;
    previous = mTail.count();
    for (int i = 0; i < 60; ++i) {
        mTail.update(1.0f / 60.0f, at);
        // Comparing with the step before allows a step that removes nothing but not one that adds
        // a segment.
        EXPECT_LE(mTail.count(), previous) << i;
        previous = mTail.count();
        ASSERT_TRUE(finite(mTail)) << i;
    }
    EXPECT_LE(mTail.count(), 1);
}

TEST_F(TailTest, StaysFiniteAtAStepOfZeroShortPathsAndTinyRings)
{
    const struct {
        const char* what;
        int maxSegments;
        int headSize;
        float dt; // after the growth
        float stride;
    } cases[] = {
        {"a step of 0 while longer than the most segments", 3, 4, 0.0f, 6.0f},
        {"moves shorter than 1e-4 between steps", 17, 4, 1.0f / 60.0f, 0.00005f},
        {"a head of length 0: a new segment starts at the point, then it stops", 17, 0, 1.0f / 60.0f, 6.0f},
        {"most segments 0", 0, 4, 1.0f / 60.0f, 6.0f},
        {"most segments below -7: the ring keeps three", -20, 4, 1.0f / 60.0f, 6.0f},
        {"most segments at the top of the int range", std::numeric_limits<int>::max(), 4, 0.0f, 6.0f},
    };
    for (const auto& c : cases) {
        start(params(c.maxSegments, 0.0f, c.headSize));
        Vector2 at(0, 0);
        for (int i = 0; i < 40; ++i) {
            at.x += 6.0f;
            at.y += i % 2 ? 3.0f : -3.0f;
            mTail.update(1.0f / 60.0f, at);
        }
        // Each round makes two moves of the stride and then repeats the last position, so a
        // distance of zero is covered too.
        for (int i = 0; i < 40; ++i) {
            for (int move = 0; move < 2; ++move) {
                at.x += c.stride;
                mTail.update(c.dt, at);
            }
            mTail.update(c.dt, at); // standing still where it went
        }
        EXPECT_TRUE(finite(mTail)) << c.what;
        EXPECT_GE(mTail.count(), 0) << c.what;
        // The bound is the ring's capacity and not maxSegments, which is negative in one case and
        // the largest int in another.
        EXPECT_LE(mTail.count(), mParams.ringCapacity()) << c.what;
        EXPECT_GE(mParams.ringCapacity(), 3) << c.what;
    }
}

TEST(ParticleTailSegment, AShortSegmentTakesALengthOfOne)
{
    KX::ParticleTailSegment s;
    s.mA = Vector2(5, 5);
    s.mB = Vector2(5.00005f, 5);
    // The points are 0.00005 apart, too close to divide by, so the length becomes 1.
    KX::ParticleTail::computeSegment(s, 3.0f);
    EXPECT_EQ(s.mLength, 1.0f);
    EXPECT_TRUE(std::isfinite(s.mDirection.x));
    // Now B is 4 straight above A: the direction is (0, 1), and its normal (-1, 0) times the width
    // 3 gives (-3, 0).
    s.mB = Vector2(5, 9);
    KX::ParticleTail::computeSegment(s, 3.0f);
    EXPECT_FLOAT_EQ(s.mLength, 4.0f);
    EXPECT_EQ(s.mNormalWidth, Vector2(-3, 0));
}
