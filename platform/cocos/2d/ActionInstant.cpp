/*
 * Each action does its whole work in update: the base update runs first, then one change to the
 * target or one call of a stored function. The create methods fill in the fields and pass true to
 * autoreleasedIf, because there is no init step that could fail. Actions that change the node do
 * nothing without a target. clone builds a new object from the stored fields, and reverse gives
 * the opposite action where there is one, otherwise an equal copy.
 */
#include "2d/ActionInstant.h"

#include "2d/Node.h"
#include "2d/Sprite.h"

namespace cocos2d {

Show* Show::create() { return autoreleasedIf(new Show(), true); }
void Show::update(float time) {
    ActionInstant::update(time);
    if (_target) _target->setVisible(true);
}
Show* Show::clone() const { return create(); }
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return autoreleasedIf(new Hide(), true); }
void Hide::update(float time) {
    ActionInstant::update(time);
    if (_target) _target->setVisible(false);
}
Hide* Hide::clone() const { return create(); }
ActionInstant* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return autoreleasedIf(new ToggleVisibility(), true); }
void ToggleVisibility::update(float time) {
    ActionInstant::update(time);
    // Reads the state at this moment, so two toggles in a row cancel out and the action is its own
    // reverse.
    if (_target) _target->setVisible(!_target->isVisible());
}
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
ToggleVisibility* ToggleVisibility::reverse() const { return create(); }

RemoveSelf* RemoveSelf::create(bool isNeedCleanUp) {
    auto* a = new RemoveSelf();
    a->_isNeedCleanUp = isNeedCleanUp;
    return autoreleasedIf(a, true);
}
void RemoveSelf::update(float time) {
    ActionInstant::update(time);
    // Nothing may touch _target after this call.
    if (_target) _target->removeFromParentAndCleanup(_isNeedCleanUp);
}
RemoveSelf* RemoveSelf::clone() const { return create(_isNeedCleanUp); }
RemoveSelf* RemoveSelf::reverse() const { return create(_isNeedCleanUp); }

Place* Place::create(const Vec2& pos) {
    auto* a = new Place();
    a->_position = pos;
    return autoreleasedIf(a, true);
}
void Place::update(float time) {
    ActionInstant::update(time);
    if (_target) _target->setPosition(_position);
}
Place* Place::clone() const { return create(_position); }
// The earlier position is not recorded, so the reverse places the node at the same point again.
Place* Place::reverse() const { return create(_position); }

FlipX* FlipX::create(bool x) {
    auto* a = new FlipX();
    a->_flipX = x;
    return autoreleasedIf(a, true);
}
void FlipX::update(float time) {
    ActionInstant::update(time);
    // The cast gives null for a missing target as well as for a node that is no Sprite.
    if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setFlippedX(_flipX);
}
FlipX* FlipX::clone() const { return create(_flipX); }
// Sets the opposite flag rather than restoring the earlier one: a sprite already flipped before
// FlipX(true) ends up unflipped.
FlipX* FlipX::reverse() const { return create(!_flipX); }

FlipY* FlipY::create(bool y) {
    auto* a = new FlipY();
    a->_flipY = y;
    return autoreleasedIf(a, true);
}
void FlipY::update(float time) {
    ActionInstant::update(time);
    if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setFlippedY(_flipY);
}
FlipY* FlipY::clone() const { return create(_flipY); }
FlipY* FlipY::reverse() const { return create(!_flipY); }

CallFunc* CallFunc::create(const std::function<void()>& func) {
    auto* a = new CallFunc();
    a->_function = func;
    return autoreleasedIf(a, true);
}
void CallFunc::execute() {
    // Calling an empty std::function would throw.
    if (_function) _function();
}
void CallFunc::update(float time) {
    ActionInstant::update(time);
    // Keep ourselves alive: the callback may stop every action of the target.
    retain();
    // Virtual, so a CallFuncN runs its own execute under the same retain and release.
    execute();
    release();
}
CallFunc* CallFunc::clone() const { return create(_function); }
CallFunc* CallFunc::reverse() const { return clone(); }

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func) {
    auto* a = new CallFuncN();
    a->_functionN = func;
    return autoreleasedIf(a, true);
}
void CallFuncN::execute() {
    if (_functionN) _functionN(_target);
}
CallFuncN* CallFuncN::clone() const { return create(_functionN); }
CallFuncN* CallFuncN::reverse() const { return clone(); }

} // namespace cocos2d
