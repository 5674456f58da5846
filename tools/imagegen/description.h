#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "raster.h"

// The atlas description: a Lua chunk that sets globals (see media/images/README.md).
namespace imagegen {

struct Layer {
    enum Kind { CIRCLE, RECT, POLYGON, NOISE, NORMALS };
    Kind kind = CIRCLE;
    Point center;
    float radius = 0.0f;
    float rect[4] = {0, 0, 0, 0};
    std::vector<Point> points;
    std::optional<Paint> fill;
    std::optional<Paint> stroke;
    float width = 1.0f; // of the stroke
    std::optional<Shadow> shadow;
    // A shape (a circle, rect or polygon layer without paint) outside which nothing is painted.
    std::shared_ptr<const Layer> clip;
    // noise
    float scale = 16.0f;
    float amount = 0.1f;
    uint32_t seed = 0;
    int octaves = 3;
    float wrap = 0.0f;
    bool alpha = false;
    // normals
    float strength = 1.0f;

    std::unique_ptr<Shape> shape() const;
};

struct Picture {
    std::string name; // the table name in the sprite script
    int width = 0;
    int height = 0;
    std::vector<Layer> layers;
    // Further keys of the sprite table, each with its value written as Lua text (references to
    // pictures as markers, see referenceMarker).
    std::vector<std::pair<std::string, std::string>> spriteKeys;
    std::string script; // the sprite script that gets the table
    bool listed = true; // false: no table of its own, only reached through references
};

// A table of its own in a sprite script, its value as Lua text with reference markers.
struct ScriptTable {
    std::string name;
    std::string script;
    std::string text;
};

struct AtlasSpec {
    std::string image;   // the image resource the sprite tables name
    int padding = 2;     // transparent pixels around every picture
    int maxWidth = 2048; // rows of pictures are no wider
    std::vector<Picture> pictures;
    // The sprite scripts written, in order; the first takes the pictures that name none.
    std::vector<std::string> scripts;
    std::vector<ScriptTable> tables;
    // When set: every picture is written to a PNG of its own named after it, and there is no
    // atlas and no sprite script.
    std::vector<std::string> files;
};

// How Lua text marks a reference to a picture: {rectOf = "name"} stands for its source
// rectangle in the atlas, {spriteOf = "name"} for its whole sprite table.
enum class Reference : char { RECT = 'R', SPRITE = 'S' };
std::string referenceMarker(Reference kind, const std::string& picture);
constexpr char REFERENCE_BEGIN = '\x01';
constexpr char REFERENCE_END = '\x02';

// Runs the chunk and reads its globals; the image name defaults to stem + "_png" and the one
// sprite script to stem + "_sprites".
bool readDescription(const std::string& text, const std::string& chunkName, const std::string& stem,
                     AtlasSpec& desc, std::string& error);

} // namespace imagegen
