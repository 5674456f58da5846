/*
 * Draws a sprite with the widget's tint, clipping and place. These are written into the sprite for
 * the draw, and the colours and position are put back afterwards, so the sprite's own values stay
 * the base for the next frame. A sprite given at construction is destroyed with the widget; one
 * from setSprite is not.
 */
#include "ui/ui_sprite.h"

#include <vector>

#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "script/lua_script.h"

namespace KX {

UISprite::UISprite(UIWidget* parent, const std::string& name, Sprite* sprite)
    : UIWidget(name, parent), mSprite(sprite)
{
    // The widget takes its size from the picture here; setSprite leaves that size as it is.
    if (mSprite)
        mSize = mSprite->mSize;
}

UISprite::~UISprite()
{
    if (mOwnsSprite && mSprite)
        SpriteManager::instance->destroySprite(mSprite);
}

UIWidget* UISprite::create(LuaScript& script, const std::string& name, UIWidget* parent)
{
    std::string image, table, package;
    script.getString("imagename", &image);
    script.getString("tablename", &table);
    if (!script.getString("package", &package))
        package = "default";
    Sprite* sprite = nullptr;
    if (!image.empty() && !table.empty())
        sprite = SpriteManager::instance->createSprite(image, table, package);
    return new UISprite(parent, name, sprite);
}

void UISprite::draw()
{
    if (!mSprite)
        return;
    Sprite& sprite = *mSprite;

    // The tint goes into the vertex colours for this draw only: left there, it would be the
    // base of the next frame's tint and a non-white colour would darken to black.
    std::vector<Color> saved;
    saved.reserve(sprite.mVertexColors.size());
    for (const Color* color : sprite.mVertexColors)
        saved.push_back(*color);
    if (!saved.empty()) {
        // The first vertex colour stands for the whole picture. Its alpha is not used: a widget
        // alpha of 255 at transparency 0.5 gives 0.5 whatever the vertex holds.
        const Color base = saved.front();
        const Color tint(float(base.red()) / 255.0f * (float(mColor.red()) / 255.0f),
                         float(base.green()) / 255.0f * (float(mColor.green()) / 255.0f),
                         float(base.blue()) / 255.0f * (float(mColor.blue()) / 255.0f),
                         float(mColor.alpha()) / 255.0f * mTransparency);
        sprite.setColor(tint);
    }

    if (sprite.mClipEnabled != mClipping) {
        sprite.mClipEnabled = mClipping;
        sprite.markDirty();
    }
    if (mClipping)
        sprite.mClipRect = mClipRect;

    // The absolute place is set for this draw only; left in the sprite, it would be taken for the
    // offset next time and the picture would drift.
    const Vector2 offset = sprite.mPosition;
    sprite.setPosition(absolutePosition() + offset);
    sprite.draw();
    sprite.setPosition(offset);

    for (size_t i = 0; i < saved.size(); ++i)
        *sprite.mVertexColors[i] = saved[i];
}

void UISprite::setSprite(Sprite* sprite)
{
    // Setting the sprite it has already must not destroy it.
    if (sprite == mSprite)
        return;
    if (mOwnsSprite && mSprite && sprite)
        SpriteManager::instance->destroySprite(mSprite);
    mSprite = sprite;
    mOwnsSprite = false;
}

} // namespace KX
