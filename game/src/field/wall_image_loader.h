#pragma once

#include <cstdint>
#include <map>
#include <memory>

namespace KX {
class Image;
}

// The five alpha masks that shape a wall picture over each kind of wall chip, from the script
// "wallmask_lua"; one per field, serving all of its levels.
class WallImageLoader {
public:
    enum MaskIndex : std::int32_t {
        MASK_CENTRAL = 0,
        MASK_TOP_LEFT = 1,
        MASK_TOP_RIGHT = 2,
        MASK_BOTTOM_LEFT = 3,
        MASK_BOTTOM_RIGHT = 4,
        MASK_COUNT = 5,
    };

    // Loads the table "config" of "wallmask_lua" and the picture each of its five tables names;
    // a script that does not load or lacks "config", and a picture that is missing, are fatal
    // reports.
    WallImageLoader();
    ~WallImageLoader();
    WallImageLoader(const WallImageLoader&) = delete;
    WallImageLoader& operator=(const WallImageLoader&) = delete;

    // A mask is laid one pixel per picture pixel from a cell's corner, so one smaller than a
    // cell is a fatal data report.
    void checkMasks(int cellSize) const;

    // Index to picture; only the first byte (red) of each pixel counts.
    std::map<std::int32_t, std::unique_ptr<KX::Image>> mMasks;
};
