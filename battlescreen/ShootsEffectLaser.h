#pragma once
// A laser beam from the shooter to the target, fading in and out within 0.2 s. The beam does not
// follow units that move meanwhile.
#include "2d/Sprite.h"
#include "base/Types.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Vec2.h"

namespace cocos2d {

class Unit;

class ShootsEffectLaser : public Sprite {
public:
    ShootsEffectLaser() = default;
    static IntrusivePtr<ShootsEffectLaser> create(Unit* shooter, Unit* target, const Vec2& offset, float width,
                                                  const Color3B& color);
    using Sprite::init;
    bool init(Unit* shooter, Unit* target, const Vec2& offset, float width, const Color3B& color);
};

} // namespace cocos2d
