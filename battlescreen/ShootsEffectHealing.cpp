/*
 * Builds a short-lived sprite at the healed unit's position and leaves the rest to actions, so it
 * needs no update. init reads the unit once and keeps no reference to it.
 */
#include "battlescreen/ShootsEffectHealing.h"

#include "2d/ActionEase.h"
#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "2d/Animate.h"
#include "battle/units/Unit.h"
#include "framework/loader/ImageLookup.h"
#include "framework/nodes/FrameAnimation.h"

namespace cocos2d {

IntrusivePtr<ShootsEffectHealing> ShootsEffectHealing::create(Unit* target, const std::string& image,
                                                              const std::string& animation) {
    return make<ShootsEffectHealing>(target, image, animation);
}

bool ShootsEffectHealing::init(Unit* target, const std::string& image, const std::string& animation) {
    if (!Sprite::init() || !target) return false;
    if (!image.empty()) setSpriteImage(this, image);
    const char* prefix = animation == "blue" ? "healing.blue::hill_blue_00"
                         : animation == "red" ? "healing.red::hill_red00"
                                              : nullptr;
    if (prefix) {
        runAction(Animate::create(createAnimation(prefix, ".png", 1.0f)));
        // Puts the bottom centre on the unit's position, so a built-in glow stands on that point.
        setAnchorPoint(Vec2(0.5f, 0));
    }
    setPosition(target->getPosition());
    runAction(Sequence::create(EaseInOut::create(MoveBy::create(1.0f, Vec2(0, 20)), 1.0f), RemoveSelf::create()));
    // Runs beside the rise: 0.2 + 0.6 + 0.2 s equals the 1 s after which the other sequence
    // removes the node, so the two must change together.
    runAction(Sequence::create(FadeIn::create(0.2f), DelayTime::create(0.6f), FadeOut::create(0.2f)));
    setLocalZOrder(999);
    return true;
}

} // namespace cocos2d
