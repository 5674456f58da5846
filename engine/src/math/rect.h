#pragma once

namespace KX {

// Left, top, right, bottom in screen coordinates (y grows downwards); never normalised.
struct Rect {
    float mLeft = 0.0f;
    float mTop = 0.0f;
    float mRight = 0.0f;
    float mBottom = 0.0f;

    Rect() = default;
    Rect(float left, float top, float right, float bottom)
        : mLeft(left), mTop(top), mRight(right), mBottom(bottom)
    {
    }

    float width() const { return mRight - mLeft; }
    float height() const { return mBottom - mTop; }

    // The middle two of the sorted x and y edges: the intersection of overlapping rectangles,
    // the gap between disjoint ones.
    static Rect overlap(const Rect& a, const Rect& b);

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace KX
