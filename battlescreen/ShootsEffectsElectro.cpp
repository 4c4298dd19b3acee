/*
 * Keeps a looping spark on a unit and serves as the base for other effects that follow one. create
 * refuses a unit already in the registry, init refuses one whose condition has ended, and update
 * polls isFinished until the node removes itself. The destructor, not the removal, strikes the
 * unit off the registry, so a reference kept elsewhere still blocks a new spark.
 */
#include "battlescreen/ShootsEffectsElectro.h"

#include <vector>

#include "2d/ActionInterval.h"
#include "2d/Animate.h"
#include "battle/units/Unit.h"
#include "battlescreen/ShootsEffects.h"
#include "battlescreen/ShootsEffectsLighting.h"
#include "framework/loader/ImageLookup.h"
#include "framework/nodes/FrameAnimation.h"

namespace cocos2d {

ShootsEffectsElectro::~ShootsEffectsElectro() {
    // _registry stays null for a frozen look and after a refused init, so neither strikes anything
    // off.
    if (_registry && target) _registry->erase(target);
}

IntrusivePtr<ShootsEffectsElectro> ShootsEffectsElectro::create(Unit* target, const Vec2& offset, float scale,
                                                                const std::string& animatePath) {
    if (!target || electroTargets().count(IntrusivePtr<Unit>(target))) return IntrusivePtr<ShootsEffectsElectro>();
    IntrusivePtr<ShootsEffectsElectro> spark = make<ShootsEffectsElectro>(target, offset, animatePath, scale);
    if (spark) {
        spark->_registry = &electroTargets();
        electroTargets().insert(spark->target);
    }
    return spark;
}

bool ShootsEffectsElectro::init(Unit* unit, const Vec2& startOffset, const std::string& animatePath, float scale) {
    if (!unit || !Sprite::init()) return false;
    target = unit;
    offset = startOffset;
    setPosition(unit->getPosition() + offset);
    // isFinished is virtual and reads target, so target must be set first. Resetting it on refusal
    // keeps the frozen look's destructor from touching the skin of a unit it never changed.
    if (isFinished()) {
        target.reset();
        return false;
    }
    runAnimation(animatePath);
    setLocalZOrder(9999);
    setScale(scale);
    scheduleUpdate();
    return true;
}

void ShootsEffectsElectro::runAnimation(const std::string& path) {
    IntrusivePtr<Action> animation;
    if (!path.empty()) {
        animation = ShootsEffectsLighting::loadAnimation(path);
    } else {
        setSpriteImage(this, "electro::electro_man_0001.png");
        std::vector<std::string> frames;
        for (int i = 1; i <= 4; ++i) frames.push_back("electro::electro_man_000" + std::to_string(i) + ".png");
        animation = Animate::create(createAnimation(frames, 0.1f));
    }
    if (auto* interval = dynamic_cast<ActionInterval*>(animation.get())) runAction(RepeatForever::create(interval));
}

bool ShootsEffectsElectro::isFinished() {
    const auto& damage = target->getDamageParams();
    return !target->isRunning() || target->getHealth() <= 0 ||
           damage.params[UnitDamageParams::kElectro].resist > 0.5f ||
           damage.states[UnitDamageParams::kElectro].value <= 0.001f;
}

void ShootsEffectsElectro::update(float) {
    updateOrder();
    if (isFinished()) {
        unscheduleUpdate();
        // This may drop the last reference to the spark, so nothing may use its members
        // afterwards.
        removeFromParent();
        return;
    }
    setPosition(target->getPosition() + offset);
}

} // namespace cocos2d
