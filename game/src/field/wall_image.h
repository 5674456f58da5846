#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math/rect.h"
#include "math/vector2.h"

namespace KX {
class Image;
class Texture;
}

class Chip;
class GameField;
class WallImageLoader;

// One entry of a level's list "WallImages".
struct WallImageSource {
    float mX = 0.0f; // "posx": the picture's top-left corner in field pixels (row 0 at 0)
    float mY = 0.0f; // "posy"
    std::string mImageName; // "imagename"
    std::string mPackage;   // "package"
};

// One wall cell's share of a wall picture.
struct WallPiece {
    std::int32_t mColumn = 0;
    std::int32_t mRow = 0;
    KX::Rect mSource; // picture pixels
};

// A picture laid over a level's wall chips while the level is read: cut along the wall cells it
// covers, each share shaped by the mask of its kind of wall, and made into one texture whose
// pieces the level reader hands to the wall chips.
class WallImage {
public:
    WallImage(float x, float y, const std::string& imageName, const std::string& package, GameField& field,
              const WallImageLoader& loader);
    // Gives back the texture's first reference; the pieces' sprites hold their own.
    ~WallImage();
    WallImage(const WallImage&) = delete;
    WallImage& operator=(const WallImage&) = delete;

    // Loads the picture, cuts and masks it and makes the texture.
    void build();
    // The alpha buffer of the picture (width x height bytes); fills mPieces and snaps
    // mPosition to the cell grid at the first wall cell.
    std::vector<std::uint8_t> cutIntoCells(KX::Image& picture);
    // 0 central, 1 top left, 2 top right, 3 bottom left, 4 bottom right; -1 for no wall centre or
    // corner. The centre wins over corners wherever they sit in the stack.
    static int maskForCell(const Chip& chip);
    // A coordinate moved to the nearest multiple of the cell size (half a cell moves down);
    // its fraction stays.
    static float snap(float coordinate, int cellSize);
    // Copies a w x h rectangle of mask values from (maskX, maskY) into the buffer at
    // (targetX, targetY); a rectangle outside either is a fatal report.
    static void copyMask(int targetX, int targetY, std::uint8_t* buffer, unsigned bufferWidth, unsigned bufferHeight,
                         int w, int h, int maskX, int maskY, KX::Image& mask);
    // Alpha times the buffer's value, colour premultiplied by the new alpha.
    static void applyMask(KX::Image& picture, const std::uint8_t* buffer);

    KX::Vector2 mPosition;
    std::string mImageName;
    std::string mPackage;
    GameField& mField;
    const WallImageLoader& mLoader;
    std::vector<WallPiece> mPieces;
    KX::Texture* mTexture = nullptr;
    std::string mTextureName;
};
