#include "2d/AnimationCache.h"

#include "2d/Animation.h"

namespace cocos2d {
namespace {
AnimationCache* g_instance = nullptr;
} // namespace

AnimationCache* AnimationCache::getInstance() {
    if (!g_instance) g_instance = new AnimationCache();
    return g_instance;
}

void AnimationCache::destroyInstance() {
    // Never destroyed; emptied.
    if (g_instance) g_instance->_animations.clear();
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    _animations.insert(name, animation);
}

Animation* AnimationCache::getAnimation(const std::string& name) { return _animations.at(name); }

void AnimationCache::removeAnimation(const std::string& name) {
    if (!name.empty()) _animations.erase(name);
}

} // namespace cocos2d
