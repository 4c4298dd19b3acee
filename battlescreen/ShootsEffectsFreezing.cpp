/*
 * Marks a slowed unit by switching its child nodes: create hides skin on request and shows
 * freezing_skin, and the destructor shows skin and hides freezing_skin. Following the unit and the
 * removal come from the base class's update.
 */
#include "battlescreen/ShootsEffectsFreezing.h"

#include "battle/units/Unit.h"

namespace cocos2d {

ShootsEffectsFreezing::~ShootsEffectsFreezing() {
    // The target is null after a refused init, and then the unit's look must stay untouched.
    if (!target) return;
    if (Node* skin = target->getChildByName("skin")) skin->setVisible(true);
    if (Node* frozen = target->getChildByName("freezing_skin")) frozen->setVisible(false);
}

IntrusivePtr<ShootsEffectsFreezing> ShootsEffectsFreezing::create(Unit* target, const Vec2& offset, const Vec2& anchor,
                                                                  float scale, bool hideUnit, int z) {
    IntrusivePtr<ShootsEffectsFreezing> frozen = makeIntrusive<ShootsEffectsFreezing>();
    // init also rejects a null target, so the lines below may use it unchecked.
    if (!frozen->init(target, offset, std::string(), scale)) return IntrusivePtr<ShootsEffectsFreezing>();
    frozen->setAnchorPoint(anchor);
    frozen->zOffset = z;
    if (Node* skin = target->getChildByName("skin"); skin && hideUnit) skin->setVisible(false);
    if (Node* look = target->getChildByName("freezing_skin")) look->setVisible(true);
    return frozen;
}

bool ShootsEffectsFreezing::isFinished() {
    const auto& slow = target->getDamageParams().states[UnitDamageParams::kVelocity];
    return !target->isRunning() || target->getHealth() <= 0 || slow.value < 0.001f || slow.time <= 0.001f;
}

// With an offset of 2 a unit at 10 gets its look at 12; a negative offset puts it behind the unit.
void ShootsEffectsFreezing::updateOrder() { setLocalZOrder(target->getLocalZOrder() + zOffset); }

} // namespace cocos2d
