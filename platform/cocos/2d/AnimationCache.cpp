/*
 * Keeps animations under their names in one shared map that callers reach through getInstance.
 */
#include "2d/AnimationCache.h"

#include "2d/Animation.h"

namespace cocos2d {
namespace {
} // namespace

AnimationCache* AnimationCache::getInstance() { return platform::EngineSingleton<AnimationCache>::instance(); }

// The cache object survives, so pointers from getInstance stay valid. Asking for the existing
// instance avoids creating a cache merely to empty it.
void AnimationCache::destroyInstance() {
    // Never destroyed; emptied.
    if (auto* cache = platform::EngineSingleton<AnimationCache>::existing()) cache->_animations.clear();
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    _animations.insert(name, animation);
}

Animation* AnimationCache::getAnimation(const std::string& name) { return _animations.at(name); }

void AnimationCache::removeAnimation(const std::string& name) {
    // An empty name leaves the map as it is.
    if (!name.empty()) _animations.erase(name);
}

} // namespace cocos2d
