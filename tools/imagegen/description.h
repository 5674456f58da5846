#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "raster.h"

// The atlas description: a Lua chunk that sets globals (see media/images/README.md).
namespace imagegen {

struct Layer {
    enum Kind { CIRCLE, RECT, POLYGON, NOISE };
    Kind kind = CIRCLE;
    Point center;
    float radius = 0.0f;
    float rect[4] = {0, 0, 0, 0};
    std::vector<Point> points;
    std::optional<Paint> fill;
    std::optional<Paint> stroke;
    float width = 1.0f; // of the stroke
    std::optional<Shadow> shadow;
    // noise
    float scale = 16.0f;
    float amount = 0.1f;
    uint32_t seed = 0;
    int octaves = 3;

    std::unique_ptr<Shape> shape() const;
};

struct Picture {
    std::string name; // the table name in the sprite script
    int width = 0;
    int height = 0;
    std::vector<Layer> layers;
    // Further keys of the sprite table, each with its value written as Lua text.
    std::vector<std::pair<std::string, std::string>> spriteKeys;
};

struct AtlasSpec {
    std::string image;   // the image resource the sprite tables name
    int padding = 2;     // transparent pixels around every picture
    int maxWidth = 2048; // rows of pictures are no wider
    std::vector<Picture> pictures;
};

// Runs the chunk and reads its globals; the image name defaults to stem + "_png".
bool readDescription(const std::string& text, const std::string& chunkName, const std::string& stem,
                     AtlasSpec& desc, std::string& error);

} // namespace imagegen
