/*
 * Lays out pictures on one sheet, draws them into its pixels and writes the Lua sprite tables that
 * say where they ended up. pack chooses the places, and buildAtlas copies what renderPicture draws
 * to them. spriteScript needs that finished Atlas, because the rectangles it writes come from the
 * placements. Pictures and placements share one index, the order of the description, through all
 * steps.
 */
#include "atlas.h"


#include <algorithm>
#include <cstring>
#include <map>
#include <numeric>

namespace imagegen {

// Blocks are laid out first and the padding is added to their corner afterwards. With padding 2, a
// first picture of 10 by 8 takes the block 0..12 by 0..10, is placed at (2, 2) and makes the sheet
// 14 by 12. A block to its right starts at 12, so that picture starts at 14, two pixels after the
// first one ends.
std::vector<Placement> pack(const std::vector<Picture>& pictures, int padding, int maxWidth, int& width,
                            int& height)
{
    std::vector<size_t> order(pictures.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Stable, so pictures of equal height keep the description's order and the same input gives
    // the same layout.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return pictures[a].height > pictures[b].height; });
    // The skyline: from each x on, the lowest free y up to the next entry's x. A picture takes a
    // block of its size plus the padding right of and below it.
    std::map<int, int> skyline{{0, 0}};
    // The largest top over [left, right), which is where a block laid there has to start. The key
    // 0 is never lost, so upper_bound(left) has an entry before it for any left from 0 up.
    const auto topOver = [&](int left, int right) {
        auto it = std::prev(skyline.upper_bound(left));
        int top = 0;
        for (; it != skyline.end() && it->first < right; ++it)
            top = std::max(top, it->second);
        return top;
    };
    std::vector<Placement> placements(pictures.size());
    width = 0;
    height = 0;
    for (size_t index : order) {
        const Picture& picture = pictures[index];
        const int blockWidth = picture.width + padding;
        // Lowest, then leftmost; a picture wider than the limit starts at the left edge.
        int bestX = 0, bestY = topOver(0, blockWidth);
        for (const auto& [x, top] : skyline) {
            // The keys ascend, so once one x is too far right all later ones are too.
            if (x + blockWidth + padding > maxWidth)
                break;
            const int y = topOver(x, x + blockWidth);
            if (y < bestY) {
                bestX = x;
                bestY = y;
            }
        }
        const int right = bestX + blockWidth;
        const int bottom = bestY + picture.height + padding;
        // Read before the entries under the block are erased. From the single entry 0:0, a block
        // 0..12 with bottom 10 gives 0:10 and 12:0; without the second entry everything right of
        // 12 would count as filled down to 10.
        const int after = std::prev(skyline.upper_bound(right))->second;
        skyline.erase(skyline.lower_bound(bestX), skyline.lower_bound(right));
        skyline[bestX] = bottom;
        if (!skyline.count(right))
            skyline[right] = after;
        placements[index] = Placement{bestX + padding, bestY + padding};
        width = std::max(width, right + padding);
        height = std::max(height, bottom + padding);
    }
    return placements;
}

std::vector<uint8_t> renderPicture(const Picture& picture)
{
    Canvas canvas(picture.width, picture.height);
    for (const Layer& layer : picture.layers) {
        // Noise and normals have no outline: Layer::shape returns null for them, so they are dealt
        // with before the shape is dereferenced below.
        if (layer.kind == Layer::NOISE) {
            canvas.noise(layer.scale, layer.amount, layer.seed, layer.octaves, layer.wrap, layer.alpha);
            continue;
        }
        if (layer.kind == Layer::NORMALS) {
            canvas.normals(layer.strength);
            continue;
        }
        const std::unique_ptr<Shape> shape = layer.shape();
        const std::unique_ptr<Shape> clip = layer.clip ? layer.clip->shape() : nullptr;
        if (layer.shadow)
            canvas.shadow(*shape, *layer.shadow, clip.get());
        if (layer.fill)
            canvas.fill(*shape, *layer.fill, clip.get());
        if (layer.stroke)
            canvas.stroke(*shape, *layer.stroke, layer.width, clip.get());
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
        // Row by row, since a row of the atlas is usually longer than one of the picture. The
        // offsets are computed in size_t so that a large sheet does not overflow int.
        for (int row = 0; row < picture.height; ++row)
            std::memcpy(&atlas.rgba[(size_t(at.y + row) * size_t(atlas.width) + size_t(at.x)) * 4],
                        &pixels[size_t(row) * size_t(picture.width) * 4], size_t(picture.width) * 4);
    }
    return atlas;
}

namespace {

// Deep enough for a sprite table that lists others; a picture that refers to itself stops here.
constexpr int MAX_REFERENCE_DEPTH = 4;

// Right and bottom are the edges just past the picture: 10 by 8 at (2, 2) gives {2, 2, 12, 10}.
std::string rectText(const Picture& picture, const Placement& at)
{
    return "{" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.x + picture.width) +
           ", " + std::to_string(at.y + picture.height) + "}";
}

// Turns pictures into Lua text. fields and resolve call each other, since a sprite reference
// expands to the other picture's fields, whose values may hold references again. The spec and the
// atlas are held by reference and must outlive the writer.
class ScriptWriter {
public:
    ScriptWriter(const AtlasSpec& desc, const Atlas& atlas) : mDesc(desc), mAtlas(atlas) {}

    // The keys of a picture's sprite table with their values, references resolved.
    std::vector<std::pair<std::string, std::string>> fields(size_t index, int depth)
    {
        const Picture& picture = mDesc.pictures[index];
        std::vector<std::pair<std::string, std::string>> out;
        out.emplace_back("Image0", "\"" + mDesc.image + "\"");
        out.emplace_back("SrcRect0", rectText(picture, mAtlas.placements[index]));
        bool sized = false;
        for (const auto& [key, text] : picture.spriteKeys) {
            out.emplace_back(key, resolve(text, depth));
            sized = sized || key == "Size";
        }
        if (!sized)
            out.emplace_back("Size", "{" + std::to_string(picture.width) + ", " + std::to_string(picture.height) + "}");
        return out;
    }

    // Copies the text and replaces the markers made by referenceMarker. For a marker that starts
    // at 5 with the name orb, the kind is at 6, the name at 7 to 9 and the end at 10, so substr
    // takes 10 - 5 - 2 = 3 characters.
    std::string resolve(const std::string& text, int depth)
    {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != REFERENCE_BEGIN) {
                out += text[i];
                continue;
            }
            const size_t end = text.find(REFERENCE_END, i);
            const Reference kind = Reference(text[i + 1]);
            const std::string name = text.substr(i + 2, end - i - 2);
            i = end;
            const size_t index = indexOf(name);
            // A failure only sets the flag and drops the marker; spriteScript then returns an
            // empty string in place of the text. A picture that holds its own sprite is expanded
            // at depths 0 to 3 and fails at 4.
            if (index >= mDesc.pictures.size() || depth >= MAX_REFERENCE_DEPTH) {
                mFailed = true;
                continue;
            }
            if (kind == Reference::RECT) {
                out += rectText(mDesc.pictures[index], mAtlas.placements[index]);
                continue;
            }
            out += '{';
            bool first = true;
            for (const auto& [key, value] : fields(index, depth + 1)) {
                out += (first ? "" : ", ") + key + " = " + value;
                first = false;
            }
            out += '}';
        }
        return out;
    }

    size_t indexOf(const std::string& name) const
    {
        for (size_t i = 0; i < mDesc.pictures.size(); ++i)
            if (mDesc.pictures[i].name == name)
                return i;
        return mDesc.pictures.size();
    }

    bool failed() const { return mFailed; }

private:
    const AtlasSpec& mDesc;
    const Atlas& mAtlas;
    bool mFailed = false;
};

} // namespace

std::string spriteScript(const AtlasSpec& desc, const Atlas& atlas, const std::string& source,
                         const std::string& script)
{
    const std::string& name = script.empty() ? desc.scripts.front() : script;
    ScriptWriter writer(desc, atlas);
    std::string out = "-- Written by imagegen from " + source + "; edit that file, not this one.\n";
    out += "-- The sprite tables of the atlas \"" + desc.image + "\".\n";
    for (size_t i = 0; i < desc.pictures.size(); ++i) {
        const Picture& picture = desc.pictures[i];
        // A picture without a script name belongs to the first script.
        if (!picture.listed || (picture.script.empty() ? desc.scripts.front() : picture.script) != name)
            continue;
        out += picture.name + " = {\n";
        for (const auto& [key, text] : writer.fields(i, 0))
            out += "    " + key + " = " + text + ",\n";
        out += "}\n";
    }
    for (const ScriptTable& table : desc.tables)
        if (table.script == name)
            out += table.name + " = " + writer.resolve(table.text, 0) + "\n";
    return writer.failed() ? std::string() : out;
}

} // namespace imagegen
