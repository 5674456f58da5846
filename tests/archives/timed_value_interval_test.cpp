/*
 * Pins down how timed curves evaluate, average, copy and fail, for floats and for colours. A curve
 * holds lines of keys; a line is interpolated between neighbouring keys, and the curve's value is
 * the average over its line count, or the first line alone when the single-line flag is set. The
 * table tests build their curves with makeCurve and compare one result per row. The other tests
 * cover the lines made from a minimum and a maximum, the ownership of copied keys and the fatal
 * report for a bad line index.
 */
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "math/color.h"
#include "animation/timed_value_interval.h"

using KX::Color;
using FloatCurve = KX::TimedValueInterval<float>;
using ColorCurve = KX::TimedValueInterval<Color>;
using ::testing::ExitedWithCode;

namespace {

template <class T>
using Lines = std::vector<std::vector<std::pair<int, T>>>;

// The lines as given, then the line count and the single-line flag as given (which may disagree
// with the lines, as in a damaged file).
template <class T>
KX::TimedValueInterval<T> makeCurve(const Lines<T>& lines, int linesCount, bool single)
{
    KX::TimedValueInterval<T> curve;
    // addKey ends the process for a line outside the curve, so the count first covers the given
    // lines and is at least 1. The wanted count, which may be too small, too large or negative, is
    // set only after the keys are in.
    curve.mLinesCount = std::max<int>(1, int(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        for (const auto& [time, value] : lines[i])
            curve.addKey(int(i), time, value);
    }
    curve.mLinesCount = linesCount;
    curve.mSingleLine = single;
    return curve;
}

// The same byte goes to all four channels, alpha included, so grey(127) is 0x7F7F7F7F in any
// channel order.
Color grey(uint8_t c)
{
    return Color::fromBytes(c, c, c, c);
}

} // namespace

TEST(TimedValueInterval, FloatCurveTable)
{
    const Lines<float> rising = {{{0, 2.0f}, {100, 4.0f}}};
    // The same keys as rising in reverse order; the rows expect the same results, so the order of
    // adding must not matter.
    const Lines<float> unsorted = {{{100, 4.0f}, {0, 2.0f}}};
    // Two keys at 50 make a step. At 49 the line runs from 1 to 5, 1 + 4 * 49 / 50 = 4.92; at 51
    // it runs from 7 to 9, 7 + 2 * 1 / 50 = 7.04.
    const Lines<float> equalTimes = {{{0, 1.0f}, {50, 5.0f}, {50, 7.0f}, {100, 9.0f}}};
    const Lines<float> twoLines = {{{0, 1.0f}, {100, 1.0f}}, {{0, 3.0f}, {100, 3.0f}}};
    // The average divides by the line count, not by the lines held: one line of 6 with a count of
    // 3 gives 6 / 3 = 2. In the last row the keys are 4000000000 apart, which does not fit a
    // 32-bit int, so the distance must not be taken in int.
    const struct {
        const char* what;
        Lines<float> lines;
        int linesCount;
        bool single;
        int time;
        float expected;
    } cases[] = {
        {"middle", rising, 1, false, 50, 3.0f},
        {"quarter", rising, 1, false, 25, 2.5f},
        {"before the first key", rising, 1, false, -10, 2.0f},
        {"after the last key", rising, 1, false, 130, 4.0f},
        {"unsorted middle", unsorted, 1, false, 50, 3.0f},
        {"unsorted before", unsorted, 1, false, -10, 2.0f},
        {"unsorted after", unsorted, 1, false, 130, 4.0f},
        {"equal times: the later key", equalTimes, 1, false, 50, 7.0f},
        {"just before equal times: the first of them", equalTimes, 1, false, 49, 4.92f},
        {"just after equal times: the later of them", equalTimes, 1, false, 51, 7.04f},
        {"one key", {{{30, 6.0f}}}, 1, false, 90, 6.0f},
        {"empty line", {{}}, 1, false, 50, 0.0f},
        {"two lines average", twoLines, 2, false, 70, 2.0f},
        {"two lines, single line", twoLines, 2, true, 70, 1.0f},
        {"no lines", {}, 0, false, 50, 0.0f},
        {"negative line count", {}, -3, false, 50, 0.0f},
        {"no lines, single line", {}, 0, true, 50, 0.0f},
        {"count beyond the held lines", {{{0, 6.0f}, {100, 6.0f}}}, 3, false, 50, 2.0f},
        {"extreme times", {{{-2000000000, 0.0f}, {2000000000, 4.0f}}}, 1, false, 0, 2.0f},
    };
    for (const auto& c : cases) {
        const FloatCurve curve = makeCurve(c.lines, c.linesCount, c.single);
        EXPECT_FLOAT_EQ(curve.value(c.time), c.expected) << c.what;
    }
}

TEST(TimedValueInterval, ColorCurveTable)
{
    const Lines<Color> fade = {{{0, grey(0)}, {100, grey(255)}}};
    // Channels are summed and divided one by one, dropping the remainder: (10 + 21) / 2 = 15, and
    // with a count of 4, 31 / 4 = 7 and 61 / 4 = 15.
    const Lines<Color> twoConstants = {{{0, Color::fromBytes(10, 20, 30, 40)}},
                                       {{0, Color::fromBytes(21, 41, 61, 81)}}};
    const struct {
        const char* what;
        Lines<Color> lines;
        int linesCount;
        bool single;
        int time; // -1: averageColor
        Color expected;
    } cases[] = {
        {"middle: 0.5 is weight 127", fade, 1, false, 50, grey(127)},
        {"start", fade, 1, false, 0, grey(0)},
        {"end", fade, 1, false, 100, grey(255)},
        {"empty line", {{}}, 1, false, 50, Color(0)},
        {"average is at time 0", fade, 1, false, -1, grey(0)},
        {"average of two lines, integer division", twoConstants, 2, false, -1, Color::fromBytes(15, 30, 45, 60)},
        {"average, single line", twoConstants, 2, true, -1, Color::fromBytes(10, 20, 30, 40)},
        {"average of no lines", {}, 0, false, -1, Color(0)},
        {"average of a negative count", {}, -1, false, -1, Color(0)},
        {"average, count beyond the held lines", twoConstants, 4, false, -1, Color::fromBytes(7, 15, 22, 30)},
    };
    for (const auto& c : cases) {
        const ColorCurve curve = makeCurve(c.lines, c.linesCount, c.single);
        // A negative time selects averageColor. The marker is free because the lineValue rows use
        // times from 0 up.
        const Color got = c.time < 0 ? curve.averageColor() : curve.lineValue(0, c.time);
        EXPECT_EQ(got.mValue, c.expected.mValue) << c.what;
    }
}

TEST(TimedValueInterval, GeneratedLines)
{
    // A curve made from a minimum and a maximum is flat at their middle, (0 + 5) / 2 = 2.5,
    // before, between and after its two keys.
    const FloatCurve half(0.0f, 5.0f);
    for (int t : {-50, 0, 50, 100, 150})
        EXPECT_FLOAT_EQ(half.value(t), 2.5f);
    EXPECT_EQ(half.mValues.size(), 1u);
    EXPECT_EQ(half.mValues[0].size(), 2u);

    EXPECT_EQ(ColorCurve(grey(0), grey(255)).averageColor(), grey(127));
    // Channels wrap: min 200, max 100 is 200 + 156 / 2 = 278, that is 22.
    const ColorCurve wrapped(Color::fromBytes(200, 0, 10, 255), Color::fromBytes(100, 255, 20, 255));
    // The other channels do not wrap: 0 + 255 / 2 = 127, 10 + 10 / 2 = 15, and 255 has no distance
    // to go.
    EXPECT_EQ(wrapped.averageColor(), Color::fromBytes(22, 127, 15, 255));

    const FloatCurve fresh;
    EXPECT_EQ(fresh.mLinesCount, 1);
    EXPECT_EQ(fresh.mMaxValue, 100.0f);
    EXPECT_EQ(ColorCurve().mMaxValue, grey(100));
}

TEST(TimedValueInterval, CopiesOwnTheirKeys)
{
    // A copy of a fresh curve holds one empty line.
    const FloatCurve fresh;
    const FloatCurve freshCopy(fresh);
    ASSERT_EQ(freshCopy.mValues.size(), 1u);
    EXPECT_TRUE(freshCopy.mValues[0].empty());
    EXPECT_EQ(freshCopy.value(40), 0.0f);

    FloatCurve source = makeCurve<float>({{{0, 2.0f}, {100, 4.0f}}}, 1, false);
    FloatCurve copy;
    copy = source;
    ASSERT_EQ(copy.mValues.size(), 1u);
    ASSERT_EQ(copy.mValues[0].size(), 2u);
    EXPECT_NE(copy.mValues[0][0], source.mValues[0][0]);
    // Changing and then clearing the source must not reach the copy, which still gives (2 + 4) / 2
    // = 3. A shared key would show the 100 or be gone.
    source.mValues[0][0]->value = 100.0f;
    source.clear();
    EXPECT_FLOAT_EQ(copy.value(50), 3.0f);

    // Lines beyond the count are dropped; a count beyond the lines gets empty lines.
    const FloatCurve three = makeCurve<float>({{{0, 1.0f}}, {{0, 2.0f}}, {{0, 3.0f}}}, 1, false);
    EXPECT_EQ(FloatCurve(three).mValues.size(), 1u);
    // The count of 3 survives the copy, so the value is the same 6 / 3 = 2 as before, now with two
    // real empty lines. A negative count copies to no lines at all.
    const FloatCurve thin = makeCurve<float>({{{0, 6.0f}}}, 3, false);
    const FloatCurve thinCopy(thin);
    ASSERT_EQ(thinCopy.mValues.size(), 3u);
    EXPECT_FLOAT_EQ(thinCopy.value(0), 2.0f);
    EXPECT_TRUE(FloatCurve(makeCurve<float>({}, -2, false)).mValues.empty());

    // An assignment that clears its target before reading the source would lose the keys here.
    copy = copy;
    EXPECT_FLOAT_EQ(copy.value(50), 3.0f);
}

TEST(TimedValueInterval, LineOutOfRangeIsFatal)
{
    // The curve has one line, so 0 is the only valid index, and 1 and -1 test both ends of the
    // range. Each call runs in a child process, where the fatal report is answered with Cancel and
    // exits with 255.
    const FloatCurve curve(0.0f, 1.0f);
    EXPECT_EXIT(curve.lineValue(1, 0), ExitedWithCode(255), "Name:\n  KX\n\nDescription:\n  \n\nFile:\n  .*timed_value_interval");
    EXPECT_EXIT(curve.lineValue(-1, 0), ExitedWithCode(255), "timed_value_interval");
    ColorCurve colors(grey(0), grey(1));
    EXPECT_EXIT(colors.addKey(1, 0, grey(3)), ExitedWithCode(255), "timed_value_interval");
}
