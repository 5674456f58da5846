#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The drawing core of imagegen: shapes given by signed distance, painted with solid colours or
// gradients, rendered with 4 x 4 supersampling into straight-alpha RGBA.
namespace imagegen {

struct Rgba {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f; // 0..1, straight alpha
};

struct Point {
    float x = 0.0f, y = 0.0f;
};

// A colour, or a linear or radial gradient over colour stops (t in 0..1, ascending).
struct Paint {
    enum Kind { SOLID, LINEAR, RADIAL };
    Kind kind = SOLID;
    Rgba color;
    Point from, to;      // linear: t = 0 at from, 1 at to
    Point center;        // radial: t = distance / radius
    float radius = 1.0f;
    std::vector<std::pair<float, Rgba>> stops;

    Rgba at(Point p) const;
};

// A closed region: negative distance inside, positive outside (in pixels).
class Shape {
public:
    virtual ~Shape() = default;
    virtual float distance(Point p) const = 0;
    // left, top, right, bottom of the region.
    virtual void bounds(float box[4]) const = 0;
};

std::unique_ptr<Shape> makeCircle(Point center, float radius);
// Rounded corners of the given radius (0: sharp).
std::unique_ptr<Shape> makeRoundedRect(float left, float top, float right, float bottom, float radius);
// Non-zero winding; at least three points.
std::unique_ptr<Shape> makePolygon(std::vector<Point> points);

struct Shadow {
    Point offset;
    float blur = 0.0f; // the width of the soft edge
    Rgba color;
};

// One picture being drawn: (width x 4) x (height x 4) samples, transparent at first.
class Canvas {
public:
    static constexpr int SUPERSAMPLE = 4;

    Canvas(int width, int height);

    int width() const { return mWidth; }
    int height() const { return mHeight; }

    // Each takes an optional clip: only samples inside it are painted.
    void fill(const Shape& shape, const Paint& paint, const Shape* clip = nullptr);
    // A band of the given width centred on the shape's outline.
    void stroke(const Shape& shape, const Paint& paint, float width, const Shape* clip = nullptr);
    // The shape moved by the offset, its edge faded over the blur width.
    void shadow(const Shape& shape, const Shadow& shadow, const Shape* clip = nullptr);
    // Value noise over what is drawn: each colour (or with `alpha` the opacity) is scaled by
    // 1 + amount * (2n - 1), n in 0..1 at the cell size `scale` (pixels), summed over octaves of
    // halving size and weight. A `wrap` above 0 makes the noise repeat every wrap pixels, so the
    // picture tiles; the cell sizes are rounded to fit it.
    void noise(float scale, float amount, uint32_t seed, int octaves, float wrap = 0.0f, bool alpha = false);
    // Turns what is drawn into a normal map: its brightness is a height field, and red and green
    // become 127/255 plus `strength` times the slope per pixel in x and y; blue is full, the
    // opacity stays.
    void normals(float strength);

    // Averaged down to width x height pixels of 8-bit RGBA, rows top first.
    std::vector<uint8_t> resolve() const;

    const Rgba& sample(int sx, int sy) const { return mSamples[size_t(sy) * size_t(mWidth * SUPERSAMPLE) + size_t(sx)]; }

private:
    template <class Coverage>
    void paintSamples(const float box[4], const Paint& paint, const Shape* clip, Coverage coverage);

    int mWidth;
    int mHeight;
    std::vector<Rgba> mSamples;
};

// Deterministic lattice noise in 0..1; with a period above 0 the lattice repeats every period
// cells in both directions.
float valueNoise(float x, float y, uint32_t seed, int period = 0);

} // namespace imagegen
