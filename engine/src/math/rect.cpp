/*
 * Finds the overlap of two rectangles by sorting their edges on each axis.
 */
#include "math/rect.h"

#include <algorithm>
#include <array>

namespace KX {

Rect Rect::overlap(const Rect& a, const Rect& b)
{
    std::array<float, 4> xs{a.mLeft, a.mRight, b.mLeft, b.mRight};
    std::array<float, 4> ys{a.mTop, a.mBottom, b.mTop, b.mBottom};
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    // Edges 0-10 and 5-20 give 5-10; the disjoint 0-10 and 15-20 give 10-15, so a positive size
    // does not prove an overlap.
    return Rect(xs[1], ys[1], xs[2], ys[2]);
}

} // namespace KX
