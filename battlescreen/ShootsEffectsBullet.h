#pragma once
// The splash at a hit target: eleven frames near its position, then gone.
#include "2d/Sprite.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Vec2.h"

namespace cocos2d {

class ShootsEffectsBullet : public Sprite {
public:
    ShootsEffectsBullet() = default;
    static IntrusivePtr<ShootsEffectsBullet> create(const Vec2& position);
    using Sprite::init;
    bool init(const Vec2& position);
};

} // namespace cocos2d
