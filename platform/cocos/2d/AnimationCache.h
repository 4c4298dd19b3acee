/*
 * Declares the shared store from which animations are fetched by name after being added once.
 */
#pragma once
#include <string>

#include "base/Map.h"
#include "base/Ref.h"
#include "base/EngineSingleton.h"

namespace cocos2d {

class Animation;

// Animations by name.
class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    void addAnimation(Animation* animation, const std::string& name);
    Animation* getAnimation(const std::string& name);
    void removeAnimation(const std::string& name);

private:
    // The constructor is private, so the singleton holder needs friendship to build the one
    // instance.
    friend class platform::EngineSingleton<AnimationCache>;
    AnimationCache() = default;
    Map<std::string, Animation*> _animations;
};

} // namespace cocos2d
