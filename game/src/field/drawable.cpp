/*
 * Builds a drawable from its kind name. The sprite kinds read a table of a cached script, which
 * has to be closed again on the way out because later callers share that script.
 */
#include "field/drawable.h"

#include "animation/animation.h"
#include "core/engine_assert.h"
#include "field/particle_fx_drawable.h"
#include "field/script_cache.h"
#include "field/sprite_drawable.h"
#include "render/sprite.h"
#include "render/sprite_manager.h"
#include "script/lua_script.h"

namespace {

KX::Sprite* spriteFromTable(KX::LuaScript& script)
{
    return KX::SpriteManager::instance->createSpriteFromTable(script);
}

} // namespace

std::unique_ptr<Drawable> createDrawable(const std::string& kind, int layer, const std::string& script,
                                         const std::string& table, ScriptCache& scripts)
{
    if (kind == "Sprite") {
        KX::LuaScript& sprites = scripts.get(script);
        if (!sprites.openTable(table))
            KX_FATAL("");
        KX::Sprite* sprite = spriteFromTable(sprites);
        sprites.closeTable();
        return std::make_unique<SpriteDrawable>(sprite, layer);
    }
    if (kind == "AnimSprite") {
        KX::LuaScript& sprites = scripts.get(script);
        if (!sprites.openTable(table))
            KX_FATAL("");
        KX::Sprite* sprite = spriteFromTable(sprites);
        auto animation = std::make_unique<KX::Animation>();
        // The sprite is bound before the animation loads its keys, and the table stays open until
        // both have read it.
        sprite->bindToAnimation(*animation);
        // The animation is described inside the sprite's own table.
        animation->loadTable(sprites);
        sprites.closeTable();
        return std::make_unique<AnimSpriteDrawable>(sprite, std::move(animation), layer);
    }
    // Here the script argument names the effect; the table and the cache are not used.
    if (kind == "ParticleFX")
        return std::make_unique<ParticleFXDrawable>(script, layer);
    return nullptr;
}
