/*
 * Provides a small two-component vector for float positions and directions as well as int pixel
 * points, and declares the clamped arc cosine used to turn directions into angles.
 */
#pragma once

#include <cmath>

namespace KX {

template <class T>
struct Vector2T {
    T x = T();
    T y = T();

    Vector2T() = default;
    Vector2T(T ax, T ay) : x(ax), y(ay) {}

    Vector2T operator+(const Vector2T& o) const { return {x + o.x, y + o.y}; }
    Vector2T operator-(const Vector2T& o) const { return {x - o.x, y - o.y}; }
    Vector2T operator*(T s) const { return {x * s, y * s}; }
    Vector2T operator/(T s) const { return {x / s, y / s}; }
    Vector2T& operator+=(const Vector2T& o) { x += o.x; y += o.y; return *this; }
    Vector2T& operator-=(const Vector2T& o) { x -= o.x; y -= o.y; return *this; }
    Vector2T& operator*=(T s) { x *= s; y *= s; return *this; }
    bool operator==(const Vector2T&) const = default;

    // The squares are summed in T and the root is cut back to T, so an int vector (1, 1) has
    // length 1.
    T length() const { return T(std::sqrt(float(x * x + y * y))); }

    // A zero vector stays zero.
    void normalize()
    {
        const float len = std::sqrt(float(x * x + y * y));
        if (len > 0.0f) {
            // (3, 4) has length 5 and becomes (0.6, 0.8); with int components both would be cut to
            // 0.
            const float inv = 1.0f / len;
            x = T(x * inv);
            y = T(y * inv);
        }
    }
};

using Vector2 = Vector2T<float>;

// The arc cosine clamped to its domain: pi at or below -1, 0 at or above 1.
float clampedAcos(float x);

} // namespace KX
