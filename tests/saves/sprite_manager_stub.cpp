// For programs built from the save code alone: they load no achievement script, so no
// achievement holds a sprite to give back.
#include "render/sprite_manager.h"

namespace KX {

void SpriteManager::destroySprite(Sprite*)
{
}

} // namespace KX
