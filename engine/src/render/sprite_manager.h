#pragma once

#include <string>
#include <vector>

#include "core/mutex.h"
#include "core/resource.h"
#include "core/singleton.h"

namespace KX {

class LuaScript;
class Sprite;
class Texture;

// Makes and owns every sprite. Users keep the returned pointers as borrowed references and give
// the sprites back through destroySprite; whatever is left goes with the manager. Every sprite
// made by a create function is also offered to the resource scopes.
class SpriteManager : public Singleton<SpriteManager> {
public:
    SpriteManager() = default;
    ~SpriteManager() override;

    // The description table of the script (script, package).
    Sprite* createSprite(const std::string& script, const std::string& table,
                         const std::string& package);
    // The description table open in the script.
    Sprite* createSpriteFromTable(LuaScript& script);
    Sprite* createSpriteFromImage(const std::string& name, const std::string& package);
    // The caller hands one reference of the texture (may be null) over to the sprite.
    Sprite* createSpriteFromTexture(Texture* texture);
    Sprite* createSystemFontSprite();

    // A sprite that is not in the list (or null) changes nothing.
    void destroySprite(Sprite* sprite);
    void destroyAll();

    // Takes over a sprite made elsewhere (sprite copies add themselves).
    void addSprite(Sprite* sprite);

    size_t spriteCount();
    bool owns(const Sprite* sprite);

private:
    Sprite* registerNew(Sprite* sprite);

    std::vector<Sprite*> mSprites; // creation order
    // Particle effects copy and destroy sprites on loader threads and on the main thread alike.
    Mutex mMutex;
};

} // namespace KX
