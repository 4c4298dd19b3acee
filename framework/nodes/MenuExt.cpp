/*
 * Sends init to Menu, as both bases declare one.
 */
#include "framework/nodes/MenuExt.h"

namespace cocos2d {

IntrusivePtr<MenuExt> MenuExt::create() { return make<MenuExt>(); }

bool MenuExt::init() { return Menu::init(); }

} // namespace cocos2d
