/*
 * Loads one alpha mask for each kind of wall, as the script's tables name them, and can check them
 * against a cell size. WallImage later picks a mask by the same index and reads it pixel by pixel.
 */
#include "field/wall_image_loader.h"

#include <string>

#include "core/engine_assert.h"
#include "core/string_utils.h"
#include "field/script_values.h"
#include "script/lua_script.h"
#include "textures/png_image.h"

namespace {

// Ordered as MaskIndex: the position of a name is the key its mask gets in mMasks.
const char* const MASK_TABLES[WallImageLoader::MASK_COUNT] = {"central", "top_left", "top_right", "bottom_left",
                                                              "bottom_right"};

} // namespace

WallImageLoader::WallImageLoader()
{
    KX::LuaScript script;
    if (!script.load("wallmask_lua", "default") || !script.openTable("config"))
        KX_FATAL("Failed to load wall alpha masks");
    for (std::int32_t index = 0; index < MASK_COUNT; ++index) {
        std::string image;
        std::string package;
        // closeTable belongs to a successful open only; without the table both names stay empty
        // and the package falls back to "default".
        if (script.openTable(MASK_TABLES[index])) {
            readOptional(script, "image", &image);
            readOptional(script, "package", &package);
            script.closeTable();
        }
        auto mask = std::make_unique<KX::PngImage>();
        mask->load(image, package.empty() ? "default" : package);
        mMasks[index] = std::move(mask);
    }
    script.closeTable();
}

WallImageLoader::~WallImageLoader() = default;

void WallImageLoader::checkMasks(int cellSize) const
{
    for (const auto& [index, mask] : mMasks) {
        // A mask of exactly the cell size passes, since a cell fully inside the picture uses
        // cellSize pixels each way.
        if (mask->width() < cellSize || mask->height() < cellSize)
            KX_FATAL(KX::formatString("Wall alpha mask '%s' is %i x %i pixels, smaller than a cell of %i",
                                      MASK_TABLES[index], mask->width(), mask->height(), cellSize)
                         .c_str());
    }
}
