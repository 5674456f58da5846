/*
 * Keeps one mutex-guarded list of sprite pointers and deletes a sprite only after taking it off
 * that list. The create functions fill a new sprite first, then registerNew lists it and wraps it
 * in a resource for the scope stack, if there is one. A released resource comes back through
 * destroySprite, so both ways of giving up a sprite meet in the same lookup.
 */
#include "render/sprite_manager.h"

#include <algorithm>

#include "core/resource_scope_stack.h"
#include "render/sprite.h"

namespace KX {

template <>
void CustomResource<Sprite>::release()
{
    if (SpriteManager::instance)
        SpriteManager::instance->destroySprite(mObject);
}

SpriteManager::~SpriteManager()
{
    destroyAll();
}

Sprite* SpriteManager::registerNew(Sprite* sprite)
{
    // Listing comes first, because releasing the resource deletes the sprite only if destroySprite
    // finds it in the list.
    addSprite(sprite);
    auto* resource = new CustomResource<Sprite>(sprite);
    if (ResourceScopeStack::instance)
        ResourceScopeStack::instance->registerResource(resource);
    else
        delete resource;
    return sprite;
}

Sprite* SpriteManager::createSprite(const std::string& script, const std::string& table,
                                    const std::string& package)
{
    auto* sprite = new Sprite();
    sprite->load(script, table, package);
    return registerNew(sprite);
}

Sprite* SpriteManager::createSpriteFromTable(LuaScript& script)
{
    auto* sprite = new Sprite();
    sprite->loadFromTable(script);
    return registerNew(sprite);
}

Sprite* SpriteManager::createSpriteFromImage(const std::string& name, const std::string& package)
{
    auto* sprite = new Sprite();
    sprite->initFromImage(name, package);
    return registerNew(sprite);
}

Sprite* SpriteManager::createSpriteFromTexture(Texture* texture)
{
    auto* sprite = new Sprite();
    sprite->initFromTexture(texture);
    return registerNew(sprite);
}

Sprite* SpriteManager::createSystemFontSprite()
{
    return createSpriteFromImage("font2_image", "default");
}

void SpriteManager::addSprite(Sprite* sprite)
{
    if (!sprite)
        return;
    MutexLock lock(mMutex);
    mSprites.push_back(sprite);
}

void SpriteManager::destroySprite(Sprite* sprite)
{
    if (!sprite)
        return;
    {
        MutexLock lock(mMutex);
        // Only addresses are compared, so the sprite itself is not read. If two threads pass the
        // same pointer, one erases it and the other returns here.
        const auto it = std::find(mSprites.begin(), mSprites.end(), sprite);
        if (it == mSprites.end())
            return;
        mSprites.erase(it);
    }
    delete sprite;
}

void SpriteManager::destroyAll()
{
    std::vector<Sprite*> sprites;
    {
        MutexLock lock(mMutex);
        // The swap empties the list at once, so a destroySprite call made during the deletions
        // below finds no entry and nothing is deleted twice.
        sprites.swap(mSprites);
    }
    for (Sprite* sprite : sprites)
        delete sprite;
}

size_t SpriteManager::spriteCount()
{
    MutexLock lock(mMutex);
    return mSprites.size();
}

bool SpriteManager::owns(const Sprite* sprite)
{
    MutexLock lock(mMutex);
    return std::find(mSprites.begin(), mSprites.end(), sprite) != mSprites.end();
}

} // namespace KX
