/*
 * Packs float or byte channels into one 32-bit colour and does arithmetic on it channel by
 * channel. The operators share perChannel, which keeps the low 8 bits of each result, so sums and
 * differences wrap instead of clamping and nothing carries into the next channel.
 */
#include "math/color.h"

#include <cmath>

namespace KX {

namespace {

uint8_t channelFromFloat(float value)
{
    // trunc toward zero, then modulo 256 (a negative value wraps).
    const double t = std::trunc(double(value) * 255.0);
    if (t >= 0.0 && t < 256.0) // the usual case, a weight or a channel: no wrap to take
        return uint8_t(t);
    // NaN fails the range test above and ends here with the infinities.
    if (!std::isfinite(t))
        return 0;
    // fmod first brings a huge value into the range of the integer type. For -0.5, t is -127 and
    // the mask gives 129; for 1.5, 382 becomes 126.
    const long long whole = static_cast<long long>(std::fmod(t, 256.0));
    return uint8_t(whole & 0xFF);
}

template <class Op>
Color perChannel(Color a, Color b, Op op)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t ca = (a.mValue >> shift) & 0xFF;
        const uint32_t cb = (b.mValue >> shift) & 0xFF;
        // 200 + 100 = 300 is stored as 44, and 10 - 20 as 246.
        out |= (op(ca, cb) & 0xFF) << shift;
    }
    return Color(out);
}

} // namespace

Color::Color(float red, float green, float blue, float alpha)
    : mValue((uint32_t(channelFromFloat(alpha)) << 24) | (uint32_t(channelFromFloat(red)) << 16) |
             (uint32_t(channelFromFloat(green)) << 8) | uint32_t(channelFromFloat(blue)))
{
}

Color Color::fromGrey(float f)
{
    const uint8_t c = channelFromFloat(f);
    return fromBytes(c, c, c, c);
}

Color Color::fromBytes(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    return Color((uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b));
}

Color operator+(Color a, Color b)
{
    return perChannel(a, b, [](uint32_t x, uint32_t y) { return x + y; });
}

Color operator-(Color a, Color b)
{
    return perChannel(a, b, [](uint32_t x, uint32_t y) { return x - y; });
}

Color operator*(Color a, Color b)
{
    return perChannel(a, b, [](uint32_t x, uint32_t y) { return x * y / 255; });
}

Color operator/(Color a, Color b)
{
    // The quotient is of raw bytes: equal non-zero channels give 1, not 255.
    return perChannel(a, b, [](uint32_t x, uint32_t y) { return y == 0 ? 0u : x / y; });
}

} // namespace KX
