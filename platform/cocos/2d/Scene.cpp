/*
 * Sets up a screen's root node: the constructor fixes the anchor, and init() hands the director's
 * window size to initWithSize(), which createWithSize() calls with the caller's size.
 */
#include "2d/Scene.h"

#include "base/Director.h"

namespace cocos2d {

Scene::Scene() {
    _ignoreAnchorPointForPosition = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Scene* Scene::create() {
    auto* s = new Scene();
    return autoreleasedIf(s, s->init());
}

Scene* Scene::createWithSize(const Size& size) {
    auto* s = new Scene();
    return autoreleasedIf(s, s->initWithSize(size));
}

bool Scene::init() { return initWithSize(Director::getInstance()->getWinSize()); }

bool Scene::initWithSize(const Size& size) {
    setContentSize(size);
    return true;
}

} // namespace cocos2d
