/*
 * Checks colours, rectangles and vectors at their edge cases, such as wrapping channels, disjoint
 * rectangles and a zero-length vector, and what a resource scope stack does with a resource when
 * no scope is open.
 */
#include <gtest/gtest.h>

#include "math/color.h"
#include "math/rect.h"
#include "core/resource_scope_stack.h"
#include "math/vector2.h"

using KX::Color;
using KX::Rect;
using KX::Vector2;

TEST(Color, FromFloatsTruncatesAndWraps)
{
    const Color c(1.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_EQ(c.alpha(), 255);
    EXPECT_EQ(c.red(), 255);
    // 0.5 * 255 is 127.5, and the fraction is dropped.
    EXPECT_EQ(c.green(), 127);
    EXPECT_EQ(c.blue(), 0);
    EXPECT_EQ(Color(1, 1, 1, 1).mValue, 0xFFFFFFFFu);
    // 0.999 * 255 is about 254.7, cut to 254 (0xFE) in all four channels, alpha included.
    EXPECT_EQ(Color::fromGrey(0.999f).mValue, 0xFEFEFEFEu);
    EXPECT_EQ(Color::fromGrey(2.0f).red(), 254); // 510 mod 256
    EXPECT_EQ(Color::fromGrey(-1.0f / 255.0f).red(), 255); // -1 wraps
}

TEST(Color, ChannelArithmetic)
{
    struct Case {
        uint8_t a, b, sum, diff, mod, quot;
    };
    // Sums and differences wrap at 256: 200 + 100 is 300, which gives 44, and 10 - 20 gives 246.
    // The product is scaled by 255 and truncated: 200 * 100 / 255 gives 78. The quotient is a
    // plain integer division.
    const Case cases[] = {
        {200, 100, 44, 100, 78, 2},
        {200, 127, 71, 73, 99, 1},
        {10, 20, 30, 246, 0, 0},
        {255, 255, 254, 0, 255, 1},
        {7, 0, 7, 7, 0, 0}, // division by a zero channel gives 0
    };
    for (const Case& c : cases) {
        const Color a = Color::fromBytes(c.a, c.a, c.a, c.a);
        const Color b = Color::fromBytes(c.b, c.b, c.b, c.b);
        SCOPED_TRACE(testing::Message() << int(c.a) << " op " << int(c.b));
        EXPECT_EQ((a + b).red(), c.sum);
        EXPECT_EQ((a - b).green(), c.diff);
        EXPECT_EQ((a * b).blue(), c.mod);
        EXPECT_EQ((a / b).alpha(), c.quot);
    }
    // Channels stay independent.
    EXPECT_EQ((Color(0x01020304u) + Color(0x10FF1020u)).mValue, 0x11011324u);
}

TEST(Rect, OverlapIsIntersectionOrGap)
{
    EXPECT_EQ(Rect::overlap(Rect(0, 0, 10, 10), Rect(5, 5, 20, 20)), Rect(5, 5, 10, 10));
    // These do not touch, so the result is the gap between them, from 1 to 3. A non-empty result
    // therefore does not prove an overlap.
    EXPECT_EQ(Rect::overlap(Rect(0, 0, 1, 1), Rect(3, 3, 4, 4)), Rect(1, 1, 3, 3));
    EXPECT_EQ(Rect::overlap(Rect(0, 0, 10, 10), Rect(2, 2, 3, 3)), Rect(2, 2, 3, 3));
}

TEST(Vector2, NormalizeAndClampedAcos)
{
    Vector2 v(3, 4);
    v.normalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.8f);
    Vector2 zero;
    zero.normalize();
    // A zero vector stays zero instead of becoming NaN through a division by its length.
    EXPECT_EQ(zero, Vector2(0, 0));
    // Rounding can push a cosine just past 1, where a plain acos returns NaN.
    EXPECT_EQ(KX::clampedAcos(1.0000001f), 0.0f);
    EXPECT_FLOAT_EQ(KX::clampedAcos(-2.0f), 3.1415927f);
    EXPECT_NEAR(KX::clampedAcos(0.0f), 1.5707964f, 1e-6);
}

namespace {
struct Tracked {
    // Static, because the handle is already deleted when the test reads the counts.
    static inline int releases = 0;
    static inline int handlesDeleted = 0;
};
class TrackedResource : public KX::IResource {
public:
    ~TrackedResource() override { ++Tracked::handlesDeleted; }
    void release() override { ++Tracked::releases; }
};
} // namespace

TEST(ResourceScopeStack, RegisteringWithoutScopeDeletesOnlyTheHandle)
{
    KX::ResourceScopeStack stack;
    stack.registerResource(new TrackedResource);
    EXPECT_EQ(Tracked::handlesDeleted, 1);
    EXPECT_EQ(Tracked::releases, 0);
    EXPECT_EQ(stack.scopeCount(), 0u);
}
