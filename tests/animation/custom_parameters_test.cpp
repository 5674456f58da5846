/*
 * Checks named, typed values read from a table of a Lua script. One load fills the set, and get
 * then returns a value by name and exact type. Entries of an unknown type are skipped while
 * loading, but asking for a missing name or the wrong type ends the program, as do malformed
 * rectangles and a missing table.
 */
#include <gtest/gtest.h>

#include "script/custom_parameters.h"
#include "script_fixture.h"

using KX::CustomParameters;
using KX::Rect;
using KX::Vector2;

TEST(CustomParameters, EveryTypeFromAScript)
{
    ScriptFixture fixture;
    CustomParameters p;
    p.load("Params", "params_lua", "default");
    EXPECT_EQ(p.get<std::string>("title"), "glass");
    EXPECT_EQ(p.get<int>("count"), 12);
    EXPECT_FLOAT_EQ(p.get<float>("speed"), 0.25f);
    EXPECT_EQ(p.get<std::vector<int>>("ints"), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(p.get<std::vector<float>>("floats"), (std::vector<float>{0.5f, 1.5f}));
    EXPECT_EQ(p.get<Rect>("box"), Rect(1, 2, 3, 4));
    EXPECT_EQ(p.get<std::vector<Rect>>("boxes"), (std::vector<Rect>{Rect(0, 0, 1, 1), Rect(2, 2, 3, 3)}));
    EXPECT_EQ(p.get<Vector2>("offset"), Vector2(-1, 6));
    EXPECT_EQ(p.get<int>("twice"), 2); // a later entry replaces the earlier one
    EXPECT_EQ(p.size(), 9u);           // the wrongly cased type and the non-table are skipped
}

TEST(CustomParametersDeathTest, FatalLookupsAndBadRects)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScriptFixture fixture;
    CustomParameters p;
    p.load("Params", "params_lua", "default");
    // The entry was skipped while loading, so the lookup fails as for a name that was never there.
    EXPECT_EXIT(p.get<int>("wrongCase"), testing::ExitedWithCode(255),
                "Failed to find custom parameter with specified name");
    // The value is an int, and get doesn't convert it to float.
    EXPECT_EXIT(p.get<float>("count"), testing::ExitedWithCode(255), "Bad type specified");
    // Both report no description: the file tells the loader's checks from any other report.
    const char* const emptyReport = "Description:\n  \n\nFile:\n  [^\n]*custom_parameters\\.cpp";
    // A fresh object, so nothing loaded above can affect the two failing loads.
    CustomParameters bad;
    EXPECT_EXIT(bad.load("BadRects", "params_lua", "default"), testing::ExitedWithCode(255), emptyReport);
    EXPECT_EXIT(bad.load("Missing", "params_lua", "default"), testing::ExitedWithCode(255), emptyReport);
}
