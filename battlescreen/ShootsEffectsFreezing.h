#pragma once
// The frozen look of a slowed unit: above it, optionally hiding its own skin, until the slow
// ends. Every hit makes one; they stack.
#include "battlescreen/ShootsEffectsElectro.h"

namespace cocos2d {

class ShootsEffectsFreezing : public ShootsEffectsElectro {
public:
    ShootsEffectsFreezing() = default;
    ~ShootsEffectsFreezing() override;
    // Null when the target is not slowed.
    static IntrusivePtr<ShootsEffectsFreezing> create(Unit* target, const Vec2& offset, const Vec2& anchor, float scale,
                                                      bool hideUnit, int zOffset);
    bool isFinished() override;

    int zOffset = 0;

protected:
    void updateOrder() override;
};

} // namespace cocos2d
