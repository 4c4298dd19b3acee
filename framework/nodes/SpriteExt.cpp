/*
 * Makes the sprite with no image of its own at first.
 */
#include "framework/nodes/SpriteExt.h"

namespace cocos2d {

IntrusivePtr<SpriteExt> SpriteExt::create() { return make<SpriteExt>(); }

bool SpriteExt::init() { return Sprite::init(); }

} // namespace cocos2d
