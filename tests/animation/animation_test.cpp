/*
 * Checks playback of animations built in code: time and looping, interpolation of each value type,
 * several targets, callbacks, copies and loop segments. Frames are added with a duration and their
 * keys set through references, then update advances the time and writes the current values into
 * the bound variables. Most expected values come from a step that lands halfway through a frame.
 */
#include <gtest/gtest.h>

#include "animation/animation.h"
#include "core/function.h"

using KX::Animation;
using KX::Color;
using KX::Rect;
using KX::Vector2;

namespace {

// Frames built in code: durations and float keys for the parameter "v".
Animation makeFloat(float* target, std::initializer_list<std::pair<float, float>> frames)
{
    Animation a;
    a.addParameter<float>("v", target);
    int index = 0;
    for (auto [duration, key] : frames) {
        a.addFrame(duration);
        // The key exists as soon as its frame is added, so addFrame has to come first.
        a.getKeyValue<float>("v", index++) = key;
    }
    // The result still writes to the target, unlike a copy made from a finished animation (see
    // CopiesHaveNoTargets).
    return a;
}

} // namespace

TEST(Animation, FloatValuesOverTime)
{
    struct Case {
        const char* what;
        bool looped;
        float step; // one update of this size from time 0
        float expectedTime;
        float expectedValue;
    };
    // The frames last 1 and 2, a period of 3 when looping: 7.5 - 2 * 3 = 1.5, and 3.25 - 3 = 0.25,
    // a quarter of the way from 0 to 10. The last frame holds its key even when looping and
    // doesn't blend back to the first.
    const Case cases[] = {
        {"inside the first frame", false, 0.5f, 0.5f, 5.0f},
        {"start of the last frame", false, 2.0f, 2.0f, 10.0f},
        {"after the end it holds", false, 3.5f, 3.5f, 10.0f},
        {"looping wraps by whole periods", true, 7.5f, 1.5f, 10.0f},
        {"looping inside the first frame", true, 3.25f, 0.25f, 2.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float v = -1.0f;
        Animation a = makeFloat(&v, {{1.0f, 0.0f}, {2.0f, 10.0f}});
        a.mLooped = c.looped;
        a.update(c.step);
        EXPECT_FLOAT_EQ(a.mTime, c.expectedTime);
        EXPECT_FLOAT_EQ(v, c.expectedValue);
    }
    float v = 0;
    Animation a = makeFloat(&v, {{1.0f, 0.0f}, {2.0f, 10.0f}});
    a.update(3.0f);
    // Reaching the end exactly already counts as finished.
    EXPECT_FALSE(a.isRunning());
}

TEST(Animation, ZeroTotalDurationAndZeroLengthLastFrame)
{
    float v = 0;
    Animation zero = makeFloat(&v, {{0.0f, 4.0f}, {0.0f, 8.0f}});
    zero.mLooped = true;
    zero.update(1.0f);
    // With no period to wrap by, the time stays at 0.
    EXPECT_EQ(zero.mTime, 0.0f);

    Animation tail = makeFloat(&v, {{1.0f, 0.0f}, {0.0f, 10.0f}});
    tail.update(0.5f);
    EXPECT_FLOAT_EQ(v, 5.0f);
    tail.update(0.5f); // the first frame has ended: the zero-length last frame holds its key
    EXPECT_FLOAT_EQ(v, 10.0f);
    tail.update(5.0f);
    EXPECT_FLOAT_EQ(v, 10.0f);
}

TEST(Animation, TwoTargetsAndCallbacksRunWhilePaused)
{
    float a = 0, b = 0;
    int calls = 0;
    struct Counter {
        int* calls;
        void hit() { ++*calls; }
    } counter{&calls};
    Animation anim = makeFloat(&a, {{1.0f, 2.0f}, {1.0f, 4.0f}});
    // The same name and type again adds a second target beside the first.
    anim.addParameter<float>("v", &b);
    anim.addCallback("v", new KX::Function<Counter>(&counter, &Counter::hit));
    anim.addCallback("missing", new KX::Function<Counter>(&counter, &Counter::hit)); // freed, not kept
    anim.update(0.5f);
    EXPECT_FLOAT_EQ(a, 3.0f);
    EXPECT_FLOAT_EQ(b, 3.0f);
    anim.mPlaying = false;
    // Cleared so that the checks below prove the paused update writes the values again, though the
    // time stands still.
    a = b = 0;
    anim.update(10.0f);
    EXPECT_FLOAT_EQ(anim.mTime, 0.5f);
    EXPECT_FLOAT_EQ(a, 3.0f);
    EXPECT_FLOAT_EQ(b, 3.0f);
    // One call for each update, the paused one included.
    EXPECT_EQ(calls, 2);
}

TEST(Animation, SmoothedThroughKeyMidpoints)
{
    float v = 0;
    Animation a;
    a.mSmooth = true;
    a.addParameter<float>("v", &v);
    for (int k = 0; k < 3; ++k)
        a.addFrame(1.0f);
    a.getKeyValue<float>("v", 0) = 0;
    a.getKeyValue<float>("v", 1) = 10;
    a.getKeyValue<float>("v", 2) = 0;
    a.update(0.5f);
    // Without smoothing this would be 5.
    EXPECT_FLOAT_EQ(v, 3.75f);
    // Stops just short of the frame's end, where the curve nears 5, the midpoint of keys 0 and 10,
    // and not the key 10 itself.
    a.update(0.4999f);
    EXPECT_NEAR(v, 5.0f, 1e-3);
}

TEST(Animation, ColourRectAndVectorInterpolation)
{
    Color c;
    Rect r;
    Vector2 p;
    Animation a;
    a.addParameter<Color>("color", &c);
    a.addParameter<Rect>("rect", &r);
    a.addParameter<Vector2>("pos", &p);
    a.addFrame(1.0f);
    a.addFrame(1.0f);
    // The equal last bytes lose a little too: 100 * 127 / 255 is 49 in whole numbers, so two
    // halves give 98.
    a.getKeyValue<Color>("color", 0) = Color::fromBytes(255, 200, 0, 100);
    a.getKeyValue<Color>("color", 1) = Color::fromBytes(255, 0, 200, 100);
    // Key 0 of the rectangle and of the vector is left unset and counts as zero, so halfway gives
    // half of key 1.
    a.getKeyValue<Rect>("rect", 1) = Rect(10, 20, 30, 40);
    a.getKeyValue<Vector2>("pos", 1) = Vector2(4, -8);
    a.update(0.5f);
    // grey(0.5) = 127: 200*127/255 = 99 for each side, 255 -> 127+127.
    EXPECT_EQ(c, Color::fromBytes(254, 99, 99, 49 + 49));
    EXPECT_EQ(r, Rect(5, 10, 15, 20));
    EXPECT_EQ(p, Vector2(2, -4));
}

TEST(Animation, ParameterBoundAfterFramesHasValues)
{
    float v = 0, w = 7;
    Animation a = makeFloat(&v, {{1.0f, 1.0f}, {1.0f, 3.0f}});
    a.addParameter<float>("late", &w);
    a.update(0.5f);
    EXPECT_FLOAT_EQ(v, 2.0f);
    // Frames that existed before the binding get zero keys, which overwrite the 7.
    EXPECT_FLOAT_EQ(w, 0.0f);
    a.getKeyValue<float>("late", 1) = 8.0f;
    // A step of 0 writes the values again at the same time, 0.5, so the new key shows: (0 + 8) / 2
    // = 4.
    a.update(0.0f);
    EXPECT_FLOAT_EQ(w, 4.0f);
}

TEST(Animation, CopiesHaveNoTargets)
{
    float v = 0, copied = -1;
    Animation a = makeFloat(&v, {{1.0f, 0.0f}, {1.0f, 10.0f}});
    a.update(0.5f);
    Animation b(a);
    EXPECT_FLOAT_EQ(b.mTime, 0.5f);
    v = -5;
    b.update(0.25f);
    EXPECT_FLOAT_EQ(v, -5.0f); // the copy writes nothing of the original's
    // The copy has kept the keys and the time, so binding the name again is enough: at 0.75 the
    // value is 7.5.
    b.addParameter<float>("v", &copied);
    b.update(0.0f);
    EXPECT_FLOAT_EQ(copied, 7.5f);
}

TEST(Animation, LoopSegments)
{
    // Frames: 0 intro (coefficient 0), 1-2 loop segment, 3 outro (coefficient 0).
    float v = 0;
    Animation a = makeFloat(&v, {{1.0f, 0.0f}, {1.0f, 10.0f}, {1.0f, 20.0f}, {1.0f, 30.0f}});
    // One coefficient for each frame. The segment covers the times 1 to 3.
    a.mLoopCoeffs = {0.0f, 1.0f, 1.0f, 0.0f};
    a.mLooped = true;
    // The first argument is the step outside a segment, the second the step inside. The unused one
    // is 100 each time, so a mix-up can't go unnoticed.
    a.updateLoopSegments(1.0f, 100.0f); // intro plays with the free step
    EXPECT_FLOAT_EQ(a.mTime, 1.0f);
    a.updateLoopSegments(100.0f, 1.5f); // inside the segment: segment step
    EXPECT_FLOAT_EQ(a.mTime, 2.5f);
    // 2.5 + 1 = 3.5, less the segment's length of 2.
    a.updateLoopSegments(100.0f, 1.0f); // 3.5 passes the segment end 3: one wrap to 1.5
    EXPECT_FLOAT_EQ(a.mTime, 1.5f);
    a.mLeaveLoop = true;
    // With the flag set, 1.5 + 2 = 3.5 is no longer wrapped.
    a.updateLoopSegments(100.0f, 2.0f); // segment now ends after the outro at 4
    EXPECT_FLOAT_EQ(a.mTime, 3.5f);
    EXPECT_FLOAT_EQ(v, 30.0f);
    a.updateLoopSegments(0.25f, 100.0f); // in the outro: the free step, the flag clears
    EXPECT_FLOAT_EQ(a.mTime, 3.75f);
    EXPECT_FALSE(a.mLeaveLoop);
}

using AnimationDeathTest = testing::Test;

TEST(AnimationDeathTest, FatalMisuse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    float v = 0;
    // A single frame, so index 1 is the first one out of range.
    Animation a = makeFloat(&v, {{1.0f, 0.0f}});
    EXPECT_EXIT(a.getKeyValue<float>("nope", 0), testing::ExitedWithCode(255),
                "Failed to find parameter with specified name");
    EXPECT_EXIT(a.getKeyValue<float>("v", 1), testing::ExitedWithCode(255), "Bad frameid specified");
    Color c;
    // A second binding of a name is fine only with the type it already has.
    EXPECT_EXIT(a.addParameter<Color>("v", &c), testing::ExitedWithCode(255), "Bad type specified");
}
