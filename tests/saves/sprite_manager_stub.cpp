// For programs built from the save code alone: they load no achievement script, so no
// achievement holds a sprite to give back. (The destructor brings the class's type
// information, which the sanitizers' checks of member calls refer to.)
#include "render/sprite_manager.h"

namespace KX {

SpriteManager::~SpriteManager() = default;

void SpriteManager::destroySprite(Sprite*)
{
}

} // namespace KX
