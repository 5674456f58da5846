// Wall pictures: cut over the wall chips of a level and handed to their wall behaviours.
#include <memory>

#include "field/chip.h"
#include "field/game_field.h"
#include "field/script_values.h"
#include "field/sprite_drawable.h"
#include "field/wall_image_loader.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "script/lua_script.h"
#include "textures/texture_manager.h"

namespace {

// The layer of the picture's pieces: over the wall's own stone, under ice and chains.
constexpr int WALL_PICTURE_LAYER = 2;

} // namespace

void GameField::readWallImages(KX::LuaScript& script)
{
    mWallImageSources.clear();
    if (script.openTable("WallImages")) {
        for (KX::LuaTableIterator entry(script); entry; entry.next()) {
            if (!script.openCurrentTable())
                continue;
            WallImageSource source;
            readOptional(script, "posx", &source.mX);
            readOptional(script, "posy", &source.mY);
            readOptional(script, "imagename", &source.mImageName);
            readOptional(script, "package", &source.mPackage);
            script.closeTable();
            mWallImageSources.push_back(std::move(source));
        }
        script.closeTable();
    }
    applyWallImages();
}

void GameField::applyWallImages()
{
    if (mWallImageSources.empty())
        return;
    mWallImageLoader->checkMasks(mCellSize);
    for (const WallImageSource& source : mWallImageSources)
        mWallImages.push_back(std::make_unique<WallImage>(source.mX, source.mY, source.mImageName, source.mPackage,
                                                          *this, *mWallImageLoader));
    for (const auto& image : mWallImages)
        image->build();
    for (const auto& image : mWallImages)
        for (const WallPiece& piece : image->mPieces)
            attachWallPiece(*image, piece);
    deleteWallImages();
}

void GameField::attachWallPiece(const WallImage& image, const WallPiece& piece)
{
    const GameFieldCell* target = cell(piece.mColumn, piece.mRow);
    if (!target || !target->mChip)
        return;
    Behavior* wall = nullptr;
    for (const BehaviorType type :
         {BT_WALL_CENTER, BT_WALL_TOP_LEFT, BT_WALL_TOP_RIGHT, BT_WALL_BOTTOM_LEFT, BT_WALL_BOTTOM_RIGHT}) {
        wall = target->mChip->mBehaviors.find(type);
        if (wall)
            break;
    }
    if (!wall)
        return;
    // The sprite takes a reference of its own; the picture's first one goes with the WallImage.
    KX::Texture* texture = KX::TextureManager::instance->getTexture(image.mTextureName, image.mPackage);
    KX::Sprite* sprite = KX::SpriteManager::instance->createSpriteFromTexture(texture);
    sprite->setSrcRect(0, piece.mSource, true);
    // A piece where the picture ends inside its cell covers only that part of the cell.
    sprite->setSize({piece.mSource.width(), piece.mSource.height()});
    auto drawable = std::make_unique<SpriteDrawable>(sprite, WALL_PICTURE_LAYER);
    if (!wall->mHotspotDrawables.empty())
        wall->mHotspotDrawables.add(drawable->clone());
    wall->mOnIdleDrawables.add(std::move(drawable));
}

void GameField::deleteWallImages()
{
    mWallImages.clear();
}
