#include "atlas.h"


#include <algorithm>
#include <cstring>
#include <numeric>

namespace imagegen {

std::vector<Placement> pack(const std::vector<Picture>& pictures, int padding, int maxWidth, int& width,
                            int& height)
{
    std::vector<size_t> order(pictures.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return pictures[a].height > pictures[b].height; });
    std::vector<Placement> placements(pictures.size());
    int x = padding, y = padding, rowHeight = 0;
    width = 0;
    for (size_t index : order) {
        const Picture& picture = pictures[index];
        if (x > padding && x + picture.width + padding > maxWidth) {
            y += rowHeight + padding;
            x = padding;
            rowHeight = 0;
        }
        placements[index] = Placement{x, y};
        x += picture.width + padding;
        rowHeight = std::max(rowHeight, picture.height);
        width = std::max(width, x);
    }
    height = y + rowHeight + padding;
    return placements;
}

std::vector<uint8_t> renderPicture(const Picture& picture)
{
    Canvas canvas(picture.width, picture.height);
    for (const Layer& layer : picture.layers) {
        if (layer.kind == Layer::NOISE) {
            canvas.noise(layer.scale, layer.amount, layer.seed, layer.octaves);
            continue;
        }
        const std::unique_ptr<Shape> shape = layer.shape();
        if (layer.shadow)
            canvas.shadow(*shape, *layer.shadow);
        if (layer.fill)
            canvas.fill(*shape, *layer.fill);
        if (layer.stroke)
            canvas.stroke(*shape, *layer.stroke, layer.width);
    }
    return canvas.resolve();
}

Atlas buildAtlas(const AtlasSpec& desc)
{
    Atlas atlas;
    atlas.placements = pack(desc.pictures, desc.padding, desc.maxWidth, atlas.width, atlas.height);
    atlas.rgba.assign(size_t(atlas.width) * size_t(atlas.height) * 4, 0);
    for (size_t i = 0; i < desc.pictures.size(); ++i) {
        const Picture& picture = desc.pictures[i];
        const std::vector<uint8_t> pixels = renderPicture(picture);
        const Placement& at = atlas.placements[i];
        for (int row = 0; row < picture.height; ++row)
            std::memcpy(&atlas.rgba[(size_t(at.y + row) * size_t(atlas.width) + size_t(at.x)) * 4],
                        &pixels[size_t(row) * size_t(picture.width) * 4], size_t(picture.width) * 4);
    }
    return atlas;
}

std::string spriteScript(const AtlasSpec& desc, const Atlas& atlas, const std::string& source)
{
    std::string out = "-- Written by imagegen from " + source + "; edit that file, not this one.\n";
    out += "-- The sprite tables of the atlas \"" + desc.image + "\".\n";
    for (size_t i = 0; i < desc.pictures.size(); ++i) {
        const Picture& picture = desc.pictures[i];
        const Placement& at = atlas.placements[i];
        out += picture.name + " = {\n";
        out += "    Image0 = \"" + desc.image + "\",\n";
        out += "    SrcRect0 = {" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
               std::to_string(at.x + picture.width) + ", " + std::to_string(at.y + picture.height) + "},\n";
        bool sized = false;
        for (const auto& [key, text] : picture.spriteKeys) {
            out += "    " + key + " = " + text + ",\n";
            sized = sized || key == "Size";
        }
        if (!sized)
            out += "    Size = {" + std::to_string(picture.width) + ", " + std::to_string(picture.height) + "},\n";
        out += "}\n";
    }
    return out;
}

} // namespace imagegen
