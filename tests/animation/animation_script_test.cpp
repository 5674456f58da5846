/*
 * Checks animations read from a Lua script: frames, flags, keys and the faults a frame can have.
 * Variables are bound to parameter names first, then a table is loaded by name or from an already
 * open script, and update writes the interpolated values into the variables. A ScriptFixture must
 * be alive throughout, as it provides the file system and allocators that reading needs.
 */
#include <gtest/gtest.h>

#include "animation/animation.h"
#include "script/lua_script.h"
#include "script_fixture.h"

using KX::Animation;
using KX::Color;
using KX::Vector2;

TEST(AnimationScript, LoadsFramesAndFlags)
{
    ScriptFixture fixture;
    Vector2 pos;
    Color color;
    float angle = -1;
    Animation a;
    a.addParameter<Vector2>("pos", &pos);
    a.addParameter<Color>("color", &color);
    a.addParameter<float>("angle", &angle);
    ASSERT_TRUE(a.load("anim_lua", "default", "Sprite"));
    EXPECT_TRUE(a.mLooped);
    EXPECT_FLOAT_EQ(a.mSpeedCoef, 2.0f);
    EXPECT_EQ(a.frameCount(), 3u);
    EXPECT_FLOAT_EQ(a.mTotalTime, 4.0f);
    EXPECT_EQ(a.mLoopCoeffs, (std::vector<float>{1.0f, 1.0f, 0.0f}));
    // The speed coefficient of 2 turns the step of 0.75 into 1.5.
    a.update(0.75f); // time 1.5: halfway through the second frame
    EXPECT_EQ(pos, Vector2(15, 30));
    EXPECT_FLOAT_EQ(angle, 1.5f);
    // 254 and not 255: each side is halved in whole bytes, 127 + 127.
    EXPECT_EQ(color, Color::fromBytes(254, 0, 127, 127));
}

TEST(AnimationScript, InertFirstKeyAndStackLeftAsFound)
{
    ScriptFixture fixture;
    KX::LuaScript script;
    ASSERT_TRUE(script.load("anim_lua", "default"));
    float angle = 42;
    {
        Animation a;
        a.addParameter<float>("angle", &angle);
        // loadTable reads the table that is open at the moment, so opening and closing it is the
        // caller's part.
        ASSERT_TRUE(script.openTable("Inert"));
        EXPECT_TRUE(a.loadTable(script));
        script.closeTable();
        a.update(1.5f);
        EXPECT_FLOAT_EQ(angle, 42.0f); // absent from the first frame: never written
    }
    {
        Animation a;
        a.addParameter<float>("angle", &angle);
        ASSERT_TRUE(script.openTable("NotAFrame"));
        EXPECT_FALSE(a.loadTable(script));
        EXPECT_EQ(a.frameCount(), 1u); // the frames read so far are kept
        EXPECT_EQ(script.depth(), 1);  // and every table it opened is closed again
        script.closeTable();
    }
    // Every table opened above has been closed again.
    EXPECT_EQ(script.depth(), 0);
}

TEST(AnimationScriptDeathTest, KeyMissingFromALaterFrameIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScriptFixture fixture;
    float angle = 0;
    Animation a;
    a.addParameter<float>("angle", &angle);
    EXPECT_EXIT(a.load("anim_lua", "default", "Broken"), testing::ExitedWithCode(255),
                "Failed to load animation parameter angle");
}
