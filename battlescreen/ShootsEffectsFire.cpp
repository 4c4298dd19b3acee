/*
 * Specialises the spark into flames: the inherited init, update and destructor run as they are,
 * and the first two call the overrides here. create lists the unit in fireTargets instead of the
 * spark registry, so one unit can carry both effects. A fire is listed only after its init has
 * succeeded.
 */
#include "battlescreen/ShootsEffectsFire.h"

#include "2d/ActionInterval.h"
#include "2d/Animate.h"
#include "battle/units/MachineUnit.h"
#include "battle/units/Unit.h"
#include "framework/loader/ImageLookup.h"
#include "framework/nodes/FrameAnimation.h"
#include "framework/services/FiniteStateMachine.h"

namespace cocos2d {

IntrusivePtr<ShootsEffectsFire> ShootsEffectsFire::create(Unit* target, const Vec2& offset, float scale,
                                                          const std::string& animatePath) {
    if (!target || fireTargets().count(IntrusivePtr<Unit>(target))) return IntrusivePtr<ShootsEffectsFire>();
    IntrusivePtr<ShootsEffectsFire> fire = makeIntrusive<ShootsEffectsFire>();
    if (!fire->init(target, offset, animatePath, scale)) return IntrusivePtr<ShootsEffectsFire>();
    fire->_registry = &fireTargets();
    fireTargets().insert(fire->target);
    fire->setAnchorPoint(Vec2(0.5f, 0));
    return fire;
}

void ShootsEffectsFire::runAnimation(const std::string&) {
    // Gives the sprite a picture before the loop takes over; a frame that is not found is skipped.
    if (SpriteFrame* frame = findImageFrame("fire2::fire2_0001.png")) setSpriteFrame(frame);
    std::vector<std::string> frames;
    for (int i = 1; i <= 10; ++i) {
        char name[40];
        std::snprintf(name, sizeof(name), "fire2::fire2_%04d.png", i);
        frames.emplace_back(name);
    }
    runAction(RepeatForever::create(Animate::create(createAnimation(frames, 0.5f))));
}

bool ShootsEffectsFire::isFinished() {
    const auto& damage = target->getDamageParams();
    const FiniteState::State* state = target->getCurrentState();
    // The death state ends the flames as well as lost health does; a unit without a current state
    // passes that test.
    return !target->isRunning() || target->getHealth() <= 0 || (state && state->getId() == MachineUnit::kStateDeath) ||
           damage.params[UnitDamageParams::kFire].resist > 0.5f ||
           damage.states[UnitDamageParams::kFire].value <= 0.001f;
}

// Replaces the fixed order 9999 from init on every update: a unit at 10 gets its flames at 8.
void ShootsEffectsFire::updateOrder() { setLocalZOrder(target->getLocalZOrder() - 2); }

} // namespace cocos2d
