/*
 * Shapes a picture to the wall chips it lies over and turns it into one texture. build loads the
 * picture, lets cutIntoCells collect an alpha value per pixel and a source rectangle per wall
 * cell, and applies the alphas before the texture is made. The chips must already stand in the
 * grid, because their behaviours choose the masks.
 */
#include "field/wall_image.h"

#include <atomic>
#include <cmath>
#include <memory>

#include "core/engine_assert.h"
#include "core/string_utils.h"
#include "field/chip.h"
#include "field/game_field.h"
#include "field/script_values.h"
#include "field/wall_image_loader.h"
#include "textures/png_image.h"
#include "textures/texture_manager.h"

namespace {

// Every wall picture gets a texture of its own, even when several share an image name.
std::atomic<int> gWallImagesBuilt{0};

int whole(float value)
{
    return int(truncatedInt32(value));
}

} // namespace

WallImage::WallImage(float x, float y, const std::string& imageName, const std::string& package, GameField& field,
                     const WallImageLoader& loader)
    : mPosition(x, y), mImageName(imageName), mPackage(package.empty() ? "default" : package), mField(field),
      mLoader(loader)
{
}

WallImage::~WallImage()
{
    // The texture is still null when build never ran, and the manager may already be gone at
    // shutdown.
    if (mTexture && KX::TextureManager::instance)
        KX::TextureManager::instance->releaseTexture(mTexture);
}

void WallImage::build()
{
    auto picture = std::make_unique<KX::PngImage>();
    picture->load(mImageName, mPackage);
    const std::vector<std::uint8_t> buffer = cutIntoCells(*picture);
    applyMask(*picture, buffer.data());
    mTextureName = KX::formatString("%s_%i", mImageName.c_str(), gWallImagesBuilt++);
    // release gives up the picture here, so it must be masked before this call.
    mTexture = KX::TextureManager::instance->createTexture(picture.release(), mTextureName, mPackage);
}

float WallImage::snap(float coordinate, int cellSize)
{
    if (cellSize <= 0)
        return coordinate;
    const int t = whole(coordinate);
    // With cells of 40, 95.5 has remainder 15 and becomes 80.5, while 110 has remainder 30, more
    // than half a cell, and becomes 120. Exactly half, as in 100, goes down to 80.
    const int m = t % cellSize; // with the sign of t
    return coordinate - float(m) + (m > cellSize / 2 ? float(cellSize) : 0.0f);
}

std::vector<std::uint8_t> WallImage::cutIntoCells(KX::Image& picture)
{
    const int w = picture.width();
    const int h = picture.height();
    // Starts at zero, so picture pixels that no wall cell claims end up fully transparent.
    std::vector<std::uint8_t> buffer(size_t(w) * size_t(h), 0);
    const int cs = mField.mCellSize;
    bool snapped = false;
    for (int row = 1; row <= mField.mGridHeight; ++row) {
        for (int column = 0; column < mField.mGridWidth; ++column) {
            const GameFieldCell* cell = mField.cell(column, row);
            const Chip* chip = cell ? cell->mChip : nullptr;
            const int index = chip ? maskForCell(*chip) : -1;
            if (index < 0)
                continue;
            // The cell's own square: a wall that jiggled before the level was saved still gets
            // its share of the picture where the cell is.
            const KX::Rect cellRect(float(cs * column), float(cs * row), float(cs * (column + 1)),
                                    float(cs * (row + 1)));
            // Snapped once, so every piece is measured from the same origin; a picture in a level
            // without wall cells keeps its position.
            if (!snapped) {
                mPosition = {snap(mPosition.x, cs), snap(mPosition.y, cs)};
                snapped = true;
            }
            const float x = mPosition.x;
            const float y = mPosition.y;
            const KX::Rect pictureRect(x, y, x + float(w), y + float(h));
            if (pictureRect.mLeft > cellRect.mRight || pictureRect.mRight < cellRect.mLeft ||
                pictureRect.mTop > cellRect.mBottom || pictureRect.mBottom < cellRect.mTop)
                continue;
            const KX::Rect o = KX::Rect::overlap(cellRect, pictureRect);
            // Target values count from the picture's corner. With cells of 40 and a picture 100
            // wide at x = 80, column 3 gives targetX 40 and width 40, while column 4 gives targetX
            // 80 and only the remaining width of 20.
            const int targetX = whole(o.mLeft - x);
            const int targetY = whole(o.mTop - y);
            const int sizeW = whole(o.mRight - o.mLeft);
            const int sizeH = whole(o.mBottom - o.mTop);
            // Edges that only touch give no pixels; drawn, such a piece would smear one texel
            // row over the cell.
            if (sizeW <= 0 || sizeH <= 0)
                continue;
            // Where the picture begins inside the cell, the mask is read from that same distance
            // in; otherwise it is read from its own edge.
            const int maskX = o.mLeft - cellRect.mLeft > 0.0f ? whole(o.mLeft - cellRect.mLeft) : 0;
            const int maskY = o.mTop - cellRect.mTop > 0.0f ? whole(o.mTop - cellRect.mTop) : 0;
            copyMask(targetX, targetY, buffer.data(), unsigned(w), unsigned(h), sizeW, sizeH, maskX, maskY,
                     *mLoader.mMasks.at(index));
            mPieces.push_back({column, row,
                               KX::Rect(float(targetX), float(targetY), float(targetX + sizeW), float(targetY + sizeH))});
        }
    }
    return buffer;
}

int WallImage::maskForCell(const Chip& chip)
{
    // The position in this list is the key into the loader's mMasks, so the order must match
    // WallImageLoader::MaskIndex.
    static const BehaviorType ORDER[] = {BT_WALL_CENTER, BT_WALL_TOP_LEFT, BT_WALL_TOP_RIGHT, BT_WALL_BOTTOM_LEFT,
                                         BT_WALL_BOTTOM_RIGHT};
    for (int i = 0; i < 5; ++i)
        if (chip.mBehaviors.has(ORDER[i]))
            return i;
    return -1;
}

void WallImage::copyMask(int targetX, int targetY, std::uint8_t* buffer, unsigned bufferWidth, unsigned bufferHeight,
                         int w, int h, int maskX, int maskY, KX::Image& mask)
{
    // The sums are made in 64 bits, so a huge offset cannot overflow and slip past the comparison.
    if (targetX < 0 || targetY < 0 || w < 0 || h < 0 || std::int64_t(targetX) + w > std::int64_t(bufferWidth) ||
        std::int64_t(targetY) + h > std::int64_t(bufferHeight))
        KX_FATAL("Bad wall image position/coord/offset specified.");
    // Checked too: a mask smaller than its share would be read past its end.
    if (maskX < 0 || maskY < 0 || std::int64_t(maskX) + w > mask.width() || std::int64_t(maskY) + h > mask.height())
        KX_FATAL("Wall alpha mask smaller than the cell it shapes.");
    const std::uint8_t* pixels = mask.data();
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            // The mask has four bytes per pixel and rows that are pitch bytes apart; the buffer
            // has one byte per pixel and rows packed without gaps.
            const size_t from = size_t(maskY + j) * size_t(mask.pitch()) + size_t(maskX + i) * 4;
            buffer[size_t(targetX + i) + size_t(bufferWidth) * size_t(targetY + j)] = pixels[from];
        }
    }
}

void WallImage::applyMask(KX::Image& picture, const std::uint8_t* buffer)
{
    std::uint8_t* pixels = picture.data();
    const int w = picture.width();
    for (int y = 0; y < picture.height(); ++y) {
        std::uint8_t* row = pixels + size_t(y) * size_t(picture.pitch());
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = row + size_t(x) * 4;
            // Alpha 200 under a mask value of 128 becomes 200 * 128 / 255 = 100, and a colour byte
            // of 255 then becomes 100 as well. A mask value of 0 clears all four bytes.
            const unsigned alpha = unsigned(p[3]) * buffer[size_t(y) * size_t(w) + size_t(x)] / 255;
            for (int c = 0; c < 3; ++c)
                p[c] = std::uint8_t(unsigned(p[c]) * alpha / 255);
            p[3] = std::uint8_t(alpha);
        }
    }
}
