/*
 * Turns shapes into pixels by testing signed distances at sub-pixel sample points and blending
 * paint into a buffer of float colours. Fills, strokes and shadows differ in the box and the
 * coverage function they hand to paintSamples, which applies the clip and composites. Noise and
 * normals instead rewrite the samples already there, so they act on what was drawn before them and
 * leave later paint alone. Resolving reads the buffer without changing it and averages each block
 * of samples into one 8-bit pixel.
 */
#include "raster.h"

#include <algorithm>
#include <cmath>

namespace imagegen {

namespace {

float clamp01(float v)
{
    return std::min(std::max(v, 0.0f), 1.0f);
}

Rgba mix(const Rgba& a, const Rgba& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

float smoothstep(float edge0, float edge1, float x)
{
    // Equal or reversed edges give a hard step, which avoids dividing by zero and lets a shadow
    // without blur keep a sharp outline.
    if (edge1 <= edge0)
        return x < edge0 ? 0.0f : 1.0f;
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

float segmentDistance(Point p, Point a, Point b)
{
    const float abx = b.x - a.x, aby = b.y - a.y;
    const float apx = p.x - a.x, apy = p.y - a.y;
    const float len2 = abx * abx + aby * aby;
    // Where the nearest point lies along the segment, held to 0..1 so that positions beyond an end
    // measure to that end. Two equal endpoints give t = 0, so a repeated polygon point measures to
    // the point itself instead of dividing by zero.
    const float t = len2 > 0.0f ? clamp01((apx * abx + apy * aby) / len2) : 0.0f;
    const float dx = apx - abx * t, dy = apy - aby * t;
    return std::sqrt(dx * dx + dy * dy);
}

class Circle : public Shape {
public:
    Circle(Point center, float radius) : mCenter(center), mRadius(radius) {}
    float distance(Point p) const override
    {
        return std::hypot(p.x - mCenter.x, p.y - mCenter.y) - mRadius;
    }
    void bounds(float box[4]) const override
    {
        box[0] = mCenter.x - mRadius;
        box[1] = mCenter.y - mRadius;
        box[2] = mCenter.x + mRadius;
        box[3] = mCenter.y + mRadius;
    }

private:
    Point mCenter;
    float mRadius;
};

class RoundedRect : public Shape {
public:
    RoundedRect(float left, float top, float right, float bottom, float radius)
        : mLeft(std::min(left, right)), mTop(std::min(top, bottom)), mRight(std::max(left, right)),
          mBottom(std::max(top, bottom))
    {
        // Half the shorter side is the largest radius that fits; beyond it the inner core used by
        // distance would get a negative size.
        const float half = std::min(mRight - mLeft, mBottom - mTop) * 0.5f;
        mRadius = std::min(std::max(radius, 0.0f), half);
    }
    float distance(Point p) const override
    {
        const float cx = (mLeft + mRight) * 0.5f, cy = (mTop + mBottom) * 0.5f;
        // Measures from a core rectangle shrunk by the radius, then takes the radius off again,
        // which rounds the corners. For a square from 0 to 10 with radius 2, the point (10, 10)
        // gives qx = qy = 3 and a distance of 4.24 - 2 = 2.24, so the corner is outside; the
        // centre gives -3 - 2 = -5.
        const float qx = std::fabs(p.x - cx) - ((mRight - mLeft) * 0.5f - mRadius);
        const float qy = std::fabs(p.y - cy) - ((mBottom - mTop) * 0.5f - mRadius);
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        return outside + std::min(std::max(qx, qy), 0.0f) - mRadius;
    }
    void bounds(float box[4]) const override
    {
        box[0] = mLeft;
        box[1] = mTop;
        box[2] = mRight;
        box[3] = mBottom;
    }

private:
    float mLeft, mTop, mRight, mBottom, mRadius = 0.0f;
};

class Polygon : public Shape {
public:
    explicit Polygon(std::vector<Point> points) : mPoints(std::move(points)) {}
    float distance(Point p) const override
    {
        float best = INFINITY;
        int winding = 0;
        const size_t n = mPoints.size();
        for (size_t i = 0; i < n; ++i) {
            const Point a = mPoints[i];
            const Point b = mPoints[(i + 1) % n];
            best = std::min(best, segmentDistance(p, a, b));
            const float side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
            // Counts edges crossing a ray from p towards larger x, up as +1 and down as -1. An
            // edge includes its end with the smaller y but not the other, so a vertex level with p
            // is not counted twice, and horizontal edges do not count.
            if (a.y <= p.y) {
                if (b.y > p.y && side > 0.0f)
                    ++winding;
            } else if (b.y <= p.y && side < 0.0f) {
                --winding;
            }
        }
        return winding != 0 ? -best : best;
    }
    void bounds(float box[4]) const override
    {
        // Starts inside out, so the first point sets all four sides.
        box[0] = box[1] = INFINITY;
        box[2] = box[3] = -INFINITY;
        for (const Point& p : mPoints) {
            box[0] = std::min(box[0], p.x);
            box[1] = std::min(box[1], p.y);
            box[2] = std::max(box[2], p.x);
            box[3] = std::max(box[3], p.y);
        }
    }

private:
    std::vector<Point> mPoints;
};

// Unsigned arithmetic wraps, so negative cells work too and equal input gives equal output.
// Changing a constant or a shift changes the look of existing noise layers.
uint32_t hash(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B9u ^ uint32_t(x) * 0x85EBCA6Bu ^ uint32_t(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float lattice(int32_t x, int32_t y, uint32_t seed, int period)
{
    // The remainder of a negative number is negative or zero in C++, so the period is added and
    // the remainder taken again: x = -1 with period 4 gives -1, then 3.
    if (period > 0) {
        x = ((x % period) + period) % period;
        y = ((y % period) + period) % period;
    }
    // The upper 24 bits fit a float exactly, so the result stays below 1; all 32 could round up to
    // 1.
    return float(hash(x, y, seed) >> 8) / float(1u << 24);
}

} // namespace

Rgba Paint::at(Point p) const
{
    // A solid paint that has stops takes the first stop's colour, not its color field; a gradient
    // without stops falls back to color.
    if (kind == SOLID || stops.empty())
        return stops.empty() ? color : stops.front().second;
    float t = 0.0f;
    if (kind == LINEAR) {
        const float dx = to.x - from.x, dy = to.y - from.y;
        const float len2 = dx * dx + dy * dy;
        // Projects p onto the line between the two points; if they coincide, t is 0 and the first
        // stop covers everything.
        t = len2 > 0.0f ? ((p.x - from.x) * dx + (p.y - from.y) * dy) / len2 : 0.0f;
    } else {
        t = radius > 0.0f ? std::hypot(p.x - center.x, p.y - center.y) / radius : 0.0f;
    }
    t = clamp01(t);
    if (t <= stops.front().first)
        return stops.front().second;
    // Finds the first stop at or after t and blends from the one before: with stops at 0.2 and
    // 0.6, t = 0.5 gives a weight of 0.3 / 0.4 = 0.75. Two stops at the same position make a hard
    // colour change. The search relies on ascending stops.
    for (size_t i = 1; i < stops.size(); ++i) {
        if (t <= stops[i].first) {
            const float span = stops[i].first - stops[i - 1].first;
            return mix(stops[i - 1].second, stops[i].second,
                       span > 0.0f ? (t - stops[i - 1].first) / span : 1.0f);
        }
    }
    return stops.back().second;
}

std::unique_ptr<Shape> makeCircle(Point center, float radius)
{
    return std::make_unique<Circle>(center, radius);
}

std::unique_ptr<Shape> makeRoundedRect(float left, float top, float right, float bottom, float radius)
{
    return std::make_unique<RoundedRect>(left, top, right, bottom, radius);
}

std::unique_ptr<Shape> makePolygon(std::vector<Point> points)
{
    return std::make_unique<Polygon>(std::move(points));
}

float valueNoise(float x, float y, uint32_t seed, int period)
{
    // Rounds down rather than towards zero, so the fractions stay non-negative left of and above
    // the origin: x = -0.25 lies in cell -1 at fraction 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int32_t ix = int32_t(fx), iy = int32_t(fy);
    // The eased fractions have zero slope at the cell borders, so neighbouring cells join without
    // visible creases.
    const float tx = smoothstep(0.0f, 1.0f, x - fx), ty = smoothstep(0.0f, 1.0f, y - fy);
    const auto at = [&](int32_t cx, int32_t cy) { return lattice(cx, cy, seed, period); };
    const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
    const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
    return top + (bottom - top) * ty;
}

// Negative sizes become 0. The sample count is computed from the members, so these must stay
// declared before mSamples, and in size_t to keep large pictures from overflowing int.
Canvas::Canvas(int width, int height)
    : mWidth(std::max(width, 0)), mHeight(std::max(height, 0)),
      mSamples(size_t(mWidth) * SUPERSAMPLE * size_t(mHeight) * SUPERSAMPLE)
{
}

template <class Coverage>
void Canvas::paintSamples(const float box[4], const Paint& paint, const Shape* clip, Coverage coverage)
{
    const int span = mWidth * SUPERSAMPLE;
    // The box is in pixels, the loop in samples, with one sample of margin on each side and the
    // far ends exclusive. A box from x = 2 to 3 visits samples 7 to 12. Coverage outside the box
    // is not evaluated, so callers must grow it to hold everything they paint.
    const int x0 = std::max(0, int(std::floor(box[0] * SUPERSAMPLE)) - 1);
    const int y0 = std::max(0, int(std::floor(box[1] * SUPERSAMPLE)) - 1);
    const int x1 = std::min(span, int(std::ceil(box[2] * SUPERSAMPLE)) + 1);
    const int y1 = std::min(mHeight * SUPERSAMPLE, int(std::ceil(box[3] * SUPERSAMPLE)) + 1);
    for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
            // Tests the centre of the sample, in pixel units.
            const Point p{(float(sx) + 0.5f) / SUPERSAMPLE, (float(sy) + 0.5f) / SUPERSAMPLE};
            const float c = coverage(p);
            if (c <= 0.0f || (clip && clip->distance(p) > 0.0f))
                continue;
            Rgba src = paint.at(p);
            src.a *= c;
            Rgba& dst = mSamples[size_t(sy) * size_t(span) + size_t(sx)];
            const float outA = src.a + dst.a * (1.0f - src.a);
            // Clear paint over a clear sample has no colour to recover, and the blend below would
            // divide by zero.
            if (outA <= 0.0f) {
                dst = Rgba{};
                continue;
            }
            // Source-over for straight alpha: the colours are weighted by their opacity and
            // divided by the combined one, so paint over a transparent sample keeps its own
            // colour.
            auto over = [&](float s, float d) { return (s * src.a + d * dst.a * (1.0f - src.a)) / outA; };
            dst = Rgba{over(src.r, dst.r), over(src.g, dst.g), over(src.b, dst.b), outA};
        }
    }
}

void Canvas::fill(const Shape& shape, const Paint& paint, const Shape* clip)
{
    float box[4];
    shape.bounds(box);
    // Coverage is all or nothing, with the outline counted as inside; smooth edges come from the
    // averaging in resolve.
    paintSamples(box, paint, clip, [&](Point p) { return shape.distance(p) <= 0.0f ? 1.0f : 0.0f; });
}

void Canvas::stroke(const Shape& shape, const Paint& paint, float width, const Shape* clip)
{
    float box[4];
    shape.bounds(box);
    // Half the band lies outside the shape, so the box grows by that much or the outer part would
    // be cut off.
    const float half = width * 0.5f;
    const float grown[4] = {box[0] - half, box[1] - half, box[2] + half, box[3] + half};
    paintSamples(grown, paint, clip,
                 [&](Point p) { return std::fabs(shape.distance(p)) <= half ? 1.0f : 0.0f; });
}

void Canvas::shadow(const Shape& shape, const Shadow& shadow, const Shape* clip)
{
    float box[4];
    shape.bounds(box);
    const float b = std::max(shadow.blur, 0.0f);
    const float moved[4] = {box[0] + shadow.offset.x - b, box[1] + shadow.offset.y - b,
                            box[2] + shadow.offset.x + b, box[3] + shadow.offset.y + b};
    // Stays solid and without stops, so Paint::at returns the shadow colour everywhere.
    Paint paint;
    paint.color = shadow.color;
    paintSamples(moved, paint, clip, [&](Point p) {
        // Moving the point back by the offset is the same as moving the shape forward. With blur 4
        // the shadow is full from 2 pixels inside the outline, half on it and gone 2 pixels
        // outside.
        const float d = shape.distance(Point{p.x - shadow.offset.x, p.y - shadow.offset.y});
        return 1.0f - smoothstep(-b * 0.5f, b * 0.5f, d);
    });
}

void Canvas::noise(float scale, float amount, uint32_t seed, int octaves, float wrap, bool alpha)
{
    if (scale <= 0.0f)
        return;
    octaves = std::max(octaves, 1);
    // Per octave the cell size and, when wrapping, how many cells make one repeat.
    std::vector<float> cells;
    std::vector<int> periods;
    for (int o = 0; o < octaves; ++o) {
        // The shift is capped so that a large octave count cannot overflow the int; octaves past
        // the 21st keep the same cell size.
        const float cell = scale / float(1 << std::min(o, 20));
        // A whole number of cells has to fit the wrap distance for the seams to meet. With wrap 64
        // and scale 20, 3.2 cells round to 3, and the cell becomes 21.33 pixels.
        const int period = wrap > 0.0f ? std::max(1, int(std::lround(wrap / cell))) : 0;
        cells.push_back(period > 0 ? wrap / float(period) : cell);
        periods.push_back(period);
    }
    const int span = mWidth * SUPERSAMPLE;
    for (int sy = 0; sy < mHeight * SUPERSAMPLE; ++sy) {
        for (int sx = 0; sx < span; ++sx) {
            Rgba& s = mSamples[size_t(sy) * size_t(span) + size_t(sx)];
            if (s.a <= 0.0f)
                continue;
            const float px = (float(sx) + 0.5f) / SUPERSAMPLE, py = (float(sy) + 0.5f) / SUPERSAMPLE;
            float n = 0.0f, weight = 1.0f, total = 0.0f;
            for (int o = 0; o < octaves; ++o) {
                const float cell = cells[size_t(o)];
                // Each octave gets its own seed, so the finer ones do not repeat the coarse
                // pattern at a smaller size.
                n += weight * valueNoise(px / cell, py / cell, seed + uint32_t(o) * 101u, periods[size_t(o)]);
                total += weight;
                weight *= 0.5f;
            }
            // Dividing by the total weight keeps n in 0..1 for any number of octaves; an amount of
            // 0.1 scales by 0.9 to 1.1.
            const float k = 1.0f + amount * (2.0f * n / total - 1.0f);
            if (alpha) {
                s.a = clamp01(s.a * k);
                continue;
            }
            s.r = clamp01(s.r * k);
            s.g = clamp01(s.g * k);
            s.b = clamp01(s.b * k);
        }
    }
}

void Canvas::normals(float strength)
{
    const int span = mWidth * SUPERSAMPLE, rows = mHeight * SUPERSAMPLE;
    if (span == 0 || rows == 0)
        return;
    // Heights are copied out first because the loop below overwrites the colours that its
    // neighbours still need. Opacity plays no part, so samples never painted count as height 0.
    std::vector<float> height(mSamples.size());
    for (size_t i = 0; i < mSamples.size(); ++i)
        height[i] = (mSamples[i].r + mSamples[i].g + mSamples[i].b) / 3.0f;
    const auto h = [&](int sx, int sy) {
        // Beyond the border the edge sample repeats, so the picture's sides do not look like a
        // cliff.
        sx = std::clamp(sx, 0, span - 1);
        sy = std::clamp(sy, 0, rows - 1);
        return height[size_t(sy) * size_t(span) + size_t(sx)];
    };
    // Central differences over two samples, in height per pixel.
    const float perPixel = float(SUPERSAMPLE) * 0.5f;
    const float neutral = 127.0f / 255.0f;
    for (int sy = 0; sy < rows; ++sy) {
        for (int sx = 0; sx < span; ++sx) {
            Rgba& s = mSamples[size_t(sy) * size_t(span) + size_t(sx)];
            // The two neighbours are two samples, or half a pixel, apart, so the difference is
            // doubled: a rise of 0.01 per pixel shows up as 0.005 and becomes 0.01 again before
            // strength applies.
            s.r = clamp01(neutral + strength * (h(sx + 1, sy) - h(sx - 1, sy)) * perPixel);
            s.g = clamp01(neutral + strength * (h(sx, sy + 1) - h(sx, sy - 1)) * perPixel);
            s.b = 1.0f;
        }
    }
}

std::vector<uint8_t> Canvas::resolve() const
{
    std::vector<uint8_t> out(size_t(mWidth) * size_t(mHeight) * 4);
    const int span = mWidth * SUPERSAMPLE;
    constexpr float count = float(SUPERSAMPLE * SUPERSAMPLE);
    for (int y = 0; y < mHeight; ++y) {
        for (int x = 0; x < mWidth; ++x) {
            // Premultiplied average, so transparent samples do not darken the edges.
            float r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < SUPERSAMPLE; ++j) {
                for (int i = 0; i < SUPERSAMPLE; ++i) {
                    const Rgba& s =
                        mSamples[size_t(y * SUPERSAMPLE + j) * size_t(span) + size_t(x * SUPERSAMPLE + i)];
                    r += s.r * s.a;
                    g += s.g * s.a;
                    b += s.b * s.a;
                    a += s.a;
                }
            }
            uint8_t* px = &out[(size_t(y) * size_t(mWidth) + size_t(x)) * 4];
            const auto byte = [](float v) { return uint8_t(std::lround(clamp01(v) * 255.0f)); };
            // Colour is divided by the summed opacity, but opacity by the sample count. With 4 of
            // 16 samples opaque red, the pixel stays full red with alpha 64. A fully transparent
            // pixel is written as zeros to avoid dividing by zero.
            px[0] = a > 0.0f ? byte(r / a) : 0;
            px[1] = a > 0.0f ? byte(g / a) : 0;
            px[2] = a > 0.0f ? byte(b / a) : 0;
            px[3] = byte(a / count);
        }
    }
    return out;
}

} // namespace imagegen
