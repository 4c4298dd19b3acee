#pragma once
// A healing glow rising from where the healed unit stood; gone after 1 s.
#include <string>

#include "2d/Sprite.h"
#include "framework/services/IntrusivePtr.h"

namespace cocos2d {

class Unit;

class ShootsEffectHealing : public Sprite {
public:
    ShootsEffectHealing() = default;
    // animation: "blue" or "red" for a built-in glow; anything else none.
    static IntrusivePtr<ShootsEffectHealing> create(Unit* target, const std::string& image, const std::string& animation);
    using Sprite::init;
    bool init(Unit* target, const std::string& image, const std::string& animation);
};

} // namespace cocos2d
