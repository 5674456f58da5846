/*
 * Runs computeWindowedLayout() over a table of work areas and decoration sizes and compares the
 * resulting rectangle. The expected values follow one scheme: the platform size is kept where it
 * fits beside the decoration, otherwise it shrinks with its aspect ratio, and the client area is
 * centred on the work area. An empty work area skips all this, and a hopelessly small one still
 * gives 1 by 1.
 */
#include <gtest/gtest.h>

#include "window/window_layout.h"

namespace {

struct LayoutCase {
    const char* what;
    int platformWidth, platformHeight;
    platform::ScreenRect work;
    platform::FrameMetrics metrics;
    WindowLayout expected;
};

TEST(WindowLayout, FitsTheWorkAreaKeepingTheAspectRatio)
{
    // Centring halves each length on its own and truncates: a height of 700 gives a width of 700 x
    // 1024 / 768 = 933, and x is 1024 / 2 - 933 / 2 = 512 - 466 = 46, not the 45 that half the
    // difference would give.
    const LayoutCase cases[] = {
        {"room to spare: platform size, centred", 1024, 768, {0, 0, 1280, 1024}, {0, 0}, {128, 128, 1024, 768}},
        {"work area offset by a left panel", 1024, 768, {100, 0, 1600, 1000}, {4, 26}, {388, 116, 1024, 768}},
        {"exact fit with decoration", 1024, 768, {0, 0, 1032, 798}, {4, 26}, {4, 15, 1024, 768}},
        {"at most 700 px of client height", 1024, 768, {0, 0, 1024, 700}, {0, 0}, {46, 0, 933, 700}},
        {"700 px after caption and frame", 1024, 768, {0, 30, 1280, 700}, {0, 0}, {174, 30, 933, 700}},
        {"height limited by decoration", 1024, 768, {0, 0, 1280, 800}, {5, 95}, {174, 50, 933, 700}},
        {"width limited: narrow work area", 1024, 768, {0, 0, 800, 1200}, {0, 0}, {0, 300, 800, 600}},
        {"both limited, width binds", 1024, 768, {0, 0, 900, 700}, {0, 0}, {0, 13, 900, 675}},
        {"both limited, height binds", 1024, 768, {0, 0, 1000, 600}, {0, 0}, {100, 0, 800, 600}},
        {"one pixel short in width", 1024, 768, {0, 0, 1023, 1000}, {0, 0}, {0, 117, 1023, 767}},
        {"odd halves truncate toward zero", 1024, 768, {0, 0, 1025, 769}, {0, 0}, {0, 0, 1024, 768}},
        {"wide platform", 1280, 720, {0, 0, 1024, 768}, {0, 0}, {0, 96, 1024, 576}},
        {"no work area: the platform size at its corner", 1024, 768, {10, 20, 0, 0}, {5, 30}, {10, 20, 1024, 768}},
        {"work area smaller than the decoration", 1024, 768, {0, 0, 8, 20}, {5, 30}, {4, 10, 1, 1}},
    };
    for (const LayoutCase& c : cases) {
        const WindowLayout got = computeWindowedLayout(c.platformWidth, c.platformHeight, c.work, c.metrics);
        // EXPECT rather than ASSERT, so a wrong case reports all four values and the later cases
        // still run.
        EXPECT_EQ(got.width, c.expected.width) << c.what;
        EXPECT_EQ(got.height, c.expected.height) << c.what;
        EXPECT_EQ(got.x, c.expected.x) << c.what;
        EXPECT_EQ(got.y, c.expected.y) << c.what;
    }
}

} // namespace
