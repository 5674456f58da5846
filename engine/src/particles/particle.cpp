/*
 * Turns a particle's age and remaining life into a whole percentage, using a float-to-int
 * conversion that is defined for every input.
 */
#include "particles/particle.h"

#include <cmath>

namespace KX {

int truncateToInt(float value)
{
    // Only NaN differs from itself.
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return int(value);
}

int Particle::lifePercent() const
{
    const float span = mAge + mLife;
    if (span == 0.0f)
        return 0;
    // Age 1 with 3 seconds left gives 25; a life below zero can push the result past 100.
    return truncateToInt(mAge / span * 100.0f);
}

} // namespace KX
