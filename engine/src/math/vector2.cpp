/*
 * Provides an arc cosine that accepts arguments which rounding has pushed just past 1 or -1.
 */
#include "math/vector2.h"

namespace KX {

float clampedAcos(float x)
{
    if (x <= -1.0f)
        return 3.1415927f;
    if (x >= 1.0f)
        return 0.0f;
    return std::acos(x);
}

} // namespace KX
