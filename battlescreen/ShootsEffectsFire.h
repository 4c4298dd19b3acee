#pragma once
// Flames on a burning unit, just below it, until it stops burning or dies.
#include <string>

#include "battlescreen/ShootsEffectsElectro.h"

namespace cocos2d {

class ShootsEffectsFire : public ShootsEffectsElectro {
public:
    ShootsEffectsFire() = default;
    // Null when the target already burns under flames of its own or no longer burns.
    static IntrusivePtr<ShootsEffectsFire> create(Unit* target, const Vec2& offset, float scale,
                                                  const std::string& animatePath);
    // The built-in frames always: a described path is not used.
    void runAnimation(const std::string& path) override;
    bool isFinished() override;

protected:
    void updateOrder() override;
};

} // namespace cocos2d
