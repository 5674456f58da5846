/*
 * Paints the icon pixel by pixel from distances to two centres, one for the disc and its soft edge
 * and one nearer the top left for the highlight; both scale with the size, and pixels beyond the
 * radius stay zero, hence fully transparent.
 */
#include "window/application_icon.h"

#include <algorithm>
#include <cmath>

std::vector<uint32_t> drawApplicationIcon(int size)
{
    // A glossy round chip: a violet disc lit from the top left, with a soft rim.
    std::vector<uint32_t> pixels(std::size_t(size) * std::size_t(size), 0);
    const float centre = (float(size) - 1.0f) * 0.5f;
    const float radius = float(size) * 0.46f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = float(x) - centre;
            const float dy = float(y) - centre;
            const float d = std::sqrt(dx * dx + dy * dy) / radius;
            if (d > 1.0f)
                continue;
            // The edge fades over just under one pixel at any size: for 32 the radius is 14.72 and
            // alpha reaches 1 at d = 0.9375, 0.92 pixels inside the rim.
            const float alpha = std::clamp((1.0f - d) * float(size) * 0.5f, 0.0f, 1.0f);
            const float hx = float(x) - centre * 0.6f;
            const float hy = float(y) - centre * 0.6f;
            const float highlight = std::max(0.0f, 1.0f - std::sqrt(hx * hx + hy * hy) / (radius * 0.55f));
            const float shade = 0.55f + 0.45f * (1.0f - d * d);
            auto channel = [&](float base) {
                const float v = base * shade + highlight * highlight * (1.0f - base * shade);
                return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f);
            };
            pixels[std::size_t(y) * std::size_t(size) + std::size_t(x)] =
                (uint32_t(alpha * 255.0f) << 24) | (channel(0.62f) << 16) | (channel(0.25f) << 8) | channel(0.85f);
        }
    }
    return pixels;
}
