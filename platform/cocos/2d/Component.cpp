/*
 * Builds a plain component, initialised and already autoreleased for the caller.
 */
#include "2d/Component.h"

namespace cocos2d {

Component* Component::create() {
    auto* c = new Component();
    c->init();
    c->autorelease();
    return c;
}

} // namespace cocos2d
