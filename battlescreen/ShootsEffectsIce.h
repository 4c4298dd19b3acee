#pragma once
// One ice patch on a route around a freezing shooter. A further hit of the same shooter while
// its patches live renews their time instead of laying new ones.
#include "2d/Sprite.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Vec2.h"

namespace cocos2d {

class ShootsEffectsIce : public Sprite {
public:
    ShootsEffectsIce() = default;
    static IntrusivePtr<ShootsEffectsIce> create(const Vec2& position, float duration);
    using Sprite::init;
    bool init(const Vec2& position, float duration);
    void update(float dt) override;

    // Seconds.
    float duration = 0;
    float elapsed = 0;
};

} // namespace cocos2d
