#pragma once
// A spark on an electrified unit, following it until the unit stops being electrified. The
// flames and the frozen look are built the same way.
#include <set>
#include <string>

#include "2d/Sprite.h"
#include "battlescreen/ShootsEffects.h"
#include "framework/services/IntrusivePtr.h"
#include "math/Vec2.h"

namespace cocos2d {

class Unit;

class ShootsEffectsElectro : public Sprite {
public:
    ShootsEffectsElectro() = default;
    ~ShootsEffectsElectro() override;
    // Null when the target already carries a spark or is no longer electrified.
    static IntrusivePtr<ShootsEffectsElectro> create(Unit* target, const Vec2& offset, float scale,
                                                     const std::string& animatePath);
    using Sprite::init;
    bool init(Unit* target, const Vec2& offset, const std::string& animatePath, float scale);
    void update(float dt) override;

    virtual void runAnimation(const std::string& path);
    virtual bool isFinished();

    IntrusivePtr<Unit> target;
    Vec2 offset;

protected:
    // Before the position follows the target.
    virtual void updateOrder() {}
    // The registry that lists the target while this lives (none for the frozen look).
    std::set<IntrusivePtr<Unit>, UnitAddressLess>* _registry = nullptr;
};

} // namespace cocos2d
