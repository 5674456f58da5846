#pragma once

#include <cstdint>

namespace KX {

// A 32-bit colour: alpha in the top byte, then red, green, blue. Arithmetic is 8 bits a channel.
class Color {
public:
    uint32_t mValue = 0;

    Color() = default;
    explicit Color(uint32_t value) : mValue(value) {}
    // Each channel is trunc(value * 255) modulo 256.
    Color(float red, float green, float blue, float alpha);

    // All four channels from f.
    static Color fromGrey(float f);
    static Color fromBytes(uint8_t a, uint8_t r, uint8_t g, uint8_t b);

    uint8_t alpha() const { return uint8_t(mValue >> 24); }
    uint8_t red() const { return uint8_t(mValue >> 16); }
    uint8_t green() const { return uint8_t(mValue >> 8); }
    uint8_t blue() const { return uint8_t(mValue); }

    friend Color operator+(Color a, Color b);
    friend Color operator-(Color a, Color b);
    // Modulation: floor(a * b / 255) per channel, 255 is the identity.
    friend Color operator*(Color a, Color b);
    // Integer quotient per channel; a zero channel of the divisor gives 0 for that channel.
    friend Color operator/(Color a, Color b);
    friend bool operator==(Color a, Color b) { return a.mValue == b.mValue; }
};

} // namespace KX
